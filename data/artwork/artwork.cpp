// Build-time tool: draws the program's artwork into <program folder>/Skins.
// Usage: lakri-artwork <Skins folder>
//
// Clock skins are cut to their outline by colour: every pixel equal to the
// top-left pixel goes. The window keeps the outline cut at start-up when the
// skin changes, so all three faces are drawn inside one common outline
// (SkinOutline) with a hard edge: a pixel is either fully part of the face or
// exactly the key colour.
#include "clock/SkinGeometry.h"
#include "clock/SkinOutline.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// Antialiased drawing on a transparent premultiplied canvas: the clock faces pass the result on to
// SkinOutline::cut, while the icons are saved with these soft alpha edges.
QImage drawSmooth(QSize size, const Draw& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
    // Painting is ended before the image leaves the function, so the returned image holds every
    // stroke.
    painter.end();
    return image;
}

// An opaque bitmap: the outlined picture on a solid key colour.
QImage onKeyColour(const QImage& outlined, QColor key)
{
    // Format_RGB32 has no alpha, so after the fill every pixel is the key colour; drawImage then
    // blends the outlined picture over it, and any pixel it leaves transparent stays exactly the
    // key.
    QImage image(outlined.size(), QImage::Format_RGB32);
    image.fill(key);
    QPainter painter(&image);
    painter.drawImage(0, 0, outlined);
    return image;
}

// The extra half pixel puts the centre in the middle of the pivot pixel, so circles drawn around
// it are symmetric about that pixel rather than about its top-left corner.
const QPointF kCentre(SkinGeometry::kPivotX + 0.5, SkinGeometry::kPivotY + 0.5);
const QSize kFace(SkinGeometry::kPictureWidth, SkinGeometry::kPictureHeight);

QFont font(double pixels, bool bold = true)
{
    // The size is truncated to whole pixels: 5.5 becomes 5.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pixels));
    f.setBold(bold);
    return f;
}

// Sixty marks at 6° steps, measured clockwise from 12 with x = sin and y = -cos because y grows
// downward: i = 15 gives 90°, a point to the right of the centre. Every fifth mark is an hour
// mark, 5 px long and 1.8 px wide; the rest are 2.2 px long and 0.9 px wide, all ending at outer.
void ticks(QPainter& p, double outer, QColor hour, QColor minute)
{
    for (int i = 0; i < 60; ++i) {
        const double angle = qDegreesToRadians(i * 6.0);
        const bool isHour = i % 5 == 0;
        const double inner = outer - (isHour ? 5.0 : 2.2);
        p.setPen(QPen(isHour ? hour : minute, isHour ? 1.8 : 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(kCentre + QPointF(qSin(angle) * inner, -qCos(angle) * inner),
                   kCentre + QPointF(qSin(angle) * outer, -qCos(angle) * outer));
    }
}

void numerals(QPainter& p, double radius, QColor colour, double size)
{
    p.setPen(colour);
    p.setFont(font(size));
    // Only the four quarter numerals are drawn, each centred in a 16×12 box whose middle lies on
    // the given radius, with the same angle convention as ticks.
    const struct
    {
        const char* text;
        double angle;
    } marks[] = {{"12", 0}, {"3", 90}, {"6", 180}, {"9", 270}};
    for (const auto& mark : marks) {
        const double a = qDegreesToRadians(mark.angle);
        const QPointF at = kCentre + QPointF(qSin(a) * radius, -qCos(a) * radius);
        p.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, QString::fromLatin1(mark.text));
    }
}

// Highlight over the upper half of the dial: the ellipse runs from 0.96·radius above the centre
// down to 0.01·radius above it (radius 35: from 33.6 to 0.35 px above, 54.6 px wide), and fades
// from white at alpha 170 at the top to transparent at the centre line.
void gloss(QPainter& p, double radius)
{
    QLinearGradient shine(kCentre.x(), kCentre.y() - radius, kCentre.x(), kCentre.y());
    shine.setColorAt(0, QColor(255, 255, 255, 170));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QRectF(kCentre.x() - radius * 0.78, kCentre.y() - radius * 0.96, radius * 1.56, radius * 0.95));
}

