/*
 * Sizes and paints the segments and turns drags over them into a signal. paintEvent() makes sure
 * the layout is current, then builds each segment from the back: background, title, label, badge,
 * focus frame, drop highlight and the line of the default segment. Drag events keep m_dragActive
 * and m_dragSegment up to date for that painting. A drop changes no data here; it is passed on
 * through itemDroppedOnSegment().
 */
#include "BWDateSegmentControl.h"

#include "BWDateSegmentFiller.h"
#include "FontWeight.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace {
// Same text as UidDragPayload::ItemsFormat; if the two differ, checkEvent() refuses the items
// dragged under that format.
const QString itemUidFormat = QStringLiteral("fernlight/tlitems_id");
}

BWDateSegmentControl::BWDateSegmentControl(QWidget *parent)
    : BWSegmentBarBase(parent)
{
    setAcceptDrops(true);
}

BWDateSegmentControl::~BWDateSegmentControl() = default;

QString BWDateSegmentControl::segmentTitle(int index) const
{
    return isValidIndex(index) ? segment(index).title : QString();
}

void BWDateSegmentControl::setSegmentTitle(int index, const QString &title)
{
    if (!isValidIndex(index) || segment(index).title == title)
        return;
    segment(index).title = title;
    // The width depends on the title through segmentSize(), so a new title needs a new layout.
    relayout();
}

void BWDateSegmentControl::setSegmentSelected(int index, bool selected, bool notify)
{
    if (!isValidIndex(index))
        return;
    if (segment(index).selected == selected) {
        if (notify)
            Q_EMIT updateSelectedSegment(index);
        return;
    }
    applySelection(index, selected, notify);
}

void BWDateSegmentControl::requestSelection(int index, bool selected)
{
    setSegmentSelected(index, selected, true);
}

int BWDateSegmentControl::defaultSegment() const
{
    return m_defaultSegment;
}

void BWDateSegmentControl::setDefaultSegment(int index)
{
    m_defaultSegment = index;
}

QSize BWDateSegmentControl::segmentSize(int index) const
{
    if (!isValidIndex(index))
        return QSize();
    const Segment &s = segment(index);
    // Titles are measured at size 38, although those without an icon are painted at 32. A title 40
    // pixels wide with icon and label needs 40 + 16 + 25 = 81 pixels; a segment without title and
    // icon ends up as 24 x 63.
    QSize size(24, 58);
    if (!s.title.isEmpty())
        size = QFontMetrics(FontWeight::arial(38, 50)).size(0, s.title);
    if (!s.icon.isNull()) {
        size.setHeight(qMax(size.height(), s.icon.actualSize(iconSize(), QIcon::Normal, QIcon::Off).height()));
        size.rwidth() += 16;
    }
    if (!s.title.isEmpty() && !s.text.isEmpty())
        size.rwidth() += 25; // room for the upward label
    size.rheight() += 5;
    return size;
}

void BWDateSegmentControl::paintSegmentBackground(QPainter *p, const SegmentStyleOption &opt) const
{
    const QRect rect = opt.rect;
    p->save();
    p->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (opt.state & QStyle::State_Selected)
        p->fillRect(rect, BWDateSegmentFiller::backgroundGradient(rect, QColor(39, 43, 36), QColor(39, 43, 36)));
    else
        p->fillRect(rect, BWDateSegmentFiller::backgroundGradient(rect, QColor(109, 119, 132), QColor(49, 54, 58)));
    // Each segment draws its left edge and the last one its right edge as well, so neighbours
    // share one line instead of two. A lone segment gets neither edges nor the bottom band.
    if (opt.position != OnlySegment) {
        const QLinearGradient grey = BWDateSegmentFiller::backgroundGradient(rect, QColor(81, 81, 81), QColor(147, 147, 147));
        p->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), grey);
        BWDateSegmentFiller::paintBottomBand(p, rect);
        if (opt.position == LastSegment)
            p->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), grey);
    }
    p->restore();
}

