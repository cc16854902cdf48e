#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class SoundRendering;

// Work done ahead of the bells on a thread of its own, so that neither the
// interface nor the player waits for it: the decoders of each format the
// schedule plays are loaded with their libraries, and files played from a
// rendering (MIDI, WMA) are rendered by the helper (SoundRendering). A hung
// plugin or helper holds up only this thread.
class SoundPreparation
{
public:
    explicit SoundPreparation(std::shared_ptr<SoundRendering> rendering);
    // Waits a moment for work under way, then leaves its thread to end alone.
    ~SoundPreparation();
    SoundPreparation(const SoundPreparation&) = delete;
    SoundPreparation& operator=(const SoundPreparation&) = delete;

    // Queues paths (any thread, never waits): each format's decoders are
    // loaded once, each file played from a rendering rendered unless its
    // rendering is current (one that cannot be rendered has its decoders loaded).
    void expect(const QStringList& paths);
    // Formats whose decoders have been loaded so far (lower-case suffixes).
    QStringList loadedFormats() const;

    // Opens path through the decoders its format needs, to its first sound,
    // and closes it again; false when it cannot be decoded.
    static bool loadDecoders(const QString& path);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
