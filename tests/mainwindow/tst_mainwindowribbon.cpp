/*
 * Checks the main window's ribbon on one live window that initTestCase builds over a SQLite
 * database and the later cases share. Many checks compare commands by pointer: the QAction found
 * under a key with command() must be the very object that a group, the system menu or the quick
 * access bar holds. The theme and minimising cases act through these commands or the bar, then
 * compare the window with QSettings. Qt Test runs the slots in declared order, so what one case
 * leaves in the window and in QSettings is the start of the next. The last case closes the window
 * and builds another from the saved settings.
 */
#include "ImageCompare.h"
#include "MainWindowFixture.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonTabBar.h"
#include "RibbonTestSupport.h"
#include "RibbonTheme.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace MainWindowFixture;
using namespace Ribbon;
using namespace RibbonTestSupport;

// The program's ribbon: what each page, group, menu and bar holds, the
// themes and the minimised state.
class tst_MainWindowRibbon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Must find no saved theme, since the default theme is checked later; a failure here makes Qt
    // Test skip the cases.
    void initTestCase();
    void cleanupTestCase();
    void pagesAndGroups();
    void groupCommands_data();
    void groupCommands();
    void aCommandInSeveralPlacesIsOneCommand();
    void systemMenu();
    void quickAccessBarAndBarCommands();
    // Has to stay ahead of themeChoice, which saves a theme number: this case expects the state
    // with nothing saved.
    void optionsMenuOffersTheThemes();
    void themeChoice_data();
    void themeChoice();
    void minimiseAndExpand();
    void screenshots_data();
    void screenshots();
    // Kept last, because it destroys the shared window and leaves a new one that is never shown or
    // activated, with another theme than the other cases start from.
    void restartKeepsTheThemeButNotTheMinimisedRibbon();

private:
    QAction *themeEntry(const QString &text) const;
    QMenu *optionsMenu() const;

    // Owns the window the cases share. The restart case replaces it, so a pointer to an action,
    // button or bar taken before that must not be used afterwards.
    std::unique_ptr<MainWindow> m_window;
};

namespace {

// "L text" for a large button, "S text" for a small one, "|" for a separator.
QStringList describe(const RibbonGroup *group)
{
    // Only text under the icon counts as large; every other button style gives "S". The ampersand
    // of the text is kept, so a large button with the text "&Paste" becomes "L &Paste".
    QStringList out;
    for (QAction *action : group->items()) {
        if (action->isSeparator())
            out << QStringLiteral("|");
        else
            out << (group->buttonStyle(action) == Qt::ToolButtonTextUnderIcon ? QStringLiteral("L ")
                                                                               : QStringLiteral("S "))
                    + action->text();
    }
    return out;
}

// The group's commands in order, without separators, for comparing two groups by action pointer.
// Separators are left out so that only the commands themselves decide whether the groups are
// equal.
QList<QAction *> commandsOf(const RibbonGroup *group)
{
    QList<QAction *> out;
    for (QAction *action : group->items()) {
        if (!action->isSeparator())
            out << action;
    }
    return out;
}

// Brings an icon to one requested size and one pixel format, so that two icons can be compared as
// images even if their sources differ in format.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// In the order of the menu, which is not quite the order of the saved theme numbers: "Office 2010
// Blue" is at index 5 but has number 6, and "Office 2010 Silver" is at index 6 but has number 5.
// At the other six places index and number agree.
const QStringList kThemeTexts{ "Office 2007 Blue",  "Office 2007 Black", "Office 2007 Silver", "Office 2007 Aqua",
                               "Windows 7 Scenic",  "Office 2010 Blue",  "Office 2010 Silver", "Office 2010 Black" };

} // namespace