void BWDateSegmentControl::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        SegmentStyleOption opt;
        initSegmentStyleOption(&opt, i);
        const QRect rect = opt.rect;
        const int L = rect.left();
        const int T = rect.top();
        const int R = rect.right();
        const int B = rect.bottom();
        const int H = rect.height();

        paintSegmentBackground(&p, opt);
        p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing);

        // Without a badge the title is centred; with one it moves left, after the label, to leave
        // the right side to the badge.
        if (opt.icon.isNull()) {
            p.setFont(FontWeight::arial(32, 50));
            p.setPen(Qt::white);
            p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, opt.title);
        } else {
            // A white number with a dark edge one pixel below it.
            QRect titleRect = rect;
            titleRect.setLeft(L + 20);
            titleRect.setTop(T + 3);
            p.setFont(FontWeight::arial(38, 50));
            p.setPen(Qt::black);
            p.drawText(titleRect, Qt::AlignLeft, opt.title);
            titleRect.setTop(titleRect.top() - 1);
            p.setPen(Qt::white);
            p.drawText(titleRect, Qt::AlignLeft, opt.title);
        }

        p.save();
        QFont textFont = FontWeight::arial(opt.title.isEmpty() ? 8 : 9, 25);
        textFont.setStyleStrategy(QFont::ForceOutline);
        p.setFont(textFont);
        p.setPen(Qt::white);
        // After the turn by 270 degrees x runs up the widget and y to the right, so the label
        // reads upward. For a segment on rows 0 to 57 it starts at row 56 and has 56 pixels of
        // length.
        p.translate(opt.title.isEmpty() ? L + 4 : L + 2, B - T - 1);
        p.rotate(270);
        p.drawText(QRect(0, 0, H - 2, 20), Qt::AlignHCenter, opt.text);
        p.restore();

        if (!opt.icon.isNull()) {
            // The badge at its own size, once: a count of five or more
            // digits widens it, and a box of 28 pixels squeezed its digits.
            const QList<QSize> sizes = opt.icon.availableSizes();
            const QPixmap badge =
                opt.icon.pixmap(sizes.isEmpty() ? QSize(28, 14) : sizes.constFirst(), QIcon::Normal, QIcon::Off);
            // Device-independent, so that a high-DPI pixmap is placed by its size on screen. With
            // R = 100 and a badge 28 pixels wide the corner is at x = 69.
            const QSizeF badgeSize = badge.deviceIndependentSize();
            const QPoint corner(int(std::trunc(R - badgeSize.width() - 3)), T + 4);
            p.drawPixmap(corner, badge);
        }

        drawFocusFrame(&p, opt);

        // m_dragSegment keeps its last value after a leave or a drop, so m_dragActive has to gate
        // the frame.
        if (m_dragActive && i == m_dragSegment) {
            p.save();
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(QColor(255, 255, 255, 50));
            p.drawRect(QRect(QPoint(L + 3, T + 2), QPoint(R - 2, B - 2)));
            p.restore();
        }

        // The initial -1 matches no index, so no line is drawn until a default is set.
        if (i == m_defaultSegment) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(Qt::white, 3));
            p.drawLine(L + 6, B - 7, R - 4, B - 7);
            p.restore();
        }
    }
}

void BWDateSegmentControl::checkEvent(QDropEvent *event)
{
    m_dragSegment = segmentAt(event->position().toPoint());
    if (event->mimeData() && event->mimeData()->hasFormat(itemUidFormat) && m_dragSegment != -1) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        if (m_dragActive)
            update();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void BWDateSegmentControl::dragEnterEvent(QDragEnterEvent *event)
{
    QWidget::dragEnterEvent(event);
    m_dragActive = true;
    // Accepted whatever the data is, because Qt sends no move events after a refused enter;
    // dragMoveEvent() then has checkEvent() decide for each position.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    repaint();
}

void BWDateSegmentControl::dragMoveEvent(QDragMoveEvent *event)
{
    QWidget::dragMoveEvent(event);
    m_dragActive = true;
    checkEvent(event);
    repaint();
}

void BWDateSegmentControl::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dragActive = false;
    repaint();
}

void BWDateSegmentControl::dropEvent(QDropEvent *event)
{
    m_dragActive = false;
    // The index is passed on unchecked, so a receiver has to cope with -1 for a drop beside the
    // segments.
    Q_EMIT itemDroppedOnSegment(event, segmentAt(event->position().toPoint()));
}
