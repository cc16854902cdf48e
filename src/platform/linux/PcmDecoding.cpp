/*
 * Decodes a sound file through a GStreamer pipeline into raw 16-bit little-endian samples at the
 * rate and channel count asked for, pulling them from an appsink in short waits. The loop stops at
 * end of stream, at an error posted on the bus, at kMaxSeconds of audio, or after 30 seconds of
 * wall time. An error or an empty result gives no samples and a failure text. Otherwise the
 * leading silence is cut by leadingSilenceBytes before the result is returned.
 */
#include "PcmDecoding.h"

#include "GstHandle.h"
#include "GstSoundDevice.h"
#include "Logging.h"

#include <gst/app/gstappsink.h>

#include <cstdlib>
#include <cstring>

namespace {
// As the local output: a sample this close to zero (-66 dBFS) is silence.
constexpr int kSilenceLevel = 16;
constexpr GstClockTime kDecodeDeadline = 30 * GST_SECOND;
constexpr GstClockTime kPullWait = 50 * GST_MSECOND;

struct SampleUnref
{
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};

// Frames of silence at the start, up to one second (a longer pause is meant to be heard).
qint64 leadingSilenceBytes(const QByteArray& samples, int rate, int channels)
{
    // Example: at 44100 Hz stereo a frame is 4 bytes and the scan limit is 176400 bytes (one
    // second). A first loud sample at index 5 is byte 10, which rounds down to the frame start at
    // byte 8, so two frames are cut and the frame holding the loud sample is kept whole.
    const qint64 frameBytes = qint64(channels) * 2;
    const qint64 limit = std::min<qint64>(samples.size(), qint64(rate) * frameBytes);
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    for (qint64 i = 0; i < limit / 2; ++i) {
        if (std::abs(int(values[i])) > kSilenceLevel)
            return (i * 2) / frameBytes * frameBytes;
    }
    // When the whole first second is silent (or the buffer is empty), nothing is cut, so a pause
    // of a second or more stays audible.
    return 0;
}
} // namespace

PcmDecoding PcmDecoding::decode(const QString& path, int rate, int channels)
{
    GstSoundDevice::initialise();
    // The caps make the converter and resampler give exactly the format that the byte cap and
    // leadingSilenceBytes assume.
    const QByteArray description = QStringLiteral("uridecodebin name=in ! audioconvert ! audioresample ! "
                                                  "audio/x-raw,format=S16LE,layout=interleaved,rate=%1,channels=%2 ! "
                                                  "appsink name=out sync=false")
                                       .arg(rate)
                                       .arg(channels)
                                       .toUtf8();
    GError* error = nullptr;
    GstHandle<GstElement> pipeline(gst_parse_launch(description.constData(), &error));
    if (error) {
        qCWarning(lcSound) << "cannot make the decoder:" << error->message;
        g_error_free(error);
        return {{}, QStringLiteral("pengurai suara tidak dapat dibuat")};
    }
    GstHandle<GstElement> source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "in"));
    GstHandle<GstElement> sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    g_object_set(source.get(), "uri", GstSoundDevice::fileUri(path).constData(), nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);

    PcmDecoding result;
    // The cap is checked before each pull, so the samples can pass it by at most one buffer. At
    // 44100 Hz stereo it is 600 × 44100 × 4 = 105,840,000 bytes.
    const qint64 maxBytes = kMaxSeconds * rate * channels * 2;
    const GstClockTime deadline = gst_util_get_timestamp() + kDecodeDeadline;
    GstHandle<GstBus> bus(gst_element_get_bus(pipeline.get()));
    GstMessageHandle failed;
    // Pulled in short waits: a file that is no sound never reaches the sink, only the bus.
    while (result.samples.size() < maxBytes && gst_util_get_timestamp() < deadline) {
        std::unique_ptr<GstSample, SampleUnref> sample(
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), kPullWait));
        if (sample) {
            GstBuffer* buffer = gst_sample_get_buffer(sample.get());
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                result.samples.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(buffer, &map);
            }
            // A sample was there, so the next one is pulled at once without looking at the bus.
            continue;
        }
        // No sample came within kPullWait; end of stream here means everything has been decoded.
        if (gst_app_sink_is_eos(GST_APP_SINK(sink.get())))
            break;
        failed.reset(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        if (failed)
            break;
    }
    // The loop can also end at the cap or the deadline; an error already posted by then still
    // counts as a failure.
    if (!failed)
        failed.reset(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    // The pipeline is brought to the NULL state before every return, whatever the outcome, so its
    // resources are released.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (failed) {
        GError* why = nullptr;
        gst_message_parse_error(failed.get(), &why, nullptr);
        qCWarning(lcSound) << "cannot decode" << path << ":" << (why ? why->message : "");
        if (why)
            g_error_free(why);
        return {{}, QStringLiteral("berkas suara tidak dapat diurai")};
    }
    if (result.samples.isEmpty())
        return {{}, QStringLiteral("berkas suara tidak berisi suara")};
    result.samples.remove(0, leadingSilenceBytes(result.samples, rate, channels));
    return result;
}
