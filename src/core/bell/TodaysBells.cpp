/*
 * Holds the bells of one date and the next, keyed by time text, so each second's lookup is a hash
 * find. resolve() replaces both days at once from the calendar and the timetables. at(),
 * ringingOn() and soundPaths() only read m_days, and a date that is not one of the two finds
 * nothing.
 */
#include "TodaysBells.h"

#include "platform/LocaleInfo.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

#include <algorithm>

TodaysBells::Day TodaysBells::dayOf(const QDate& date, const DayChoice& choice, const QList<BellEntry>& entries)
{
    Day day{date, choice, {}};
    day.byTime.reserve(entries.size());
    for (const BellEntry& entry : entries) {
        if (!day.byTime.contains(entry.time)) // a later entry of the same second never rings
            day.byTime.insert(entry.time, entry);
    }
    return day;
}

void TodaysBells::resolve(const QDate& date)
{
    // The ranges are read once for both days, and a timetable both days ring once:
    // 1,000 ranges or 500 entries take longer to read than to look through twice.
    const QList<QDate> dates{date, date.addDays(1)};
    const QList<DayChoice> choices = m_connection.calendar().chooseFor(dates, Database::Wait::Never);
    QStringList dayNames;
    for (const QDate& day : dates)
        dayNames << m_locale.longDayName(day.dayOfWeek());
    QList<QList<BellEntry>> entries(dates.size());
    // When today is not a holiday and both days name the same timetable, one read with both day
    // names fills both entry lists. Otherwise each non-holiday day is read alone, and a holiday's
    // list stays empty.
    if (!choices[0].isHoliday() && choices[0].timetable == choices[1].timetable) {
        entries = m_connection.timetable(choices[0].timetable).ringingOn(dayNames);
    } else {
        for (qsizetype i = 0; i < dates.size(); ++i) {
            if (!choices[i].isHoliday())
                entries[i] = m_connection.timetable(choices[i].timetable).ringingOn(dayNames[i]);
        }
    }
    // Both days are built before the swap, so a read that throws leaves the previous days in
    // place.
    std::array<Day, 2> days{dayOf(dates[0], choices[0], entries[0]), dayOf(dates[1], choices[1], entries[1])};
    m_days.swap(days);
}

QList<BellEntry> TodaysBells::ringingOn(const QDate& date) const
{
    for (const Day& day : m_days) {
        if (day.date.isValid() && day.date == date) {
            // QHash has no order, so the entries are sorted by time text, which sorts as the times
            // do.
            QList<BellEntry> bells = day.byTime.values();
            std::sort(bells.begin(), bells.end(),
                      [](const BellEntry& a, const BellEntry& b) { return a.time < b.time; });
            return bells;
        }
    }
    return {};
}

QStringList TodaysBells::soundPaths() const
{
    QStringList paths;
    for (const Day& day : m_days) {
        for (const BellEntry& bell : day.byTime) {
            // Each sound appears once across both days, at its first appearance in hash order.
            if (!paths.contains(bell.sound))
                paths.append(bell.sound);
        }
    }
    return paths;
}

const BellEntry* TodaysBells::at(const QDateTime& second) const
{
    for (const Day& day : m_days) {
        if (day.date.isValid() && day.date == second.date()) {
            // The second becomes its time text to match the keys. A held date with no entry at
            // that second gives null.
            const auto found = day.byTime.constFind(TimeText::from(second.time()));
            // The pointer points into m_days and lasts only until the next resolve() swaps the
            // days out.
            return found == day.byTime.cend() ? nullptr : &found.value();
        }
    }
    return nullptr;
}
