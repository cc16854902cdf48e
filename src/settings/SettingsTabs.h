#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QWidget>

// The places of the settings window's frames on the options tab. The options
// and backup/restore/print land in these classes with their own work; until
// then each holds only what already acts. (The schedule tab lives in editor/.)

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
