#include "GstSoundDevice.h"

#include "FileNameBytes.h"
#include "GstHandle.h"
#include "Logging.h"
#include "SoundFailure.h"
#include "SoundPreparation.h"
#include "SoundRendering.h"
#include "WavFile.h"

#include <QDateTime>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono;

namespace {
enum class Status
{
    Closed,
    Loading,
    Opened,
    Playing,
    Ended,
    Failed
};
enum CommandKind
{
    PlayCommand,
    OpenCommand,
    StopCommand
};

using Command = GstSoundDevice::Command;

constexpr guint kPlayFlagAudio = 1u << 1; // playbin's GST_PLAY_FLAG_AUDIO
constexpr milliseconds kPollInterval{20};
constexpr milliseconds kWatchInterval{250};
constexpr milliseconds kStartDelay{250};
constexpr GstClockTime kWarmUpWait = GST_SECOND;
// Leading silence is cut up to this much; a longer one is meant to be heard.
constexpr GstClockTime kMaxLeadingSilence = GST_SECOND;
// A sample this close to zero (-40 dBFS) counts as silence at a sound's
// start. What an encoder leaves before the first sound is rarely zero: MP3,
// AAC and WMA files without gapless information decode to 20-45 ms of
// pre-echo at about -47 dBFS before a tone at -12 dBFS, heard as a late bell.
constexpr double kSilenceLevel = 0.01;

qint64 toMs(gint64 nanoseconds)
{
    return nanoseconds > 0 ? nanoseconds / GST_MSECOND : 0;
}

qint64 steadyMs()
{
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// What the interface thread reads: the state of the latest command, as far
// as the current worker has got with it. News about an older command is
// dropped, so no message of an earlier play can touch a later one; so is
// every word of a worker given up, though it may still hold the latest
// command (its successor plays that again under the same number).
struct GstSoundDevice::Shared
{
    std::mutex mutex;
    quint64 worker = 0; // the token of the worker whose news counts; 0: none
    quint64 generation = 0;
    Status status = Status::Closed;
    qint64 length = 0;
    qint64 position = 0;
    bool ready = false;
    std::function<void()> audioStarted;
    // The latest play, for the journal: its path, when its sound began, why it failed.
    quint64 playGeneration = 0;
    QString playPath;
    qint64 startedAtMs = 0;
    bool noOutput = false;
    SoundFailure failure = SoundFailure::None;
    bool outputsFailed = false; // every output was tried and none opened
    QString prepared;           // the file held open at its first sound, ready to start
    int preparedPlays = 0;      // plays that started a prepared file

    // Under the lock: whether this worker's news about command `of` counts.
    bool counts(quint64 from, quint64 of) const { return from == worker && of == generation; }

    // A worker's news about command `of`.
    void publish(quint64 from, quint64 of, Status newStatus, qint64 newLength, qint64 newPosition)
    {
        const std::lock_guard lock(mutex);
        if (!counts(from, of))
            return;
        status = newStatus;
        length = newLength;
        position = newPosition;
    }
    void publishFailure(quint64 from, quint64 of, SoundFailure why)
    {
        const std::lock_guard lock(mutex);
        if (counts(from, of))
            fail(of, why);
    }
    // Under the lock: command `of` stays silent.
    void fail(quint64 of, SoundFailure why)
    {
        if (of != generation)
            return;
        status = Status::Failed;
        length = 0;
        position = 0;
        if (playGeneration == of) {
            failure = why;
            noOutput = why == SoundFailure::OutputUnavailable;
        }
    }
    void setReady(quint64 from, bool opened)
    {
        const std::lock_guard lock(mutex);
        if (from != worker)
            return;
        ready = opened;
        outputsFailed = !opened;
    }
};

// One worker thread's mailbox and health.
struct GstSoundDevice::Control
{
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Command> command;
    std::optional<Command> prepare; // its generation: the latest command before it
    bool quit = false;
    // When the step under way began (steady ms); 0 while the worker waits.
    std::atomic<qint64> busySince{0};
    std::atomic<bool> abandoned{false};
    std::atomic<bool> finished{false};
    std::atomic<int> candidate{-1};
    quint64 token = 0; // set before the thread starts
    std::thread thread;
};

namespace {

using Shared = GstSoundDevice::Shared;
using Control = GstSoundDevice::Control;

// Marks a step of the worker as under way, for the device's watchdog.
class BusyStep
{
public:
    explicit BusyStep(Control& control) : m_control(control) { m_control.busySince = steadyMs(); }
    ~BusyStep() { m_control.busySince = 0; }
    BusyStep(const BusyStep&) = delete;
    BusyStep& operator=(const BusyStep&) = delete;

private:
    Control& m_control;
};

// Read by the output's pad probe on the streaming thread.
struct ProbeContext
{
    quint64 worker = 0;
    std::atomic<bool> awaitingFirstBuffer{false};
    std::atomic<quint64> generation{0};
    std::shared_ptr<Shared> shared;
    // Per sound, set by the worker while no data flows (the pipeline is READY).
    std::atomic<bool> trimming{false};        // still cutting the leading silence
    GstClockTime first = GST_CLOCK_TIME_NONE; // the first buffer's time (streaming thread)
    GstClockTime shift = 0;                   // the silence cut, taken off every later time

    void startSound()
    {
        trimming = true;
        first = GST_CLOCK_TIME_NONE;
        shift = 0;
    }
};

// The first sound of the current play reached the output: said once.
void reportStarted(ProbeContext& probe)
{
    if (!probe.awaitingFirstBuffer.exchange(false))
        return;
    std::function<void()> hook;
    {
        const std::lock_guard lock(probe.shared->mutex);
        if (probe.shared->worker != probe.worker)
            return; // a worker given up plays no bell
        hook = probe.shared->audioStarted;
        if (probe.shared->playGeneration == probe.generation)
            probe.shared->startedAtMs = QDateTime::currentMSecsSinceEpoch();
    }
    if (hook)
        hook();
}

// How the samples reaching the output lie, for finding the first sound.
struct SampleLayout
{
    int bytes = 0; // per sample; 0: a layout the silence is not looked for in
    bool isFloat = false;
    int channels = 0;
    int rate = 0;
};

SampleLayout layoutOf(GstPad* pad)
{
    SampleLayout layout;
    const std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> caps{gst_pad_get_current_caps(pad), &gst_caps_unref};
    const GstStructure* s = caps && gst_caps_get_size(caps.get()) > 0 ? gst_caps_get_structure(caps.get(), 0) : nullptr;
    if (!s || !gst_structure_has_name(s, "audio/x-raw") || !gst_structure_get_int(s, "channels", &layout.channels) ||
        !gst_structure_get_int(s, "rate", &layout.rate) || layout.channels <= 0 || layout.rate <= 0 ||
        g_strcmp0(gst_structure_get_string(s, "layout"), "non-interleaved") == 0)
        return {};
    const char* format = gst_structure_get_string(s, "format");
    if (g_strcmp0(format, "S16LE") == 0)
        layout.bytes = 2;
    else if (g_strcmp0(format, "S32LE") == 0)
        layout.bytes = 4;
    else if (g_strcmp0(format, "F32LE") == 0)
        layout = {4, true, layout.channels, layout.rate};
    else if (g_strcmp0(format, "F64LE") == 0)
        layout = {8, true, layout.channels, layout.rate};
    else
        return {};
    return layout;
}

// The first frame with a sample above the silence level; frames when there is none.
gsize firstSound(const guint8* data, gsize frames, const SampleLayout& layout)
{
    const gsize samples = frames * gsize(layout.channels);
    for (gsize i = 0; i < samples; ++i) {
        double value = 0;
        const guint8* at = data + i * gsize(layout.bytes);
        if (layout.bytes == 2) {
            qint16 v;
            memcpy(&v, at, 2);
            value = v / 32768.0;
        } else if (layout.bytes == 4 && !layout.isFloat) {
            qint32 v;
            memcpy(&v, at, 4);
            value = v / 2147483648.0;
        } else if (layout.bytes == 4) {
            float v;
            memcpy(&v, at, 4);
            value = v;
        } else {
            memcpy(&value, at, 8);
        }
        if (std::abs(value) > kSilenceLevel)
            return i / gsize(layout.channels);
    }
    return frames;
}

// The silence at a sound's start (encoder priming, a recording's lead-in) is
// cut, and the times of what follows moved back by as much, so the first
// sound is the first thing the output plays at the bell's second.
GstPadProbeReturn cutLeadingSilence(GstPad* pad, GstPadProbeInfo* info, ProbeContext& probe)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!probe.trimming) {
        if (probe.shift > 0 && GST_CLOCK_TIME_IS_VALID(pts) && pts >= probe.shift) {
            buffer = gst_buffer_make_writable(buffer);
            GST_BUFFER_PTS(buffer) = pts - probe.shift;
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
        }
        return GST_PAD_PROBE_OK;
    }
    const SampleLayout layout = layoutOf(pad);
    if (layout.bytes == 0 || !GST_CLOCK_TIME_IS_VALID(pts)) {
        probe.trimming = false;
        return GST_PAD_PROBE_OK;
    }
    if (!GST_CLOCK_TIME_IS_VALID(probe.first))
        probe.first = pts;
    const gsize frameBytes = gsize(layout.bytes) * gsize(layout.channels);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        probe.trimming = false;
        return GST_PAD_PROBE_OK;
    }
    const gsize frames = map.size / frameBytes;
    const gsize silent = firstSound(map.data, frames, layout);
    gst_buffer_unmap(buffer, &map);
    const GstClockTime silentTime = gst_util_uint64_scale(silent, GST_SECOND, guint64(layout.rate));
    const GstClockTime cut = pts + silentTime - probe.first;
    if (silent == frames && cut < kMaxLeadingSilence)
        return GST_PAD_PROBE_DROP;
    probe.trimming = false;
    if (cut == 0 || cut >= kMaxLeadingSilence)
        return GST_PAD_PROBE_OK; // no silence, or a pause meant to be heard: played as it is
    probe.shift = cut;
    GstBuffer* sound = silent == 0 ? gst_buffer_make_writable(buffer)
                                   : gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, silent * frameBytes,
                                                            map.size - silent * frameBytes);
    if (silent > 0) {
        if (GST_BUFFER_DURATION_IS_VALID(buffer) && GST_BUFFER_DURATION(buffer) > silentTime)
            GST_BUFFER_DURATION(sound) = GST_BUFFER_DURATION(buffer) - silentTime;
        gst_buffer_unref(buffer);
    }
    GST_BUFFER_PTS(sound) = probe.first;
    GST_PAD_PROBE_INFO_DATA(info) = sound;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onOutputBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& probe = *static_cast<ProbeContext*>(data);
    if (cutLeadingSilence(pad, info, probe) == GST_PAD_PROBE_DROP)
        return GST_PAD_PROBE_DROP;
    reportStarted(probe);
    return GST_PAD_PROBE_OK;
}

