/*
 * Holds the segments of a bar and turns mouse and key input into selection requests. A press
 * records a segment, and a release on that same segment, or releasing Space on the focused one,
 * ends in click(). That applies the selection behaviour and calls the subclass's
 * requestSelection(), which can use applySelection() to store the flag and emit the signal.
 * Changes that affect sizes only mark the layout dirty; ensureLayout() later recomputes the
 * rectangles that hit testing and style options read.
 */
#include "BWSegmentBarBase.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <vector>

struct BWSegmentBarBase::Private
{
    SelectionBehavior behavior = SelectOne;
    QSize iconSize { -1, -1 };
    std::vector<Segment> segments;
    // The segment applySelection() last changed, whether it set or cleared the flag; -1 at first
    // and after a switch to SelectNone.
    int lastSelected = -1;
    bool layoutDirty = true;
    // The segment shown sunken, or -1. It drops to -1 while a drag is off the segment where the
    // press began.
    int pressed = -1;
    // Where the mouse press began. It outlasts a drag away, so that coming back can show the
    // segment pressed again.
    int pressOrigin = -1;
    // The segment that the arrow keys move from and Space presses; separate from the selection.
    int focus = -1;
};

BWSegmentBarBase::BWSegmentBarBase(QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    // Focus comes by Tab only; a click moves the inner focus index but does not give the bar
    // keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The fixed policy is the class default, not a choice of the user.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

BWSegmentBarBase::~BWSegmentBarBase()
{
    // The menus are held by guarded pointers, which do not delete their targets. One that is
    // already gone reads as null here.
    for (Segment &s : d->segments)
        delete s.menu.data();
}

int BWSegmentBarBase::count() const
{
    return int(d->segments.size());
}

void BWSegmentBarBase::setCount(int count)
{
    count = qMax(0, count);
    // Must precede the resize, which would drop the pointers and leave the menus alive. Going from
    // 5 segments to 3 deletes the menus of 3 and 4; when growing, the loop does not run.
    for (int i = count; i < this->count(); ++i)
        delete d->segments[size_t(i)].menu.data();
    d->segments.resize(size_t(count));
    // Gives the keyboard a starting point when the focus index is unset or was cut off: the first
    // enabled segment.
    if (!isValidIndex(d->focus) && count > 0) {
        for (int i = 0; i < count; ++i) {
            if (d->segments[size_t(i)].enabled) {
                d->focus = i;
                break;
            }
        }
    }
}

QSize BWSegmentBarBase::iconSize() const
{
    return d->iconSize;
}

void BWSegmentBarBase::setIconSize(const QSize &size)
{
    if (d->iconSize == size)
        return;
    d->iconSize = size;
    relayout();
}

BWSegmentBarBase::SelectionBehavior BWSegmentBarBase::selectionBehavior() const
{
    return d->behavior;
}

void BWSegmentBarBase::setSelectionBehavior(SelectionBehavior behavior)
{
    if (d->behavior == behavior)
        return;
    d->behavior = behavior;
    if (behavior == SelectOne) {
        requestSelection(selectedSegment(), true);
    } else if (behavior == SelectNone) {
        // Clears the flags directly, without asking the subclass and without emitting
        // segmentSelected().
        d->lastSelected = -1;
        for (Segment &s : d->segments)
            s.selected = false;
        update();
    }
}

int BWSegmentBarBase::selectedSegment() const
{
    return d->lastSelected;
}

QString BWSegmentBarBase::segmentText(int index) const
{
    return isValidIndex(index) ? segment(index).text : QString();
}

void BWSegmentBarBase::setSegmentText(int index, const QString &text)
{
    if (!isValidIndex(index) || segment(index).text == text)
        return;
    segment(index).text = text;
    relayout();
}

QIcon BWSegmentBarBase::segmentIcon(int index) const
{
    return isValidIndex(index) ? segment(index).icon : QIcon();
}

void BWSegmentBarBase::setSegmentIcon(int index, const QIcon &icon)
{
    if (!isValidIndex(index))
        return;
    segment(index).icon = icon;
    relayout();
}

QMenu *BWSegmentBarBase::segmentMenu(int index) const
{
    return isValidIndex(index) ? segment(index).menu.data() : nullptr;
}

void BWSegmentBarBase::setSegmentMenu(int index, QMenu *menu)
{
    if (!isValidIndex(index) || segment(index).menu == menu)
        return;
    QMenu *old = segment(index).menu;
    segment(index).menu = menu;
    // The equality test above matters here: setting the same menu again would otherwise delete the
    // one just stored.
    delete old;
    relayout();
}

QString BWSegmentBarBase::segmentToolTip(int index) const
{
    return isValidIndex(index) ? segment(index).toolTip : QString();
}

void BWSegmentBarBase::setSegmentToolTip(int index, const QString &text)
{
    if (isValidIndex(index))
        segment(index).toolTip = text;
}

QString BWSegmentBarBase::segmentWhatsThis(int index) const
{
    return isValidIndex(index) ? segment(index).whatsThis : QString();
}

void BWSegmentBarBase::setSegmentWhatsThis(int index, const QString &text)
{
    if (isValidIndex(index))
        segment(index).whatsThis = text;
}

bool BWSegmentBarBase::isSegmentEnabled(int index) const
{
    return isValidIndex(index) && segment(index).enabled;
}

void BWSegmentBarBase::setSegmentEnabled(int index, bool enabled)
{
    if (!isValidIndex(index) || segment(index).enabled == enabled)
        return;
    segment(index).enabled = enabled;
    update();
}

bool BWSegmentBarBase::isSegmentSelected(int index) const
{
    return isValidIndex(index) && segment(index).selected;
}

QRect BWSegmentBarBase::segmentRect(int index) const
{
    return isValidIndex(index) ? segment(index).rect : QRect();
}

int BWSegmentBarBase::segmentAt(const QPoint &pos) const
{
    // Uses the rectangles as last laid out. A segment that has had no layout yet has an empty
    // rectangle and cannot be hit.
    for (int i = 0; i < count(); ++i) {
        if (segment(i).rect.contains(pos))
            return i;
    }
    return -1;
}

QSize BWSegmentBarBase::sizeHint() const
{
    ensureLayout();
    // Uniting with a null rectangle yields the other one, so widths of 40, 60 and 50 at height 23
    // give 150 by 23. Without segments the size is 0 by 0.
    QRect all;
    for (const Segment &s : d->segments)
        all = all.united(s.rect);
    return all.size();
}

void BWSegmentBarBase::segmentPressed(int)
{
}

bool BWSegmentBarBase::applySelection(int index, bool selected, bool notify)
{
    if (!isValidIndex(index) || segment(index).selected == selected)
        return false;
    segment(index).selected = selected;
    d->lastSelected = index;
    if (d->behavior == SelectOne) {
        for (int i = 0; i < count(); ++i) {
            if (i != index)
                segment(i).selected = false;
        }
    }
    update();
    // Emitted after the flags and lastSelected are settled, so a slot that asks the bar sees the
    // new selection.
    if (notify)
        Q_EMIT segmentSelected(index);
    return true;
}

bool BWSegmentBarBase::isValidIndex(int index) const
{
    return index >= 0 && index < count();
}

const BWSegmentBarBase::Segment &BWSegmentBarBase::segment(int index) const
{
    // No range check: callers test isValidIndex() or loop below count() first.
    return d->segments[size_t(index)];
}

BWSegmentBarBase::Segment &BWSegmentBarBase::segment(int index)
{
    return d->segments[size_t(index)];
}

int BWSegmentBarBase::pressedSegment() const
{
    return d->pressed;
}

void BWSegmentBarBase::relayout()
{
    d->layoutDirty = true;
    updateGeometry();
    update();
}

void BWSegmentBarBase::ensureLayout() const
{
    if (!d->layoutDirty)
        return;
    // Places segments side by side from the left: widths of 40 and 60 put the third segment at x
    // 100.
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize size = segmentSize(i);
        d->segments[size_t(i)].rect = QRect(QPoint(x, 0), size);
        x += size.width();
    }
    d->layoutDirty = false;
}

