/*
 * Drives a complete demo ribbon through Qt Test and checks what a user would meet: layout,
 * signals, pop-ups, mouse presses, theme colours and saved pictures. A test builds its own
 * DemoRibbon (optionStyleNumbers makes do with a bare RibbonStyle), so none relies on what another
 * left behind. Tests that read visibility, on-screen geometry or pixels show the window first, and
 * wait with the QTRY_ macros or qWaitFor where a layout or repaint settles in the event loop.
 * Colour checks compare pixels with the RibbonTheme of the option style that was set.
 */
#include "DemoRibbon.h"
#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonGroup.h"
#include "RibbonMetrics.h"
#include "RibbonPage.h"
#include "RibbonPopup.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonTabBar.h"
#include "RibbonTestSupport.h"
#include "RibbonTheme.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

using namespace Ribbon;
using namespace RibbonTestSupport;

namespace {

QString styleName(Qt::ToolButtonStyle style)
{
    switch (style) {
    case Qt::ToolButtonTextUnderIcon:
        return QStringLiteral("large");
    case Qt::ToolButtonTextBesideIcon:
        return QStringLiteral("small");
    case Qt::ToolButtonIconOnly:
        return QStringLiteral("icon");
    // A style outside the three gets a word of its own, so that it fails a comparison instead of
    // passing for a known one.
    default:
        return QStringLiteral("other");
    }
}

// "text:style" per command, "|" per separator.
QStringList describe(const RibbonGroup *group)
{
    // The style is the one the group reports, not the one its button has; groupCommands compares
    // the two separately. A large "&Add Task" followed by a separator gives "&Add Task:large",
    // "|".
    QStringList out;
    for (QAction *a : group->items())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text() + QLatin1Char(':') + styleName(group->buttonStyle(a)));
    return out;
}

// The point is in the tab bar's own coordinates, as QTest::mouseClick on the tab bar expects; for
// another widget it has to be mapped first.
QPoint tabCentre(RibbonBar *bar, int index)
{
    return bar->tabBar()->tabRect(index).center();
}

// What the window system shows of the window (its backing store), so
// that a check sees a real repaint and not a fresh rendering.
QImage shownImage(QWidget *window)
{
    // RGB32 has no alpha, so a comparison of pixels comes down to red, green and blue.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Every channel between the two colours (a point of a gradient), with a
// small tolerance.
bool between(const QColor &c, const QColor &a, const QColor &b, int tolerance = 4)
{
    // The two ends may come in either order. Ends of 200 and 180 with a tolerance of 4 accept 176
    // to 204.
    auto in = [&](int v, int x, int y) { return v >= qMin(x, y) - tolerance && v <= qMax(x, y) + tolerance; };
    return in(c.red(), a.red(), b.red()) && in(c.green(), a.green(), b.green()) && in(c.blue(), a.blue(), b.blue());
}

// Used in failure messages, to show the colour that was really found.
QString rgb(const QColor &c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row and reads its values with
// QFETCH.
class tst_RibbonBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesAndGroups();
    void groupCommands_data();
    void groupCommands();
    void barSystemMenuAndQuickAccess();
    void sharedCommandHasOneState();
    void hiddenCommandLeavesTheLayout();
    void minimiseAndExpandSignalOncePerChange();
    void tabsOfMinimisedRibbonPopUpTheirPage();
    void pressOnTabWhilePageIsPoppedUp();
    void narrowPageCollapsesGroups();
    void splitButtonOpensMenuFromItsArrow();
    void quickAccessCustomizeMenu();
    void optionStyleNumbers();
    void themeChangeRepaints_data();
    void themeChangeRepaints();
    void buttonStatesPaintTheirHighlights_data();
    void buttonStatesPaintTheirHighlights();
    void systemButtonFollowsItsStyle();
    void systemMenu();
    void screenshots_data();
    void screenshots();
};

// The window is not shown here: pages, groups and tabs have to be in place as soon as the demo is
// constructed. Titles are compared with their ampersands.
void tst_RibbonBar::pagesAndGroups()
{
    DemoRibbon demo;
    RibbonBar *bar = demo.bar();
    QStringList pages;
    for (RibbonPage *p : bar->pages())
        pages << p->title();
    QCOMPARE(pages, QStringList({ "&Start", "&Tessaly", "&Share", "&View" }));
    QStringList groups;
    for (RibbonGroup *g : bar->pages().at(3)->groups())
        groups << g->title();
    QCOMPARE(groups, QStringList({ "Quick Access", "Filter", "Sort By", "View Options", "Help" }));
    // The first page is current from the start, without a click or a call to select it.
    QCOMPARE(bar->currentPageIndex(), 0);
    QCOMPARE(bar->tabBar()->count(), 4);

    // A renamed page renames its tab.
    bar->pages().at(2)->setTitle(QStringLiteral("S&hare"));
    QCOMPARE(bar->tabBar()->tabText(2), QStringLiteral("S&hare"));
}

// The expected lists are in the form that describe() returns, in the order in which the group
// holds its commands.
void tst_RibbonBar::groupCommands_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("large, separator, small") << "&Start" << "Tasks"
                                             << QStringList { "&Add Task:large", "|", "&Add Action:small",
                                                              "&Add Information:small", "&Add Decision:small" };
    QTest::newRow("all large") << "&Start" << "Sort By"
                               << QStringList { "&Flagged:large", "&Prioritized:large", "&Most Recent Entries:large",
                                                "&Due Next:large", "&Alphabetically:large" };
    // This "Quick Access" is a group on the View page, not the quick access bar.
    QTest::newRow("two separators") << "&View" << "Quick Access"
                                    << QStringList { "Show Library:large", "|", "&Inbox:small", "&Project Dashboard:small",
                                                     "&Review Next Steps:small", "&Review Next Steps for Today:small",
                                                     "&Review Flagged:small", "&Review Everything:small", "|",
                                                     "&Completed:small", "&Trash:small" };
}