void raiseMidiGain(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "fluiddec") != 0)
        return;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "synth-gain"))
        g_object_set(element, "synth-gain", SoundRendering::kGain, nullptr);
}

// An audio sink that keeps time (pulsesink, alsasink) places a sound by its
// own clock, which runs from the moment the output was opened: a sound held
// paused there for seconds came out that many seconds late (silence first).
// Fed as fast as it plays instead, a held sound starts the moment its
// pipeline plays; the output's buffer still paces it. Its end, though, is
// then announced while the buffer still holds up to buffer-time of sound:
// the returned time (0: no such sink) bounds the wait for it to play out.
milliseconds feedAudioSinksAhead(GstElement* output)
{
    const GType audioSink = g_type_from_name("GstAudioBaseSink");
    if (audioSink == 0 || !GST_IS_BIN(output))
        return milliseconds{0};
    gint64 bufferUs = 0;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(output));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (g_type_is_a(G_OBJECT_TYPE(element), audioSink)) {
            g_object_set(element, "sync", FALSE, nullptr);
            gint64 us = 0;
            g_object_get(element, "buffer-time", &us, nullptr);
            bufferUs = std::max(bufferUs, us);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return bufferUs > 0 ? ceil<milliseconds>(microseconds(bufferUs)) : milliseconds{0};
}

