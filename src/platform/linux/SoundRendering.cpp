/*
 * Renders files with heavy decoders into cached WAV files by running a separate helper program,
 * and also holds the helper's own rendering code. render() first looks for a current rendering. It
 * skips files whose stamp is invalid, too recent or recorded as failed. Otherwise it spawns the
 * helper with the source and a target path named from hashes of the file's path and stamp, and on
 * success removes older renderings of that path. On the helper side, renderFile() either
 * synthesises MIDI through a GStreamer pipeline or decodes other formats to PCM, then writes the
 * WAV atomically. m_mutex guards the helper, its time limit and the failure map, which are copied
 * out before the slow spawn.
 */
#include "SoundRendering.h"

#include "AtomicFile.h"
#include "FileNameBytes.h"
#include "GstHandle.h"
#include "GstSoundDevice.h"
#include "Logging.h"
#include "PcmDecoding.h"
#include "SoundFileProbe.h"
#include "WavFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::chrono;

namespace {
// Sixty seconds for the MIDI pipeline to reach end of stream before synthesise gives up.
constexpr GstClockTime kSynthesisDeadline = 60 * GST_SECOND;
// Recordings are rendered in stereo: music bells keep their two channels.
constexpr quint16 kRecordingChannels = 2;
// Only the last 2000 bytes of the helper's standard error are kept, which leaves room for its
// final message lines.
constexpr qsizetype kKeptErrorBytes = 2000;

// Filled by the pad probe on the streaming thread and read once the pipeline is back in NULL.
// tooLong marks that buffers past kMaxSeconds were dropped.
struct Collected
{
    QByteArray pcm;
    bool tooLong = false;
};

QString hexHash(const QByteArray& bytes, size_t length)
{
    // An unkeyed libsodium generic hash of length bytes (16 here, giving 32 hex characters). The
    // buffer holds 32 bytes, so length must stay at most 32.
    unsigned char hash[32];
    crypto_generichash(hash, length, reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()),
                       nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), qsizetype(length)).toHex());
}

// What became of one run of the helper.
struct HelperRun
{
    bool ended = false; // within the time limit, by itself
    int status = -1;    // its exit status; -1 when killed by a signal
    QByteArray errors;  // the end of what it wrote to standard error
    QString failure;    // why it did not start
};

// Runs program with arguments and waits for it, at most deadline; then it is
// killed. Its standard error is kept (the last kKeptErrorBytes), its standard
// output dropped. Spawned directly, not through QProcess, because this runs on
// a thread without an event loop.
HelperRun runHelper(const QString& program, const QStringList& arguments, milliseconds deadline)
{
    HelperRun run;
    int errorPipe[2];
    // O_CLOEXEC keeps both ends out of the child except through the dup2 of the write end onto
    // standard error.
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        run.failure = QString::fromLocal8Bit(strerror(errno));
        return run;
    }
    // Each word is encoded to file-name bytes and kept alive in bytes while argv points into them.
    // argv ends with the null entry posix_spawn needs. posix_spawn does no PATH search, so the
    // program must be a path.
    std::vector<QByteArray> bytes{FileNameBytes::encode(program)};
    for (const QString& argument : arguments)
        bytes.push_back(FileNameBytes::encode(argument));
    std::vector<char*> argv;
    for (QByteArray& word : bytes)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Standard input and output go to /dev/null, and standard error goes to the pipe.
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once, so only the child's copies keep the pipe open and a
    // read sees end of file once they close.
    close(errorPipe[1]);
    if (spawned != 0) {
        close(errorPipe[0]);
        run.failure = QString::fromLocal8Bit(strerror(spawned));
        return run;
    }

    const auto until = steady_clock::now() + deadline;
    // Waits up to waitMs for error output, appends one read of at most 4096 bytes and keeps the
    // last kKeptErrorBytes. Returns false on timeout, end of file or a read error.
    const auto readErrors = [&](int waitMs) {
        pollfd readable{errorPipe[0], POLLIN, 0};
        if (poll(&readable, 1, waitMs) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = read(errorPipe[0], chunk, sizeof chunk);
        if (got <= 0)
            return false;
        run.errors = (run.errors + QByteArray(chunk, got)).right(kKeptErrorBytes);
        return true;
    };
    int waitStatus = 0;
    // Its end is looked for every 50 ms: a child of its own may keep standard error open.
    while (!run.ended && steady_clock::now() < until) {
        // When nothing was read, the short sleep stops the loop from spinning on a pipe whose poll
        // returns at once with end of file.
        if (!readErrors(50))
            std::this_thread::sleep_for(milliseconds(5));
        run.ended = waitpid(pid, &waitStatus, WNOHANG) == pid;
    }
    // Once the child has ended, whatever it left in the pipe is drained without waiting.
    while (run.ended && readErrors(0)) {
    }
    close(errorPipe[0]);
    if (!run.ended) {
        // Past the deadline the child is killed and reaped so that no zombie remains. ended stays
        // false and status stays -1.
        kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
        return run;
    }
    // A child ended by a signal reports -1, the same as one killed here.
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return run;
}

