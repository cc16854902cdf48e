/*
 * Reads and writes one timetable's entries, choosing in each call between table Data for the
 * regular week and the rows of Jadwal whose Nama is m_name. Reads go through entries or ringingOn,
 * which select kColumns in one order so entryOf can build a BellEntry by position. readable guards
 * the named case, so a file without Jadwal reads as empty and its changes and removals do nothing.
 * ringingOn matches day names in C++ with sqlite3_strlike, so a full scan agrees with the LIKE
 * lookups.
 */
#include "Timetable.h"

#include "CalendarRange.h"
#include "Database.h"
#include "DayNames.h"
#include "PlanTables.h"
#include "platform/FileNameBytes.h"

#include <sqlite3.h>

namespace {

// Every read names the columns in this order; the entry is built from their positions.
const QString kColumns = QStringLiteral("Hari, Jam, Data, Ket, idHr, id");

BellEntry entryOf(const QueryResult& row)
{
    BellEntry entry{row.value(0), row.value(1), row.value(2), row.value(3), row.value(4).toInt(), 0};
    bool numbered = false;
    entry.id = row.value(5).toLongLong(&numbered);
    // A NULL or non-numeric id becomes kUnnumbered, which entry, change and remove all refuse.
    if (!numbered)
        entry.id = BellEntry::kUnnumbered;
    return entry;
}

QList<BellEntry> entriesOf(QueryResult rows)
{
    QList<BellEntry> entries;
    entries.reserve(rows.rowCount());
    for (; !rows.atEnd(); rows.moveNext())
        entries.append(entryOf(rows));
    return entries;
}

} // namespace

Timetable::Timetable(Database& database, const QString& name) : m_db(database)
{
    // " reguler " becomes REGULER and leaves m_name empty (the regular week); "ujian" is stored as
    // "UJIAN".
    const QString stored = name.trimmed().toUpper();
    if (stored != CalendarRange::kRegular)
        m_name = stored;
}

QString Timetable::name() const
{
    return isRegular() ? CalendarRange::kRegular : m_name;
}

bool Timetable::dayMatches(const QString& regionalName, const QString& storedDay)
{
    // SQLite's own LIKE on the bytes the file holds, so the answer is the one
    // "Hari LIKE ?" gives, for any text a file may hold.
    const QByteArray pattern = FileNameBytes::encode(regionalName);
    const QByteArray text = FileNameBytes::encode(storedDay);
    // Escape character 0 means no escape; sqlite3_strlike returns 0 on a match.
    return sqlite3_strlike(pattern.constData(), text.constData(), 0) == 0;
}

int Timetable::dayNumberOf(const QString& storedDay)
{
    // Days are tried from 1 upward and the first match wins, so a stored name matching two days
    // gets the lower number.
    for (int day = 1; day <= 7; ++day) {
        if (dayMatches(DayNames::name(day), storedDay))
            return day;
    }
    return 0;
}

bool Timetable::readable(bool mayWait)
{
    return isRegular() ||
           m_db.hasTable(QStringLiteral("Jadwal"), mayWait ? Database::Wait::Briefly : Database::Wait::Never);
}

QList<BellEntry> Timetable::entries(const QString& condition, const QString& order, QVariantList values)
{
    if (!readable(true))
        return {};
    if (isRegular())
        return entriesOf(
            m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE %2 %3").arg(kColumns, condition, order), values));
    // Nama's placeholder comes first in the statement, so its value goes in front of the
    // condition's values.
    values.prepend(m_name);
    return entriesOf(m_db.query(
        QStringLiteral("SELECT %1 FROM Jadwal WHERE Nama = ? AND %2 %3").arg(kColumns, condition, order), values));
}

QList<BellEntry> Timetable::ringingOn(const QString& regionalName)
{
    return ringingOn(QStringList{regionalName}).first();
}

QList<QList<BellEntry>> Timetable::ringingOn(const QStringList& regionalNames)
{
    // Sized before the read, so a missing Jadwal still yields one empty list per name, and the
    // single-day overload's first() always has an element.
    QList<QList<BellEntry>> days(regionalNames.size());
    if (!readable(false))
        return days;
    // A full scan gives the rows in stored order, as the lookup of one second
    // through the index on Jam does (its entries of one time are in stored
    // order too). A day name that is NULL rings on no day, as with LIKE.
    QueryResult rows =
        isRegular()
            ? m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE Hari IS NOT NULL").arg(kColumns), {},
                         Database::Wait::Never)
            : m_db.query(QStringLiteral("SELECT %1 FROM Jadwal WHERE Nama = ? AND Hari IS NOT NULL ORDER BY rowid")
                             .arg(kColumns),
                         {m_name}, Database::Wait::Never);
    for (; !rows.atEnd(); rows.moveNext()) {
        const QString stored = rows.value(0);
        // Each row is tested against every name, so one scan fills the lists of several days and a
        // row can land in more than one.
        for (qsizetype i = 0; i < regionalNames.size(); ++i) {
            if (dayMatches(regionalNames[i], stored))
                days[i].append(entryOf(rows));
        }
    }
    return days;
}