void tst_MainWindowRibbon::initTestCase()
{
    // The ribbon is tested on one backend only; the database is opened before the window is built.
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    // A theme left in the settings would make the window start with it, and the check of the
    // default theme would then fail for a reason far from its cause.
    QVERIFY(!QSettings().contains(QStringLiteral("ribbonUITheme")));
    m_window = build();
    m_window->resize(1600, 760);
    QVERIFY(show(m_window.get()));
    // The cases that send key sequences need the active window, as Qt delivers window shortcuts
    // only there.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_MainWindowRibbon::cleanupTestCase()
{
    // Deletes the window while the application object still exists, rather than leaving it to the
    // destructor of the test object.
    m_window.reset();
}

// Finds the menu among the bar's own commands by its text, and only if the action really has a
// menu. Returns null if there is none, which themeEntry passes on and optionsMenuOffersTheThemes
// checks.
QMenu *tst_MainWindowRibbon::optionsMenu() const
{
    for (QAction *action : m_window->ribbonBar()->barActions()) {
        if (action->menu() && action->text() == QLatin1String("Options"))
            return action->menu();
    }
    return nullptr;
}

// Looks up a theme by its exact menu text, through the first entry of the Options menu, whose
// submenu lists the themes. Returns null if the menu, the submenu or the text is missing. The
// entries are searched anew at each call, so the result belongs to the window that exists now,
// also after the restart.
QAction *tst_MainWindowRibbon::themeEntry(const QString &text) const
{
    QMenu *options = optionsMenu();
    // The list must be known to be non-empty before first() is called on it, so the order of these
    // three conditions matters.
    if (!options || options->actions().isEmpty() || !options->actions().first()->menu())
        return nullptr;
    for (QAction *action : options->actions().first()->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void tst_MainWindowRibbon::pagesAndGroups()
{
    // Each page becomes one string, such as "&Share: Print, Share", so a single comparison covers
    // the titles and the order of both pages and groups.
    QStringList shown;
    for (RibbonPage *page : m_window->ribbonBar()->pages()) {
        QStringList groups;
        for (RibbonGroup *group : page->groups())
            groups << group->title();
        shown << page->title() + QStringLiteral(": ") + groups.join(QStringLiteral(", "));
    }
    QCOMPARE(shown, QStringList({
                        "&Start: Tessaly, Tasks, Clipboard, Edit, Sort By, Filter",
                        "&Tessaly: Tessaly, Project Folder Type, Folder Status, Project Dashboard Tiles, Archive",
                        "&Share: Print, Share",
                        "&View: Quick Access, Filter, Sort By, View Options, Help",
                    }));
}

void tst_MainWindowRibbon::groupCommands_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("expected");

    // These three groups appear on two pages each. One list for both rows makes the test demand
    // the same buttons, sizes and separators in both places.
    const QStringList tessaly{ "S Add &Project", "S Add &Context", "S &Inspector" };
    const QStringList sortBy{ "L &Flagged", "L &Prioritized", "L &Most Recent Entries", "L &Due Next",
                              "L &Alphabetically" };
    const QStringList filter{ "L &Show Completed", "L &Show Structure", "|", "S &Filter Actions",
                              "S &Filter Information", "S &Filter Decisions" };
    QTest::newRow("Start/Tessaly") << "&Start" << "Tessaly" << tessaly;
    QTest::newRow("Start/Tasks") << "&Start" << "Tasks"
                                 << QStringList{ "L &Add Task", "|", "S &Add Action", "S &Add Information",
                                                 "S &Add Decision" };
    QTest::newRow("Start/Clipboard") << "&Start" << "Clipboard"
                                     << QStringList{ "L &Paste", "|", "S &Cut", "S &Copy", "S &Duplicate" };
    QTest::newRow("Start/Edit") << "&Start" << "Edit" << QStringList{ "S &Delete", "S &Deselect", "S &Find" };
    QTest::newRow("Start/Sort By") << "&Start" << "Sort By" << sortBy;
    QTest::newRow("Start/Filter") << "&Start" << "Filter" << filter;
    QTest::newRow("Tessaly/Tessaly") << "&Tessaly" << "Tessaly" << tessaly;
    QTest::newRow("Tessaly/Project Folder Type") << "&Tessaly" << "Project Folder Type"
                                                 << QStringList{ "L &Flag Folder", "|", "S &Project", "S &Folder",
                                                                 "S &Meeting" };
    QTest::newRow("Tessaly/Folder Status") << "&Tessaly" << "Folder Status"
                                           << QStringList{ "S &Green", "S &Yellow", "S &Red", "|", "L &Active", "|",
                                                           "S &Completed", "S &On Hold", "S &Canceled" };
    QTest::newRow("Tessaly/Project Dashboard Tiles") << "&Tessaly" << "Project Dashboard Tiles"
                                                     << QStringList{ "L &Inbox", "L &Overdue", "L &Today",
                                                                     "L &This Week", "L &Flagged", "L &Someday",
                                                                     "L &Everything" };
    QTest::newRow("Tessaly/Archive") << "&Tessaly" << "Archive"
                                     << QStringList{ "L &Move all Completed to Trash", "L &Empty Trash" };
    QTest::newRow("Share/Print") << "&Share" << "Print" << QStringList{ "L &Page Setup...", "L &Print..." };
    QTest::newRow("Share/Share") << "&Share" << "Share"
                                 << QStringList{ "L Send Task List By Email...", "S Send Item By Email...",
                                                 "S Export Task List...", "S Import..." };
    QTest::newRow("View/Quick Access") << "&View" << "Quick Access"
                                       << QStringList{ "L Show Library", "|", "S &Inbox", "S &Project Dashboard",
                                                       "S &Review Next Steps", "S &Review Next Steps for Today",
                                                       "S &Review Flagged", "S &Review Everything", "|",
                                                       "S &Completed", "S &Trash" };
    QTest::newRow("View/Filter") << "&View" << "Filter" << filter;
    QTest::newRow("View/Sort By") << "&View" << "Sort By" << sortBy;
    QTest::newRow("View/View Options") << "&View" << "View Options"
                                       << QStringList{ "L &Preview", "|", "S &Show Schedule Next Review Bar",
                                                       "S &Authorize..." };
    QTest::newRow("View/Help") << "&View" << "Help"
                               << QStringList{ "S &Show Welcome Dialog...", "S &Show Online Manuals...",
                                               "S &Create Tutorial Entries", "S &Show Intro Tutorial...",
                                               "S &Keyboard Shortcuts...", "S &Online Support...", "|",
                                               "S &Contact Us (Email)...", "S &Recommend to Friends (Email)..." };
}

// Compares the whole group as text first, then looks at the button of every command in it.
void tst_MainWindowRibbon::groupCommands()
{
    QFETCH(QString, page);
    QFETCH(QString, group);
    QFETCH(QStringList, expected);
    RibbonGroup *g = groupOf(m_window->ribbonBar(), page, group);
    // Stops a row with an unknown page or group here, before describe would follow a null pointer.
    QVERIFY(g);
    QCOMPARE(describe(g), expected);
    for (QAction *action : g->items()) {
        if (action->isSeparator())
            continue;
        // Separators were skipped above because only commands are expected to have a button. The
        // popup mode is fixed even though neither the button nor its action has a menu, so giving
        // a command a menu fails here.
        QToolButton *button = g->button(action);
        QVERIFY(button);
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(!button->menu());
        QVERIFY(!action->menu());
    }
}

// Equal texts do not mean equal commands: several groups hold an action of the same text that does
// something else. The keys with a prefix, "Tiles/" and "Run/", tell these apart from the plain
// ones.
void tst_MainWindowRibbon::aCommandInSeveralPlacesIsOneCommand()
{
    RibbonBar *bar = m_window->ribbonBar();
    // The dashboard tiles and the run status are the commands of the same
    // text in their own groups, not the list commands.
    QCOMPARE(groupOf(bar, "&Tessaly", "Project Dashboard Tiles")->items().first(),
             m_window->command(QStringLiteral("Tiles/&Inbox")));
    // The index counts separators too: "Show Library" is 0, the separator 1 and "&Inbox" 2. In the
    // same way "&Completed" is at 6 in Folder Status, after three colours, a separator, "&Active"
    // and another separator.
    QCOMPARE(groupOf(bar, "&View", "Quick Access")->items().at(2), m_window->command(QStringLiteral("&Inbox")));
    QCOMPARE(groupOf(bar, "&Tessaly", "Folder Status")->items().at(6),
             m_window->command(QStringLiteral("Run/&Completed")));
    QCOMPARE(groupOf(bar, "&Start", "Sort By")->items().first(), m_window->command(QStringLiteral("&Flagged")));

    // Pointers are compared here, so two groups with the same texts but actions of their own would
    // not pass.
    for (const char *group : { "Filter", "Sort By" })
        QCOMPARE(commandsOf(groupOf(bar, "&Start", group)), commandsOf(groupOf(bar, "&View", group)));
    QCOMPARE(commandsOf(groupOf(bar, "&Start", "Tessaly")), commandsOf(groupOf(bar, "&Tessaly", "Tessaly")));

    // One checkable action with a button on each page: a change of the action has to show on both,
    // also on the page that is not in front.
    QAction *structure = m_window->command(QStringLiteral("&Show Structure"));
    QToolButton *onStart = groupOf(bar, "&Start", "Filter")->button(structure);
    QToolButton *onView = groupOf(bar, "&View", "Filter")->button(structure);
    QVERIFY(onStart && onView && onStart != onView);
    // The test works from whichever state the command is in, and puts it back at the end because
    // the window is shared.
    const bool checked = structure->isChecked();
    structure->setChecked(!checked);
    QCOMPARE(onStart->isChecked(), !checked);
    QCOMPARE(onView->isChecked(), !checked);
    structure->setChecked(checked);

    // The same print command is reachable from a group, the system menu and the quick access bar.
    QAction *print = m_window->command(QStringLiteral("&Print..."));
    QVERIFY(groupOf(bar, "&Share", "Print")->items().contains(print));
    QVERIFY(bar->systemPopupBar()->actions().contains(print));
    QVERIFY(bar->getQuickAccessBar()->commands().contains(print));
}

void tst_MainWindowRibbon::systemMenu()
{
    RibbonBar *bar = m_window->ribbonBar();
    RibbonSystemButton *system = bar->getSystemButton();
    QVERIFY(system);
    QAction *command = system->defaultAction();
    QCOMPARE(command->text(), QStringLiteral("&File"));
    QCOMPARE(command->toolTip(), QStringLiteral("Click here to see everything you can do with your document"));
    QVERIFY_IMAGE_NEAR(picture(command->icon()),
                       picture(QIcon(QStringLiteral(":Pictorium Desktop/build/Checkmark32blue.png"))));

    // The cast gives null if the button's menu is missing or is a plain QMenu, and the next check
    // stops there.
    auto *popup = qobject_cast<RibbonSystemPopupBar *>(command->menu());
    QVERIFY(popup);
    QCOMPARE(texts(popup->actions()),
             QStringList({ "Send Item By Email...", "Send Task List By Email...", "Export Task List...", "|",
                           "&Print...", "|", "Close Window", "|", "&Exit Tessaly" }));
    // The texts alone would also match copies of the commands, so the first and last entry are
    // compared by pointer as well.
    QCOMPARE(popup->actions().first(), m_window->command(QStringLiteral("Send Item By Email...")));
    QCOMPARE(popup->actions().last(), m_window->command(QStringLiteral("&Exit Tessaly")));
    // The bar of the popup has its own order, exit before options. The exit command is thus in the
    // popup twice, as its last entry and as a button.
    QCOMPARE(popup->popupBarActions(), (QList<QAction *>{ m_window->command(QStringLiteral("&Exit Tessaly")),
                                                          m_window->command(QStringLiteral("&Options")) }));
    for (QAction *action : popup->popupBarActions())
        QCOMPARE(popup->popupBarButton(action)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

void tst_MainWindowRibbon::quickAccessBarAndBarCommands()
{
    RibbonBar *bar = m_window->ribbonBar();
    RibbonQuickAccessBar *quick = bar->getQuickAccessBar();
    QVERIFY(quick);
    QVERIFY(bar->isQuickAccessVisible());
    QVERIFY(quick->isVisible());
    QCOMPARE(quick->actionCustomizeButton()->toolTip(), QStringLiteral("Customize Quick Access Bar"));
    // Built from command keys, so the comparison covers both the order and the identity of the
    // commands.
    QList<QAction *> expected;
    for (const char *key : { "&Undo", "&Redo", "&Print...", "Send Task List By Email...", "&Cloud Sync" })
        expected << m_window->command(QLatin1String(key));
    QCOMPARE(quick->commands(), expected);

    // Commands reach the user only where the ribbon shows them.
    QVERIFY(m_window->actions().isEmpty());

    // The bar's own commands and menu, right of the tabs.
    QCOMPARE(texts(bar->barActions()), QStringList({ "Options", "About", "Minimize the Ribbon" }));
    QCOMPARE(bar->barActions().at(1), m_window->command(QStringLiteral("About")));
    QCOMPARE(bar->barActions().at(2), m_window->command(QStringLiteral("Minimize the Ribbon")));
    // Leaves out "Options", the first of the three, which has a menu and is covered by its own
    // case.
    for (QAction *action : bar->barActions().mid(1)) {
        // value(0) gives null instead of failing on an empty list, so a command without a widget
        // ends at the check below.
        auto *button = qobject_cast<QToolButton *>(action->associatedObjects().value(0));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!action->menu());
    }
}

void tst_MainWindowRibbon::optionsMenuOffersTheThemes()
{
    QMenu *options = optionsMenu();
    QVERIFY(options);
    QCOMPARE(texts(options->actions()), QStringList({ "Themes", "&Re-Enable First Run" }));
    QCOMPARE(options->actions().at(1), m_window->command(QStringLiteral("&Re-Enable First Run")));
    QMenu *themes = options->actions().first()->menu();
    QVERIFY(themes);
    QCOMPARE(texts(themes->actions()), kThemeTexts);
    // The object names are collected in menu order and compared once after the loop. The loop
    // itself makes sure that all entries share one action group, without which the exclusive check
    // below would speak for the first entry only.
    QStringList names;
    for (QAction *action : themes->actions()) {
        names << action->objectName();
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup());
        QCOMPARE(action->actionGroup(), themes->actions().first()->actionGroup());
    }
    QCOMPARE(names, QStringList({ "OS_OFFICE2007BLUE", "OS_OFFICE2007BLACK", "OS_OFFICE2007SILVER",
                                  "OS_OFFICE2007AQUA", "OS_WINDOWS7SCENIC", "OS_OFFICE2010BLUE",
                                  "OS_OFFICE2010SILVER", "OS_OFFICE2010BLACK" }));
    // Exclusive means that checking one theme unchecks the one before.
    QVERIFY(themes->actions().first()->actionGroup()->isExclusive());

    // Nothing saved: the first theme, and the system button follows the style.
    QCOMPARE(themes->actions().first()->actionGroup()->checkedAction(), themeEntry(QStringLiteral("Office 2007 Blue")));
    // Style number 0 is the first theme, and its system button is round; themeChoice shows which
    // themes have a button with text only instead.
    QCOMPARE(m_window->windowRibbonStyle()->getOptionStyle(), 0);
    QCOMPARE(m_window->ribbonBar()->getSystemButton()->toolButtonStyle(), Qt::ToolButtonFollowStyle);
    QVERIFY(m_window->ribbonBar()->getSystemButton()->isRound());
}

void tst_MainWindowRibbon::themeChoice_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("textOnly");
    // Out of menu order, so that every choice changes the theme.
    QTest::newRow("Office 2010 Blue") << "Office 2010 Blue" << 6 << true;
    // The rows run through the numbers 6, 1, 5, 2, 4, 3, 7, 0. The first differs from the default
    // 0, and no number follows itself.
    QTest::newRow("Office 2007 Black") << "Office 2007 Black" << 1 << false;
    QTest::newRow("Office 2010 Silver") << "Office 2010 Silver" << 5 << true;
    QTest::newRow("Office 2007 Silver") << "Office 2007 Silver" << 2 << false;
    QTest::newRow("Windows 7 Scenic") << "Windows 7 Scenic" << 4 << true;
    QTest::newRow("Office 2007 Aqua") << "Office 2007 Aqua" << 3 << false;
    QTest::newRow("Office 2010 Black") << "Office 2010 Black" << 7 << true;
    // Last, so that the next cases start from the default theme again.
    QTest::newRow("Office 2007 Blue") << "Office 2007 Blue" << 0 << false;
}

// Triggers the menu entry as a click would, then checks that every place holding the theme agrees:
// the menu, the window's style object, the settings, the widget style and the bar.
void tst_MainWindowRibbon::themeChoice()
{
    QFETCH(QString, entry);
    QFETCH(int, number);
    QFETCH(bool, textOnly);
    QAction *action = themeEntry(entry);
    QVERIFY(action);
    action->trigger();

    QVERIFY(action->isChecked());
    QCOMPARE(action->actionGroup()->checkedAction(), action);
    QCOMPARE(m_window->windowRibbonStyle()->getOptionStyle(), number);
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUITheme")).toInt(), number);
    // The qualified call takes the style from QWidget, whatever MainWindow may declare under that
    // name. What lies behind that style must be the window's own ribbon style object, not an equal
    // one.
    QVERIFY(RibbonStyle::behind(m_window->QWidget::style()) == m_window->windowRibbonStyle());
    QCOMPARE(m_window->ribbonBar()->theme().name, RibbonTheme::forOptionStyle(number).name);
    RibbonSystemButton *system = m_window->ribbonBar()->getSystemButton();
    QCOMPARE(system->toolButtonStyle(), textOnly ? Qt::ToolButtonTextOnly : Qt::ToolButtonFollowStyle);
    // The text-only button goes with the themes 4 to 7 and is not round; the themes 0 to 3 have
    // the round one.
    QCOMPARE(system->isRound(), !textOnly);
}

// Takes the ribbon through three ways of changing its state: the shortcut, a double click on a tab
// and a direct call. After each, the command's text and the saved setting must follow the bar.
// Starts and ends with the ribbon expanded.
void tst_MainWindowRibbon::minimiseAndExpand()
{
    RibbonBar *bar = m_window->ribbonBar();
    QAction *toggle = m_window->command(QStringLiteral("Minimize the Ribbon"));
    QVERIFY(!bar->isMinimized());
    QCOMPARE(toggle->text(), QStringLiteral("Minimize the Ribbon"));
    QCOMPARE(toggle->iconText(), QStringLiteral("Minimize the Ribbon"));
    QCOMPARE(toggle->toolTip(), QStringLiteral("Show only the tab names on the Ribbon."));
    // The state shows in the text, icon and tooltip, which change places, and not in a check mark.
    QVERIFY(!toggle->isCheckable());
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), false);
    // A missing key would also read as false above, so this proves that the window has really
    // written the value.
    QVERIFY(QSettings().contains(QStringLiteral("ribbonUIMinimized")));

    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Counts one signal for each change: a second signal for one key press, for instance from the
    // window and the bar setting each other, would give 2 instead of 1.
    QSignalSpy changes(bar, &RibbonBar::minimizationChanged);
    QTest::keySequence(m_window.get(), QKeySequence(QStringLiteral("Ctrl+F1")));
    QCOMPARE(changes.count(), 1);
    QVERIFY(bar->isMinimized());
    QCOMPARE(toggle->text(), QStringLiteral("Expand the Ribbon"));
    QCOMPARE(toggle->iconText(), QStringLiteral("Expand the Ribbon"));
    QCOMPARE(toggle->toolTip(),
             QStringLiteral("Show the Ribbon so that it is always expanded even after you click a command."));
    QVERIFY_IMAGE_NEAR(picture(toggle->icon()), picture(QIcon(QStringLiteral(":/res/ribbonMaximize.png"))));
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), true);

    QTest::keySequence(m_window.get(), QKeySequence(QStringLiteral("Ctrl+F1")));
    QCOMPARE(changes.count(), 2);
    QVERIFY(!bar->isMinimized());
    QCOMPARE(toggle->text(), QStringLiteral("Minimize the Ribbon"));
    QVERIFY_IMAGE_NEAR(picture(toggle->icon()), picture(QIcon(QStringLiteral(":/res/ribbonMinimize.png"))));
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), false);

    // The bar minimised by other means (a double click on a tab) tells the
    // window all the same.
    QTest::mouseDClick(bar->tabBar(), Qt::LeftButton, {}, bar->tabBar()->tabRect(0).center());
    QTRY_VERIFY(bar->isMinimized());
    QCOMPARE(toggle->text(), QStringLiteral("Expand the Ribbon"));
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), true);
    // Called on the bar itself, not through the command, and the command's text and the setting
    // still have to change back.
    bar->setMinimized(false);
    QCOMPARE(toggle->text(), QStringLiteral("Minimize the Ribbon"));
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), false);
}

