/*
 * Arranges the commands of one titled group in columns and can shrink the group to a single button
 * that opens them in a pop-up. layoutContent() walks m_items to place the buttons, and relayout()
 * stores the resulting width in m_contentWidth, on which the group's and the pop-up's sizes
 * depend. There is one content widget: showPopup() lends it to the pop-up and takeBackContent()
 * fetches it back on closing, so placeChildren() first checks who holds it. Changes to a command
 * come back to relayout() through its signals.
 */
#include "RibbonGroup.h"

#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonGroupContent.h"
#include "RibbonMetrics.h"
#include "RibbonPainter.h"
#include "RibbonPopup.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace Ribbon {
namespace {

bool isLargeStyle(Qt::ToolButtonStyle style)
{
    return style == Qt::ToolButtonTextUnderIcon;
}

int captionWidth(const QWidget *w, const QString &title)
{
    return QFontMetrics(w->font()).horizontalAdvance(RibbonPainter::displayText(title)) + 14;
}

} // namespace

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_content(new RibbonGroupContent(this))
    , m_collapsedButton(new RibbonButton(this))
{
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With no menu set, the button is not split and a click anywhere on it reaches showPopup().
    m_collapsedButton->setPopupMode(QToolButton::InstantPopup);
    m_collapsedButton->setArrowShown(true);
    m_collapsedButton->setText(title);
    m_collapsedButton->hide();
    connect(m_collapsedButton, &QToolButton::clicked, this, &RibbonGroup::showPopup);
    placeChildren();
}

RibbonGroup::~RibbonGroup()
{
    // The pop-up must not hand the content back to a group half gone.
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
}

QString RibbonGroup::title() const
{
    return m_title;
}

void RibbonGroup::setTitle(const QString &title)
{
    m_title = title;
    m_collapsedButton->setText(title);
    if (m_popup)
        m_popup->setTitle(title);
    relayout();
    update();
}

QAction *RibbonGroup::addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu,
                                QToolButton::ToolButtonPopupMode mode)
{
    if (!action)
        return nullptr;
    auto *button = new RibbonButton(m_content);
    button->setToolButtonStyle(style);
    button->setDefaultAction(action);
    // After the action: one with a menu would turn the button into a split one.
    button->setPopupMode(mode);
    if (menu)
        button->setMenu(menu);
    button->show();
    m_items.append({ action, style, button });
    // A hidden command (or one that changes text) changes the layout.
    connect(action, &QAction::changed, this, &RibbonGroup::relayout);
    // Queued, so that the layout runs after the action is gone; layoutContent() then finds it null
    // and hides its button.
    connect(action, &QObject::destroyed, this, &RibbonGroup::relayout, Qt::QueuedConnection);
    // A group that is not yet inside a bar skips this step for the command.
    if (RibbonBar *bar = RibbonBar::barOf(this)) {
        bar->keepShortcut(action);
        if (menu) {
            // The menu's entries too, through the menu's own action.
            bar->keepShortcut(menu->menuAction());
            bar->themeMenuWhenShown(menu);
        }
        if (action->menu())
            bar->themeMenuWhenShown(action->menu());
    }
    updateCollapsedButton();
    relayout();
    return action;
}

QAction *RibbonGroup::addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // An item without a button is how layoutContent() recognises a separator.
    m_items.append({ separator, Qt::ToolButtonIconOnly, nullptr });
    relayout();
    return separator;
}

QList<QAction *> RibbonGroup::items() const
{
    QList<QAction *> result;
    for (const Item &item : m_items) {
        if (item.action)
            result.append(item.action);
    }
    return result;
}

Qt::ToolButtonStyle RibbonGroup::buttonStyle(const QAction *action) const
{
    for (const Item &item : m_items) {
        if (item.action == action)
            return item.style;
    }
    return Qt::ToolButtonIconOnly;
}

// Null for separators and for actions not in the group.
QToolButton *RibbonGroup::button(const QAction *action) const
{
    for (const Item &item : m_items) {
        if (item.action == action && item.button)
            return item.button;
    }
    return nullptr;
}

bool RibbonGroup::isCollapsed() const
{
    return m_collapsed;
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    // Closed while the group still counts as collapsed, so that takeBackContent() returns the
    // content before placeChildren() lays out the expanded group.
    if (!collapsed && m_popup)
        m_popup->close();
    m_collapsed = collapsed;
    placeChildren();
    update();
}

int RibbonGroup::expandedWidth() const
{
    // A long title can outgrow its commands: content of 60 with margins of 3 needs 66, but a title
    // of 80 needs 94, so the group is 94 wide.
    return qMax(m_contentWidth + 2 * Metrics::GroupSideMargin, captionWidth(this, m_title));
}

int RibbonGroup::collapsedWidth() const
{
    return m_collapsedButton->sizeHint().width() + 4;
}

QSize RibbonGroup::sizeHint() const
{
    return { m_collapsed ? collapsedWidth() : expandedWidth(), Metrics::GroupHeight };
}

