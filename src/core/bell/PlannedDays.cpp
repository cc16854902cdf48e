/*
 * Works out each date's bells as the live bell does, for reports that look days ahead. choiceOf()
 * reads the calendar ranges once and caches, per timetable name, whether it exists. bellsOf()
 * takes that choice, fetches the timetable's entries for the regional day name and keeps the first
 * entry of each second. day() and report() build on both, and every store read may throw
 * DatabaseError.
 */
#include "PlannedDays.h"

#include "platform/LocaleInfo.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

#include <QMap>

DayChoice PlannedDays::choiceOf(const QDate& date)
{
    // Loaded on first use and kept for the object's life, so calendar edits made later are not
    // seen by this object.
    if (!m_ranges)
        m_ranges = m_connection.calendar().list();
    DayChoice choice = SchoolCalendar::choose(*m_ranges, date);
    if (choice.isHoliday() || choice.isRegular())
        return choice;
    // Each timetable name is checked in the store once per object; later dates are answered from
    // m_exists.
    auto known = m_exists.constFind(choice.timetable);
    if (known == m_exists.cend())
        known = m_exists.insert(choice.timetable, m_connection.timetableNames().exists(choice.timetable));
    if (!known.value()) {
        // As the bell does: a range naming no timetable rings the regular week.
        choice.missingTimetable = choice.timetable;
        choice.timetable = CalendarRange::kRegular;
    }
    return choice;
}

QList<UpcomingBell> PlannedDays::bellsOf(const QDate& date, const QString& after)
{
    const DayChoice choice = choiceOf(date);
    if (choice.isHoliday())
        return {};
    // The first entry of each second after `after` rings; the time texts sort as the times do.
    QMap<QString, BellEntry> bySecond;
    // QMap keeps its keys sorted, and HH:MM:SS texts sort as times do, so iterating bySecond gives
    // the bells in time order.
    for (const BellEntry& entry :
         m_connection.timetable(choice.timetable).ringingOn(m_locale.longDayName(date.dayOfWeek()))) {
        // `after` is compared as text: "" admits every valid time, and "07:00:00" excludes
        // 07:00:00 itself. A later entry of a second already held is ignored.
        if (TimeText::isValid(entry.time) && entry.time > after && !bySecond.contains(entry.time))
            bySecond.insert(entry.time, entry);
    }
    QList<UpcomingBell> bells;
    for (const BellEntry& entry : std::as_const(bySecond))
        bells.append(
            {QDateTime(date, QTime::fromString(entry.time, QStringLiteral("HH:mm:ss"))), entry.note, entry.sound});
    return bells;
}

PlannedDays::Day PlannedDays::day(const QDate& date)
{
    return {date, choiceOf(date), bellsOf(date, QString())};
}

QString PlannedDays::choiceText(const DayChoice& choice)
{
    if (choice.isHoliday())
        return choice.note.isEmpty() ? CalendarRange::kHoliday
                                     : CalendarRange::kHoliday + QStringLiteral(": ") + choice.note;
    QString text = QStringLiteral("Jadwal ") + choice.timetable;
    if (!choice.missingTimetable.isEmpty())
        text += QStringLiteral(" (jadwal %1 tidak ada)").arg(choice.missingTimetable);
    return text;
}

QString PlannedDays::report(const QDate& from, int days)
{
    QString text = QStringLiteral("Rencana %1 hari mulai %2, %3:\n")
                       .arg(days)
                       .arg(m_locale.longDayName(from.dayOfWeek()), m_locale.dateText(from));
    for (int offset = 0; offset < days; ++offset) {
        const Day planned = day(from.addDays(offset));
        // "tanpa bel" for a day with no bells (holidays included), else the count.
        const QString count =
            planned.bells.isEmpty() ? QStringLiteral("tanpa bel") : QStringLiteral("%1 bel").arg(planned.bells.size());
        // The weekday name is padded to 6 characters so the columns after it line up.
        text +=
            QStringLiteral("  %1  %2  %3 (%4)\n")
                .arg(m_locale.dateText(planned.date), m_locale.longDayName(planned.date.dayOfWeek()).leftJustified(6),
                     choiceText(planned.choice), count);
    }
    return text;
}
