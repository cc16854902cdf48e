#pragma once

#include "platform/RealTimeTimer.h"

#include <QObject>
#include <QTimer>

class Clock;

// The clock's heartbeat: fires just after each whole wall-clock second. A
// fixed 1000 ms interval drifts against the clock and sooner or later skips
// or doubles a second, so the wait is aimed afresh at the next boundary at
// every fire. Where the platform has one, a real-time timer wakes at the
// boundary itself (a millisecond timer lands up to 2 ms late) and also wakes
// at once when the system clock is set.
class SecondTicker : public QObject
{
    Q_OBJECT
public:
    explicit SecondTicker(const Clock& clock, QObject* parent = nullptr);
    ~SecondTicker() override;

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Milliseconds from a clock reading with this millisecond to the next second.
    static int delayToNextSecond(int millisecond);

signals:
    void tick();

private:
    void fire();
    void arm();

    const Clock& m_clock;
    QTimer m_timer;
    RealTimeTimer m_boundary;
    bool m_active = false;
};
