/*
 * Paints a row of text labels and turns mouse input into a selected scope and a selected filter.
 * The add and clear methods change parallel label and key lists, and layoutLabels() turns the
 * labels into rectangles that painting and hit testing share. Mouse events go through
 * updateMouseState(), which records the hovered and pressed indexes and tells whether a repaint is
 * due. A press then moves the selection or runs the menu of hidden filters, and the signals go out
 * last, once the new selection is stored. An index of -1 stands for none throughout.
 */
#include "BWScopeBar.h"

#include "BWBarBackground.h"
#include "FontWeight.h"
#include "ShownText.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

BWScopeBar::BWScopeBar(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and labels would show no hover.
    setMouseTracking(true);
}

BWScopeBar::~BWScopeBar()
{
    // The menu is created without a parent, so nothing else deletes it with the bar. The pointer
    // is null if no menu was ever opened, and deleting null does nothing.
    delete m_overflowMenu.data();
}

QFont BWScopeBar::labelFont()
{
    return FontWeight::arial(8, 75);
}

void BWScopeBar::setCaption(const QString &caption)
{
    // Only stores the text; its rectangle follows with the next layoutLabels() run, such as the
    // one addScope() starts.
    m_caption = caption;
}

void BWScopeBar::addScope(const QString &label, const QString &key)
{
    m_scopeLabels.append(label);
    m_scopeKeys.append(key);
    layoutLabels();
}

void BWScopeBar::clearScopes()
{
    m_scopeLabels.clear();
    m_scopeKeys.clear();
    m_scopeRects.clear();
    layoutLabels();
}

void BWScopeBar::addFilter(const QString &label, const QString &key)
{
    m_filterLabels.append(label);
    m_filterKeys.append(key);
    layoutLabels();
}

void BWScopeBar::addFilters(const QStringList &labels, const QStringList &keys)
{
    // Labels and keys are matched by index, so both lists must grow by the same number: 3 labels
    // with 2 keys add 2 filters.
    const qsizetype n = qMin(labels.size(), keys.size());
    // A label is a name: only its beginning is ever shown.
    for (qsizetype i = 0; i < n; ++i)
        m_filterLabels.append(ShownText::line(labels.at(i)));
    m_filterKeys.append(keys.mid(0, n));
    layoutLabels();
}

void BWScopeBar::clearFilters()
{
    m_filterLabels.clear();
    m_filterKeys.clear();
    m_filterRects.clear();
    layoutLabels();
}

int BWScopeBar::selectedScopeSegment() const
{
    return m_selectedScope;
}

int BWScopeBar::selectedFilterSegment() const
{
    return m_selectedFilter;
}

QString BWScopeBar::selectedFilterKey() const
{
    // The selected index can outlive its list, since clearFilters() leaves it alone, so both ends
    // are checked.
    if (m_selectedFilter < 0 || m_selectedFilter >= m_filterKeys.size())
        return QString();
    return m_filterKeys.at(m_selectedFilter);
}

int BWScopeBar::indexOfFilterKey(const QString &key) const
{
    return m_filterKeys.indexOf(key);
}

void BWScopeBar::setSelectedFilterSegment(int index)
{
    // Takes the index unchecked and neither emits filterChanged() nor repaints.
    m_selectedFilter = index;
}

QSize BWScopeBar::minimumSizeHint() const
{
    return QSize(200, 23);
}

QRect BWScopeBar::overflowButtonRect() const
{
    // The two corners are inclusive: a bar 200 wide gets a button from x 179 to 198, 20 pixels
    // across.
    return QRect(QPoint(width() - 21, 0), QPoint(width() - 2, height() - 1));
}

void BWScopeBar::layoutLabels()
{
    const QFontMetrics fm(labelFont());
    // Measures a label starting at x. setTop() and setBottom() each move one edge only, so a text
    // 14 pixels high, spanning 0 to 13, ends up spanning 6 to 18.
    const auto measure = [&fm](int x, const QString &text) {
        QRect r = fm.boundingRect(QRect(x, 0, 320, 0), Qt::TextSingleLine, text);
        r.setTop(6);
        r.setBottom(r.bottom() + 5);
        return r;
    };

    m_captionRect = measure(10, m_caption);
    // Each label starts 15 pixels after the right edge of the one before. If the caption ends at
    // 60, the first scope is measured at 75; if that one ends at 110, the separator stands at 125
    // and the first filter starts at 140.
    qreal x = m_captionRect.right() + 15;

    m_scopeRects.clear();
    for (const QString &label : std::as_const(m_scopeLabels)) {
        const QRect r = measure(int(x), label);
        m_scopeRects.append(r);
        x = r.right() + 15;
    }
    m_separatorX = x;

    m_lastVisibleFilter = -1;
    m_filterRects.clear();
    for (int i = 0; i < m_filterLabels.size(); ++i) {
        x += 15;
        const QRect r = measure(int(x), m_filterLabels.at(i));
        m_filterRects.append(r);
        x = r.right();
        // Keeps filters clear of the chevrons: in a bar 200 wide the right edge must be below 179,
        // where the overflow button begins. As x grows with every filter, none fits after the
        // first that does not.
        if (x < (width() - 1) - 20)
            m_lastVisibleFilter = i;
    }
}

