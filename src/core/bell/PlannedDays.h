#pragma once

#include "store/SchoolCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class LocaleInfo;
class ScheduleConnection;

struct UpcomingBell
{
    QDateTime at;
    QString description;
    QString soundPath; // as stored
};

// What a date will ring, decided as the bell decides it: the calendar's
// choice (SchoolCalendar::chooseFor), then the entries of that timetable the
// regional day name rings, the first of a second the one that rings; none on
// a holiday. For the terminal's answers (`--next`, `--kalender`), which look
// further ahead than the bell: the calendar and the timetable names are read
// once per object.
class PlannedDays
{
public:
    PlannedDays(ScheduleConnection& connection, LocaleInfo& locale) : m_connection(connection), m_locale(locale) {}

    struct Day
    {
        QDate date;
        DayChoice choice;
        QList<UpcomingBell> bells; // in order of time
    };
    // Throws DatabaseError.
    Day day(const QDate& date);
    // The bells of date after the time text `after` ("" for all of them). Throws DatabaseError.
    QList<UpcomingBell> bellsOf(const QDate& date, const QString& after);

    // "Jadwal RAMADAN", "Libur: <note>", naming a missing timetable too.
    static QString choiceText(const DayChoice& choice);
    // `lakri --kalender`: a line per day from `from` on: date, weekday, what it
    // rings and how many bells. Throws DatabaseError.
    QString report(const QDate& from, int days);

    static constexpr int kDefaultDays = 14;
    static constexpr int kMostDays = 366;

private:
    DayChoice choiceOf(const QDate& date);

    ScheduleConnection& m_connection;
    LocaleInfo& m_locale;
    std::optional<QList<CalendarRange>> m_ranges;
    QHash<QString, bool> m_exists;
};
