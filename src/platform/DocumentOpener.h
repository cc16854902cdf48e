#pragma once

#include <QString>

class CommandLauncher;

// Opens a document in the desktop's program for its kind ("xdg-open"),
// started through the launcher without waiting.
namespace DocumentOpener {

QString program();
// False when the opener could not be started.
bool open(CommandLauncher& launcher, const QString& file);

} // namespace DocumentOpener