void tst_RibbonBar::groupCommands()
{
    QFETCH(QString, page);
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    DemoRibbon demo;
    RibbonGroup *g = groupOf(demo.bar(), page, group);
    // Leaves the test when the title finds no group, before the null pointer is used below.
    QVERIFY(g);
    QCOMPARE(describe(g), expected);
    // Each command has its button, of its style; separators have none.
    for (QAction *a : g->items()) {
        if (a->isSeparator()) {
            QVERIFY(!g->button(a));
            continue;
        }
        QToolButton *b = g->button(a);
        QVERIFY(b);
        // The button has to be bound to the very same action, since text, check mark and enabled
        // state reach it from there.
        QCOMPARE(b->defaultAction(), a);
        // The style that the group keeps for a command and the one set on its button are stored
        // apart and must agree.
        QCOMPARE(b->toolButtonStyle(), g->buttonStyle(a));
        // A button that accepted focus would take it from the window's content when clicked.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        // Height depends on the style alone: text under the icon fills the content area, any other
        // style takes the height of a small button.
        const int expectedHeight = g->buttonStyle(a) == Qt::ToolButtonTextUnderIcon ? Metrics::ContentHeight
                                                                                     : Metrics::SmallButtonHeight;
        QCOMPARE(b->height(), expectedHeight);
    }
}

void tst_RibbonBar::barSystemMenuAndQuickAccess()
{
    DemoRibbon demo;
    RibbonBar *bar = demo.bar();
    QCOMPARE(texts(bar->barActions()), QStringList({ "Options", "About", "Minimize the Ribbon" }));

    QVERIFY(bar->getSystemButton());
    QAction *system = bar->getSystemButton()->defaultAction();
    // The system menu hangs on the button's default action. The cast gives null if that menu is of
    // another class, which the next check catches.
    auto *popup = qobject_cast<RibbonSystemPopupBar *>(system->menu());
    QVERIFY(popup);
    QCOMPARE(popup, bar->systemPopupBar());
    QCOMPARE(texts(popup->actions()),
             QStringList({ "Send Item By Email...", "Send Task List By Email...", "Export Task List...", "|", "&Print...",
                           "|", "Close Window", "|", "&Exit Tessaly" }));
    // The bottom row is a list of its own beside the menu's entries. "&Exit Tessaly" stands in
    // both, "&Options" in the bottom row alone.
    QCOMPARE(texts(popup->popupBarActions()), QStringList({ "&Exit Tessaly", "&Options" }));
    QCOMPARE(popup->popupBarButton(demo.action("&Options"))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The same command again gives the same system button.
    QCOMPARE(bar->addSystemButton(QIcon(), QStringLiteral("&File")), system);

    RibbonQuickAccessBar *quick = bar->getQuickAccessBar();
    QVERIFY(quick);
    QVERIFY(bar->isQuickAccessVisible());
    // Five commands, and the customize button is not among them: it is reached through
    // actionCustomizeButton().
    QCOMPARE(texts(quick->actions()),
             QStringList({ "&Undo", "&Redo", "&Print...", "Send Task List By Email...", "&Cloud Sync" }));
    QVERIFY(quick->actionCustomizeButton());
    QVERIFY(quick->actionCustomizeButton()->menu());
    QCOMPARE(quick->actionCustomizeButton()->toolTip(), QStringLiteral("Customize Quick Access Bar"));

    // Without the quick access row the bar is lower.
    const int withRow = bar->sizeHint().height();
    bar->showQuickAccess(false);
    QCOMPARE(bar->sizeHint().height(), withRow - Metrics::QuickAccessRowHeight);
}

// One QAction stands behind a button on two pages, so a change made through the action has to
// reach both, also the one on a page that is not current.
void tst_RibbonBar::sharedCommandHasOneState()
{
    DemoRibbon demo;
    QAction *filter = demo.action("&Filter Actions");
    QToolButton *onStart = groupOf(demo.bar(), "&Start", "Filter")->button(filter);
    QToolButton *onView = groupOf(demo.bar(), "&View", "Filter")->button(filter);
    // The two must be different buttons, or the checks below would look at the same one twice.
    QVERIFY(onStart && onView && onStart != onView);
    // Triggering a checkable action toggles it, so it goes from unchecked to checked here.
    filter->trigger();
    QVERIFY(filter->isChecked());
    QVERIFY(onStart->isChecked());
    QVERIFY(onView->isChecked());
    filter->setEnabled(false);
    QVERIFY(!onStart->isEnabled());
    QVERIFY(!onView->isEnabled());
}

void tst_RibbonBar::hiddenCommandLeavesTheLayout()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonGroup *tasks = groupOf(demo.bar(), "&Start", "Tasks");
    QAction *add = demo.action("&Add Task");
    // Taken while the command is visible, as the measure for the three width checks below.
    const int width = tasks->width();
    add->setVisible(false);
    // isHidden() asks whether the button itself was hidden. isVisible() would also be false just
    // because a parent is not shown, and would prove less.
    QVERIFY(tasks->button(add)->isHidden());
    // Read straight after the change, without waiting: the group has to lay itself out again at
    // once, not in a later event.
    QVERIFY(tasks->width() < width);
    // The small buttons move to the left edge: no separator before them.
    QCOMPARE(tasks->button(demo.action("&Add Action"))->x(), 0);
    add->setVisible(true);
    // Showing the command again must restore the exact width, with the separator back in its
    // place.
    QCOMPARE(tasks->width(), width);
    QVERIFY(tasks->button(add)->isVisible());
    // A longer label widens the group.
    demo.action("&Add Action")->setIconText(QStringLiteral("Action with a much longer label"));
    QVERIFY(tasks->width() > width);
}

