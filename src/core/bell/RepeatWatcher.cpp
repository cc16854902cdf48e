/*
 * A 100 ms timer polls the sound device until the bell's position equals its length. It then stops
 * itself, plays the same file again and signals repeated().
 */
#include "RepeatWatcher.h"

#include "platform/SoundDevice.h"

namespace {
constexpr int kCheckIntervalMs = 100;
}

RepeatWatcher::RepeatWatcher(SoundDevice& device, QObject* parent) : QObject(parent), m_device(device)
{
    setObjectName(QStringLiteral("Timer3"));
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RepeatWatcher::check);
}

void RepeatWatcher::check()
{
    // Until the position reaches the length, the bell counts as still playing and polling goes on.
    if (m_device.positionMs(m_bellPath) != m_device.lengthMs(m_bellPath))
        return;
    m_timer.stop();
    m_device.play(m_bellPath);
    emit repeated(m_bellPath);
}
