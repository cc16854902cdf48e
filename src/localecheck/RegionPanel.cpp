/*
 * Finds the first known regional-settings tool on PATH and starts it, detached, with its
 * arguments.
 */
#include "RegionPanel.h"

#include <QProcess>
#include <QStandardPaths>

const QList<DesktopRegionPanel::Command>& DesktopRegionPanel::candidates()
{
    // The list order is the priority: when several tools are installed, the earliest one listed is
    // opened. The list is built once, on the first call.
    static const QList<Command> commands = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("region")}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("region")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_regionandlang")}},
        {QStringLiteral("lxqt-config-locale"), {}},
        {QStringLiteral("xfce4-settings-manager"), {}},
    };
    return commands;
}

DesktopRegionPanel::Command DesktopRegionPanel::firstInstalled()
{
    for (const Command& command : candidates()) {
        if (!QStandardPaths::findExecutable(command.program).isEmpty())
            return command;
    }
    return {};
}

void DesktopRegionPanel::open()
{
    const Command command = firstInstalled();
    // When nothing is found, program stays empty and nothing starts; the result of startDetached
    // is not checked either.
    if (!command.program.isEmpty())
        QProcess::startDetached(command.program, command.arguments);
}
