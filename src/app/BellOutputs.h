#pragma once

#include "platform/linux/GstSoundDevice.h"
#include "platform/linux/SnapcastOutput.h"

#include <memory>

class SettingsStore;

// The sound device the bells ring through, as the settings say at start:
// this computer's output, or Snapcast with this computer's output standing in.
class BellOutputs
{
public:
    explicit BellOutputs(const SettingsStore& settings);

    SoundDevice& device() { return m_snapcast ? static_cast<SoundDevice&>(*m_snapcast) : m_local; }
    // Whether the settings choose Snapcast.
    static bool choosesSnapcast(const SettingsStore& settings);
    // The Snapcast stream the settings name (with the local server's own defaults).
    static SnapcastTarget snapcastTarget(const SettingsStore& settings);

private:
    GstSoundDevice m_local;
    std::unique_ptr<SnapcastOutput> m_snapcast;
};
