/*
 * Converts design sizes to pixels and turns the drawn picture into the window's mask. fromPicture
 * takes the top-left pixel as the key colour and adds, row by row, one rectangle one pixel high
 * for each run of differing pixels.
 */
#include "WindowShape.h"

#include <cfenv>
#include <cmath>

namespace WindowShape {

int pixelsRoundedToEven(double twips, double twipsPerPixel)
{
    const int previous = std::fegetround();
    // The rounding mode is process-wide, so it is set to nearest here and restored afterwards:
    // 82.5 gives 82, and 83.5 gives 84.
    std::fesetround(FE_TONEAREST);
    const int pixels = int(std::nearbyint(twips / twipsPerPixel));
    std::fesetround(previous);
    return pixels;
}

QRegion fromPicture(const QImage& picture, int width, int height)
{
    QRegion shape;
    if (picture.isNull())
        return shape;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, 0);
    // Pixels outside the picture count as key-coloured.
    const auto differs = [&](int x, int y) {
        return x < image.width() && y < image.height() && image.pixel(x, y) != key;
    };
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            while (x < width && !differs(x, y))
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && differs(x, y))
                ++x;
            shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

} // namespace WindowShape
