#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class ActionModel;
class QPainter;

// The notice an item list shows in place of rows when it has none: why the
// list is empty (a search, the review selection, no items, the filters).
struct ItemListNotice
{
    QString title;
    QString text;

    // The notice for a model without rows that shows the list listUID.
    static ItemListNotice forList(const ActionModel *items, const QString &listUID);
    // The notice's box in a viewport of that size: centred, moved up by a
    // sixth of the height, never closer than 10 pixels to the top.
    static QRect boxRect(const QSize &viewport);
    // Draws the box, its picture, the title and the text.
    void paint(QPainter *painter, const QSize &viewport) const;
};
