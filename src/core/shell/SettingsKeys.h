#pragma once

#include "SettingsSchema.h"
#include "Skins.h"

// Every key of the per-user settings store: its name as stored, what a
// reader gets when it is absent or not understood, and which values it takes.
namespace SettingsKeys {
// "Aqua", "Digital", "Matrix" in any letter case.
inline const SettingKey Skins{QStringLiteral("Skins"), Skins::kDefault, SettingsSchema::skinValue};
// The clock window's left and top edges in twips; "" (none): the design's place.
inline const SettingKey X{QStringLiteral("X"), QString(), SettingsSchema::numberValue};
inline const SettingKey Y{QStringLiteral("Y"), QString(), SettingsSchema::numberValue};
// Switches, off unless stored "Y":
// The clock hides whenever activated.
inline const SettingKey Minmz{QStringLiteral("Minmz"), SettingsSchema::kOff, SettingsSchema::switchValue};
// The program sits minimised in the tray.
inline const SettingKey Minim{QStringLiteral("Minim"), SettingsSchema::kOff, SettingsSchema::switchValue};
// The clock stays above other windows.
inline const SettingKey TopMost{QStringLiteral("TopMost"), SettingsSchema::kOff, SettingsSchema::switchValue};
// Every bell plays once more.
inline const SettingKey Repeat{QStringLiteral("Repeat"), SettingsSchema::kOff, SettingsSchema::switchValue};
// Start with the desktop session.
inline const SettingKey Startup{QStringLiteral("Startup"), SettingsSchema::kOff, SettingsSchema::switchValue};
// The settings window asks the password.
inline const SettingKey Pasw{QStringLiteral("Pasw"), SettingsSchema::kOff, SettingsSchema::switchValue};
// The power-off time "HH:MM", or "0" for never; a time that cannot be read never powers off.
inline const SettingKey ShutD{QStringLiteral("ShutD"), SettingsSchema::kNever, SettingsSchema::powerOffValue};
// Overrides the sound output (a GStreamer sink description such as
// "fakesink sync=true"); "" (absent): the machine's real output.
inline const SettingKey SoundSink{QStringLiteral("SoundSink"), QString(), SettingsSchema::anyText};
// The web page on the school's network (the settings tab "Jaringan"); the
// server reads these itself and starts, restarts or stops when they change.
// Served at all: "Kendali lewat jaringan".
inline const SettingKey Jaringan{QStringLiteral("Jaringan"), SettingsSchema::kOff, SettingsSchema::switchValue};
// The TCP port, 1 to 65535.
inline const SettingKey JaringanPort{QStringLiteral("JaringanPort"), QStringLiteral("8080"), SettingsSchema::portValue};
// The address listened on: "" every address of the machine, else one IPv4 or IPv6 address of it.
inline const SettingKey JaringanAlamat{QStringLiteral("JaringanAlamat"), QString(), SettingsSchema::addressValue};
// Paths of a PEM certificate and its key: with both set only HTTPS is
// served; "" (either absent): plain HTTP.
inline const SettingKey JaringanSertifikat{QStringLiteral("JaringanSertifikat"), QString(), SettingsSchema::anyText};
inline const SettingKey JaringanKunci{QStringLiteral("JaringanKunci"), QString(), SettingsSchema::anyText};
// Where the bells go: "" (absent) the output above; "Snapcast" the local
// Snapcast server's stream source, to the speakers of every snapclient (the
// output above stands in when the server cannot take a bell). Read at start.
inline const SettingKey Keluaran{QStringLiteral("Keluaran"), QString(), SettingsSchema::anyText};
inline const QString kOutputSnapcast = QStringLiteral("Snapcast");
// The Snapcast stream source: the FIFO path of a pipe:// source or host:port
// of a tcp:// source (mode=server); "": the local server's own (/etc/snapserver.conf).
inline const SettingKey SnapcastAlamat{QStringLiteral("SnapcastAlamat"), QString(), SettingsSchema::anyText};
// How many milliseconds before its second a bell is written into the stream:
// the server's buffer; "": the local server's `buffer`, else 1000.
inline const SettingKey SnapcastJeda{QStringLiteral("SnapcastJeda"), QString(), SettingsSchema::numberValue};
} // namespace SettingsKeys
