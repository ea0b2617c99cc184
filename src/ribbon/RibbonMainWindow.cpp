#include "RibbonMainWindow.h"

#include "RibbonBar.h"
#include "RibbonStyle.h"
#include "RibbonTheme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace Ribbon {

RibbonMainWindow::RibbonMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_ribbonBar(new RibbonBar(this))
{
    setMenuWidget(m_ribbonBar);
    connect(m_ribbonBar, &RibbonBar::themeChanged, this, [this] { update(); });
}

RibbonMainWindow::~RibbonMainWindow() = default;

RibbonBar *RibbonMainWindow::ribbonBar() const
{
    return m_ribbonBar;
}

bool RibbonMainWindow::event(QEvent *event)
{
    // The frame goes under everything the main window paints itself (the
    // separators of its docks).
    if (event->type() == QEvent::Paint && m_ribbonBar->isFrameThemeEnabled())
        paintFrame();
    return QMainWindow::event(event);
}

void RibbonMainWindow::changeEvent(QEvent *event)
{
    // The style does not reach the window's children: the bar takes the
    // ribbon style from here.
    if (event->type() == QEvent::StyleChange) {
        m_ribbonBar->setRibbonStyle(RibbonStyle::behind(style()));
        update();
    }
    QMainWindow::changeEvent(event);
}

void RibbonMainWindow::paintFrame()
{
    QPainter p(this);
    const RibbonTheme &theme = m_ribbonBar->theme();
    const int top = m_ribbonBar->geometry().bottom() + 1;
    QLinearGradient frame(0, top, 0, height());
    // Light in every theme, so that the status bar stays readable.
    frame.setColorAt(0, theme.pageBottom);
    frame.setColorAt(1, theme.pageBottom.darker(105));
    p.fillRect(rect(), frame);
}

} // namespace Ribbon
