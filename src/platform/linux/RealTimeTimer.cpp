/*
 * Fires once at the next whole second of wall-clock time, through a Linux timerfd watched by a
 * QSocketNotifier on the event loop. Each armAtNextSecond gives one fired(), and a change to the
 * system clock fires it early. On other systems arming always fails.
 */
#include "RealTimeTimer.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

RealTimeTimer::RealTimeTimer(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_LINUX
    m_fd = FileDescriptor(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!m_fd.isValid())
        return;
    m_notifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        quint64 expirations = 0;
        // ECANCELED (the clock was set) counts as a fire: the owner reads the new time.
        [[maybe_unused]] const auto ignored = ::read(m_fd.get(), &expirations, sizeof expirations);
        // The notifier is disabled after each fire and stays so until the next arm.
        m_notifier->setEnabled(false);
        emit fired();
    });
#endif
}

RealTimeTimer::~RealTimeTimer() = default;

bool RealTimeTimer::armAtNextSecond()
{
#ifdef Q_OS_LINUX
    if (!m_fd.isValid())
        return false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec next{};
    // Set for the whole second after now, e.g. at 12.7 s it fires at 13.0; with no interval it
    // fires only once.
    next.it_value.tv_sec = now.tv_sec + 1;
    if (timerfd_settime(m_fd.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) != 0)
        return false;
    m_notifier->setEnabled(true);
    return true;
#else
    return false;
#endif
}

void RealTimeTimer::disarm()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
}
