/*
 * Measures and paints the ribbon's tool buttons, large and small, and turns mouse events into
 * hover, press and menu actions. sizeHint(), labelRect() and the paint methods work from the same
 * constants, largeLines() and largeTop(), so a change to the placing in one must be matched in the
 * others. The mouse handlers keep m_hovered and m_overMenuPart, from which stateOf() picks the
 * panels to paint. menuPartRect() serves both painting and hit testing, so what looks like the
 * arrow part is what opens the menu. A triggered command finally closes the pop-ups around the
 * button.
 */
#include "RibbonButton.h"

#include "RibbonBar.h"
#include "RibbonMetrics.h"
#include "RibbonPainter.h"
#include "RibbonTheme.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace Ribbon {

using RibbonPainter::Panel;

namespace {

constexpr int SmallIconLeft = 3;
// Three pixels lie on each side of the icon: a 16 pixel icon would put the text at 3 + 16 + 3 =
// 22.
constexpr int SmallTextLeft = SmallIconLeft + Metrics::SmallIconSize + 3;
constexpr int LargeIconTop = 4;
// Also the top of a large split button's menu part: the icon above runs the command, the label
// below opens the menu.
constexpr int LargeTextTop = LargeIconTop + Metrics::LargeIconSize + 2;
// One-line labels of large buttons stay up to this width; longer ones
// with a blank wrap to two lines.
constexpr int LargeOneLineWidth = 52;

} // namespace

RibbonButton::RibbonButton(QWidget *parent)
    : QToolButton(parent)
{
    // Ribbon commands act on whatever has the focus; they never take it.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // Without tracking, moves arrive only while a mouse button is held, and the highlight could
    // not follow the mouse onto the arrow part.
    setMouseTracking(true);
    // Harmless without a menu, as isSplit() asks for one as well.
    setPopupMode(QToolButton::MenuButtonPopup);
    connect(this, &QToolButton::triggered, this, &RibbonButton::closeRibbonPopups);
}

