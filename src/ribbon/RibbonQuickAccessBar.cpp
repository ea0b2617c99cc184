/*
 * Runs a tool bar of small command buttons whose menu lets the user hide and show them. m_commands
 * remembers the commands in order, hidden ones included, while the tool bar's own action list
 * holds those shown. Both kinds of change arrive in actionEvent, where m_customizing tells a
 * command being hidden or shown from one being added or removed by the program. The buttons are
 * painted in the ribbon's look by eventFilter, and the customize menu is built anew whenever it
 * opens.
 */
#include "RibbonQuickAccessBar.h"

#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonMetrics.h"
#include "RibbonPainter.h"
#include "RibbonTheme.h"

#include <QActionEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace Ribbon {
namespace {

constexpr int CustomizeWidth = Metrics::MenuArrowWidth + 3;

} // namespace

RibbonQuickAccessBar::RibbonQuickAccessBar(QWidget *parent)
    : QToolBar(parent)
    , m_customizeAction(new QAction(tr("Customize Quick Access Toolbar"), this))
    , m_customizeMenu(new QMenu(this))
    , m_customizeButton(new RibbonButton(this))
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(Metrics::SmallIconSize, Metrics::SmallIconSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_customizeAction->setMenu(m_customizeMenu);
    m_customizeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_customizeButton->setDefaultAction(m_customizeAction);
    // After the action, which would make it a split button: the whole
    // button opens the menu.
    m_customizeButton->setPopupMode(QToolButton::InstantPopup);
    m_customizeButton->setSurface(RibbonButton::Surface::Frame);
    connect(m_customizeMenu, &QMenu::aboutToShow, this, &RibbonQuickAccessBar::fillCustomizeMenu);
}

QAction *RibbonQuickAccessBar::actionCustomizeButton() const
{
    return m_customizeAction;
}

// Includes hidden commands and separators. A command deleted while hidden sends no removal event
// to the bar, so its entry stays behind as a null pointer and is skipped here.
QList<QAction *> RibbonQuickAccessBar::commands() const
{
    QList<QAction *> result;
    for (const QPointer<QAction> &a : m_commands) {
        if (a)
            result.append(a);
    }
    return result;
}

// The tool bar's action list is the one record of what is shown; there is no separate flag to keep
// in step.
bool RibbonQuickAccessBar::isCommandShown(QAction *action) const
{
    return actions().contains(action);
}

void RibbonQuickAccessBar::setCommandShown(QAction *action, bool shown)
{
    const int at = m_commands.indexOf(action);
    if (at < 0 || shown == isCommandShown(action))
        return;
    // insertAction and removeAction deliver their event to actionEvent before they return. Without
    // the flag, hiding a command would drop it from m_commands and its menu entry would be gone
    // for good.
    m_customizing = true;
    if (shown) {
        // Back at its place among the commands still shown.
        QAction *before = nullptr;
        // With commands A, B, C, D and just A and D shown, showing B passes over the hidden C and
        // stops at D, which gives A, B, D. When no later command is shown, before stays null and
        // the action goes last.
        for (int i = at + 1; i < m_commands.size() && !before; ++i) {
            if (m_commands.at(i) && isCommandShown(m_commands.at(i)))
                before = m_commands.at(i);
        }
        insertAction(before, action);
    } else {
        removeAction(action);
    }
    m_customizing = false;
    updateGeometry();
}

QSize RibbonQuickAccessBar::sizeHint() const
{
    // The tool bar's layout keeps margins of the style's own (it sets them
    // again whenever the style changes): the customize button gets room of
    // its own after what the layout needs, so that no command lies under it.
    QSize size = QToolBar::sizeHint();
    // The customize button is 14 wide, so 15 pixels are added: the button and a gap of one.
    size.rwidth() += CustomizeWidth + 1;
    size.setHeight(Metrics::QuickAccessRowHeight - 2);
    return size;
}

