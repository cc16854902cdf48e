#pragma once

#include <QGroupBox>

class QPushButton;
struct Services;

// Frame "Cetak / Backup / Restore" (FrBackup): the printed timetable and the
// backup and restore of the whole schedule.
class BackupFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit BackupFrame(Services& services, QWidget* parent = nullptr);

    QPushButton* command14() const { return m_command14; } // "&Cetak"
    QPushButton* command11() const { return m_command11; } // "&Backup"
    QPushButton* command12() const { return m_command12; } // "&Restore"

private:
    void printSchedule();
    void backup();
    void restore();

    Services& m_services;
    QPushButton* m_command14;
    QPushButton* m_command11;
    QPushButton* m_command12;
};