void tst_RibbonBar::minimiseAndExpandSignalOncePerChange()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonBar *bar = demo.bar();
    // Created while the ribbon is expanded; the counts below add up from here.
    QSignalSpy spy(bar, &RibbonBar::minimizationChanged);
    const int expandedHeight = bar->height();
    RibbonPage *start = bar->pages().first();

    bar->setMinimized(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), true);
    QVERIFY(bar->isMinimized());
    QVERIFY(!start->isVisible());
    // The minimised bar gives up the page area less one pixel, hence the + 1: an area 90 high
    // would lower the bar by 89. The wait is for the window's layout, which follows later in the
    // event loop.
    QTRY_COMPARE(bar->height(), expandedHeight - Metrics::PageAreaHeight + 1);
    // With no page on view, no tab is marked as current.
    QCOMPARE(bar->tabBar()->currentIndex(), -1);

    // Setting the state it already has must not signal again, so the count stays at 1.
    bar->setMinimized(true);
    QCOMPARE(spy.count(), 1);

    bar->setMinimized(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QVERIFY(start->isVisible());
    QTRY_COMPARE(bar->height(), expandedHeight);
    // The page that was current before comes back, and its tab is marked again.
    QCOMPARE(bar->tabBar()->currentIndex(), 0);

    // A double-click on a tab minimises, one on a tab of a minimised
    // ribbon expands it at that page.
    RibbonTabBar *tabs = bar->tabBar();
    // A single click on an expanded ribbon changes the page and leaves the minimised state alone.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabCentre(bar, 1));
    QCOMPARE(bar->currentPageIndex(), 1);
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabCentre(bar, 1));
    // Minimising and expanding by call made two signals, the double-click makes the third.
    QCOMPARE(spy.count(), 3);
    QVERIFY(bar->isMinimized());
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabCentre(bar, 3));
    // One signal for the whole double-click, although its first press could also pop the page up.
    // A second signal would mean that the ribbon flipped back.
    QCOMPARE(spy.count(), 4);
    QVERIFY(!bar->isMinimized());
    QCOMPARE(bar->currentPageIndex(), 3);
    QCOMPARE(tabs->currentIndex(), 3);

    // The bar's own command, as the program wires it.
    demo.minimizeToggle()->trigger();
    QCOMPARE(spy.count(), 5);
    demo.minimizeToggle()->trigger();
    QCOMPARE(spy.count(), 6);
    // The two triggers cancel out: the first minimises, the second expands, and the last signal
    // carries false.
    QCOMPARE(spy.last().at(0).toBool(), false);
}

void tst_RibbonBar::tabsOfMinimisedRibbonPopUpTheirPage()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonBar *bar = demo.bar();
    bar->setMinimized(true);
    // Created after the ribbon was minimised, so that signal is not counted. The spy has to stay
    // at 0 until the ribbon is expanded near the end.
    QSignalSpy spy(bar, &RibbonBar::minimizationChanged);

    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 2));
    RibbonPage *share = bar->pages().at(2);
    QCOMPARE(bar->poppedUpPage(), share);
    QVERIFY(share->isVisible());
    // The page itself has moved into a pop-up window; its window() is no longer the main window.
    QCOMPARE(share->window()->windowType(), Qt::Popup);
    QCOMPARE(bar->tabBar()->currentIndex(), 2);
    // The pop-up lies over the window, right under the tab row.
    QCOMPARE(share->window()->geometry().top(), bar->mapToGlobal(bar->tabBar()->geometry().bottomLeft()).y() + 1);

    // A command run from the pop-up closes it; the ribbon stays minimised.
    QAction *print = demo.action("&Print...");
    QSignalSpy triggered(print, &QAction::triggered);
    // The group keeps the same button while its page is popped up, so the lookup works as in the
    // bar.
    QToolButton *button = groupOf(bar, "&Share", "Print")->button(print);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!bar->poppedUpPage());
    QVERIFY(!share->isVisible());
    // The page has been handed back to the main window and did not stay behind in the closed
    // pop-up.
    QCOMPARE(button->window(), &demo.window());
    QVERIFY(bar->isMinimized());
    QCOMPARE(bar->tabBar()->currentIndex(), -1);

    // Pressing the tab of the open page closes it again.
    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 0));
    QCOMPARE(bar->poppedUpPage(), bar->pages().at(0));
    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 0));
    QVERIFY(!bar->poppedUpPage());
    // Opening and closing pages, by tab or by command, is no change of the minimised state.
    QCOMPARE(spy.count(), 0);

    // Expanding while a page is popped up puts the page back in the bar.
    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 3));
    // Done while page 3 is still open in its pop-up, so the bar has to take the page back and
    // expand in one go.
    bar->setMinimized(false);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!bar->poppedUpPage());
    QCOMPARE(bar->pages().at(3)->window(), &demo.window());
    QVERIFY(bar->pages().at(3)->isVisible());
}

