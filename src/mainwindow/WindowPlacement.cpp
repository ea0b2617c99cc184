/*
 * Computes window rectangles purely from the sizes and screens passed in.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {
// Enough of a window to grab its caption with the pointer.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 30;
}

QRect defaultGeometry(const QSize &screen)
{
    // A 1920 x 1080 screen gives 1100 x 650, since half of it is too small, with left 960 - 550 =
    // 410 and top 540 - 325 - 60 = 155.
    const double width = std::max(screen.width() / 2.0, 1100.0);
    const double height = std::max(screen.height() / 2.0, 650.0);
    const double top = std::max(screen.height() / 2.0 - height / 2.0 - 60.0, 30.0);
    const double left = screen.width() / 2.0 - width / 2.0;
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
}

QRect firstRunGeometry(const QRect &screen)
{
    return QRect(screen.x() + 120, screen.y() + 100, screen.width() - 240, screen.height() - 200);
}

QRect keptOnScreen(const QRect &frame, const QList<QRect> &screens)
{
    if (screens.isEmpty() || frame.isEmpty())
        return frame;
    // Without this limit a window smaller than the grip could not pass even when fully visible.
    const int needWidth = std::min(kGripWidth, frame.width());
    const int needHeight = std::min(kGripHeight, frame.height());
    for (const QRect &screen : screens) {
        const QRect shown = frame.intersected(screen);
        // One screen has to show the whole piece; parts on two screens are not added up.
        if (shown.width() >= needWidth && shown.height() >= needHeight)
            return frame;
    }
    const QRect &target = screens.first();
    QRect moved(QPoint(0, 0), frame.size().boundedTo(target.size()));
    moved.moveCenter(target.center());
    return moved;
}

}
