#pragma once

#include <QString>

// Small sound files made on the spot for the player's tests.
namespace SoundFixtures {
// A 16-bit mono 44.1 kHz sine tone.
bool writeWav(const QString& path, int milliseconds, double frequency = 440.0, int leadingSilenceMs = 0);
// The same tone encoded as mp3 (through GStreamer's lame encoder).
bool writeMp3(const QString& path, int milliseconds, double frequency = 440.0);
// The tone through a GStreamer encoder chain from raw audio to a file, e.g.
// "vorbisenc ! oggmux" (an audioconvert comes first).
bool writeEncoded(const QString& path, int milliseconds, const QString& encoder, double frequency = 440.0);
// The tone as WMA (libav's wmav2 in ASF, stereo); false when libav's encoder is missing.
bool writeWma(const QString& path, int milliseconds, double frequency = 440.0);
// A standard MIDI file: one note (key 0-127) held for half a second.
bool writeMidi(const QString& path, int key = 72);
} // namespace SoundFixtures