void BWSegmentBarBase::initSegmentStyleOption(SegmentStyleOption *option, int index) const
{
    if (!isValidIndex(index))
        return;
    const Segment &s = segment(index);
    // Must come first: it fills state and rect for the whole widget, and the lines below narrow
    // them to one segment.
    option->initFrom(this);
    if (index == d->pressed)
        option->state |= QStyle::State_Sunken;
    option->iconSize = d->iconSize;
    // A lone segment is also the first and the last, so this case has to be tested before those.
    if (count() == 1)
        option->position = OnlySegment;
    else if (index == 0)
        option->position = FirstSegment;
    else if (index == count() - 1)
        option->position = LastSegment;
    else
        option->position = MiddleSegment;
    // The widget's focus applies to the bar as a whole; only the segment with the inner focus may
    // keep the flag.
    option->state.setFlag(QStyle::State_HasFocus, hasFocus() && index == d->focus);
    option->state.setFlag(QStyle::State_Enabled, s.enabled && isEnabled());
    if (s.selected)
        option->state |= QStyle::State_Selected;
    option->rect = s.rect;
    option->title = s.title;
    option->text = s.text;
    option->icon = s.icon;
}

void BWSegmentBarBase::drawFocusFrame(QPainter *painter, const SegmentStyleOption &option) const
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect focus;
    // Copies just the common base part, since the focus option has no place for the segment's own
    // fields.
    focus.QStyleOption::operator=(option);
    // Two pixels in on each side: a segment of 60 by 23 gets a frame of 56 by 19.
    focus.rect = option.rect.adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
}

