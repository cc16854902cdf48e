#pragma once

#include <QGroupBox>

#include <functional>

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

    // Where "&Cetak" learns which timetable to print (the one chosen in the schedule tab); REGULER when unset.
    void setPrintedTimetable(std::function<QString()> timetable) { m_printedTimetable = std::move(timetable); }

private:
    void printSchedule();
    void backup();
    void restore();

    Services& m_services;
    std::function<QString()> m_printedTimetable;
    QPushButton* m_printButton;
    QPushButton* m_backupButton;
    QPushButton* m_restoreButton;
};
