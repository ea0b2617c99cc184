/*
 * Paints one task sheet row: a separator line, the marks and columns shared with the checklist,
 * and below them the note in up to a set number of lines. Font size and note size arrive as combo
 * box indexes and are turned into points and lines here. sizeHint() and paint() compute the note
 * separately, so font, text width and line limit must stay the same in both, or notes would run
 * into the next row or leave gaps.
 */
#include "BWPrintTasklistViewDelegate.h"

#include "FontWeight.h"
#include "PrintRowPainting.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace PrintRowPainting;

namespace {

const QColor kSeparator(176, 180, 191);
constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Measures like a printer at 300 dots per inch.
const QPaintDevice *pageDevice()
{
    // Made once and kept until the program ends, so the returned pointer stays valid. 300 / 0.0254
    // is 11811 dots per metre after rounding.
    static const QImage page = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(300 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &page;
}

} // namespace

BWPrintTasklistViewDelegate::BWPrintTasklistViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void BWPrintTasklistViewDelegate::setWidth(float width)
{
    m_width = width;
}

void BWPrintTasklistViewDelegate::setFontSize(int size)
{
    m_fontSize = size;
}

void BWPrintTasklistViewDelegate::setNoteSize(int size)
{
    m_noteSize = size;
}

void BWPrintTasklistViewDelegate::setMeasuringDevice(const QPaintDevice *device)
{
    m_device = device;
}

int BWPrintTasklistViewDelegate::baseSize() const
{
    // Points for the smaller text; notes use one point more, which gives 10, 7 and 8 for the
    // indexes 0, 2 and the rest.
    switch (m_fontSize) {
    case 0:
        return 9;
    case 2:
        return 6;
    default:
        return 7;
    }
}

qreal BWPrintTasklistViewDelegate::textOffset() const
{
    switch (m_fontSize) {
    case 0:
        return -m_scale;
    case 2:
        return m_scale;
    default:
        return 0;
    }
}

int BWPrintTasklistViewDelegate::noteLines() const
{
    switch (m_noteSize) {
    case 0:
        return 6;
    case 2:
        return 2;
    case 3:
        return 0;
    default:
        return 4;
    }
}

bool BWPrintTasklistViewDelegate::showsNote(const QString &note) const
{
    // With the note size "None" the limit is 0 lines, so even an item with a note gets the plain
    // row height.
    return !note.isEmpty() && noteLines() > 0;
}

QSize BWPrintTasklistViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const qreal s = m_scale;
    const qreal w = rowWidth(option, index, m_width);
    const QString note = PrintRowPainting::note(index);
    int noteHeight = 0;
    if (showsNote(note)) {
        // Falls back to the 300 dpi image when no device was set, so the height does not depend on
        // the screen.
        const QFontMetricsF metrics(FontWeight::arial(baseSize() + 1), m_device ? m_device : pageDevice());
        const int limit = int(metrics.lineSpacing() * noteLines());
        // One spare line below every note.
        const QRectF measured = metrics.boundingRect(QRectF(38 * s, 0, w - 76 * s, limit), kWrap,
                                                     note + QStringLiteral("\nxxx"));
        // The limit covers the spare line too. With a line spacing of 40 and 4 lines it is 160: a
        // one-line note takes about 80 with its spare line, and a note of four lines or more takes
        // 160.
        noteHeight = qMin(limit, int(measured.height()));
    }
    return QSize(qRound(w), int(42 * s + noteHeight));
}

void BWPrintTasklistViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const Item item = read(index);
    const qreal s = m_scale;
    const QRect &row = option.rect;
    const qreal x = row.left();
    const qreal y = row.top();
    const qreal w = row.width();

    painter->save();
    setRenderHints(painter);
    painter->setOpacity(1);

    painter->setPen(QPen(kSeparator, 0, Qt::SolidLine));
    painter->drawLine(QPointF(x + 7 * s, y + 3 * s), QPointF(x + 7 * s + w, y + 3 * s));
    painter->setBackgroundMode(Qt::TransparentMode);

    const int b = baseSize();
    const Style style { s, FontWeight::arial(b + 1), FontWeight::arial(b), textOffset(), &m_images };
    paintMarks(painter, row, style, item);
    paintColumns(painter, row, style, item);

    const QString note = item.comment.trimmed();
    if (showsNote(note)) {
        const QFont font = FontWeight::arial(b + 1);
        const QFontMetricsF metrics(font, painter->device());
        // The same width the row was measured with; whole lines only, up
        // to the note size's limit.
        QRectF area(x + 40 * s, y + 35 * s, w - 76 * s, 800);
        const int painted = int(metrics.boundingRect(area, kWrap, note).height());
        area.setHeight(qMin(int(metrics.lineSpacing() * noteLines()), painted));
        painter->setPen(QPen(QColor(Qt::gray), 0));
        painter->setFont(font);
        // Cuts off the lines beyond the limit. The clip ends with restore(), so it does not reach
        // the next row.
        painter->setClipRect(area);
        painter->drawText(area, kWrap, note);
    }
    painter->restore();
}
