#include "ClockWindow.h"

#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "shell/Twips.h"

#include <QLocale>
#include <QScreen>
#include <QWindow>

ClockWindow::ClockWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lakri"));
    const Twips twips = Twips::forScreen(screen());
    resize(twips.sizeToPixels(kDesignWidth, kDesignHeight));
    move(twips.toPixels(kDesignLeft, kDesignTop));
    placeFromSettings();
}

void ClockWindow::placeFromSettings()
{
    // Positions are stored as decimal text in twips; a value that is not a
    // number leaves the window where it is. QLocale::c(): the store always
    // uses a decimal point, whatever the user's locale.
    const Twips twips = Twips::forScreen(screen());
    bool ok = false;
    const double x = QLocale::c().toDouble(m_services.settings.read(SettingsKeys::X), &ok);
    if (ok)
        move(twips.toPixels(x), y());
    const double y = QLocale::c().toDouble(m_services.settings.read(SettingsKeys::Y), &ok);
    if (ok)
        move(pos().x(), twips.toPixels(y));
}

void ClockWindow::bringToFront()
{
    // A window unmapped behind Qt's back still counts as visible to Qt; hide it
    // first so that showing maps it again.
    if (isVisible() && windowHandle() && !windowHandle()->isExposed())
        hide();
    showNormal();
    raise();
    activateWindow();
}
