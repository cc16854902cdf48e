#pragma once

#include <QString>

// Whole schedule files: copies taken with SQLite's online backup (consistent
// even while the program's own connection reads or another one writes) and
// the check that a file is a schedule at all. Each call opens its own
// connections, so it may run on any thread. Failures throw DatabaseError.
class ScheduleFile
{
public:
    // The columns of table Data, in their binding order.
    static const QStringList& columns();

    // Writes a copy of the database at source into destination (an absent or
    // empty file), page by page through SQLite, and syncs it to disk.
    static void copy(const QString& source, const QString& destination);

    // Throws unless path is an intact SQLite database in the shape of a
    // schedule (ScheduleShape): a plain table Data with the six columns in
    // order, no trigger, no view.
    static void verify(const QString& path);
};
