#include "TodaysBells.h"

#include "platform/LocaleInfo.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

TodaysBells::Day TodaysBells::read(const QDate& date)
{
    Day day{date, m_connection.calendar().chooseFor(date, Database::Wait::Never), {}};
    if (day.choice.isHoliday())
        return day;
    const QList<BellEntry> entries =
        m_connection.timetable(day.choice.timetable).ringingOn(m_locale.longDayName(date.dayOfWeek()));
    day.byTime.reserve(entries.size());
    for (const BellEntry& entry : entries) {
        if (!day.byTime.contains(entry.time)) // a later entry of the same second never rings
            day.byTime.insert(entry.time, entry);
    }
    return day;
}

void TodaysBells::resolve(const QDate& date)
{
    std::array<Day, 2> days{read(date), read(date.addDays(1))};
    m_days.swap(days);
}

QStringList TodaysBells::soundPaths() const
{
    QStringList paths;
    for (const Day& day : m_days) {
        for (const BellEntry& bell : day.byTime) {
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
            const auto found = day.byTime.constFind(TimeText::from(second.time()));
            return found == day.byTime.cend() ? nullptr : &found.value();
        }
    }
    return nullptr;
}
