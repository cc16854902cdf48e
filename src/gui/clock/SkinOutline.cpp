/*
 * Defines the disc every clock face is cut to, and builds faces inside it. cut keeps only the
 * pixels that covers accepts, lays each over the rim colour so that it is opaque, and keeps it off
 * the background key. plainFace draws a rim, a white dial and twelve ticks, then passes them
 * through cut.
 */
#include "SkinOutline.h"

#include "SkinGeometry.h"

#include <QPainter>
#include <QtMath>

namespace SkinOutline {

namespace {
// Radius of the disc, pixels, around the pivot pixel's centre.
constexpr double kRadius = 40.5;
} // namespace

bool covers(int x, int y)
{
    if (x < 0 || y < 0 || x >= SkinGeometry::kPictureWidth || y >= SkinGeometry::kPictureHeight)
        return false;
    const double dx = x - SkinGeometry::kPivotX, dy = y - SkinGeometry::kPivotY;
    // Example: pixel 42, 1 is 41 from the pivot, and 1681 > 1640.25, so it lies outside. Pixel 42,
    // 2 is 40 away, and 1600 is within, so it lies inside.
    return dx * dx + dy * dy <= kRadius * kRadius;
}

QImage cut(const QImage& smooth, QColor rim)
{
    const QImage source = smooth.convertToFormat(QImage::Format_ARGB32);
    QImage image(SkinGeometry::kPictureWidth, SkinGeometry::kPictureHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb key = SkinGeometry::kPictureBackground.rgb() & 0xffffff;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!covers(x, y))
                continue;
            const QRgb pixel = source.valid(x, y) ? source.pixel(x, y) : qRgba(0, 0, 0, 0);
            const int alpha = qAlpha(pixel);
            // Straight alpha over the rim: a red of 255 at alpha 128 over a rim red of 70 gives
            // (255*128 + 70*127) / 255 = 162.
            const auto over = [alpha](int top, int bottom) { return (top * alpha + bottom * (255 - alpha)) / 255; };
            QRgb opaque =
                qRgb(over(qRed(pixel), rim.red()), over(qGreen(pixel), rim.green()), over(qBlue(pixel), rim.blue()));
            if ((opaque & 0xffffff) == key) // would be cut away as background
                opaque ^= 1;
            line[x] = opaque;
        }
    }
    return image;
}

QImage plainFace()
{
    QImage smooth(SkinGeometry::kPictureWidth, SkinGeometry::kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    smooth.fill(Qt::transparent);
    QPainter painter(&smooth);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(SkinGeometry::kPivotX + 0.5, SkinGeometry::kPivotY + 0.5);
    const QColor rim(70, 70, 70);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    painter.drawEllipse(centre, kRadius + 1, kRadius + 1);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, kRadius - 3, kRadius - 3);
    painter.setPen(QPen(rim, 2, Qt::SolidLine, Qt::RoundCap));
    for (int hour = 0; hour < 12; ++hour) {
        const double angle = qDegreesToRadians(hour * 30.0);
        const QPointF direction(qSin(angle), -qCos(angle));
        painter.drawLine(centre + direction * (kRadius - 9), centre + direction * (kRadius - 5));
    }
    painter.end();
    return cut(smooth, rim);
}

} // namespace SkinOutline