// Owns the pipeline; runs on its own thread and does all of GStreamer's work.
class SoundWorker
{
public:
    SoundWorker(std::shared_ptr<Control> control, std::shared_ptr<Shared> shared, QStringList candidates,
                milliseconds retryAfter, std::shared_ptr<SoundRendering> rendering,
                std::shared_ptr<SoundPreparation> preparation)
        : m_control(std::move(control)), m_shared(std::move(shared)), m_candidates(std::move(candidates)),
          m_retryAfter(retryAfter), m_rendering(std::move(rendering)), m_preparation(std::move(preparation))
    {
    }

    void run(int firstCandidate)
    {
        GstSoundDevice::initialise();
        openOutput(firstCandidate);
        while (!m_control->abandoned) {
            std::optional<Command> command;
            std::optional<Command> prepare;
            {
                std::unique_lock lock(m_control->mutex);
                const auto due = [this] {
                    return m_control->quit || m_control->command.has_value() || m_control->prepare.has_value();
                };
                if (m_mode == Mode::Idle)
                    m_control->wake.wait(lock, due);
                else
                    m_control->wake.wait_for(lock, kPollInterval, due);
                if (m_control->quit)
                    break;
                command.swap(m_control->command);
                prepare.swap(m_control->prepare);
            }
            const BusyStep busy(*m_control);
            // A prepare asked for before the command is the command's business (a play of its file starts it).
            const bool prepareFirst = prepare && command && prepare->generation < command->generation;
            if (prepareFirst) {
                m_pendingPrepare = prepare->path;
                prepareNow();
            }
            if (command)
                handle(*command);
            if (prepare && !prepareFirst)
                m_pendingPrepare = prepare->path;
            if (m_mode != Mode::Idle && !m_control->abandoned)
                poll();
            if (!m_pendingPrepare.isEmpty() && m_mode == Mode::Idle && !m_holding && !m_control->abandoned)
                prepareNow();
        }
        teardown();
        m_control->finished = true;
    }

private:
    enum class Mode
    {
        Idle,
        Playing,
        Opening,
        Preparing
    };

