#pragma once

#include "shell/Twips.h"

#include <QRect>

// A control's place as the window was drawn: twips at 15 to the pixel.
inline QRect designPlace(double left, double top, double width, double height)
{
    const Twips design(15);
    return QRect(design.toPixels(left, top), design.sizeToPixels(width, height));
}
