#pragma once

#include "BellTrigger.h"
#include "RepeatWatcher.h"
#include "SecondCatchUp.h"
#include "SecondTicker.h"
#include "TodaysBells.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <utility>

struct EngineServices;

// The program's unattended heart: once a second it reads the clock, looks
// every second since the last beat up in the day's bells held in memory (so a
// late beat loses no bell), rings what is due, repeats it when asked, and
// powers the computer off at the set time. Of the copies ringing from one
// schedule only the one holding the bell lock rings scheduled bells; the
// others show the time and power off as their settings say. It needs no
// window: the clock face only shows what it says, and boxes for its failures
// are the face's business.
class BellHeartbeat : public QObject
{
    Q_OBJECT
public:
    explicit BellHeartbeat(EngineServices& services, QObject* parent = nullptr);

    // The second the program starts in is looked up at once; then once a second.
    void start();
    // One beat (Timer1): the time shown, then the trigger for every new second.
    void beat();

    SecondTicker& ticker() { return m_ticker; }
    const SecondTicker& ticker() const { return m_ticker; }
    RepeatWatcher& repeatWatcher() { return m_watcher; }
    const TodaysBells& todaysBells() const { return m_bells; }
    // What today rings, as the clock's tooltip says it ("Jadwal hari ini: REGULER").
    QString dayText() const { return dayChoiceText(m_chosen); }

    static QString powerOffFailedText();
    // "Bel dibunyikan oleh …", naming the copy that rings.
    static QString ringerText(const BellRinger& ringer);
    // "Jadwal hari ini: RAMADAN" or "Hari ini libur: <note>".
    static QString dayChoiceText(const DayChoice& choice);
    // Whether this copy rang the scheduled bells at its last beat.
    bool ringsHere() const { return m_ringsHere; }

    // A failure to read the file for a moment's lock by another program is
    // said once it has lasted this many beats; any other failure at once.
    static constexpr int kLockedBeatsBeforeReport = 3;
    // A bell's file is opened this many seconds ahead, so at its second it only starts.
    static constexpr int kPrepareAhead = 3;

signals:
    // At every beat, before any lookup: the time to show.
    void secondShown(const QDateTime& now, const QString& timeText);
    // The weekday name each looked-up second is matched under.
    void dayLookedUp(const QString& dayName);
    // The schedule could not be read; said once until a lookup works again.
    void databaseFailed(int number, const QString& description);
    // The power-off command could not be started; the program keeps running.
    void powerOffFailed(const QString& text);
    // Another program replaced or rewrote the schedule file (or it can be
    // read again): lists shown from it are stale.
    void scheduleReplaced();
    // Whether this copy rings the schedule's bells changed (and at the first
    // beat): note is empty when it rings, else ringerText() of the one that does.
    void ringerChanged(const QString& note);
    // What today rings (dayChoiceText), at the first read of a day and whenever
    // the calendar or a timetable changes that.
    void dayChosen(const QString& text);

private:
    // Takes the bell lock or learns who holds it: one try, never waiting.
    void followRinger(const QDateTime& now);
    // Reads the day's bells when they are stale or of another day; once a beat at most.
    void keepBellsFor(const QDateTime& second);
    // Tells once what the calendar made of the day read, and again when that changes.
    void followDayChoice(const QDateTime& second);
    void readFailed(const QDateTime& second, int number, const QString& description, bool locked);
    // The trigger for one second; false when it has ended the program.
    bool lookUp(const QDateTime& second);
    void ring(const BellEntry& bell, const QDateTime& second);
    // The seconds passed while their day's bells could not be read, now that
    // they can: within the catch-up their bells ring late, older ones are
    // journaled as missed.
    void settleUnread(const QDateTime& now);
    void settleUnread(const QDateTime& from, const QDateTime& to, const QDateTime& now);
    // The next bell within kPrepareAhead seconds after second has its file
    // opened now; a device with a lead time is told the next bell within it.
    void prepareNext(const QDateTime& second);
    // Whoever keeps the record; a listener that ignores everything when there is none.
    BellEvents& events();

    EngineServices& m_services;
    SecondTicker m_ticker;
    SecondCatchUp m_catchUp;
    RepeatWatcher m_watcher;
    BellTrigger m_trigger;
    TodaysBells m_bells;
    bool m_bellsStale = true;
    // The runs of seconds (first, last) looked up while their day's bells could
    // not be read; a clock that jumped begins a new run.
    QList<std::pair<QDateTime, QDateTime>> m_unread;
    bool m_readTriedThisBeat = false;
    int m_lockedBeats = 0;
    bool m_databaseFailing = false;
    bool m_ringsHere = true;
    bool m_ringerKnown = false;
    QDate m_chosenDay; // the day whose choice was told last, and that choice
    DayChoice m_chosen;
};
