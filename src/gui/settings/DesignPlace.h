#pragma once

#include "widgets/DesignFont.h"
#include "widgets/Twips.h"

#include <QRect>
#include <QString>

// A control's place as the window was drawn: twips at 15 to the pixel.
inline QRect designPlace(double left, double top, double width, double height)
{
    return Twips::design().rectToPixels(left, top, width, height);
}

// Style-sheet rule giving a frame and everything in it the design's font
// ("MS Sans Serif" 8.25 point or its stand-in). Widgets under a style sheet
// do not take their parent's font from setFont().
inline QString designFontRule()
{
    const QFont font = designFont(QStringLiteral("MS Sans Serif"), 8.25);
    return QStringLiteral("* { font-family: \"%1\"; font-size: %2pt; }").arg(font.family()).arg(font.pointSizeF());
}