QList<BellEntry> Timetable::listDay(const QString& dayName)
{
    return entries(QStringLiteral("Hari = ?"), QStringLiteral("ORDER BY Jam "), {dayName});
}

QList<BellEntry> Timetable::listAll()
{
    return entries(QStringLiteral("id > '0'"), QStringLiteral("ORDER BY idHr,Jam "));
}

QList<BellEntry> Timetable::listStored()
{
    // The regular week relies on the scan's stored order; a named timetable orders by rowid
    // explicitly.
    return entries(QStringLiteral("id > '0'"), isRegular() ? QString() : QStringLiteral("ORDER BY rowid"));
}

qsizetype Timetable::count()
{
    if (!readable(true))
        return 0;
    const QueryResult rows =
        isRegular() ? m_db.query(QStringLiteral("SELECT count(*) FROM Data WHERE id > '0'"))
                    : m_db.query(QStringLiteral("SELECT count(*) FROM Jadwal WHERE Nama = ? AND id > '0'"), {m_name});
    // An empty result counts as 0.
    return rows.atEnd() ? 0 : rows.value(0).toLongLong();
}

std::optional<BellEntry> Timetable::entry(qint64 id)
{
    if (id == BellEntry::kUnnumbered)
        return std::nullopt;
    const QList<BellEntry> found = entries(QStringLiteral("id = ?"), QString(), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void Timetable::add(const BellEntry& entry)
{
    if (isRegular()) {
        // This is the same statement the regular week's insert uses elsewhere, so both give the
        // same numbering.
        m_db.execute(QStringLiteral("INSERT INTO Data VALUES (?, ?, ?, ?,?,((SELECT max(id) FROM Data)+1))"),
                     {entry.day, entry.time, entry.sound, entry.note, entry.dayNumber});
        return;
    }
    // Creates the plan tables first, so the first entry of a new named timetable has a table to go
    // into.
    PlanTables::create(m_db);
    // Numbers run over every named timetable, so an id names one entry of the table.
    m_db.execute(QStringLiteral("INSERT INTO Jadwal (Nama, Hari, Jam, Data, Ket, idHr, id) VALUES (?, ?, ?, ?, ?, ?, "
                                "(SELECT ifnull(max(id), 0) FROM Jadwal)+1)"),
                 {m_name, entry.day, entry.time, entry.sound, entry.note, entry.dayNumber});
}

InsertOutcome Timetable::addEach(const QVector<BellEntry>& entries)
{
    InsertOutcome outcome;
    try {
        m_db.execute(QStringLiteral("BEGIN"));
    } catch (const DatabaseError& error) {
        outcome.failure = error;
        return outcome;
    }
    qsizetype inserted = 0;
    for (const BellEntry& entry : entries) {
        try {
            add(entry);
            ++inserted;
        } catch (const DatabaseError& error) {
            outcome.failure = error;
            break;
        }
    }
    try {
        m_db.execute(QStringLiteral("COMMIT"));
        outcome.stored = inserted;
    } catch (const DatabaseError& error) {
        // Nothing of the series reached the file (some failures already undid it all).
        try {
            m_db.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // no transaction left to undo
        }
        // An entry's own failure takes precedence over the COMMIT failure that followed.
        if (!outcome.failure)
            outcome.failure = error;
    }
    return outcome;
}

void Timetable::change(const BellEntry& entry)
{
    // An entry without a number cannot be found, so it is skipped without error.
    if (!entry.isNumbered())
        return;
    if (isRegular()) {
        m_db.execute(QStringLiteral("UPDATE Data SET Jam= ?, Data= ?, Ket= ? WHERE id = ? "),
                     {entry.time, entry.sound, entry.note, entry.id});
    } else if (readable(true)) {
        m_db.execute(QStringLiteral("UPDATE Jadwal SET Jam= ?, Data= ?, Ket= ? WHERE Nama = ? AND id = ? "),
                     {entry.time, entry.sound, entry.note, m_name, entry.id});
    }
}

void Timetable::remove(qint64 id)
{
    if (id == BellEntry::kUnnumbered)
        return;
    if (isRegular())
        m_db.execute(QStringLiteral("DELETE FROM Data WHERE id = ?"), {id});
    else if (readable(true))
        m_db.execute(QStringLiteral("DELETE FROM Jadwal WHERE Nama = ? AND id = ?"), {m_name, id});
}

void Timetable::removeAll()
{
    if (isRegular())
        m_db.execute(QStringLiteral("DELETE FROM Data WHERE id > '0'"));
    else if (readable(true))
        m_db.execute(QStringLiteral("DELETE FROM Jadwal WHERE Nama = ?"), {m_name});
}

void Timetable::removeDay(const QString& dayName)
{
    if (isRegular())
        m_db.execute(QStringLiteral("DELETE FROM Data WHERE Hari = ? "), {dayName});
    else if (readable(true))
        m_db.execute(QStringLiteral("DELETE FROM Jadwal WHERE Nama = ? AND Hari = ? "), {m_name, dayName});
}
