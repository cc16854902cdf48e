#include "ScheduleConnection.h"

#include "DatabaseError.h"
#include "platform/Logging.h"

#include <sqlite3.h>

#include <utility>

void ScheduleConnection::open(const QString& path)
{
    m_database = Database::openExisting(path);
    m_stamp = FileStamp::of(path);
    m_writesSeen = 0;
    m_failing = false;
    m_openedAfresh = true;
}

void ScheduleConnection::openReadOnly(const QString& path)
{
    m_database = Database::openReadOnly(path);
    m_stamp = FileStamp::of(path);
    m_writesSeen = 0;
    m_failing = false;
    m_openedAfresh = true;
}

ScheduleConnection::Follow ScheduleConnection::followFile()
{
    if (!m_database || m_database->inTransaction())
        return Follow::Unchanged;
    // Opened by its owner since the last call (a restore opens the restored file): read it afresh.
    if (std::exchange(m_openedAfresh, false))
        return Follow::Reopened;
    const FileStamp now = FileStamp::of(m_database->path());
    // A file changed while we wrote nothing was changed by someone else.
    const bool changedByUs = m_database->writes() != m_writesSeen;
    m_writesSeen = m_database->writes();
    const bool wasFailing = m_failing;
    if (!m_failing && now == m_stamp && !m_stamp.isRecent())
        return Follow::Unchanged;
    // SQLite keeps reading the file it opened (gone when moved over) and may
    // trust its cache over a file copied in place: only a fresh open sees
    // what is at the path now. Our own writes come here too, harmlessly.
    try {
        m_database->reopen(Database::Wait::Never); // on the bell's thread
    } catch (const DatabaseError& error) {
        if (!m_failing)
            qCWarning(lcStore) << "the schedule" << m_database->path() << "cannot be read:" << error.number()
                               << error.description() << "; trying again every second";
        m_failing = true;
        return Follow::Failed;
    }
    const bool replaced = wasFailing || (now != m_stamp && !changedByUs);
    // The stamp was taken before the open: a change during it is seen at the next call.
    m_stamp = now;
    m_failing = false;
    if (wasFailing)
        qCInfo(lcStore) << "the schedule" << m_database->path() << "can be read again";
    else if (replaced)
        qCInfo(lcStore) << "the schedule" << m_database->path() << "was replaced or changed by another program";
    return replaced ? Follow::Replaced : Follow::Reopened;
}

bool ScheduleConnection::isLockedOut(const DatabaseError& error)
{
    if (error.source() != DatabaseError::Source::Sqlite)
        return false;
    const int primary = error.number() & 0xff; // extended codes keep the primary one in the low byte
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Database& ScheduleConnection::database()
{
    if (!m_database)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Database connection is closed"));
    return *m_database;
}

Timetable ScheduleConnection::timetable()
{
    return Timetable(database());
}

Timetable ScheduleConnection::timetable(const QString& name)
{
    return Timetable(database(), name);
}

TimetableNames ScheduleConnection::timetableNames()
{
    return TimetableNames(database());
}

SchoolCalendar ScheduleConnection::calendar()
{
    return SchoolCalendar(database());
}
