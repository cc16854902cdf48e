#pragma once

#include "QueryResult.h"

#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;

// The one connection to the schedule file. Values are always bound as
// parameters, never spliced into the statement text. Every failure throws
// DatabaseError.
class Database
{
public:
    // Opens an existing SQLite file for reading and writing; never creates one.
    // Also fails when the file is not a schedule database (no table Data).
    static std::unique_ptr<Database> openExisting(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Another program holding the file's lock for a moment (a copy tool, an
    // sqlite3 shell) is waited for this long before a statement gives up with
    // "database is locked".
    static constexpr int kBusyTimeoutMs = 300;

    QueryResult query(const QString& sql, const QVariantList& values = {});
    void execute(const QString& sql, const QVariantList& values = {});

private:
    explicit Database(sqlite3* handle);
    [[noreturn]] void fail() const;

    sqlite3* m_handle;
};
