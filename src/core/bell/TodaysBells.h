#pragma once

#include "store/BellEntry.h"
#include "store/SchoolCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

class LocaleInfo;
class ScheduleConnection;

// The bells of the day, held in memory: read from the schedule once (at the
// start, at midnight, whenever the file or its content changed) and looked
// up every second without touching the file, so a bell never waits for, nor
// is lost to, another program's lock at its second. The next day is read
// with it, so midnight rings even while the file cannot be read. The school
// calendar says which timetable a date rings (none on a holiday); a day's
// entries are those of it the regional day name matches, the first of each
// time the one that rings (Timetable::ringingOn). This is the one place that
// decides what a day rings.
class TodaysBells
{
public:
    TodaysBells(ScheduleConnection& connection, LocaleInfo& locale) : m_connection(connection), m_locale(locale) {}

    // Reads date's and the next day's entries from the schedule as it is now.
    // Throws DatabaseError, keeping what was read before.
    void resolve(const QDate& date);
    // The day read last; invalid before the first read.
    QDate day() const { return m_days[0].date; }
    // Whether date's bells are held (read today or as the day after).
    bool holds(const QDate& date) const { return date.isValid() && (m_days[0].date == date || m_days[1].date == date); }
    // The entry that rings at second; none when there is none, or the
    // second's day is not held.
    const BellEntry* at(const QDateTime& second) const;
    // The bells that ring on date, by time; empty when date is not held.
    QList<BellEntry> ringingOn(const QDate& date) const;
    // The sound files (as stored) of the days held, each once.
    QStringList soundPaths() const;
    // What the calendar made of the day read last.
    const DayChoice& choice() const { return m_days[0].choice; }

private:
    struct Day
    {
        QDate date;
        DayChoice choice;
        QHash<QString, BellEntry> byTime;
    };
    static Day dayOf(const QDate& date, const DayChoice& choice, const QList<BellEntry>& entries);

    ScheduleConnection& m_connection;
    LocaleInfo& m_locale;
    std::array<Day, 2> m_days; // the day, and the day after
};
