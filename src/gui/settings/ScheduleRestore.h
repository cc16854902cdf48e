#pragma once

#include "StagedCopy.h"

#include <QString>

#include <functional>

struct Services;

// "&Restore": puts a backup in the schedule's place and ends the program,
// which the user starts again. Only a schedule file is taken; it replaces
// the schedule in one step, and the replaced schedule stays beside it.
class ScheduleRestore
{
public:
    // The swap's last step, which puts the staged copy in the schedule's
    // place; a test puts a failing one here, as a full or broken disk would.
    using Commit = std::function<void(StagedCopy&)>;

    explicit ScheduleRestore(Services& services, Commit commit = &StagedCopy::commit)
        : m_services(services), m_commit(std::move(commit))
    {
    }

    void run();

    static QString doneText() { return QStringLiteral("Restore data berhasil,\r\nSilahkan restart aplikasi Lakri"); }
    static QString refusedText(const QString& fileName);

private:
    // Copies chosen beside the schedule, checks the copy, keeps the schedule
    // under a dated name and puts the copy in its place. Throws DatabaseError;
    // nothing is replaced unless it returns.
    void replaceSchedule(const QString& chosen);

    Services& m_services;
    Commit m_commit;
};
