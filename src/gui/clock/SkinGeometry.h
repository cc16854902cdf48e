#pragma once

#include <QColor>

// The clock face's drawing geometry, shared by the clock window and the
// artwork generator: the skins are drawn for exactly this layout.
namespace SkinGeometry {
// The picture area, pixels.
inline constexpr int kPictureWidth = 83;
inline constexpr int kPictureHeight = 85;
// The hands' common pivot, pixels.
inline constexpr int kPivotX = 42;
inline constexpr int kPivotY = 42;
// Background of the picture area: shows through transparent icon pixels and
// is then cut away with them. No skin uses this exact colour.
inline constexpr QColor kPictureBackground{212, 208, 200};
} // namespace SkinGeometry
