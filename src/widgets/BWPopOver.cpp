/*
 * Keeps the window's mask in step with its geometry: each move, resize, show and new opener
 * rectangle recomputes the hole over the opener.
 */
#include "BWPopOver.h"

#include <QRegion>

BWPopOver::BWPopOver(QWidget *parent)
    : QWidget(parent)
{
}

BWPopOver::~BWPopOver() = default;

void BWPopOver::setDirection(int direction)
{
    m_direction = direction;
}

void BWPopOver::setOpenerRect(const QRect &globalRect)
{
    m_openerRect = globalRect;
    updateShape();
}

void BWPopOver::show()
{
    setVisible(true);
}

void BWPopOver::hide()
{
    setVisible(false);
}

void BWPopOver::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateShape();
}

void BWPopOver::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShape();
}

void BWPopOver::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateShape();
}

void BWPopOver::updateShape()
{
    // Only a window has a shape of its own; the geometry is global then.
    if (!isWindow())
        return;
    // Brings the global rectangle into window coordinates: with the window at (100, 200), an
    // opener at (110, 190) starts at (10, -10), and only its overlapping part is cut.
    const QRect opener = m_openerRect.translated(-geometry().topLeft());
    if (m_openerRect.isNull() || !opener.intersects(rect())) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    setMask(QRegion(rect()).subtracted(QRegion(opener)));
}
