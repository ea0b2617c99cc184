/*
 * Computes where the parts of an item row go, from the row's rectangle and, where the two layouts
 * differ, the dashboard flag. No state is kept. textColumnWidth() feeds the comment, the tag strip
 * and the indicators, so a change there moves or resizes all three.
 */
#include "ItemRowGeometry.h"

namespace ItemRowGeometry {

namespace {
// The text column starts right of the check box column.
constexpr int kTextLeft = 38;
}

// Counts the ancestors: 0 for a top-level row or an invalid index, 1 for its child.
int depthOf(const QModelIndex &row)
{
    int depth = 0;
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent())
        ++depth;
    return depth;
}

// The comparison is strict: x exactly on the margin is not yet a subtask drop.
bool dropsAsSubtask(const QModelIndex &row, int x)
{
    return row.isValid() && depthOf(row) * kIndentation + kSubtaskMargin < x;
}

int cardTop(const QRect &row, bool dashboard)
{
    return dashboard ? row.top() : row.top() + 3;
}

// A row 600 wide leaves 556 on the dashboard and 406 in the list.
int textColumnWidth(const QRect &row, bool dashboard)
{
    // The list keeps 150 pixels at the right for its list column.
    return dashboard ? row.width() - 44 : row.width() - 194;
}

// A list row narrower than 195 would give a width of 0 or less; qMax() keeps it at 1.
QRect commentMeasuringRect(const QRect &row, bool dashboard)
{
    return QRect(row.left() + 40, row.top() + (dashboard ? 34 : 35), qMax(1, textColumnWidth(row, dashboard)), 380);
}

QRect checkBoxRect(const QRect &row)
{
    return QRect(row.left() + 13, row.top() + 7, 19, 19);
}

QRect priorityDotsRect(const QRect &row, bool dashboard)
{
    return QRect(row.left() + 14, row.top() + (dashboard ? 23 : 24), 16, 16);
}

// Hangs on the comment's bottom edge, not the row's top, so it moves down as the comment grows.
QRect kindBoxRect(const QRect &row, int commentBottom)
{
    return QRect(row.left() + 10, commentBottom - 4, 24, 24);
}

QPoint flagTopLeft(const QRect &row, bool dashboard)
{
    return QPoint(row.left() + row.width() - 40, cardTop(row, dashboard));
}

QRect folderIconRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 148, row.top() + 5, 14, 14);
}

QRect listNameRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 131, row.top() + 6, 128, 14);
}

QRect clockIconRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 149, row.top() + 21, 15, 14);
}

QRect reviewDateRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 131, row.top() + 22, 154, 14);
}

QRect attachmentIconRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 148, row.top() + 21, 14, 14);
}

QRect attachmentCountRect(const QRect &row)
{
    return QRect(row.left() + row.width() - 131, row.top() + 23, 154, 14);
}

QRect tagStripRect(const QRect &row, bool dashboard)
{
    return QRect(row.left() + 39, row.top() + (dashboard ? 23 : 22), textColumnWidth(row, dashboard), 13);
}

// A larger offset moves the result left: in a list row at 0, 600 wide, an offset of 20 gives 38 +
// 406 - 20 + 4 = 428.
int indicatorLeft(const QRect &row, bool dashboard, int offset)
{
    return row.left() + kTextLeft + textColumnWidth(row, dashboard) - offset + 4;
}

} // namespace ItemRowGeometry