void BWScopeBar::layoutIfNeeded()
{
    // Compares counts only, so a changed text or width does not trigger a layout here.
    if (m_scopeRects.size() != m_scopeLabels.size() || m_filterRects.size() != m_filterLabels.size())
        layoutLabels();
}

BWScopeBar::LabelLook BWScopeBar::lookFor(int index, int selected, int hovered, int pressed) const
{
    // The order sets the precedence: a pressed label looks pressed even when selected, and a
    // selected one does not change under the pointer. Indexes start at 0, so -1 matches no label.
    if (index == pressed)
        return PressedLook;
    if (index == selected)
        return SelectedLook;
    if (index == hovered)
        return HoverLook;
    return PlainLook;
}

void BWScopeBar::drawLabel(QPainter *p, const QRect &rect, const QString &text, LabelLook look) const
{
    const int l = rect.left();
    const int t = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    p->setFont(labelFont());

    if (look == CaptionLook || look == PlainLook) {
        p->setPen(look == CaptionLook ? QColor(133, 129, 127) : QColor(43, 57, 64));
        p->drawText(QRectF(l, t - 2, w, h), text, QTextOption());
        return;
    }

    // Reaches 6 pixels past the text on both sides: a label at x 75, 40 wide, gets a pill from 69
    // to 121.
    const QRectF pill(l - 6, t - 1, w + 12, h);
    const auto drawPill = [p, &pill](int dy, const QColor &colour) {
        p->setBrush(colour);
        p->drawRoundedRect(pill.translated(0, dy), 8, 8);
    };
    p->setPen(Qt::NoPen);
    if (look == HoverLook) {
        drawPill(-1, QColor(153, 153, 153));
        drawPill(0, QColor(153, 153, 153));
    } else {
        // The body is painted last and covers all but one pixel row of the other two, which remain
        // as a dark upper and a white lower edge.
        drawPill(-1, QColor(90, 90, 90));
        drawPill(1, Qt::white);
        drawPill(0, look == PressedLook ? QColor(112, 112, 112) : QColor(153, 153, 153));
    }
    // A dark copy one pixel lower gives the white text a shadow. The white text sits at the same
    // height as plain text, so a label does not jump when its look changes.
    p->setPen(QColor(43, 57, 64));
    p->drawText(QRectF(l, t - 1, w, h), text, QTextOption());
    p->setPen(Qt::white);
    p->drawText(QRectF(l, t - 2, w, h), text, QTextOption());
}

void BWScopeBar::drawOverflowChevrons(QPainter *p) const
{
    const QPoint o = overflowButtonRect().topLeft();
    const int x = o.x();
    const int y = o.y();
    const auto chevrons = [p, x](int y) {
        p->drawLine(x + 6, y + 9, x + 10, y + 13);
        p->drawLine(x + 10, y + 13, x + 6, y + 17);
        p->drawLine(x + 12, y + 9, x + 16, y + 13);
        p->drawLine(x + 16, y + 13, x + 12, y + 17);
    };
    p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The white pass comes first and one pixel lower, so it shows as a light edge beneath the
    // coloured chevrons.
    chevrons(y);
    p->setPen(QPen(m_overflowPressed ? QColor(85, 139, 230) : QColor(43, 57, 64), 2, Qt::SolidLine,
                   Qt::SquareCap, Qt::MiterJoin));
    chevrons(y - 1);
}

void BWScopeBar::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter p(this);
    BWBarBackground::paint(&p, w, h);

    layoutIfNeeded();

    drawLabel(&p, m_captionRect, m_caption, CaptionLook);
    for (int i = 0; i < m_scopeRects.size(); ++i)
        drawLabel(&p, m_scopeRects.at(i), m_scopeLabels.at(i),
                  lookFor(i, m_selectedScope, m_hoveredScope, m_pressedScope));

    // The separator stays at -1 until the first layout, which a bar without labels may not have
    // had.
    if (m_separatorX > 0) {
        p.setPen(Qt::white);
        p.drawLine(QLineF(m_separatorX, 6, m_separatorX, h - 4));
        p.setPen(QColor(107, 107, 107));
        p.drawLine(QLineF(m_separatorX, 5, m_separatorX, h - 5));
    }

    // Label rectangles do not depend on the bar's width, but how many fit does. Counting again
    // here covers a resize, and hit testing and the menu then agree with what was drawn.
    m_lastVisibleFilter = -1;
    bool hidden = false;
    for (int i = 0; i < m_filterRects.size(); ++i) {
        if (m_filterRects.at(i).right() < (w - 1) - 20) {
            drawLabel(&p, m_filterRects.at(i), m_filterLabels.at(i),
                      lookFor(i, m_selectedFilter, m_hoveredFilter, m_pressedFilter));
            m_lastVisibleFilter = i;
        } else {
            hidden = true;
        }
    }
    if (hidden)
        drawOverflowChevrons(&p);
}

