#pragma once

#include "DatabaseError.h"

#include <QString>

#include <sqlite3.h>

#include <memory>

// RAII for SQLite's raw handles, and the few steps every file of the store
// that talks to SQLite directly repeats. Private to the store.
namespace Sqlite {

struct ConnectionCloser
{
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws the connection's last failure.
[[noreturn]] inline void fail(sqlite3* handle)
{
    throw DatabaseError(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
}

// Prepares one statement; throws when SQLite refuses it.
inline Statement prepare(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(handle);
    return Statement(raw);
}

// A column as UTF-8 text: names from the schema, answers of a pragma.
inline QString text(sqlite3_stmt* statement, int column)
{
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace Sqlite
