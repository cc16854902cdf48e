#include "Timetable.h"

#include "Database.h"
#include "DayNames.h"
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

bool Timetable::dayMatches(const QString& regionalName, const QString& storedDay)
{
    // SQLite's own LIKE on the bytes the file holds, so the answer is the one
    // "Hari LIKE ?" gives, for any text a file may hold.
    const QByteArray pattern = FileNameBytes::encode(regionalName);
    const QByteArray text = FileNameBytes::encode(storedDay);
    return sqlite3_strlike(pattern.constData(), text.constData(), 0) == 0;
}

int Timetable::dayNumberOf(const QString& storedDay)
{
    for (int day = 1; day <= 7; ++day) {
        if (dayMatches(DayNames::name(day), storedDay))
            return day;
    }
    return 0;
}

QList<BellEntry> Timetable::ringingOn(const QString& regionalName)
{
    // A full scan gives the rows in stored order, as the lookup of one second
    // through the index on Jam does (its entries of one time are in stored
    // order too). A day name that is NULL rings on no day, as with LIKE.
    QueryResult rows = m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE Hari IS NOT NULL").arg(kColumns), {},
                                  Database::Wait::Never);
    QList<BellEntry> entries;
    for (; !rows.atEnd(); rows.moveNext()) {
        if (dayMatches(regionalName, rows.value(0)))
            entries.append(entryOf(rows));
    }
    return entries;
}

QList<BellEntry> Timetable::listDay(const QString& dayName)
{
    return entriesOf(
        m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE Hari = ? ORDER BY Jam ").arg(kColumns), {dayName}));
}

QList<BellEntry> Timetable::listAll()
{
    return entriesOf(m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE id > '0' ORDER BY idHr,Jam ").arg(kColumns)));
}

std::optional<BellEntry> Timetable::entry(qint64 id)
{
    if (id == BellEntry::kUnnumbered)
        return std::nullopt;
    const QueryResult found = m_db.query(QStringLiteral("SELECT %1 FROM Data WHERE id = ? ").arg(kColumns), {id});
    if (found.atEnd())
        return std::nullopt;
    return entryOf(found);
}

void Timetable::add(const BellEntry& entry)
{
    m_db.execute(QStringLiteral("INSERT INTO Data VALUES (?, ?, ?, ?,?,((SELECT max(id) FROM Data)+1))"),
                 {entry.day, entry.time, entry.sound, entry.note, entry.dayNumber});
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
        if (!outcome.failure)
            outcome.failure = error;
    }
    return outcome;
}

void Timetable::change(const BellEntry& entry)
{
    if (!entry.isNumbered())
        return;
    m_db.execute(QStringLiteral("UPDATE Data SET Jam= ?, Data= ?, Ket= ? WHERE id = ? "),
                 {entry.time, entry.sound, entry.note, entry.id});
}

void Timetable::remove(qint64 id)
{
    if (id == BellEntry::kUnnumbered)
        return;
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE id = ?"), {id});
}

void Timetable::removeAll()
{
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE id > '0'"));
}

void Timetable::removeDay(const QString& dayName)
{
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE Hari = ? "), {dayName});
}
