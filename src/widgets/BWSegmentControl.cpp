/*
 * Sizes and paints the segments of the bar, and opens their menus. Painting and the press handler
 * go by the same two conditions, m_menus and the segment's menu, so an arrow shows just where a
 * press opens something. Geometry comes from the base class: paintEvent settles the layout first,
 * then draws body, outline, label, focus frame and arrow of one segment after another with a
 * single painter, so state changed for one must be put back before the next.
 */
#include "BWSegmentControl.h"

#include "FontWeight.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

BWSegmentControl::BWSegmentControl(QWidget *parent)
    : BWSegmentControl(parent, OpensMenus)
{
}

// A subclass passes IgnoresMenus here to lose both the arrow and the popup. The choice is fixed
// for the life of the control.
BWSegmentControl::BWSegmentControl(QWidget *parent, MenuHandling menus)
    : BWSegmentBarBase(parent)
    , m_menus(menus)
{
}

BWSegmentControl::~BWSegmentControl() = default;

void BWSegmentControl::setSegmentSelected(int index, bool selected)
{
    applySelection(index, selected, true);
}

// Goes through the virtual setter, so a subclass that overrides setSegmentSelected sees these
// requests as well.
void BWSegmentControl::requestSelection(int index, bool selected)
{
    setSegmentSelected(index, selected);
}

QSize BWSegmentControl::segmentSize(int index) const
{
    return segmentSizeWithPadding(index, 27);
}

// An index out of range gives an invalid size. Only the text counts for the width, and the taller
// of text and icon for the height: a text of 40 x 14 with padding 27 gives 67 x 19 without an
// icon, and 67 x 34 with an icon 12 high.
QSize BWSegmentControl::segmentSizeWithPadding(int index, int padding) const
{
    if (!isValidIndex(index))
        return QSize();
    const Segment &s = segment(index);
    const QSize text = QFontMetrics(font()).size(0, s.text);
    int content = text.height();
    if (!s.icon.isNull())
        content = qMax(content, s.icon.actualSize(iconSize(), QIcon::Normal, QIcon::Off).height());
    return QSize(text.width() + padding, content + (s.icon.isNull() ? 5 : 20));
}

// With the tip at y 500 and a menu 300 high, the top is 350. If the screen ends at 600, the menu
// would reach 650, so the top moves up to 300.
QPoint BWSegmentControl::menuPosition(const QPoint &tip, int menuHeight, const QRect &screen)
{
    int top = int(tip.y() - menuHeight / 2.0);
    const int screenBottom = screen.y() + screen.height();
    if (top + menuHeight > screenBottom)
        top = screenBottom - menuHeight;
    return QPoint(tip.x(), top);
}

void BWSegmentControl::segmentPressed(int index)
{
    QMenu *menu = segmentMenu(index);
    if (m_menus != OpensMenus || !menu)
        return;
    const QRect r = segmentRect(index);
    // QRect::right() is one less than the true edge, hence the + 1. The menu then starts 5 pixels
    // inside the segment, beside the tip of the painted arrow.
    const QPoint tip = mapToGlobal(QPoint(r.right() + 1 - 5, r.height() / 2));
    const QScreen *scr = screen();
    const QRect screenRect = scr ? scr->geometry() : QRect();
    menu->popup(menuPosition(tip, menu->sizeHint().height(), screenRect));
}

void BWSegmentControl::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter p(this);
    const QPen initialPen = p.pen();
    for (int i = 0; i < count(); ++i) {
        SegmentStyleOption opt;
        initSegmentStyleOption(&opt, i);
        const QRect rect = opt.rect;
        const qreal H = rect.height();
        const qreal W = rect.width();
        const qreal L = rect.left();
        const qreal R = rect.right() + 1;
        // Slightly less than half the height: a bar 24 high has r = 11, so each end is half an
        // ellipse 22 wide and 24 high.
        const qreal r = (H - 2) / 2;

        // The segment's outline: rounded at the two ends of the bar.
        QPainterPath shape;
        if (opt.position == FirstSegment) {
            shape.moveTo(R, H);
            shape.lineTo(R, 0);
            shape.lineTo(r, 0);
            // Runs from the top (90 degrees) counter-clockwise through the left to the bottom. The
            // last segment sweeps -180 instead, to pass through the right.
            shape.arcTo(QRectF(0, 0, 2 * r, H), 90, 180);
            shape.lineTo(R, H);
        } else if (opt.position == LastSegment) {
            shape.moveTo(L, H);
            shape.lineTo(L, 0);
            shape.lineTo(R - r, 0);
            shape.arcTo(QRectF(R - 2 * r, 0, 2 * r, H), 90, -180);
            shape.lineTo(L, H);
        } else {
            // Middle segments and a lone one are plain rectangles. The lone one also gets no
            // outline below.
            shape.addRect(rect);
        }

        QLinearGradient gradient(0, 0, 0, H);
        const QColor blue(224, 228, 239);
        gradient.setColorAt(0, Qt::white);
        // A selected segment reaches the full blue early, an unselected one late: at a height of
        // 20, at y 4 against y 16.
        gradient.setColorAt((opt.state & QStyle::State_Selected) ? 0.2 : 0.8, blue);
        gradient.setColorAt(1, blue);

        // Clip, opacity and pens set from here on hold for body and outline only. Without the
        // restore, the label would be clipped and drawn at 60 percent.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(shape);
        p.fillRect(rect, gradient);
        if (opt.position != OnlySegment) {
            // A stroke lies half outside its path, so the clip to that path would cut the outline.
            p.setClipping(false);
            p.setOpacity(0.6);
            p.setPen(palette().color(QPalette::Dark));
            p.setBrush(Qt::NoBrush);
            if (opt.position == MiddleSegment)
                p.drawRect(rect);
            else
                p.drawPath(shape);
            p.setPen(Qt::darkGray);
            if (opt.position == FirstSegment)
                p.drawLine(QLineF(W - 1, 0, std::trunc(r - 3), 0));
            else if (opt.position == MiddleSegment)
                p.drawLine(QLineF(L, 0, R, 0));
            else
                p.drawLine(QLineF(L, 0, std::trunc(R - r + 3), 0));
        }
        p.restore();

        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(initialPen);
        if (!opt.icon.isNull()) {
            p.setFont(FontWeight::arial(8, 75));
            p.drawText(rect.adjusted(0, 4, 0, -4), Qt::AlignHCenter, opt.text);
            const QPointF centre = QRectF(rect).center();
            // A box of 30 x 12, centred across and starting 2 pixels below the middle, under the
            // text at the top. In a segment of 100 x 40 at the origin it starts at (35, 22).
            const QRect iconRect(int(std::trunc(centre.x() - 15)), int(std::trunc(centre.y() + 2)), 30, 12);
            p.drawPixmap(iconRect, opt.icon.pixmap(QSize(30, 12), QIcon::Normal, QIcon::Off));
        } else {
            p.setFont(FontWeight::arial(8, 50));
            p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, opt.text);
        }

        drawFocusFrame(&p, opt);

        if (m_menus == OpensMenus && segmentMenu(i)) {
            // The arrow takes the strip from 10 to 6 pixels before the right edge. The padding of
            // 27 leaves about 13 pixels on each side of the centred text, so the two don't meet.
            const QPolygonF arrow({ QPointF(R - 10, H / 2 - 3), QPointF(R - 6, H / 2), QPointF(R - 10, H / 2 + 3) });
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(Qt::black, Qt::SolidPattern));
            p.drawPolygon(arrow);
            p.restore();
        }
    }
}
