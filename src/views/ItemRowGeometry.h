#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QRect>

// Where an item row's parts are painted, measured from the rectangle the
// view passes for the row (a subtask's starts further right by its
// indentation). "dashboard" is the look of the dashboard tiles; the rest is
// the item list's look. The item tree's click regions lie over these parts.
namespace ItemRowGeometry {

// The item trees indent each level of subtasks by this many pixels.
constexpr int kIndentation = 14;
// The number of ancestors of a row.
int depthOf(const QModelIndex &row);
// An item dropped more than this many pixels right of a row's indentation
// becomes its subtask.
constexpr int kSubtaskMargin = 5;
// Whether an item dropped on the row at x (viewport) becomes its subtask.
bool dropsAsSubtask(const QModelIndex &row, int x);

// Top of the card: below a 3-pixel gap in the list, at the row's top in a tile.
int cardTop(const QRect &row, bool dashboard);
// Width of the title, tag and comment column that starts at left + 38.
int textColumnWidth(const QRect &row, bool dashboard);
// The rectangle the comment of the edited row is measured in (380 high,
// at least one pixel wide).
QRect commentMeasuringRect(const QRect &row, bool dashboard);

QRect checkBoxRect(const QRect &row);
QRect priorityDotsRect(const QRect &row, bool dashboard);
// The kind box of the edited row, just above the divider at commentBottom.
QRect kindBoxRect(const QRect &row, int commentBottom);
// Top left corner of the flag ribbon, drawn at the image's own size.
QPoint flagTopLeft(const QRect &row, bool dashboard);
// The list column (list look only): folder image and list name, then the
// clock and the review date, or in the edited row the attachment count.
QRect folderIconRect(const QRect &row);
QRect listNameRect(const QRect &row);
QRect clockIconRect(const QRect &row);
QRect reviewDateRect(const QRect &row);
QRect attachmentIconRect(const QRect &row);
QRect attachmentCountRect(const QRect &row);
// The strip the context tags are drawn into.
QRect tagStripRect(const QRect &row, bool dashboard);
// Left edge of the indicator icons of a row whose title leaves offset
// pixels of the text column free at its right end.
int indicatorLeft(const QRect &row, bool dashboard, int offset);

} // namespace ItemRowGeometry
