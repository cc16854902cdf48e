/*
 * Holds a fully read result and a cursor index into its rows. value looks a column up in the
 * current row and throws DatabaseError when there is no row or no such column.
 */
#include "QueryResult.h"

#include "DatabaseError.h"

#include <sqlite3.h>

// -1 marks an empty result, so atStart and atEnd are both true for it.
QueryResult::QueryResult(QStringList columns, QVector<QStringList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_current(m_rows.isEmpty() ? -1 : 0)
{
}

void QueryResult::moveFirst()
{
    // On an empty result the cursor stays at -1.
    if (rowCount() > 0)
        m_current = 0;
}

void QueryResult::moveNext()
{
    // Stops one past the last row, so moveNext at the end does nothing and atEnd stays true.
    if (!atEnd())
        ++m_current;
}

QString QueryResult::value(QStringView column) const
{
    if (atEnd())
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("No current row"));
    for (int i = 0; i < m_columns.size(); ++i) {
        // The first matching name wins: with columns (id, ID), a lookup of "Id" returns the first
        // one.
        if (QStringView(m_columns.at(i)).compare(column, Qt::CaseInsensitive) == 0)
            return m_rows.at(m_current).at(i);
    }
    throw DatabaseError(SQLITE_ERROR, QStringLiteral("No such column: ") + column.toString());
}

QString QueryResult::value(int column) const
{
    if (atEnd())
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("No current row"));
    if (column < 0 || column >= m_columns.size())
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("No column %1").arg(column));
    return m_rows.at(m_current).at(column);
}
