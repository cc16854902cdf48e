/*
 * Renders MIDI files to WAV through a GStreamer pipeline with the fluidsynth decoder and keeps
 * each result in a cache folder under a hash of the file's absolute path. render first asks
 * renderedPath, then synthesises, writes the WAV as an owner-only file, and records the source's
 * stamp and the target in m_done under m_mutex. renderedPath answers from that table only while
 * the source file's stamp is unchanged and the entry was trusted, so a changed file is rendered
 * again. synthesise gathers the raw samples through a probe on the sink pad and waits for the end
 * of the stream or an error.
 */
#include "MidiRendering.h"

#include "AtomicFile.h"
#include "FileNameBytes.h"
#include "GstHandle.h"
#include "GstSoundDevice.h"
#include "Logging.h"
#include "WavFile.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <malloc.h>

namespace {
// The longest wait on the bus; a render that has not ended by then fails.
constexpr GstClockTime kRenderDeadline = 60 * GST_SECOND;

// Filled by the pad probe on the streaming thread; tooLong marks that a buffer would have passed
// the length limit.
struct Collected
{
    QByteArray pcm;
    bool tooLong = false;
};
} // namespace

MidiRendering::MidiRendering(QString cacheFolder) : m_folder(std::move(cacheFolder))
{
    // Without a folder given, the renderings go under the user's generic cache location.
    if (m_folder.isEmpty())
        m_folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Lakri/midi");
}

bool MidiRendering::isMidi(const QString& path)
{
    // Only the last suffix counts, compared in lower case: "Song.MID" matches, "song.mid.txt" does
    // not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") || suffix == QLatin1String("kar") ||
           suffix == QLatin1String("rmi");
}

QString MidiRendering::cacheFile(const QString& path) const
{
    // Hashing the absolute path gives a relative and an absolute name of the same file one cache
    // file: 16 bytes of libsodium's generic hash, written as 32 hex characters plus ".wav".
    const QByteArray name = FileNameBytes::encode(QFileInfo(path).absoluteFilePath());
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(name.constData()),
                       quint64(name.size()), nullptr, 0);
    return m_folder + QLatin1Char('/') +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex()) +
           QStringLiteral(".wav");
}

QString MidiRendering::renderedPath(const QString& path) const
{
    // The entry is copied under the mutex, and the file system is checked after it is released.
    Rendering rendering;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_done.constFind(path);
        if (found == m_done.cend())
            return {};
        rendering = found.value();
    }
    // A stamp taken within a file time's step of a change proves nothing: rendered again.
    const FileStamp now = FileStamp::of(path);
    // Empty when the source is gone, has another stamp, or was rendered while its stamp was too
    // recent to prove anything.
    if (!now.isValid() || now != rendering.stamp || !rendering.trusted)
        return {};
    // An entry whose WAV is missing or empty also counts as not rendered.
    return FileNameBytes::isNonEmptyFile(rendering.wavPath) ? rendering.wavPath : QString();
}

bool MidiRendering::render(const QString& path)
{
    if (!renderedPath(path).isEmpty())
        return true;
    // Taken before synthesis, so a change during synthesis leaves the stored stamp unequal to the
    // next one.
    const FileStamp stamp = FileStamp::of(path);
    if (!stamp.isValid())
        return false;
    // Counts every synthesis attempt, failed ones too.
    ++m_renders;
    const QByteArray wav = synthesise(path);
    // The synthesiser's soundfont is gone again; give its pages back to the system.
    malloc_trim(0);
    if (wav.isEmpty())
        return false;
    const QString target = cacheFile(path);
    // The cache folder is made 0700, like the owner-only files in it.
    if (const WriteResult made = AtomicFile::makeFolder(m_folder, 0700); !made) {
        qCWarning(lcSound) << "MIDI renderings cannot be kept in" << m_folder << ":" << made.failure;
        return false;
    }
    if (const WriteResult written = AtomicFile::write(target, wav, AtomicFile::Permissions::OwnerOnly); !written) {
        qCWarning(lcSound) << "the rendering of" << path << "cannot be written to" << target << ":" << written.failure;
        return false;
    }
    const std::lock_guard lock(m_mutex);
    // Replaces any earlier entry for the same path.
    m_done.insert(path, {stamp, target, !stamp.isRecent()});
    return true;
}

bool MidiRendering::canSynthesise()
{
    // The library is initialised before the lookup; the answer is only whether a fluiddec element
    // exists.
    GstSoundDevice::initialise();
    const GstHandle<GstElementFactory> synth{gst_element_factory_find("fluiddec")};
    return synth != nullptr;
}

QByteArray MidiRendering::synthesise(const QString& midiPath)
{
    GstSoundDevice::initialise();
    GError* error = nullptr;
    // The caps fix 16-bit little-endian mono samples at 44100 Hz, two bytes per sample as the
    // probe counts them; sync=false lets the fake sink take buffers as fast as they come rather
    // than in real time.
    GstHandle<GstElement> pipeline{gst_parse_launch(
        "filesrc name=src ! midiparse ! fluiddec name=synth ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,channels=1,rate=44100,layout=interleaved ! fakesink name=out sync=false",
        &error)};
    // The pipeline can come back together with an error; both cases are treated as no synthesiser.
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
    // The gain is set only on decoders that have this property.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(synth.get()), "synth-gain"))
        g_object_set(synth.get(), "synth-gain", kGain, nullptr);

    Collected collected;
    const GstHandle<GstPad> pad{gst_element_get_static_pad(out.get(), "sink")};
    gst_pad_add_probe(
        pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto* into = static_cast<Collected*>(data);
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            // At 44100 mono samples of two bytes, a second is 88200 bytes; the buffer that would
            // pass the limit is dropped, and so is every later one, since the collected size only
            // grows.
            if (into->pcm.size() + qsizetype(gst_buffer_get_size(buffer)) > qsizetype(kMaxSeconds) * kRate * 2) {
                into->tooLong = true;
                return GST_PAD_PROBE_DROP;
            }
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                into->pcm.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        &collected, nullptr);

    // The state is set back to NULL so a half-started pipeline gives up its resources.
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        qCWarning(lcSound) << "the MIDI synthesiser did not start for" << midiPath;
        return {};
    }
    const GstHandle<GstBus> bus{gst_element_get_bus(pipeline.get())};
    // Returns nothing when the deadline passes without an end or an error.
    const GstMessageHandle message{
        gst_bus_timed_pop_filtered(bus.get(), kRenderDeadline, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    // Setting NULL stops the streaming thread, so the probe no longer touches collected when it is
    // read below.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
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
    // A piece past the limit leaves no rendering, so render fails and nothing is cached.
    if (collected.tooLong) {
        qCInfo(lcSound) << "MIDI file" << midiPath << "is longer than" << kMaxSeconds
                        << "s; it is synthesised at its bell";
        return {};
    }
    // The collected samples are wrapped in a WAV at kRate.
    return wavFile(collected.pcm, kRate);
}