QImage aqua()
{
    // The bezel at radius 40.5 is the largest circle drawn, and the colour handed to
    // SkinOutline::cut is the outer stop of its gradient.
    return SkinOutline::cut(drawSmooth(kFace,
                                       [](QPainter& p) {
                                           // Moving the gradient's centre up and to the left puts
                                           // the bright spot of the bezel in its upper-left part.
                                           QRadialGradient bezel(kCentre - QPointF(10, 12), 52);
                                           bezel.setColorAt(0, QColor(120, 190, 235));
                                           bezel.setColorAt(0.6, QColor(25, 95, 160));
                                           bezel.setColorAt(1, QColor(10, 45, 95));
                                           p.setPen(Qt::NoPen);
                                           p.setBrush(bezel);
                                           p.drawEllipse(kCentre, 40.5, 40.5);

                                           QRadialGradient dial(kCentre - QPointF(0, 8), 44);
                                           dial.setColorAt(0, QColor(250, 253, 255));
                                           dial.setColorAt(0.55, QColor(196, 232, 250));
                                           dial.setColorAt(1, QColor(95, 175, 228));
                                           p.setBrush(dial);
                                           p.drawEllipse(kCentre, 36, 36);

                                           ticks(p, 34.5, QColor(16, 60, 110), QColor(60, 120, 170));
                                           numerals(p, 25.5, QColor(16, 60, 110), 8);
                                           gloss(p, 35);
                                       }),
                            QColor(10, 45, 95));
}

QImage matrix()
{
    return SkinOutline::cut(drawSmooth(kFace,
                                       [](QPainter& p) {
                                           p.setPen(Qt::NoPen);
                                           p.setBrush(QColor(4, 10, 4));
                                           p.drawEllipse(kCentre, 40.5, 40.5);
                                           p.setPen(QPen(QColor(0, 255, 65), 1.2));
                                           p.setBrush(Qt::NoBrush);
                                           // A 1.2 px green ring drawn without fill just inside
                                           // the dark outer disc.
                                           p.drawEllipse(kCentre, 38.2, 38.2);

                                           QRadialGradient dial(kCentre - QPointF(0, 6), 42);
                                           dial.setColorAt(0, QColor(150, 255, 160));
                                           dial.setColorAt(0.6, QColor(40, 215, 85));
                                           dial.setColorAt(1, QColor(8, 120, 40));
                                           p.setPen(Qt::NoPen);
                                           p.setBrush(dial);
                                           p.drawEllipse(kCentre, 36, 36);

                                           // Faint falling code behind the markings.
                                           p.save();
                                           // The clip keeps the characters inside radius 35,
                                           // within the dial's 36; save and restore remove the
                                           // clip and the small font again before the ticks and
                                           // numerals are drawn.
                                           QPainterPath clip;
                                           clip.addEllipse(kCentre, 35, 35);
                                           p.setClipPath(clip);
                                           p.setFont(font(6, false));
                                           // A fixed seed with a linear congruential step makes
                                           // the pattern the same on every run. Each cell skips
                                           // when bits from 16 up give a remainder of 0 mod 3
                                           // (about one cell in three); bits from 8 up set the
                                           // alpha between 40 and 89, and bit 20 chooses '1' or
                                           // '0'.
                                           quint32 seed = 2718;
                                           for (int column = 0; column < 12; ++column) {
                                               for (int row = 0; row < 12; ++row) {
                                                   seed = seed * 1103515245u + 12345u;
                                                   if ((seed >> 16) % 3 == 0)
                                                       continue;
                                                   p.setPen(QColor(0, 90, 20, 40 + int((seed >> 8) % 50)));
                                                   // Columns 6.5 px apart and rows 7 px apart, every
                                                   // column shifted down by 0, 2 or 4 px (column mod
                                                   // 3), so the rows do not line up across the dial.
                                                   p.drawText(
                                                       QPointF(6 + column * 6.5, 10 + row * 7 + (column % 3) * 2),
                                                       QString(QChar((seed >> 20) % 2 ? u'1' : u'0')));
                                               }
                                           }
                                           p.restore();

                                           ticks(p, 34.5, QColor(0, 40, 10), QColor(0, 80, 20));
                                           numerals(p, 25.5, QColor(0, 40, 10), 8);
                                       }),
                            QColor(4, 10, 4));
}

