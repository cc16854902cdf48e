/*
 * Sorts the reasons a sound could not play into SoundFailure values and turns each into text for
 * the staff. ofFile judges the file itself before GStreamer is involved. ofError maps GStreamer
 * error domains and codes, and blames the output first when the error came from it. ofMessage
 * unpacks a bus error message, decides whether its source lies inside the output element, logs the
 * full details, and frees the parsed error and debug string.
 */
#include "SoundFailure.h"

#include "FileNameBytes.h"
#include "Logging.h"

#include <gst/gst.h>

namespace {
// Both a stream codec-not-found error and a core missing-plugin error count as NoDecoder.
bool isCodecMissing(const GError* error)
{
    return g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND) ||
           g_error_matches(error, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN);
}
} // namespace

namespace SoundFailures {

QString reason(SoundFailure failure)
{
    switch (failure) {
    case SoundFailure::None:
        return {};
    case SoundFailure::FileMissing:
        return QStringLiteral("berkas suara tidak ada");
    case SoundFailure::FileEmpty:
        return QStringLiteral("berkas suara kosong");
    case SoundFailure::FileUnreadable:
        return QStringLiteral("berkas suara tidak dapat dibaca");
    case SoundFailure::NotASound:
        return QStringLiteral("bukan berkas suara");
    case SoundFailure::NoDecoder:
        return QStringLiteral("pengurai jenis suara ini tidak terpasang");
    case SoundFailure::DamagedSound:
        return QStringLiteral("berkas suara rusak");
    case SoundFailure::OutputUnavailable:
        return QStringLiteral("tidak ada keluaran suara");
    case SoundFailure::OutputLost:
        return QStringLiteral("keluaran suara terputus saat berbunyi");
    case SoundFailure::Other:
        // Other, and any value not listed above, fall through to the generic text after the
        // switch.
        break;
    }
    return QStringLiteral("berkas suara tidak dapat diputar");
}

SoundFailure ofFile(const QString& path)
{
    if (FileNameBytes::isNonEmptyFile(path))
        return SoundFailure::None;
    // A file that exists but is empty is FileEmpty; anything else that is not a non-empty file is
    // FileMissing.
    return FileNameBytes::isFile(path) ? SoundFailure::FileEmpty : SoundFailure::FileMissing;
}

SoundFailure ofError(const GError* error, bool fromOutput, bool started)
{
    // Whatever the output says is about the output, not the file.
    if (fromOutput)
        return started ? SoundFailure::OutputLost : SoundFailure::OutputUnavailable;
    // A null error that is not from the output can only be classed as Other.
    if (!error)
        return SoundFailure::Other;
    // This check comes before the stream-domain switch because codec-not-found is itself a stream
    // error and would otherwise reach that switch's default, Other.
    if (isCodecMissing(error))
        return SoundFailure::NoDecoder;
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            return SoundFailure::NotASound;
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
        case GST_STREAM_ERROR_DECRYPT:
        case GST_STREAM_ERROR_DECRYPT_NOKEY:
            return SoundFailure::DamagedSound;
        default:
            return SoundFailure::Other;
        }
    }
    // Resource errors are blamed on the file: not found versus not readable.
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return SoundFailure::FileMissing;
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return SoundFailure::FileUnreadable;
        default:
            return SoundFailure::Other;
        }
    }
    return SoundFailure::Other;
}

QString forStaff(const GError* error)
{
    // This passes fromOutput false and started false, so an error is classed only by its domain
    // and code, never as an output failure.
    return reason(ofError(error, false, false));
}

Verdict ofMessage(GstMessage* message, GstElement* output, bool started, const QString& path)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    GstObject* source = GST_MESSAGE_SRC(message);
    // The error counts as from the output when its source is the output element or any element
    // nested inside it. A null output, as the file probe passes, makes nothing count as from the
    // output.
    const bool fromOutput =
        output && source && (source == GST_OBJECT(output) || gst_object_has_as_ancestor(source, GST_OBJECT(output)));
    Verdict verdict;
    verdict.failure = ofError(error, fromOutput, started);
    verdict.staffText = reason(verdict.failure);
    // Each GStreamer detail is guarded, so a message without an error, debug string or source
    // still logs placeholders.
    qCWarning(lcSound).noquote() << "sound" << path << "failed:" << reason(verdict.failure) << "- GStreamer said"
                                 << (error ? g_quark_to_string(error->domain) : "?") << (error ? error->code : 0)
                                 << (error ? error->message : "") << "from" << (source ? GST_OBJECT_NAME(source) : "?")
                                 << (debug ? debug : "");
    // gst_message_parse_error hands over ownership of both the error and the debug string, so both
    // are freed here.
    g_clear_error(&error);
    g_free(debug);
    return verdict;
}

} // namespace SoundFailures