void RibbonQuickAccessBar::actionEvent(QActionEvent *event)
{
    // The base class creates the tool button for an added action, so it has to run before
    // widgetForAction can find one.
    QToolBar::actionEvent(event);
    QAction *action = event->action();
    if (event->type() == QEvent::ActionAdded) {
        if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action))) {
            // Done for a command shown again as well, not just for a new one, since its new button
            // needs the filter too. Separators have no tool button and are passed over.
            button->installEventFilter(this);
            button->setFocusPolicy(Qt::NoFocus);
        }
        if (!m_customizing && !m_commands.contains(action)) {
            // A new command goes in front of the same neighbour in m_commands as on the bar, or
            // last when that one is not in the list, so the order holds when commands are hidden
            // and shown again.
            const int before = m_commands.indexOf(event->before());
            if (before >= 0)
                m_commands.insert(before, action);
            else
                m_commands.append(action);
            if (RibbonBar *bar = RibbonBar::barOf(this))
                bar->keepShortcut(action);
        }
    } else if (event->type() == QEvent::ActionRemoved && !m_customizing) {
        m_commands.removeAll(action);
    }
}

void RibbonQuickAccessBar::paintEvent(QPaintEvent *)
{
    // The ribbon bar paints the row behind the commands.
}

void RibbonQuickAccessBar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    // The button is a plain child outside the tool bar's layout, so it is placed by hand: in a bar
    // 200 wide and 24 high it sits at x 186, y 1.
    m_customizeButton->setGeometry(width() - CustomizeWidth, (height() - Metrics::SmallButtonHeight) / 2,
                                   CustomizeWidth, Metrics::SmallButtonHeight);
}

bool RibbonQuickAccessBar::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || event->type() != QEvent::Paint)
        return QToolBar::eventFilter(watched, event);
    QPainter p(button);
    const RibbonTheme &theme = RibbonBar::themeOf(this);
    using RibbonPainter::Panel;
    Panel panel = Panel::None;
    if (button->isEnabled()) {
        // Being held down wins over being checked, and a disabled button gets no highlight.
        if (button->isDown())
            panel = Panel::Pressed;
        else if (button->isChecked())
            panel = button->underMouse() ? Panel::CheckedHover : Panel::Checked;
        else if (button->underMouse())
            panel = Panel::Hover;
    }
    RibbonPainter::paintPanel(p, button->rect(), theme, panel);
    const int s = Metrics::SmallIconSize;
    button->icon().paint(&p, QRect((button->width() - s) / 2, (button->height() - s) / 2, s, s), Qt::AlignCenter,
                         button->isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // Stops the button's own painting, which would draw the style's look over this one.
    return true;
}

void RibbonQuickAccessBar::fillCustomizeMenu()
{
    // Deletes the entries of the last opening, and their connections with them.
    m_customizeMenu->clear();
    QAction *title = m_customizeMenu->addAction(m_customizeAction->text());
    title->setEnabled(false);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    for (QAction *command : commands()) {
        if (command->isSeparator())
            continue;
        QAction *entry = m_customizeMenu->addAction(RibbonPainter::displayText(command->iconText()));
        entry->setCheckable(true);
        // Set before toggled is connected, so that filling the menu does not itself show or hide
        // commands.
        entry->setChecked(isCommandShown(command));
        // The command may be deleted while the menu still holds its entry, hence the guarded
        // pointer.
        connect(entry, &QAction::toggled, this, [this, guard = QPointer<QAction>(command)](bool on) {
            if (guard)
                setCommandShown(guard, on);
        });
    }
    if (RibbonBar *bar = RibbonBar::barOf(this)) {
        m_customizeMenu->addSeparator();
        QAction *minimize = m_customizeMenu->addAction(tr("Minimize the Ribbon"));
        minimize->setCheckable(true);
        minimize->setChecked(bar->isMinimized());
        connect(minimize, &QAction::toggled, bar, &RibbonBar::setMinimized);
    }
}

} // namespace Ribbon