// A round desk clock with a plain LCD window: the time and day labels are
// the only figures on it (lit segments of a fixed time would read as the time).
QImage digital()
{
    // This body at radius 41.5 is the largest circle drawn here, and the colour handed to
    // SkinOutline::cut is the dark bottom stop of the body gradient.
    const QImage outlined = SkinOutline::cut(
        drawSmooth(kFace,
                   [](QPainter& p) {
                       QLinearGradient body(0, 0, 0, kFace.height());
                       body.setColorAt(0, QColor(96, 100, 108));
                       body.setColorAt(0.5, QColor(44, 46, 52));
                       body.setColorAt(1, QColor(24, 25, 28));
                       p.setPen(Qt::NoPen);
                       p.setBrush(body);
                       p.drawEllipse(kCentre, 41.5, 41.5);
                       p.setPen(QPen(QColor(130, 134, 142), 1));
                       p.setBrush(Qt::NoBrush);
                       p.drawEllipse(kCentre, 37.5, 37.5);

                       p.setPen(QColor(190, 195, 205));
                       p.setFont(font(5.5));
                       p.drawText(QRectF(0, 11, 85, 8), Qt::AlignCenter, QStringLiteral("D I G I T A L"));

                       // The LCD window spans x 12 to 73 and y 21 to 64 and stays empty; the two
                       // labels sit in 8 px bands above it (y 11) and below it (y 66).
                       const QRectF lcd(12, 21, 61, 43);
                       QLinearGradient glass(0, lcd.top(), 0, lcd.bottom());
                       glass.setColorAt(0, QColor(200, 214, 178));
                       glass.setColorAt(1, QColor(160, 182, 140));
                       p.setPen(QPen(QColor(20, 22, 20), 1.5));
                       p.setBrush(glass);
                       p.drawRoundedRect(lcd, 5, 5);

                       p.setFont(font(5.5));
                       p.setPen(QColor(190, 195, 205));
                       p.drawText(QRectF(0, 66, 85, 8), Qt::AlignCenter, QStringLiteral("LAKRI"));
                   }),
        QColor(24, 25, 28));
    // Unlike the two icon faces, this face is flattened onto magenta and written as an opaque BMP.
    return onKeyColour(outlined, QColor(255, 0, 255));
}

// The program's icon: a brass school bell on a blue tile.
QImage bellIcon(int size)
{
    // Drawing happens in a 64-unit space scaled to the requested size, so the 64 px and 48 px
    // icons share one shape; for 48 the scale is 0.75.
    return drawSmooth(QSize(size, size), [size](QPainter& p) {
        p.scale(size / 64.0, size / 64.0);
        QLinearGradient tile(0, 0, 0, 64);
        tile.setColorAt(0, QColor(60, 150, 220));
        tile.setColorAt(1, QColor(18, 70, 140));
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

        QPainterPath bell;
        // The outline is mirror-symmetric about x = 32: crown at y 11, flaring to a flat mouth
        // from x 11 to 53 at y 47.
        bell.moveTo(32, 11);
        bell.cubicTo(19, 11, 17, 24, 17, 33);
        bell.cubicTo(17, 40, 13, 44, 11, 47);
        bell.lineTo(53, 47);
        bell.cubicTo(51, 44, 47, 40, 47, 33);
        bell.cubicTo(47, 24, 45, 11, 32, 11);
        QLinearGradient brass(16, 0, 48, 0);
        brass.setColorAt(0, QColor(200, 140, 20));
        brass.setColorAt(0.4, QColor(255, 222, 110));
        brass.setColorAt(1, QColor(190, 120, 10));
        p.setBrush(brass);
        p.setPen(QPen(QColor(110, 70, 0), 1.5));
        p.drawPath(bell);
        // The clapper at y 51 below the mouth and the knob at y 9 above the crown share this dark
        // brass fill and the outline pen.
        p.setBrush(QColor(120, 75, 0));
        p.drawEllipse(QPointF(32, 51), 5, 5);
        p.drawEllipse(QPointF(32, 9), 3, 3);
    });
}

