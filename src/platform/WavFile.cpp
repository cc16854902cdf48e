/*
 * Builds a 44-byte RIFF/WAVE header for 16-bit PCM and appends the samples unchanged; the u16 and
 * u32 helpers write every number little-endian.
 */
#include "WavFile.h"

#include <QtEndian>

QByteArray wavFile(const QByteArray& samples, quint32 sampleRate, quint16 channels)
{
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&wav](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 2);
    };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes still to come plus the
    // data, so 1000 sample bytes give 1036.
    u32(36 + quint32(samples.size()));
    wav.append("WAVEfmt ");
    u32(16); // format chunk size
    u16(1);  // PCM
    u16(channels);
    u32(sampleRate);
    u32(sampleRate * 2 * channels); // bytes per second
    u16(2 * channels);              // bytes per sample frame
    u16(16);                        // bits per sample
    wav.append("data");
    u32(quint32(samples.size()));
    return wav + samples;
}
