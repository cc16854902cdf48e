/*
 * Wraps one SQLite connection to the schedule file. Open and reopen run the hardening and shape
 * checks before a handle is kept. Query steps a statement to the end and copies every row as text
 * into a QueryResult, execute runs one statement and counts it as a write, and transaction
 * brackets work in BEGIN and COMMIT. A reopen that fails leaves the handle null and keeps the
 * error, so handle() throws it for every statement until a reopen succeeds.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "platform/FileNameBytes.h"
#include "ScheduleShape.h"
#include "SqliteHandles.h"
#include "SqliteHardening.h"

#include <sqlite3.h>

namespace {
using Sqlite::Statement;

// Text goes in and out byte for byte: a sound path may hold the bytes of a
// file name that is not UTF-8, and must reach the player as it is on disk.
// For UTF-8 this is exactly fromUtf8/toUtf8.
QString columnText(sqlite3_stmt* statement, int column)
{
    // A NULL column gives a null pointer and so an empty QString; the byte count is taken after
    // the text pointer so it measures the same bytes, embedded NUL bytes included.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? FileNameBytes::decode(QByteArray(text, sqlite3_column_bytes(statement, column))) : QString();
}
} // namespace

Database::Database(QString path, int flags) : m_path(std::move(path)), m_flags(flags) {}

Database::~Database()
{
    // sqlite3_close_v2 accepts a null handle, so an object left closed by a failed reopen needs no
    // check here.
    sqlite3_close_v2(m_handle);
}

std::unique_ptr<Database> Database::openExisting(const QString& path)
{
    return open(path, SQLITE_OPEN_READWRITE);
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path)
{
    return open(path, SQLITE_OPEN_READONLY);
}

std::unique_ptr<Database> Database::open(const QString& path, int flags)
{
    // The constructor is private, so make_unique cannot reach it; if openHandle throws, the
    // unique_ptr deletes the object, whose handle is still null.
    std::unique_ptr<Database> database(new Database(path, flags));
    database->m_handle = openHandle(path, flags, Wait::Briefly);
    return database;
}

sqlite3* Database::openHandle(const QString& path, int flags, Wait wait)
{
    sqlite3* handle = nullptr;
    // On failure SQLite may still return a handle that holds the message; with no handle, the
    // result code's generic text is used. Either way the handle is closed before throwing.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw DatabaseError(rc, message);
    }
    // The bell's thread waits for nobody: a file locked now fails at once.
    sqlite3_busy_timeout(handle, wait == Wait::Never ? 0 : kBusyTimeoutMs);
    // SQLite opens lazily: read the schema once so a foreign, empty or crafted
    // file is refused here, before any statement of ours runs on it.
    try {
        // Either check may throw; the catch closes the half-opened handle before rethrowing, so a
        // refused file leaves no connection behind.
        SqliteHardening::harden(handle);
        ScheduleShape::require(handle);
    } catch (const DatabaseError&) {
        sqlite3_close_v2(handle);
        throw;
    }
    // The normal wait is set again whatever wait was asked for, so Wait::Never covers only this
    // open; later statements pick their own wait through query.
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    return handle;
}

void Database::reopen(Wait wait)
{
    // Closed and nulled first, so when the open throws the object is left closed rather than
    // holding a freed handle.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    try {
        m_handle = openHandle(m_path, m_flags, wait);
    } catch (const DatabaseError& error) {
        // Kept for handle(), which throws this number and text for every statement while the
        // object is closed.
        m_closedNumber = error.number();
        m_closedReason = error.description();
        throw;
    }
}

bool Database::inTransaction() const
{
    // Autocommit is off only between a BEGIN and its COMMIT or ROLLBACK; a closed object reports
    // no transaction.
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

sqlite3* Database::handle() const
{
    if (!m_handle)
        throw DatabaseError(m_closedNumber, m_closedReason);
    return m_handle;
}

void Database::fail() const
{
    // Reads the connection's latest error, so it must come right after the SQLite call that
    // failed, before any other call on the handle.
    throw DatabaseError(sqlite3_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

namespace {
Statement prepare(sqlite3* handle, const QString& sql, const QVariantList& values)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // A prepare failure returns null and leaves the reason on the connection for fail() to read.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return nullptr;
    // Wrapped before binding, so an early return on a bind failure still finalizes the statement.
    Statement statement(raw);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int rc;
        // Only Int and LongLong bind as integers; every other type, a double or bool too, binds as
        // its toString text encoded byte for byte. Parameters count from 1, so values[0] fills the
        // first ?.
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        } else {
            const QByteArray bytes = FileNameBytes::encode(value.toString());
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are destroyed at the end of this
            // loop pass.
            rc = sqlite3_bind_text(raw, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return nullptr;
    }
    return statement;
}
} // namespace

namespace {
// Sets the wait for a lock for one statement, and back when it is done.
class BusyTimeout
{
public:
    // Only Wait::Never touches the handle: its wait drops to 0 for the statement and the
    // destructor restores kBusyTimeoutMs. Briefly leaves the handle's wait as it is.
    BusyTimeout(sqlite3* handle, Database::Wait wait) : m_handle(wait == Database::Wait::Never ? handle : nullptr)
    {
        if (m_handle)
            sqlite3_busy_timeout(m_handle, 0);
    }
    ~BusyTimeout()
    {
        if (m_handle)
            sqlite3_busy_timeout(m_handle, Database::kBusyTimeoutMs);
    }
    BusyTimeout(const BusyTimeout&) = delete;
    BusyTimeout& operator=(const BusyTimeout&) = delete;

private:
    sqlite3* m_handle;
};
} // namespace

QueryResult Database::query(const QString& sql, const QVariantList& values, Wait wait)
{
    // Declared before the statement, so it is destroyed after it: the wait comes back only once
    // the statement is finalized.
    const BusyTimeout timeout(handle(), wait);
    Statement statement = prepare(handle(), sql, values);
    if (!statement)
        fail();
    QStringList columns;
    const int columnCount = sqlite3_column_count(statement.get());
    for (int i = 0; i < columnCount; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(statement.get(), i));
    QVector<QStringList> rows;
    int rc;
    // Every row is copied out, so the result stays usable after the statement is finalized. Any
    // end other than DONE, such as BUSY under Wait::Never, throws and drops the rows read so far.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        QStringList row;
        row.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            row << columnText(statement.get(), i);
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail();
    return QueryResult(std::move(columns), std::move(rows));
}

void Database::execute(const QString& sql, const QVariantList& values)
{
    // Counted before preparing, so a statement that fails counts too, and so do BEGIN, COMMIT and
    // ROLLBACK.
    ++m_writes;
    Statement statement = prepare(handle(), sql, values);
    if (!statement)
        fail();
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        fail();
}

bool Database::hasTable(const QString& name, Wait wait)
{
    // The name is matched without regard to case, as SQLite matches table names; the caller's wait
    // is passed on to the query.
    return !query(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {name}, wait)
                .atEnd();
}

void Database::transaction(const std::function<void()>& work)
{
    // BEGIN and COMMIT go through execute and count as writes. Any exception, not only
    // DatabaseError, leads to a rollback and is then rethrown unchanged.
    execute(QStringLiteral("BEGIN"));
    try {
        work();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            // A failing ROLLBACK is dropped so that the work's own exception is the one the caller
            // gets.
            execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // SQLite already undid it all (some failures end the transaction themselves)
        }
        throw;
    }
}
