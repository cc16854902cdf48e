/*
 * Names the power-off command once: commandText joins program and arguments with spaces, and start
 * hands the same pair to the launcher.
 */
#include "PowerOff.h"

#include "CommandLauncher.h"

namespace PowerOff {

QString program()
{
    return QStringLiteral("systemctl");
}

QStringList arguments()
{
    return {QStringLiteral("poweroff")};
}

QString commandText()
{
    return (QStringList{program()} + arguments()).join(QLatin1Char(' '));
}

bool start(CommandLauncher& launcher)
{
    return launcher.start(program(), arguments());
}

} // namespace PowerOff
