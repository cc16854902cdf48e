#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QWidget>

// The places of the settings window's tabs and frames. The schedule editor,
// the options and backup/restore/print land in these classes with their own
// work; until then each holds only what already acts.

// Tab "Jadwal": the day filter, the schedule list and its editors.
class ScheduleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTab(QWidget* parent = nullptr);
};

// Frame "Pengaturan" (FrSetting) on the options tab.
class OptionsFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit OptionsFrame(QWidget* parent = nullptr);
    // "Aktifkan password administrator": ticked by the password gate. Its own
    // reaction (asking for a new password) comes with the options.
    QCheckBox* check3() const { return m_check3; }

private:
    QCheckBox* m_check3;
};

// Frame "Cetak / Backup / Restore" (FrBackup) on the options tab.
class BackupFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit BackupFrame(QWidget* parent = nullptr);
};
