/*
 * Opens a file by handing its path, as the sole argument, to xdg-open.
 */
#include "DocumentOpener.h"

#include "CommandLauncher.h"

namespace DocumentOpener {

QString program()
{
    return QStringLiteral("xdg-open");
}

bool open(CommandLauncher& launcher, const QString& file)
{
    return launcher.start(program(), {file});
}

} // namespace DocumentOpener
