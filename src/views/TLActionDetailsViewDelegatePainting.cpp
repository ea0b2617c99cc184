#include "TLActionDetailsViewDelegate.h"

#include <QPainter>

void TLActionDetailsViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}
