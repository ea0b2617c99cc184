/*
 * Builds the window's ribbon from static tables and switches its colour theme. createRibbonUI()
 * sets up the corner buttons, system menu and quick access bar, then walks pageLayout() and looks
 * up each command by key in the window's shared command table. createRibbonUIOptionsMenu()
 * restores the stored theme and offers the choices from kThemes; a choice goes through
 * ribbonUIOptionsChanged() to applyRibbonTheme() and is then stored. The options menu should come
 * after createRibbonUI(), because the theme also sets the look of the system button made there.
 */
#include "MainWindow.h"

#include "Logging.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace {

// One entry of the theme menu. The object name identifies the chosen action and the number is what
// the style receives and the settings store, so renumbering an entry would change what an already
// stored setting selects.
struct Theme
{
    const char *text;
    const char *objectName;
    int number;
};

// In the order of the menu; 2010 Blue comes before 2010 Silver although
// their numbers run the other way.
const Theme kThemes[] = {
    { "Office 2007 Blue", "OS_OFFICE2007BLUE", 0 },     { "Office 2007 Black", "OS_OFFICE2007BLACK", 1 },
    { "Office 2007 Silver", "OS_OFFICE2007SILVER", 2 }, { "Office 2007 Aqua", "OS_OFFICE2007AQUA", 3 },
    { "Windows 7 Scenic", "OS_WINDOWS7SCENIC", 4 },     { "Office 2010 Blue", "OS_OFFICE2010BLUE", 6 },
    { "Office 2010 Silver", "OS_OFFICE2010SILVER", 5 }, { "Office 2010 Black", "OS_OFFICE2010BLACK", 7 },
};

// Large puts the text under the icon and Small beside it. Separator is no button size: it makes
// the page loop add a divider and skip the command lookup.
enum Size { Large, Small, Separator };

struct Placement
{
    Size size;
    // The key must match the command table exactly, ampersand and prefix included:
    // "Tiles/&Flagged" and "&Flagged" are two different commands.
    const char *key; // empty for a separator
};

struct GroupSpec
{
    const char *title;
    QList<Placement> commands;
};

// These three lists are named because more than one page uses them: the filter and sort groups
// stand on Start and View, the Tessaly group on Start and Tessaly. An edit here changes both
// pages.
const QList<Placement> kFilterGroup = {
    { Large, "&Show Completed" },  { Large, "&Show Structure" },    { Separator, "" },
    { Small, "&Filter Actions" },  { Small, "&Filter Information" }, { Small, "&Filter Decisions" },
};
const QList<Placement> kSortGroup = {
    { Large, "&Flagged" }, { Large, "&Prioritized" }, { Large, "&Most Recent Entries" },
    { Large, "&Due Next" }, { Large, "&Alphabetically" },
};
const QList<Placement> kTessalyGroup = { { Small, "Add &Project" }, { Small, "Add &Context" }, { Small, "&Inspector" } };

struct PageSpec
{
    const char *title;
    QList<GroupSpec> groups;
};

