#pragma once

#include "BellEntry.h"
#include "DatabaseError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

class Database;

// What a series of additions stored: the first `stored` entries, and the failure that stopped it, if one did.
struct InsertOutcome
{
    qsizetype stored = 0;
    std::optional<DatabaseError> failure;
};

// The entries of one timetable: the regular week (REGULER, table Data) or a
// named one (its rows of table Jadwal, read as empty while the file has no
// such table). The one place that knows the tables, their columns and
// which stored day names a day rings: every statement keeps its fixed text
// and binds the values as parameters, so any text (quotes, percent signs,
// non-ASCII letters) is stored exactly as typed. Every read or write throws
// DatabaseError.
class Timetable
{
public:
    // The regular week.
    explicit Timetable(Database& database) : m_db(database) {}
    // The timetable of this name (REGULER, in any case, is the regular week).
    Timetable(Database& database, const QString& name);

    // REGULER or the timetable's name, upper-case.
    QString name() const;
    bool isRegular() const { return m_name.isEmpty(); }

    // Whether a stored day name rings on the day the locale calls regionalName:
    // SQLite's LIKE with the regional name as the pattern (A-Z match in either
    // case, "%" and "_" in the regional name are wildcards, nothing else is
    // folded). The bell, `--check` and `--next` all decide through this.
    static bool dayMatches(const QString& regionalName, const QString& storedDay);
    // The day (1..7) whose Indonesian name a stored day name rings on; 0 when none does.
    static int dayNumberOf(const QString& storedDay);

    // Every entry that rings on the regional day, in stored order: of two at one
    // second the first rings. Read without waiting for another program's lock:
    // it fails at once instead.
    QList<BellEntry> ringingOn(const QString& regionalName);
    // ringingOn of each regional day on one read of the timetable (the bell reads a day and the next).
    QList<QList<BellEntry>> ringingOn(const QStringList& regionalNames);
    // The entries stored under exactly this day name, by time.
    QList<BellEntry> listDay(const QString& dayName);
    // Every entry but the reserved row (numbered 0 or below), by day number and time.
    QList<BellEntry> listAll();
    // The same entries in stored order (a copy keeps which of two at one second rings).
    QList<BellEntry> listStored();
    qsizetype count();
    std::optional<BellEntry> entry(qint64 id);

    // Stores the entry under the largest number plus 1 (its own id is not
    // used), computed by the statement itself.
    void add(const BellEntry& entry);
    // Adds the entries in order, as add does, written to the disk once for all
    // of them. A failure stops the series; the entries before it stay stored.
    InsertOutcome addEach(const QVector<BellEntry>& entries);
    // Changes the time, sound and note of the entry numbered entry.id; its day stays.
    void change(const BellEntry& entry);
    void remove(qint64 id);
    // Removes every entry of the schedule; the reserved row (numbered 0 or below) stays.
    void removeAll();
    // Removes the entries stored under exactly this day name.
    void removeDay(const QString& dayName);

private:
    // Whether the named timetable's table is there to read (the regular week's always is).
    bool readable(bool mayWait);
    QList<BellEntry> entries(const QString& condition, const QString& order, QVariantList values = {});

    Database& m_db;
    QString m_name; // empty: the regular week
};
