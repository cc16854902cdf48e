#include "XPTextbox.h"

#include <QPainter>
#include <QPlainTextEdit>

XPTextbox::XPTextbox(QWidget* parent) : QWidget(parent), m_field(new QPlainTextEdit(this))
{
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setReadOnly(true);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusProxy(m_field);
}

void XPTextbox::setText(const QString& text)
{
    m_text = text;
    // The field shows lines; CR LF is one line break there.
    m_field->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void XPTextbox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_field->setGeometry(3, 2, width() - 6, height() - 4);
    // Rounded corners: the corner pixels themselves are not part of the control.
    QRegion shape(rect());
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(width() - 1, 0), QPoint(0, height() - 1), QPoint(width() - 1, height() - 1)})
        shape -= QRegion(corner.x(), corner.y(), 1, 1);
    setMask(shape);
}

void XPTextbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int right = width() - 1, bottom = height() - 1;
    painter.setPen(QColor(kFrame));
    painter.drawRect(0, 0, right, bottom);
    // Each corner: the two pixels beside it along the edges lighter, the one inside darker.
    const struct
    {
        QPoint corner, inward;
    } corners[] = {{{0, 0}, {1, 1}}, {{right, 0}, {-1, 1}}, {{0, bottom}, {1, -1}}, {{right, bottom}, {-1, -1}}};
    for (const auto& c : corners) {
        painter.setPen(QColor(kCornerEdge));
        painter.drawPoint(c.corner + QPoint(c.inward.x(), 0));
        painter.drawPoint(c.corner + QPoint(0, c.inward.y()));
        painter.setPen(QColor(kCornerInside));
        painter.drawPoint(c.corner + c.inward);
    }
}
