#include "SecondTicker.h"

#include "platform/Clock.h"

namespace {
// Aim a hair past the boundary so that the clock read on firing already shows the new second.
constexpr int kPastBoundaryMs = 1;
} // namespace

SecondTicker::SecondTicker(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTicker::fire);
}

int SecondTicker::delayToNextSecond(int millisecond)
{
    return 1000 - millisecond + kPastBoundaryMs;
}

void SecondTicker::start()
{
    arm();
}

void SecondTicker::arm()
{
    m_timer.start(delayToNextSecond(m_clock.now().time().msec()));
}

void SecondTicker::fire()
{
    // Re-arm first: the tick may open a message box, and the clock keeps going under it.
    arm();
    emit tick();
}
