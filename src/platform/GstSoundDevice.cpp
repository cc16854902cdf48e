#include "GstSoundDevice.h"

#include "WavFile.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <gst/gst.h>

namespace {
constexpr GstClockTime kSettleTimeout = GST_SECOND;
constexpr int kLengthPollMs = 5;
constexpr int kLengthWaitMs = 500;
constexpr guint kPlayFlagAudio = 1u << 1; // playbin's GST_PLAY_FLAG_AUDIO

qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds > 0 ? nanoseconds / GST_MSECOND : 0;
}
} // namespace

void GstSoundDevice::initialise()
{
    static const bool done = [] {
        gst_init(nullptr, nullptr);
        GstRegistry* registry = gst_registry_get();
        if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, "mpg123audiodec")) {
            gst_plugin_feature_set_rank(feature, GST_RANK_PRIMARY + 10);
            gst_object_unref(feature);
        }
        // Load and set up the elements a bell's sound passes through now, not at
        // the first bell, where it would delay the sound by tens of milliseconds.
        for (const char* factory : {"filesrc", "typefind", "uridecodebin", "decodebin", "wavparse", "mpegaudioparse",
                                    "id3demux", "mpg123audiodec", "audioconvert", "audioresample", "volume"}) {
            if (GstElement* element = gst_element_factory_make(factory, nullptr))
                gst_object_unref(gst_object_ref_sink(element));
        }
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
constexpr int kEndWatchMs = 200;
}

GstSoundDevice::GstSoundDevice(const QString& sinkDescription)
{
    initialise();
    // Notices the end of a sound nobody asks about, so it is parked well before the next bell.
    m_endWatch.setInterval(kEndWatchMs);
    QObject::connect(&m_endWatch, &QTimer::timeout, [this] { readBus(); });
    // Once the program runs, open a short silence, so that the first bell of
    // the day does not pay for setting the pipeline up.
    QTimer::singleShot(0, &m_endWatch, [this] { warmUp(); });
    m_playbin = gst_element_factory_make("playbin", nullptr);
    if (!m_playbin)
        return;
    g_object_set(m_playbin, "flags", kPlayFlagAudio, nullptr);

    GstElement* sink = nullptr;
    if (!sinkDescription.isEmpty())
        sink = gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, nullptr);
    if (!sink)
        sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (!sink)
        return;
    // The probe sits on the output's own pad and reports each play's first buffer once.
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer self) -> GstPadProbeReturn {
                auto* device = static_cast<GstSoundDevice*>(self);
                if (device->m_awaitingFirstBuffer.exchange(false) && device->m_audioStarted)
                    device->m_audioStarted();
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(pad);
    }
    g_object_set(m_playbin, "audio-sink", sink, nullptr);
}

GstSoundDevice::~GstSoundDevice()
{
    if (m_playbin) {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
    }
}

void GstSoundDevice::warmUp()
{
    if (m_open || !m_playbin)
        return;
    QTemporaryFile silence;
    if (!silence.open())
        return;
    constexpr quint32 kRate = 8000;
    silence.write(wavFile(QByteArray(kRate / 50 * 2, '\0'), kRate)); // 20 ms
    silence.flush();
    open(silence.fileName(), false);
    settle();
    close();
}

void GstSoundDevice::setAudioStartedHook(std::function<void()> hook)
{
    m_audioStarted = std::move(hook);
}

void GstSoundDevice::play(const QString& path)
{
    open(path, true);
}

void GstSoundDevice::stop()
{
    close();
}

void GstSoundDevice::close()
{
    m_endWatch.stop();
    if (m_playbin) {
        // READY, not NULL: the output stays open, so the next sound starts sooner.
        if (!m_parked)
            gst_element_set_state(m_playbin, GST_STATE_READY);
        // Whatever the old sound still had to say no longer matters.
        if (GstBus* bus = gst_element_get_bus(m_playbin)) {
            gst_bus_set_flushing(bus, TRUE);
            gst_bus_set_flushing(bus, FALSE);
            gst_object_unref(bus);
        }
    }
    m_open = false;
    m_failed = false;
    m_ended = false;
    m_parked = false;
    m_endLength = 0;
}

void GstSoundDevice::open(const QString& path, bool playing)
{
    close();
    m_open = true;
    const QFileInfo file(path);
    if (!m_playbin || !file.isFile() || file.size() == 0) {
        m_failed = true; // nothing to play: silent, length and position 0
        return;
    }
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    g_object_set(m_playbin, "uri", uri.constData(), nullptr);
    m_awaitingFirstBuffer = playing;
    if (gst_element_set_state(m_playbin, playing ? GST_STATE_PLAYING : GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        m_failed = true;
    else if (playing)
        m_endWatch.start();
}

void GstSoundDevice::readBus()
{
    if (!m_playbin || !m_open || m_parked)
        return;
    GstBus* bus = gst_element_get_bus(m_playbin);
    while (GstMessage* message =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            m_ended = true;
        else
            m_failed = true;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (m_failed) {
        m_endWatch.stop();
        gst_element_set_state(m_playbin, GST_STATE_READY);
    } else if (m_ended) {
        park();
    }
}

void GstSoundDevice::park()
{
    m_endWatch.stop();
    gint64 duration = 0;
    if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration))
        m_endLength = toMs(duration);
    gst_element_set_state(m_playbin, GST_STATE_READY);
    m_parked = true;
}

bool GstSoundDevice::settle()
{
    // A sound just opened is still being read; give it a moment to know its length.
    const GstStateChangeReturn result = gst_element_get_state(m_playbin, nullptr, nullptr, kSettleTimeout);
    readBus();
    return result != GST_STATE_CHANGE_FAILURE && !m_failed;
}

qint64 GstSoundDevice::lengthMs(const QString& path)
{
    readBus();
    if (!m_open)
        open(path, false);
    if (m_failed)
        return 0;
    if (m_parked)
        return m_endLength;
    // Just after opening, the length may not be known yet (no answer, or -1):
    // the parser of an mp3 tells it only once it has read a little. Wait for
    // it briefly rather than report 0, which would count as "ended".
    gint64 duration = -1;
    for (int waited = 0;; waited += kLengthPollMs) {
        if (gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration) && duration > 0)
            return toMs(duration);
        if (waited >= kLengthWaitMs || !settle())
            return 0;
        g_usleep(kLengthPollMs * 1000);
    }
}

qint64 GstSoundDevice::positionMs(const QString& path)
{
    const qint64 length = lengthMs(path);
    if (m_failed || length == 0)
        return 0;
    if (m_ended)
        return length; // some decoders stop a few milliseconds short of the stated length
    gint64 position = 0;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &position))
        return 0;
    return std::min(toMs(position), length);
}