void BWSegmentBarBase::mousePressEvent(QMouseEvent *event)
{
    const int index = segmentAt(event->position().toPoint());
    if (index < 0 || !segment(index).enabled) {
        // Lets the parent widget have a press that hits no segment or a disabled one.
        event->ignore();
        return;
    }
    segmentPressed(index);
    d->pressed = index;
    d->focus = index;
    d->pressOrigin = index;
    update();
}

void BWSegmentBarBase::mouseMoveEvent(QMouseEvent *event)
{
    const int index = segmentAt(event->position().toPoint());
    // Pressing segment 1 and dragging to 2 clears the pressed look, and returning to 1 restores
    // it. Moves within the pressed segment return without a repaint.
    if (index != d->pressOrigin)
        d->pressed = -1;
    else if (d->pressed != -1)
        return;
    else
        d->pressed = d->pressOrigin;
    update();
}

void BWSegmentBarBase::mouseReleaseEvent(QMouseEvent *event)
{
    d->pressed = -1;
    const int index = segmentAt(event->position().toPoint());
    // Letting go elsewhere cancels the click. The origin is cleared only after this test, which
    // still needs it.
    if (index != -1 && index == d->pressOrigin)
        click(index);
    update();
    d->pressOrigin = -1;
}

void BWSegmentBarBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Right-to-left layout swaps the arrows: Left then gives true != true, hence a step of +1.
        const bool back = (event->key() == Qt::Key_Left) != (layoutDirection() == Qt::RightToLeft);
        const int step = back ? -1 : 1;
        // Skips disabled segments and stops at the ends without wrapping: from 1, with 2 disabled,
        // Right goes to 3. If no enabled segment follows, the focus stays.
        for (int i = d->focus + step; isValidIndex(i); i += step) {
            if (segment(i).enabled) {
                d->focus = i;
                update();
                break;
            }
        }
        break;
    }
    case Qt::Key_Space:
        d->pressed = d->focus;
        update();
        break;
    default:
        event->ignore();
        break;
    }
}

void BWSegmentBarBase::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // The pressed index is -1 if Space went down with no focused segment, so it is checked
        // before use.
        if (isValidIndex(d->pressed))
            click(d->pressed);
        update();
        d->pressed = -1;
    }
    QWidget::keyReleaseEvent(event);
}

void BWSegmentBarBase::click(int index)
{
    switch (d->behavior) {
    case SelectNone:
        break;
    case SelectAll:
        // Each click toggles just this segment, so several can be selected at once.
        requestSelection(index, !segment(index).selected);
        break;
    case SelectOne:
        // Asks for true even if the segment is already selected, so a click cannot deselect it.
        requestSelection(index, true);
        break;
    }
}
