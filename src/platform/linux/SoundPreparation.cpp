/*
 * Runs one worker thread that takes sound file paths from a queue and prepares each one ahead of
 * its bell. Files the bell plays from a rendering go to SoundRendering. For any other file, one
 * file per lower-case suffix is opened through a throwaway GStreamer pipeline so that its decoder
 * plugins load. expect() appends paths under the shared mutex and wakes the worker, and the worker
 * adds each suffix that opened to a set that loadedFormats() copies out. The thread lambda holds
 * its own shared_ptr to State, so a detached thread keeps the state alive after the object is
 * gone.
 */
#include "SoundPreparation.h"

#include "FileNameBytes.h"
#include "GstHandle.h"
#include "GstSoundDevice.h"
#include "Logging.h"
#include "SoundRendering.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// Ten seconds is the longest loadDecoders waits for the pipeline to finish prerolling or report an
// error before it gives up on the file.
constexpr GstClockTime kOpenDeadline = 10 * GST_SECOND;
}

// The state shared by the worker and the owner. mutex guards queue, formats, quit and finished,
// and wake signals both new work and the worker's end.
struct SoundPreparation::State
{
    std::shared_ptr<SoundRendering> rendering;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QString> queue;
    // Only suffixes whose pipeline reached ASYNC_DONE are inserted, so a suffix that failed is
    // tried again with the next file of that suffix.
    QSet<QString> formats; // loaded, or tried
    bool quit = false;
    bool finished = false;
    std::thread thread;

    void run()
    {
        for (;;) {
            QString path;
            {
                std::unique_lock lock(mutex);
                // Sleeps until quit is set or work is queued. quit wins even with paths still
                // queued, so the rest of the queue is dropped.
                wake.wait(lock, [this] { return quit || !queue.empty(); });
                if (quit)
                    break;
                path = queue.front();
                queue.pop_front();
            }
            // Runs outside the lock so that expect() and loadedFormats() never wait for a render
            // or a pipeline.
            work(path);
        }
        // finished is set under the lock before the notify, so the destructor's predicate wait
        // cannot miss it.
        const std::lock_guard lock(mutex);
        finished = true;
        wake.notify_all();
    }

    void work(const QString& path)
    {
        // The bell plays the rendering, never the heavy decoder: none loaded
        // here. A file that cannot be rendered is played directly: its
        // decoders are loaded as any format's.
        if (SoundRendering::isRendered(path) && (rendering->render(path) || !rendering->cannotRender(path)))
            return;
        // The format key is the lower-case suffix, so a.MP3 and b.mp3 share one load.
        const QString format = QFileInfo(path).suffix().toLower();
        {
            const std::lock_guard lock(mutex);
            if (formats.contains(format))
                return;
        }
        if (!FileNameBytes::isNonEmptyFile(path))
            return; // another file of this format may be there
        // Loaded outside the lock, so two queued files of one unloaded suffix may both be opened
        // before the set records it.
        const bool loaded = loadDecoders(path);
        const std::lock_guard lock(mutex);
        if (loaded)
            formats.insert(format);
    }
};

SoundPreparation::SoundPreparation(std::shared_ptr<SoundRendering> rendering) : m_state(std::make_shared<State>())
{
    m_state->rendering = std::move(rendering);
    m_state->thread = std::thread([state = m_state] {
        // GStreamer is initialised on the worker itself, so the constructor returns without
        // waiting for initialisation.
        GstSoundDevice::initialise();
        state->run();
    });
}

SoundPreparation::~SoundPreparation()
{
    std::unique_lock lock(m_state->mutex);
    m_state->quit = true;
    m_state->wake.notify_all();
    // A rendering under way is not cut short: the program does not wait for it.
    if (m_state->wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_state->finished; })) {
        lock.unlock();
        m_state->thread.join();
    } else {
        lock.unlock();
        m_state->thread.detach();
    }
}

void SoundPreparation::expect(const QStringList& paths)
{
    {
        const std::lock_guard lock(m_state->mutex);
        for (const QString& path : paths) {
            // Paths already waiting are not queued twice, but a path the worker has already taken
            // can be queued again.
            if (std::find(m_state->queue.begin(), m_state->queue.end(), path) == m_state->queue.end())
                m_state->queue.push_back(path);
        }
    }
    // Notified after the lock is released, so the woken worker does not block on it at once.
    m_state->wake.notify_all();
}

QStringList SoundPreparation::loadedFormats() const
{
    const std::lock_guard lock(m_state->mutex);
    return QStringList(m_state->formats.begin(), m_state->formats.end());
}

// Builds a pipeline holding only uridecodebin and prerolls it to PAUSED, so that the decoders for
// the file are found and loaded. It then tears the pipeline down; the decoded data is discarded.
bool SoundPreparation::loadDecoders(const QString& path)
{
    GstElement* made = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    // If either element is missing, the one that was made is still floating, so it is sunk and
    // dropped before returning.
    if (!made || !pipeline) {
        if (made)
            gst_object_unref(gst_object_ref_sink(made));
        if (pipeline)
            gst_object_unref(gst_object_ref_sink(pipeline));
        return false;
    }
    // The handle owns the sunk pipeline reference and drops it on every return below. Once added,
    // the decoder belongs to the bin.
    const GstHandle<GstElement> owner{GST_ELEMENT(gst_object_ref_sink(pipeline))};
    gst_bin_add(GST_BIN(pipeline), made);
    g_object_set(made, "uri", GstSoundDevice::fileUri(path).constData(), nullptr);
    // Each decoded stream ends in a fakesink of its own, so none stops the others.
    g_signal_connect(made, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer bin) {
                         GstElement* sink = gst_element_factory_make("fakesink", nullptr);
                         if (!sink)
                             return;
                         gst_bin_add(GST_BIN(bin), sink);
                         gst_element_sync_state_with_parent(sink);
                         const GstHandle<GstPad> sinkPad{gst_element_get_static_pad(sink, "sink")};
                         gst_pad_link(pad, sinkPad.get());
                     }),
                     pipeline);
    // PAUSED prerolls asynchronously; ASYNC_DONE on the bus marks that the streams reached their
    // fakesinks.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        return false;
    }
    const GstHandle<GstBus> bus{gst_element_get_bus(pipeline)};
    const GstMessageHandle message{gst_bus_timed_pop_filtered(
        bus.get(), kOpenDeadline, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR))};
    // Set back to NULL before the handles release the pipeline, whatever the message was.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // A timeout (null message) and an error both count as not opened.
    const bool opened = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE;
    if (!opened)
        qCInfo(lcSound) << "the decoders for" << path << "could not be loaded ahead of its bell";
    return opened;
}
