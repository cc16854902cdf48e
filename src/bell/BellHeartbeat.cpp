/*
 * Drives the bell engine once per wall-clock second without a window. A SecondTicker fires beat,
 * which shows the second, follows a schedule file replaced on disk, asks SecondCatchUp which
 * seconds to look up, and passes each one to lookUp in order. lookUp asks BellTrigger to ring the
 * entry for that weekday and time, then asks whether the power-off time has come, and reports each
 * outcome to the BellEvents sink from the services, or to a sink that ignores everything when none
 * is set. m_databaseFailing makes each database outage reported once. start must be called once so
 * that the current second is looked up at once.
 */
#include "BellHeartbeat.h"

#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "shell/ProgramEnd.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

// The ticker reads the same clock that beat reads, and the trigger is given m_watcher, so a bell
// the trigger arms for repeating is the one whose repeats come back through the repeated signal.
BellHeartbeat::BellHeartbeat(EngineServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_ticker(services.clock), m_watcher(services.sound),
      m_trigger(services, m_watcher)
{
    setObjectName(QStringLiteral("BellHeartbeat"));
    m_ticker.setObjectName(QStringLiteral("Timer1"));
    connect(&m_ticker, &SecondTicker::tick, this, &BellHeartbeat::beat);
    // Repeats are not looked up in the schedule: each one goes straight to the event sink with the
    // path the watcher plays.
    connect(&m_watcher, &RepeatWatcher::repeated, this, [this](const QString& path) { events().repeatPlayed(path); });
}

namespace {
// Event sink that ignores every event, so the engine runs the same way when the services carry no
// sink.
class NoBellEvents final : public BellEvents
{
public:
    void bellPlayed(const ScheduledBell&) override {}
    void repeatPlayed(const QString&) override {}
    void manualBellPlayed(const QString&) override {}
    void powerOff(const QDateTime&, bool, const QString&) override {}
    void databaseFailed(const QDateTime&, int, const QString&) override {}
    void databaseRecovered(const QDateTime&) override {}
    void secondsCaughtUp(const QDateTime&, int) override {}
    void clockJumped(const QDateTime&, const QDateTime&) override {}
};
} // namespace

BellEvents& BellHeartbeat::events()
{
    // Function-local static: one shared instance, built on first use and kept to program end, so
    // the returned reference stays valid.
    static NoBellEvents none;
    return m_services.events ? *m_services.events : none;
}

// Names the same program and arguments that BellTrigger starts, joined by spaces, e.g. "systemctl
// poweroff", so the message matches the command that failed.
QString BellHeartbeat::powerOffFailedText()
{
    return QStringLiteral("Komputer tidak dapat dimatikan: perintah \"%1 %2\" tidak dapat dijalankan.\r\n"
                          "Lakri tetap berjalan dan bel tetap berbunyi.")
        .arg(QString::fromLatin1(BellTrigger::kPowerOffProgram),
             BellTrigger::powerOffArguments().join(QLatin1Char(' ')));
}

// The first beat runs at once instead of after up to a second's wait. If that beat already ended
// the program, for example at a start in the power-off second, the ticker is never started.
void BellHeartbeat::start()
{
    beat();
    if (!m_services.end.hasEnded())
        m_ticker.start();
}

void BellHeartbeat::beat()
{
    if (m_services.end.hasEnded())
        return; // a beat already queued when the program ended
    const QDateTime now = m_services.clock.now();
    // Emitted before any lookup, so the shown clock still advances when the schedule cannot be
    // read.
    emit secondShown(now, TimeText::from(now.time()));
    // The schedule on disk is the schedule, even when another program replaced it.
    if (m_services.connection.followFile() == ScheduleConnection::Follow::Replaced)
        emit scheduleReplaced();
    // Usually one second, more after a late beat, and none when now is still the last second
    // looked up. E.g. a beat at 07:30:03 after one at 07:30:00 yields 07:30:01, 07:30:02 and
    // 07:30:03.
    const QList<QDateTime> seconds = m_catchUp.secondsUpTo(now);
    if (m_catchUp.correctedBack())
        qCInfo(lcBell) << "clock set back to" << now.toString(Qt::ISODateWithMs) << "; seconds up to"
                       << m_catchUp.lastLookedUp().toString(Qt::ISODate) << "were looked up already and ring no more";
    // A list of n seconds means the late beat passed n - 1 of them; the current second is not
    // counted.
    if (seconds.size() > 1) {
        qCDebug(lcBell) << "caught up" << seconds.size() - 1 << "second(s) a late beat had passed";
        events().secondsCaughtUp(now, int(seconds.size()) - 1);
    }
    // jumpedFrom is only valid after a back jump or a forward jump past the grace; the newest
    // second looked up now is reported as where the clock landed.
    if (m_catchUp.jumpedFrom().isValid())
        events().clockJumped(m_catchUp.jumpedFrom(), seconds.last());
    // Stops at the first second whose lookup ended the program, so no later second of this beat is
    // looked up after the power-off has started.
    for (const QDateTime& second : seconds) {
        if (!lookUp(second))
            return;
    }
}

bool BellHeartbeat::lookUp(const QDateTime& second)
{
    // The locale's day name is the text the schedule is looked up by, and it is also emitted for
    // display.
    const QString day = m_services.locale.longDayName(second.date().dayOfWeek());
    emit dayLookedUp(day);
    const QString timeText = TimeText::from(second.time());
    try {
        // An empty entryId means nothing rang this second. Only a bell that rang gets its due
        // second filled in and is sent to the sink.
        ScheduledBell rang = m_trigger.ring(day, timeText);
        // Any lookup that returns, whether a bell rang or not, ends an outage. The recovery is
        // reported once, on the first success after a failure.
        if (m_databaseFailing)
            events().databaseRecovered(second);
        m_databaseFailing = false;
        if (!rang.entryId.isEmpty()) {
            rang.due = second;
            events().bellPlayed(rang);
        }
    } catch (const DatabaseError& error) {
        qCWarning(lcBell) << "lookup of" << day << timeText << "failed:" << error.number() << error.description();
        // One report per outage: a schedule locked for minutes is not a box every second.
        if (!m_databaseFailing) {
            m_databaseFailing = true;
            events().databaseFailed(second, error.number(), error.description());
            emit databaseFailed(error.number(), error.description());
        }
        // The power-off time lives in the settings, not in the schedule: it
        // still comes when the schedule cannot be read.
    }
    // Checked after the ring attempt, so a bell due in the power-off second still plays before the
    // command starts.
    switch (m_trigger.powerOffIfDue(timeText)) {
    case BellTrigger::PowerOff::NotDue:
        return true;
    // Started means the program has already been ended; returning false makes beat skip its
    // remaining seconds.
    case BellTrigger::PowerOff::Started:
        events().powerOff(second, true, {});
        return false;
    // A failed start leaves the program and its bells running. The launcher's last error goes to
    // the sink, and the message text goes to powerOffFailed for display.
    case BellTrigger::PowerOff::Failed:
        events().powerOff(second, false, m_services.launcher.lastError());
        emit powerOffFailed(powerOffFailedText());
        return true;
    }
    // Reached only with a value outside the three enumerators, which is treated as not due.
    return true;
}
