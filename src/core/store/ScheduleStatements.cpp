/*
 * Runs the schedule's fixed statements against table Data through the Database wrapper, with every
 * value bound as a parameter. Reads return a QueryResult and writes go through execute. insertEach
 * opens and closes its own transaction around repeated entryInsert calls. If BEGIN fails, as
 * SQLite's does inside a transaction that is already open, it returns at once with nothing stored.
 */
#include "ScheduleStatements.h"

#include "Database.h"

QueryResult ScheduleStatements::dayAndTimeLookup(const QString& todayName, const QString& timeText)
{
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE Hari LIKE ? AND Jam = ? "), {todayName, timeText});
}

QueryResult ScheduleStatements::dayEntries(const QString& todayName)
{
    // Rows come in stored order, as the lookup by time finds them through the
    // index on Jam (whose entries of one time are in stored order too).
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE Hari LIKE ? "), {todayName}, Database::Wait::Never);
}

QueryResult ScheduleStatements::dayListing(const QString& dayName)
{
    // Exact comparison, unlike the LIKE of the two lookups above, so a day stored as "senin" is
    // not listed under "Senin".
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE Hari = ? ORDER BY Jam "), {dayName});
}

QueryResult ScheduleStatements::fullListing()
{
    // Uses the same id condition as fullDelete, so the listing and the clearing cover the same
    // rows; within one day number, Jam's fixed-width text sorts by time of day.
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE id > '0' ORDER BY idHr,Jam "));
}

QueryResult ScheduleStatements::entryFetch(const QString& entryNumber)
{
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE id = ? "), {entryNumber});
}

void ScheduleStatements::entryInsert(const ScheduleEntry& entry)
{
    // The five bound values fill the first five columns in table order, and the statement computes
    // the sixth: with ids 1 to 5 stored, the new row gets 6.
    m_db.execute(QStringLiteral("INSERT INTO Data VALUES (?, ?, ?, ?,?,((SELECT max(id) FROM Data)+1))"),
                 {entry.dayName, entry.timeText, entry.soundPath, entry.description, entry.dayNumber});
}

InsertOutcome ScheduleStatements::insertEach(const QVector<ScheduleEntry>& entries)
{
    InsertOutcome outcome;
    try {
        m_db.execute(QStringLiteral("BEGIN"));
    } catch (const DatabaseError& error) {
        outcome.failure = error;
        return outcome;
    }
    qsizetype inserted = 0;
    for (const ScheduleEntry& entry : entries) {
        try {
            entryInsert(entry);
            ++inserted;
        } catch (const DatabaseError& error) {
            outcome.failure = error;
            // Stops at the first failing entry but still falls through to COMMIT, so the entries
            // inserted before it are kept.
            break;
        }
    }
    try {
        m_db.execute(QStringLiteral("COMMIT"));
        // stored is set only once COMMIT succeeds; if COMMIT fails it stays 0.
        outcome.stored = inserted;
    } catch (const DatabaseError& error) {
        // Nothing of the series reached the file (some failures already undid it all).
        try {
            m_db.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // no transaction left to undo
        }
        // An entry's own failure is reported in preference to the COMMIT failure that followed it.
        if (!outcome.failure)
            outcome.failure = error;
    }
    return outcome;
}

void ScheduleStatements::entryUpdate(const QString& entryNumber, const QString& timeText, const QString& soundPath,
                                     const QString& description)
{
    m_db.execute(QStringLiteral("UPDATE Data SET Jam= ?, Data= ?, Ket= ? WHERE id = ? "),
                 {timeText, soundPath, description, entryNumber});
}

void ScheduleStatements::entryDelete(const QString& entryNumber)
{
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE id = ?"), {entryNumber});
}

void ScheduleStatements::fullDelete()
{
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE id > '0'"));
}

void ScheduleStatements::dayDelete(const QString& dayName)
{
    m_db.execute(QStringLiteral("DELETE FROM Data WHERE Hari = ? "), {dayName});
}
