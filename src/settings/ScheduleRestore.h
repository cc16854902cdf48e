#pragma once

#include <QString>

struct Services;

// "&Restore": puts a backup in the schedule's place and ends the program,
// which the user starts again. Only a schedule file is taken; it replaces
// the schedule in one step, and the replaced schedule stays beside it.
class ScheduleRestore
{
public:
    explicit ScheduleRestore(Services& services) : m_services(services) {}

    void run();

    static QString doneText() { return QStringLiteral("Restore data berhasil,\r\nSilahkan restart aplikasi Lakri"); }
    static QString refusedText(const QString& fileName);

private:
    // Opens the connection again on the schedule file, whichever it now is.
    void reopen();

    Services& m_services;
};
