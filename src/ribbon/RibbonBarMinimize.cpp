// RibbonBar: tabs, minimising and expanding, and pages popped up from a
// minimised ribbon.
#include "RibbonBar.h"

#include "RibbonMetrics.h"
#include "RibbonPageArea.h"
#include "RibbonPopup.h"
#include "RibbonTabBar.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace Ribbon {

bool RibbonBar::isMinimized() const
{
    return m_minimized;
}

void RibbonBar::setMinimized(bool minimized)
{
    if (minimized == m_minimized)
        return;
    // The pop-up has to go first. relayout() places the page area only while it is a child of the
    // bar, and takeBackPageArea(), which runs on the pop-up's closed signal, makes it one again.
    closePagePopup();
    m_minimized = minimized;
    // No tab is selected while minimised; m_current still holds the page, so expanding selects its
    // tab again.
    m_tabs->setCurrentIndex(minimized ? -1 : m_current);
    relayout();
    updateGeometry();
    update();
    Q_EMIT minimizationChanged(minimized);
}

RibbonPage *RibbonBar::poppedUpPage() const
{
    if (m_popupIndex < 0 || !m_pagePopup || !m_pagePopup->isVisible())
        return nullptr;
    return m_pages.value(m_popupIndex);
}

void RibbonBar::onTabPressed(int index)
{
    if (!m_minimized) {
        setCurrentPageIndex(index);
        return;
    }
    if (index == m_popupIndex && m_pagePopup && m_pagePopup->isVisible())
        closePagePopup();
    else
        openPagePopup(index);
}

void RibbonBar::onTabDoubleClicked(int index)
{
    // Before the toggle, because setMinimized() selects m_current when it expands.
    setCurrentPageIndex(index);
    setMinimized(!m_minimized);
}

void RibbonBar::onWheelStep(int step)
{
    if (m_minimized || m_pages.isEmpty())
        return;
    setCurrentPageIndex(qBound(0, m_current + step, int(m_pages.size()) - 1));
}

void RibbonBar::openPagePopup(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    if (!m_pagePopup) {
        m_pagePopup = new RibbonPopup(RibbonPopup::Look::Page, this);
        connect(m_pagePopup, &RibbonPopup::closed, this, &RibbonBar::takeBackPageArea);
        connect(m_pagePopup, &RibbonPopup::pressedOutside, this, &RibbonBar::onPressOutsidePagePopup);
    }
    // Must come before m_popupIndex is set: takeBackPageArea() copies that index into
    // m_closedPopupIndex and resets it to -1.
    closePagePopup();
    m_popupIndex = index;
    setCurrentPageIndex(index);
    m_tabs->setCurrentIndex(index);
    m_pagePopup->showHosting(m_pageArea, QPoint(0, 0), QSize(width(), Metrics::PageAreaHeight),
                             mapToGlobal(QPoint(0, pageAreaTop())));
    updateOpening();
}

void RibbonBar::closePagePopup()
{
    if (m_pagePopup && m_pagePopup->isVisible())
        m_pagePopup->close();
}

void RibbonBar::takeBackPageArea()
{
    // onPressOutsidePagePopup() needs both values after the pop-up is gone, so they are saved
    // before the index is cleared.
    m_closedPopupIndex = m_popupIndex;
    m_closedPopupShownFor = m_pagePopup ? m_pagePopup->shownFor() : -1;
    m_popupIndex = -1;
    // setParent() hides the page area; relayout() below shows it again unless the ribbon is
    // minimised.
    if (m_pageArea->parentWidget() != this)
        m_pageArea->setParent(this);
    if (m_minimized)
        m_tabs->setCurrentIndex(-1);
    m_tabs->endHover();
    relayout();
}

void RibbonBar::onPressOutsidePagePopup(const QPoint &globalPos)
{
    const int index = m_tabs->tabAt(m_tabs->mapFromGlobal(globalPos));
    if (index < 0)
        return;
    if (index != m_closedPopupIndex) {
        openPagePopup(index);
        return;
    }
    // A press on the tab of the page just closed: the second half of a
    // double-click expands the ribbon, any other press only closed it.
    const qint64 since = m_closedPopupShownFor;
    // With an interval of 400 ms, a page shown for 250 ms expands the ribbon and one shown for 900
    // ms just stays closed. -1 means no time is known.
    if (since >= 0 && since <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        // onTabDoubleClicked() toggles, so handling the same double-click twice would undo it.
        m_tabs->ignoreNextDoubleClick();
        onTabDoubleClicked(index);
    }
}

} // namespace Ribbon
