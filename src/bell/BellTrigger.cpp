/*
 * Turns a schedule entry into sound and the power-off time from the settings into a shutdown.
 * Sound paths are resolved against the program folder before they reach the sound device, and the
 * repeat watcher is given each path that rings. The settings are read on every call, so a changed
 * switch or power-off time takes effect from the next call.
 */
#include "BellTrigger.h"

#include "platform/CommandLauncher.h"
#include "platform/Logging.h"
#include "platform/SoundDevice.h"
#include "RepeatWatcher.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

ScheduledBell BellTrigger::ring(const DayBell& bell)
{
    // Paths with blanks play as they are: the device takes any path unchanged.
    m_watcher.setBellPath(m_services.folder.soundPath(bell.soundPath));
    m_services.sound.play(m_watcher.bellPath());
    // The repeat switch is read at each ring. When it is off the watcher is not armed and the bell
    // plays once.
    if (isSwitchOn(m_services.settings.read(SettingsKeys::Repeat)))
        m_watcher.arm();
    // The due time is left invalid; the caller fills it in with the second it looked up.
    return {QDateTime(), bell.id, bell.day, bell.time, bell.description, m_watcher.bellPath()};
}

void BellTrigger::prepare(const DayBell& bell)
{
    // Lets the device get ready for a path, resolved the same way as at ring.
    m_services.sound.prepare(m_services.folder.soundPath(bell.soundPath));
}

void BellTrigger::expect(const QStringList& soundPaths)
{
    QStringList paths;
    paths.reserve(soundPaths.size());
    for (const QString& path : soundPaths)
        paths.append(m_services.folder.soundPath(path));
    m_services.sound.expect(paths);
}

BellTrigger::PowerOff BellTrigger::powerOffIfDue(const QString& timeText)
{
    // "13:30" matches 13:30:00 only; "0", "" or "7:30" never match a time text.
    const QString powerOff = m_services.settings.read(SettingsKeys::ShutD);
    if (powerOff.isEmpty() || timeText != powerOff + QStringLiteral(":00"))
        return PowerOff::NotDue;
    // The program ends only after the command has started. When the start fails nothing is ended,
    // and the caller is told Failed.
    if (!m_services.launcher.start(QString::fromLatin1(kPowerOffProgram), powerOffArguments())) {
        qCWarning(lcBell) << "power-off command" << kPowerOffProgram << powerOffArguments()
                          << "could not be started:" << m_services.launcher.lastError();
        return PowerOff::Failed;
    }
    m_services.end.endNow();
    return PowerOff::Started;
}
