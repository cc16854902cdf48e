#include "SettingsOpener.h"

#include "SettingsWindow.h"
#include "widgets/WindowKeeper.h"

void SettingsOpener::open(bool modal)
{
    if (m_open) {
        // Also when minimised or behind other windows, and with its password prompt on top.
        WindowKeeper::bringBack(m_open);
        return;
    }
    // Created on every opening and destroyed on closing, so each opening loads it afresh.
    m_open = new SettingsWindow(m_services, m_owner, m_keepOnTop);
    m_open->setAttribute(Qt::WA_DeleteOnClose);
    // Escape or a gate that refused also ends it, not only the close box.
    QObject::connect(m_open, &QDialog::finished, m_open, &QObject::deleteLater);
    if (modal) {
        m_open->exec();
    } else {
        m_open->show();
    }
}