    void openOutput(int from)
    {
        m_lastOutputTry = steady_clock::now();
        for (int i = from; i < m_candidates.size() && !m_control->abandoned; ++i) {
            m_control->candidate = i;
            const BusyStep busy(*m_control);
            if (build(m_candidates.at(i)) && warmUp()) {
                m_output = m_candidates.at(i);
                m_shared->setReady(m_control->token, true);
                return;
            }
            teardown();
            if (!m_control->abandoned)
                qCWarning(lcSound) << "audio output" << m_candidates.at(i) << "did not open; trying the next";
        }
        if (!m_control->abandoned) {
            qCWarning(lcSound) << "no audio output could be opened; the first sound after"
                               << duration_cast<seconds>(m_retryAfter).count() << "s tries them again";
            m_shared->setReady(m_control->token, false);
        }
    }

    bool build(const QString& description)
    {
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        if (!playbin)
            return false;
        m_playbin.reset(GST_ELEMENT(gst_object_ref_sink(playbin)));
        g_object_set(playbin, "flags", kPlayFlagAudio, nullptr);
        g_signal_connect(playbin, "deep-element-added", G_CALLBACK(raiseMidiGain), nullptr);

        GError* error = nullptr;
        GstElement* sink = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
        if (error) {
            qCWarning(lcSound) << "audio output" << description << "cannot be made:" << error->message;
            g_clear_error(&error);
        }
        if (!sink) {
            m_playbin.reset();
            return false;
        }
        // The probe sits on the output's own pad and reports each play's first buffer once.
        if (GstHandle<GstPad> pad{gst_element_get_static_pad(sink, "sink")}) {
            m_probe = new ProbeContext;
            m_probe->worker = m_control->token;
            m_probe->shared = m_shared;
            gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, onOutputBuffer, m_probe,
                              [](gpointer data) { delete static_cast<ProbeContext*>(data); });
        }
        m_playOutAfterEnd = feedAudioSinksAhead(sink);
        g_object_set(playbin, "audio-sink", sink, nullptr);
        // READY opens the output, so the first sound does not pay for it.
        return gst_element_set_state(playbin, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    }

    void teardown()
    {
        if (!m_playbin)
            return;
        gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
        m_playbin.reset();
        m_probe = nullptr; // freed with the pad
        m_mode = Mode::Idle;
        m_holding = false;
        if (!m_prepared.isEmpty()) {
            m_prepared.clear();
            publishPrepared();
        }
    }

