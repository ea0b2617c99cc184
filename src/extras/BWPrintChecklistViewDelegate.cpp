/*
 * Paints one checklist row at a fixed height, with all measures given in units that m_scale turns
 * into device pixels. The frame comes first, then the marks, the divider and the columns; the
 * marks and columns are drawn by the shared PrintRowPainting helpers from the item read once per
 * row.
 */
#include "BWPrintChecklistViewDelegate.h"

#include "FontWeight.h"
#include "PrintRowPainting.h"

#include <QPainter>

using namespace PrintRowPainting;

namespace {

const QColor kFrame(128, 128, 128);
const QColor kDividerFaint(176, 180, 191, 70);
const QColor kDivider(176, 180, 191);

} // namespace

BWPrintChecklistViewDelegate::BWPrintChecklistViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void BWPrintChecklistViewDelegate::setWidth(float width)
{
    m_width = width;
}

QSize BWPrintChecklistViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // With the scale of 4 a row is 42 * 4 = 168 pixels high, whatever the item holds.
    return QSize(qRound(rowWidth(option, index, m_width)), 42 * m_scale);
}

void BWPrintChecklistViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const Item item = read(index);
    const int s = m_scale;
    const QRect &row = option.rect;
    const int x = row.left();
    const int y = row.top();
    const int w = row.width();

    // The print run uses one painter for all rows, so pen, brush, opacity and hints must be put
    // back at the end.
    painter->save();
    setRenderHints(painter);
    painter->setOpacity(1);

    painter->setPen(QPen(kFrame, 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    // Leaves 3 units free above and below: 3 + 36 + 3 makes up the 42 of sizeHint(), so the frames
    // of neighbouring rows do not touch.
    painter->drawRoundedRect(QRect(x + 7 * s, y + 3 * s, w - 12 * s, 36 * s), 3, 3, Qt::AbsoluteSize);
    painter->setBackgroundMode(Qt::TransparentMode);

    const Style style { qreal(s), FontWeight::arial(9, 75), FontWeight::arial(7), 0, &m_images };
    paintMarks(painter, row, style, item);

    // The divider's hairlines stay one device pixel wide and sharp.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(kDividerFaint, 0));
    painter->drawLine(x + 36 * s, y + 3 * s, x + 36 * s, y + 38 * s);
    painter->setPen(QPen(kDivider, 0));
    painter->drawLine(x + 37 * s, y + 3 * s, x + 37 * s, y + 38 * s);

    paintColumns(painter, row, style, item);
    painter->restore();
}
