// GStreamer's errors as staff read them: sorted by domain and code, never by
// GStreamer's own (English or half-translated) text, which stays in the log.
#include "platform/SoundFailure.h"
#include "platform/Logging.h"
#include "support/SoundFailurePrinter.h"

#include <QList>
#include <QtGlobal>

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

// Deleter that lets ErrorHandle free each case's GError with g_error_free when the loop iteration
// ends.
struct GErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, GErrorFree>;

// Output-side cases differ only in started: OPEN_WRITE with started false gives OutputUnavailable,
// and FAILED with started true gives OutputLost. The two NotASound cases carry different GStreamer
// texts, one of them not English, and still get the same verdict.
TEST(SoundFailureTest, GStreamerErrorsAreSaidInIndonesianByDomainAndCode)
{
    // GStreamer must be initialised before its error domains and elements are used; calling
    // gst_init again in a later test is harmless.
    gst_init(nullptr, nullptr);
    struct Case
    {
        GQuark domain;
        int code;
        const char* gstreamerText;
        // True when the error came from the output rather than from reading or decoding the sound.
        bool fromOutput;
        // Whether playing had already begun when the error came.
        bool started;
        SoundFailure expected;
        const char* reason;
    };
    const Case cases[] = {
        {GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND, "Tak dapat menentukan tipe arus", false, false,
         SoundFailure::NotASound, "bukan berkas suara"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE, "Stream is of the wrong type.", false, false,
         SoundFailure::NotASound, "bukan berkas suara"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND, "No decoder available for type 'audio/x-flac'.", false,
         false, SoundFailure::NoDecoder, "pengurai jenis suara ini tidak terpasang"},
        {GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, "Your GStreamer installation is missing a plug-in.", false,
         false, SoundFailure::NoDecoder, "pengurai jenis suara ini tidak terpasang"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "Could not decode stream.", false, true, SoundFailure::DamagedSound,
         "berkas suara rusak"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "Resource not found.", false, false,
         SoundFailure::FileMissing, "berkas suara tidak ada"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, "Could not open resource for reading.", false, false,
         SoundFailure::FileUnreadable, "berkas suara tidak dapat dibaca"},
        // Whatever the output says is about the output: before the sound reached it, and after.
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_WRITE, "Failed to connect: Connection refused", true, false,
         SoundFailure::OutputUnavailable, "tidak ada keluaran suara"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED, "Connection terminated", true, true, SoundFailure::OutputLost,
         "keluaran suara terputus saat berbunyi"},
        {GST_CORE_ERROR, GST_CORE_ERROR_NEGOTIATION, "Internal data stream error.", false, false, SoundFailure::Other,
         "berkas suara tidak dapat diputar"},
    };
    for (const Case& c : cases) {
        const ErrorHandle error{g_error_new_literal(c.domain, c.code, c.gstreamerText)};
        // The GStreamer text is streamed only to label a failing case in the test output.
        EXPECT_EQ(SoundFailures::ofError(error.get(), c.fromOutput, c.started), c.expected) << c.gstreamerText;
        EXPECT_EQ(SoundFailures::reason(c.expected), QString::fromUtf8(c.reason)) << c.gstreamerText;
        // forStaff receives only the error, with no fromOutput or started, so it is checked only
        // on the cases whose mapping does not depend on them.
        if (!c.fromOutput) {
            EXPECT_EQ(SoundFailures::forStaff(error.get()), QString::fromUtf8(c.reason)) << c.gstreamerText;
        }
    }
}

// A global because the Qt message handler is a plain function that cannot capture state; while it
// is null, logged messages are dropped.
QStringList* g_logged = nullptr;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_logged)
        g_logged->append(message);
}

// An error posted inside the output (a sound server's sink sits in a bin) is
// the output's; its own text is logged as it came, and staff get the mapping.
TEST(SoundFailureTest, AnErrorMessageIsSortedByWhoPostedItAndLoggedVerbatim)
{
    gst_init(nullptr, nullptr);
    // gst_object_ref_sink turns the floating reference into one the test owns. The sink added to
    // the bin belongs to the bin and is freed along with it.
    GstElement* output = GST_ELEMENT(gst_object_ref_sink(gst_bin_new("keluaran")));
    GstElement* sink = gst_element_factory_make("fakesink", "sink-di-dalam");
    ASSERT_TRUE(gst_bin_add(GST_BIN(output), sink));
    GstElement* decoder = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("identity", "pengurai")));

    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    // gst_message_new_error copies the GError, so the GError is freed at once. The output element
    // is passed so ofMessage can tell whether the source sits inside it.
    const auto verdictOf = [&](GstElement* source, GQuark domain, int code, const char* text, bool started) {
        GError* error = g_error_new_literal(domain, code, text);
        GstMessage* message = gst_message_new_error(GST_OBJECT(source), error, "debug detail");
        g_error_free(error);
        const SoundFailures::Verdict verdict = SoundFailures::ofMessage(message, output, started, "/bel/a.wav");
        gst_message_unref(message);
        return verdict;
    };
    const SoundFailures::Verdict lost =
        verdictOf(sink, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, "pa_stream_writable_size() failed", true);
    // Same sink and error as lost; only started differs, and that turns OutputLost into
    // OutputUnavailable.
    const SoundFailures::Verdict unopened =
        verdictOf(sink, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, "pa_stream_writable_size() failed", false);
    const SoundFailures::Verdict notSound =
        verdictOf(decoder, GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND, "Tak dapat menentukan tipe arus", false);
    // Restored before the assertions, so an ASSERT that returns early cannot leave keepLog
    // appending to the local list after it goes away.
    qInstallMessageHandler(previous);
    g_logged = nullptr;

    EXPECT_EQ(lost.failure, SoundFailure::OutputLost);
    EXPECT_EQ(unopened.failure, SoundFailure::OutputUnavailable);
    EXPECT_EQ(notSound.failure, SoundFailure::NotASound);
    EXPECT_EQ(notSound.staffText, QStringLiteral("bukan berkas suara"));
    // Each verdict logs exactly one line; index 2 belongs to the decoder's error.
    ASSERT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[2].contains(QStringLiteral("Tak dapat menentukan tipe arus")) &&
                logged[2].contains(QStringLiteral("pengurai")) && logged[2].contains(QStringLiteral("/bel/a.wav")))
        << logged[2].toStdString();
    gst_object_unref(decoder);
    // Unreffing the bin also frees the sink it owns.
    gst_object_unref(output);
}

} // namespace
