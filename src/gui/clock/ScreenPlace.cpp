#include "ScreenPlace.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace {
// How far a point is from an area, squared: 0 inside it.
qint64 distanceSquared(const QPoint& point, const QRect& area)
{
    const qint64 dx = point.x() < area.left() ? area.left() - point.x() : qMax(0, point.x() - area.right());
    const qint64 dy = point.y() < area.top() ? area.top() - point.y() : qMax(0, point.y() - area.bottom());
    return dx * dx + dy * dy;
}

qint64 overlap(const QRect& frame, const QRect& area)
{
    const QRect common = frame.intersected(area);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// One axis: the shortest move that brings [start, start + length) into [low, high); the low end first.
int into(int start, int length, int low, int high)
{
    return qMax(low, qMin(start, high - length));
}
} // namespace

namespace ScreenPlace {

QPoint within(const QRect& frame, const QList<QRect>& areas)
{
    // Fully visible, on one screen or across screens side by side: where it is.
    QRegion visible;
    for (const QRect& area : areas)
        visible += area;
    if (!visible.isEmpty() && QRegion(frame).subtracted(visible).isEmpty())
        return frame.topLeft();

    const QRect* nearest = nullptr;
    qint64 mostOverlap = 0;
    qint64 closest = std::numeric_limits<qint64>::max();
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        const qint64 common = overlap(frame, area);
        const qint64 distance = distanceSquared(frame.center(), area);
        if (common > mostOverlap || (mostOverlap == 0 && common == 0 && distance < closest)) {
            nearest = &area;
            mostOverlap = common;
            closest = distance;
        }
    }
    if (!nearest)
        return frame.topLeft();
    return {into(frame.x(), frame.width(), nearest->x(), nearest->x() + nearest->width()),
            into(frame.y(), frame.height(), nearest->y(), nearest->y() + nearest->height())};
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace ScreenPlace

ScreenChanges::ScreenChanges(QObject* parent) : QObject(parent)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changedLater();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenChanges::changedLater);
}

void ScreenChanges::watch(QScreen* screen)
{
    // A resize changes the free area too; so does a panel that comes or goes.
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::changedLater);
}

void ScreenChanges::changedLater()
{
    // A removed screen is still listed while it is being removed; and one change often comes as several.
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        emit changed();
    });
}
