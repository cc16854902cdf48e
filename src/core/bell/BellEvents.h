#pragma once

#include "platform/BellLock.h"
#include "store/SchoolCalendar.h"

#include <QDateTime>
#include <QString>

// A scheduled bell as it was handed to the sound device.
struct ScheduledBell
{
    QDateTime due; // the second it was due
    qint64 entryId = 0;
    QString day;
    QString time;
    QString description;
    QString soundPath; // as played (resolved)
};

// Who asked for a manual bell or a stop: "menu", or "web" with the asking
// computer's address; both go to the journal as sumber= and alamat=.
struct ActionSource
{
    QString name;
    QString address; // empty for the menu

    static ActionSource menu() { return {QStringLiteral("menu"), {}}; }
    static ActionSource web(const QString& address) { return {QStringLiteral("web"), address}; }
};

// What the bell path tells whoever keeps a record of it (the bell journal).
// Every call comes from the interface thread right after the fact and must
// return at once: the sound has already been started when it is told.
class BellEvents
{
public:
    virtual ~BellEvents() = default;

    virtual void bellPlayed(const ScheduledBell& bell) = 0;
    // A bell whose second passed while the schedule could not be read and that
    // could no longer ring late: it stayed silent, for reason (soundPath as it would have played).
    virtual void bellMissed(const ScheduledBell& bell, const QString& reason) = 0;
    virtual void repeatPlayed(const QString& soundPath) = 0;
    virtual void manualBellPlayed(const QString& soundPath, const ActionSource& source) = 0;
    // Whatever played was stopped on request.
    virtual void soundStopped(const ActionSource& source) = 0;
    // The school calendar was changed from the web page: change is what was
    // done ("libur-hari-ini", "batal-libur", "tambah", "ubah", "hapus"), range as it was stored or removed.
    virtual void calendarChanged(const QString& change, const CalendarRange& range, const ActionSource& source) = 0;
    // The web page could not be served (why, in Indonesian); told once per setting.
    virtual void webServerFailed(const QString& reason) = 0;
    // started false: the power-off command could not be started (error says why).
    virtual void powerOff(const QDateTime& second, bool started, const QString& error) = 0;
    // The schedule could not be read; told once per outage, and again when it reads again.
    virtual void databaseFailed(const QDateTime& second, int number, const QString& description) = 0;
    virtual void databaseRecovered(const QDateTime& second) = 0;
    // A late beat: the seconds in between were looked up now.
    virtual void secondsCaughtUp(const QDateTime& now, int seconds) = 0;
    // The clock jumped (set back, or forward beyond the catch-up): the seconds in between were not looked up.
    virtual void clockJumped(const QDateTime& from, const QDateTime& to) = 0;
    // Another copy of the program rings this schedule's bells (ringsHere false,
    // other says who), or this one took over from it.
    virtual void bellRingerChanged(const QDateTime& at, bool ringsHere, const BellRinger& other) = 0;
    // What the calendar made of a day, when it is first read and whenever that changes.
    virtual void dayChosen(const QDateTime& at, const QDate& day, const DayChoice& choice) = 0;
};
