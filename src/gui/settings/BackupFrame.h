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

    QPushButton* printButton() const { return m_printButton; }     // "&Cetak"
    QPushButton* backupButton() const { return m_backupButton; }   // "&Backup"
    QPushButton* restoreButton() const { return m_restoreButton; } // "&Restore"

private:
    void printSchedule();
    void backup();
    void restore();

    Services& m_services;
    QPushButton* m_printButton;
    QPushButton* m_backupButton;
    QPushButton* m_restoreButton;
};