bool RibbonButton::isLarge() const
{
    return toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

void RibbonButton::setSurface(Surface surface)
{
    m_surface = surface;
    update();
}

void RibbonButton::setArrowShown(bool shown)
{
    m_arrowShown = shown;
    // The arrow can widen sizeHint(), so the layout must hear of it; a new surface changes colours
    // alone.
    updateGeometry();
    update();
}

bool RibbonButton::hasMenu() const
{
    return menu() || (defaultAction() && defaultAction()->menu());
}

bool RibbonButton::isSplit() const
{
    return popupMode() == QToolButton::MenuButtonPopup && hasMenu();
}

bool RibbonButton::showsArrow() const
{
    return m_arrowShown || hasMenu();
}

QString RibbonButton::shownText() const
{
    return RibbonPainter::displayText(text());
}

// Returns one or two lines, never none, so callers may take the first and the last without a
// check.
QStringList RibbonButton::largeLines() const
{
    const QString shown = shownText();
    const QFontMetrics fm(font());
    if (fm.horizontalAdvance(shown) <= LargeOneLineWidth || !shown.contains(QLatin1Char(' ')))
        return { shown };
    // Break at the blank that gives the narrowest button.
    int best = -1;
    // Take "Paste as Values" with widths Paste 30, as Values 50, Paste as 42 and Values 36: the
    // first blank needs 50, the second 42, so the second wins. On a tie the earlier blank stays.
    // The early return above makes sure that there is a blank, so best is set after the loop.
    int bestWidth = 0;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QLatin1Char(' '))
            continue;
        const int w = qMax(fm.horizontalAdvance(shown.left(i)), fm.horizontalAdvance(shown.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    return { shown.left(best), shown.mid(best + 1) };
}

QSize RibbonButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const bool arrow = showsArrow();
    if (isLarge()) {
        const QStringList lines = largeLines();
        int textWidth = 0;
        for (const QString &line : lines)
            textWidth = qMax(textWidth, fm.horizontalAdvance(line));
        // On two lines the arrow stands beside the last one and widens that line alone: lines of
        // 40 and 30 with an arrow of 7 need max(40, 30 + 2 + 7) = 40. A single line has its arrow
        // below and needs no extra width.
        if (arrow && lines.size() > 1)
            textWidth = qMax(fm.horizontalAdvance(lines.first()),
                             fm.horizontalAdvance(lines.last()) + 2 + Metrics::MenuArrowWidth);
        return { qMax(Metrics::LargeIconSize + 6, textWidth + 6), Metrics::ContentHeight };
    }
    const int arrowWidth = arrow ? Metrics::MenuArrowWidth + 1 : 0;
    const int h = Metrics::SmallButtonHeight;
    switch (toolButtonStyle()) {
    case Qt::ToolButtonIconOnly:
        // Square with an icon; without one, just 2 pixels and the arrow remain.
        return { (icon().isNull() ? 2 : h) + arrowWidth, h };
    case Qt::ToolButtonTextOnly:
        return { 6 + fm.horizontalAdvance(shownText()) + 6 + arrowWidth, h };
    default:
        return { SmallTextLeft + fm.horizontalAdvance(shownText()) + 4 + arrowWidth, h };
    }
}

QSize RibbonButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect RibbonButton::menuPartRect() const
{
    // An empty rectangle contains no point, so the mouse handlers need no split check of their
    // own.
    if (!isSplit())
        return {};
    if (isLarge())
        return QRect(0, LargeTextTop, width(), height() - LargeTextTop);
    // The same width that sizeHint() adds for the arrow.
    const int w = Metrics::MenuArrowWidth + 1;
    return QRect(width() - w, 0, w, height());
}

int RibbonButton::largeTop() const
{
    // Half the height beyond the content goes above it: a button 80 high with content of 66 starts
    // at 7. A lower button starts at 0.
    if (!icon().isNull())
        return qMax(0, (height() - Metrics::ContentHeight) / 2);
    const QStringList lines = largeLines();
    // The arrow of a one-line label takes a row of its own.
    const int rows = int(lines.size()) + (showsArrow() && lines.size() == 1 ? 1 : 0);
    // Callers add LargeTextTop to reach the label, so it is taken off here and the result may be
    // negative. With height 66, two rows of 14 and LargeTextTop 38, this gives 19 - 38 = -19, and
    // the label starts at 19.
    return (height() - rows * QFontMetrics(font()).height()) / 2 - LargeTextTop;
}

QRect RibbonButton::labelRect() const
{
    const QFontMetrics fm(font());
    if (isLarge()) {
        const QStringList lines = largeLines();
        QRect label;
        int y = largeTop() + LargeTextTop;
        for (int i = 0; i < lines.size(); ++i) {
            const int textWidth = fm.horizontalAdvance(lines.at(i));
            // Text and arrow are centred together, as in paintLarge(), but the rectangle covers
            // the text alone.
            const bool arrowHere = showsArrow() && i == lines.size() - 1 && lines.size() > 1;
            const int lineWidth = textWidth + (arrowHere ? 2 + Metrics::MenuArrowWidth : 0);
            // Uniting with the null rectangle of the first round yields just the first line's
            // rectangle.
            label |= QRect((width() - lineWidth) / 2, y, textWidth, fm.height());
            y += fm.height();
        }
        return label;
    }
    const int arrowWidth = showsArrow() ? Metrics::MenuArrowWidth + 1 : 0;
    int left = SmallTextLeft;
    switch (toolButtonStyle()) {
    case Qt::ToolButtonIconOnly:
        return {};
    case Qt::ToolButtonTextOnly:
        left = 6;
        break;
    default:
        break;
    }
    // Text too long for the button ends where the arrow strip begins; the width is kept from going
    // negative below.
    const int textWidth = qMin(fm.horizontalAdvance(shownText()), width() - left - arrowWidth);
    return QRect(left, (height() - fm.height()) / 2, qMax(0, textWidth), fm.height());
}

QColor RibbonButton::textColour(bool highlighted) const
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    // Being disabled outranks the surface and the highlight.
    if (!isEnabled())
        return theme.buttonTextDisabled;
    switch (m_surface) {
    case Surface::Frame:
        // A highlighted button has a panel behind its text, so it takes the button colour instead
        // of the tab row's.
        return highlighted ? theme.buttonText : theme.tabText;
    case Surface::Menu:
        return theme.menuText;
    case Surface::Page:
        break;
    }
    return theme.buttonText;
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    if (isLarge())
        paintLarge(p);
    else
        paintSmall(p);
}

