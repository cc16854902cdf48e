/*
 * Checks that an open SQLite file has the schedule's shape before the program runs its own
 * statements on it. It walks the schema, refuses any trigger or view, and requires Data, and any
 * plan table present, to be a table with pages of its own. It then compares Data's columns, in
 * order, with ScheduleFile::columns(). Each refusal throws DatabaseError with SQLITE_NOTADB and a
 * reason; a failing SQLite step throws the connection's own error.
 */
#include "ScheduleShape.h"

#include "DatabaseError.h"
#include "ScheduleFile.h"
#include "SqliteHandles.h"

#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace {
using Sqlite::fail;
using Sqlite::prepare;
using Sqlite::Statement;
using Sqlite::text;

[[noreturn]] void refuse(const QString& why)
{
    throw DatabaseError(SQLITE_NOTADB, QStringLiteral("not a schedule: ") + why);
}

} // namespace

namespace ScheduleShape {

void require(sqlite3* handle)
{
    const QString table = QStringLiteral("Data");
    bool found = false;
    {
        // Views, triggers and virtual tables have no pages of their own (rootpage 0).
        const Statement schema = prepare(handle, "SELECT type, name, rootpage FROM main.sqlite_master");
        int rc;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            const QString type = text(schema.get(), 0);
            const QString name = text(schema.get(), 1);
            // Any trigger or view refuses the whole file, whatever its name.
            if (type == QLatin1String("trigger") || type == QLatin1String("view"))
                refuse(QStringLiteral("the file holds the %1 %2").arg(type, name));
            // The timetables' and the calendar's tables, when there, are plain tables too.
            const bool planTable =
                type == QLatin1String("table") &&
                QStringList{QStringLiteral("DaftarJadwal"), QStringLiteral("Jadwal"), QStringLiteral("Kalender")}
                    .contains(name, Qt::CaseInsensitive);
            // A plan-table name with rootpage 0, such as a virtual table named Jadwal, is refused;
            // a plan table that is absent passes.
            if (planTable && sqlite3_column_int64(schema.get(), 2) <= 0)
                refuse(QStringLiteral("%1 is a table without rows of its own").arg(name));
            // Case is ignored, so a table named data counts as Data.
            if (name.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            if (type != QLatin1String("table") || sqlite3_column_int64(schema.get(), 2) <= 0)
                refuse(QStringLiteral("Data is a %1 without rows of its own").arg(type));
            found = true;
        }
        if (rc != SQLITE_DONE)
            fail(handle);
    }
    if (!found)
        refuse(QStringLiteral("there is no table Data"));
    // table_xinfo also lists generated columns, which table_info hides.
    const Statement info = prepare(handle, "PRAGMA main.table_xinfo(Data)");
    QStringList columns;
    int rc;
    // Column 1 of each table_xinfo row is the column name; rows come in declared order, hidden and
    // generated columns included.
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
        columns << text(info.get(), 1);
    if (rc != SQLITE_DONE)
        fail(handle);
    const QStringList& expected = ScheduleFile::columns();
    bool same = columns.size() == expected.size();
    // Counts must match and names must match position by position, case ignored: (hari, jam, data,
    // ket, idhr, id) passes, while Data with a seventh, generated column fails on the count.
    for (qsizetype i = 0; same && i < columns.size(); ++i)
        same = columns.at(i).compare(expected.at(i), Qt::CaseInsensitive) == 0;
    if (!same)
        refuse(QStringLiteral("table Data has the columns (%1)").arg(columns.join(u',')));
}

} // namespace ScheduleShape
