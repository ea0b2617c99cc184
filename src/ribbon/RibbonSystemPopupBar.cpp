/*
 * Extends a menu with a row of buttons along its bottom edge. The contents margins keep the menu's
 * entries out of that row, bottomRow computes its rectangle for both painting and layout, and
 * placeButtons lays the buttons out again after an addition or a resize. Actions from either
 * route, menu entry or button, are handed to the ribbon bar to keep their shortcuts, if a bar is
 * found at that moment.
 */
#include "RibbonSystemPopupBar.h"

#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonMetrics.h"
#include "RibbonTheme.h"

#include <QActionEvent>
#include <QPainter>

namespace Ribbon {
namespace {

constexpr int MinimumWidth = 240;
constexpr int ButtonGap = 4;

} // namespace

RibbonSystemPopupBar::RibbonSystemPopupBar(QWidget *parent)
    : QMenu(parent)
{
    // The bottom margin is two pixels more than the row's height: one for the gap under bottomRow
    // and one between it and the entries. Change it together with bottomRow.
    setContentsMargins(0, 3, 0, Metrics::PopupBarRowHeight + 2);
}

QAction *RibbonSystemPopupBar::addPopupBarAction(QAction *action, Qt::ToolButtonStyle style)
{
    if (!action)
        return nullptr;
    auto *button = new RibbonButton(this);
    button->setSurface(RibbonButton::Surface::Menu);
    button->setToolButtonStyle(style);
    button->setDefaultAction(action);
    // A child added to a menu that is already visible stays hidden until it is shown.
    button->show();
    m_buttons.append(button);
    // The action goes to the button and not into the menu's own list, so actionEvent does not see
    // it and the shortcut has to be kept here.
    if (RibbonBar *bar = RibbonBar::barOf(this))
        bar->keepShortcut(action);
    placeButtons();
    updateGeometry();
    return action;
}

QList<QAction *> RibbonSystemPopupBar::popupBarActions() const
{
    QList<QAction *> result;
    for (RibbonButton *b : m_buttons) {
        if (b && b->defaultAction())
            result.append(b->defaultAction());
    }
    return result;
}

QToolButton *RibbonSystemPopupBar::popupBarButton(const QAction *action) const
{
    for (RibbonButton *b : m_buttons) {
        // With the same action added twice, the first button is returned.
        if (b && b->defaultAction() == action)
            return b;
    }
    return nullptr;
}

QSize RibbonSystemPopupBar::sizeHint() const
{
    QSize size = QMenu::sizeHint();
    int row = ButtonGap;
    for (RibbonButton *b : m_buttons) {
        if (b)
            row += b->sizeHint().width() + ButtonGap;
    }
    // Buttons 150 and 120 wide give 4 + 154 + 124 = 282, plus 8 makes 290. For 100 and 60 the sum
    // is 180, and MinimumWidth decides.
    size.setWidth(qMax(qMax(size.width(), MinimumWidth), row + 8));
    return size;
}

void RibbonSystemPopupBar::actionEvent(QActionEvent *event)
{
    QMenu::actionEvent(event);
    // Entries keep their shortcuts while the menu is closed.
    if (event->type() == QEvent::ActionAdded && !event->action()->isSeparator()) {
        if (RibbonBar *bar = RibbonBar::barOf(this))
            bar->keepShortcut(event->action());
    }
}

QRect RibbonSystemPopupBar::bottomRow() const
{
    return QRect(1, height() - Metrics::PopupBarRowHeight - 1, width() - 2, Metrics::PopupBarRowHeight);
}

void RibbonSystemPopupBar::paintEvent(QPaintEvent *event)
{
    // The menu paints first, as the row and the strip go over its background; the buttons are
    // child widgets and come on top of both.
    QMenu::paintEvent(event);
    QPainter p(this);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    const QRect row = bottomRow();
    QLinearGradient fill(row.topLeft(), row.bottomLeft());
    fill.setColorAt(0, theme.pageMiddle);
    fill.setColorAt(1, theme.pageBottom);
    p.fillRect(row, fill);
    p.setPen(theme.pageBorder);
    p.drawLine(row.topLeft(), row.topRight());
    // A strip of the theme along the top, as the ribbon's pages have.
    QLinearGradient strip(0, 1, 0, 3);
    strip.setColorAt(0, theme.frame);
    strip.setColorAt(1, theme.pageMiddle);
    p.fillRect(QRect(1, 1, width() - 2, 2), strip);
}

void RibbonSystemPopupBar::resizeEvent(QResizeEvent *event)
{
    QMenu::resizeEvent(event);
    placeButtons();
}

void RibbonSystemPopupBar::placeButtons()
{
    const QRect row = bottomRow();
    int x = row.right() - ButtonGap;
    // Runs backwards from the right edge so that the first button added ends up leftmost. At width
    // 290, buttons 150 and 120 wide start at x = 10 and 164.
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i) {
        RibbonButton *b = m_buttons.at(i);
        if (!b)
            continue;
        const QSize s = b->sizeHint();
        x -= s.width();
        b->setGeometry(x, row.top() + (row.height() - s.height()) / 2 + 1, s.width(), s.height());
        x -= ButtonGap;
    }
}

} // namespace Ribbon
