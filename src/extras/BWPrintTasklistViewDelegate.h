#pragma once

#include "PrintRowPainting.h"

#include <QStyledItemDelegate>

class QPaintDevice;

// One item as a row of the printed task sheet: a line above it, the check
// box and priority, title and context tokens, list name, review date and
// flag, and below them as much of the item's note as the note size allows.
// Texts follow the chosen font size; the row grows with its note.
class BWPrintTasklistViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BWPrintTasklistViewDelegate(QObject *parent = nullptr);

    // The row width to assume when the option's rectangle has none.
    void setWidth(float width);
    // 0 Large, 1 Normal, 2 Small.
    void setFontSize(int size);
    // 0 Large, 1 Normal, 2 Small, 3 None.
    void setNoteSize(int size);
    // Where the rows will be painted: notes are measured for it, so that a
    // row is as tall as its painted note. Without one, rows are measured
    // for a 300 dpi page.
    void setMeasuringDevice(const QPaintDevice *device);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // In device pixels of the printer.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int baseSize() const;
    // The title, list name and review date move by this.
    qreal textOffset() const;
    // Lines of note a row shows at most; 0 shows none.
    int noteLines() const;
    bool showsNote(const QString &note) const;

    PrintRowPainting::Images m_images;
    float m_width = 0;
    float m_scale = 3.0f;
    int m_fontSize = 1;
    int m_noteSize = 1;
    const QPaintDevice *m_device = nullptr;
};
