#pragma once

#include "shell/Services.h"

#include <QString>
#include <QStringList>

class RepeatWatcher;

// What happens when the clock shows a new second: the schedule is looked up
// for that weekday and time and the first entry found rings; at the power-off
// time the computer is shut down and the program ends. Settings and schedule
// are read afresh every time, so changes act from the next second.
class BellTrigger
{
public:
    BellTrigger(Services& services, RepeatWatcher& watcher) : m_services(services), m_watcher(watcher) {}

    // Rings the first entry of dayName at timeText, if any. Throws DatabaseError.
    void ring(const QString& dayName, const QString& timeText);
    // At the power-off time: starts the power-off and ends the program; true then.
    bool powerOffIfDue(const QString& timeText);

    static constexpr const char* kPowerOffProgram = "systemctl";
    static QStringList powerOffArguments() { return {QStringLiteral("poweroff")}; }

private:
    Services& m_services;
    RepeatWatcher& m_watcher;
};
