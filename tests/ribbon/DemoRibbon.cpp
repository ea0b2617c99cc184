/*
 * Builds a main window with a filled ribbon from fixed sample data, which callers can show, switch
 * between themes and search for actions by key. The constructor runs the build steps in an order
 * that matters: buildPages() enters actions in m_actions, and the system menu and quick access bar
 * then fetch the same QAction objects by key. An action shown in several places therefore has one
 * checked and enabled state. A single RibbonStyle serves all themes; applyTheme() changes its
 * option and sets it on the window again.
 */
#include "DemoRibbon.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

using namespace Ribbon;

namespace {

// A plain coloured icon with a letter, at 16 and 32 pixels.
QIcon letterIcon(const QColor &colour, const QString &letter)
{
    QIcon icon;
    // QIcon chooses among its pixmaps by the size asked for, so drawing both sizes keeps the
    // letter sharp on small and large buttons.
    for (int size : { 16, 32 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on whole pixels: at size 16 the
        // rectangle runs from 0.5 to 15.5, and the pen covers the outermost pixel row and column.
        const QRectF r(0.5, 0.5, size - 1, size - 1);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, colour.lighter(140));
        fill.setColorAt(1, colour);
        p.setPen(colour.darker(140));
        p.setBrush(fill);
        p.drawRoundedRect(r, size / 6.0, size / 6.0);
        QFont font(QStringLiteral("Arial"));
        // Integer arithmetic gives whole pixel sizes: 10 for the 16-pixel icon and 20 for the
        // 32-pixel one.
        font.setPixelSize(size * 5 / 8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, letter);
        // The painter has to let go of the pixmap before it is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Accepts three forms: a resource path with a leading colon, an empty string for no icon, and a
// colour with a letter such as "#3b78c9:i".
QIcon iconFor(const QString &name)
{
    // Tested first, because a resource path also contains the colon at which the last form is
    // split.
    if (name.startsWith(QLatin1Char(':')))
        return QIcon(name);
    if (name.isEmpty())
        return {};
    // "colour:letter"
    const QStringList parts = name.split(QLatin1Char(':'));
    // value() returns an empty string for a part that is not there, so a name without a colon
    // gives an icon without a letter and no access out of range.
    return letterIcon(QColor(parts.value(0)), parts.value(1));
}

} // namespace

// buildPages() has to run before buildSystemMenu() and buildQuickAccess(), which look up actions
// that it creates.
DemoRibbon::DemoRibbon()
    : m_style(new RibbonStyle)
{
    m_window.setWindowTitle(QStringLiteral("Tessaly"));
    m_window.setStyleSheet(QStringLiteral("QMainWindow::separator {width: 4px; background: #b2d0fe;}"));
    bar()->setFrameThemeEnabled(true);
    buildContent();
    buildPages();
    buildSystemMenu();
    buildQuickAccess();
    buildOptions();
    m_window.statusBar()->showMessage(QStringLiteral("Ready"));
    m_window.resize(1100, 650);
    // Comes last so that the system button made by buildSystemMenu() is there to be adjusted.
    // Option 0 agrees with the theme entry that buildOptions() ticks.
    applyTheme(0);
}

// setStyle() does not take ownership, so the style is deleted here. m_window is a member and
// outlives this body, so it is taken off the style first; otherwise its own destruction would
// still use a deleted object.
DemoRibbon::~DemoRibbon()
{
    m_window.setStyle(nullptr);
    delete m_style;
}

RibbonBar *DemoRibbon::bar() const
{
    return m_window.ribbonBar();
}

// The key has to match exactly, ampersands and dots included, as in "&Print...". An unknown key
// gives a null pointer.
QAction *DemoRibbon::action(const QString &key) const
{
    return m_actions.value(key);
}

// Returns false if the window is not exposed within Qt Test's default timeout, so callers can stop
// before they grab or click anything.
bool DemoRibbon::show()
{
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window);
}

// Options 4 to 7 are the Scenic and 2010 themes, where the system button shows only its text.
// Options 0 to 3 are the 2007 themes, where the button follows the style.
void DemoRibbon::applyTheme(int optionStyle)
{
    // As the program does: a "File" tab for the Scenic and 2010 themes.
    if (QToolButton *system = bar()->getSystemButton())
        system->setToolButtonStyle(optionStyle >= 4 && optionStyle <= 7 ? Qt::ToolButtonTextOnly
                                                                         : Qt::ToolButtonFollowStyle);
    // The option is set before the style is handed to the window, so the widgets take up the style
    // with the new theme already in force.
    m_style->setOptionStyle(optionStyle);
    m_window.setStyle(m_style);
}

// Creates an action owned by the window and enters it under its key. A second call with the same
// key would replace the entry while the first action lives on in its groups, so texts that occur
// twice need different keys. The icon string takes the forms iconFor() knows.
QAction *DemoRibbon::make(const QString &key, const QString &text, const QString &icon, const QKeySequence &shortcut)
{
    auto *a = new QAction(text, &m_window);
    a->setIcon(iconFor(icon));
    a->setShortcut(shortcut);
    a->setStatusTip(text);
    m_actions.insert(key, a);
    return a;
}

void DemoRibbon::buildContent()
{
    // Created without a parent, because setCentralWidget() makes the window its owner. The dock
    // takes over the project tree in the same way.
    auto *list = new QTreeWidget;
    list->setHeaderLabels({ QStringLiteral("Task"), QStringLiteral("Project"), QStringLiteral("Due") });
    list->header()->resizeSection(0, 420);
    const char *rows[][3] = { { "Plan the spring review", "Home", "Today" },
                              { "Call the printer about the flyers", "Club", "Tomorrow" },
                              { "Renew the car insurance", "Home", "Fri" },
                              { "Draft the newsletter", "Club", "" } };
    // Giving the tree as parent adds the item to it and makes the tree its owner, so the pointer
    // need not be kept.
    for (const auto &row : rows)
        new QTreeWidgetItem(list, { QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2]) });
    m_window.setCentralWidget(list);

    auto *dock = new QDockWidget(QStringLiteral("Projects"), &m_window);
    auto *projects = new QTreeWidget;
    projects->setHeaderHidden(true);
    for (const char *name : { "Inbox", "Next Steps", "Flagged", "Home", "Club" })
        new QTreeWidgetItem(projects, { QString::fromLatin1(name) });
    dock->setWidget(projects);
    // An empty widget as title bar replaces the usual one, so the dock shows neither its title nor
    // its buttons.
    dock->setTitleBarWidget(new QWidget);
    dock->setMinimumWidth(180);
    m_window.addDockWidget(Qt::LeftDockWidgetArea, dock);
}

