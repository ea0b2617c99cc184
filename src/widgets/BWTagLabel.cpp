/*
 * Turns a number into a badge pixmap. The style decides the font, the base rectangle and the kind
 * of fill; badgeRect(number) measures the number in that font and widens the rectangle if needed,
 * and badgePixmap paints into exactly that rectangle. Style and colours therefore have to be set
 * before a pixmap is asked for, and pixmaps already handed out don't follow later changes.
 */
#include "BWTagLabel.h"

#include "FontWeight.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Room on each side of a number the style's badge holds, and of a longer
// one, which widens the badge.
constexpr int kFittingMargin = 2;
constexpr int kTextMargin = 3;

} // namespace

BWTagLabel::BWTagLabel(QWidget *parent)
    : QWidget(parent)
    , m_font(FontWeight::arial(7, 100))
{
}

BWTagLabel::~BWTagLabel() = default;

// The font changes with the style because badgeRect(number) measures with it. Its choices have to
// match the cases there: 0, 2 and everything else.
void BWTagLabel::setTagStyle(int style)
{
    m_tagStyle = style;
    if (style == 0)
        m_font = FontWeight::arial(7, 100);
    else if (style == 2)
        m_font = FontWeight::arial(8, 75);
    else
        m_font = FontWeight::arial(8, 100);
}

void BWTagLabel::setColors(const QColor &top, const QColor &middle, const QColor &bottom)
{
    m_topColour = top;
    m_middleColour = middle;
    m_bottomColour = bottom;
}

void BWTagLabel::setTextColor(const QColor &colour)
{
    m_textColour = colour;
}

QRect BWTagLabel::badgeRect() const
{
    if (m_tagStyle == 0)
        return QRect(0, 0, 30, 12);
    if (m_tagStyle == 2)
        return QRect(0, 0, 28, 14);
    return QRect(4, 0, 30, 14);
}

QRect BWTagLabel::badgeRect(int number) const
{
    QRect badge = badgeRect();
    // Never cut: a count of six digits once showed only its middle five.
    const int advance = QFontMetrics(m_font).horizontalAdvance(QString::number(number));
    // At a width of 30, a number 26 wide just fits (26 + 4). One of 27 needs 31, so the badge
    // becomes 27 + 6 = 33 wide. Only the width is set, so the left edge stays.
    if (advance + 2 * kFittingMargin > badge.width())
        badge.setWidth(advance + 2 * kTextMargin);
    return badge;
}

QPixmap BWTagLabel::badgePixmap(int number, int marker) const
{
    const QRect badge = badgeRect(number);
    const qreal radius = m_tagStyle == 2 ? 7 : 5;
    // The pixmap starts at 0 even if the badge starts at 4, which keeps the strip for the dot: the
    // rectangle (4, 0, 30, 14) gives a pixmap of 34 x 14.
    QPixmap pixmap(badge.right() + 1, badge.bottom() + 1);
    pixmap.fill(Qt::transparent);

    QPainterPath clip;
    clip.addRoundedRect(badge, radius, radius, Qt::AbsoluteSize);

    QPainter p(&pixmap);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);

    if (marker > 0) {
        // The badge body painted next covers the inner half of the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(marker == 1 ? QColor(230, 200, 0) : QColor(198, 45, 55));
        // For a badge at x 4 and 14 high, the dot covers x 0 to 9 and y 2 to 11.
        p.drawRoundedRect(QRect(badge.left() - 4, badge.top() - 5 + badge.height() / 2, 10, 10), 5, 5);
    }

    // Set only after the dot, which lies partly outside the badge and would be cut off. The clip
    // also gives the plain rectangle drawn below its round corners.
    p.setClipPath(clip);
    QBrush fill;
    if (m_tagStyle == 2) {
        fill = m_middleColour;
    } else {
        const int x = pixmap.width() / 2;
        QLinearGradient gradient(x, 0, x, badge.height());
        gradient.setColorAt(0, m_topColour);
        gradient.setColorAt(0.2, m_middleColour);
        gradient.setColorAt(1, m_bottomColour);
        fill = gradient;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(badge);

    p.setPen(m_textColour);
    p.setFont(m_font);
    p.drawText(badge, Qt::AlignHCenter, QString::number(number));
    // The painter has to let go of the pixmap before it is returned.
    p.end();
    return pixmap;
}