    // Plays a short silence through the output to its end: proves the output
    // works and sets up what the first bell would otherwise wait for.
    bool warmUp()
    {
        QTemporaryFile silence;
        if (!silence.open())
            return false;
        constexpr quint32 kRate = 8000;
        silence.write(wavFile(QByteArray(kRate / 50 * 2, '\0'), kRate)); // 20 ms
        silence.flush();
        g_object_set(m_playbin.get(), "uri", GstSoundDevice::fileUri(silence.fileName()).constData(), nullptr);
        if (gst_element_set_state(m_playbin.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
        const GstHandle<GstBus> bus{gst_element_get_bus(m_playbin.get())};
        const GstMessageHandle message{
            gst_bus_timed_pop_filtered(bus.get(), kWarmUpWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
        const bool ended = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
        close();
        return ended;
    }

    // Back to READY (the output stays open) with nothing of the old sound left on the bus.
    void close()
    {
        if (m_probe)
            m_probe->awaitingFirstBuffer = false;
        m_mode = Mode::Idle;
        m_endedAt.reset();
        m_holding = false;
        if (!m_prepared.isEmpty()) {
            m_prepared.clear();
            publishPrepared();
        }
        if (!m_playbin)
            return;
        gst_element_set_state(m_playbin.get(), GST_STATE_READY);
        const GstHandle<GstBus> bus{gst_element_get_bus(m_playbin.get())};
        gst_bus_set_flushing(bus.get(), TRUE);
        gst_bus_set_flushing(bus.get(), FALSE);
    }

    // What the player opens for path: the rendering of a file played from one
    // (MIDI, WMA) once there is one; until then the file itself, and its
    // rendering is asked for.
    QByteArray uriFor(const QString& path)
    {
        if (SoundRendering::isRendered(path)) {
            const QString rendered = m_rendering->renderedPath(path);
            if (!rendered.isEmpty())
                return GstSoundDevice::fileUri(rendered);
            m_preparation->expect({path});
        }
        return GstSoundDevice::fileUri(path);
    }

    void publishPrepared(bool started = false)
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->worker != m_control->token)
            return;
        m_shared->prepared = m_mode == Mode::Preparing ? QString() : m_prepared;
        m_shared->preparedPlays += started ? 1 : 0;
    }

    // Opens the file a bell plays in a moment and holds it at its first
    // sound, paused on the output: at the bell only the start remains.
    void prepareNow()
    {
        const QString path = std::exchange(m_pendingPrepare, QString());
        if (path == m_prepared || !m_playbin || !FileNameBytes::isNonEmptyFile(path))
            return;
        close();
        g_object_set(m_playbin.get(), "uri", uriFor(path).constData(), nullptr);
        if (m_probe)
            m_probe->startSound();
        if (gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
            qCInfo(lcSound) << path << "could not be opened ahead of its bell; it opens at the bell";
            close();
            return;
        }
        m_prepared = path;
        m_mode = Mode::Preparing;
    }

    // The prepared file is already at its first sound, paused on the output:
    // only the start remains. Its first buffer passed the output while it was
    // held, so the play counts as started when the next one reaches it.
    bool startPrepared(const Command& command)
    {
        if (command.kind != PlayCommand || command.path != m_prepared || !m_playbin || !m_probe ||
            !FileNameBytes::isNonEmptyFile(command.path))
            return false;
        m_generation = command.generation;
        m_path = command.path;
        m_lastPosition = 0;
        m_holding = true;
        m_probe->generation = m_generation;
        m_probe->awaitingFirstBuffer = true;
        if (gst_element_set_state(m_playbin.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            failAndRebuild(failureOnBus(), QStringLiteral("state change refused"));
            return true;
        }
        m_mode = Mode::Playing;
        m_prepared.clear();
        publishPrepared(true);
        return true;
    }

    void handle(const Command& command)
    {
        if (startPrepared(command))
            return;
        close();
        if (command.kind == StopCommand) {
            m_pendingPrepare.clear();
            return;
        }
        m_generation = command.generation;
        m_path = command.path;
        if (!m_playbin && steady_clock::now() - m_lastOutputTry >= m_retryAfter)
            openOutput(0);
        if (!m_playbin || !FileNameBytes::isNonEmptyFile(command.path)) {
            if (m_playbin)
                qCWarning(lcSound) << "sound file missing or empty:" << command.path;
            else
                qCWarning(lcSound) << "no audio output is open;" << command.path << "stays silent";
            m_shared->publishFailure(m_control->token, m_generation,
                                     m_playbin ? SoundFailures::ofFile(command.path) : SoundFailure::OutputUnavailable);
            return;
        }
        const bool playing = command.kind == PlayCommand;
        m_holding = true;
        g_object_set(m_playbin.get(), "uri", uriFor(command.path).constData(), nullptr);
        if (m_probe) {
            m_probe->startSound();
            m_probe->generation = m_generation;
            m_probe->awaitingFirstBuffer = playing;
        }
        if (gst_element_set_state(m_playbin.get(), playing ? GST_STATE_PLAYING : GST_STATE_PAUSED) ==
            GST_STATE_CHANGE_FAILURE) {
            failAndRebuild(failureOnBus(), QStringLiteral("state change refused"));
            return;
        }
        m_mode = playing ? Mode::Playing : Mode::Opening;
    }

    // The prepared file is open once its first sound waits in the output; a
    // file that fails here fails again, as usual, at its play.
    void pollPreparing()
    {
        const GstHandle<GstBus> bus{gst_element_get_bus(m_playbin.get())};
        if (const GstMessageHandle error{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
            qCInfo(lcSound) << m_prepared << "could not be opened ahead of its bell; it opens at the bell";
            close();
            return;
        }
        GstState state = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn result = gst_element_get_state(m_playbin.get(), &state, nullptr, 0);
        if (result == GST_STATE_CHANGE_FAILURE) {
            qCInfo(lcSound) << m_prepared << "could not be opened ahead of its bell; it opens at the bell";
            close();
        } else if (result == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PAUSED) {
            m_mode = Mode::Idle;
            publishPrepared();
        }
    }

    void poll()
    {
        if (m_mode == Mode::Preparing) {
            pollPreparing();
            return;
        }
        bool ended = false;
        GstMessageHandle error;
        {
            const GstHandle<GstBus> bus{gst_element_get_bus(m_playbin.get())};
            while (GstMessageHandle message{
                gst_bus_pop_filtered(bus.get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))}) {
                if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS)
                    ended = true;
                else if (!error)
                    error = std::move(message);
            }
        }
        if (error) {
            failAndRebuild(failureOf(error.get()), QStringLiteral("GStreamer reported an error"));
            return;
        }
        gint64 duration = -1;
        const bool known = gst_element_query_duration(m_playbin.get(), GST_FORMAT_TIME, &duration) && duration > 0;
        qint64 length = known ? toMs(duration) : GstSoundDevice::kUnknown;
        gint64 position = 0;
        if (!gst_element_query_position(m_playbin.get(), GST_FORMAT_TIME, &position))
            position = 0;
        if (ended && m_mode == Mode::Playing && m_playOutAfterEnd > milliseconds{0}) {
            // The output still holds the sound's last part: parked only once it has played out.
            m_endedAt = steady_clock::now();
            ended = false;
        }
        if (m_endedAt && steady_clock::now() - *m_endedAt >= m_playOutAfterEnd)
            ended = true;
        if (ended) {
            if (!known)
                length = std::max(m_lastPosition, toMs(position));
            // Parked: READY frees the decoder and keeps the output open for the next bell.
            close();
            m_shared->publish(m_control->token, m_generation, Status::Ended, length, length);
            return;
        }
        if (m_mode == Mode::Opening) {
            if (known) {
                m_shared->publish(m_control->token, m_generation, Status::Opened, length, 0);
                m_mode = Mode::Idle; // stays open and paused at its start
            }
            return;
        }
        m_lastPosition = toMs(position);
        m_shared->publish(m_control->token, m_generation, Status::Playing, length,
                          known ? std::min(m_lastPosition, length) : m_lastPosition);
    }

    // A sound that cannot be played: silent, length and position 0, and a
    // pipeline made afresh, so nothing of this play reaches the next one.
    void failAndRebuild(SoundFailure failure, const QString& why)
    {
        qCWarning(lcSound) << "sound file could not be played:" << m_path << why;
        m_shared->publishFailure(m_control->token, m_generation, failure);
        teardown();
        if (!m_output.isEmpty() && !build(m_output))
            qCWarning(lcSound) << "audio output" << m_output << "could not be opened again";
    }

    // Sorted by SoundFailures, which logs GStreamer's own words.
    SoundFailure failureOf(GstMessage* error)
    {
        GstElement* output = nullptr;
        g_object_get(m_playbin.get(), "audio-sink", &output, nullptr);
        const GstHandle<GstElement> owned{output};
        const bool started = m_mode == Mode::Playing && m_probe && !m_probe->awaitingFirstBuffer;
        return SoundFailures::ofMessage(error, output, started, m_path).failure;
    }
    SoundFailure failureOnBus()
    {
        const GstHandle<GstBus> bus{gst_element_get_bus(m_playbin.get())};
        const GstMessageHandle error{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)};
        return error ? failureOf(error.get()) : SoundFailure::Other;
    }

    std::shared_ptr<Control> m_control;
    std::shared_ptr<Shared> m_shared;
    QStringList m_candidates;
    QString m_output;
    GstHandle<GstElement> m_playbin;
    ProbeContext* m_probe = nullptr; // owned by the output's pad
    Mode m_mode = Mode::Idle;
    bool m_holding = false;   // a sound plays, or is open for its length: a prepare waits
    QString m_prepared;       // the file held at its first sound
    QString m_pendingPrepare; // the file to prepare once the player is free
    quint64 m_generation = 0;
    QString m_path;
    qint64 m_lastPosition = 0;
    steady_clock::time_point m_lastOutputTry{};
    milliseconds m_retryAfter;
    milliseconds m_playOutAfterEnd{0};                 // how long the output may still play after the end
    std::optional<steady_clock::time_point> m_endedAt; // the end reached the output, still playing out
    std::shared_ptr<SoundRendering> m_rendering;
    std::shared_ptr<SoundPreparation> m_preparation;
};

} // namespace

