#pragma once

#include <QString>

struct FileRequest;
struct Services;

// "&Backup": a copy of the whole schedule file under a name the user
// chooses. The copy is taken through SQLite while the bells go on reading,
// replaces an existing file only after asking, and is reported as done only
// when it was written.
class ScheduleBackup
{
public:
    explicit ScheduleBackup(Services& services) : m_services(services) {}

    void run();

    static QString doneText() { return QStringLiteral("Backup data berhasil !"); }
    // The file dialog of backup and restore: the program's Backup folder, *.db3.
    static FileRequest dialog(Services& services, bool save);

private:
    Services& m_services;
};