// Returns true when the hover or pressed state changed. The left button marks the label under pos
// as pressed; any other value, such as NoButton from a move, marks it as hovered.
bool BWScopeBar::updateMouseState(const QPoint &pos, Qt::MouseButton button)
{
    layoutIfNeeded();
    const bool left = button == Qt::LeftButton;

    // Tested first, so the chevrons take precedence over any label rectangle that reaches beneath
    // them.
    if (overflowButtonRect().contains(pos)) {
        bool changed = m_hoveredScope != -1 || m_hoveredFilter != -1 || m_overflowPressed != left;
        m_hoveredScope = -1;
        m_hoveredFilter = -1;
        m_overflowPressed = left;
        return changed;
    }

    const int before[] = { m_hoveredScope, m_pressedScope, m_hoveredFilter, m_pressedFilter };
    m_hoveredScope = -1;
    m_pressedScope = -1;
    for (int i = 0; i < m_scopeRects.size(); ++i) {
        if (m_scopeRects.at(i).contains(pos))
            (left ? m_pressedScope : m_hoveredScope) = i;
    }
    m_hoveredFilter = -1;
    m_pressedFilter = -1;
    // A filter that is not drawn cannot be hit: it is behind the chevrons.
    for (int i = 0; i < m_filterRects.size() && i <= m_lastVisibleFilter; ++i) {
        if (m_filterRects.at(i).contains(pos))
            (left ? m_pressedFilter : m_hoveredFilter) = i;
    }
    return before[0] != m_hoveredScope || before[1] != m_pressedScope || before[2] != m_hoveredFilter
        || before[3] != m_pressedFilter;
}

void BWScopeBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!updateMouseState(pos, event->button()))
        return;
    // Paints at once rather than through update(), so the pressed look is visible before the menu
    // below blocks.
    repaint();

    const int oldScope = m_selectedScope;
    const int oldFilter = m_selectedFilter;
    if (m_pressedScope >= 0)
        m_selectedScope = m_pressedScope;
    if (m_pressedFilter >= 0)
        m_selectedFilter = m_pressedFilter;

    if (overflowButtonRect().contains(pos))
        showContextMenu(QPoint(width() - 1, 0));

    // Compared only now because the menu runs inside this call: a choice there has already changed
    // m_selectedFilter through filterSelectedFromContextMenu(), and is announced here like a
    // direct click.
    if (m_selectedFilter != oldFilter)
        Q_EMIT filterChanged();
    if (m_selectedScope != oldScope)
        Q_EMIT selectionChanged();
}

void BWScopeBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (updateMouseState(event->position().toPoint(), event->button()))
        repaint();
}

void BWScopeBar::mouseMoveEvent(QMouseEvent *event)
{
    if (updateMouseState(event->position().toPoint(), Qt::NoButton))
        repaint();
}

void BWScopeBar::leaveEvent(QEvent *)
{
    // Only hover is dropped; the pressed indexes stay as they are.
    const bool hadHover = m_hoveredScope != -1 || m_hoveredFilter != -1;
    m_hoveredScope = -1;
    m_hoveredFilter = -1;
    if (hadHover)
        repaint();
}

void BWScopeBar::showContextMenu(const QPoint &pos)
{
    // Only the latest menu is kept; the earlier one has closed.
    delete m_overflowMenu.data();
    auto *menu = new QMenu;
    m_overflowMenu = menu;
    for (int i = m_lastVisibleFilter + 1; i < m_filterLabels.size(); ++i) {
        QAction *action = menu->addAction(m_filterLabels.at(i));
        action->setCheckable(true);
        // Menu positions do not match filter indexes, so the entry carries its own: with
        // m_lastVisibleFilter at 2, the first entry holds 3.
        action->setData(i);
        action->setChecked(i == m_selectedFilter);
    }
    connect(menu, &QMenu::triggered, this, &BWScopeBar::filterSelectedFromContextMenu);
    // Nothing hidden: no empty popup over a blank end of the bar.
    if (menu->isEmpty())
        return;
    menu->exec(mapToGlobal(pos));
    // The menu had the mouse: this bar saw neither the release nor the
    // pointer leaving it. The next move over it shows the hover again.
    m_hoveredScope = -1;
    m_hoveredFilter = -1;
    m_pressedScope = -1;
    m_pressedFilter = -1;
    // If this stayed set, the next press on the chevrons would count as no change in
    // updateMouseState(), and mousePressEvent() would return before opening the menu.
    m_overflowPressed = false;
    repaint();
}

void BWScopeBar::filterSelectedFromContextMenu(QAction *action)
{
    if (!action)
        return;
    // Emits nothing itself; for a menu opened by a press, mousePressEvent() compares the old and
    // new index afterwards.
    m_selectedFilter = action->data().toInt();
    m_overflowPressed = false;
    update();
}
