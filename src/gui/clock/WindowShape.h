#pragma once

#include <QImage>
#include <QRegion>

// The window's outline, cut from its picture: every pixel that differs from
// the picture's top-left pixel stays, scanned row by row into runs.
namespace WindowShape {
QRegion fromPicture(const QImage& picture, int width, int height);
// A twips size in pixels, a half rounded to the even neighbour.
int pixelsRoundedToEven(double twips, double twipsPerPixel);
} // namespace WindowShape