// First creates the actions that the early groups fetch by key, then lays out the pages Start,
// Tessaly, Share and View. Later actions are made where they are added, or just before their page.
// Pages, groups and buttons are added in the order of the statements.
void DemoRibbon::buildPages()
{
    // The colours end in the colon that iconFor() splits at, so blue + "i" becomes "#3b78c9:i".
    const QString blue = QStringLiteral("#3b78c9:");
    const QString green = QStringLiteral("#3f9b48:");
    const QString orange = QStringLiteral("#d9822b:");
    const QString grey = QStringLiteral("#7b8794:");

    make(QStringLiteral("Add &Project"), QStringLiteral("Add &Project"), QStringLiteral(":/icons2/FolderIconMonoProjectB22.png"),
         QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    make(QStringLiteral("Add &Context"), QStringLiteral("Add &Context"), QStringLiteral(":/icons2/ContextProjectBarIcon22px.png"));
    // A QAction has a separate icon text meant for tool buttons. Setting it shortens the caption
    // there, while menus keep the full text: "&Print..." in the menu can be "Print" on the ribbon.
    make(QStringLiteral("&Inspector"), QStringLiteral("&Inspector"), blue + QStringLiteral("i"))->setIconText(QStringLiteral("Inspector"));
    make(QStringLiteral("&Add Task"), QStringLiteral("&Add Task"), QStringLiteral(":/icons2/aid-box-action.png"),
         QKeySequence(QStringLiteral("Ctrl++")))->setIconText(QStringLiteral("Task"));
    make(QStringLiteral("&Add Action"), QStringLiteral("&Add Action"), QStringLiteral(":/icons2/aid-box-action.png"))->setIconText(QStringLiteral("Action"));
    make(QStringLiteral("&Add Information"), QStringLiteral("&Add Information"), QStringLiteral(":/icons2/aid-box-information.png"))->setIconText(QStringLiteral("Information"));
    make(QStringLiteral("&Add Decision"), QStringLiteral("&Add Decision"), QStringLiteral(":/icons2/aid-box-decision.png"))->setIconText(QStringLiteral("Decision"));
    // The standard keys give the platform's own shortcut, while the shortcuts written as strings
    // are the same everywhere.
    make(QStringLiteral("&Paste"), QStringLiteral("&Paste"), orange + QStringLiteral("P"), QKeySequence::Paste);
    make(QStringLiteral("&Cut"), QStringLiteral("&Cut"), grey + QStringLiteral("X"), QKeySequence::Cut);
    make(QStringLiteral("&Copy"), QStringLiteral("&Copy"), grey + QStringLiteral("C"), QKeySequence::Copy);
    make(QStringLiteral("&Duplicate"), QStringLiteral("&Duplicate"), grey + QStringLiteral("D"), QKeySequence(QStringLiteral("Ctrl+D")));
    make(QStringLiteral("&Delete"), QStringLiteral("&Delete"), QStringLiteral("#c0392b:\u00d7"), QKeySequence::Delete);
    make(QStringLiteral("&Deselect"), QStringLiteral("&Deselect"), grey + QStringLiteral("\u2013"));
    make(QStringLiteral("&Find"), QStringLiteral("&Find"), QStringLiteral(":/icons/06-magnifying-glass.png"), QKeySequence::Find);
    // This list serves twice: it names the actions made here and fills the sort group on both
    // pages, so an entry added to it turns up in all these places.
    const QStringList sorts = { QStringLiteral("&Flagged"), QStringLiteral("&Prioritized"), QStringLiteral("&Most Recent Entries"),
                                QStringLiteral("&Due Next"), QStringLiteral("&Alphabetically") };
    for (const QString &s : sorts)
        make(s, s)->setCheckable(true);
    action(QStringLiteral("&Prioritized"))->setChecked(true);
    make(QStringLiteral("&Show Completed"), QStringLiteral("&Show Completed"), QStringLiteral(":/icons2/ActionCheckboxOn.png"),
         QKeySequence(QStringLiteral("Ctrl+Shift+C")))->setCheckable(true);
    QAction *structure = make(QStringLiteral("&Show Structure"), QStringLiteral("&Show Structure"), green + QStringLiteral("S"),
                              QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    // Only a checkable action can be checked, so this has to come before setChecked().
    structure->setCheckable(true);
    structure->setChecked(true);
    make(QStringLiteral("&Filter Actions"), QStringLiteral("&Filter Actions"), QStringLiteral(":/icons2/aid-box-action.png"),
         QKeySequence(QStringLiteral("Ctrl+Shift+A")))->setCheckable(true);
    make(QStringLiteral("&Filter Information"), QStringLiteral("&Filter Information"), QStringLiteral(":/icons2/aid-box-information.png"),
         QKeySequence(QStringLiteral("Ctrl+Shift+I")))->setCheckable(true);
    make(QStringLiteral("&Filter Decisions"), QStringLiteral("&Filter Decisions"), QStringLiteral(":/icons2/aid-box-decision.png"),
         QKeySequence(QStringLiteral("Ctrl+Shift+D")))->setCheckable(true);

    const auto large = Qt::ToolButtonTextUnderIcon;
    const auto small = Qt::ToolButtonTextBesideIcon;
    // Looks up an action that must already be in m_actions. It does not create one, so the key has
    // to be spelled as it was in make().
    auto put = [&](RibbonGroup *g, const QString &key, Qt::ToolButtonStyle style) { g->addAction(action(key), style); };

    RibbonPage *start = bar()->addPage(QStringLiteral("&Start"));
    RibbonGroup *g = start->addGroup(QStringLiteral("Tessaly"));
    for (const char *k : { "Add &Project", "Add &Context", "&Inspector" })
        put(g, QString::fromLatin1(k), small);
    g = start->addGroup(QStringLiteral("Tasks"));
    put(g, QStringLiteral("&Add Task"), large);
    g->addSeparator();
    for (const char *k : { "&Add Action", "&Add Information", "&Add Decision" })
        put(g, QString::fromLatin1(k), small);
    g = start->addGroup(QStringLiteral("Clipboard"));
    put(g, QStringLiteral("&Paste"), large);
    g->addSeparator();
    for (const char *k : { "&Cut", "&Copy", "&Duplicate" })
        put(g, QString::fromLatin1(k), small);
    g = start->addGroup(QStringLiteral("Edit"));
    for (const char *k : { "&Delete", "&Deselect", "&Find" })
        put(g, QString::fromLatin1(k), small);
    // Called for both Start and View. Both groups hold the same actions, so a choice made on one
    // page shows on the other.
    auto sortGroup = [&](RibbonPage *page) {
        RibbonGroup *sort = page->addGroup(QStringLiteral("Sort By"));
        for (const QString &s : sorts)
            put(sort, s, large);
    };
    // Also used by two pages. "&Show Completed" and the other filters are single objects, so their
    // ticks agree on both.
    auto filterGroup = [&](RibbonPage *page) {
        RibbonGroup *filter = page->addGroup(QStringLiteral("Filter"));
        put(filter, QStringLiteral("&Show Completed"), large);
        put(filter, QStringLiteral("&Show Structure"), large);
        filter->addSeparator();
        for (const char *k : { "&Filter Actions", "&Filter Information", "&Filter Decisions" })
            put(filter, QString::fromLatin1(k), small);
    };
    sortGroup(start);
    filterGroup(start);

    RibbonPage *tessaly = bar()->addPage(QStringLiteral("&Tessaly"));
    g = tessaly->addGroup(QStringLiteral("Tessaly"));
    for (const char *k : { "Add &Project", "Add &Context", "&Inspector" })
        put(g, QString::fromLatin1(k), small);
    g = tessaly->addGroup(QStringLiteral("Project Folder Type"));
    g->addAction(make(QStringLiteral("&Flag Folder"), QStringLiteral("&Flag Folder"), QStringLiteral(":/icons2/TLDelegate/PreviewFlagOn22px.png")), large);
    g->addSeparator();
    // Here the key differs from the text: the button shows "&Project", while action() finds it
    // under "Type/&Project".
    g->addAction(make(QStringLiteral("Type/&Project"), QStringLiteral("&Project"), QStringLiteral(":/icons2/FolderIconMonoProjectB22.png")), small);
    g->addAction(make(QStringLiteral("&Folder"), QStringLiteral("&Folder"), QStringLiteral(":/icons2/FolderIconMonoFolder22.png")), small);
    g->addAction(make(QStringLiteral("&Meeting"), QStringLiteral("&Meeting"), QStringLiteral(":/icons2/FolderIconMonoMeeting22.png")), small);
    g = tessaly->addGroup(QStringLiteral("Project Dashboard Tiles"));
    // The prefix keeps these keys apart from others with the same text. Without it the "&Flagged"
    // tile would replace the sort action of that name in m_actions, and the sort group added later
    // to the View page would receive the tile. The "&Inbox" entry made for that page would in turn
    // replace the tile's entry.
    for (const char *k : { "&Inbox", "&Overdue", "&Today", "&This Week", "&Flagged", "&Someday", "&Everything" })
        g->addAction(make(QStringLiteral("Tiles/") + QString::fromLatin1(k), QString::fromLatin1(k)), large);
    g = tessaly->addGroup(QStringLiteral("Archive"));
    g->addAction(make(QStringLiteral("&Move all Completed to Trash"), QStringLiteral("&Move all Completed to Trash")), large);
    g->addAction(make(QStringLiteral("&Empty Trash"), QStringLiteral("&Empty Trash"), QStringLiteral(":/icons/TrashIcon22.png")), large);

    // These actions are entered before the Share page is built because its groups fetch them by
    // key. buildSystemMenu() and buildQuickAccess() use some of them again later.
    make(QStringLiteral("&Print..."), QStringLiteral("&Print..."), blue + QStringLiteral("P"), QKeySequence::Print)->setIconText(QStringLiteral("Print"));
    make(QStringLiteral("&Page Setup..."), QStringLiteral("&Page Setup..."), grey + QStringLiteral("S"),
         QKeySequence(QStringLiteral("Ctrl+Shift+P")))->setIconText(QStringLiteral("Page Setup"));
    make(QStringLiteral("Send Task List By Email..."), QStringLiteral("Send Task List By Email..."), orange + QStringLiteral("@"))
        ->setIconText(QStringLiteral("Send by Email"));
    make(QStringLiteral("Send Item By Email..."), QStringLiteral("Send Item By Email..."), orange + QStringLiteral("@"))
        ->setIconText(QStringLiteral("Send Email (Item)"));
    // The state belongs to the action, so the entry is disabled on the Share page and in the
    // system menu alike.
    action(QStringLiteral("Send Item By Email..."))->setEnabled(false);
    make(QStringLiteral("Export Task List..."), QStringLiteral("Export Task List..."), green + QStringLiteral("E"))
        ->setIconText(QStringLiteral("Export List"));
    make(QStringLiteral("Import..."), QStringLiteral("Import..."), green + QStringLiteral("I"), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    RibbonPage *share = bar()->addPage(QStringLiteral("&Share"));
    g = share->addGroup(QStringLiteral("Print"));
    put(g, QStringLiteral("&Page Setup..."), large);
    put(g, QStringLiteral("&Print..."), large);
    g = share->addGroup(QStringLiteral("Share"));
    put(g, QStringLiteral("Send Task List By Email..."), large);
    for (const char *k : { "Send Item By Email...", "Export Task List...", "Import..." })
        put(g, QString::fromLatin1(k), small);

    RibbonPage *view = bar()->addPage(QStringLiteral("&View"));
    g = view->addGroup(QStringLiteral("Quick Access"));
    QAction *library = make(QStringLiteral("Show Library"), QStringLiteral("Show Library"), blue + QStringLiteral("L"),
                            QKeySequence(QStringLiteral("Ctrl+0")));
    library->setCheckable(true);
    library->setChecked(true);
    g->addAction(library, large);
    g->addSeparator();
    // The text serves as key and caption at once. An empty last column gives an empty key
    // sequence, which means no shortcut, as for "&Review Everything".
    const struct { const char *text; const char *icon; const char *key; } nav[] = {
        { "&Inbox", ":/icons/QuickEntryInboxIconGray22.png", "Ctrl+1" },
        { "&Project Dashboard", ":/icons2/ListProjectDashboardMono22px.png", "Ctrl+2" },
        { "&Review Next Steps", ":/icons2/ListReviewByDateMono22px.png", "Ctrl+3" },
        { "&Review Next Steps for Today", ":/icons2/ListReviewByDateMono22px.png", "Ctrl+T" },
        { "&Review Flagged", ":/icons2/ListReviewByFlaggedMono22px.png", "Ctrl+4" },
        { "&Review Everything", ":/icons2/ListReviewEverythingMono22px.png", "" },
    };
    for (const auto &n : nav)
        g->addAction(make(QString::fromLatin1(n.text), QString::fromLatin1(n.text), QString::fromLatin1(n.icon),
                          QKeySequence(QString::fromLatin1(n.key))),
                     small);
    g->addSeparator();
    g->addAction(make(QStringLiteral("&Completed"), QStringLiteral("&Completed"), QStringLiteral(":/icons/CompletedBoxIcon22.png"),
                      QKeySequence(QStringLiteral("Ctrl+5"))),
                 small);
    g->addAction(make(QStringLiteral("&Trash"), QStringLiteral("&Trash"), QStringLiteral(":/icons/TrashIcon22.png"),
                      QKeySequence(QStringLiteral("Ctrl+6"))),
                 small);
    // The same two groups as on the Start page, with the filter first here.
    filterGroup(view);
    sortGroup(view);
    g = view->addGroup(QStringLiteral("View Options"));
    g->addAction(make(QStringLiteral("&Preview"), QStringLiteral("&Preview"), QStringLiteral(":/Pictorium Desktop/build/InspectorIconPictureMemo32.png")), large);
    g->addSeparator();
    // The empty icon name has to be passed because the shortcut comes after it; iconFor() turns it
    // into a null icon.
    g->addAction(make(QStringLiteral("&Show Schedule Next Review Bar"), QStringLiteral("&Show Schedule Next Review Bar"), QString(),
                      QKeySequence(QStringLiteral("Ctrl+Shift+R"))),
                 small);
    g->addAction(make(QStringLiteral("&Authorize..."), QStringLiteral("&Authorize..."), QStringLiteral(":/icons2/TLDelegate/PreviewLockButton16px.png"),
                      QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
                 small);
    g = view->addGroup(QStringLiteral("Help"));
    for (const char *k : { "&Show Welcome Dialog...", "&Show Online Manuals...", "&Create Tutorial Entries", "&Show Intro Tutorial...",
                           "&Keyboard Shortcuts...", "&Online Support..." })
        g->addAction(make(QString::fromLatin1(k), QString::fromLatin1(k)), small);
    g->addSeparator();
    for (const char *k : { "&Contact Us (Email)...", "&Recommend to Friends (Email)..." })
        g->addAction(make(QString::fromLatin1(k), QString::fromLatin1(k)), small);
}

// Fills the popup behind the "File" button mostly with actions that already exist, so buildPages()
// must have run. Only the entries for closing, leaving and options are made here.
void DemoRibbon::buildSystemMenu()
{
    QAction *system = bar()->addSystemButton(QIcon(QStringLiteral(":/Pictorium Desktop/build/Checkmark.png")), QStringLiteral("&File"));
    system->setToolTip(QStringLiteral("Click here to see everything you can do with your document"));
    // The menu of the system action has to be a RibbonSystemPopupBar, since the lines below use
    // its own methods. The cast gives null for any other type.
    auto *popup = qobject_cast<RibbonSystemPopupBar *>(system->menu());
    popup->addAction(action(QStringLiteral("Send Item By Email...")));
    popup->addAction(action(QStringLiteral("Send Task List By Email...")));
    popup->addAction(action(QStringLiteral("Export Task List...")));
    popup->addSeparator();
    popup->addAction(action(QStringLiteral("&Print...")));
    popup->addSeparator();
    popup->addAction(make(QStringLiteral("Close Window"), QStringLiteral("Close Window"), QString(), QKeySequence(QStringLiteral("Ctrl+W"))));
    popup->addSeparator();
    QAction *exit = make(QStringLiteral("&Exit Tessaly"), QStringLiteral("&Exit Tessaly"), QStringLiteral("#c0392b:\u00d7"),
                         QKeySequence(QStringLiteral("Ctrl+Q")));
    popup->addAction(exit);
    // The exit action appears twice, as an entry in the menu and as a button in the popup's bar.
    // Both are one object, so they trigger the same thing.
    popup->addPopupBarAction(exit, Qt::ToolButtonTextBesideIcon);
    popup->addPopupBarAction(make(QStringLiteral("&Options"), QStringLiteral("&Options"), QStringLiteral("#7b8794:\u2699"),
                                  QKeySequence(QStringLiteral("Ctrl+,"))),
                             Qt::ToolButtonTextBesideIcon);
}

// Combines two actions created by the bar itself with others taken from m_actions or made with
// make().
void DemoRibbon::buildQuickAccess()
{
    RibbonQuickAccessBar *quick = bar()->getQuickAccessBar();
    quick->actionCustomizeButton()->setToolTip(QStringLiteral("Customize Quick Access Bar"));
    QAction *undo = quick->addAction(iconFor(QStringLiteral("#3b78c9:\u21b6")), QStringLiteral("&Undo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(false);
    // The bar creates this action, not make(), so it is entered by hand for action() to find it.
    // The same goes for "&Redo" below.
    m_actions.insert(QStringLiteral("&Undo"), undo);
    QAction *redo = quick->addAction(iconFor(QStringLiteral("#3b78c9:\u21b7")), QStringLiteral("&Redo"));
    redo->setShortcut(QKeySequence::Redo);
    m_actions.insert(QStringLiteral("&Redo"), redo);
    quick->addAction(action(QStringLiteral("&Print...")));
    quick->addAction(action(QStringLiteral("Send Task List By Email...")));
    quick->addAction(make(QStringLiteral("&Cloud Sync"), QStringLiteral("&Cloud Sync"), QStringLiteral("#2e86c1:\u2601"),
                          QKeySequence(QStringLiteral("Ctrl+8"))));
    bar()->showQuickAccess(true);
}

// Fills the bar's own row with the About and minimize buttons and the options menu, whose theme
// entries lead to applyTheme().
void DemoRibbon::buildOptions()
{
    QAction *about = bar()->addAction(iconFor(QStringLiteral("#3b78c9:?")), QStringLiteral("About"), Qt::ToolButtonIconOnly);
    m_actions.insert(QStringLiteral("About"), about);
    // Kept in m_minimize and not entered in m_actions, so action() does not find it.
    m_minimize = bar()->addAction(iconFor(QStringLiteral("#7b8794:\u02c4")), QStringLiteral("Minimize the Ribbon"), Qt::ToolButtonIconOnly);
    m_minimize->setShortcut(QKeySequence(QStringLiteral("Ctrl+F1")));
    // Reads the present state at each trigger, so the button still toggles correctly after the
    // ribbon was minimized in another way. With the bar as context object, the connection ends
    // when the bar is destroyed.
    QObject::connect(m_minimize, &QAction::triggered, bar(), [this] { bar()->setMinimized(!bar()->isMinimized()); });

    QMenu *options = bar()->addMenu(QStringLiteral("Options"));
    QAction *themes = options->addAction(QStringLiteral("Themes"));
    options->addAction(make(QStringLiteral("&Re-Enable First Run"), QStringLiteral("&Re-Enable First Run")));
    // The window is the parent of the menu and of the action group, so both live as long as it
    // does and are deleted with it.
    auto *themeMenu = new QMenu(&m_window);
    // An action group is exclusive by default: ticking one theme unticks the one before.
    auto *group = new QActionGroup(&m_window);
    // The number is the option passed to applyTheme(), not the place in the menu: "Office 2010
    // Blue" comes before "Office 2010 Silver" but has 6 where Silver has 5. It therefore travels
    // with each action as its data.
    const struct { const char *text; int number; } entries[] = {
        { "Office 2007 Blue", 0 }, { "Office 2007 Black", 1 }, { "Office 2007 Silver", 2 }, { "Office 2007 Aqua", 3 },
        { "Windows 7 Scenic", 4 }, { "Office 2010 Blue", 6 }, { "Office 2010 Silver", 5 }, { "Office 2010 Black", 7 },
    };
    for (const auto &e : entries) {
        QAction *a = themeMenu->addAction(QString::fromLatin1(e.text));
        a->setCheckable(true);
        // Ticks the entry for option 0, which the constructor applies at the end. A direct call of
        // applyTheme() does not move the tick; triggering the entry does both.
        a->setChecked(e.number == 0);
        a->setData(e.number);
        group->addAction(a);
        // The prefix is part of the key, as in "Theme/Office 2007 Blue".
        m_actions.insert(QStringLiteral("Theme/") + QString::fromLatin1(e.text), a);
    }
    themes->setMenu(themeMenu);
    // One connection serves all entries. Triggering "Office 2010 Silver" reads 5 from its data and
    // calls applyTheme(5), which also makes the system button show only text. The signal comes
    // from triggering an entry, not from setChecked().
    QObject::connect(group, &QActionGroup::triggered, &m_window, [this](QAction *a) { applyTheme(a->data().toInt()); });
}
