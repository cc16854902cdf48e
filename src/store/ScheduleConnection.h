#pragma once

#include "Database.h"
#include "ScheduleStatements.h"

#include <memory>

// Holds the run's one connection to the schedule file, from start-up until
// the program ends or releases it.
class ScheduleConnection
{
public:
    ScheduleConnection() = default;

    // Opens the file; throws DatabaseError.
    void open(const QString& path) { m_database = Database::openExisting(path); }
    // Opens the file for reading only (a check beside the running program); throws DatabaseError.
    void openReadOnly(const QString& path) { m_database = Database::openReadOnly(path); }
    void release() { m_database.reset(); }
    bool isOpen() const { return m_database != nullptr; }

    // The statements on the open connection; throws DatabaseError when released.
    ScheduleStatements statements();

private:
    std::unique_ptr<Database> m_database;
};
