#include "ScheduleConnection.h"

#include "DatabaseError.h"

#include <sqlite3.h>

ScheduleStatements ScheduleConnection::statements()
{
    if (!m_database)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Database connection is closed"));
    return ScheduleStatements(*m_database);
}
