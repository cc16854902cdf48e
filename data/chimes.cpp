// Build-time tool: synthesises the two manual-bell chimes and encodes them as
// mp3. Usage: lakri-chimes <Pembuka.mp3> <Penutup.mp3>
//
// Each note is a struck bar: a few partials (one slightly inharmonic, as a
// real chime bar has) with a soft attack and an exponential decay. The mix is
// normalised below full scale, so neither the chime nor its encoding clips.
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPeak = 0.85; // about -1.4 dBFS

struct Partial
{
    double ratio;
    double level;
    double decaySeconds;
};

const Partial kPartials[] = {{1.0, 1.0, 1.4}, {2.0, 0.35, 0.7}, {3.01, 0.18, 0.4}, {4.17, 0.10, 0.25}};

double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<float> chime(const std::vector<int>& notes, double spacing, double tail)
{
    const double seconds = spacing * double(notes.size() - 1) + tail;
    std::vector<float> mix(size_t(seconds * kRate), 0.0f);
    for (size_t n = 0; n < notes.size(); ++n) {
        const double frequency = noteFrequency(notes[n]);
        const size_t start = size_t(n * spacing * kRate);
        for (size_t i = start; i < mix.size(); ++i) {
            const double t = double(i - start) / kRate;
            const double attack = std::min(1.0, t / 0.006);
            double sample = 0;
            for (const Partial& p : kPartials)
                sample += p.level * std::exp(-t / p.decaySeconds) * std::sin(2 * M_PI * frequency * p.ratio * t);
            mix[i] += float(attack * sample);
        }
    }
    // Fade the last 200 ms to silence so the file ends cleanly.
    const size_t fade = size_t(0.2 * kRate);
    for (size_t i = 0; i < fade && i < mix.size(); ++i)
        mix[mix.size() - 1 - i] *= float(double(i) / double(fade));
    float peak = 0;
    for (float s : mix)
        peak = std::max(peak, std::fabs(s));
    for (float& s : mix)
        s = float(s / peak * kPeak);
    return mix;
}

bool encodeMp3(const std::vector<float>& samples, const std::string& path)
{
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(samples[i] * 32767.0));

    const std::string description =
        "appsrc name=src format=time caps=audio/x-raw,format=S16LE,rate=44100,channels=1,layout=interleaved ! "
        "audioconvert ! lamemp3enc target=bitrate bitrate=128 ! id3v2mux ! filesink location=\"" +
        path + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "%s\n", error ? error->message : "cannot build the encoder");
        return false;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const gsize bytes = pcm.size() * sizeof(int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, pcm.data(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(pcm.size(), GST_SECOND, kRate);
    GstFlowReturn flow;
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    gst_buffer_unref(buffer);
    g_signal_emit_by_name(source, "end-of-stream", &flow);

    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!ok)
        std::fprintf(stderr, "encoding %s failed\n", path.c_str());
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_object_unref(source);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <opening.mp3> <closing.mp3>\n", argv[0]);
        return 2;
    }
    gst_init(&argc, &argv);
    // Opening: a rising G major arpeggio; closing: the same falling, ending low.
    const bool ok =
        encodeMp3(chime({67, 72, 76, 79}, 0.45, 2.6), argv[1]) && encodeMp3(chime({79, 76, 72, 67}, 0.5, 2.8), argv[2]);
    return ok ? 0 : 1;
}
