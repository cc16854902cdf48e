/*
 * Encodes text with libqrencode into a square grid of dark and light modules and paints it. encode
 * copies the lowest bit of each module byte into m_dark, row by row. paint scales the grid to
 * whole pixels inside a four-module quiet zone, and image renders it at a fixed scale. QrCodeView
 * encodes again only when its text changes, and paints the code to fill the widget.
 */
#include "QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

std::optional<QrCode> QrCode::encode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Level M: a phone reads it from a screen at an angle, and a page address stays small.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!encoded)
        return std::nullopt;
    QrCode code;
    code.m_size = encoded->width;
    code.m_dark.resize(size_t(encoded->width) * size_t(encoded->width));
    for (size_t at = 0; at < code.m_dark.size(); ++at)
        code.m_dark[at] = (encoded->data[at] & 1) != 0; // the lowest bit: dark module
    return code;
}

void QrCode::paint(QPainter& painter, const QRect& square) const
{
    const int modules = m_size + 2 * kQuietZone;
    // Whole pixels per module: a module smeared over two pixels blurs the code for a camera.
    const int pixels = std::max(1, std::min(square.width(), square.height()) / modules);
    const int side = pixels * modules;
    const QPoint origin = square.center() - QPoint(side / 2, side / 2);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (isDark(x, y))
                painter.fillRect(origin.x() + (x + kQuietZone) * pixels, origin.y() + (y + kQuietZone) * pixels, pixels,
                                 pixels, Qt::black);
}

QImage QrCode::image(int modulePixels) const
{
    const int side = (m_size + 2 * kQuietZone) * modulePixels;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(painter, picture.rect());
    return picture;
}

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {}

void QrCodeView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Empty text clears the code instead of being encoded.
    m_code = text.isEmpty() ? std::nullopt : QrCode::encode(text);
    setToolTip(text);
    update();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    if (!m_code)
        return;
    QPainter painter(this);
    m_code->paint(painter, rect());
}
