#pragma once

#include "SoundDevice.h"

#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SoundRendering;
class SoundPreparation;

// The sound device on GStreamer. Everything GStreamer does (starting up,
// opening the output, changing a pipeline's state) happens on a thread of the
// device's own, so a sound stack that hangs (a sound server that never
// answers, a stale lock in an audio library) never stops the clock or the
// bells' timing. The interface thread only hands over commands and reads the
// last state the worker published; it never waits.
//
// An output that takes longer than kStepDeadline over one step is given up:
// its thread is left behind and a fresh one tries the next output. A thread
// left behind never again touches what the device reports. When every output
// hung, the next sound tries them again from the first (at once when a thread
// left behind returns, else once the retry time has passed); at most
// kMaxStuckWorkers threads are left stuck at a time.
class GstSoundDevice final : public SoundDevice
{
public:
    // sinkDescription: the one output to use (a GStreamer sink description such
    // as "fakesink sync=true"); empty: the sound server, else ALSA.
    explicit GstSoundDevice(const QString& sinkDescription = {});
    // Tries these outputs in turn (sink descriptions), keeping the first that
    // works; when every one failed or hung, tries them again after retryAfter.
    explicit GstSoundDevice(QStringList outputs, std::chrono::milliseconds retryAfter = kRetryAfter);
    ~GstSoundDevice() override;
    GstSoundDevice(const GstSoundDevice&) = delete;
    GstSoundDevice& operator=(const GstSoundDevice&) = delete;

    // Starts the file without waiting; length and position are unknown (-1
    // and 0) until the worker has opened it.
    void play(const QString& path) override;
    void stop() override;
    // Opens the file on the worker, decoded to its first sound, paused on the
    // output, unless a sound plays or is open (then once it has ended); its
    // play then only starts it. Another play, or a prepare of another file,
    // drops it.
    void prepare(const QString& path) override;
    // Loads the formats' decoders and renders the files played from a rendering, on a thread of their own.
    void expect(const QStringList& paths) override;
    // kUnknown while the sound is still being opened or its length is not yet known.
    qint64 lengthMs(const QString& path) override;
    qint64 positionMs(const QString& path) override;
    PlayReport lastPlay() const override;

    // Called from GStreamer's streaming thread when the first audio buffer of
    // a play reaches the output (used to measure bell onset).
    void setAudioStartedHook(std::function<void()> hook);
    // An output has been opened and a short silence played through it.
    bool isReady() const;
    // Every output has been tried and none could be opened (so far).
    bool outputsFailed() const;
    // Threads given up while stuck in the sound stack that have not returned yet.
    int stuckWorkers() const;
    // The file held open at its first sound, ready to start; empty when none.
    QString preparedPath() const;
    // Plays that started a prepared file.
    int preparedPlays() const;
    SoundRendering& rendering() { return *m_rendering; }
    SoundPreparation& preparation() { return *m_preparation; }

    // The outputs tried in turn.
    static QStringList outputCandidates(const QString& sinkDescription);
    // Starts GStreamer once (any thread); mpg123 and faad are ranked above libav's MP3 and AAC decoders.
    static void initialise();
    // The file: URI of path, made from the name's bytes as they are on disk
    // (see FileNameBytes), relative paths taken from the working folder.
    static QByteArray fileUri(const QString& path);

    static constexpr qint64 kUnknown = -1;
    static constexpr std::chrono::milliseconds kStepDeadline{1500};
    static constexpr std::chrono::seconds kRetryAfter{60};
    static constexpr int kMaxStuckWorkers = 8;

    struct Shared;
    struct Control;
    // A command handed to the worker; each has a number, and only the latest counts.
    struct Command
    {
        int kind = 0;
        QString path;
        quint64 generation = 0;
    };

private:
    void ensureStarted();
    void startWorker(int firstCandidate);
    void post(int kind, const QString& path);
    void watchWorker();
    void abandonWorker();
    void forgetReturnedWorkers();
    void retryOutputs(const QString& path);

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<SoundRendering> m_rendering;
    std::shared_ptr<SoundPreparation> m_preparation; // shared with the workers, which may outlive the device
    std::shared_ptr<Control> m_control;              // the current worker's; null when no output is left to try
    std::vector<std::shared_ptr<Control>> m_stuck;   // workers given up, until they return
    quint64 m_lastWorkerToken = 0;
    QStringList m_candidates;
    std::chrono::milliseconds m_retryAfter;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_retryAt{};
    Command m_lastPlay;
    QTimer m_watchdog;
};
