/*
 * Turns the heartbeat's bells into calls on the sound device, resolving each sound name through
 * the program folder's soundPath(). ring() plays a bell, arms the repeat watcher when Repeat is
 * on, and returns the bell's journal record with its due time left invalid. prepare, playAhead and
 * expect hand paths to the device ahead of time. powerOffIfDue starts the power-off command at its
 * set time and ends the program only once the command has started.
 */
#include "BellTrigger.h"

#include "platform/CommandLauncher.h"
#include "platform/Logging.h"
#include "platform/PowerOff.h"
#include "platform/SoundDevice.h"
#include "RepeatWatcher.h"
#include "shell/PowerOffTime.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

ScheduledBell BellTrigger::ring(const BellEntry& bell)
{
    // Paths with blanks play as they are: the device takes any path unchanged.
    m_watcher.setBellPath(m_services.folder.soundPath(bell.sound));
    m_services.sound.play(m_watcher.bellPath());
    // Repeat is armed only while the setting is on; otherwise the bell plays once.
    if (m_services.settings.isOn(SettingsKeys::Repeat))
        m_watcher.arm();
    // The due time is left as an invalid QDateTime.
    return {QDateTime(), bell.id, bell.day, bell.time, bell.note, m_watcher.bellPath()};
}

void BellTrigger::prepare(const BellEntry& bell)
{
    m_services.sound.prepare(m_services.folder.soundPath(bell.sound));
}

void BellTrigger::playAhead(const BellEntry& bell, const QDateTime& due)
{
    m_services.sound.playAhead(m_services.folder.soundPath(bell.sound), due);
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
    // "13:30" is due at 13:30:00 only; "0", "" or "7:30" never.
    const std::optional<PowerOffTime> powerOff = m_services.settings.powerOffTime();
    if (!powerOff || !powerOff->isDue(timeText))
        return PowerOff::NotDue;
    // ::PowerOff is the platform's power-off, not this class's nested PowerOff result type.
    if (!::PowerOff::start(m_services.launcher)) {
        qCWarning(lcBell) << "power-off command" << ::PowerOff::commandText()
                          << "could not be started:" << m_services.launcher.lastError();
        return PowerOff::Failed;
    }
    // The program ends only after the command started; on failure it keeps running and returns
    // Failed.
    m_services.end.endNow();
    return PowerOff::Started;
}