// Whether AAC is decoded here by its own decoder rather than by libav.
bool hasOwnAacDecoder()
{
    // Looked up once per process, after making sure GStreamer is initialised.
    static const bool found = [] {
        GstSoundDevice::initialise();
        return GstHandle<GstPluginFeature>{gst_registry_lookup_feature(gst_registry_get(), "faad")} != nullptr;
    }();
    return found;
}
} // namespace

SoundRendering::SoundRendering(QString cacheFolder, QString helper)
    : m_folder(std::move(cacheFolder)), m_helper(std::move(helper))
{
    // An empty folder falls back to a subfolder of the user's generic cache location.
    if (m_folder.isEmpty())
        m_folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Lakri/rendered");
    if (m_helper.isEmpty())
        m_helper = defaultHelper();
}

QString SoundRendering::defaultHelper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lakri-render");
}

std::optional<QString> SoundRendering::problemOf(const QString& path, const QString& helper)
{
    // The probe's own time for the file, and the helper's start.
    constexpr milliseconds deadline{GstSoundFileProbe::kFileDeadlineMs + 5000};
    // The helper runs in its check mode on the path. Exit 0 means the file decodes, and 1 means
    // the last line of its error output says why. Any other status, including -1 for a signal, is
    // treated as the decoder crashing.
    const HelperRun run = runHelper(helper, {QStringLiteral("--check"), path}, deadline);
    if (!run.failure.isEmpty()) {
        qCWarning(lcSound) << "the helper" << helper << "did not start to check" << path << ":" << run.failure;
        // A helper that cannot start says nothing about the file, so no problem is reported.
        return std::nullopt;
    }
    if (!run.ended)
        return QStringLiteral("tidak selesai dibaca dalam %1 detik").arg(GstSoundFileProbe::kFileDeadlineMs / 1000);
    if (run.status == 0)
        return QString();
    if (run.status == 1) {
        // Its answer is the last line; GStreamer may have warned before it.
        const QList<QByteArray> lines = run.errors.trimmed().split('\n');
        return QString::fromUtf8(lines.last()).trimmed();
    }
    return QStringLiteral("berkas suara tidak dapat diurai"); // the decoder crashed on it
}

void SoundRendering::useHelper(const QString& program, milliseconds deadline)
{
    const std::lock_guard lock(m_mutex);
    m_helper = program;
    m_deadline = deadline;
    // A new helper may succeed where the old one failed, so every recorded failure is forgotten.
    m_failed.clear();
}

bool SoundRendering::isMidi(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") || suffix == QLatin1String("kar") ||
           suffix == QLatin1String("rmi");
}

bool SoundRendering::isRendered(const QString& path)
{
    if (isMidi(path))
        return true;
    // Measured: with a WMA bell the bell box held some 32 MB more (libav's
    // plugin and the libraries it maps) than with every other format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wma") || suffix == QLatin1String("asf"))
        return true;
    const bool aac = suffix == QLatin1String("m4a") || suffix == QLatin1String("aac") || suffix == QLatin1String("mp4");
    // m4a, aac and mp4 are rendered only where the faad decoder is absent.
    return aac && !hasOwnAacDecoder();
}

QString SoundRendering::cachePrefix(const QString& path) const
{
    // The prefix hashes the absolute path's file-name bytes, so every rendering of one path shares
    // it and forgetOlderRenderings can find them by pattern.
    return m_folder + QLatin1Char('/') + hexHash(FileNameBytes::encode(QFileInfo(path).absoluteFilePath()), 16) +
           QLatin1Char('-');
}

