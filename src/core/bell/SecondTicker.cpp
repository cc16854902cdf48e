#include "SecondTicker.h"

#include "platform/Clock.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

SecondTicker::SecondTicker(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTicker::fire);
#ifdef Q_OS_LINUX
    m_fd = FileDescriptor(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (m_fd.isValid()) {
        m_notifier = new QSocketNotifier(m_fd.get(), QSocketNotifier::Read, this);
        m_notifier->setEnabled(false);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            // ECANCELED (the clock was set) counts as a fire: the tick reads the new time.
            [[maybe_unused]] const auto ignored = ::read(m_fd.get(), &expirations, sizeof expirations);
            fire();
        });
    }
#endif
}

SecondTicker::~SecondTicker() = default;

int SecondTicker::delayToNextSecond(int millisecond)
{
    // The millisecond is truncated, so this never aims before the boundary; a
    // timer that fires early anyway finds the old second and simply re-arms.
    return 1000 - millisecond;
}

void SecondTicker::start()
{
    m_active = true;
    arm();
}

void SecondTicker::stop()
{
    m_active = false;
    m_timer.stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
}

bool SecondTicker::armBoundaryTimer()
{
#ifdef Q_OS_LINUX
    if (!m_fd.isValid())
        return false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec next{};
    next.it_value.tv_sec = now.tv_sec + 1;
    if (timerfd_settime(m_fd.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &next, nullptr) != 0)
        return false;
    m_notifier->setEnabled(true);
    return true;
#else
    return false;
#endif
}

void SecondTicker::arm()
{
    if (!armBoundaryTimer())
        m_timer.start(delayToNextSecond(m_clock.now().time().msec()));
}

void SecondTicker::fire()
{
    if (!m_active)
        return;
    // Re-arm first: the tick may open a message box, and the clock keeps going under it.
    arm();
    emit tick();
}
