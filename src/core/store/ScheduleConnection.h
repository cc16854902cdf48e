#pragma once

#include "Database.h"
#include "DatabaseError.h"
#include "platform/FileStamp.h"
#include "SchoolCalendar.h"
#include "Timetable.h"
#include "TimetableNames.h"

#include <memory>

// Holds the run's one connection to the schedule file, from start-up until
// the program ends or releases it. The file at the schedule's path is the
// schedule: when it is replaced or rewritten by another program (a backup
// copied in place, a file moved over it) the connection follows it.
class ScheduleConnection
{
public:
    ScheduleConnection() = default;

    // Opens the file; throws DatabaseError.
    void open(const QString& path);
    // Opens the file for reading only (a check beside the running program); throws DatabaseError.
    void openReadOnly(const QString& path);
    void release() { m_database.reset(); }
    bool isOpen() const { return m_database != nullptr; }

    enum class Follow
    {
        Unchanged,
        // Opened afresh after a change of our own (or to be sure of a recent one).
        Reopened,
        // Opened afresh after someone else replaced or rewrote the file, or
        // when it can be read again: what was read from it before may be stale.
        Replaced,
        // The file is missing or unreadable now; statements throw the reason
        // and every later call tries again.
        Failed
    };
    // Opens the file afresh when the file at the path is no longer the one
    // read (another file, or changed by someone), or when the last attempt
    // failed; says Reopened also when open() was called since the last time. A released connection stays released.
    // Never throws, and never waits for another program's lock on the file: it fails and is tried again.
    Follow followFile();

    // The failure is another program's lock on the file, held for the moment.
    static bool isLockedOut(const DatabaseError& error);

    // The entries of the open connection's file; throws DatabaseError when
    // released or while the file cannot be opened.
    Timetable timetable();
    // The timetable of this name (REGULER: the regular week, as timetable()).
    Timetable timetable(const QString& name);
    // The timetables there are; the school calendar. Both throw as timetable() does.
    TimetableNames timetableNames();
    SchoolCalendar calendar();

private:
    Database& database();

    std::unique_ptr<Database> m_database;
    FileStamp m_stamp;
    quint64 m_writesSeen = 0;
    bool m_failing = false;
    bool m_openedAfresh = false;
};
