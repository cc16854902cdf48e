/*
 * Holds the schedule entries of two days, a date and the day after it, keyed by time text. They
 * serve lookups by second and give the list of sound files to expect. resolve reads both days and
 * swaps them in together, and at finds a bell only for a second on one of those dates.
 */
#include "TodaysBells.h"

#include "platform/LocaleInfo.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

TodaysBells::Day TodaysBells::read(const QDate& date)
{
    Day day{date, {}};
    // Rows are fetched by the locale's day name, and their order decides which row keeps a shared
    // time.
    QueryResult rows = m_connection.statements().dayEntries(m_locale.longDayName(date.dayOfWeek()));
    day.byTime.reserve(rows.rowCount());
    for (; !rows.atEnd(); rows.moveNext()) {
        const QString time = rows.value(QStringLiteral("Jam"));
        if (day.byTime.contains(time))
            continue; // a later row of the same second never rings
        day.byTime.insert(time, {rows.value(QStringLiteral("id")), rows.value(QStringLiteral("Hari")), time,
                                 rows.value(QStringLiteral("Ket")), rows.value(QStringLiteral("Data"))});
    }
    return day;
}

void TodaysBells::resolve(const QDate& date)
{
    // Both days are read before the swap, so if a read throws, the days held before stay in place.
    std::array<Day, 2> days{read(date), read(date.addDays(1))};
    m_days.swap(days);
}

QStringList TodaysBells::soundPaths() const
{
    QStringList paths;
    for (const Day& day : m_days) {
        for (const DayBell& bell : day.byTime) {
            // Each path appears once, in first-seen order across both days.
            if (!paths.contains(bell.soundPath))
                paths.append(bell.soundPath);
        }
    }
    return paths;
}

const DayBell* TodaysBells::at(const QDateTime& second) const
{
    for (const Day& day : m_days) {
        // A Day with an invalid date matches no second.
        if (day.date.isValid() && day.date == second.date()) {
            const auto found = day.byTime.constFind(TimeText::from(second.time()));
            return found == day.byTime.cend() ? nullptr : &found.value();
        }
    }
    return nullptr;
}
