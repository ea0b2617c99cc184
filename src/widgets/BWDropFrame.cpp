/*
 * Paints a translucent panel, an icon and the caption twice, the dark copy first as a shadow.
 * captionRect() measures the wrapped caption and paintEvent() draws into that rectangle, so both
 * have to use m_font.
 */
#include "BWDropFrame.h"

#include "FontWeight.h"

#include <QPainter>
#include <QTextOption>

BWDropFrame::BWDropFrame(const QString &caption, const QIcon &icon, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_font(FontWeight::arial(9, 25))
    , m_icon(icon)
{
}

BWDropFrame::~BWDropFrame() = default;

QSize BWDropFrame::minimumSizeHint() const
{
    return QSize(180, 21);
}

QRect BWDropFrame::captionRect(const QSize &size) const
{
    // Starts at x = 40 to clear the icon, which covers x = 10 to 31.
    return QFontMetrics(m_font).boundingRect(QRect(QPoint(40, 0), QPoint(size.width() - 1, size.height() - 1)),
                                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_caption);
}

void BWDropFrame::paintEvent(QPaintEvent *)
{
    // The whole frame is painted (Qt clips to the exposed part), so a partial
    // repaint draws no outline inside the panel.
    const int h = height();
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 20, 20, 200));
    p.setPen(QColor(20, 20, 20, 50));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect());

    if (!m_icon.isNull())
        p.drawPixmap(QPoint(10, h / 2 - 13), m_icon.pixmap(QSize(22, 22), QIcon::Normal, QIcon::Off));

    const QRect caption = captionRect(size());
    p.setFont(m_font);
    p.setPen(Qt::black);
    // One row lower with the same bottom edge; the white copy drawn next leaves a black rim below
    // the letters.
    p.drawText(QRectF(caption.left(), caption.top() + 1, caption.width(), caption.height() - 1), m_caption,
               QTextOption());
    p.setPen(Qt::white);
    p.drawText(QRectF(caption), m_caption, QTextOption());
}
