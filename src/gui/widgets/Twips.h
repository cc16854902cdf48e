#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

class QScreen;

// Window places and sizes are kept in twips (1440 to the inch) and turned
// into pixels with the screen's real resolution.
class Twips
{
public:
    explicit Twips(double twipsPerPixel) : m_perPixel(twipsPerPixel) {}
    static Twips forScreen(const QScreen* screen); // 1440 / logical dpi; 15 without a screen

    double perPixel() const { return m_perPixel; }
    int toPixels(double twips) const { return qRound(twips / m_perPixel); }
    double fromPixels(int pixels) const { return pixels * m_perPixel; }
    QPoint toPixels(double x, double y) const { return {toPixels(x), toPixels(y)}; }
    QSize sizeToPixels(double width, double height) const { return {toPixels(width), toPixels(height)}; }
    QRect rectToPixels(double left, double top, double width, double height) const
    {
        return {toPixels(left, top), sizeToPixels(width, height)};
    }
    // Controls of dialogs are placed as they were drawn: at 15 twips to the pixel.
    static Twips design() { return Twips(15); }

private:
    double m_perPixel;
};
