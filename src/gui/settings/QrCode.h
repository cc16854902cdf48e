#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// A QR code's modules (libqrencode), to be drawn at any size.
class QrCode
{
public:
    // Nothing for a text libqrencode cannot encode (too long, out of memory).
    static std::optional<QrCode> encode(const QString& text);

    int size() const { return m_size; } // modules per side, without the quiet zone
    bool isDark(int x, int y) const { return m_dark[size_t(y) * size_t(m_size) + size_t(x)]; }

    // Draws the code with its quiet zone of four light modules into square,
    // whole pixels per module, centred.
    void paint(QPainter& painter, const QRect& square) const;
    // The code alone at modulePixels per module, quiet zone included (tests, screenshots).
    QImage image(int modulePixels) const;

    static constexpr int kQuietZone = 4;

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};

// Shows the QR code of a text (the page's address), square, in black on white;
// empty when there is no text or it cannot be encoded.
class QrCodeView : public QWidget
{
    Q_OBJECT
public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    bool hasCode() const { return m_code.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::optional<QrCode> m_code;
};
