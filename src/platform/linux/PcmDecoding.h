#pragma once

#include <QByteArray>
#include <QString>

// A sound file decoded whole into raw 16-bit little-endian interleaved
// samples at the given rate and channels, its leading silence cut (as the
// local output cuts it), for a network output that is handed raw audio.
// Waits for GStreamer: only on a thread no bell waits for.
struct PcmDecoding
{
    QByteArray samples; // empty when the file could not be decoded
    QString failure;    // why, in Indonesian

    static PcmDecoding decode(const QString& path, int rate, int channels);

    // Longer sounds are cut here (a bell, not a concert): 10 minutes.
    static constexpr qint64 kMaxSeconds = 600;
};
