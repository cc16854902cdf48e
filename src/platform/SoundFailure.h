#pragma once

#include <QString>

typedef struct _GError GError;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// Why a sound stayed silent (or fell silent), as the sound device learned it.
enum class SoundFailure
{
    None,
    FileMissing,
    FileEmpty,
    FileUnreadable,
    NotASound,         // no sound type found in it
    NoDecoder,         // a sound whose decoder is not installed
    DamagedSound,      // its type is known but its content does not decode
    OutputUnavailable, // no audio output could be opened
    OutputLost,        // the output failed after the sound had reached it
    Other
};

// GStreamer's errors sorted into SoundFailure and said in Indonesian for
// staff. Staff are never shown GStreamer's own text (it is English or a
// half-translation such as "Tak dapat menentukan tipe arus"); that text goes
// to the log as it came. Sorting goes by the error's domain and code, which do
// not change with the language.
namespace SoundFailures {
// Said for staff (the journal's reason, `lakri --check`): short and Indonesian; empty for None.
QString reason(SoundFailure failure);
// Judged before GStreamer is asked: missing, empty, or None when the file has content.
SoundFailure ofFile(const QString& path);
// fromOutput: the output (sink) posted it; started: the sound's first buffer had reached the output.
SoundFailure ofError(const GError* error, bool fromOutput, bool started);
// reason() for a GStreamer error raised while a file was read (not by the output).
QString forStaff(const GError* error);

struct Verdict
{
    SoundFailure failure = SoundFailure::Other;
    QString staffText;
};
// An error message from a pipeline whose output is output: sorted, said for
// staff, and logged verbatim under lcSound with what was playing (path).
Verdict ofMessage(GstMessage* error, GstElement* output, bool started, const QString& path);
} // namespace SoundFailures
