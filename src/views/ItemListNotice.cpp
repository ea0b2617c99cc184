/*
 * Finds the reason why an item list shows no rows and paints it as a box with a picture, a title
 * and a text. forList() tests the possible reasons in a fixed order and the first that fits wins;
 * paint() places everything relative to boxRect().
 */
#include "ItemListNotice.h"

#include "ActionModel.h"
#include "FontWeight.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"

#include <QPainter>
#include <QPixmap>
#include <QTextOption>

ItemListNotice ItemListNotice::forList(const ActionModel *items, const QString &listUID)
{
    // Without a model there is no search text, and the remaining tests still run.
    const QString search = items ? items->searchText() : QString();
    if (!search.isEmpty())
        return { QStringLiteral("No search results"),
                 QStringLiteral("There are no items containing '") + search
                     + QStringLiteral("'.\n\nHint: You can use % as placeholder for any string in your search.") };
    if (listUID == ProjectTreeUid::ReviewNextSteps)
        return { QStringLiteral("No review items"),
                 QStringLiteral("There are no more items for review with your current review selection.\n\n"
                                "Click 'Add Task' to create new entries.") };
    // A count that does not convert to a number becomes 0 and reads as an empty list. What gets
    // past this test has items, so the filters are left as the reason.
    if (ProjectModel::getItemCountForProjectUID(listUID, 0).toInt() <= 0)
        return { QStringLiteral("Empty List"),
                 QStringLiteral("This list contains no entries.\n\nTo add entries click on 'Add Task'.") };
    return { QStringLiteral("All items filtered"),
             QStringLiteral("This list contains items that are not shown due to your filter settings.\n\n"
                            "To show these items check View > Filter.") };
}

QRect ItemListNotice::boxRect(const QSize &viewport)
{
    const int w = viewport.width();
    const int h = viewport.height();
    // Half the box's width left of the middle. In a viewport of 801 x 601, left is 400 - 190 = 210
    // and top is 300 - 100 - 90 = 110; at a height of 240 top would be -11 and becomes 10.
    const int left = (w - 1) / 2 - 190;
    const int top = qMax(10, (h - 1) / 2 - h / 6 - 90);
    return QRect(left, top, 380, 180);
}

void ItemListNotice::paint(QPainter *painter, const QSize &viewport) const
{
    const QRect box = boxRect(viewport);
    const int left = box.left();
    const int top = box.top();
    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    // An alpha of 50 out of 255 lets the view's background show through.
    painter->setBrush(QColor(92, 123, 175, 50));
    painter->setPen(Qt::white);
    painter->drawRoundedRect(box, 1, 1, Qt::AbsoluteSize);

    const QPixmap mark(QStringLiteral(":Pictorium Desktop/build/Checkmark.png"));
    painter->drawPixmap(left + 40 - mark.width() / 2, top + 30, mark);

    painter->setPen(Qt::white);
    painter->setFont(FontWeight::arial(18, 25));
    // The point is the title's baseline, whereas the text below starts at the top of its
    // rectangle.
    painter->drawText(QPoint(left + 80, top + 45), title);
    painter->setFont(FontWeight::arial(12, 25));
    // Starting at 80 and 280 wide, the text ends 20 pixels before the box's right edge.
    painter->drawText(QRectF(left + 80, top + 65, 280, 80), text, QTextOption());
    painter->restore();
}
