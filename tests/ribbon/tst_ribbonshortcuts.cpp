/*
 * Runs one DemoRibbon window through shortcut key presses and counts how often the matching
 * QAction emits triggered(). The window is built once, and init() brings bar, page and quick
 * access bar back to the same start before each test function and data row. A test then puts the
 * command in some state of visibility, sends the key sequence to the window rather than to a
 * button, and reads a QSignalSpy. The order matters, because the spy has to exist before the key
 * press and the window has to be active for its shortcuts to match.
 */
#include "DemoRibbon.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonTabBar.h"
#include "TestMain.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace Ribbon;

// Key presses on a real (virtual) X server reach the window's commands
// through the shortcut map, whichever page shows and whether the ribbon is
// minimised.
class tst_RibbonShortcuts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void commandFiresWhereverItSits_data();
    void commandFiresWhereverItSits();
    void minimiseToggleByItsShortcut();
    void disabledCommandDoesNotFire();
    void menuEntryOfAButtonOnHiddenPage();

private:
    DemoRibbon *m_demo = nullptr;
};

void tst_RibbonShortcuts::initTestCase()
{
    m_demo = new DemoRibbon;
    m_demo->window().show();
    m_demo->window().activateWindow();
    // Qt matches a window shortcut only while its window is active, so a window that never gets
    // activated stops the run here instead of failing each later test.
    QVERIFY(QTest::qWaitForWindowActive(&m_demo->window()));
    // Keys go to the list, as when the user works in it.
    m_demo->window().centralWidget()->setFocus();
}

void tst_RibbonShortcuts::cleanupTestCase()
{
    delete m_demo;
}

void tst_RibbonShortcuts::init()
{
    RibbonBar *bar = m_demo->bar();
    // The demo is shared, so a row that minimised the bar, changed the page or hid a quick access
    // command would otherwise change the start of the next row.
    bar->setMinimized(false);
    bar->setCurrentPageIndex(0);
    RibbonQuickAccessBar *quick = bar->getQuickAccessBar();
    for (QAction *a : quick->commands())
        quick->setCommandShown(a, true);
    QVERIFY(QTest::qWaitForWindowActive(&m_demo->window()));
}

void tst_RibbonShortcuts::commandFiresWhereverItSits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("state");
    // state: "shown" (its page on show), "hidden page" (another page on
    // show), "minimised", "hidden in quick access" (removed by the user
    // through the customize menu).
    QTest::newRow("current page") << "&Add Task" << "shown";
    // "hidden page" rows rely on page 0 being the one on show, which the test sets again itself.
    QTest::newRow("page not on show") << "&Inbox" << "hidden page";
    QTest::newRow("page not on show, minimised") << "&Inbox" << "minimised";
    QTest::newRow("current page, minimised") << "&Add Task" << "minimised";
    QTest::newRow("share page, minimised") << "Import..." << "minimised";
    QTest::newRow("collapsed group on show") << "&Show Schedule Next Review Bar" << "collapsed";
    QTest::newRow("in two groups") << "&Filter Actions" << "hidden page";
    QTest::newRow("system menu only") << "Close Window" << "minimised";
    QTest::newRow("system menu and its bottom row") << "&Exit Tessaly" << "shown";
    QTest::newRow("bottom row only") << "&Options" << "minimised";
    QTest::newRow("quick access") << "&Cloud Sync" << "minimised";
    QTest::newRow("quick access, hidden by the user") << "&Cloud Sync" << "hidden in quick access";
}

