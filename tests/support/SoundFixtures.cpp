/*
 * Makes small sound files for tests. writeWav computes 16-bit mono samples itself and wraps them
 * with wavFile; writeMp3 and writeWma pass an encoder chain to writeEncoded, which writes such a
 * WAV in a temporary folder and converts it through a GStreamer pipeline. writeMidi puts one track
 * together from fixed bytes and the key.
 */
#include "SoundFixtures.h"

#include "platform/linux/GstSoundDevice.h"
#include "platform/WavFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>

#include <gst/gst.h>

namespace SoundFixtures {

bool writeWav(const QString& path, int milliseconds, double frequency, int leadingSilenceMs)
{
    constexpr int rate = 44100;
    // Integer division truncates: 500 ms gives 22050 samples.
    const int samples = rate * milliseconds / 1000;
    const int silent = rate * leadingSilenceMs / 1000;
    // Two bytes a sample, zero-filled, so the leading part stays silence.
    QByteArray data((silent + samples) * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * qSin(2 * M_PI * frequency * i / rate)), data.data() + 2 * (silent + i));

    const QByteArray wav = wavFile(data, rate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

bool writeMp3(const QString& path, int milliseconds, double frequency)
{
    return writeEncoded(path, milliseconds, QStringLiteral("lamemp3enc"), frequency);
}

bool writeWma(const QString& path, int milliseconds, double frequency)
{
    return writeEncoded(path, milliseconds,
                        QStringLiteral("audio/x-raw,channels=2,format=F32LE ! avenc_wmav2 bitrate=128000 ! asfmux"),
                        frequency);
}

bool writeMidi(const QString& path, int key)
{
    // One track at 96 ticks a quarter (120 beats a minute by default): tubular
    // bells, the key pressed, released 96 ticks later, end of track.
    const QByteArray track = QByteArray::fromHex("00c00e") + QByteArray::fromHex("0090") + char(key) +
                             QByteArray::fromHex("64") + QByteArray::fromHex("6080") + char(key) +
                             QByteArray::fromHex("40") + QByteArray::fromHex("00ff2f00");
    QByteArray bytes = QByteArray("MThd") + QByteArray::fromHex("00000006000000010060") + "MTrk";
    char length[4];
    // The length is computed from the track itself and written big-endian, so the header keeps
    // matching when the track changes.
    qToBigEndian<quint32>(quint32(track.size()), length);
    bytes += QByteArray(length, 4) + track;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeEncoded(const QString& path, int milliseconds, const QString& encoder, double frequency)
{
    // GStreamer must be set up before the pipeline is parsed.
    GstSoundDevice::initialise();
    // The temporary WAV lives until return, after the pipeline has been stopped and freed.
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    if (!writeWav(wav, milliseconds, frequency))
        return false;
    // The encoder text goes in as pipeline syntax, so it can be a chain joined by "!".
    const QString description = QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! %3 ! "
                                               "filesink location=\"%2\"")
                                    .arg(wav, path, encoder);
    // False when parsing yields no pipeline.
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits at most 10 s; on a timeout no message comes and the result is false.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // Only end of stream counts; an error message means failure.
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace SoundFixtures
