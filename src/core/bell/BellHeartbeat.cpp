/*
 * Drives the bell path once a second: each beat reads the clock, follows the schedule file and the
 * ringer lock, gets from the catch-up every second since the last beat and looks each one up,
 * ringing the bell due in it when this copy rings. The day's bells are held in TodaysBells and
 * read again when the file changed or the day moved on. While a read fails, the bells read before
 * ring on and the seconds with no known bells are collected; once a read succeeds they are
 * settled, rung late within the grace time or reported missed. After the seconds, the next bell is
 * prepared ahead, and every fact goes to BellEvents or to a sink that does nothing.
 */
#include "BellHeartbeat.h"

#include "platform/BellLock.h"
#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "platform/PowerOff.h"
#include "platform/SoundDevice.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

#include <algorithm>

BellHeartbeat::BellHeartbeat(EngineServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_ticker(services.clock), m_watcher(services.sound),
      m_trigger(services, m_watcher), m_bells(services.connection, services.locale)
{
    setObjectName(QStringLiteral("BellHeartbeat"));
    m_ticker.setObjectName(QStringLiteral("Timer1"));
    // The ticker's tick drives beat(); repeats noticed by the watcher go to the journal as
    // repeatPlayed.
    connect(&m_ticker, &SecondTicker::tick, this, &BellHeartbeat::beat);
    connect(&m_watcher, &RepeatWatcher::repeated, this, [this](const QString& path) { events().repeatPlayed(path); });
}

namespace {
// Used when the services carry no events, so every call site can go through events() without
// checking for null.
class NoBellEvents final : public BellEvents
{
public:
    void bellPlayed(const ScheduledBell&) override {}
    void bellMissed(const ScheduledBell&, const QString&) override {}
    void repeatPlayed(const QString&) override {}
    void manualBellPlayed(const QString&, const ActionSource&) override {}
    void soundStopped(const ActionSource&) override {}
    void calendarChanged(const QString&, const CalendarRange&, const ActionSource&) override {}
    void webServerFailed(const QString&) override {}
    void powerOff(const QDateTime&, bool, const QString&) override {}
    void databaseFailed(const QDateTime&, int, const QString&) override {}
    void databaseRecovered(const QDateTime&) override {}
    void secondsCaughtUp(const QDateTime&, int) override {}
    void clockJumped(const QDateTime&, const QDateTime&) override {}
    void bellRingerChanged(const QDateTime&, bool, const BellRinger&) override {}
    void dayChosen(const QDateTime&, const QDate&, const DayChoice&) override {}
};
} // namespace

BellEvents& BellHeartbeat::events()
{
    // One instance shared by every heartbeat; it keeps no state, so sharing it is harmless.
    static NoBellEvents none;
    return m_services.events ? *m_services.events : none;
}

// Shown to the person when the power-off command could not be started; it names the command so it
// can be checked by hand.
QString BellHeartbeat::powerOffFailedText()
{
    return QStringLiteral("Komputer tidak dapat dimatikan: perintah \"%1\" tidak dapat dijalankan.\r\n"
                          "Lakri tetap berjalan dan bel tetap berbunyi.")
        .arg(PowerOff::commandText());
}

QString BellHeartbeat::ringerText(const BellRinger& ringer)
{
    return QStringLiteral("Bel dibunyikan oleh ") + ringer.text();
}

// A holiday gives only the holiday text and its note; otherwise the timetable that rings is named,
// and a timetable the calendar asked for but that does not exist is added in brackets.
QString BellHeartbeat::dayChoiceText(const DayChoice& choice)
{
    if (choice.isHoliday())
        return choice.note.isEmpty() ? QStringLiteral("Hari ini libur")
                                     : QStringLiteral("Hari ini libur: ") + choice.note;
    QString text = QStringLiteral("Jadwal hari ini: ") + choice.timetable;
    if (!choice.missingTimetable.isEmpty())
        text += QStringLiteral(" (jadwal %1 tidak ada)").arg(choice.missingTimetable);
    return text;
}

void BellHeartbeat::start()
{
    // The first beat runs at once, so the time and the day's bells show before the first tick; the
    // ticker is not started when the program has ended by then.
    beat();
    if (!m_services.end.hasEnded())
        m_ticker.start();
}

void BellHeartbeat::beat()
{
    if (m_services.end.hasEnded())
        return; // a beat already queued when the program ended
    const QDateTime now = m_services.clock.now();
    emit secondShown(now, TimeText::from(now.time()));
    // The schedule on disk is the schedule, even when another program replaced it.
    const ScheduleConnection::Follow follow = m_services.connection.followFile();
    if (follow == ScheduleConnection::Follow::Replaced)
        emit scheduleReplaced();
    // Our own saves come here too: a change acts from the next second.
    if (follow != ScheduleConnection::Follow::Unchanged)
        m_bellsStale = true;
    // Reset each beat, so at most one read of the schedule is tried per beat, however many late
    // seconds are looked up in it.
    m_readTriedThisBeat = false;
    followRinger(now);
    const QList<QDateTime> seconds = m_catchUp.secondsUpTo(now);
    if (m_catchUp.correctedBack())
        qCInfo(lcBell) << "clock set back to" << now.toString(Qt::ISODateWithMs) << "; seconds up to"
                       << m_catchUp.lastLookedUp().toString(Qt::ISODate) << "were looked up already and ring no more";
    // More than one second means the beat came late; the current second is not counted. Example:
    // last looked up 10:00:00, now 10:00:03 gives :01, :02 and :03, so 2 are reported.
    if (seconds.size() > 1) {
        qCDebug(lcBell) << "caught up" << seconds.size() - 1 << "second(s) a late beat had passed";
        events().secondsCaughtUp(now, int(seconds.size()) - 1);
    }
    if (m_catchUp.jumpedFrom().isValid())
        events().clockJumped(m_catchUp.jumpedFrom(), seconds.last());
    // Stops at the second that started the power-off: the later seconds and the preparation are
    // skipped.
    for (const QDateTime& second : seconds) {
        if (!lookUp(second))
            return;
    }
    if (!seconds.isEmpty())
        prepareNext(seconds.last());
}

void BellHeartbeat::prepareNext(const QDateTime& second)
{
    if (!m_ringsHere)
        return;
    // A device with a lead time (a network output's buffer) is told its bell
    // that much earlier, plus a second to be sure; the local output's opening stays as it was.
    const qint64 leadMs = m_services.sound.leadMs();
    // Example: leadMs 2500 gives (2500 + 999) / 1000 = 3, plus 1 = 4 seconds ahead, unless
    // kPrepareAhead is larger; with no lead the window is kPrepareAhead.
    const int lookAhead = std::max<int>(kPrepareAhead, int((leadMs + 999) / 1000) + 1);
    // Only the nearest bell in the window is handled: prepared when within kPrepareAhead, and sent
    // early only to a device with a lead time.
    for (int ahead = 1; ahead <= lookAhead; ++ahead) {
        if (const BellEntry* next = m_bells.at(second.addSecs(ahead))) {
            if (ahead <= kPrepareAhead)
                m_trigger.prepare(*next);
            if (leadMs > 0)
                m_trigger.playAhead(*next, second.addSecs(ahead));
            return;
        }
    }
}

void BellHeartbeat::followRinger(const QDateTime& now)
{
    // With no bell lock every copy rings; tryRing is asked each beat so this copy takes over as
    // soon as the other one ends.
    const bool rings = !m_services.bellLock || m_services.bellLock->tryRing();
    // Nothing is said while unchanged; the first call always goes on, to show the ringer.
    if (m_ringerKnown && rings == m_ringsHere)
        return;
    // Ringing from the first beat is no takeover: the event is skipped, but the empty
    // ringerChanged text still clears the display.
    const bool tookOver = m_ringerKnown && rings;
    m_ringerKnown = true;
    m_ringsHere = rings;
    if (rings) {
        if (tookOver) {
            qCInfo(lcBell) << "the copy that rang this schedule's bells has ended; this one rings them now";
            events().bellRingerChanged(now, true, {});
        }
        emit ringerChanged(QString());
        return;
    }
    // Only reached with a bell lock, since without one rings is always true.
    const BellRinger other = m_services.bellLock->ringer();
    qCInfo(lcBell) << "another copy rings this schedule's bells:" << other.text()
                   << "- this one shows the time and rings only the bells pressed in its menu";
    events().bellRingerChanged(now, false, other);
    emit ringerChanged(ringerText(other));
}

void BellHeartbeat::keepBellsFor(const QDateTime& second)
{
    // A held day that matches and is not stale needs no read; a read already tried this beat is
    // not repeated for each caught-up second.
    if ((!m_bellsStale && m_bells.day() == second.date()) || m_readTriedThisBeat)
        return;
    m_readTriedThisBeat = true;
    try {
        // May throw DatabaseError; the bells held before are kept and ring on.
        m_bells.resolve(second.date());
    } catch (const DatabaseError& error) {
        readFailed(second, error.number(), error.description(), ScheduleConnection::isLockedOut(error));
        return;
    }
    m_bellsStale = false;
    m_lockedBeats = 0;
    // On success the trigger is told the day's sound paths, and recovery is reported only after a
    // failure was reported.
    m_trigger.expect(m_bells.soundPaths());
    followDayChoice(second);
    if (m_databaseFailing) {
        qCInfo(lcBell) << "the schedule can be read again";
        events().databaseRecovered(second);
    }
    m_databaseFailing = false;
}

void BellHeartbeat::followDayChoice(const QDateTime& second)
{
    // Only a change of day or of choice is logged and reported.
    if (m_chosenDay == m_bells.day() && m_chosen == m_bells.choice())
        return;
    m_chosenDay = m_bells.day();
    m_chosen = m_bells.choice();
    if (m_chosen.missingTimetable.isEmpty())
        qCInfo(lcBell).noquote() << m_chosenDay.toString(Qt::ISODate) << "rings" << dayChoiceText(m_chosen);
    else
        qCWarning(lcBell).noquote() << "the calendar names the timetable" << m_chosen.missingTimetable << "for"
                                    << m_chosenDay.toString(Qt::ISODate)
                                    << "but there is none of that name; the regular week rings";
    events().dayChosen(second, m_chosenDay, m_chosen);
    emit dayChosen(dayChoiceText(m_chosen));
}

void BellHeartbeat::readFailed(const QDateTime& second, int number, const QString& description, bool locked)
{
    // The bells read before ring on; the next beat reads again. Logged once a run of failures.
    if (!m_databaseFailing && m_lockedBeats == 0)
        qCWarning(lcBell) << "the bells of" << second.date().toString(Qt::ISODate) << "cannot be read:" << number
                          << description << "- ringing the bells read before, reading again every second";
    // A moment's lock by another program is no outage: said once it lasts.
    if (locked && ++m_lockedBeats < kLockedBeatsBeforeReport)
        return;
    // One report per outage: a schedule locked for minutes is not a box every second.
    if (m_databaseFailing)
        return;
    m_databaseFailing = true;
    events().databaseFailed(second, number, description);
    emit databaseFailed(number, description);
}

void BellHeartbeat::ring(const BellEntry& bell, const QDateTime& second)
{
    // The trigger plays the bell and returns what it played; due is the second looked up, which is
    // earlier than now when rung late or caught up.
    ScheduledBell rang = m_trigger.ring(bell);
    rang.due = second;
    events().bellPlayed(rang);
}

void BellHeartbeat::settleUnread(const QDateTime& now)
{
    if (m_unread.isEmpty())
        return;
    // std::exchange empties the list before settling, so each range is settled once.
    for (const auto& [from, to] : std::exchange(m_unread, {}))
        settleUnread(from, to, now);
}

void BellHeartbeat::settleUnread(const QDateTime& from, const QDateTime& to, const QDateTime& now)
{
    // The outage may have begun a day before the one held now.
    TodaysBells earlier(m_services.connection, m_services.locale);
    // The earlier day is read only when the held bells are of another day; if that read fails, its
    // seconds are passed over below.
    if (!m_bells.holds(from.date())) {
        try {
            earlier.resolve(from.date());
        } catch (const DatabaseError& error) {
            qCWarning(lcBell) << "the bells of" << from.date().toString(Qt::ISODate)
                              << "cannot be read:" << error.number() << error.description();
        }
    }
    int missed = 0;
    for (QDateTime second = from; second <= to; second = second.addSecs(1)) {
        const TodaysBells& held = m_bells.holds(second.date()) ? m_bells : earlier;
        if (!held.holds(second.date())) {
            qCWarning(lcBell) << "the bells of" << second.date().toString(Qt::ISODate)
                              << "were never read; those due while the schedule could not be read are not known";
            // Jumps to the day's last second, so the loop's addSecs(1) lands on the next midnight.
            second = QDateTime(second.date().addDays(1), QTime(0, 0)).addSecs(-1);
            continue;
        }
        const BellEntry* due = held.at(second);
        if (!due)
            continue;
        // Measured against now: within the grace time the bell rings late with its own due second;
        // older bells are reported missed, with the sound path they would have played.
        const qint64 age = second.secsTo(now);
        if (age < 0)
            continue; // a clock set back: the second comes again
        if (age <= SecondCatchUp::kGraceSeconds) {
            qCInfo(lcBell) << "ringing late the bell of" << second.toString(Qt::ISODate) << "now the schedule reads";
            ring(*due, second);
            continue;
        }
        ++missed;
        events().bellMissed({second, due->id, due->day, due->time, due->note, m_services.folder.soundPath(due->sound)},
                            QStringLiteral("jadwal tidak dapat dibaca"));
    }
    if (missed > 0)
        qCWarning(lcBell) << missed << "bell(s) due between" << from.toString(Qt::ISODate) << "and"
                          << to.toString(Qt::ISODate) << "stayed silent: the schedule could not be read";
}

// Returns false only when the power-off was started, which ends the beat.
bool BellHeartbeat::lookUp(const QDateTime& second)
{
    const QString day = m_services.locale.longDayName(second.date().dayOfWeek());
    emit dayLookedUp(day);
    const QString timeText = TimeText::from(second.time());
    // Every copy keeps the day's bells, so one that takes over rings at once.
    keepBellsFor(second);
    if (m_ringsHere) {
        if (!m_bells.holds(second.date())) {
            // Nothing known of this second's bells: looked at again once they can be read.
            if (!m_unread.isEmpty() && m_unread.last().second.addSecs(1) == second)
                m_unread.last().second = second;
            else
                m_unread.append({second, second});
        } else {
            // Earlier unread seconds are settled first, so late bells ring before the bell of this
            // second.
            settleUnread(second);
            if (const BellEntry* due = m_bells.at(second))
                ring(*due, second);
        }
    }
    // The power-off time lives in each copy's settings, not in the schedule:
    // it comes also when the schedule cannot be read, and in a copy that does not ring.
    switch (m_trigger.powerOffIfDue(timeText)) {
    case BellTrigger::PowerOff::NotDue:
        return true;
    case BellTrigger::PowerOff::Started:
        events().powerOff(second, true, {});
        return false;
    case BellTrigger::PowerOff::Failed:
        events().powerOff(second, false, m_services.launcher.lastError());
        emit powerOffFailed(powerOffFailedText());
        // A failed power-off keeps the program running, so the beat goes on with the next second.
        return true;
    }
    return true;
}
