#pragma once

#include "BellEvents.h"

#include <QString>
#include <QStringList>

class RepeatWatcher;
struct EngineServices;

// What happens when the clock shows a new second: the schedule is looked up
// for that weekday and time and the first entry found rings; at the power-off
// time the computer is shut down and the program ends. Settings and schedule
// are read afresh every time, so changes act from the next second.
class BellTrigger
{
public:
    BellTrigger(EngineServices& services, RepeatWatcher& watcher) : m_services(services), m_watcher(watcher) {}

    enum class PowerOff
    {
        NotDue,
        Started,
        Failed
    };

    // Rings the first entry of dayName at timeText, if any, and says which
    // (its due second left for the caller); an empty entry id when none rang.
    // Throws DatabaseError.
    ScheduledBell ring(const QString& dayName, const QString& timeText);
    // At the power-off time: starts the power-off and ends the program. When
    // the command cannot be started the program keeps running, so the
    // computer stays on with its bells.
    PowerOff powerOffIfDue(const QString& timeText);

    static constexpr const char* kPowerOffProgram = "systemctl";
    static QStringList powerOffArguments() { return {QStringLiteral("poweroff")}; }

private:
    EngineServices& m_services;
    RepeatWatcher& m_watcher;
};
