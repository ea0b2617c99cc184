/*
 * Lays out and paints a row of text tabs and turns mouse input into signals, without selecting
 * anything itself: the owner answers tabPressed and calls setCurrentIndex. Geometry is not stored;
 * tabRect works it out from the texts and the font each time, and painting, hit testing and the
 * size hint all go through it. Changes to the texts therefore only need a new layout request and a
 * repaint.
 */
#include "RibbonTabBar.h"

#include "RibbonBar.h"
#include "RibbonMetrics.h"
#include "RibbonPainter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

namespace Ribbon {

RibbonTabBar::RibbonTabBar(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the hover would not
    // follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void RibbonTabBar::addTab(const QString &text)
{
    m_texts.append(text);
    updateGeometry();
    update();
}

void RibbonTabBar::setTabText(int index, const QString &text)
{
    if (index < 0 || index >= m_texts.size())
        return;
    m_texts[index] = text;
    updateGeometry();
    update();
}

void RibbonTabBar::removeTab(int index)
{
    if (index < 0 || index >= m_texts.size())
        return;
    m_texts.removeAt(index);
    if (m_current >= m_texts.size())
        m_current = -1;
    // The tabs after the removed one shift left, so the old hover index may name another tab; the
    // next mouse move sets it again.
    m_hover = -1;
    updateGeometry();
    update();
}

int RibbonTabBar::count() const
{
    return int(m_texts.size());
}

QString RibbonTabBar::tabText(int index) const
{
    return m_texts.value(index);
}

int RibbonTabBar::currentIndex() const
{
    return m_current;
}

void RibbonTabBar::setCurrentIndex(int index)
{
    // An index past the end means no selection, like -1. No signal is sent, so the owner can call
    // this from its own handlers.
    if (index >= count())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    update();
}

QRect RibbonTabBar::tabRect(int index) const
{
    if (index < 0 || index >= m_texts.size())
        return {};
    const QFontMetrics fm(font());
    // Starts 4 pixels in and adds up the widths of the tabs before this one. The spacing between
    // tabs belongs to neither neighbour, so tabAt returns -1 there.
    int x = 4;
    for (int i = 0; i < index; ++i)
        x += fm.horizontalAdvance(RibbonPainter::displayText(m_texts.at(i))) + 2 * Metrics::TabPadding
             + Metrics::TabSpacing;
    const int w = fm.horizontalAdvance(RibbonPainter::displayText(m_texts.at(index))) + 2 * Metrics::TabPadding;
    return QRect(x, 2, w, height() - 2);
}

int RibbonTabBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < m_texts.size(); ++i) {
        if (tabRect(i).contains(pos))
            return i;
    }
    return -1;
}

void RibbonTabBar::ignoreNextDoubleClick()
{
    m_ignoreDoubleClick.start();
}

void RibbonTabBar::endHover()
{
    setHover(-1);
}

QSize RibbonTabBar::sizeHint() const
{
    // With no tabs the index is -1, tabRect returns an invalid rectangle and the width falls back
    // to 4.
    const QRect last = tabRect(count() - 1);
    return { last.isValid() ? last.right() + 4 : 4, Metrics::TabRowHeight };
}

void RibbonTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    for (int i = 0; i < m_texts.size(); ++i)
        RibbonPainter::paintTab(p, tabRect(i), m_texts.at(i), i == m_current, i == m_hover, theme, font());
}

void RibbonTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        Q_EMIT tabPressed(index);
}

void RibbonTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_ignoreDoubleClick.isValid()) {
        const bool ignore = m_ignoreDoubleClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        // The mark is used up by the first left double-click, whether or not it came in time. With
        // an interval of 400 ms, one after 250 ms is dropped and one after 900 ms is reported.
        m_ignoreDoubleClick.invalidate();
        if (ignore)
            return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        Q_EMIT tabDoubleClicked(index);
}

void RibbonTabBar::mouseMoveEvent(QMouseEvent *event)
{
    setHover(tabAt(event->position().toPoint()));
}

void RibbonTabBar::leaveEvent(QEvent *)
{
    setHover(-1);
}

void RibbonTabBar::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Only the sign counts: turning the wheel away from the user gives -1, towards the user 1, one
    // step per event.
    if (delta != 0)
        Q_EMIT wheelStep(delta > 0 ? -1 : 1);
    event->accept();
}

void RibbonTabBar::setHover(int index)
{
    // Moves arrive for nearly every pixel, so a repaint is requested only when another tab is
    // reached.
    if (index == m_hover)
        return;
    m_hover = index;
    update();
}

} // namespace Ribbon
