/*
 * Runs each schedule query and change as one parameterized SQL statement on the held Database,
 * against a table Data whose columns are matched here by position or name. Day names go in Hari,
 * times in Jam, sound paths in Data, descriptions in Ket, day numbers in idHr and row numbers in
 * id. Reads return the QueryResult as it comes, and writes return nothing.
 */
#include "ScheduleStatements.h"

#include "Database.h"

QueryResult ScheduleStatements::dayAndTimeLookup(const QString& todayName, const QString& timeText)
{
    // LIKE rather than = lets any % or _ in todayName match more than one day name, while the time
    // must match exactly.
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE Hari LIKE ? AND Jam = ? "), {todayName, timeText});
}

QueryResult ScheduleStatements::dayListing(const QString& dayName)
{
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE Hari = ? ORDER BY Jam "), {dayName});
}

QueryResult ScheduleStatements::fullListing()
{
    // Sorting by idHr then Jam lists the week in day-number order and each day by time.
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE id > '0' ORDER BY idHr,Jam "));
}

QueryResult ScheduleStatements::entryFetch(const QString& entryNumber)
{
    return m_db.query(QStringLiteral("SELECT * FROM Data WHERE id = ? "), {entryNumber});
}

void ScheduleStatements::entryInsert(const ScheduleEntry& entry)
{
    // The five values fill the first five columns by position, and id is taken as one more than
    // the current largest; on an empty table max(id) is NULL, so the new id is NULL too.
    m_db.execute(QStringLiteral("INSERT INTO Data VALUES (?, ?, ?, ?,?,((SELECT max(id) FROM Data)+1))"),
                 {entry.dayName, entry.timeText, entry.soundPath, entry.description, entry.dayNumber});
}

void ScheduleStatements::entryUpdate(const QString& entryNumber, const QString& timeText, const QString& soundPath,
                                     const QString& description)
{
    // The day of an entry is never changed here; only its time, sound and description.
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
