// Vemtra: checks, before Lakri is installed, that the regional setting is
// Indonesian, and opens the regional settings panel when it is not.
#include "LocaleWarning.h"
#include "RegionCountry.h"
#include "RegionPanel.h"
#include "VemtraWindow.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemtra"));
    QApplication::setQuitOnLastWindowClosed(false); // the window hides itself and ends by its counter

    MessageBoxLocaleWarning warning;
    DesktopRegionPanel panel;
    VemtraWindow window(RegionCountry::fromEnvironment(), warning, panel, [] { QCoreApplication::exit(0); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());

    window.load();
    if (window.hasEnded())
        return 0;
    window.show();
    return QApplication::exec();
}
