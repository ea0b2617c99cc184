/*
 * Hosts a borrowed widget in a frameless pop-up window and paints a page or a group behind it.
 * showHosting makes the content a child, fits the window onto the screen and starts the timer.
 * Hiding the pop-up emits closed(), the owner's cue to take the content back, which this class
 * does not do itself.
 */
#include "RibbonPopup.h"

#include "RibbonBar.h"
#include "RibbonPainter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace Ribbon {

RibbonPopup::RibbonPopup(Look look, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_look(look)
{
    // The press that closes the pop-up is handled here (see pressedOutside);
    // it must not reach the widget below a second time.
    setAttribute(Qt::WA_NoMouseReplay);
    // Pop-ups take the ribbon's font like the ribbon's own widgets.
    setAttribute(Qt::WA_WindowPropagation);
}

void RibbonPopup::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void RibbonPopup::showHosting(QWidget *content, const QPoint &contentPos, const QSize &size, const QPoint &globalPos)
{
    m_content = content;
    content->setParent(this);
    content->move(contentPos);
    // setParent hides a widget, so the content has to be shown again.
    content->show();
    resize(size);

    QPoint at = globalPos;
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // On a screen 1920 wide, a pop-up 300 wide asked for at 1800 moves to 1620. The qMax keeps
        // the left edge on the screen when the pop-up is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - size.height())));
    }
    move(at);
    m_shown.start();
    show();
}

QWidget *RibbonPopup::content() const
{
    return m_content;
}

qint64 RibbonPopup::shownFor() const
{
    // Gives -1 before the first showing; hiding does not stop the count.
    return m_shown.isValid() ? m_shown.elapsed() : -1;
}

void RibbonPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    if (m_look == Look::Page)
        RibbonPainter::paintPageBackground(p, rect(), theme);
    else
        RibbonPainter::paintGroup(p, rect(), m_title, theme, font());
}

void RibbonPopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    Q_EMIT closed();
}

void RibbonPopup::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        // Read before close(), which runs the owner's closed() handlers through hideEvent before
        // it returns.
        const QPoint global = event->globalPosition().toPoint();
        close();
        Q_EMIT pressedOutside(global);
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace Ribbon
