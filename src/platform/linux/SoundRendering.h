#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// Bells whose decoder is heavy are played from PCM. Each such file is rendered
// once into a WAV file in the cache folder, by the helper program lakri-render
// in a process of its own, and played from there while the file is unchanged:
// MIDI through the synthesiser (its soundfont cost up to half a second and tens
// of megabytes at every bell), WMA through libav (whose plugin maps some 125
// libraries, about 31 MB, into whatever process decodes it). The bell's
// process never loads either. A rendering takes seconds, so it is asked for
// ahead of the bell on a thread that is not the interface's nor the player's;
// a file that cannot be rendered is played directly, as before.
class SoundRendering
{
public:
    // cacheFolder: where the renderings go; empty: the user's cache folder.
    // helper: the rendering program; empty: lakri-render beside this program.
    explicit SoundRendering(QString cacheFolder = {}, QString helper = {});

    // A standard MIDI file (by its name): .mid, .midi, .kar, .rmi.
    static bool isMidi(const QString& path);
    // Whether the bell plays path's rendering: MIDI, WMA, and AAC where only
    // libav decodes it (no faad here).
    static bool isRendered(const QString& path);
    // The rendering of path, while path is the file it was made from; empty
    // when there is none yet. Any thread; costs a stat, never a render.
    QString renderedPath(const QString& path) const;
    // Renders path through the helper unless its rendering is current; false
    // when it cannot be rendered (a file that failed is not tried again until
    // it changes). Waits up to the helper's time limit: never on the bell's path.
    bool render(const QString& path);
    // Whether path, as it is now, could not be rendered (its bell plays it directly).
    bool cannotRender(const QString& path) const;
    // Renderings asked of the helper so far.
    int renders() const { return m_renders; }
    // Another helper program and time limit (tests, the bench).
    void useHelper(const QString& program, std::chrono::milliseconds deadline = kHelperDeadline);

    // Whether path decodes, asked of the helper in a process of its own so
    // a check loads no heavy decoder either: empty when it does, else why not
    // (as GstSoundFileProbe says it); nullopt when the helper did not start.
    static std::optional<QString> problemOf(const QString& path, const QString& helper = defaultHelper());
    // lakri-render beside this program.
    static QString defaultHelper();

    // The helper's work: source decoded whole and written as a WAV file to
    // target through the atomic writer. Empty when done, else why not.
    static QString renderFile(const QString& source, const QString& target);
    // The MIDI file's sound as 16-bit mono PCM WAV bytes; empty when it cannot
    // be synthesised (no synthesiser, a broken file, longer than kMaxSeconds).
    static QByteArray synthesise(const QString& midiPath);
    // Whether GStreamer has a MIDI synthesiser here.
    static bool canSynthesise();

    static constexpr quint32 kRate = 44100;
    // The synthesiser's own default gain leaves a bell some 25 dB below a
    // recording of the same music; this brings it to a comparable loudness.
    static constexpr double kGain = 2.0;
    // A longer MIDI piece is played through the synthesiser at its bell, as before.
    static constexpr int kMaxSeconds = 300;
    static constexpr std::chrono::milliseconds kHelperDeadline{60000};

private:
    QString cacheFile(const QString& path, const FileStamp& stamp) const;
    QString cachePrefix(const QString& path) const;
    void forgetOlderRenderings(const QString& path, const QString& current) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    QString m_helper;
    std::chrono::milliseconds m_deadline = kHelperDeadline;
    QHash<QString, FileStamp> m_failed; // by path: the file as it was when it could not be rendered
    std::atomic<int> m_renders{0};
};
