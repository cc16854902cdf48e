#pragma once

#include <QColor>
#include <QImage>

// The one outline every clock face is drawn in: a disc around the hands'
// pivot. The window's shape is cut once at start-up and kept when the skin
// changes, so any face must fit the outline of any other exactly.
// Shared by the clock window and the build-time artwork tool.
namespace SkinOutline {
// Whether the pixel at x, y of the picture area belongs to the outline.
bool covers(int x, int y);
// A face drawn smoothly on a transparent picture-area-sized image, cut to the
// outline: every pixel inside is opaque (edges laid over the rim colour) and
// never the picture area's background colour, every pixel outside is transparent.
QImage cut(const QImage& smooth, QColor rim);
// The plain face shown when a skin's picture cannot be read.
QImage plainFace();
} // namespace SkinOutline
