#pragma once

#include "PrintRowPainting.h"

#include <QStyledItemDelegate>

// One item as a row of the printed checklist: a frame with the check box
// and priority, the title and context tokens, the list name, review date
// and flag. Every row is the same height; the print manager places the
// rows on the pages.
class BWPrintChecklistViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BWPrintChecklistViewDelegate(QObject *parent = nullptr);

    // The row width to assume when the option's rectangle has none.
    void setWidth(float width);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // In device pixels of the printer.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    PrintRowPainting::Images m_images;
    float m_width = 0;
    int m_scale = 4;
};
