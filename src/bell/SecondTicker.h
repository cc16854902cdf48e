#pragma once

#include <QObject>
#include <QTimer>

class Clock;

// The clock's heartbeat: fires just after each whole wall-clock second. A
// fixed 1000 ms interval drifts against the clock and sooner or later skips
// or doubles a second, so the wait is worked out afresh from the clock at
// every fire.
class SecondTicker : public QObject
{
    Q_OBJECT
public:
    explicit SecondTicker(const Clock& clock, QObject* parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Milliseconds from a clock reading with this millisecond to just past the next second.
    static int delayToNextSecond(int millisecond);

signals:
    void tick();

private:
    void fire();
    void arm();

    const Clock& m_clock;
    QTimer m_timer;
};
