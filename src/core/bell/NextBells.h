#pragma once

#include "PlannedDays.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class LocaleInfo;
class ScheduleConnection;

// `lakri --next`: today's remaining bells and the next day's first, found as
// the bell finds them (PlannedDays): the school calendar's timetable of each
// day, none on a holiday, the first entry of a second the one that rings.
class NextBells
{
public:
    NextBells(ScheduleConnection& connection, LocaleInfo& locale) : m_days(connection, locale), m_locale(locale) {}

    // Bells after now (not the current second) until midnight, in order. Throws DatabaseError.
    QList<UpcomingBell> remainingToday(const QDateTime& now);
    // The first bell of the day after now. Throws DatabaseError.
    std::optional<UpcomingBell> firstTomorrow(const QDateTime& now);
    // The first bell after tomorrow, within a year: holidays and days without bells skipped.
    std::optional<UpcomingBell> firstAfterTomorrow(const QDateTime& now);

    // The whole answer for a person, in Indonesian. Throws DatabaseError.
    QString report(const QDateTime& now);
    // "dalam 1 jam 5 menit 3 detik", whole seconds rounded up; "sekarang" once at has come.
    static QString inHowLong(const QDateTime& now, const QDateTime& at);

private:
    PlannedDays m_days;
    LocaleInfo& m_locale;
};
