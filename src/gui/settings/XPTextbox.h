#pragma once

#include <QWidget>

class QPlainTextEdit;

// A text field with a flat frame of its own: a one-pixel dark blue border
// with rounded corners drawn pixel by pixel, the field inset 3 px left and
// 2 px top. Used for the help text: read-only, multi-line, vertical scroll bar.
class XPTextbox : public QWidget
{
    Q_OBJECT
public:
    explicit XPTextbox(QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text exactly as set (line ends CR LF).
    QString text() const { return m_text; }
    QPlainTextEdit* field() const { return m_field; }

    static constexpr QRgb kFrame = qRgb(0, 60, 116);
    static constexpr QRgb kCornerEdge = qRgb(122, 149, 168);
    static constexpr QRgb kCornerInside = qRgb(37, 87, 131);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* m_field;
    QString m_text;
};
