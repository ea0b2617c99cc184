/*
 * Assembles the ribbon from a tab row, a page area, a quick access bar and the command, menu and
 * system buttons, and supplies their colour theme. Pages are added to m_pages, the page area and
 * the tab row in the same order, so the one index m_current serves all three. The theme comes from
 * the attached style; when that changes, applyTheme repaints the bar's widgets and emits
 * themeChanged, while menus get their palette each time they are about to show. A widget finds its
 * bar, and so its theme, by walking up its parents.
 */
#include "RibbonBar.h"

#include "RibbonButton.h"
#include "RibbonPage.h"
#include "RibbonPageArea.h"
#include "RibbonPopup.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonTabBar.h"
#include "RibbonTheme.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>

namespace Ribbon {

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new RibbonTabBar(this))
    , m_pageArea(new RibbonPageArea(this))
    , m_quickAccess(new RibbonQuickAccessBar(this))
    , m_shortcutCarrier(new QWidget(this))
{
    QFont ribbonFont(QStringLiteral("Arial"));
    ribbonFont.setPixelSize(11);
    setFont(ribbonFont);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // A child that is shown whenever the bar is: the commands it holds
    // match their shortcuts in the window even while their own buttons
    // are hidden.
    m_shortcutCarrier->setGeometry(0, 0, 0, 0);
    m_shortcutCarrier->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_quickAccess->hide();
    themeMenuWhenShown(m_quickAccess->actionCustomizeButton()->menu());

    connect(m_tabs, &RibbonTabBar::tabPressed, this, &RibbonBar::onTabPressed);
    connect(m_tabs, &RibbonTabBar::tabDoubleClicked, this, &RibbonBar::onTabDoubleClicked);
    connect(m_tabs, &RibbonTabBar::wheelStep, this, &RibbonBar::onWheelStep);
    relayout();
}

RibbonBar::~RibbonBar()
{
    // Pop-ups hide while the bar goes; they must not hand anything back.
    if (m_pagePopup)
        disconnect(m_pagePopup, nullptr, this, nullptr);
    // The pages are deleted by the base class destructor, after m_pages itself is gone; a signal
    // from one of them must not reach the bar by then.
    for (RibbonPage *page : std::as_const(m_pages))
        disconnect(page, nullptr, this, nullptr);
}

void RibbonBar::setFrameThemeEnabled(bool enabled)
{
    m_frameTheme = enabled;
    // A bar without a parent is its own window, and then there is no separate frame to repaint.
    if (window() != this)
        window()->update();
}

bool RibbonBar::isFrameThemeEnabled() const
{
    return m_frameTheme;
}

QAction *RibbonBar::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu)
{
    auto *action = new QAction(icon, text, this);
    if (menu) {
        action->setMenu(menu);
        themeMenuWhenShown(menu);
    }
    auto *button = new RibbonButton(this);
    button->setSurface(RibbonButton::Surface::Frame);
    button->setToolButtonStyle(style);
    button->setDefaultAction(action);
    button->show();
    m_commandButtons.append(button);
    keepShortcut(action);
    relayout();
    return action;
}

QMenu *RibbonBar::addMenu(const QString &text)
{
    auto *menu = new QMenu(text, this);
    auto *button = new RibbonButton(this);
    button->setSurface(RibbonButton::Surface::Frame);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setDefaultAction(menu->menuAction());
    // After the action: a tool button given an action with a menu turns
    // itself into a split button, and the whole of this one opens the menu.
    button->setPopupMode(QToolButton::InstantPopup);
    button->show();
    m_menuButtons.append(button);
    themeMenuWhenShown(menu);
    relayout();
    return menu;
}

QList<QAction *> RibbonBar::barActions() const
{
    QList<QAction *> result;
    // Menus come first, then commands, whatever order they were added in.
    for (RibbonButton *b : m_menuButtons + m_commandButtons) {
        if (b->defaultAction())
            result.append(b->defaultAction());
    }
    return result;
}

QAction *RibbonBar::addSystemButton(const QIcon &icon, const QString &text)
{
    // A bar has one system button: a further call only changes its icon and text and returns the
    // same action.
    if (m_systemAction) {
        m_systemAction->setIcon(icon);
        m_systemAction->setText(text);
        return m_systemAction;
    }
    m_systemPopup = new RibbonSystemPopupBar(this);
    m_systemAction = new QAction(icon, text, this);
    m_systemAction->setMenu(m_systemPopup);
    m_systemButton = new RibbonSystemButton(this);
    m_systemButton->setDefaultAction(m_systemAction);
    // Set after the default action for the same reason as in addMenu.
    m_systemButton->setPopupMode(QToolButton::InstantPopup);
    m_systemButton->show();
    themeMenuWhenShown(m_systemPopup);
    relayout();
    return m_systemAction;
}

RibbonSystemButton *RibbonBar::getSystemButton() const
{
    return m_systemButton;
}

RibbonSystemPopupBar *RibbonBar::systemPopupBar() const
{
    return m_systemPopup;
}

RibbonQuickAccessBar *RibbonBar::getQuickAccessBar() const
{
    return m_quickAccess;
}

void RibbonBar::showQuickAccess(bool show)
{
    if (show == m_quickAccessShown)
        return;
    m_quickAccessShown = show;
    relayout();
    updateGeometry();
    update();
}

bool RibbonBar::isQuickAccessVisible() const
{
    return m_quickAccessShown;
}

