#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

// The schedule's timetables by name: REGULER (table Data, always there) and
// the others a school adds, such as RAMADAN or UJIAN (table DaftarJadwal, their
// entries in table Jadwal). Names are kept trimmed and upper-case. A file
// without those tables has REGULER only and is written to only when a
// timetable is made. Every read or write throws DatabaseError.
class TimetableNames
{
public:
    explicit TimetableNames(Database& database) : m_db(database) {}

    enum class Problem
    {
        None,
        Empty,
        TooLong,
        Reserved, // REGULER or LIBUR
        Taken,
        Unknown, // no timetable has the name
        Regular  // the regular week cannot be renamed or removed
    };
    static constexpr qsizetype kMaxLength = 30;
    // What a problem means, in Indonesian, for a box.
    static QString text(Problem problem);
    // Trimmed and upper-case, as names are stored.
    static QString normalized(const QString& typed);

    // REGULER first, then the others by name.
    QStringList list();
    bool exists(const QString& name, Database::Wait wait = Database::Wait::Briefly);
    // Why the name cannot be a new timetable's (or a renamed one's).
    Problem problemWith(const QString& name);

    // Makes an empty timetable, or one holding a copy of every entry of copyOf.
    Problem create(const QString& name, const QString& copyOf = QString());
    // Renames a timetable; the calendar's ranges naming it follow.
    Problem rename(const QString& from, const QString& to);
    // Removes a timetable and its entries; ranges naming it stay (and ring
    // the regular week until it exists again). Problem::Regular for REGULER.
    Problem remove(const QString& name);
    // How many entries the timetable holds (the reserved row of REGULER not counted).
    qsizetype entryCount(const QString& name);

private:
    Database& m_db;
};
