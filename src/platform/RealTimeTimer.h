#pragma once

#include "FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

// A one-shot wake-up at the next whole second of the real-time clock, aimed
// at the boundary itself (a millisecond timer lands up to 2 ms late), that
// also wakes at once when the system clock is set. Linux only (a timerfd);
// elsewhere it is never available and callers use a plain timer.
class RealTimeTimer : public QObject
{
    Q_OBJECT
public:
    explicit RealTimeTimer(QObject* parent = nullptr);
    ~RealTimeTimer() override;

    bool isAvailable() const { return m_fd.isValid(); }
    // Aims at the next whole second from now; false when it cannot (then nothing fires).
    bool armAtNextSecond();
    void disarm();

signals:
    // The second came, or the system clock was set.
    void fired();

private:
    FileDescriptor m_fd;
    QSocketNotifier* m_notifier = nullptr;
};