namespace {

// The panels for the command part and the menu part; a button that is not split paints the first
// alone.
struct ButtonState
{
    Panel whole = Panel::None;
    Panel menuPart = Panel::None;
};

// The order of the branches is the priority: disabled, menu open, held down, checked, hovered. A
// split button hovered over its arrow, for instance, gets Hover for the whole and Pressed for the
// menu part.
ButtonState stateOf(const QToolButton *button, bool hovered, bool split, bool overMenuPart)
{
    ButtonState s;
    const bool menuOpen = [&] {
        QMenu *m = button->menu() ? button->menu()
                                  : (button->defaultAction() ? button->defaultAction()->menu() : nullptr);
        return m && m->isVisible();
    }();
    const bool hover = hovered && button->isEnabled();
    if (!button->isEnabled()) {
        s.whole = button->isChecked() ? Panel::Checked : Panel::None;
    } else if (menuOpen) {
        // The half in use looks pressed and the other half just hovered; a button that is not
        // split looks pressed all over. The next branch does the reverse for a press on the
        // command half.
        s.whole = split ? Panel::Hover : Panel::Pressed;
        s.menuPart = Panel::Pressed;
    } else if (button->isDown()) {
        s.whole = Panel::Pressed;
        s.menuPart = split ? Panel::Hover : Panel::Pressed;
    } else if (button->isChecked()) {
        s.whole = hover ? Panel::CheckedHover : Panel::Checked;
    } else if (hover) {
        s.whole = Panel::Hover;
        s.menuPart = split && overMenuPart ? Panel::Pressed : Panel::Hover;
    }
    // Branches that set no menu part, such as the checked one, give both halves the same panel.
    if (s.menuPart == Panel::None)
        s.menuPart = s.whole;
    return s;
}

QIcon::Mode iconMode(const QToolButton *button)
{
    return button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
}

} // namespace

void RibbonButton::paintLarge(QPainter &p)
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    const ButtonState state = stateOf(this, m_hovered, isSplit(), m_overMenuPart);
    const QFontMetrics fm(font());
    const QStringList lines = largeLines();
    // A button taller than a group's content (a collapsed group) centres
    // its icon and label; one without an icon centres its label alone.
    const bool noIcon = icon().isNull();
    const int top = largeTop();
    const QRect menuPart = menuPartRect();
    if (menuPart.isEmpty()) {
        RibbonPainter::paintPanel(p, rect(), theme, state.whole);
    } else {
        // The extra pixel makes the panels share a row: with the menu part starting at 38, this
        // one covers rows 0 to 38. The menu part is painted second and so wins there.
        RibbonPainter::paintPanel(p, QRect(0, 0, width(), menuPart.top() + 1), theme, state.whole);
        RibbonPainter::paintPanel(p, menuPart, theme, state.menuPart);
    }
    const QRect iconRect((width() - Metrics::LargeIconSize) / 2, top + LargeIconTop, Metrics::LargeIconSize,
                         Metrics::LargeIconSize);
    if (!noIcon)
        icon().paint(&p, iconRect, Qt::AlignCenter, iconMode(this), isChecked() ? QIcon::On : QIcon::Off);

    const bool highlighted = state.whole != Panel::None;
    p.setPen(textColour(highlighted));
    int y = top + LargeTextTop;
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        int lineWidth = fm.horizontalAdvance(lines.at(i));
        const bool arrowHere = showsArrow() && last && lines.size() > 1;
        if (arrowHere)
            lineWidth += 2 + Metrics::MenuArrowWidth;
        // Centres text and arrow as one block; the text is drawn from its left end and the arrow
        // fills the right end.
        const int x = (width() - lineWidth) / 2;
        p.drawText(QRect(x, y, lineWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
        if (arrowHere)
            RibbonPainter::paintArrow(p, QPointF(x + lineWidth - Metrics::MenuArrowWidth / 2.0, y + fm.height() / 2.0 + 0.5),
                                      textColour(highlighted));
        y += fm.height();
    }
    // The loop has moved y past the only line, so the arrow falls into the row below it.
    if (showsArrow() && lines.size() == 1)
        RibbonPainter::paintArrow(p, QPointF(width() / 2.0, y + fm.height() / 2.0), textColour(highlighted));
}

