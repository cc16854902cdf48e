#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QScreen;

// Where a window can be reached: wholly inside the free area of one screen.
namespace ScreenPlace {
// The top-left corner for a window of the frame's size. Its own when the areas together hold
// the whole frame (one screen, or screens side by side); otherwise moved the shortest way into
// the nearest area (the one it overlaps most, else the one closest to its centre). A frame
// larger than that area keeps its top-left corner in it. No areas: where it is.
QPoint within(const QRect& frame, const QList<QRect>& areas);
// The free area of every screen now connected (without panels).
QList<QRect> screenAreas();
} // namespace ScreenPlace

// Says once, after the event loop has settled it, that a screen was added, removed,
// resized or had its free area changed.
class ScreenChanges final : public QObject
{
    Q_OBJECT
public:
    explicit ScreenChanges(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen* screen);
    void changedLater();

    bool m_pending = false;
};