// Named by the file's path and by which file it is and how it last changed,
// so a rendering made by an earlier run is played while the file is the same.
QString SoundRendering::cacheFile(const QString& path, const FileStamp& stamp) const
{
    // For example, device 2049, inode 131 and size 5000 give "2049 131 5000 " followed by both
    // times in nanoseconds. Any change to one of these gives another name, so an edited or
    // replaced file never matches an old rendering.
    const QByteArray identity = QByteArray::number(quint64(stamp.device)) + ' ' +
                                QByteArray::number(quint64(stamp.inode)) + ' ' + QByteArray::number(stamp.size) + ' ' +
                                QByteArray::number(stamp.modifiedNs) + ' ' + QByteArray::number(stamp.changedNs);
    return cachePrefix(path) + hexHash(identity, 16) + QStringLiteral(".wav");
}

QString SoundRendering::renderedPath(const QString& path) const
{
    // A stamp taken within a file time's step of a change proves nothing: no rendering counts yet.
    const FileStamp now = FileStamp::of(path);
    if (!now.isValid() || now.isRecent())
        return {};
    const QString rendered = cacheFile(path, now);
    // A rendering file that is empty counts as none.
    return FileNameBytes::isNonEmptyFile(rendered) ? rendered : QString();
}

void SoundRendering::forgetOlderRenderings(const QString& path, const QString& current) const
{
    const QFileInfo prefix(cachePrefix(path));
    // Matches every WAV file with this path's prefix. The current one is skipped and the rest are
    // removed; a removal failure is only logged.
    const QStringList older =
        QDir(m_folder).entryList({prefix.fileName() + QStringLiteral("*.wav")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : older) {
        const QString file = m_folder + QLatin1Char('/') + name;
        if (file == current)
            continue;
        if (const WriteResult removed = AtomicFile::remove(file); !removed)
            qCWarning(lcSound) << "an old rendering" << file << "cannot be removed:" << removed.failure;
    }
}

bool SoundRendering::cannotRender(const QString& path) const
{
    // The stamp is taken before the lock so that the stat does not hold it. A failure counts only
    // when it was recorded with an equal stamp, so any change to the file clears it.
    const FileStamp now = FileStamp::of(path);
    const std::lock_guard lock(m_mutex);
    const auto failed = m_failed.constFind(path);
    return failed != m_failed.cend() && failed.value() == now;
}

bool SoundRendering::render(const QString& path)
{
    // A current rendering needs no helper run.
    if (!renderedPath(path).isEmpty())
        return true;
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid() || stamp.isRecent())
        return false; // asked again at the next bell of the file
    QString helper;
    milliseconds deadline{};
    {
        // The helper and deadline are copied under the lock and the lock is then released, so a
        // long helper run does not block useHelper, cannotRender or other renders.
        const std::lock_guard lock(m_mutex);
        const auto failed = m_failed.constFind(path);
        if (failed != m_failed.cend() && failed.value() == stamp)
            return false;
        helper = m_helper;
        deadline = m_deadline;
    }
    // Every failure path logs and records the stamp it was tried with, so the same unchanged file
    // is not tried again.
    const auto fail = [&](const QString& why) {
        qCWarning(lcSound).noquote() << "the sound" << path << "cannot be rendered; its bell plays it directly:" << why;
        const std::lock_guard lock(m_mutex);
        m_failed.insert(path, stamp);
        return false;
    };
    if (const WriteResult made = AtomicFile::makeFolder(m_folder, 0700); !made)
        return fail(QStringLiteral("no cache folder %1: %2").arg(m_folder, made.failure));
    const QString target = cacheFile(path, stamp);
    // Counted before the spawn, so a run that fails also counts.
    ++m_renders;
    const HelperRun run = runHelper(helper, {path, target}, deadline);
    if (!run.failure.isEmpty())
        return fail(QStringLiteral("%1 did not start: %2").arg(helper, run.failure));
    if (!run.ended)
        return fail(QStringLiteral("%1 did not end within %2 s").arg(helper).arg(deadline.count() / 1000.0));
    // Exit 0 without a non-empty target is also a failure. The kept tail of the helper's standard
    // error becomes the reason.
    if (run.status != 0 || !FileNameBytes::isNonEmptyFile(target))
        return fail(QString::fromUtf8(run.errors).trimmed());
    forgetOlderRenderings(path, target);
    return true;
}