// Places the buttons if apply is set, otherwise only measures; returns the content width. Small
// buttons stack up to three in a column as wide as its widest, and a large one has a column to
// itself. With a separator width of 6, a large button of 40, a separator and small ones of 60 and
// 50 run thus: x is 41, the line goes to 43, x becomes 47, then 108, and the result is 107.
int RibbonGroup::layoutContent(bool apply, QList<int> *separators) const
{
    int x = 0;
    bool pendingSeparator = false;
    QList<RibbonButton *> column;
    auto flush = [&] {
        if (column.isEmpty())
            return;
        int columnWidth = 0;
        for (RibbonButton *b : column)
            columnWidth = qMax(columnWidth, b->sizeHint().width());
        if (apply) {
            for (int i = 0; i < column.size(); ++i)
                column.at(i)->setGeometry(x, i * Metrics::SmallButtonHeight, columnWidth, Metrics::SmallButtonHeight);
        }
        x += columnWidth + 1;
        column.clear();
    };
    auto placeSeparator = [&] {
        // Only between buttons: none at either end, none twice.
        if (!pendingSeparator)
            return;
        pendingSeparator = false;
        if (separators)
            separators->append(x + 2);
        x += Metrics::SeparatorWidth;
    };
    for (const Item &item : m_items) {
        if (!item.action) {
            // The command was deleted.
            if (apply && item.button)
                item.button->hide();
            continue;
        }
        if (!item.button) {
            flush();
            // Merely noted here and placed when the next visible button comes. After flush(), x is
            // above 0 only if a visible button came before, so a separator behind nothing but
            // hidden commands is dropped too.
            pendingSeparator = x > 0;
            continue;
        }
        const bool visible = item.action->isVisible();
        if (apply)
            item.button->setVisible(visible);
        // A hidden command leaves no gap: the small buttons after it move up in the column.
        if (!visible)
            continue;
        if (isLargeStyle(item.style)) {
            flush();
            placeSeparator();
            const int w = item.button->sizeHint().width();
            if (apply)
                item.button->setGeometry(x, 0, w, Metrics::ContentHeight);
            x += w + 1;
        } else {
            // A separator has to shift x before the column starts, since flush() places the whole
            // column at x.
            if (column.isEmpty())
                placeSeparator();
            column.append(item.button);
            if (column.size() == 3)
                flush();
        }
    }
    flush();
    // Takes off the gap after the last column; an empty group gives 0, not -1.
    return qMax(0, x - 1);
}

void RibbonGroup::relayout()
{
    QList<int> separators;
    const int width = layoutContent(true, &separators);
    m_content->setSeparators(separators);
    const bool changed = width != m_contentWidth;
    // Stored before placeChildren(), which reads it; the signal comes last, so receivers find the
    // new sizes in place.
    m_contentWidth = width;
    updateCollapsedButton();
    placeChildren();
    if (changed)
        Q_EMIT widthChanged();
}

void RibbonGroup::placeChildren()
{
    const QSize contentSize(m_contentWidth, Metrics::ContentHeight);
    const int groupWidth = expandedWidth();
    const QPoint contentPos((groupWidth - m_contentWidth) / 2, Metrics::GroupTopMargin);
    // While the pop-up holds the content, the pop-up is resized to fit and the group keeps its own
    // size.
    if (m_popup && m_content->parent() == m_popup) {
        m_content->setGeometry(QRect(contentPos, contentSize));
        m_popup->resize(groupWidth, Metrics::GroupHeight);
        m_collapsedButton->setVisible(m_collapsed);
        return;
    }
    m_content->setGeometry(QRect(contentPos, contentSize));
    m_content->setVisible(!m_collapsed);
    // The 2 pixels on each side are the 4 that collapsedWidth() adds.
    m_collapsedButton->setGeometry(2, 2, collapsedWidth() - 4, Metrics::GroupHeight - 4);
    m_collapsedButton->setVisible(m_collapsed);
    resize(sizeHint());
}

void RibbonGroup::updateCollapsedButton()
{
    // A collapsed group shows the icon of its first command.
    QIcon icon;
    for (const Item &item : m_items) {
        if (item.action && item.button && !item.action->icon().isNull()) {
            icon = item.action->icon();
            break;
        }
    }
    // Runs on every change of a command, so an unchanged icon is not set again.
    if (icon.cacheKey() != m_collapsedButton->icon().cacheKey())
        m_collapsedButton->setIcon(icon);
}

void RibbonGroup::showPopup()
{
    if (!m_collapsed)
        return;
    if (!m_popup) {
        m_popup = new RibbonPopup(RibbonPopup::Look::Group, this);
        connect(m_popup, &RibbonPopup::closed, this, &RibbonGroup::takeBackContent);
    }
    m_popup->setTitle(m_title);
    m_popup->setFont(font());
    const int groupWidth = expandedWidth();
    // Uses the same centring as placeChildren(), so the content sits alike in the group and in the
    // pop-up, which opens at the group's lower left corner.
    m_popup->showHosting(m_content, QPoint((groupWidth - m_contentWidth) / 2, Metrics::GroupTopMargin),
                         QSize(groupWidth, Metrics::GroupHeight), mapToGlobal(QPoint(0, height())));
    m_collapsedButton->update();
}

bool RibbonGroup::isPopupVisible() const
{
    return m_popup && m_popup->isVisible();
}

void RibbonGroup::takeBackContent()
{
    // setParent() hides the content; placeChildren() shows it again if the group is expanded.
    if (m_content->parent() != this)
        m_content->setParent(this);
    placeChildren();
    m_collapsedButton->endHover();
}

void RibbonGroup::paintEvent(QPaintEvent *)
{
    // The collapsed button stands for the whole group, so neither frame nor caption is painted.
    if (m_collapsed)
        return;
    QPainter p(this);
    RibbonPainter::paintGroup(p, rect(), m_title, RibbonBar::themeOf(this), font());
}

} // namespace Ribbon
