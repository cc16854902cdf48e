#pragma once

#include <QString>

// Every key of the per-user settings store. All values are texts; switches
// are "Y"/"N" and only an exact "Y" counts as on. An absent key reads as "".
namespace SettingsKeys {
inline const QString Skins = QStringLiteral("Skins");     // "Aqua", "Digital", "Matrix"; absent: Aqua
inline const QString X = QStringLiteral("X");             // clock window's left edge, twips
inline const QString Y = QStringLiteral("Y");             // clock window's top edge, twips
inline const QString Minmz = QStringLiteral("Minmz");     // "Y": the clock hides whenever it is activated
inline const QString Minim = QStringLiteral("Minim");     // "Y": the program sits minimised in the tray
inline const QString TopMost = QStringLiteral("TopMost"); // "Y": the clock stays above other windows
inline const QString Repeat = QStringLiteral("Repeat");   // "Y": every bell plays once more when it ends
inline const QString ShutD = QStringLiteral("ShutD");     // power-off time "HH:MM", or "0" for never
inline const QString Startup = QStringLiteral("Startup"); // "Y": start with the desktop session
inline const QString Pasw = QStringLiteral("Pasw");       // "Y": the settings window asks for the password
// Overrides the sound output (a GStreamer sink description such as
// "fakesink sync=true"); absent: the machine's real output.
inline const QString SoundSink = QStringLiteral("SoundSink");
} // namespace SettingsKeys

inline bool isSwitchOn(const QString& value)
{
    return value == QLatin1String("Y");
}
