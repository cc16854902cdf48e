#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// All rows of one query, read as text, with the row count known up front.
// Positioned on the first row when there is one.
class QueryResult
{
public:
    QueryResult() = default;
    QueryResult(QStringList columns, QVector<QStringList> rows);

    qsizetype rowCount() const { return m_rows.size(); }
    // No current row: empty, or moved past the last row.
    bool atEnd() const { return m_current < 0 || m_current >= rowCount(); }
    // Before the first row; only an empty result is there.
    bool atStart() const { return m_current < 0; }
    void moveFirst();
    void moveNext();
    // The current row's value of a column, the name matched without regard to case.
    // Throws DatabaseError when there is no current row or no such column.
    QString value(QStringView column) const;
    // The current row's value of the column at this position of the statement's result.
    QString value(int column) const;

private:
    QStringList m_columns;
    QVector<QStringList> m_rows;
    qsizetype m_current = -1;
};