// Pages, groups and buttons appear in the order written here. The Clipboard group, for example,
// becomes one large Paste button, a divider and three small buttons stacked after it in the list.
// A key listed on several pages puts the same QAction there, so enabling, checking or renaming it
// shows in all of those places.
QList<PageSpec> pageLayout()
{
    return {
        { "&Start",
          { { "Tessaly", kTessalyGroup },
            { "Tasks",
              { { Large, "&Add Task" }, { Separator, "" }, { Small, "&Add Action" }, { Small, "&Add Information" },
                { Small, "&Add Decision" } } },
            { "Clipboard",
              { { Large, "&Paste" }, { Separator, "" }, { Small, "&Cut" }, { Small, "&Copy" }, { Small, "&Duplicate" } } },
            { "Edit", { { Small, "&Delete" }, { Small, "&Deselect" }, { Small, "&Find" } } },
            { "Sort By", kSortGroup },
            { "Filter", kFilterGroup } } },
        { "&Tessaly",
          { { "Tessaly", kTessalyGroup },
            { "Project Folder Type",
              { { Large, "&Flag Folder" }, { Separator, "" }, { Small, "&Project" }, { Small, "&Folder" },
                { Small, "&Meeting" } } },
            { "Folder Status",
              { { Small, "&Green" }, { Small, "&Yellow" }, { Small, "&Red" }, { Separator, "" }, { Large, "&Active" },
                { Separator, "" }, { Small, "Run/&Completed" }, { Small, "&On Hold" }, { Small, "&Canceled" } } },
            { "Project Dashboard Tiles",
              { { Large, "Tiles/&Inbox" }, { Large, "Tiles/&Overdue" }, { Large, "Tiles/&Today" },
                { Large, "Tiles/&This Week" }, { Large, "Tiles/&Flagged" }, { Large, "Tiles/&Someday" },
                { Large, "Tiles/&Everything" } } },
            { "Archive", { { Large, "&Move all Completed to Trash" }, { Large, "&Empty Trash" } } } } },
        { "&Share",
          { { "Print", { { Large, "&Page Setup..." }, { Large, "&Print..." } } },
            { "Share",
              { { Large, "Send Task List By Email..." }, { Small, "Send Item By Email..." },
                { Small, "Export Task List..." }, { Small, "Import..." } } } } },
        { "&View",
          { { "Quick Access",
              { { Large, "Show Library" }, { Separator, "" }, { Small, "&Inbox" }, { Small, "&Project Dashboard" },
                { Small, "&Review Next Steps" }, { Small, "&Review Next Steps for Today" },
                { Small, "&Review Flagged" }, { Small, "&Review Everything" }, { Separator, "" },
                { Small, "&Completed" }, { Small, "&Trash" } } },
            { "Filter", kFilterGroup },
            { "Sort By", kSortGroup },
            { "View Options",
              { { Large, "&Preview" }, { Separator, "" }, { Small, "&Show Schedule Next Review Bar" },
                { Small, "&Authorize..." } } },
            { "Help",
              { { Small, "&Show Welcome Dialog..." }, { Small, "&Show Online Manuals..." },
                { Small, "&Create Tutorial Entries" }, { Small, "&Show Intro Tutorial..." },
                { Small, "&Keyboard Shortcuts..." }, { Small, "&Online Support..." }, { Separator, "" },
                { Small, "&Contact Us (Email)..." }, { Small, "&Recommend to Friends (Email)..." } } } } },
    };
}

} // namespace