void tst_RibbonShortcuts::commandFiresWhereverItSits()
{
    QFETCH(QString, command);
    QFETCH(QString, state);
    RibbonBar *bar = m_demo->bar();
    QAction *action = m_demo->action(command);
    QVERIFY2(action, qPrintable(command));
    // An empty shortcut would send no keys, and the count at the end would then say nothing about
    // the command.
    QVERIFY(!action->shortcut().isEmpty());
    if (state == QLatin1String("hidden page")) {
        // "&Start" shows; the command sits elsewhere (or also elsewhere).
        bar->setCurrentPageIndex(0);
        // "&Filter Actions" is left out of this check because it sits in two groups, so one of its
        // widgets may well be on the first page.
        if (command != QLatin1String("&Filter Actions"))
            QVERIFY(!bar->pages().first()->isAncestorOf(qobject_cast<QWidget *>(action->associatedObjects().value(0))));
    } else if (state == QLatin1String("minimised")) {
        bar->setMinimized(true);
        QVERIFY(!bar->pages().at(bar->currentPageIndex())->isVisible());
    } else if (state == QLatin1String("collapsed")) {
        bar->setCurrentPageIndex(3);
        RibbonGroup *options = bar->pages().at(3)->groups().at(3);
        // Collapsing may come only once the layout has settled after the page change, so this
        // polls instead of checking once.
        QTRY_VERIFY(options->isCollapsed());
        QVERIFY(!options->button(action)->isVisible());
    } else if (state == QLatin1String("hidden in quick access")) {
        bar->setMinimized(true);
        bar->getQuickAccessBar()->setCommandShown(action, false);
        QVERIFY(!bar->getQuickAccessBar()->actions().contains(action));
    }
    // Made after the state is set up, so only the key press below is counted.
    QSignalSpy spy(action, &QAction::triggered);
    QTest::keySequence(&m_demo->window(), action->shortcut());
    // Exactly one: 0 means the keys did not reach the command, which is also the result when Qt
    // finds the shortcut ambiguous, and 2 means it fired twice.
    QCOMPARE(spy.count(), 1);
}

void tst_RibbonShortcuts::minimiseToggleByItsShortcut()
{
    RibbonBar *bar = m_demo->bar();
    // Starts from the unminimised bar that init() leaves. Each press must give one change signal,
    // so the running count goes 1, then 2.
    QSignalSpy spy(bar, &RibbonBar::minimizationChanged);
    QTest::keySequence(&m_demo->window(), m_demo->minimizeToggle()->shortcut());
    QCOMPARE(spy.count(), 1);
    QVERIFY(bar->isMinimized());
    QTest::keySequence(&m_demo->window(), m_demo->minimizeToggle()->shortcut());
    QCOMPARE(spy.count(), 2);
    QVERIFY(!bar->isMinimized());
}

void tst_RibbonShortcuts::disabledCommandDoesNotFire()
{
    // The shortcut follows the command's state, not its button's page.
    QAction *action = m_demo->action("&Inbox");
    QSignalSpy spy(action, &QAction::triggered);
    action->setEnabled(false);
    QTest::keySequence(&m_demo->window(), action->shortcut());
    // Enabling it again shows that the same keys do work, and leaves the shared demo as it was.
    // The total of 1 is 0 for the first press plus 1 for the second.
    action->setEnabled(true);
    QTest::keySequence(&m_demo->window(), action->shortcut());
    QCOMPARE(spy.count(), 1);
}

void tst_RibbonShortcuts::menuEntryOfAButtonOnHiddenPage()
{
    RibbonGroup *help = m_demo->bar()->pages().at(3)->groups().last();
    auto *menu = new QMenu(&m_demo->window());
    // The menu is never opened here, so its entry has to be reachable by shortcut through the
    // button's menu alone. The added button stays in the shared demo afterwards, since init() does
    // not take it out.
    QAction *entry = menu->addAction(QStringLiteral("&Release Notes"));
    entry->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    help->addAction(new QAction(QStringLiteral("&More Help"), &m_demo->window()), Qt::ToolButtonTextBesideIcon, menu);
    m_demo->bar()->setCurrentPageIndex(0);
    QSignalSpy spy(entry, &QAction::triggered);
    QTest::keySequence(&m_demo->window(), entry->shortcut());
    QCOMPARE(spy.count(), 1);
}

TESSALY_TEST_MAIN(tst_RibbonShortcuts)
#include "tst_ribbonshortcuts.moc"
