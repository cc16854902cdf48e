#pragma once

#include <QByteArray>

// A 16-bit mono PCM WAV file around the given little-endian samples.
QByteArray wavFile(const QByteArray& samples, quint32 sampleRate);