void MainWindow::createRibbonUI()
{
    Ribbon::RibbonBar *bar = ribbonBar();
    bar->setFrameThemeEnabled(true);
    // The kit makes these commands; the window owns them like the rest.
    auto keep = [this](const char *key, QAction *action) {
        // Reparenting ties the action's lifetime to the window instead of the ribbon part that
        // created it.
        action->setParent(this);
        // An action already stored under this key is destroyed before the new one takes its place;
        // with no such entry, take() yields null and the delete does nothing. A pointer to the old
        // action fetched earlier dangles from here on, so look the command up again after this
        // call.
        delete commands.take(QLatin1String(key));
        commands.insert(QLatin1String(key), action);
        return action;
    };

    QAction *about = keep("About", bar->addAction(QIcon(QStringLiteral(":/res/about.png")), tr("About"),
                                                  Qt::ToolButtonIconOnly));
    about->setStatusTip(tr("Show details about this application"));

    // The table key stays "Minimize the Ribbon" even while minimizationChanged() shows the action
    // as "Expand the Ribbon".
    actMinimizeRibbon = keep("Minimize the Ribbon",
                             bar->addAction(QIcon(QStringLiteral(":/res/ribbonMinimize.png")),
                                            tr("Minimize the Ribbon"), Qt::ToolButtonIconOnly));
    actMinimizeRibbon->setShortcut(QKeySequence(tr("Ctrl+F1")));

    QIcon systemIcon;
    systemIcon.addPixmap(QPixmap(QStringLiteral(":Pictorium Desktop/build/Checkmark32blue.png")), QIcon::Normal,
                         QIcon::Off);
    QAction *system = bar->addSystemButton(systemIcon, tr("&File"));
    system->setToolTip(tr("Click here to see everything you can do with your document"));
    // With no menu, or one of another type, this whole block is skipped, and whatever the command
    // table held under "&Exit Tessaly" stays in place.
    if (auto *popup = qobject_cast<Ribbon::RibbonSystemPopupBar *>(system->menu())) {
        popup->addAction(command(QStringLiteral("Send Item By Email...")));
        popup->addAction(command(QStringLiteral("Send Task List By Email...")));
        popup->addAction(command(QStringLiteral("Export Task List...")));
        popup->addSeparator();
        popup->addAction(command(QStringLiteral("&Print...")));
        popup->addSeparator();
        popup->addAction(command(QStringLiteral("Close Window")));
        popup->addSeparator();
        QIcon exitIcon;
        // Both pixmaps serve the same mode and state; QIcon picks between them by the size asked
        // for.
        exitIcon.addPixmap(QPixmap(QStringLiteral(":/res/close.png")), QIcon::Normal, QIcon::Off);
        exitIcon.addPixmap(QPixmap(QStringLiteral(":/res/smallclose.png")), QIcon::Normal, QIcon::Off);
        QAction *exit = keep("&Exit Tessaly", popup->addAction(exitIcon, tr("&Exit Tessaly")));
        exit->setShortcut(QKeySequence(tr("Ctrl+Q")));
        exit->setStatusTip(tr("Exit Tessaly"));
        connect(exit, &QAction::triggered, this, &MainWindow::close);
        bar->keepShortcut(exit);
        popup->addPopupBarAction(exit, Qt::ToolButtonTextBesideIcon);
        popup->addPopupBarAction(command(QStringLiteral("&Options")), Qt::ToolButtonTextBesideIcon);
    }

    if (Ribbon::RibbonQuickAccessBar *quick = bar->getQuickAccessBar()) {
        quick->actionCustomizeButton()->setToolTip(tr("Customize Quick Access Bar"));
        // The quick access commands take the place of the first two.
        QAction *undo = keep("&Undo", quick->addAction(QIcon(QStringLiteral(":/res/smallUndo.png")), tr("&Undo")));
        undo->setShortcuts(standardKeys(QKeySequence::Undo));
        undo->setEnabled(false);
        QAction *redo = keep("&Redo", quick->addAction(QIcon(QStringLiteral(":/res/smallRedo.png")), tr("&Redo")));
        redo->setShortcuts(standardKeys(QKeySequence::Redo));
        redo->setEnabled(false);
        quick->addAction(command(QStringLiteral("&Print...")));
        quick->addAction(command(QStringLiteral("Send Task List By Email...")));
        quick->addAction(command(QStringLiteral("&Cloud Sync")));
        bar->showQuickAccess(true);
    }

    // A page or group the ribbon does not return is left out with its contents, and the rest is
    // still built.
    for (const PageSpec &pageSpec : pageLayout()) {
        Ribbon::RibbonPage *page = bar->addPage(tr(pageSpec.title));
        if (!page)
            continue;
        for (const GroupSpec &groupSpec : pageSpec.groups) {
            Ribbon::RibbonGroup *group = page->addGroup(tr(groupSpec.title));
            if (!group)
                continue;
            for (const Placement &placement : groupSpec.commands) {
                if (placement.size == Separator) {
                    // Tested before the lookup, since a separator has no command to find.
                    group->addSeparator();
                } else if (QAction *action = command(QLatin1String(placement.key))) {
                    // A key without a command adds no button and gives no message, so a misspelt
                    // key in pageLayout() shows only as a gap in the ribbon.
                    group->addAction(action,
                                     placement.size == Large ? Qt::ToolButtonTextUnderIcon
                                                             : Qt::ToolButtonTextBesideIcon,
                                     nullptr, QToolButton::MenuButtonPopup);
                }
            }
        }
    }

    // Comes after actMinimizeRibbon is assigned, which the call dereferences. It brings icon, text
    // and tooltip in line with an expanded ribbon and also writes false to "ribbonUIMinimized".
    minimizationChanged(false);
}