RibbonPage *RibbonBar::addPage(const QString &text)
{
    auto *page = new RibbonPage(text, m_pageArea);
    m_pageArea->addPage(page);
    m_pages.append(page);
    m_tabs->addTab(text);
    // The index is looked up when the title changes, not captured now, so it follows the page's
    // place in m_pages.
    connect(page, &RibbonPage::titleChanged, this, [this, page](const QString &title) {
        m_tabs->setTabText(int(m_pages.indexOf(page)), title);
        relayout();
    });
    // The first page becomes the current one. This has to wait until the page is in m_pages, since
    // setCurrentPageIndex ignores an index outside the list.
    if (m_current < 0)
        setCurrentPageIndex(0);
    relayout();
    return page;
}

QList<RibbonPage *> RibbonBar::pages() const
{
    return m_pages;
}

int RibbonBar::currentPageIndex() const
{
    return m_current;
}

void RibbonBar::setCurrentPageIndex(int index)
{
    // An index out of range or already current is ignored without a signal.
    if (index < 0 || index >= m_pages.size() || index == m_current)
        return;
    m_current = index;
    m_pageArea->setCurrentPage(m_pages.at(index));
    // While the ribbon is minimized and m_popupIndex is negative, the tab row keeps its selection,
    // although m_current and the page area move on.
    if (!m_minimized || m_popupIndex >= 0)
        m_tabs->setCurrentIndex(index);
    updateOpening();
    Q_EMIT currentPageChanged(index);
}

RibbonTabBar *RibbonBar::tabBar() const
{
    return m_tabs;
}

void RibbonBar::setRibbonStyle(RibbonStyle *style)
{
    if (style == m_style)
        return;
    // Without this the former style would go on triggering applyTheme here. A null style is
    // allowed; theme() then falls back to theme 0.
    if (m_style)
        disconnect(m_style, nullptr, this, nullptr);
    m_style = style;
    if (style)
        connect(style, &OfficeStyle::optionStyleChanged, this, &RibbonBar::applyTheme);
    applyTheme();
}

RibbonStyle *RibbonBar::ribbonStyle() const
{
    return m_style;
}

const RibbonTheme &RibbonBar::theme() const
{
    return m_style ? m_style->theme() : RibbonTheme::forOptionStyle(0);
}

void RibbonBar::keepShortcut(QAction *action)
{
    // An action is added once at most, and null is ignored, so callers need no check of their own.
    if (action && !m_shortcutCarrier->actions().contains(action))
        m_shortcutCarrier->addAction(action);
}

void RibbonBar::themeMenuWhenShown(QMenu *menu)
{
    // A menu is connected only once, or it would be themed several times at each opening.
    if (!menu || m_themedMenus.contains(menu))
        return;
    m_themedMenus.append(menu);
    // Theming at opening time picks up the theme then in force, and also submenus added since the
    // menu was registered.
    connect(menu, &QMenu::aboutToShow, this, [this, guard = QPointer<QMenu>(menu)] {
        if (guard)
            applyMenuTheme(guard);
    });
}

void RibbonBar::applyMenuTheme(QMenu *menu)
{
    const RibbonTheme &t = theme();
    // The menu tree is walked with a list instead of recursion; the set keeps a submenu reachable
    // by two paths from being done twice and stops a cycle.
    QSet<QMenu *> seen;
    QList<QMenu *> todo { menu };
    while (!todo.isEmpty()) {
        QMenu *m = todo.takeLast();
        if (!m || seen.contains(m))
            continue;
        seen.insert(m);
        // Starts from the application's palette, not the menu's own, so that no colours of an
        // earlier theme are carried over.
        QPalette pal = QApplication::palette(m);
        for (QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::Button })
            pal.setColor(role, t.menuBackground);
        for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
            // Set for two groups only, where the backgrounds above go to all of them, so that
            // disabled entries can have their own colour below.
            pal.setColor(QPalette::Active, role, t.menuText);
            pal.setColor(QPalette::Inactive, role, t.menuText);
        }
        pal.setColor(QPalette::Disabled, QPalette::WindowText, t.buttonTextDisabled);
        pal.setColor(QPalette::Disabled, QPalette::Text, t.buttonTextDisabled);
        pal.setColor(QPalette::Highlight, t.hoverBottom);
        pal.setColor(QPalette::HighlightedText, t.buttonText);
        m->setPalette(pal);
        for (QAction *a : m->actions()) {
            if (a->menu())
                todo.append(a->menu());
        }
    }
}

void RibbonBar::applyTheme()
{
    update();
    // The search is recursive, so it also reaches buttons deep inside the pages and the menus
    // owned by the bar.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children)
        w->update();
    if (m_frameTheme && window() != this)
        window()->update();
    // Comes last; a listener that calls theme() gets the new one.
    Q_EMIT themeChanged();
}

RibbonBar *RibbonBar::barOf(const QWidget *widget)
{
    // The walk starts with the widget itself, so a bar finds itself, and parentWidget() crosses
    // window borders, so a pop-up with a parent inside the bar finds it too.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *bar = qobject_cast<const RibbonBar *>(w))
            return const_cast<RibbonBar *>(bar);
    }
    return nullptr;
}

const RibbonTheme &RibbonBar::themeOf(const QWidget *widget)
{
    // A widget outside any bar gets theme 0, so the reference returned is valid in either case.
    if (RibbonBar *bar = barOf(widget))
        return bar->theme();
    return RibbonTheme::forOptionStyle(0);
}

} // namespace Ribbon
