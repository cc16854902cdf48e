/*
 * Picks the sound device the bells use from the settings read once at construction: the local sink
 * named in the settings, or, when the output setting names Snapcast, a Snapcast output built on
 * that local device.
 */
#include "BellOutputs.h"

#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

BellOutputs::BellOutputs(const SettingsStore& settings) : m_local(settings.value(SettingsKeys::SoundSink))
{
    // m_local is declared before m_snapcast, so it is already built when it is handed over here.
    if (choosesSnapcast(settings))
        m_snapcast = std::make_unique<SnapcastOutput>(snapcastTarget(settings), m_local);
}

bool BellOutputs::choosesSnapcast(const SettingsStore& settings)
{
    return settings.value(SettingsKeys::Keluaran)
               .trimmed()
               .compare(SettingsKeys::kOutputSnapcast, Qt::CaseInsensitive) == 0;
}

SnapcastTarget BellOutputs::snapcastTarget(const SettingsStore& settings)
{
    return SnapcastTarget::resolve(settings.value(SettingsKeys::SnapcastAlamat),
                                   settings.value(SettingsKeys::SnapcastJeda));
}
