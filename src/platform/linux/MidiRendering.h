#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <mutex>

// MIDI bells are played from PCM: each MIDI file is rendered once through the
// synthesiser into a WAV file in the cache folder and played from there while
// the file is unchanged. Building a synthesiser and loading its soundfont at
// every bell cost up to half a second and tens of megabytes; a WAV starts as
// fast as any recording. Rendering takes seconds, so it is done ahead of the
// bell on a thread that is not the interface's nor the player's.
class MidiRendering
{
public:
    // cacheFolder: where the renderings go; empty: the user's cache folder.
    explicit MidiRendering(QString cacheFolder = {});

    // A standard MIDI file (by its name): .mid, .midi, .kar, .rmi.
    static bool isMidi(const QString& path);
    // The rendering of path, while path is the file it was made from; empty
    // when there is none yet. Any thread; costs a stat, never a render.
    QString renderedPath(const QString& path) const;
    // Renders path unless its rendering is current; false when it cannot be
    // rendered. Takes as long as the synthesiser needs: never on the bell's path.
    bool render(const QString& path);
    // Renderings made so far (how often the synthesiser ran).
    int renders() const { return m_renders; }

    // The file's sound as 16-bit mono PCM WAV bytes; empty when it cannot be
    // synthesised (no synthesiser, a broken file, longer than kMaxSeconds).
    static QByteArray synthesise(const QString& midiPath);
    // Whether GStreamer has a MIDI synthesiser here.
    static bool canSynthesise();

    static constexpr quint32 kRate = 44100;
    // The synthesiser's own default gain leaves a bell some 25 dB below a
    // recording of the same music; this brings it to a comparable loudness.
    static constexpr double kGain = 2.0;
    // A longer piece is played through the synthesiser at its bell, as before.
    static constexpr int kMaxSeconds = 300;

private:
    struct Rendering
    {
        FileStamp stamp;
        QString wavPath;
        bool trusted = false; // the stamp was not recent when the rendering began
    };
    QString cacheFile(const QString& path) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    QHash<QString, Rendering> m_done; // by the MIDI file's path
    std::atomic<int> m_renders{0};
};
