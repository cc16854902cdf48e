#include "Twips.h"

#include <QScreen>

// Twips per pixel come from the screen's logical dpi, with 15 (96 dpi) when there is no screen or
// it reports no dpi.
Twips Twips::forScreen(const QScreen* screen)
{
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    return Twips(dpi > 0 ? 1440.0 / dpi : 15.0);
}
