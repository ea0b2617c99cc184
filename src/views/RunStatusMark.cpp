/*
 * Picks the image for a run status and paints it over a project's icon; a status without an image
 * leaves the icon unmarked.
 */
#include "RunStatusMark.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>

QString RunStatusMark::imagePath(int runStatus)
{
    switch (runStatus) {
    case 1:
        return QStringLiteral(":icons2/RunStatusPause10px.png");
    case 2:
        return QStringLiteral(":icons2/RunStatusStop10px.png");
    case 3:
        return QStringLiteral(":icons2/RunStatusCompleted10px.png");
    default:
        return QString();
    }
}

// With the icon at (0, 0) the mark covers x 14 to 23 and y 11 to 20, so it reaches two pixels past
// a 22-pixel icon's right edge.
void RunStatusMark::draw(QPainter *painter, const QPoint &iconTopLeft, int runStatus)
{
    const QString path = imagePath(runStatus);
    if (path.isEmpty())
        return;
    // QPixmap keeps loaded files in the pixmap cache.
    painter->drawPixmap(QRect(iconTopLeft + QPoint(14, 11), QSize(10, 10)), QPixmap(path));
}
