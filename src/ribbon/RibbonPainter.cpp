/*
 * Paints the parts of the ribbon as free functions that take their colours from the theme passed
 * in and hold no state. Functions that change the painter save and restore it, so a caller's pen,
 * brush, font and clip survive the call. Frames are mostly a gradient fill, a border and a faint
 * white line just inside it. Titles and tab texts go through displayText first.
 */
#include "RibbonPainter.h"

#include "RibbonMetrics.h"
#include "RibbonTheme.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Ribbon::RibbonPainter {
namespace {

QLinearGradient vertical(const QRectF &rect, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

} // namespace

void paintPanel(QPainter &p, const QRectF &rect, const RibbonTheme &theme, Panel panel)
{
    QColor top, bottom, border;
    switch (panel) {
    case Panel::None:
        return;
    case Panel::Hover:
        top = theme.hoverTop;
        bottom = theme.hoverBottom;
        border = theme.hoverBorder;
        break;
    case Panel::Pressed:
        top = theme.pressedTop;
        bottom = theme.pressedBottom;
        border = theme.pressedBorder;
        break;
    case Panel::Checked:
        top = theme.checkedTop;
        bottom = theme.checkedBottom;
        border = theme.checkedBorder;
        break;
    // Takes the hover colour at the top and the checked ones below and around, so that both states
    // can be seen.
    case Panel::CheckedHover:
        top = theme.hoverTop;
        bottom = theme.checkedBottom;
        border = theme.checkedBorder;
        break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on the path, so half a pixel of inset puts the border on whole
    // pixels inside rect: 0 to 20 becomes 0.5 to 19.5.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Glossy look: the upper half lighter than the lower.
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(0.45, top.darker(103));
    // The two middle stops lie so close together that the colour breaks sharply instead of
    // blending.
    gradient.setColorAt(0.46, bottom);
    gradient.setColorAt(1, bottom.lighter(106));
    p.setPen(border);
    p.setBrush(gradient);
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setPen(withAlpha(Qt::white, 110));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 1.5, 1.5);
    p.restore();
}

void paintPageBackground(QPainter &p, const QRect &rect, const RibbonTheme &theme)
{
    p.save();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, theme.pageTop);
    gradient.setColorAt(0.2, theme.pageMiddle);
    gradient.setColorAt(1, theme.pageBottom);
    p.setPen(theme.pageBorder);
    p.setBrush(gradient);
    // Without antialiasing the outline reaches one pixel past the given size, so a rect 100 wide
    // is drawn as 99 to keep the right and bottom border inside.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.restore();
}

void paintGroup(QPainter &p, const QRect &rect, const QString &title, const RibbonTheme &theme,
                const QFont &font)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(r, 3, 3);
    p.fillPath(frame, vertical(r, theme.groupTop, theme.groupBottom));

    // The caption band at the bottom.
    const QRectF caption(r.left(), r.bottom() - Metrics::CaptionHeight, r.width(), Metrics::CaptionHeight);
    p.save();
    // The clip keeps the square caption band out of the frame's rounded bottom corners; the inner
    // restore lifts it before the border is drawn.
    p.setClipPath(frame);
    p.fillRect(caption, vertical(caption, theme.captionTop, theme.captionBottom));
    p.restore();

    p.setPen(theme.groupBorder);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(withAlpha(Qt::white, 120));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);

    p.setFont(font);
    p.setPen(theme.captionText);
    const QRect textRect = caption.toRect().adjusted(3, 0, -3, 0);
    // Mnemonics are dropped before the text is measured, so a hidden '&' takes no width from the
    // title.
    p.drawText(textRect, Qt::AlignCenter,
               QFontMetrics(font).elidedText(displayText(title), Qt::ElideRight, textRect.width()));
    p.restore();
}

void paintTab(QPainter &p, const QRect &rect, const QString &text, bool selected, bool hover,
              const RibbonTheme &theme, const QFont &font)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom moves down, not up, and the outline stays open there: filling closes the path by
    // itself, but the stroke draws no line between tab and page.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, 0.5);
    QPainterPath outline;
    const qreal radius = 3;
    outline.moveTo(r.left(), r.bottom());
    outline.lineTo(r.left(), r.top() + radius);
    outline.quadTo(r.left(), r.top(), r.left() + radius, r.top());
    outline.lineTo(r.right() - radius, r.top());
    outline.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    outline.lineTo(r.right(), r.bottom());
    if (selected) {
        p.fillPath(outline, vertical(r, theme.pageTop.lighter(102), theme.pageTop));
        p.setPen(theme.pageBorder);
        p.drawPath(outline);
    } else if (hover) {
        p.fillPath(outline, vertical(r, withAlpha(theme.tabHoverTop, 230), withAlpha(theme.tabHoverBottom, 160)));
        p.setPen(withAlpha(theme.tabBorder, 200));
        p.drawPath(outline);
    }
    p.setFont(font);
    p.setPen(selected ? theme.tabTextSelected : theme.tabText);
    p.drawText(rect, Qt::AlignCenter, displayText(text));
    p.restore();
}

void paintSeparator(QPainter &p, int x, int top, int bottom, const RibbonTheme &theme)
{
    p.save();
    p.setPen(theme.separator);
    p.drawLine(x, top, x, bottom);
    p.setPen(withAlpha(Qt::white, 150));
    // The light line beside the dark one gives an engraved look; a separator at x 40 covers 40 and
    // 41.
    p.drawLine(x + 1, top, x + 1, bottom);
    p.restore();
}

void paintArrow(QPainter &p, const QPointF &centre, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Around (10, 10) the corners are (7, 8.5), (13, 8.5) and (10, 11.5).
    const QPointF points[3] = { centre + QPointF(-3, -1.5), centre + QPointF(3, -1.5), centre + QPointF(0, 1.5) };
    p.drawPolygon(points, 3);
    p.restore();
}

// Turns "Cut && &Paste" into "Cut & Paste"; a lone '&' at the very end is dropped too.
QString displayText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                shown += QLatin1Char('&');
            else
                continue;
            // Steps over the second '&' of the pair, which would otherwise be read as the start of
            // another mnemonic.
            ++i;
            continue;
        }
        shown += text.at(i);
    }
    return shown;
}

} // namespace Ribbon::RibbonPainter