void RibbonButton::paintSmall(QPainter &p)
{
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    const ButtonState state = stateOf(this, m_hovered, isSplit(), m_overMenuPart);
    const QRect menuPart = menuPartRect();
    if (menuPart.isEmpty()) {
        RibbonPainter::paintPanel(p, rect(), theme, state.whole);
    } else {
        // The halves share a column here, as they share a row in a large button.
        RibbonPainter::paintPanel(p, QRect(0, 0, menuPart.left() + 1, height()), theme, state.whole);
        RibbonPainter::paintPanel(p, menuPart, theme, state.menuPart);
    }
    const bool arrow = showsArrow();
    const int arrowWidth = arrow ? Metrics::MenuArrowWidth + 1 : 0;
    const int s = Metrics::SmallIconSize;
    const int iconTop = (height() - s) / 2;
    const bool highlighted = state.whole != Panel::None;
    const QIcon::State iconState = isChecked() ? QIcon::On : QIcon::Off;
    switch (toolButtonStyle()) {
    case Qt::ToolButtonIconOnly:
        // Centred in the space left of the arrow, not in the whole button.
        if (!icon().isNull())
            icon().paint(&p, QRect((width() - arrowWidth - s) / 2, iconTop, s, s), Qt::AlignCenter, iconMode(this),
                         iconState);
        break;
    case Qt::ToolButtonTextOnly:
        p.setPen(textColour(highlighted));
        p.drawText(QRect(6, 0, width() - 6 - arrowWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
        break;
    default:
        icon().paint(&p, QRect(SmallIconLeft, iconTop, s, s), Qt::AlignCenter, iconMode(this), iconState);
        p.setPen(textColour(highlighted));
        p.drawText(QRect(SmallTextLeft, 0, width() - SmallTextLeft - arrowWidth, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shownText());
        break;
    }
    if (arrow)
        RibbonPainter::paintArrow(p, QPointF(width() - arrowWidth / 2.0 - 0.5, height() / 2.0 + 0.5),
                                  textColour(highlighted));
}

void RibbonButton::mousePressEvent(QMouseEvent *event)
{
    // A menu or command run inside the press may delete the button; the guard is checked before
    // members are used again.
    QPointer<RibbonButton> self(this);
    if (popupMode() == QToolButton::MenuButtonPopup && event->button() == Qt::LeftButton) {
        // The menu opens only from our own arrow part, whatever the style
        // in use would count as the arrow.
        if (menuPartRect().contains(event->position().toPoint())) {
            // Returns once the menu has closed, so the hover is ended afterwards, not while the
            // menu is open.
            showMenu();
        } else {
            QAbstractButton::mousePressEvent(event);
        }
    } else {
        // An instant menu runs inside the press.
        QToolButton::mousePressEvent(event);
    }
    if (self && hasMenu())
        endHover();
}

void RibbonButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool over = menuPartRect().contains(event->position().toPoint());
    // The second condition lets a move bring the hover back after endHover(), when no enter event
    // need follow because the mouse is still over the button.
    if (over != m_overMenuPart || !m_hovered) {
        m_overMenuPart = over;
        // While a mouse button is held, moves also arrive from outside the rectangle.
        m_hovered = rect().contains(event->position().toPoint());
        update();
    }
    QToolButton::mouseMoveEvent(event);
}

void RibbonButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    m_hovered = true;
    update();
}

void RibbonButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    endHover();
}

void RibbonButton::endHover()
{
    m_overMenuPart = false;
    m_hovered = false;
    update();
}

void RibbonButton::closeRibbonPopups()
{
    QWidget *w = window();
    // A window closing under the mouse may bring the button no leave event, and it would still
    // look hovered when the pop-up opens again.
    if (w && w->windowType() == Qt::Popup)
        endHover();
    while (w && w->windowType() == Qt::Popup) {
        // Looked up before the close, which can move widgets to another parent. The walk goes from
        // the inside out: a command in a collapsed group's pop-up over a minimised page closes the
        // group's pop-up, then the page's, and stops at the first window that is no pop-up.
        QWidget *up = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        w->close();
        w = up;
    }
}

} // namespace Ribbon