void GstSoundDevice::initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        GstRegistry* registry = gst_registry_get();
        // Decoders of their own for MP3 and AAC, ahead of libav's: libav's plugin
        // maps some 125 libraries (about 32 MB resident) and only WMA needs it.
        // faad also drops the AAC encoder's priming by itself.
        for (const char* decoder : {"mpg123audiodec", "faad"}) {
            if (GstHandle<GstPluginFeature> feature{gst_registry_lookup_feature(registry, decoder)})
                gst_plugin_feature_set_rank(feature.get(), GST_RANK_PRIMARY + 10);
        }
        // Load and set up the elements a bell's sound passes through now, not at
        // the first bell, where it would delay the sound by tens of milliseconds.
        for (const char* factory : {"filesrc", "typefind", "uridecodebin", "decodebin", "wavparse", "mpegaudioparse",
                                    "id3demux", "mpg123audiodec", "audioconvert", "audioresample", "volume"}) {
            if (GstElement* element = gst_element_factory_make(factory, nullptr))
                gst_object_unref(gst_object_ref_sink(element));
        }
    });
}

QStringList GstSoundDevice::outputCandidates(const QString& sinkDescription)
{
    if (!sinkDescription.trimmed().isEmpty())
        return {sinkDescription};
    // JACK only when asked for by name: its client library can block for good.
    return {QStringLiteral("pulsesink"), QStringLiteral("alsasink")};
}

GstSoundDevice::GstSoundDevice(const QString& sinkDescription) : GstSoundDevice(outputCandidates(sinkDescription)) {}

GstSoundDevice::GstSoundDevice(QStringList outputs, milliseconds retryAfter)
    : m_shared(std::make_shared<Shared>()), m_rendering(std::make_shared<SoundRendering>()),
      m_preparation(std::make_shared<SoundPreparation>(m_rendering)), m_candidates(std::move(outputs)),
      m_retryAfter(retryAfter)
{
    m_watchdog.setInterval(kWatchInterval);
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { watchWorker(); });
    m_watchdog.start();
    // A moment after the program runs, so the clock is on the screen first and
    // a start that ends at once (another instance runs) never pays for the
    // sound stack. A sound asked for before then starts it at once.
    QTimer::singleShot(kStartDelay, &m_watchdog, [this] { ensureStarted(); });
}

