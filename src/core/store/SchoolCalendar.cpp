/*
 * Keeps the school calendar in table Kalender and decides what each date rings. list reads the
 * rows, drops any that problemWith refuses and normalizes the rest; choose picks among them, and
 * chooseFor also checks that a named timetable exists, falling back to the regular week. Writes
 * validate first and throw SQLITE_CONSTRAINT carrying the Indonesian message. insert creates the
 * plan tables before its statement and runs inside the transaction that add or addEach opens. When
 * the file has no Kalender, list returns nothing and change and remove do nothing.
 */
#include "SchoolCalendar.h"

#include "Database.h"
#include "DatabaseError.h"
#include "PlanTables.h"
#include "platform/Logging.h"
#include "TimetableNames.h"

#include <sqlite3.h>

namespace {
const QString kTable = QStringLiteral("Kalender");

QString dateText(QDate date)
{
    return date.toString(Qt::ISODate);
}
} // namespace

DayChoice SchoolCalendar::choose(const QList<CalendarRange>& ranges, QDate date)
{
    const CalendarRange* best = nullptr;
    qint64 bestLength = 0;
    for (const CalendarRange& range : ranges) {
        if (!range.covers(date))
            continue;
        // daysTo counts the days between the two dates, so a one-day range has length 0. For 11
        // June, a range of 1 to 30 June (29) loses to one of 10 to 12 June (2).
        const qint64 length = range.first.daysTo(range.last);
        // "<=": of equally long ranges the later in the list wins.
        if (!best || length <= bestLength) {
            best = &range;
            bestLength = length;
        }
    }
    if (!best)
        return DayChoice{};
    // missingTimetable is left empty here; only chooseFor fills it.
    return DayChoice{best->timetable, best->note, best->id, QString(), best->first, best->last};
}

CalendarRange SchoolCalendar::dayOff(QDate date, const QString& note)
{
    // The id 0 is never stored, because insert numbers each new row itself.
    return {0, date, date, CalendarRange::kHoliday, note};
}

bool SchoolCalendar::isDayOff(const CalendarRange& range, QDate date)
{
    return range.isHoliday() && range.first == date && range.last == date &&
           (range.note == kDayOffNote || range.note == kDayOffNoteWeb);
}

bool SchoolCalendar::isDayOff(const DayChoice& choice, QDate date)
{
    // Rebuilds a range from the choice so both overloads share one test; a choice that no range
    // decided has invalid dates and never equals date.
    return isDayOff(CalendarRange{choice.rangeId, choice.first, choice.last, choice.timetable, choice.note}, date);
}

QString SchoolCalendar::problemWith(const CalendarRange& range)
{
    if (!range.first.isValid() || !range.last.isValid())
        return QStringLiteral("Tanggal belum diisi dengan benar.");
    if (range.last < range.first)
        return QStringLiteral("Tanggal akhir tidak boleh sebelum tanggal mulai.");
    if (TimetableNames::normalized(range.timetable).isEmpty())
        return QStringLiteral("Pilih jadwal atau %1 untuk tanggal itu.").arg(CalendarRange::kHoliday);
    return QString();
}

CalendarRange SchoolCalendar::normalized(CalendarRange range)
{
    range.timetable = TimetableNames::normalized(range.timetable);
    range.note = range.note.trimmed();
    return range;
}

QList<CalendarRange> SchoolCalendar::list(Database::Wait wait)
{
    QList<CalendarRange> ranges;
    if (!m_db.hasTable(kTable, wait))
        return ranges;
    QueryResult rows =
        m_db.query(QStringLiteral("SELECT id, Mulai, Sampai, Jadwal, Ket FROM Kalender ORDER BY id"), {}, wait);
    ranges.reserve(rows.rowCount());
    for (; !rows.atEnd(); rows.moveNext()) {
        CalendarRange range{rows.value(0).toLongLong(), QDate::fromString(rows.value(1), Qt::ISODate),
                            QDate::fromString(rows.value(2), Qt::ISODate), rows.value(3), rows.value(4)};
        // A row with unreadable dates, an end before its start or no timetable is skipped rather
        // than thrown, so one bad row does not hide the rest of the calendar.
        if (!problemWith(range).isEmpty()) {
            qCWarning(lcStore) << "calendar range" << rows.value(0) << "cannot be read:" << rows.value(1)
                               << rows.value(2) << rows.value(3) << "; left out";
            continue;
        }
        // The rows come ordered by id, so choose's tie rule favours the range added last.
        ranges.append(normalized(range));
    }
    return ranges;
}

