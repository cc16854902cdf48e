#include "SoundFixtures.h"

#include "platform/linux/GstSoundDevice.h"
#include "platform/WavFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>

#include <gst/gst.h>

namespace SoundFixtures {

bool writeWav(const QString& path, int milliseconds, double frequency)
{
    constexpr int rate = 44100;
    const int samples = rate * milliseconds / 1000;
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * qSin(2 * M_PI * frequency * i / rate)), data.data() + 2 * i);

    const QByteArray wav = wavFile(data, rate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

bool writeMp3(const QString& path, int milliseconds, double frequency)
{
    GstSoundDevice::initialise();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    if (!writeWav(wav, milliseconds, frequency))
        return false;
    const QString description = QStringLiteral("filesrc location=\"%1\" ! wavparse ! audioconvert ! lamemp3enc ! "
                                               "filesink location=\"%2\"")
                                    .arg(wav, path);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace SoundFixtures
