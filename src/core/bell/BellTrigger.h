#pragma once

#include "BellEvents.h"
#include "TodaysBells.h"

#include <QString>
#include <QStringList>

class RepeatWatcher;
struct EngineServices;

// What happens when the clock shows a new second: the entry found for it
// (TodaysBells) rings; at the power-off time the computer is shut down and the
// program ends. Settings are read afresh every time, so changes act from the
// next second.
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

    // Rings the entry and says what was played (its due second left for the caller).
    ScheduledBell ring(const BellEntry& bell);
    // The bell due in a moment: the device may open its file now (never waits).
    void prepare(const BellEntry& bell);
    // The bell due at that second, for a device that starts its bells early (a network output's buffer).
    void playAhead(const BellEntry& bell, const QDateTime& due);
    // The schedule's sounds (as stored), for the device to make ready ahead of their bells.
    void expect(const QStringList& soundPaths);
    // At the power-off time: starts the power-off and ends the program. When
    // the command cannot be started the program keeps running, so the
    // computer stays on with its bells.
    PowerOff powerOffIfDue(const QString& timeText);

private:
    EngineServices& m_services;
    RepeatWatcher& m_watcher;
};
