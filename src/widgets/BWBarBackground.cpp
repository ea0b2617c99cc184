/*
 * Fills rows 0 to h - 1 with the gradient, then draws the line at y = h. The painter keeps the
 * changed hints, pen and brush, as nothing is saved or restored.
 */
#include "BWBarBackground.h"

#include <QLinearGradient>
#include <QPainter>

void BWBarBackground::paint(QPainter *p, int w, int h)
{
    p->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0.01, QColor(250, 252, 253));
    gradient.setColorAt(0.5, QColor(221, 230, 244));
    gradient.setColorAt(1.0, QColor(229, 239, 251));
    p->setPen(Qt::NoPen);
    p->setBrush(gradient);
    p->drawRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)));
    p->setPen(QColor(92, 123, 175));
    p->drawLine(0, h, w, h);
}