void tst_MainWindowRibbon::screenshots_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    // The page numbers follow the order checked in pagesAndGroups, 0 for "&Start" to 3 for
    // "&View". Rows with theme 0 picture the bar alone, the others the whole window.
    QTest::newRow("start") << 0 << 0 << "mainwindow-ribbon-start";
    QTest::newRow("tessaly") << 0 << 1 << "mainwindow-ribbon-tessaly";
    QTest::newRow("share") << 0 << 2 << "mainwindow-ribbon-share";
    QTest::newRow("view") << 0 << 3 << "mainwindow-ribbon-view";
    QTest::newRow("Office 2007 Black") << 1 << 0 << "mainwindow-theme-office-2007-black";
    QTest::newRow("Office 2010 Blue") << 6 << 0 << "mainwindow-theme-office-2010-blue";
}

// Sets theme, page and width for one picture, checks the picture, and puts all three back, since
// the rows share the window.
void tst_MainWindowRibbon::screenshots()
{
    QFETCH(int, theme);
    QFETCH(int, page);
    QFETCH(QString, name);
    // Turns the saved number into a place in the menu: theme 6 is "Office 2010 Blue" at index 5,
    // while 0 and 1 are at their own index. A row for theme 5 would need a mapping of its own, as
    // its entry is at index 6.
    themeEntry(kThemeTexts.at(theme == 6 ? 5 : theme))->trigger();
    QCOMPARE(m_window->windowRibbonStyle()->getOptionStyle(), theme);
    RibbonBar *bar = m_window->ribbonBar();
    bar->setCurrentPageIndex(page);
    QTRY_VERIFY(bar->pages().at(page)->isVisible());
    // The "&View" page needs a little more than the screen's width.
    const QSize size = m_window->size();
    m_window->resize(2000, size.height());
    // The bar gets its new width only through the window's layout, so the picture has to wait for
    // it.
    QTRY_COMPARE(bar->width(), 2000);

    const QImage image = TestEnvironment::grab(theme == 0 ? static_cast<QWidget *>(bar) : m_window.get(), name);
    // Wide enough that no group collapses.
    for (RibbonGroup *group : bar->pages().at(page)->groups())
        QVERIFY2(!group->isCollapsed(), qPrintable(group->title()));
    // A point in the tab row near its right end, away from the tabs. For a tab bar at 0,0 and 2000
    // wide, topRight() is 1999,0 and the point is 1997,5. It must have the frame colour of the
    // theme.
    const QPoint tabRow = bar->tabBar()->geometry().topRight() + QPoint(-2, 5);
    QCOMPARE_PIXEL(image, tabRow.x(), tabRow.y(), RibbonTheme::forOptionStyle(theme).frame, 3);
    m_window->resize(size);
    bar->setCurrentPageIndex(0);
    themeEntry(kThemeTexts.first())->trigger();
}