void tst_RibbonBar::pressOnTabWhilePageIsPoppedUp()
{
    // A pop-up takes every press while it is open: one on a tab reaches
    // the pop-up first, which hands it to the bar.
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonBar *bar = demo.bar();
    bar->setMinimized(true);
    QSignalSpy spy(bar, &RibbonBar::minimizationChanged);
    // Needs a page to be popped up already, since it takes the pop-up's window from it. The tab's
    // centre goes by way of global coordinates into those of the pop-up. As the pop-up starts
    // under the tab row, the y value comes out negative: the press lies outside the pop-up but is
    // delivered to it.
    auto pressOnTab = [&](int index) {
        QWidget *popup = bar->poppedUpPage()->window();
        const QPoint global = bar->tabBar()->mapToGlobal(tabCentre(bar, index));
        QTest::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(global));
    };

    // Another tab: its page pops up instead.
    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 0));
    // Page 0 is open, so this press has to close it and open page 1 in one step.
    pressOnTab(1);
    QCOMPARE(bar->poppedUpPage(), bar->pages().at(1));

    // The same tab soon after: the second half of a double-click expands.
    QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 2));
    // Follows the click without a pause, and the step rests on that: a wait put in between would
    // no longer make it the second half of a double-click.
    pressOnTab(2);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!bar->isMinimized());
    QCOMPARE(bar->currentPageIndex(), 2);
    // ...and the double-click event that follows does not minimise again.
    QTest::mouseDClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 2));
    // The expansion came from the press. If the double-click event were acted on as well, the
    // count would be 2 and the ribbon minimised again.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!bar->isMinimized());
}

void tst_RibbonBar::narrowPageCollapsesGroups()
{
    DemoRibbon demo;
    // Wide enough for the groups of the first page to fit, and set before the window is shown, so
    // the test starts with nothing collapsed.
    demo.window().resize(1600, 600);
    QVERIFY(demo.show());
    RibbonBar *bar = demo.bar();
    const QList<RibbonGroup *> groups = bar->pages().first()->groups();
    for (RibbonGroup *g : groups)
        QVERIFY2(!g->isCollapsed(), qPrintable(g->title()));

    demo.window().resize(700, 600);
    // The new size reaches the page through the event loop, so wait for the last group, which is
    // the first to collapse. The first group has to hold out at this width.
    QTRY_VERIFY(groups.last()->isCollapsed());
    QVERIFY(!groups.first()->isCollapsed());
    // Collapsing runs from the right: no expanded group after a collapsed one.
    bool seenCollapsed = false;
    for (RibbonGroup *g : groups) {
        // Once a collapsed group has been met, the ones after it must be collapsed too. The
        // sequence expanded, collapsed, expanded fails at the third group and names it.
        QVERIFY2(!seenCollapsed || g->isCollapsed(), qPrintable(g->title()));
        seenCollapsed = seenCollapsed || g->isCollapsed();
    }
    const RibbonGroup *lastShown = groups.last();
    // Collapsing has to free enough room: the rightmost group must end within the page.
    QVERIFY(lastShown->geometry().right() <= bar->pages().first()->width());

    // A collapsed group opens as a pop-up; its command runs and closes it.
    RibbonGroup *filter = groups.last();
    QAction *completed = demo.action("&Show Completed");
    // The button still exists in a collapsed group; it is just not on view until the pop-up opens.
    QVERIFY(!filter->button(completed)->isVisible());
    filter->showPopup();
    QVERIFY(filter->isPopupVisible());
    // The pop-up shows the group's own button, not a copy, so its window() tells where it is at
    // the moment.
    QToolButton *button = filter->button(completed);
    QVERIFY(button->isVisible());
    QCOMPARE(button->window()->windowType(), Qt::Popup);
    QSignalSpy triggered(completed, &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!filter->isPopupVisible());
    // After closing, the button belongs to the main window again. Left in the pop-up, it would be
    // missing when the group expands below.
    QCOMPARE(button->window(), &demo.window());

    demo.window().resize(1600, 600);
    // Collapsing can be undone: at the old width the group opens again and shows its button in
    // place.
    QTRY_VERIFY(!groups.last()->isCollapsed());
    QVERIFY(filter->button(completed)->isVisible());
}

