/*
 * Builds the options tab's two frames with their object names. The options frame holds only its
 * password checkbox, placed by hand and disabled.
 */
#include "SettingsTabs.h"

OptionsFrame::OptionsFrame(QWidget* parent)
    : QGroupBox(QStringLiteral("Pengaturan"), parent), m_check3(new QCheckBox(QStringLiteral("Aktifkan password administrator"), this))
{
    setObjectName(QStringLiteral("FrSetting"));
    m_check3->setObjectName(QStringLiteral("Check3"));
    m_check3->move(16, 24);
    // No layout places the checkbox, so it is sized to its own text.
    m_check3->adjustSize();
    m_check3->setEnabled(false); // switched by the gate only, until the options' reactions exist
}

BackupFrame::BackupFrame(QWidget* parent) : QGroupBox(QStringLiteral("Cetak / Backup / Restore"), parent)
{
    setObjectName(QStringLiteral("FrBackup"));
}
