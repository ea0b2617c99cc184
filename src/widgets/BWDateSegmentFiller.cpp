/*
 * Paints an empty stretch of strip from a vertical gradient and a dark band over its lower edge.
 * Both helpers are static, so the date strip can draw its segments with them and the action bar
 * buttons can share the gradient.
 */
#include "BWDateSegmentFiller.h"

#include <QPainter>

BWDateSegmentFiller::BWDateSegmentFiller(QWidget *parent)
    : QWidget(parent)
{
}

BWDateSegmentFiller::~BWDateSegmentFiller() = default;

QLinearGradient BWDateSegmentFiller::backgroundGradient(const QRect &rect, const QColor &top, const QColor &bottom)
{
    const int x = rect.width() / 2;
    QLinearGradient gradient(x, 0, x, rect.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

void BWDateSegmentFiller::paintBottomBand(QPainter *painter, const QRect &rect)
{
    const int L = rect.left();
    const int T = rect.top();
    const int B = rect.bottom();
    // For rows 0 to 57 the band covers rows 50 to 57 and darkens from clear to black. It counts
    // rows from y = 0, so it fits rectangles that start at the top.
    QLinearGradient band(L, B - 7 - T, L, B);
    band.setColorAt(0, QColor(0, 0, 0, 0));
    band.setColorAt(0.7, QColor(0, 0, 0, 128));
    band.setColorAt(1, QColor(0, 0, 0, 255));
    painter->fillRect(QRect(QPoint(L, B - T - 7), QPoint(rect.right(), B - T)), band);
}

void BWDateSegmentFiller::paintEvent(QPaintEvent *)
{
    // The whole filler is painted (Qt clips to the exposed part), so a
    // partial repaint matches a full one.
    QPainter p(this);
    p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(rect(), backgroundGradient(rect(), QColor(109, 119, 132), QColor(49, 54, 58)));
    paintBottomBand(&p, rect());
}