void MainWindow::createRibbonUIOptionsMenu()
{
    // Without a stored value the theme is 0, Office 2007 Blue. ribbonStyle must exist by now, as
    // it is used here without a check.
    applyRibbonTheme(QSettings().value(QStringLiteral("ribbonUITheme"), 0).toInt());
    // Read back after applying, so the check mark follows what the style reports rather than the
    // stored number.
    const int current = ribbonStyle->getOptionStyle();

    QMenu *options = ribbonBar()->addMenu(tr("Options"));
    QAction *themesEntry = options->addAction(tr("Themes"));
    options->addAction(command(QStringLiteral("&Re-Enable First Run")));

    // QAction::setMenu() does not take ownership of the menu, so the window is made its parent.
    auto *themes = new QMenu(this);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (const Theme &theme : kThemes) {
        QAction *action = themes->addAction(tr(theme.text));
        action->setCheckable(true);
        // setChecked() does not emit triggered(), so marking the current theme neither applies nor
        // stores it again.
        action->setChecked(theme.number == current);
        action->setObjectName(QLatin1String(theme.objectName));
        group->addAction(action);
    }
    themesEntry->setMenu(themes);
    connect(group, &QActionGroup::triggered, this, &MainWindow::ribbonUIOptionsChanged);
}

void MainWindow::ribbonUIOptionsChanged(QAction *action)
{
    qCDebug(lcMainWindow) << "void MainWindow::ribbonUIOptionsChanged(QAction*)";
    if (!ribbonStyle || !action)
        return;
    // Stays 0 when no object name matches. The number comes from the table and not from the menu
    // position: "OS_OFFICE2010SILVER" is the seventh entry but gives 5.
    int theme = 0;
    for (const Theme &candidate : kThemes) {
        if (action->objectName() == tr(candidate.objectName))
            theme = candidate.number;
    }
    applyRibbonTheme(theme);
    QSettings().setValue(QStringLiteral("ribbonUITheme"), theme);
}

// Shared by startup and the menu. It does not store the number; ribbonUIOptionsChanged() does that
// after a user's choice.
void MainWindow::applyRibbonTheme(int theme)
{
    if (QToolButton *system = ribbonBar()->getSystemButton())
        system->setToolButtonStyle(theme >= 4 && theme <= 7 ? Qt::ToolButtonTextOnly : Qt::ToolButtonFollowStyle);
    ribbonStyle->setOptionStyle(theme);
    // QWidget::setStyle() does not take ownership, so ribbonStyle has to outlive its use by the
    // window.
    setStyle(ribbonStyle);
}

// Both branches set the same four properties, so that switching back leaves nothing of the other
// state behind.
void MainWindow::minimizationChanged(bool minimized)
{
    qCDebug(lcMainWindow) << "void MainWindow::minimizationChanged(bool)";
    actMinimizeRibbon->setChecked(minimized);
    if (minimized) {
        actMinimizeRibbon->setIcon(QIcon(QStringLiteral(":/res/ribbonMaximize.png")));
        actMinimizeRibbon->setText(tr("Expand the Ribbon"));
        // Once an icon text is set explicitly, QAction no longer derives it from the text, so it
        // has to be changed along with it each time.
        actMinimizeRibbon->setIconText(tr("Expand the Ribbon"));
        actMinimizeRibbon->setToolTip(tr("Show the Ribbon so that it is always expanded even after you click a command."));
    } else {
        actMinimizeRibbon->setIcon(QIcon(QStringLiteral(":/res/ribbonMinimize.png")));
        actMinimizeRibbon->setText(tr("Minimize the Ribbon"));
        actMinimizeRibbon->setIconText(tr("Minimize the Ribbon"));
        actMinimizeRibbon->setToolTip(tr("Show only the tab names on the Ribbon."));
    }
    QSettings().setValue(QStringLiteral("ribbonUIMinimized"), minimized);
}
