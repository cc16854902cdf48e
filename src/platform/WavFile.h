#pragma once

#include <QByteArray>

// A 16-bit PCM WAV file around the given little-endian interleaved samples.
QByteArray wavFile(const QByteArray& samples, quint32 sampleRate, quint16 channels = 1);