void tst_RibbonBar::splitButtonOpensMenuFromItsArrow()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonGroup *edit = groupOf(demo.bar(), "&Start", "Edit");
    // Command and menu have the demo's window as their parent, which deletes them with it.
    auto *command = new QAction(QStringLiteral("&Mark"), &demo.window());
    auto *menu = new QMenu(&demo.window());
    menu->addAction(QStringLiteral("Red"));
    edit->addAction(command, Qt::ToolButtonTextBesideIcon, menu, QToolButton::MenuButtonPopup);
    auto *button = qobject_cast<RibbonButton *>(edit->button(command));
    QVERIFY(button);
    // The arrow takes up part of the button, so there is room left to press the command itself.
    QVERIFY(button->width() > button->menuPartRect().width());

    QSignalSpy triggered(command, &QAction::triggered);
    QWidget *openPopup = nullptr;
    // Set up before the click, because a menu that runs its own event loop keeps the click from
    // returning until it closes. The timer then fires inside that loop, notes which pop-up is open
    // and closes it. If no menu opens, openPopup stays null and the comparison below fails.
    QTimer::singleShot(0, [&] {
        openPopup = QApplication::activePopupWidget();
        if (openPopup)
            openPopup->close();
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->menuPartRect().center());
    QCOMPARE(openPopup, menu);
    // The arrow opens the menu without running the command.
    QCOMPARE(triggered.count(), 0);

    // Near the left edge and at half height, well away from the arrow: this part runs the command
    // and leaves the menu closed.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!menu->isVisible());
}

void tst_RibbonBar::quickAccessCustomizeMenu()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonQuickAccessBar *quick = demo.bar()->getQuickAccessBar();
    QMenu *customize = quick->actionCustomizeButton()->menu();
    // Sent by hand, so that the entries are brought up to date as on opening, without a pop-up
    // that would hold the test up.
    Q_EMIT customize->aboutToShow();
    QStringList entries = texts(customize->actions());
    QCOMPARE(entries, QStringList({ "Customize Quick Access Toolbar", "Undo", "Redo", "Print", "Send by Email",
                                    "Cloud Sync", "|", "Minimize the Ribbon" }));

    // Hiding a command takes its button away; showing it puts it back in
    // its old place.
    QAction *print = demo.action("&Print...");
    // Entry 3 is "Print": the heading is 0, "Undo" 1 and "Redo" 2. Toggling the entry stands for
    // the user's click on it.
    customize->actions().at(3)->toggle();
    QVERIFY(!quick->isCommandShown(print));
    QVERIFY(!quick->actions().contains(print));
    // commands() still holds the five, hidden one included, while actions() has lost it. From the
    // full list the bar can tell the old place.
    QCOMPARE(quick->commands().size(), 5);
    // Sent again before the check mark is read. The entries are then fetched anew by index, and no
    // pointer to one is kept across the signal.
    Q_EMIT customize->aboutToShow();
    QVERIFY(!customize->actions().at(3)->isChecked());
    customize->actions().at(3)->toggle();
    QCOMPARE(texts(quick->actions()),
             QStringList({ "&Undo", "&Redo", "&Print...", "Send Task List By Email...", "&Cloud Sync" }));

    // The menu's minimise entry follows and sets the ribbon's state.
    QSignalSpy spy(demo.bar(), &RibbonBar::minimizationChanged);
    // The last entry is "Minimize the Ribbon"; toggling it has to minimise the ribbon with a
    // single signal.
    customize->actions().last()->toggle();
    QCOMPARE(spy.count(), 1);
    QVERIFY(demo.bar()->isMinimized());
    Q_EMIT customize->aboutToShow();
    QVERIFY(customize->actions().last()->isChecked());
}

void tst_RibbonBar::optionStyleNumbers()
{
    // A style on its own, without a window: numbers, theme and signal do not depend on a widget.
    RibbonStyle style;
    QSignalSpy spy(&style, &OfficeStyle::optionStyleChanged);
    QCOMPARE(style.getOptionStyle(), 0);
    style.setOptionStyle(6);
    QCOMPARE(style.getOptionStyle(), 6);
    QCOMPARE(style.theme().name, QStringLiteral("Office 2010 Blue"));
    style.setOptionStyle(6);
    // Going from 0 to 6 signals once, setting 6 again does not.
    QCOMPARE(spy.count(), 1);
    // A number without a theme selects the first.
    style.setOptionStyle(11);
    QCOMPARE(style.getOptionStyle(), 0);
    style.setOptionStyle(-1);
    QCOMPARE(style.getOptionStyle(), 0);
    // The step from 6 to 11 lands on 0 and signals. With -1 the style is at 0 already and stays
    // there, so the total is 2 and not 3.
    QCOMPARE(spy.count(), 2);

    // Eight themes, each its own.
    QSet<QRgb> frames;
    // The frame colour stands for the whole theme: two themes with the same one would leave fewer
    // than eight in the set.
    for (int i = 0; i < 8; ++i)
        frames.insert(RibbonTheme::forOptionStyle(i).frame.rgb());
    QCOMPARE(frames.size(), 8);
}

