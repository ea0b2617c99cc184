#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// What the two printed row layouts share: the item's values, and the
// columns both paint the same way (check box, priority, attachment mark,
// title, context tokens, list name, review date and flag). Lengths are
// design units times the row's scale, in device pixels of the printer; text
// is measured on the device painted on.
namespace PrintRowPainting {

// One item as a printed row shows it, read once per paint.
struct Item
{
    QString title;
    QString comment;
    QString reviewDate;
    QString listName;
    bool completed = false;
    int priority = 0;
    bool flagged = false;
    QList<QStringList> tokens;
    int attachments = 0;
};

// The row's own columns, and from an item model its context tokens,
// attachment count and list name (asked in that order).
Item read(const QModelIndex &index);
// The item's note, trimmed.
QString note(const QModelIndex &index);

// Width of the row: the option's, or when it has none the available width
// less 14 for every level of nesting.
qreal rowWidth(const QStyleOptionViewItem &option, const QModelIndex &index, qreal availableWidth);

// The pictures of a row, loaded once per delegate: loading a picture by
// name looks at the file's time every time.
struct Images
{
    Images();
    QPixmap checkOn;
    QPixmap checkOff;
    // By priority 0 to 3; other values have no picture.
    QList<QPixmap> priorities;
    QPixmap attachment;
    QPixmap folder;
    QPixmap clock;
    QPixmap flagOn;
    QPixmap flagOff;
};

// How one layout dresses the shared columns.
struct Style
{
    qreal scale = 1;
    QFont titleFont;
    QFont listFont;
    // Moves the title, list name and review date down (up when negative).
    qreal textOffset = 0;
    const Images *images = nullptr;
};

// Turns on the hints every printed row paints with.
void setRenderHints(QPainter *painter);
// The whole picture scaled into target; one that did not load draws nothing.
void drawImage(QPainter *painter, const QRectF &target, const QPixmap &image);

// The check box and the priority mark at the row's left.
void paintMarks(QPainter *painter, const QRect &row, const Style &style, const Item &item);
// Attachment mark, title, context tokens, list name, review date and flag.
void paintColumns(QPainter *painter, const QRect &row, const Style &style, const Item &item);

// Tokens left to right from 16 pixels into the strip, cut off at its end;
// none is started once the strip is used up.
void paintTokens(QPainter *painter, const QRect &strip, const QList<QStringList> &tokens);

} // namespace PrintRowPainting
