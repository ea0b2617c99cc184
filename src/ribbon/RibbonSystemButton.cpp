/*
 * Draws and runs a tool button that serves as the way to its menu, in one of two looks: a glossy
 * disc with an icon, or a small tab with text. isRound picks the look from the tool button style,
 * for the size hint and the painting alike, and stateColours gives both looks their gradient ends
 * from the ribbon bar's theme. Enter, leave and press events keep m_hovered up to date and request
 * a repaint, while a left press stays inside showMenu until the menu has closed.
 */
#include "RibbonSystemButton.h"

#include "RibbonBar.h"
#include "RibbonPainter.h"
#include "RibbonTheme.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Ribbon {

RibbonSystemButton::RibbonSystemButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // isRound accepts every style but text-only, so a new button starts out round.
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
}

bool RibbonSystemButton::isRound() const
{
    return toolButtonStyle() != Qt::ToolButtonTextOnly;
}

QSize RibbonSystemButton::sizeHint() const
{
    if (isRound())
        return { 46, 46 };
    QFont bold = font();
    bold.setBold(true);
    // Measured in bold and on the same displayText that paintTab draws, or the centred text would
    // not fit; the 28 extra pixels leave 14 on each side.
    return { QFontMetrics(bold).horizontalAdvance(RibbonPainter::displayText(text())) + 28, 23 };
}

bool RibbonSystemButton::isOpen() const
{
    // The menu can belong to the button itself or to its default action; the button's own menu
    // wins.
    QMenu *m = menu() ? menu() : (defaultAction() ? defaultAction()->menu() : nullptr);
    return isDown() || (m && m->isVisible());
}

void RibbonSystemButton::stateColours(QColor *top, QColor *bottom) const
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    *top = theme.systemTop;
    *bottom = theme.systemBottom;
    // Tested before the hover, because m_hovered is still true while the menu opened by a press is
    // showing.
    if (isOpen()) {
        *top = top->darker(112);
        *bottom = bottom->darker(114);
    } else if (m_hovered) {
        *top = top->lighter(110);
        *bottom = bottom->lighter(120);
    }
}

void RibbonSystemButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isRound())
        paintRound(p);
    else
        paintTab(p);
}

void RibbonSystemButton::paintRound(QPainter &p)
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    // At the hinted 46 by 46, d is 44 and the circle starts at (1, 1), which leaves a pixel around
    // it for the border. The icon is then int(24.64) = 24 pixels wide and starts at 23 - 12 = 11.
    const qreal d = qMin(width(), height()) - 2;
    const QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QColor top, bottom;
    stateColours(&top, &bottom);
    // Body: dark in the middle, a glow rising from the bottom.
    QLinearGradient body(circle.topLeft(), circle.bottomLeft());
    body.setColorAt(0, top);
    body.setColorAt(0.5, bottom);
    body.setColorAt(1, bottom);
    p.setPen(QPen(theme.systemBorder, 1.2));
    p.setBrush(body);
    p.drawEllipse(circle);
    QRadialGradient glow(circle.center().x(), circle.bottom(), d * 0.55);
    QColor glowColour = top.lighter(115);
    glowColour.setAlpha(200);
    glow.setColorAt(0, glowColour);
    glowColour.setAlpha(0);
    glow.setColorAt(1, glowColour);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    // Gloss on the upper half.
    const QRectF gloss(circle.left() + d * 0.12, circle.top() + 2, d * 0.76, d * 0.5);
    QLinearGradient shine(gloss.topLeft(), gloss.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 170));
    shine.setColorAt(1, QColor(255, 255, 255, 25));
    p.setBrush(shine);
    p.drawEllipse(gloss);
    // Rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));

    const int iconSize = int(d * 0.56);
    icon().paint(&p, QRect(int(circle.center().x() - iconSize / 2.0), int(circle.center().y() - iconSize / 2.0),
                           iconSize, iconSize),
                 Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void RibbonSystemButton::paintTab(QPainter &p)
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    // The bottom edge lies half a pixel below the widget, so the lower border line is clipped away
    // and the tab looks open towards what is under it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0.5);
    QColor top, bottom;
    stateColours(&top, &bottom);
    QPainterPath shape;
    shape.addRoundedRect(r, 2.5, 2.5);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
    p.setPen(theme.systemBorder);
    p.drawPath(shape);
    p.setPen(QColor(255, 255, 255, 70));
    p.drawLine(QPointF(r.left() + 2, r.top() + 1.5), QPointF(r.right() - 2, r.top() + 1.5));

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(theme.systemText);
    p.drawText(rect(), Qt::AlignCenter, RibbonPainter::displayText(text()));
}

void RibbonSystemButton::mousePressEvent(QMouseEvent *event)
{
    // The button has no command of its own: whatever part the style in use
    // would call the arrow, the whole face opens the menu.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // Blocks until the menu closes. The hover is cleared only afterwards, since the menu took
        // the mouse and no leave event may have come; otherwise the button would stay lit.
        showMenu();
        m_hovered = false;
        update();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void RibbonSystemButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    m_hovered = true;
    update();
}

void RibbonSystemButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace Ribbon
