#include "ScheduleConnection.h"

#include "DatabaseError.h"
#include "platform/Logging.h"

#include <sqlite3.h>

void ScheduleConnection::open(const QString& path)
{
    m_database = Database::openExisting(path);
    m_stamp = FileStamp::of(path);
    m_failing = false;
}

void ScheduleConnection::openReadOnly(const QString& path)
{
    m_database = Database::openReadOnly(path);
    m_stamp = FileStamp::of(path);
    m_failing = false;
}

ScheduleConnection::Follow ScheduleConnection::followFile()
{
    if (!m_database || m_database->inTransaction())
        return Follow::Unchanged;
    const FileStamp now = FileStamp::of(m_database->path());
    if (!m_failing && now == m_stamp && !m_stamp.isRecent())
        return Follow::Unchanged;
    // SQLite keeps reading the file it opened (gone when moved over) and may
    // trust its cache over a file copied in place: only a fresh open sees
    // what is at the path now. Our own writes come here too, harmlessly.
    try {
        m_database->reopen();
    } catch (const DatabaseError& error) {
        if (!m_failing)
            qCWarning(lcStore) << "the schedule" << m_database->path() << "cannot be read:" << error.number()
                               << error.description() << "; trying again every second";
        m_failing = true;
        return Follow::Failed;
    }
    // The stamp was taken before the open: a change during it is seen at the next call.
    m_stamp = now;
    if (m_failing)
        qCInfo(lcStore) << "the schedule" << m_database->path() << "can be read again";
    m_failing = false;
    return Follow::Reopened;
}

ScheduleStatements ScheduleConnection::statements()
{
    if (!m_database)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Database connection is closed"));
    return ScheduleStatements(*m_database);
}