void GstSoundDevice::ensureStarted()
{
    if (m_started)
        return;
    m_started = true;
    startWorker(0);
}

GstSoundDevice::~GstSoundDevice()
{
    m_watchdog.stop();
    {
        // No worker's word counts any more: the owner of the audio hook may be gone next.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->worker = 0;
    }
    if (!m_control)
        return;
    {
        const std::lock_guard lock(m_control->mutex);
        m_control->quit = true;
    }
    m_control->wake.notify_one();
    // A worker stuck in the sound stack is left to the end of the process.
    for (int waited = 0; waited < 1000 && !m_control->finished; waited += 5)
        QThread::msleep(5);
    if (m_control->finished)
        m_control->thread.join();
    else
        m_control->thread.detach();
}

void GstSoundDevice::startWorker(int firstCandidate)
{
    m_control = std::make_shared<Control>();
    m_control->token = ++m_lastWorkerToken;
    {
        // Only this worker's news counts now; nothing is ready until it opened an output.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->worker = m_control->token;
        m_shared->ready = false;
        m_shared->outputsFailed = false;
    }
    m_control->thread =
        std::thread([control = m_control, shared = m_shared, candidates = m_candidates, retryAfter = m_retryAfter,
                     rendering = m_rendering, preparation = m_preparation, firstCandidate]() mutable {
            SoundWorker(std::move(control), std::move(shared), std::move(candidates), retryAfter, std::move(rendering),
                        std::move(preparation))
                .run(firstCandidate);
        });
}

int GstSoundDevice::stuckWorkers() const
{
    return int(std::count_if(m_stuck.begin(), m_stuck.end(),
                             [](const std::shared_ptr<Control>& control) { return !control->finished; }));
}

void GstSoundDevice::watchWorker()
{
    forgetReturnedWorkers();
    if (!m_control)
        return;
    const qint64 since = m_control->busySince;
    if (since == 0 || steadyMs() - since < kStepDeadline.count())
        return;
    abandonWorker();
}

void GstSoundDevice::forgetReturnedWorkers()
{
    const auto returned = std::erase_if(m_stuck, [](const auto& control) { return control->finished.load(); });
    if (returned == 0 || m_control)
        return;
    // The sound stack answers again: open an output now rather than at the next bell.
    qCInfo(lcSound) << "an audio output that hung has returned; trying the outputs again from the first";
    startWorker(0);
}

void GstSoundDevice::abandonWorker()
{
    const int hung = m_control->candidate;
    qCWarning(lcSound) << "audio output" << m_candidates.value(hung) << "did not answer within" << kStepDeadline.count()
                       << "ms; given up";
    std::optional<Command> pending;
    {
        const std::lock_guard lock(m_control->mutex);
        m_control->abandoned = true;
        pending.swap(m_control->command);
    }
    {
        // Whatever the given-up worker says from now on, however late, counts for nothing.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->worker = 0;
        m_shared->ready = false;
    }
    m_control->thread.detach();
    m_stuck.push_back(std::move(m_control));

    const int stuck = stuckWorkers();
    if (hung + 1 < m_candidates.size() && stuck < kMaxStuckWorkers) {
        startWorker(hung + 1);
    } else {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->outputsFailed = true;
        }
        if (stuck >= kMaxStuckWorkers) {
            qCWarning(lcSound) << stuck << "audio threads are stuck in the sound stack; no output is tried until one"
                               << "returns";
        } else {
            m_retryAt = steady_clock::now() + m_retryAfter;
            qCWarning(lcSound) << "no audio output left to try; the first sound after"
                               << duration_cast<seconds>(m_retryAfter).count()
                               << "s tries them again from the first (at once when a hung one returns)";
        }
    }
    // Whatever was under way or waiting goes to the next output (a bell rings late rather than not at all).
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->status != Status::Loading && m_shared->status != Status::Playing)
        return;
    if (!pending && m_lastPlay.generation == m_shared->generation)
        pending = m_lastPlay;
    if (pending && m_control) {
        const std::lock_guard commandLock(m_control->mutex);
        m_control->command = pending;
    } else {
        m_shared->fail(m_shared->generation, SoundFailure::OutputUnavailable);
    }
}