void tst_RibbonBar::themeChangeRepaints_data()
{
    QTest::addColumn<bool>("styleSheet");
    // The program's window has a style sheet, which wraps the style it is
    // given; the bar must find the ribbon style either way.
    QTest::newRow("window with a style sheet") << true;
    QTest::newRow("plain window") << false;
}

void tst_RibbonBar::themeChangeRepaints()
{
    QFETCH(bool, styleSheet);
    DemoRibbon demo;
    // Clearing the style sheet before the window is shown gives the plain case; the other row
    // keeps the one the demo has.
    if (!styleSheet)
        demo.window().setStyleSheet(QString());
    QVERIFY(demo.show());
    // With a style sheet, window().style() is Qt's wrapper and not the style that was given.
    // behind() has to look through it.
    QCOMPARE(RibbonStyle::behind(demo.window().style()), demo.style());
    RibbonBar *bar = demo.bar();
    QCOMPARE(bar->ribbonStyle(), demo.style());

    // Places of known colour: the tab row beside the tabs (flat), a group's
    // caption band and the page background right of the groups (gradients),
    // the window frame behind the status bar.
    const QPoint origin = bar->mapTo(&demo.window(), QPoint(0, 0));
    // The tab bar's geometry is relative to the ribbon bar, while the picture is of the whole
    // window, so the bar's origin is added.
    const QPoint tabRow = origin + QPoint(bar->tabBar()->geometry().right() - 2, bar->tabBar()->geometry().center().y());
    RibbonGroup *tasks = groupOf(bar, "&Start", "Tasks");
    // Half way up the caption band: a group 90 high with a band of 16 is read at y 82. The x of 4
    // stays near the left edge.
    const QPoint caption = tasks->mapTo(&demo.window(), QPoint(4, tasks->height() - Metrics::CaptionHeight / 2));
    RibbonPage *start = bar->pages().first();
    const QPoint pageBackground = start->mapTo(&demo.window(), QPoint(start->width() - 2, start->height() / 2));
    // No group may cover this point, or the check would read a group's colours in place of the
    // page's.
    QVERIFY(!start->childAt(start->width() - 2, start->height() / 2));
    const QPoint frame = demo.window().statusBar()->geometry().center();

    // Waits until the tab row shows the frame colour of the wanted theme, then reads the other
    // points from that same picture. It must be called with the option style just set, otherwise
    // the wait runs out and the check fails.
    auto check = [&](int optionStyle) {
        const RibbonTheme &theme = RibbonTheme::forOptionStyle(optionStyle);
        QImage shown;
        // Grabs again on every try, because the repaint comes some time after the change. The last
        // picture stays in shown for the message and the checks that follow.
        const bool ok = QTest::qWaitFor([&] {
            shown = shownImage(&demo.window());
            return WidgetTestSupport::colourNear(shown.pixelColor(tabRow), theme.frame, 3);
        });
        QVERIFY2(ok, qPrintable(WidgetTestSupport::describe(shown, tabRow, theme.frame)));
        QVERIFY2(between(shown.pixelColor(caption), theme.captionTop, theme.captionBottom),
                 qPrintable(rgb(shown.pixelColor(caption))));
        QVERIFY2(between(shown.pixelColor(pageBackground), theme.pageMiddle, theme.pageBottom),
                 qPrintable(rgb(shown.pixelColor(pageBackground))));
        // The status bar has a slightly wider range than the bare colour: down to one about 5
        // percent darker.
        QVERIFY2(between(shown.pixelColor(frame), theme.pageBottom, theme.pageBottom.darker(105)),
                 qPrintable(rgb(shown.pixelColor(frame))));
        TestEnvironment::saveArtifact(shown, QStringLiteral("ribbon-theme-%1-%2").arg(optionStyle).arg(styleSheet));
    };
    check(0);
    // A failed QVERIFY2 inside check() leaves just the lambda, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    demo.applyTheme(7);
    check(7);
    if (QTest::currentTestFailed())
        return;
    // The option style alone (the style already given) also repaints.
    demo.style()->setOptionStyle(3);
    // This time the window is not given its style again, so the repaint has to follow from the
    // option style's own change.
    check(3);
}

void tst_RibbonBar::buttonStatesPaintTheirHighlights_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("state");
    // Six states for a large and a small button make twelve rows, and the quick access bar adds
    // three.
    for (const char *state : { "normal", "hover", "pressed", "checked", "checked hover", "disabled" }) {
        QTest::addRow("large, %s", state) << "group" << "&Show Completed" << state;
        QTest::addRow("small, %s", state) << "group" << "&Filter Actions" << state;
    }
    QTest::newRow("quick access, hover") << "quick access" << "&Redo" << "hover";
    QTest::newRow("quick access, pressed") << "quick access" << "&Redo" << "pressed";
    QTest::newRow("quick access, normal") << "quick access" << "&Redo" << "normal";
}

