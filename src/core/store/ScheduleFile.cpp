#include "ScheduleFile.h"

#include "DatabaseError.h"
#include "ScheduleShape.h"
#include "SqliteHandles.h"
#include "SqliteHardening.h"

#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace {
using Sqlite::Connection;
using Sqlite::fail;
using Sqlite::prepare;
using Sqlite::Statement;
using Sqlite::text;

Connection open(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Connection connection(raw);
    if (rc != SQLITE_OK) {
        if (!raw)
            throw DatabaseError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        fail(raw);
    }
    sqlite3_extended_result_codes(raw, 1);
    SqliteHardening::harden(raw);
    // The clock's connection writes now and then; wait for it rather than fail.
    sqlite3_busy_timeout(raw, 2000);
    return connection;
}

} // namespace

const QStringList& ScheduleFile::columns()
{
    static const QStringList names{QStringLiteral("Hari"), QStringLiteral("Jam"),  QStringLiteral("Data"),
                                   QStringLiteral("Ket"),  QStringLiteral("idHr"), QStringLiteral("id")};
    return names;
}

void ScheduleFile::copy(const QString& source, const QString& destination)
{
    const Connection from = open(source, SQLITE_OPEN_READONLY);
    const Connection to = open(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        fail(to.get());
    int rc;
    // One step copies every page under a single read lock, so the copy is one
    // consistent state of the source. A writer holding the file makes it busy
    // for a moment: try again, up to a few seconds.
    for (int attempt = 0;; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || attempt == 100)
            break;
        QThread::msleep(20);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(from.get());
        if (code != SQLITE_OK)
            fail(from.get());
        if (sqlite3_extended_errcode(to.get()) != SQLITE_OK)
            fail(to.get());
        throw DatabaseError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

void ScheduleFile::verify(const QString& path)
{
    const Connection db = open(path, SQLITE_OPEN_READONLY);
    {
        // quick_check reads every page: a cut-off or damaged file fails here.
        const Statement check = prepare(db.get(), "PRAGMA quick_check");
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW)
            fail(db.get());
        const QString verdict = text(check.get(), 0);
        if (verdict != QLatin1String("ok"))
            throw DatabaseError(SQLITE_CORRUPT, verdict);
    }
    ScheduleShape::require(db.get());
}
