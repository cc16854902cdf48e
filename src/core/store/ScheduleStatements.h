#pragma once

#include "DatabaseError.h"
#include "QueryResult.h"

#include <QString>
#include <QVector>

#include <optional>

class Database;

// One schedule entry as the editor writes it.
struct ScheduleEntry
{
    QString dayName;     // Hari
    QString timeText;    // Jam
    QString soundPath;   // Data
    QString description; // Ket
    int dayNumber = 0;   // idHr
};

// What a series of inserts stored: the first `stored` entries, and the failure that stopped it, if one did.
struct InsertOutcome
{
    qsizetype stored = 0;
    std::optional<DatabaseError> failure;
};

// Every statement the program runs against the schedule. Each keeps its
// fixed text; the values are bound as parameters, so any text (quotes,
// percent signs, non-ASCII letters) is stored exactly as typed.
class ScheduleStatements
{
public:
    explicit ScheduleStatements(Database& database) : m_db(database) {}

    // Day name compared with LIKE, so the regional spelling in any case finds the entry.
    QueryResult dayAndTimeLookup(const QString& todayName, const QString& timeText);
    // Every entry of the day as dayAndTimeLookup matches it, in the order it
    // finds them (the first row of a time is the one that rings). Read without
    // waiting for another program's lock: it fails at once instead.
    QueryResult dayEntries(const QString& todayName);
    QueryResult dayListing(const QString& dayName);
    QueryResult fullListing();
    QueryResult entryFetch(const QString& entryNumber);
    // The new entry's number is the largest number plus 1, computed by the statement itself.
    void entryInsert(const ScheduleEntry& entry);
    // Inserts the entries in order, as entryInsert does, written to the disk once
    // for all of them. A failure stops the series; the entries before it stay stored.
    InsertOutcome insertEach(const QVector<ScheduleEntry>& entries);
    // Changes the time, sound path and description only.
    void entryUpdate(const QString& entryNumber, const QString& timeText, const QString& soundPath,
                     const QString& description);
    void entryDelete(const QString& entryNumber);
    // Leaves rows numbered 0 or below (the reserved row) in place.
    void fullDelete();
    void dayDelete(const QString& dayName);

private:
    Database& m_db;
};
