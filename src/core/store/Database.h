#pragma once

#include "QueryResult.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;

// The one connection to the schedule file. Values are always bound as
// parameters, never spliced into the statement text. Every failure throws
// DatabaseError.
class Database
{
public:
    // Opens an existing SQLite file for reading and writing; never creates one.
    // Also fails when the file is not a schedule database (ScheduleShape).
    static std::unique_ptr<Database> openExisting(const QString& path);
    // The same, for reading only: nothing run on it can change the file.
    static std::unique_ptr<Database> openReadOnly(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Another program holding the file's lock for a moment (a copy tool, an
    // sqlite3 shell) is waited for this long before a statement gives up with
    // "database is locked".
    static constexpr int kBusyTimeoutMs = 300;
    // The bell's reads wait for nobody: a file locked at that moment fails at
    // once and is tried again at the next second.
    enum class Wait
    {
        Briefly,
        Never
    };

    QueryResult query(const QString& sql, const QVariantList& values = {}, Wait wait = Wait::Briefly);
    void execute(const QString& sql, const QVariantList& values = {});
    // Whether the file holds a table of this name (a file of an older version lacks some).
    bool hasTable(const QString& name, Wait wait = Wait::Briefly);
    // Runs the work as one transaction: all of it reaches the file, or, when it
    // throws, none of it (and the failure is thrown on).
    void transaction(const std::function<void()>& work);

    // Opens the same path afresh under this object, so statements callers
    // hold keep working on the new file. When that fails the object stays
    // closed: every query throws the reason until a reopen succeeds.
    // Throws DatabaseError.
    void reopen(Wait wait = Wait::Briefly);
    QString path() const { return m_path; }
    // A transaction is open: the file must not be swapped under it.
    bool inTransaction() const;
    // How many statements that may change the file this object has run, across reopens.
    quint64 writes() const { return m_writes; }

private:
    Database(QString path, int flags);
    static std::unique_ptr<Database> open(const QString& path, int flags);
    static sqlite3* openHandle(const QString& path, int flags, Wait wait);
    [[noreturn]] void fail() const;
    sqlite3* handle() const;

    QString m_path;
    int m_flags;
    sqlite3* m_handle = nullptr;
    quint64 m_writes = 0;
    int m_closedNumber = 0;
    QString m_closedReason;
};
