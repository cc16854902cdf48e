#pragma once

#include "BellEvents.h"
#include "BellHeartbeat.h"

#include <QObject>
#include <QTimer>

struct EngineServices;

// The program's one bell engine, made and started by the program's start (the
// desktop's and the bell box's alike), never by a window. It keeps the
// schedule open, beats once a second (BellHeartbeat: the ticker, catch-up,
// the day's bells, trigger, repeat, power-off and the journal's hooks) and
// says what a face shows; windows only connect to it. Qt Core only: the bell
// box rings with it without a screen.
class BellService : public QObject
{
    Q_OBJECT
public:
    // How often a schedule that cannot be opened is tried again.
    static constexpr int kScheduleRetryMs = 3000;

    explicit BellService(EngineServices& services, QObject* parent = nullptr);

    // The second of the call is looked up at once, then one a second. A
    // schedule not yet open is opened first from the program folder; while
    // it is missing or unusable that is logged, journalled and tried again
    // every kScheduleRetryMs, and the bells start once it opens.
    void start();
    void stop();
    bool isBeating() const { return m_heartbeat.ticker().isActive(); }
    bool isWaitingForSchedule() const { return m_retry.isActive(); }
    // One beat now, as the ticker gives it (tests drive time this way).
    void beat() { m_heartbeat.beat(); }

    // The menu's manual bells, for every caller (the menu, the web page): which
    // is 1 ("Bel 1", the opening bell) or 2 ("Bel 2", the closing bell). Played
    // once whatever Repeat says, cutting off any sound that plays, on every
    // copy (not only the one holding the bell lock), and journaled with its source.
    void ringManualBell(int which, const ActionSource& source);
    // Silences whatever plays (a scheduled bell too), journaled with its source.
    void stopSound(const ActionSource& source);
    // The day's bells held in memory (what rings today).
    const TodaysBells& todaysBells() const { return m_heartbeat.todaysBells(); }
    QString dayText() const { return m_heartbeat.dayText(); }

    // Whether this copy rang the scheduled bells at its last beat (the bell lock).
    bool ringsHere() const { return m_heartbeat.ringsHere(); }
    SecondTicker& ticker() { return m_heartbeat.ticker(); }
    RepeatWatcher& repeatWatcher() { return m_heartbeat.repeatWatcher(); }

signals:
    // At every beat, before any lookup: the time to show.
    void secondShown(const QDateTime& now, const QString& timeText);
    // The weekday name each looked-up second is matched under.
    void dayLookedUp(const QString& dayName);
    // The open schedule could not be read; said once until a lookup works again.
    void databaseFailed(int number, const QString& description);
    // The power-off command could not be started (the text to show); the program keeps running.
    void powerOffFailed(const QString& text);
    // Another program replaced or rewrote the schedule file: lists shown from it are stale.
    void scheduleReplaced();
    // Whether this copy rings the schedule's bells changed (and at the first
    // beat): note is empty when it rings, else who does ("Bel dibunyikan oleh …").
    void ringerChanged(const QString& note);
    // What today rings: "Jadwal hari ini: RAMADAN" or "Hari ini libur: <note>";
    // at the first read of a day and whenever the calendar or a timetable changes it.
    void dayChosen(const QString& text);

private:
    // One try at the program folder's schedule; true when it is open now.
    bool openSchedule();
    void retrySchedule();

    EngineServices& m_services;
    BellHeartbeat m_heartbeat;
    QTimer m_retry;
    QString m_failure; // the last open failure reported; empty while none
};
