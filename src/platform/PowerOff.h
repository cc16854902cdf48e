#pragma once

#include <QString>
#include <QStringList>

class CommandLauncher;

// The computer's power-off: the one command that does it, started through
// the launcher (tests record it; nothing else ever names the command).
namespace PowerOff {

// The program looked up on PATH ("systemctl") and its fixed arguments.
QString program();
QStringList arguments();
// "systemctl poweroff", for the log and the journal.
QString commandText();
// Starts the power-off without waiting; false when the command could not be started.
bool start(CommandLauncher& launcher);

} // namespace PowerOff