// Every output hung: a sound tries them again from the first once the retry
// time has passed, unless too many threads are still stuck in the sound stack.
void GstSoundDevice::retryOutputs(const QString& path)
{
    forgetReturnedWorkers();
    if (m_control)
        return;
    if (const int stuck = stuckWorkers(); stuck >= kMaxStuckWorkers) {
        qCWarning(lcSound) << path << "stays silent:" << stuck << "audio threads are stuck in the sound stack;"
                           << "the outputs are tried again when one returns";
        return;
    }
    if (const auto now = steady_clock::now(); now < m_retryAt) {
        qCWarning(lcSound) << path << "stays silent: every audio output hung; the first sound after"
                           << ceil<seconds>(m_retryAt - now).count() << "s tries them again";
        return;
    }
    qCInfo(lcSound) << "trying the audio outputs again from the first";
    startWorker(0);
}

QByteArray GstSoundDevice::fileUri(const QString& path)
{
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(FileNameBytes::encode(path).constData(), &error);
    if (!uri) {
        qCWarning(lcSound) << "no URI for" << path << ":" << (error ? error->message : "");
        g_clear_error(&error);
        return {};
    }
    const QByteArray result(uri);
    g_free(uri);
    return result;
}

void GstSoundDevice::post(int kind, const QString& path)
{
    ensureStarted();
    Command command{kind, path, 0};
    {
        const std::lock_guard lock(m_shared->mutex);
        command.generation = ++m_shared->generation;
        m_shared->status = kind == StopCommand ? Status::Closed : Status::Loading;
        m_shared->length = kind == StopCommand ? 0 : kUnknown;
        m_shared->position = 0;
        if (kind == PlayCommand) {
            m_shared->playGeneration = command.generation;
            m_shared->playPath = path;
            m_shared->startedAtMs = 0;
            m_shared->noOutput = false;
            m_shared->failure = SoundFailure::None;
        }
    }
    if (kind != StopCommand)
        m_lastPlay = command;
    if (!m_control && kind != StopCommand)
        retryOutputs(path);
    if (!m_control) {
        if (kind != StopCommand) {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->fail(command.generation, SoundFailure::OutputUnavailable);
        }
        return;
    }
    {
        const std::lock_guard lock(m_control->mutex);
        m_control->command = command;
    }
    m_control->wake.notify_one();
}

void GstSoundDevice::setAudioStartedHook(std::function<void()> hook)
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->audioStarted = std::move(hook);
}

bool GstSoundDevice::isReady() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ready;
}

bool GstSoundDevice::outputsFailed() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->outputsFailed && !m_shared->ready;
}

void GstSoundDevice::play(const QString& path)
{
    post(PlayCommand, path);
}

void GstSoundDevice::stop()
{
    post(StopCommand, {});
}

void GstSoundDevice::prepare(const QString& path)
{
    ensureStarted();
    if (!m_control)
        return; // no output: the bell tries the outputs itself
    Command prepare{OpenCommand, path, 0};
    {
        const std::lock_guard lock(m_shared->mutex);
        prepare.generation = m_shared->generation;
    }
    {
        const std::lock_guard lock(m_control->mutex);
        m_control->prepare = prepare;
    }
    m_control->wake.notify_one();
}

void GstSoundDevice::expect(const QStringList& paths)
{
    m_preparation->expect(paths);
}

QString GstSoundDevice::preparedPath() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->prepared;
}

int GstSoundDevice::preparedPlays() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->preparedPlays;
}

qint64 GstSoundDevice::lengthMs(const QString& path)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        switch (m_shared->status) {
        case Status::Closed:
            break;
        case Status::Loading:
            return kUnknown;
        case Status::Failed:
            return 0;
        default:
            return m_shared->length;
        }
    }
    // Nothing open: open the file without playing it, as asking always did.
    post(OpenCommand, path);
    return kUnknown;
}

SoundDevice::PlayReport GstSoundDevice::lastPlay() const
{
    const std::lock_guard lock(m_shared->mutex);
    PlayReport report;
    report.path = m_shared->playPath;
    if (m_shared->playGeneration == 0 || m_shared->generation != m_shared->playGeneration)
        return report; // nothing played yet, or a stop or another command came after it
    report.noOutput = m_shared->noOutput;
    report.failure = m_shared->failure;
    if (m_shared->startedAtMs > 0)
        report.startedAt = QDateTime::fromMSecsSinceEpoch(m_shared->startedAtMs);
    switch (m_shared->status) {
    case Status::Failed:
        report.outcome = PlayReport::Outcome::Failed;
        break;
    case Status::Ended:
        report.outcome = PlayReport::Outcome::Started;
        break;
    case Status::Playing:
        report.outcome = m_shared->startedAtMs > 0 ? PlayReport::Outcome::Started : PlayReport::Outcome::Pending;
        break;
    default:
        report.outcome = PlayReport::Outcome::Pending;
    }
    return report;
}

qint64 GstSoundDevice::positionMs(const QString& path)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        switch (m_shared->status) {
        case Status::Closed:
            break;
        case Status::Playing:
            return m_shared->position;
        case Status::Ended:
            return m_shared->length;
        default:
            return 0;
        }
    }
    post(OpenCommand, path);
    return 0;
}