DayChoice SchoolCalendar::chooseFor(QDate date, Database::Wait wait)
{
    return chooseFor(QList<QDate>{date}, wait).first();
}

QList<DayChoice> SchoolCalendar::chooseFor(const QList<QDate>& dates, Database::Wait wait)
{
    const QList<CalendarRange> ranges = list(wait);
    QList<DayChoice> choices;
    choices.reserve(dates.size());
    for (const QDate date : dates) {
        DayChoice choice = choose(ranges, date);
        // Consecutive dates decided by the same range, including two that no range covers (id 0),
        // reuse the previous choice and skip the timetable lookup.
        const bool sameAsBefore = !choices.isEmpty() && choices.last().rangeId == choice.rangeId;
        if (sameAsBefore) {
            choices.append(choices.last());
            continue;
        }
        // Only a named timetable is looked up; its name moves to missingTimetable and the date
        // rings REGULER instead.
        if (!choice.isHoliday() && !choice.isRegular() && !TimetableNames(m_db).exists(choice.timetable, wait)) {
            choice.missingTimetable = choice.timetable;
            choice.timetable = CalendarRange::kRegular;
        }
        choices.append(choice);
    }
    return choices;
}

qint64 SchoolCalendar::insert(const CalendarRange& typed)
{
    const QString problem = problemWith(typed);
    // Validation runs before any write, so a refused range leaves the file untouched.
    if (!problem.isEmpty())
        throw DatabaseError(SQLITE_CONSTRAINT, problem);
    const CalendarRange range = normalized(typed);
    PlanTables::create(m_db);
    // The largest id plus one: the order of ids is the order added.
    m_db.execute(QStringLiteral("INSERT INTO Kalender (id, Mulai, Sampai, Jadwal, Ket) VALUES ("
                                "(SELECT ifnull(max(id), 0) FROM Kalender)+1, ?, ?, ?, ?)"),
                 {dateText(range.first), dateText(range.last), range.timetable, range.note});
    // After the insert above, max(id) is the new row's id, since that row was numbered the largest
    // plus one.
    return m_db.query(QStringLiteral("SELECT max(id) FROM Kalender")).value(0).toLongLong();
}

qint64 SchoolCalendar::add(const CalendarRange& range)
{
    qint64 id = 0;
    // The id is captured inside the transaction, so a failed insert throws out of add before any
    // id is returned.
    m_db.transaction([&] { id = insert(range); });
    return id;
}

QList<qint64> SchoolCalendar::addEach(const QList<CalendarRange>& ranges)
{
    QList<qint64> ids;
    m_db.transaction([&] {
        for (const CalendarRange& range : ranges)
            ids << insert(range);
    });
    return ids;
}

void SchoolCalendar::change(const CalendarRange& typed)
{
    const QString problem = problemWith(typed);
    if (!problem.isEmpty())
        throw DatabaseError(SQLITE_CONSTRAINT, problem);
    // A file without the table has no range to change, so this returns without error.
    if (!m_db.hasTable(kTable))
        return;
    const CalendarRange range = normalized(typed);
    m_db.execute(QStringLiteral("UPDATE Kalender SET Mulai = ?, Sampai = ?, Jadwal = ?, Ket = ? WHERE id = ?"),
                 {dateText(range.first), dateText(range.last), range.timetable, range.note, range.id});
}

void SchoolCalendar::remove(qint64 id)
{
    if (m_db.hasTable(kTable))
        m_db.execute(QStringLiteral("DELETE FROM Kalender WHERE id = ?"), {id});
}
