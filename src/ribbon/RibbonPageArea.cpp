/*
 * Shows one page at a time inside the margins of the page background. Added pages stay hidden
 * until setCurrentPage picks one, and placePage fits the current page again after a resize. The
 * opening paints over part of the top border, so that the selected tab and the page look joined.
 */
#include "RibbonPageArea.h"

#include "RibbonBar.h"
#include "RibbonMetrics.h"
#include "RibbonPage.h"
#include "RibbonPainter.h"
#include "RibbonTheme.h"

#include <QPainter>

namespace Ribbon {

RibbonPageArea::RibbonPageArea(QWidget *parent)
    : QWidget(parent)
{
}

void RibbonPageArea::addPage(RibbonPage *page)
{
    page->setParent(this);
    page->hide();
}

void RibbonPageArea::setCurrentPage(RibbonPage *page)
{
    if (page == m_current)
        return;
    if (m_current)
        m_current->hide();
    m_current = page;
    // Placed before it is shown, so the page does not appear at an old size; a null page leaves
    // the band empty.
    placePage();
    if (page)
        page->show();
}

RibbonPage *RibbonPageArea::currentPage() const
{
    return m_current;
}

void RibbonPageArea::setOpening(int left, int right)
{
    if (left == m_openingLeft && right == m_openingRight)
        return;
    m_openingLeft = left;
    m_openingRight = right;
    update(0, 0, width(), 1);
}

void RibbonPageArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    RibbonPainter::paintPageBackground(p, rect(), theme);
    // An opening from 10 to 60 covers the border from x 11 to 59; the initial -1 values draw none.
    if (m_openingLeft >= 0 && m_openingRight > m_openingLeft) {
        p.setPen(theme.pageTop);
        p.drawLine(m_openingLeft + 1, 0, m_openingRight - 1, 0);
    }
}

void RibbonPageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePage();
}

void RibbonPageArea::placePage()
{
    if (!m_current)
        return;
    const int m = Metrics::PageMargin;
    m_current->setGeometry(m, m, qMax(0, width() - 2 * m), Metrics::GroupHeight);
}

} // namespace Ribbon
