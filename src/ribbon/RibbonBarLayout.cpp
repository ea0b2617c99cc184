// RibbonBar: placing the rows and painting what lies behind them.
#include "RibbonBar.h"

#include "RibbonButton.h"
#include "RibbonMetrics.h"
#include "RibbonPageArea.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonSystemButton.h"
#include "RibbonTabBar.h"
#include "RibbonTheme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace Ribbon {

int RibbonBar::quickAccessRowHeight() const
{
    return m_quickAccessShown ? Metrics::QuickAccessRowHeight : 0;
}

int RibbonBar::tabRowTop() const
{
    return quickAccessRowHeight();
}

int RibbonBar::pageAreaTop() const
{
    return tabRowTop() + Metrics::TabRowHeight;
}

QSize RibbonBar::sizeHint() const
{
    return { 400, pageAreaTop() + (m_minimized ? 1 : Metrics::PageAreaHeight) };
}

QSize RibbonBar::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void RibbonBar::relayout()
{
    const int rowHeight = quickAccessRowHeight();
    const int tabTop = tabRowTop();
    int tabsLeft = 4;
    int quickAccessLeft = 4;
    if (m_systemButton) {
        if (m_systemButton->isRound()) {
            // Round: spans the quick access row and the tab row.
            const int d = rowHeight + Metrics::TabRowHeight - 3;
            m_systemButton->setGeometry(3, 2, d, d);
            tabsLeft = quickAccessLeft = 3 + d + 4;
        } else {
            const int w = m_systemButton->sizeHint().width();
            m_systemButton->setGeometry(3, tabTop + 2, w, Metrics::TabRowHeight - 2);
            tabsLeft = 3 + w + 2;
        }
    }

    // The bar's menus, then its commands, at the right of the tab row.
    int right = width() - 4;
    const QList<RibbonButton *> rightSide = m_menuButtons + m_commandButtons;
    for (int i = int(rightSide.size()) - 1; i >= 0; --i) {
        RibbonButton *b = rightSide.at(i);
        const int w = b->sizeHint().width();
        right -= w;
        b->setGeometry(right, tabTop + 1, w, Metrics::TabRowHeight - 2);
        right -= 1;
    }
    m_tabs->setGeometry(tabsLeft, tabTop, qMax(0, right - 4 - tabsLeft), Metrics::TabRowHeight);

    m_quickAccess->setVisible(m_quickAccessShown);
    if (m_quickAccessShown) {
        const int w = qMin(m_quickAccess->sizeHint().width(), qMax(0, width() - quickAccessLeft - 4));
        m_quickAccess->setGeometry(quickAccessLeft, 1, w, rowHeight - 2);
    }
    if (m_pageArea->parentWidget() == this) {
        m_pageArea->setGeometry(0, pageAreaTop(), width(), Metrics::PageAreaHeight);
        m_pageArea->setVisible(!m_minimized);
    }
    updateOpening();
}

void RibbonBar::updateOpening()
{
    const QRect tab = m_tabs->tabRect(m_tabs->currentIndex());
    if (!tab.isValid()) {
        m_pageArea->setOpening(-1, -1);
        return;
    }
    // Page area and tab row start at the same left edge, in the bar and
    // in a pop-up alike.
    const int left = m_tabs->x() + tab.left();
    m_pageArea->setOpening(left, left + tab.width() - 1);
}

bool RibbonBar::event(QEvent *event)
{
    // A child changed its size: the quick access bar, the system button's
    // look, a command's text.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void RibbonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RibbonBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonTheme &t = theme();
    const int rowHeight = quickAccessRowHeight();
    if (rowHeight > 0) {
        QLinearGradient row(0, 0, 0, rowHeight);
        row.setColorAt(0, t.quickAccessTop);
        row.setColorAt(1, t.quickAccessBottom);
        p.fillRect(0, 0, width(), rowHeight, row);
    }
    p.fillRect(0, tabRowTop(), width(), height() - tabRowTop(), t.frame);
    if (m_minimized)
        p.fillRect(0, pageAreaTop(), width(), 1, t.pageBorder);
}

} // namespace Ribbon
