/*
 * Draws the separator lines between a group's buttons and passes their layout requests to the
 * group, which holds the layout.
 */
#include "RibbonGroupContent.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPainter.h"

#include <QEvent>
#include <QPainter>

namespace Ribbon {

RibbonGroupContent::RibbonGroupContent(RibbonGroup *group)
    : QWidget(group)
    , m_group(group)
{
}

void RibbonGroupContent::setSeparators(const QList<int> &xs)
{
    if (xs == m_separators)
        return;
    m_separators = xs;
    update();
}

bool RibbonGroupContent::event(QEvent *event)
{
    // A button changed its size (a new text, say).
    if (event->type() == QEvent::LayoutRequest)
        m_group->relayout();
    return QWidget::event(event);
}

void RibbonGroupContent::paintEvent(QPaintEvent *)
{
    if (m_separators.isEmpty())
        return;
    QPainter p(this);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    // At a height of 66 the lines run from y 2 to 63, which leaves two pixels free at both ends.
    for (int x : m_separators)
        RibbonPainter::paintSeparator(p, x, 2, height() - 3, theme);
}

} // namespace Ribbon
