#pragma once

#include "ClockHands.h"

#include <QImage>
#include <QWidget>

// The clock's picture area (pic): the skin drawn once on a fixed background
// colour (kept as an image, from which the window's outline is cut), with
// the hands drawn over it.
class ClockPicture : public QWidget
{
    Q_OBJECT
public:
    ClockPicture(const ClockHands& hands, double twipsPerPixel, QSize size, QWidget* parent = nullptr);

    // Draws the picture from the top-left corner; a null image (a picture that
    // could not be read) draws the plain face instead, so the clock stays in sight.
    void setPicture(const QImage& picture);
    // The drawn image: background plus picture, without hands or labels.
    const QImage& drawnImage() const { return m_drawn; }
    // False while the plain face stands in for an unreadable picture.
    bool hasPicture() const { return m_hasPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ClockHands& m_hands;
    double m_twipsPerPixel;
    QImage m_drawn;
    bool m_hasPicture = false;
};