QString SoundRendering::renderFile(const QString& source, const QString& target)
{
    // Each failure returns a non-empty reason and success returns an empty string, so callers tell
    // the two apart by emptiness.
    if (!FileNameBytes::isNonEmptyFile(source))
        return QStringLiteral("no sound file at %1").arg(source);
    QByteArray wav;
    if (isMidi(source)) {
        wav = synthesise(source);
        if (wav.isEmpty())
            return QStringLiteral("the MIDI file could not be synthesised");
    } else {
        // Non-MIDI sources are decoded at kRate with two channels.
        const PcmDecoding decoded = PcmDecoding::decode(source, int(kRate), kRecordingChannels);
        if (decoded.samples.isEmpty())
            return decoded.failure;
        wav = wavFile(decoded.samples, kRate, kRecordingChannels);
    }
    if (const WriteResult written = AtomicFile::write(target, wav, AtomicFile::Permissions::OwnerOnly); !written)
        return QStringLiteral("%1 cannot be written: %2").arg(target, written.failure);
    return {};
}

bool SoundRendering::canSynthesise()
{
    GstSoundDevice::initialise();
    const GstHandle<GstElementFactory> synth{gst_element_factory_find("fluiddec")};
    return synth != nullptr;
}

QByteArray SoundRendering::synthesise(const QString& midiPath)
{
    GstSoundDevice::initialise();
    GError* error = nullptr;
    GstHandle<GstElement> pipeline{gst_parse_launch(
        "filesrc name=src ! midiparse ! fluiddec name=synth ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,channels=1,rate=44100,layout=interleaved ! fakesink name=out sync=false",
        &error)};
    // The parse can fail when an element such as the synthesiser is missing. error may be set even
    // when a pipeline came back, so both are checked.
    if (error || !pipeline) {
        qCWarning(lcSound) << "no MIDI synthesiser to render" << midiPath << ":" << (error ? error->message : "");
        g_clear_error(&error);
        return {};
    }
    gst_object_ref_sink(pipeline.get()); // the handle owns the one reference
    const GstHandle<GstElement> source{gst_bin_get_by_name(GST_BIN(pipeline.get()), "src")};
    const GstHandle<GstElement> synth{gst_bin_get_by_name(GST_BIN(pipeline.get()), "synth")};
    const GstHandle<GstElement> out{gst_bin_get_by_name(GST_BIN(pipeline.get()), "out")};
    g_object_set(source.get(), "location", FileNameBytes::encode(midiPath).constData(), nullptr);
    // synth-gain is set only when this synthesiser has that property.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(synth.get()), "synth-gain"))
        g_object_set(synth.get(), "synth-gain", kGain, nullptr);

    Collected collected;
    const GstHandle<GstPad> pad{gst_element_get_static_pad(out.get(), "sink")};
    gst_pad_add_probe(
        pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto* into = static_cast<Collected*>(data);
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            // The limit is kMaxSeconds of 16-bit mono bytes: 300 × 44100 × 2 = 26,460,000. A
            // buffer that would pass it is dropped and tooLong is set, and later buffers that do
            // not fit are dropped too. The pipeline still runs to end of stream.
            if (into->pcm.size() + qsizetype(gst_buffer_get_size(buffer)) > qsizetype(kMaxSeconds) * kRate * 2) {
                into->tooLong = true;
                return GST_PAD_PROBE_DROP;
            }
            GstMapInfo map;
            // Runs on the streaming thread. collected is read only after the pipeline has been set
            // to NULL below.
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                into->pcm.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        &collected, nullptr);

    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        qCWarning(lcSound) << "the MIDI synthesiser did not start for" << midiPath;
        return {};
    }
    const GstHandle<GstBus> bus{gst_element_get_bus(pipeline.get())};
    const GstMessageHandle message{
        gst_bus_timed_pop_filtered(bus.get(), kSynthesisDeadline, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    // A timeout leaves message null; otherwise the message is an error, and its text becomes the
    // reason.
    if (!message || GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_EOS) {
        QString why = QStringLiteral("no end within the time allowed");
        if (message) {
            GError* gerror = nullptr;
            gst_message_parse_error(message.get(), &gerror, nullptr);
            why = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("unknown error");
            g_clear_error(&gerror);
        }
        qCWarning(lcSound) << "MIDI file" << midiPath << "could not be rendered:" << why;
        return {};
    }
    // Checked after end of stream: an over-long piece runs to its end and is then refused as a
    // whole.
    if (collected.tooLong) {
        qCInfo(lcSound) << "MIDI file" << midiPath << "is longer than" << kMaxSeconds
                        << "s; it is synthesised at its bell";
        return {};
    }
    // Called without a channel count, unlike the two-channel recording path in renderFile.
    return wavFile(collected.pcm, kRate);
}
