#include "SecondTicker.h"

#include "platform/Clock.h"

SecondTicker::SecondTicker(const Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SecondTicker::fire);
    connect(&m_boundary, &RealTimeTimer::fired, this, &SecondTicker::fire);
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
    m_boundary.disarm();
}

void SecondTicker::arm()
{
    if (!m_boundary.armAtNextSecond())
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
