/*
 * Checks a list of sound files for playability by prerolling each one in an audio-only playbin
 * whose sink is a fakesink. Several threads share the work, and the result holds one answer per
 * path, in the same order, empty when the file is fine. problems first consults SoundRendering's
 * record for files the helper rendered; problemsHere always prerolls.
 */
#include "SoundFileProbe.h"

#include "GstHandle.h"
#include "GstSoundDevice.h"
#include "SoundFailure.h"
#include "SoundRendering.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {
constexpr guint kPlayFlagAudio = 1u << 1; // playbin's GST_PLAY_FLAG_AUDIO

GstElement* makePlaybin()
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin)
        return nullptr;
    // Taking ownership of the floating reference lets the GstHandle release the playbin later.
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "flags", kPlayFlagAudio, nullptr);
    if (GstElement* sink = gst_element_factory_make("fakesink", nullptr))
        g_object_set(playbin, "audio-sink", sink, nullptr);
    return playbin;
}

// Empty when the file prerolls (its decoder produced sound), else why not.
QString probe(GstElement* playbin, const QString& path)
{
    // The file is judged on disk first, so a missing or empty file never reaches GStreamer.
    if (const SoundFailure failure = SoundFailures::ofFile(path); failure != SoundFailure::None)
        return SoundFailures::reason(failure);
    g_object_set(playbin, "uri", GstSoundDevice::fileUri(path).constData(), nullptr);
    QString why;
    // Moving to PAUSED prerolls the file: it decodes until the first audio reaches the sink, and
    // ASYNC_DONE reports that.
    if (gst_element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        why = QStringLiteral("tidak dapat dibuka");
    } else {
        const GstHandle<GstBus> bus{gst_element_get_bus(playbin)};
        // The wait lasts up to kFileDeadlineMs for whichever of ASYNC_DONE or ERROR comes first;
        // the filter drops every other message.
        const GstMessageHandle message{
            gst_bus_timed_pop_filtered(bus.get(), GstClockTime(GstSoundFileProbe::kFileDeadlineMs) * GST_MSECOND,
                                       GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR))};
        if (!message) {
            // Integer division, so the seconds shown round down.
            why = QStringLiteral("tidak selesai dibaca dalam %1 detik").arg(GstSoundFileProbe::kFileDeadlineMs / 1000);
        } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            // The output here is a fakesink standing in for the speakers: the file is to blame.
            why = SoundFailures::ofMessage(message.get(), nullptr, false, path).staffText;
        }
    }
    // Returning to NULL after every file lets the same playbin be reused for the next path.
    gst_element_set_state(playbin, GST_STATE_NULL);
    return why;
}
} // namespace

QStringList GstSoundFileProbe::problems(const QStringList& paths)
{
    return probeAll(paths, true);
}

QStringList GstSoundFileProbe::problemsHere(const QStringList& paths)
{
    return probeAll(paths, false);
}

QStringList GstSoundFileProbe::probeAll(const QStringList& paths, bool renderedByHelper)
{
    GstSoundDevice::initialise();
    std::vector<QString> answers(size_t(paths.size()));
    // Each thread takes indices from this shared counter, so each path is probed by exactly one
    // thread and each answers slot is written without a lock.
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        GstHandle<GstElement> playbin; // made at the first file prerolled here
        for (qsizetype i = next++; i < paths.size(); i = next++) {
            const QString& path = paths.at(i);
            // Only helper-rendered files that exist and are non-empty consult the record. When
            // problemOf gives no answer, the file is prerolled like any other.
            if (renderedByHelper && SoundRendering::isRendered(path) &&
                SoundFailures::ofFile(path) == SoundFailure::None) {
                if (const std::optional<QString> answer = SoundRendering::problemOf(path)) {
                    answers[size_t(i)] = *answer;
                    continue;
                }
            }
            if (!playbin)
                playbin.reset(makePlaybin());
            // If a thread cannot make a playbin, every file that thread takes gets the
            // GStreamer-unavailable text.
            answers[size_t(i)] = playbin ? probe(playbin.get(), path) : QStringLiteral("GStreamer tidak dapat dipakai");
        }
    };
    std::vector<std::thread> threads;
    // The thread count is the smaller of kThreads and the number of paths; an empty list starts no
    // threads and returns an empty list.
    for (int n = 0; n < std::min<qsizetype>(kThreads, paths.size()); ++n)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    return QStringList(answers.begin(), answers.end());
}
