/*
 * Shifts or grows a window by the pointer's offset: a start at (10, 5) and a pointer at (14, 5)
 * give 4 pixels across, none down.
 */
#include "WindowDrag.h"

#include <QWidget>

void WindowDrag::start(int x, int y)
{
    m_startX = x;
    m_startY = y;
}

void WindowDrag::move(QWidget *window, int x, int y) const
{
    if (atStart(x, y))
        return;
    window->move(window->x() + x - m_startX, window->y() + y - m_startY);
}

void WindowDrag::resize(QWidget *window, int x, int y) const
{
    if (atStart(x, y))
        return;
    // QWidget::resize keeps to the minimum size.
    window->resize(window->width() + x - m_startX, window->height() + y - m_startY);
}