void tst_RibbonBar::buttonStatesPaintTheirHighlights()
{
    QFETCH(QString, place);
    QFETCH(QString, command);
    QFETCH(QString, state);
    DemoRibbon demo;
    // Set before the window is shown, so the buttons are painted in this theme from the start.
    demo.applyTheme(6);
    QVERIFY(demo.show());
    const RibbonTheme &theme = RibbonTheme::forOptionStyle(6);
    QAction *action = demo.action(command);
    // A group hands out its buttons itself; in the quick access bar the widget is looked up by its
    // action, and the cast gives null if it is no tool button.
    QToolButton *button = place == QLatin1String("group") ? groupOf(demo.bar(), "&Start", "Filter")->button(action)
                                                          : qobject_cast<QToolButton *>(
                                                              demo.bar()->getQuickAccessBar()->widgetForAction(action));
    QVERIFY(button);
    // The state is searched for words, so "checked hover" sets the check mark here and the hover
    // below.
    if (state.contains(QLatin1String("checked")))
        action->setChecked(true);
    if (state.contains(QLatin1String("hover"))) {
        // The mouse entered it (a ribbon button keeps its own hover state).
        button->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent enter(QPointF(2, 2), QPointF(button->mapTo(button->window(), QPoint(2, 2))),
                          QPointF(button->mapToGlobal(QPoint(2, 2))));
        // The attribute covers code that asks underMouse(), the event covers a button that keeps
        // its own hover state. The real mouse pointer is not moved.
        QApplication::sendEvent(button, &enter);
    }
    if (state == QLatin1String("pressed"))
        button->setDown(true);
    if (state == QLatin1String("disabled"))
        action->setEnabled(false);

    // The lower half of the panel, clear of icon and text: the right end
    // of a small button, the bottom left corner of a large one.
    QWidget *surface = place == QLatin1String("group") ? button->parentWidget()->parentWidget() : demo.bar();
    // Large means more than 40 in both directions. A button of 60 by 66 is read at (3, 62), one of
    // 120 by 22 at (117, 18). The point is mapped to the surface, since that is what the picture
    // shows.
    const QPoint at = button->mapTo(surface, button->width() > 40 && button->height() > 40
                                                 ? QPoint(3, button->height() - 4)
                                                 : QPoint(button->width() - 3, button->height() - 4));
    // The row's name becomes the picture's name: "large, checked hover" is saved as
    // "ribbon-button-large-checked-hover". The comma and its space are replaced together first,
    // which avoids a double dash.
    const QImage image = TestEnvironment::grab(surface, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(' ', '-').prepend(QLatin1String("ribbon-button-")));
    const QColor c = image.pixelColor(at);
    QColor low, high;
    // Without a highlight the background shows through, so the colour may lie anywhere in the
    // gradient of the group or of the quick access bar.
    if (state == QLatin1String("normal") || state == QLatin1String("disabled")) {
        low = place == QLatin1String("group") ? theme.groupTop : theme.quickAccessTop;
        high = place == QLatin1String("group") ? theme.captionBottom : theme.quickAccessBottom;
    } else if (state == QLatin1String("hover")) {
        // The point lies close to the bottom edge, so the colour may be at most a little lighter
        // than the gradient's lower end.
        low = theme.hoverBottom;
        high = theme.hoverBottom.lighter(106);
    } else if (state == QLatin1String("pressed")) {
        low = theme.pressedBottom;
        high = theme.pressedBottom.lighter(106);
    } else {
        // Both "checked" and "checked hover" arrive here, as the comparisons above are exact: a
        // checked button keeps the checked colours under the mouse.
        low = theme.checkedBottom;
        high = theme.checkedBottom.lighter(106);
    }
    QVERIFY2(between(c, low, high), qPrintable(QStringLiteral("%1 at (%2, %3), expected between %4 and %5")
                                                   .arg(rgb(c)).arg(at.x()).arg(at.y()).arg(rgb(low), rgb(high))));
}

void tst_RibbonBar::systemButtonFollowsItsStyle()
{
    DemoRibbon demo;
    QVERIFY(demo.show());
    RibbonBar *bar = demo.bar();
    RibbonSystemButton *system = bar->getSystemButton();
    // The demo starts with option style 0, whose system button is round.
    QVERIFY(system->isRound());
    // Round: across the quick access row and the tab row, left of both.
    QVERIFY(system->geometry().top() < Metrics::QuickAccessRowHeight);
    QVERIFY(system->geometry().bottom() > Metrics::QuickAccessRowHeight);
    QVERIFY(bar->tabBar()->x() > system->geometry().right());
    QVERIFY(bar->getQuickAccessBar()->x() > system->geometry().right());

    demo.applyTheme(6);
    // Now it sits below the quick access row, and the wait is for the layout that moves it there.
    QTRY_VERIFY(system->geometry().top() >= Metrics::QuickAccessRowHeight);
    QVERIFY(!system->isRound());
    QVERIFY(bar->tabBar()->x() > system->geometry().right());
    // The quick access bar may now start above the button, as the two no longer share a row; the
    // tabs still have to keep clear of it.
    QVERIFY(bar->getQuickAccessBar()->x() < system->geometry().right());
    // Its colours come from the theme.
    const QImage image = TestEnvironment::grab(system);
    const RibbonTheme &theme = RibbonTheme::forOptionStyle(6);
    // Near the left edge at half height, where the fill of the button is expected and its text is
    // not.
    QVERIFY2(between(image.pixelColor(4, image.height() / 2), theme.systemTop, theme.systemBottom),
             qPrintable(rgb(image.pixelColor(4, image.height() / 2))));

    demo.applyTheme(0);
    // The way back has to work too: shape and place must both return to those of the round button.
    QTRY_VERIFY(system->isRound() && system->geometry().top() < Metrics::QuickAccessRowHeight);
}

