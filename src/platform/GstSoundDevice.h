#pragma once

#include "SoundDevice.h"

#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

typedef struct _GstElement GstElement;

// The sound device on GStreamer: one playbin, audio only. Bus messages are
// read when the device is asked something, so it needs no GLib main loop,
// and they are dropped when a new sound is opened, so an old play's end or
// error never counts for the next one.
class GstSoundDevice final : public SoundDevice
{
public:
    // sinkDescription: a GStreamer sink ("fakesink sync=true" consumes audio in
    // real time without a device); empty: the machine's real output.
    explicit GstSoundDevice(const QString& sinkDescription = {});
    ~GstSoundDevice() override;
    GstSoundDevice(const GstSoundDevice&) = delete;
    GstSoundDevice& operator=(const GstSoundDevice&) = delete;

    void play(const QString& path) override;
    void stop() override;
    qint64 lengthMs(const QString& path) override;
    qint64 positionMs(const QString& path) override;

    // Called from GStreamer's streaming thread when the first audio buffer of
    // a play reaches the output (used to measure bell onset).
    void setAudioStartedHook(std::function<void()> hook);

    // Makes mpg123 decode mp3 ahead of libav's decoder, which costs far more memory.
    static void initialise();

private:
    void open(const QString& path, bool playing);
    void close();
    void readBus();
    bool settle();
    void park();
    void warmUp();

    GstElement* m_playbin = nullptr;
    bool m_open = false;
    bool m_failed = false;
    bool m_ended = false;
    // An ended sound is parked: the pipeline goes back to READY (freeing the
    // decoder and making the next play quicker) and its length is kept.
    bool m_parked = false;
    qint64 m_endLength = 0;
    QTimer m_endWatch;
    std::atomic<bool> m_awaitingFirstBuffer{false};
    std::function<void()> m_audioStarted;
};