// Small tab icons, drawn at 32 px and shrunk for the 16 px version.
QImage calendarIcon()
{
    return drawSmooth(QSize(32, 32), [](QPainter& p) {
        p.setPen(QPen(QColor(40, 60, 90), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
        p.setBrush(QColor(210, 40, 40));
        p.drawRoundedRect(QRectF(3, 5, 26, 7), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 60, 90));
        // Three rows of four day cells below the red header band.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                p.drawRect(QRectF(6 + column * 6, 15 + row * 4.5, 3.5, 3));
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(8, 2, 3, 6), 1, 1);
        p.drawRoundedRect(QRectF(21, 2, 3, 6), 1, 1);
    });
}

QImage gearIcon()
{
    return drawSmooth(QSize(32, 32), [](QPainter& p) {
        QPainterPath gear;
        const QPointF c(16, 16);
        // Sixteen corners every 22.5°, alternating between radius 14.5 and 11, give eight teeth;
        // even i lands on the outer radius.
        for (int i = 0; i < 16; ++i) {
            const double a = qDegreesToRadians(i * 22.5);
            const double r = i % 2 ? 11.0 : 14.5;
            const QPointF pt = c + QPointF(qCos(a) * r, qSin(a) * r);
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 4.5, 4.5);
        QLinearGradient steel(0, 0, 0, 32);
        steel.setColorAt(0, QColor(170, 180, 195));
        steel.setColorAt(1, QColor(85, 95, 115));
        p.setPen(QPen(QColor(45, 50, 60), 1.2));
        p.setBrush(steel);
        // Subtracting the hole leaves the centre transparent instead of filling it with steel.
        p.drawPath(gear.subtracted(hole));
    });
}

QImage helpIcon()
{
    return drawSmooth(QSize(32, 32), [](QPainter& p) {
        QRadialGradient blue(QPointF(12, 10), 22);
        blue.setColorAt(0, QColor(110, 180, 250));
        blue.setColorAt(1, QColor(20, 80, 170));
        p.setPen(QPen(QColor(15, 50, 110), 1.2));
        p.setBrush(blue);
        p.drawEllipse(QPointF(16, 16), 14, 14);
        p.setPen(Qt::white);
        p.setFont(font(20));
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    });
}

// Prints the writer's error and returns false when the file cannot be written in the given format.
bool save(const QImage& image, const QString& path, const char* format)
{
    QImageWriter writer(path, format);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QGuiApplication is built, so the tool runs without
    // a display, and fonts and painting still work.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program's name and a single Skins folder are required; anything else exits with 2 before
    // any file is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Skins folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Shrinks a 32 px tab icon to 16 px with smooth filtering; the aspect ratio can be ignored
    // because every source is square.
    const auto tab = [](const QImage& big) {
        return big.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The && chain stops at the first failed write, so later files are not written and the tool
    // exits with 1.
    bool ok = save(aqua(), out.filePath(QStringLiteral("aqua.ico")), "ico") &&
              save(matrix(), out.filePath(QStringLiteral("matrix.ico")), "ico") &&
              save(digital(), out.filePath(QStringLiteral("DCClock.bmp")), "bmp") &&
              save(bellIcon(64), out.filePath(QStringLiteral("lakri.png")), "png") &&
              save(tab(calendarIcon()), out.filePath(QStringLiteral("jadwal.ico")), "ico") &&
              save(tab(gearIcon()), out.filePath(QStringLiteral("atur.ico")), "ico") &&
              save(tab(helpIcon()), out.filePath(QStringLiteral("cara.ico")), "ico") &&
              save(bellIcon(48), out.filePath(QStringLiteral("image2.png")), "png");
    return ok ? 0 : 1;
}
