/*
 * Keeps the clock's skin as a ready-drawn image and paints the hands over it on every repaint.
 * setPicture composes background and skin into m_drawn once, and paintEvent only copies that image
 * and draws each hand of the shared ClockHands, which must outlive this widget.
 */
#include "ClockPicture.h"

#include "SkinGeometry.h"
#include "SkinOutline.h"

#include <QPainter>

ClockPicture::ClockPicture(const ClockHands& hands, double twipsPerPixel, QSize size, QWidget* parent)
    : QWidget(parent), m_hands(hands), m_twipsPerPixel(twipsPerPixel)
{
    setObjectName(QStringLiteral("pic"));
    setFixedSize(size);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPicture({});
}

void ClockPicture::setPicture(const QImage& picture)
{
    m_drawn = QImage(size(), QImage::Format_RGB32);
    m_drawn.fill(SkinGeometry::kPictureBackground);
    m_hasPicture = !picture.isNull();
    QPainter painter(&m_drawn);
    painter.drawImage(0, 0, m_hasPicture ? picture : SkinOutline::plainFace());
    painter.end();
    update();
}

void ClockPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const HandLine& hand : m_hands.lines()) {
        painter.setPen(QPen(hand.colour, hand.widthPixels, Qt::SolidLine, Qt::RoundCap));
        // Hands are in twips, so dividing by m_twipsPerPixel gives pixels: at 15 twips per pixel
        // the pivot 630, 630 lands at 42, 42.
        painter.drawLine(QPointF(hand.x1, hand.y1) / m_twipsPerPixel, QPointF(hand.x2, hand.y2) / m_twipsPerPixel);
    }
}
