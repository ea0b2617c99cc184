#pragma once

#include <QPoint>
#include <QString>

class QPainter;

// The small mark of a project's run status that sits on the lower right
// corner of its 22-pixel icon.
namespace RunStatusMark {

// ":icons2/…" image of the run status; empty for active (0) and for
// values without a mark.
QString imagePath(int runStatus);
// Draws the mark 10 x 10 at (14, 11) from the icon's top left corner.
void draw(QPainter *painter, const QPoint &iconTopLeft, int runStatus);

}
