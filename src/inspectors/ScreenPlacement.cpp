#include "ScreenPlacement.h"

#include "Logging.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The windows have no title bar: they are dragged by the top of their face,
// so that much of them must lie on a screen.
const int kGripHeight = 24;
const int kGripWidth = 60;

// Squared distance from the point to the nearest point of the rectangle.
qint64 distanceSquared(const QPoint &p, const QRect &r)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

int clampedStart(int start, int length, int areaStart, int areaLength)
{
    // Too long for the area: its start edge stays reachable.
    if (length >= areaLength)
        return areaStart;
    return qBound(areaStart, start, areaStart + areaLength - length);
}

} // namespace

QPoint ScreenPlacement::positionOnScreens(const QRect &window, const QList<QRect> &screens)
{
    const QRect grip(window.x(), window.y(), window.width(), qMin(kGripHeight, window.height()));
    const int needWidth = qMin(kGripWidth, grip.width());
    for (const QRect &screen : screens) {
        const QRect seen = grip.intersected(screen);
        if (!seen.isEmpty() && seen.height() == grip.height() && seen.width() >= needWidth)
            return window.topLeft();
    }
    const QRect *nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const QRect &screen : screens) {
        if (screen.isEmpty())
            continue;
        const qint64 d = distanceSquared(window.center(), screen);
        if (!nearest || d < nearestDistance) {
            nearest = &screen;
            nearestDistance = d;
        }
    }
    if (!nearest)
        return window.topLeft();
    return QPoint(clampedStart(window.x(), window.width(), nearest->x(), nearest->width()),
                  clampedStart(window.y(), window.height(), nearest->y(), nearest->height()));
}

void ScreenPlacement::keepOnScreen(QWidget *window)
{
    QScreen *shown = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    QList<QRect> screens;
    const QList<QScreen *> siblings = shown->virtualSiblings();
    for (const QScreen *s : siblings)
        screens << s->geometry();
    const QRect frame = window->frameGeometry();
    const QPoint position = positionOnScreens(frame, screens);
    if (position != frame.topLeft()) {
        qCDebug(lcInspectors) << window->metaObject()->className() << "brought back on screen at" << position;
        window->move(position);
    }
}
