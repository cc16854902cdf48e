#pragma once

#include <QString>

// Small sound files made on the spot for the player's tests.
namespace SoundFixtures {
// A 16-bit mono 44.1 kHz sine tone.
bool writeWav(const QString& path, int milliseconds, double frequency = 440.0);
// The same tone encoded as mp3 (through GStreamer's lame encoder).
bool writeMp3(const QString& path, int milliseconds, double frequency = 440.0);
} // namespace SoundFixtures
