#include "BellTrigger.h"

#include "RepeatWatcher.h"
#include "platform/CommandLauncher.h"
#include "platform/SoundDevice.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/ScheduleConnection.h"

void BellTrigger::ring(const QString& dayName, const QString& timeText)
{
    const QueryResult found = m_services.connection.statements().dayAndTimeLookup(dayName, timeText);
    if (found.atEnd())
        return;
    // Paths with blanks play as they are: the device takes any path unchanged.
    m_watcher.setBellPath(m_services.folder.soundPath(found.value(QStringLiteral("Data"))));
    m_services.sound.play(m_watcher.bellPath());
    if (isSwitchOn(m_services.settings.read(SettingsKeys::Repeat)))
        m_watcher.arm();
}

bool BellTrigger::powerOffIfDue(const QString& timeText)
{
    // "13:30" matches 13:30:00 only; "0", "" or "7:30" never match a time text.
    const QString powerOff = m_services.settings.read(SettingsKeys::ShutD);
    if (powerOff.isEmpty() || timeText != powerOff + QStringLiteral(":00"))
        return false;
    m_services.launcher.start(QString::fromLatin1(kPowerOffProgram), powerOffArguments());
    m_services.end.endNow();
    return true;
}