// Leaves the two settings in a state other than the default, ends the window as a user would and
// builds a new one. The theme must come back, while the ribbon opens expanded.
void tst_MainWindowRibbon::restartKeepsTheThemeButNotTheMinimisedRibbon()
{
    themeEntry(QStringLiteral("Office 2010 Silver"))->trigger();
    m_window->ribbonBar()->setMinimized(true);
    // Proves that the minimised state was saved, so that the expanded ribbon below comes from the
    // new window and not from a value that was never written.
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), true);

    // "Ctrl+Q" is the system menu's exit command: the window closes.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keySequence(m_window.get(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QTRY_VERIFY(!m_window->isVisible());
    // Deletes the old window before the new one is built. With the assignment alone, build() would
    // run while the old window still existed.
    m_window.reset();

    m_window = build();
    QVERIFY(!m_window->ribbonBar()->isMinimized());
    // Building the window also overwrites the saved true with false, so the setting matches what
    // the new ribbon shows.
    QCOMPARE(QSettings().value(QStringLiteral("ribbonUIMinimized")).toBool(), false);
    QCOMPARE(m_window->command(QStringLiteral("Minimize the Ribbon"))->text(), QStringLiteral("Minimize the Ribbon"));
    // 5 is the number of "Office 2010 Silver", chosen before the restart; the menu entry and the
    // text-only system button below must agree with it.
    QCOMPARE(m_window->windowRibbonStyle()->getOptionStyle(), 5);
    QVERIFY(themeEntry(QStringLiteral("Office 2010 Silver"))->isChecked());
    QCOMPARE(themeEntry(QStringLiteral("Office 2010 Silver"))->actionGroup()->checkedAction(),
             themeEntry(QStringLiteral("Office 2010 Silver")));
    QCOMPARE(m_window->ribbonBar()->getSystemButton()->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

TESSALY_TEST_MAIN(tst_MainWindowRibbon)
#include "tst_mainwindowribbon.moc"