void tst_RibbonBar::systemMenu()
{
    DemoRibbon demo;
    demo.applyTheme(1);
    QVERIFY(demo.show());
    const RibbonTheme &theme = RibbonTheme::forOptionStyle(1);
    RibbonSystemPopupBar *popup = demo.bar()->systemPopupBar();
    // popup() returns at once, where exec() would block until the menu closes. The menu's corner
    // is placed at the button's lower left corner.
    popup->popup(demo.bar()->getSystemButton()->mapToGlobal(QPoint(0, demo.bar()->getSystemButton()->height())));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The menu takes its colours through its palette, so the theme is checked there and not by
    // pixels.
    QCOMPARE(popup->palette().color(QPalette::Window), theme.menuBackground);
    QCOMPARE(popup->palette().color(QPalette::Highlight), theme.hoverBottom);
    // The bottom row lies under the entries and holds its buttons.
    QToolButton *exit = popup->popupBarButton(demo.action("&Exit Tessaly"));
    QVERIFY(exit->isVisible());
    // The bottom row must not overlap the last entry, even though the same command also stands in
    // the menu.
    QVERIFY(exit->geometry().top() > popup->actionGeometry(popup->actions().last()).bottom());
    QVERIFY(exit->geometry().right() < popup->width());
    TestEnvironment::grab(popup, QStringLiteral("ribbon-system-menu-office-2007-black"));

    // A button of the bottom row runs its command and closes the menu.
    QSignalSpy triggered(demo.action("&Exit Tessaly"), &QAction::triggered);
    QTest::mouseClick(exit, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    // The button is a widget inside the menu and not one of its entries, so closing the menu after
    // the command is something the row has to see to.
    QVERIFY(!popup->isVisible());
}

void tst_RibbonBar::screenshots_data()
{
    QTest::addColumn<int>("optionStyle");
    // The rows follow RibbonTheme::count(), so a further theme gets its picture by itself, while
    // optionStyleNumbers counts to a fixed eight.
    for (int i = 0; i < RibbonTheme::count(); ++i)
        QTest::newRow(qPrintable(RibbonTheme::forOptionStyle(i).name)) << i;
}

void tst_RibbonBar::screenshots()
{
    QFETCH(int, optionStyle);
    DemoRibbon demo;
    demo.applyTheme(optionStyle);
    QVERIFY(demo.show());
    // A theme's name turned into part of a file name: "Office 2010 Blue" becomes
    // "office-2010-blue".
    const QString name = RibbonTheme::forOptionStyle(optionStyle).name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    const QImage image = TestEnvironment::grab(&demo.window(), QStringLiteral("ribbon-demo-") + name);
    // The theme's frame colour behind the tabs.
    const QPoint tabRow = demo.bar()->tabBar()->geometry().topRight() + QPoint(-2, 5);
    // The point is given in the bar's coordinates and read from a picture of the window, which
    // fits as long as the bar sits in the window's top left corner.
    QCOMPARE_PIXEL(image, tabRow.x(), tabRow.y(), RibbonTheme::forOptionStyle(optionStyle).frame, 3);

    // A minimised ribbon with a page popped up, and a narrow window.
    if (optionStyle == 0 || optionStyle == 6) {
        RibbonBar *bar = demo.bar();
        bar->setMinimized(true);
        QTest::mouseClick(bar->tabBar(), Qt::LeftButton, {}, tabCentre(bar, 3));
        QVERIFY(bar->poppedUpPage());
        // Let the bar shrink to its minimised height first, or the picture would catch the layout
        // half way.
        QTRY_COMPARE(bar->height(), bar->sizeHint().height());
        TestEnvironment::grab(&demo.window(), QStringLiteral("ribbon-minimised-") + name);
        // The popped-up page is a window of its own and does not appear in a picture of the main
        // window, so it is saved separately.
        TestEnvironment::grab(bar->poppedUpPage()->window(), QStringLiteral("ribbon-popped-up-page-") + name);
        // Expanding takes page 3 back into the bar, so it is the View page whose groups have to
        // collapse in the narrow window.
        bar->setMinimized(false);
        demo.window().resize(760, 500);
        QTRY_VERIFY(bar->pages().at(3)->groups().last()->isCollapsed());
        TestEnvironment::grab(&demo.window(), QStringLiteral("ribbon-narrow-") + name);
    }
}

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it; without that its meta-object would be missing at link time.
TESSALY_TEST_MAIN(tst_RibbonBar)
#include "tst_ribbonbar.moc"
