/*
 * Checks the commands of the application's main window: how each one is made, which slot it
 * reaches, and how its enabled and checked states follow the focus, the clipboard and the selected
 * project. One window is built over a small test database and serves all the tests, so a test that
 * changes the window puts back what the later ones rely on. An event filter records the commands'
 * states while the window is still being built, because refresh slots change them afterwards. The
 * catalogue then compares each command with a table row, taking its initial states from that
 * record and its other properties from the live command. The remaining tests drive the live
 * window, or the function that works out the edit states, and read the commands back.
 */
#include "EditCommandState.h"
#include "ImageCompare.h"
#include "ItemFixture.h"
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "RibbonBar.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAction>
#include <QActionEvent>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTextEdit>

#include <functional>
#include <memory>

using namespace MainWindowFixture;

// Whether a command reaches its slot; true when it does (the window is left
// as it was).
using SlotCheck = std::function<bool(MainWindow &, QAction *)>;
// Test columns are stored as variants, so the function type needs a metatype before addColumn and
// QFETCH can name it. The macro has to stand at global scope, which is why the alias and this line
// come before the unnamed namespace.
Q_DECLARE_METATYPE(SlotCheck)

namespace {

// The enabled and checked states of every command as the ribbon step left
// them, before any refresh slot ran.
struct CreationState
{
    // The defaults matter: a hash lookup for an unknown command yields this struct with all three
    // false, which reads as a disabled command. The catalogue therefore asks whether the command
    // was recorded before it compares anything.
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
};

// Takes the states when the Options menu joins the ribbon bar: the window
// makes that menu right after the ribbon step and before anything else
// touches its commands.
class CreationStateProbe : public QObject
{
public:
    // Keyed by the address of the command, which is also how the catalogue looks it up. An empty
    // hash means that the moment has not come yet, and initTestCase fails if it is still empty
    // once the window is built.
    QHash<const QAction *, CreationState> states;

protected:
    // Sees the events of every object in the application, since it is installed on the application
    // itself. It looks for the one moment when an action that carries a menu and is called Options
    // is added to a child widget of the ribbon bar, and copies the states of all actions in that
    // window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once states holds something, later events are passed over, so the record stays that of
        // the first match and is never overwritten by states that a refresh slot has changed.
        if (event->type() == QEvent::ActionAdded && states.isEmpty()) {
            // The event type was tested just before, and Qt sends ActionAdded as a QActionEvent,
            // so the static cast is valid. The line must stay behind that test.
            QAction *added = static_cast<QActionEvent *>(event)->action();
            auto *widget = qobject_cast<QWidget *>(watched);
            // The command "&Options" is a different action: its text has an ampersand, so the
            // comparison with "Options" does not match it.
            if (added->menu() && added->text() == QLatin1String("Options") && widget
                && qobject_cast<Ribbon::RibbonBar *>(widget->parentWidget())) {
                // The search is recursive, so commands that sit deep inside menus or panels of the
                // window are recorded too.
                for (const QAction *action : widget->window()->findChildren<QAction *>())
                    states.insert(action, { action->isEnabled(), action->isCheckable(), action->isChecked() });
            }
        }
        // False lets the event go on to its widget. Returning true would swallow it, and the
        // widget would never handle the added action.
        return false;
    }
};

// Disconnects the command from the slot and connects it again: only a
// connection that exists can be taken away.
template <typename Receiver, typename Slot>
bool reaches(QAction *action, Receiver *receiver, Slot slot)
{
    // Disconnect answers false when no connection from this command to this very slot exists, and
    // that is the whole test. It matches by member function pointer, so a command connected to a
    // lambda that calls the slot counts as not reaching it. A null receiver, such as a panel that
    // was not made, counts the same.
    if (!receiver || !QObject::disconnect(action, &QAction::triggered, receiver, slot))
        return false;
    // Without this the command would be dead for the tests that trigger it later. Disconnect takes
    // away every matching connection and one is put back, now as the last in the order of calls.
    QObject::connect(action, &QAction::triggered, receiver, slot);
    return true;
}

// Takes a complete member pointer expression, unlike the three macros below, which take the bare
// name of a slot. This lets a row pass qOverload<>(...) where the slot is overloaded. The lambda
// captures nothing and gets the window when the check runs.
#define WINDOW_SLOT(slot)                                                                                          \
    SlotCheck([](MainWindow &w, QAction *a) { return reaches(a, &w, slot); })
// The receiver is fetched from the window when the check runs, not when the row is written. The
// same holds for the tree and the item panel below.
#define PROJECTS_SLOT(slot)                                                                                        \
    SlotCheck([](MainWindow &w, QAction *a) { return reaches(a, w.projectSidePanel(), &TLProjectDockWidget::slot); })
#define TREE_SLOT(slot)                                                                                            \
    SlotCheck([](MainWindow &w, QAction *a) {                                                                     \
        return reaches(a, w.projectSidePanel()->projectTree(), &TLProjectTreeWidget::slot);                       \
    })
#define ITEMS_SLOT(slot)                                                                                           \
    SlotCheck([](MainWindow &w, QAction *a) { return reaches(a, w.actionPanel(), &TLActionDockWidget::slot); })

// Marks a row without a platform key. A row with this value and an empty shortcut text says that
// the command must have no shortcut at all, not that its shortcut goes unchecked.
constexpr auto kNone = QKeySequence::UnknownKey;

// Works out the icon text that Qt gives an action when none is set: the text without mnemonic
// marks and without trailing dots. "&Authorize..." becomes "Authorize", and "&Cut" becomes "Cut".
// The argument is taken by value, so the caller's text keeps its marks.
QString defaultIconText(QString text)
{
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

// Renders an icon in one requested size and one pixel format, so that two icons can be compared
// pixel by pixel. Both the command's icon and the expected one must pass through here, or a
// difference in size or format would look like a difference in the picture.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Uids of the projects written for the project command rows.
const char *const kPlain = "p-plain";
// The uids serve twice: initTestCase writes projects under them, and the project command tests
// select nodes by them. A uid changed here changes in both places.
const char *const kFlaggedFolder = "p-flagged-folder";
const char *const kMeetingRed = "p-meeting-red";
const char *const kOnHold = "p-on-hold";
const char *const kCanceled = "p-canceled";
const char *const kCompleted = "p-completed";
const char *const kOddCategory = "p-odd-category";
const char *const kChanged = "p-changed";

} // namespace

// QtTest runs the private slots in the order of their declaration, with initTestCase first and
// cleanupTestCase last, and feeds each function from the one of the same name ending in _data.
// They share one window, so the order here is also the order in which they touch it.
class tst_MainWindowCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void catalogue_data();
    void catalogue();
    void noShortcutIsTakenTwice();
    void windowShortcut();
    void kindFiltersShareOneSlot();
    void editStateForFocus_data();
    void editStateForFocus();
    void editCommandsFollowTheFocus();
    void dashboardKeepsTheItemCommands();
    void rescheduleBarCommandFollowsThePanel();
    void projectCommandsFollowTheSelectedNode_data();
    void projectCommandsFollowTheSelectedNode();
    void projectCommandRefreshesItsGroup();

private:
    // These two stand outside the slots section, so QtTest does not run them as tests. A check
    // that fails inside them returns from the helper alone: the test is marked as failed, but its
    // caller goes on.
    void selectNode(const QString &uid);
    void refreshEdit();

    // Filled once while the window is built and only read afterwards.
    CreationStateProbe m_probe;
    // Made in initTestCase and released in cleanupTestCase, so each test and data function between
    // them can use it.
    std::unique_ptr<MainWindow> m_window;
};

// Prepares everything in a fixed order: the database is opened, projects, a context and items are
// written, and only then is the window built, so the records are in place when it starts. A
// failure here makes QtTest skip the tests.
void tst_MainWindowCommands::initTestCase()
{
    QVERIFY2(openDatabase(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
    using ProjectFixture::project;
    QVERIFY(project(QLatin1String(kPlain), QStringLiteral("Plain")));
    // The numbers tie in with the rows of the project command test: category 1 and status 1 are
    // expected as Folder and Yellow, 2 and 2 for the next project as Meeting and Red. The run
    // states 1, 2 and 3 further down stand for On Hold, Canceled and Completed.
    QVERIFY(project(QLatin1String(kFlaggedFolder), QStringLiteral("Flagged folder"), ProjectFixture::null(),
                    { { QStringLiteral("flagged"), 1 }, { QStringLiteral("category"), 1 },
                      { QStringLiteral("status"), 1 } }));
    QVERIFY(project(QLatin1String(kMeetingRed), QStringLiteral("Meeting"), ProjectFixture::null(),
                    { { QStringLiteral("category"), 2 }, { QStringLiteral("status"), 2 },
                      { QStringLiteral("flagged"), 0 } }));
    QVERIFY(project(QLatin1String(kOnHold), QStringLiteral("On hold"), ProjectFixture::null(),
                    { { QStringLiteral("runstatus"), 1 } }));
    QVERIFY(project(QLatin1String(kCanceled), QStringLiteral("Canceled"), ProjectFixture::null(),
                    { { QStringLiteral("runstatus"), 2 } }));
    QVERIFY(project(QLatin1String(kCompleted), QStringLiteral("Completed"), ProjectFixture::null(),
                    { { QStringLiteral("runstatus"), 3 } }));
    // Category 7 and status 9 have no command of their own. The project is there to show that such
    // values end up as Project and Green instead of leaving a group with nothing checked.
    QVERIFY(project(QLatin1String(kOddCategory), QStringLiteral("Odd"), ProjectFixture::null(),
                    { { QStringLiteral("category"), 7 }, { QStringLiteral("status"), 9 },
                      { QStringLiteral("runstatus"), 0 } }));
    // Kept apart from the other projects because projectCommandRefreshesItsGroup changes it.
    // Working on a shared one would spoil the values that other rows expect.
    QVERIFY(project(QLatin1String(kChanged), QStringLiteral("Changed")));
    QVERIFY(ProjectFixture::context(QStringLiteral("c-anna"), QStringLiteral("Anna")));
    // Two items in the inbox give the item tree something to select. The focus tests go to the
    // inbox and take its first row as the current item, which needs at least one entry there.
    for (const char *uid : { "i1", "i2" }) {
        QVERIFY(ItemFixture::item(QLatin1String(uid), { { QStringLiteral("name"), QLatin1String(uid) },
                                                        { QStringLiteral("tlprojects_uid"),
                                                          QStringLiteral("GLOBAL INBOX") } }));
    }

    // The filter has to be in place before build(), because the moment it waits for lies inside
    // the making of the window. It is taken off right afterwards, so the events of the later tests
    // do not pass through it.
    qApp->installEventFilter(&m_probe);
    m_window = build();
    qApp->removeEventFilter(&m_probe);
    QVERIFY2(!m_probe.states.isEmpty(), "The Options menu was never added to the ribbon bar");
    QVERIFY(show(m_window.get()));
    m_window->activateWindow();
    // Focus counts only in an active window: QApplication::focusWidget() gives null without one.
    // The focus tests would fail for that reason alone if the run went on before the window became
    // active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Takes the window down as a step of the test run, so that messages from its destruction are
// reported under this function.
void tst_MainWindowCommands::cleanupTestCase()
{
    m_window.reset();
}

// One row for each command. The tag of a row is the key under which the window hands out the
// command. An empty shortcut sends the test on to the standard key, an empty icon or tip demands
// that there is none, and an empty iconText demands the one derived from the text. The state is
// empty for an enabled plain command, or "disabled", "checkable" or "checked", where the last
// means checkable and on from the start.
void tst_MainWindowCommands::catalogue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("standard");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("iconText");
    QTest::addColumn<QString>("state");
    QTest::addColumn<SlotCheck>("slot");

    // The key is the text; the texts used twice carry their group.
    auto row = [](const char *key, const char *text, const char *shortcut, QKeySequence::StandardKey standard,
                  const char *icon, const char *tip, const char *iconText, const char *state, SlotCheck slot) {
        // The values must be streamed in the order of the addColumn calls above. The standard key
        // goes in as an int to match its column, and the test casts it back.
        QTest::newRow(key) << QString::fromLatin1(text) << QString::fromLatin1(shortcut) << int(standard)
                           << QString::fromLatin1(icon) << QString::fromLatin1(tip) << QString::fromLatin1(iconText)
                           << QString::fromLatin1(state) << slot;
    };
    // For the usual command, whose text is also its key and whose icon text is the derived one. A
    // command that shares its text with another, or has an icon text of its own, needs row()
    // instead.
    auto plain = [&row](const char *text, const char *shortcut, QKeySequence::StandardKey standard, const char *icon,
                        const char *tip, const char *state, SlotCheck slot) {
        row(text, text, shortcut, standard, icon, tip, "", state, slot);
    };

    // The About button runs a private slot: it tells that it ran.
    const SlotCheck aboutRuns = [](MainWindow &, QAction *a) {
        // The capture must exist before the trigger, since it can only hold what is logged while
        // it is alive. The check rests on the slot logging its own signature, so the message has
        // to stay as it is quoted here.
        LogCapture log;
        a->trigger();
        return log.contains(QStringLiteral("void MainWindow::about()"));
    };
    // The minimise toggle flips the ribbon there and back.
    const SlotCheck ribbonFlips = [](MainWindow &w, QAction *a) {
        // The state is read first instead of being taken as known, so the check works whether the
        // ribbon starts open or minimised. The second trigger restores it, and the last comparison
        // proves that it did.
        const bool before = w.ribbonBar()->isMinimized();
        a->trigger();
        const bool flipped = w.ribbonBar()->isMinimized() != before;
        a->trigger();
        return flipped && w.ribbonBar()->isMinimized() == before;
    };

    // Window, file and print commands.
    plain("About", "", kNone, ":/res/about.png", "Show details about this application", "", aboutRuns);
    // The slot is overloaded, and qOverload<>() picks the version without parameters. A plain
    // member pointer would be ambiguous. The tutorial command below needs the same.
    plain("&Options", "Ctrl+,", kNone, "", "Set Preferences for this application", "",
          WINDOW_SLOT(qOverload<>(&MainWindow::preferences)));
    plain("Add &Project", "Ctrl+Shift+N", kNone, ":icons2/FolderIconMonoProject22.png", "Create a new Project", "",
          PROJECTS_SLOT(addCollection));
    plain("Add &Context", "Alt+Ctrl+Shift+N", kNone, ":icons2/ContextProjectBarIcon22px.png", "Create a new Context",
          "", PROJECTS_SLOT(addContext));
    plain("Import...", "Ctrl+Alt+I", kNone, ":icons2/crystal/png/32x32/actions/db_comit.png",
          "Import Tasks and Projects from other Applications", "", WINDOW_SLOT(&MainWindow::import));
    plain("Close Window", "Ctrl+W", kNone, "", "Close", "", WINDOW_SLOT(&MainWindow::closeActiveWindow));
    row("&Page Setup...", "&Page Setup...", "Ctrl+Shift+P", kNone,
        ":/Pictorium Desktop/DocumentPrintPageSetup32px.png", "Show Page Setup dialog to configure Print output",
        "Page Setup", "", WINDOW_SLOT(&MainWindow::printPageSetup));
    row("&Print...", "&Print...", "", QKeySequence::Print, ":/icons2/crystal/png/32x32/actions/document-print.png",
        "Print current List", "Print", "", WINDOW_SLOT(&MainWindow::print));
    plain("&Exit Tessaly", "Ctrl+Q", kNone, ":/res/smallclose.png", "Exit Tessaly", "",
          WINDOW_SLOT(&MainWindow::close));
    // Its tool tip follows the ribbon's state (the ribbon test).
    plain("Minimize the Ribbon", "Ctrl+F1", kNone, ":/res/ribbonMinimize.png", "", "", ribbonFlips);

    // Edit commands.
    plain("&Undo", "", QKeySequence::Undo, ":/res/smallUndo.png", "", "disabled", WINDOW_SLOT(&MainWindow::undo));
    plain("&Redo", "", QKeySequence::Redo, ":/res/smallRedo.png", "", "disabled", WINDOW_SLOT(&MainWindow::redo));
    plain("&Cut", "", QKeySequence::Cut, ":/icons2/crystal_clear/png/16x16/actions/edit-cut.png",
          "Cut current selection to Pasteboard", "", WINDOW_SLOT(&MainWindow::cut));
    plain("&Copy", "", QKeySequence::Copy, ":/icons2/crystal_clear/png/16x16/actions/edit-copy.png",
          "Copy current selection to Pasteboard", "", WINDOW_SLOT(&MainWindow::copy));
    plain("&Paste", "", QKeySequence::Paste, ":/icons2/crystal_clear/png/32x32/actions/edit-paste.png",
          "Paste content of Pasteboard", "", WINDOW_SLOT(&MainWindow::paste));
    plain("&Duplicate", "Ctrl+Shift++", kNone, ":/icons2/crystal_clear/png/16x16/actions/document-new.png",
          "Duplicate selected item", "", WINDOW_SLOT(&MainWindow::duplicate));
    plain("&Deselect", "Ctrl+D", kNone, ":/icons2/crystal/png/16x16/actions/edit-clear.png",
          "Deselect the current selection", "", WINDOW_SLOT(&MainWindow::deselectItem));
    plain("&Delete", "", QKeySequence::Delete, ":/icons2/crystal_clear/png/16x16/actions/edit-delete.png",
          "Delete the current selection", "", WINDOW_SLOT(&MainWindow::deleteItem));
    plain("&Find", "", QKeySequence::Find, ":icons/06-magnifying-glass.png",
          "Activate the Search Field to find entries", "", WINDOW_SLOT(&MainWindow::findItem));

    // Navigation commands.
    plain("Show Library", "Ctrl+0", kNone, ":icons2/ProjectDockToggle32px.png",
          "Show/Hide the Library Dock with Focus views, Projects and Contexts", "checkable",
          WINDOW_SLOT(&MainWindow::toggleProjectDock));
    plain("&Inbox", "Ctrl+1", kNone, ":icons/QuickEntryInboxIconGray22.png", "Show Inbox in Tessaly window", "",
          WINDOW_SLOT(&MainWindow::goToInbox));
    plain("&Project Dashboard", "Ctrl+2", kNone, ":icons2/ListProjectDashboardMono22px.png",
          "Show Project Dashboard in Tessaly window", "", WINDOW_SLOT(&MainWindow::goToProjectDashboard));
    plain("&Review Next Steps", "Ctrl+3", kNone, ":icons2/ListReviewByDateMono22px.png",
          "Show Review Next Steps in Tessaly window", "", WINDOW_SLOT(&MainWindow::goToReviewNextSteps));
    plain("&Review Next Steps for Today", "Ctrl+T", kNone, ":icons2/ListReviewByDateMono22px.png",
          "Show Today in Review Next Steps view in Tessaly window", "",
          WINDOW_SLOT(&MainWindow::goToReviewNextStepsToday));
    plain("&Review Flagged", "Ctrl+4", kNone, ":icons2/ListReviewByFlaggedMono22px.png",
          "Show Review Flagged in Tessaly window", "", WINDOW_SLOT(&MainWindow::goToReviewFlagged));
    plain("&Review Everything", "", kNone, ":icons2/ListReviewEverythingMono22px.png",
          "Show Review Everything in Tessaly window", "", WINDOW_SLOT(&MainWindow::goToReviewEverything));
    plain("&Completed", "Ctrl+5", kNone, ":icons/CompletedBoxIcon22.png", "Show Completed in Tessaly window", "",
          WINDOW_SLOT(&MainWindow::goToCompleted));
    plain("&Trash", "Ctrl+6", kNone, ":icons/TrashIcon22.png", "Show Trash in Tessaly window", "",
          WINDOW_SLOT(&MainWindow::goToTrash));
    plain("&Cloud Sync", "Ctrl+8", kNone, ":/Pictorium Desktop/build/QuickAccessBarButtonCloud.png",
          "Show Cloud Sync Settings", "", WINDOW_SLOT(&MainWindow::showCloudSyncPreferences));

    // Filter and sort commands.
    plain("&Filter Actions", "Ctrl+Shift+A", kNone, ":icons2/aid-box-action.png",
          "Hide tasks marked as Actions in current list", "checkable", WINDOW_SLOT(&MainWindow::viewToggleAIDFilter));
    plain("&Filter Information", "Ctrl+Shift+I", kNone, ":icons2/aid-box-information.png",
          "Hide tasks marked as Information in current list", "checkable",
          WINDOW_SLOT(&MainWindow::viewToggleAIDFilter));
    // The three filter rows name the same slot. Each check disconnects its own command as the
    // sender, so one command's connection cannot stand in for another's.
    plain("&Filter Decisions", "Ctrl+Shift+D", kNone, ":icons2/aid-box-decision.png",
          "Hide tasks marked as Decision in current list", "checkable", WINDOW_SLOT(&MainWindow::viewToggleAIDFilter));
    plain("&Flagged", "", kNone, "", "Order item list by Flagged, Priority, Date", "checkable",
          WINDOW_SLOT(&MainWindow::viewChangeSortToFlagged));
    plain("&Prioritized", "", kNone, "", "Order item list by Priority, Date", "checkable",
          WINDOW_SLOT(&MainWindow::viewChangeSortToPrioritized));
    plain("&Most Recent Entries", "", kNone, "", "Newest entries first", "checkable",
          WINDOW_SLOT(&MainWindow::viewChangeSortToMostRecent));
    plain("&Due Next", "", kNone, "", "Order by Due Date descending", "checkable",
          WINDOW_SLOT(&MainWindow::viewChangeSortToDueNext));
    plain("&Alphabetically", "", kNone, "", "Order by Alphabet ascending (A-Z)", "checkable",
          WINDOW_SLOT(&MainWindow::viewChangeSortToAlphabetically));

    // Project dashboard tiles.
    row("Tiles/&Inbox", "&Inbox", "", kNone, "", "Toggle Inbox Display in Project Dashboard", "", "checkable",
        WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardInbox));
    row("Tiles/&Overdue", "&Overdue", "", kNone, "", "Toggle Display of Overdue List in Project Dashboard", "",
        "checkable", WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardOverdue));
    row("Tiles/&Today", "&Today", "", kNone, "", "Toggle Display of Today List in Project Dashboard", "", "checkable",
        WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardToday));
    row("Tiles/&This Week", "&This Week", "", kNone, "", "Toggle Display of This Week List in Project Dashboard", "",
        "checkable", WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardThisWeek));
    // "&Flagged" is already the key of the sort command above, hence the prefix. The prefix
    // belongs to the key alone, and the text shown stays "&Flagged".
    row("Tiles/&Flagged", "&Flagged", "", kNone, "", "Toggle Display of Flagged List in Project Dashboard", "",
        "checkable", WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardFlagged));
    row("Tiles/&Someday", "&Someday", "", kNone, "", "Toggle Display of Someday List in Project Dashboard", "",
        "checkable", WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardSomeday));
    row("Tiles/&Everything", "&Everything", "", kNone, "", "Toggle Display of Everything List in Project Dashboard",
        "", "checkable", WINDOW_SLOT(&MainWindow::viewChangeProjectDashboardEverything));

    // View options.
    plain("&Show Schedule Next Review Bar", "Ctrl+Shift+R", kNone, "",
          "Shows the quick reschedule bar below the item list", "checkable",
          WINDOW_SLOT(&MainWindow::viewToggleRescheduleBarTriggered));
    plain("&Show Completed", "Ctrl+Shift+C", kNone, ":icons2/ActionCheckboxOn32px.png",
          "Shows completed items in current list", "checkable", WINDOW_SLOT(&MainWindow::viewToggleCompletedTriggered));
    plain("&Show Structure", "Ctrl+Shift+T", kNone, ":icons2/ActionStructureOn32px.png",
          "Shows subtasks as structure (indented)", "checked",
          WINDOW_SLOT(&MainWindow::viewToggleTaskStructureTriggered));
    plain("&Authorize...", "Ctrl+Shift+S", kNone, "", "Change Authorization Level", "",
          WINDOW_SLOT(&MainWindow::viewAuthenticateTriggered));

    // Project folder commands; the bundle has no 22-pixel traffic lights.
    plain("&Flag Folder", "", kNone, ":icons2/ActionFlagOnSmall32px.png", "Flag/Unflag the currently selected Project",
          "checkable", TREE_SLOT(setSelectedFolderTypeToggleFlagging));
    plain("&Project", "", kNone, ":icons2/FolderIconMonoProject22.png", "Set the Project Type to Generic Project",
          "checkable", TREE_SLOT(setSelectedFolderTypeProject));
    plain("&Folder", "", kNone, ":icons2/FolderIconMonoFolder22.png", "Set the Project Type to Generic Folder",
          "checkable", TREE_SLOT(setSelectedFolderTypeFolder));
    plain("&Meeting", "", kNone, ":icons2/FolderIconMonoMeeting22.png", "Set the Project Type to Meeting", "checkable",
          TREE_SLOT(setSelectedFolderTypeMeeting));
    plain("&Green", "", kNone, "", "Set the Project status to Green", "checkable",
          TREE_SLOT(setSelectedFolderStatusGreen));
    plain("&Yellow", "", kNone, "", "Set the Project status to Yellow", "checkable",
          TREE_SLOT(setSelectedFolderStatusYellow));
    plain("&Red", "", kNone, "", "Set the Project status to Red", "checkable", TREE_SLOT(setSelectedFolderStatusRed));
    plain("&Active", "", kNone, ":icons2/FolderIconMonoFolder32px.png", "Set the Project run status to Active",
          "checkable", TREE_SLOT(setSelectedFolderStatusActive));
    plain("&On Hold", "", kNone, ":icons2/RunStatusPause10px.png", "Set the Project run status to On Hold",
          "checkable", TREE_SLOT(setSelectedFolderStatusOnHold));
    plain("&Canceled", "", kNone, ":icons2/RunStatusStop10px.png", "Set the Project run status to Canceled",
          "checkable", TREE_SLOT(setSelectedFolderStatusCancelled));
    // "&Completed" alone is the key of the command that opens the list of completed items. The
    // prefix keeps the run state apart from it, and the project command test checks that the two
    // do not influence each other.
    row("Run/&Completed", "&Completed", "", kNone, ":icons2/RunStatusCompleted10px.png",
        "Set the Project run status to Completed", "", "checkable", TREE_SLOT(setSelectedFolderStatusCompleted));

    // Item commands.
    row("&Add Task", "&Add Task", "Ctrl++", kNone, ":/Pictorium Desktop/build/RibbonButtonAddAction32px.png",
        "Adds a new Task to the currently selected Collection. Task type is derived from the Project Defaults", "Task",
        "", ITEMS_SLOT(addNewItemAsDefault));
    row("&Add Action", "&Add Action", "", kNone, ":/Pictorium Desktop/build/RibbonButtonAddAction32px.png",
        "Adds a new Action Item to the currently selected Collection", "Action", "", ITEMS_SLOT(addNewItemAsAction));
    row("&Add Information", "&Add Information", "", kNone,
        ":/Pictorium Desktop/build/RibbonButtonAddInformation16px.png",
        "Adds a new Information Item to the currently selected Collection", "Information", "",
        ITEMS_SLOT(addNewItemAsInformation));
    row("&Add Decision", "&Add Decision", "", kNone, ":/Pictorium Desktop/build/RibbonButtonAddDecision16px.png",
        "Adds a new Decision Item to the currently selected Collection", "Decision", "",
        ITEMS_SLOT(addNewItemAsDecision));

    // Help commands.
    plain("&Re-Enable First Run", "", kNone, "", "Shows the First Run info and overlay again", "",
          WINDOW_SLOT(&MainWindow::reenableFirstRun));
    plain("&Show Welcome Dialog...", "", kNone, "", "Shows the Welcome Dialog again", "",
          WINDOW_SLOT(&MainWindow::showWelcomeDialog));
    plain("&Show Online Manuals...", "", kNone, "", "Opens the Tessaly Online Manual in your default Web Browser", "",
          WINDOW_SLOT(&MainWindow::showOnlineManual));
    plain("&Create Tutorial Entries", "", kNone, "", "Creates Projects, Contexts and Tasks for the Tutorial", "",
          WINDOW_SLOT(qOverload<>(&MainWindow::createTutorial)));
    plain("&Show Intro Tutorial...", "", kNone, "", "Short tutorials to show you the basic features of Tessaly (Web)",
          "", WINDOW_SLOT(&MainWindow::showTutorial));
    plain("&Keyboard Shortcuts...", "", kNone, "", "Show Tessaly Keyboard Shortcuts", "",
          WINDOW_SLOT(&MainWindow::showKeyboardShortcuts));
    plain("&Contact Us (Email)...", "", kNone, "",
          "Send us an email to report problems or tell us about your ideas and feature requests for Tessaly", "",
          WINDOW_SLOT(&MainWindow::openEmailToContactUs));
    plain("&Recommend to Friends (Email)...", "", kNone, "",
          "Send your friends and colleagues an email and tell them about Tessaly", "",
          WINDOW_SLOT(&MainWindow::openEmailToRecommendUs));
    plain("&Online Support...", "", kNone, "", "Open a support ticket to request free assistance", "",
          WINDOW_SLOT(&MainWindow::showOnlineSupportSystem));

    // Trash, sharing and panel commands.
    plain("&Empty Trash", "", kNone, "", "Removes all entry from the trash permanently", "", PROJECTS_SLOT(emptyTrash));
    plain("&Move all Completed to Trash", "", kNone, "", "Moves all completed Items to the trash", "",
          PROJECTS_SLOT(moveAllCompletedToTrash));
    row("Send Item By Email...", "Send Item By Email...", "", kNone, ":/icons2/crystal/png/32x32/actions/mail-send.png",
        "Sends currently selected Item by Email", "Send Email (Item)", "disabled", ITEMS_SLOT(sendCurrentItemByEmail));
    row("Send Task List By Email...", "Send Task List By Email...", "", kNone,
        ":/icons2/crystal/png/32x32/actions/mail-post_to.png", "Sends currently selected List by Email", "Send by Email",
        "", ITEMS_SLOT(sendCurrentListByEmail));
    row("Export Task List...", "Export Task List...", "", kNone, ":/icons2/crystal/png/32x32/actions/db_update.png",
        "Exports the currently diplayed Task List to a file", "Export List", "", ITEMS_SLOT(exportCurrentList));
    row("&Preview", "&Preview", "", kNone, ":/Pictorium Desktop/build/RibbonButtonPreview32px.png",
        "Display/Hide Preview for attachments", "Preview", "", WINDOW_SLOT(&MainWindow::togglePropsWindow));
    row("&Inspector", "&Inspector", "", kNone, ":/icons2/InspectorProjectBarIcon22px.png",
        "Display/Hide Information Panel for selected Project/Folder", "Inspector", "",
        WINDOW_SLOT(&MainWindow::toggleCollectionDetailsEditor));
}

// Compares one command with its row. The states come from the probe's record, everything else from
// the command as it is now. The slot check stands last, because it may trigger the command or
// rebuild its connection.
void tst_MainWindowCommands::catalogue()
{
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(int, standard);
    QFETCH(QString, icon);
    QFETCH(QString, tip);
    QFETCH(QString, iconText);
    QFETCH(QString, state);
    QFETCH(SlotCheck, slot);

    QAction *action = m_window->command(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    QCOMPARE(action->text(), text);

    // Builds the exact list of keys that the command must have, in order. It stays empty when the
    // row names neither a shortcut nor a standard key, and then the command must have none.
    QList<QKeySequence> keys;
    if (!shortcut.isEmpty()) {
        keys << QKeySequence(shortcut);
        // With "+" on a shifted key, Ctrl with the key itself adds a task.
        if (text == QLatin1String("&Add Task"))
            keys << QKeySequence(QStringLiteral("Ctrl+="));
    } else if (standard != kNone) {
        // The platform's keys, less those another command names for itself.
        QList<QKeySequence> named;
        // Gathers the keys that the other actions really hold. Where the platform binds Ctrl+D to
        // Delete as a second key, "&Deselect" already names it, so "&Delete" is expected to hold
        // the Del key without Ctrl+D.
        for (QAction *other : m_window->findChildren<QAction *>()) {
            if (other != action)
                named << other->shortcuts();
        }
        // The platform's order is kept, because the comparison below is one of lists and the first
        // key is the one that menus show.
        for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::StandardKey(standard))) {
            if (!named.contains(key))
                keys << key;
        }
        // Redo must answer to Ctrl+Y on every platform. Where the platform already binds it, it
        // keeps its place in the list, and where it does not, it is expected at the end. The test
        // on contains prevents a second entry.
        if (standard == QKeySequence::Redo && !keys.contains(QKeySequence(QStringLiteral("Ctrl+Y"))))
            keys << QKeySequence(QStringLiteral("Ctrl+Y"));
    }
    QCOMPARE(action->shortcuts(), keys);
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);

    if (icon.isEmpty()) {
        QVERIFY(action->icon().isNull());
    } else {
        // A path that is not among the resources fails here with its name, before the pictures are
        // compared. Otherwise a mistyped row would show up as a picture that differs.
        QVERIFY2(QFile::exists(icon), qPrintable(icon));
        QVERIFY(!action->icon().isNull());
        QVERIFY_IMAGE_NEAR(picture(action->icon()), picture(QIcon(icon)));
    }
    QCOMPARE(action->statusTip(), tip);
    QCOMPARE(action->iconText(), iconText.isEmpty() ? defaultIconText(text) : iconText);

    // Must come before the lookup: for a command that was not recorded, value() returns the
    // all-false default, and a row with "disabled" such as "&Undo" would pass without having been
    // checked.
    QVERIFY2(m_probe.states.contains(action), "not made before the Options menu");
    const CreationState made = m_probe.states.value(action);
    // The row's state is split into three flags. "checked" expects enabled, checkable and checked,
    // "checkable" the first two, an empty state only enabled, and "disabled" none of them.
    QCOMPARE(made.enabled, state != QLatin1String("disabled"));
    QCOMPARE(made.checkable, state == QLatin1String("checkable") || state == QLatin1String("checked"));
    QCOMPARE(made.checked, state == QLatin1String("checked"));

    QCOMPARE(action->parent(), m_window.get());
    QVERIFY2(slot(*m_window, action), "not connected to its slot");
}

// Walks all the actions in the window, not only those in the catalogue, and notes the first holder
// of each key. A key met again is reported with both names. Shortcut contexts are not looked at,
// so a key used in two places counts as a clash even if the contexts differ.
void tst_MainWindowCommands::noShortcutIsTakenTwice()
{
    // Two commands on one key in one window: Qt runs neither.
    QHash<QKeySequence, QString> taken;
    // Ctrl+M belongs to a QShortcut, which a search for actions does not find. It is entered by
    // hand so that an action which takes the same key is still reported.
    taken.insert(QKeySequence(QStringLiteral("Ctrl+M")), QStringLiteral("window shortcut"));
    QStringList clashes;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            if (taken.contains(key))
                clashes << key.toString() + QStringLiteral(": ") + taken.value(key) + QStringLiteral(", ")
                        + action->text();
            // The later holder replaces the earlier one. With three actions on one key the report
            // names the first with the second, and then the second with the third.
            taken.insert(key, action->text());
        }
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    // Guards against passing for want of input: if the search found no actions or no keys, there
    // would be no clashes either.
    QVERIFY(taken.size() > 30);
}

// Finds the window's own shortcut by its key and checks that it minimises the window. Afterwards
// the window is shown and activated again, because the tests that follow need it to hold the
// focus.
void tst_MainWindowCommands::windowShortcut()
{
    QShortcut *minimize = nullptr;
    for (QShortcut *candidate : m_window->findChildren<QShortcut *>()) {
        if (candidate->key() == QKeySequence(QStringLiteral("Ctrl+M")))
            minimize = candidate;
    }
    QVERIFY(minimize);
    QCOMPARE(minimize->context(), Qt::WindowShortcut);
    // The signal is emitted directly, so the test covers the connection behind the shortcut and
    // does not depend on a key press being delivered. The window system may take a while to
    // minimise the window, hence the waiting check on the next line.
    Q_EMIT minimize->activated();
    QTRY_VERIFY(m_window->isMinimized());
    m_window->showNormal();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_MainWindowCommands::kindFiltersShareOneSlot()
{
    // Each of the three reaches the one slot that reads all three states;
    // the trigger flips the command's own state first.
    QAction *actions = m_window->command(QStringLiteral("&Filter Actions"));
    const bool before = actions->isChecked();
    LogCapture log;
    actions->trigger();
    QCOMPARE(actions->isChecked(), !before);
    // Exactly one entry, not at least one: a command connected twice would run the slot twice, and
    // the catalogue's check by disconnecting could not tell the difference.
    QCOMPARE(log.count(QStringLiteral("void MainWindow::viewToggleAIDFilter()")), 1);
    actions->trigger();
    QCOMPARE(actions->isChecked(), before);
}

// The expected text has six places in a fixed order, and a dash stands for off. The letter D
// occurs twice: in the fifth place it is duplicate, in the sixth delete. "----DD" is therefore
// both, and "-----D" is delete alone. The undoStack and redoStack columns say whether the
// application's own stacks hold something.
void tst_MainWindowCommands::editStateForFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("undoStack");
    QTest::addColumn<bool>("redoStack");
    QTest::addColumn<bool>("currentItem");
    QTest::addColumn<bool>("dashboard");
    // undo, redo, cut/copy, paste, duplicate, delete
    QTest::addColumn<QString>("expected");

    // Everything is on offer here, stacks, a current item and URLs, and still all is off. Without
    // a focused widget nothing else counts.
    QTest::newRow("nothing focused") << "none" << "urls" << true << true << true << false << "------";
    // Both application stacks are full, yet undo and redo stay off: a line edit answers with its
    // own history.
    QTest::newRow("line edit, untouched") << "line" << "" << true << true << false << false << "------";
    QTest::newRow("line edit, typed") << "line typed" << "" << false << false << false << false << "U-----";
    QTest::newRow("line edit, typed and undone") << "line undone" << "" << false << false << false << false
                                                 << "-R----";
    QTest::newRow("line edit, selection") << "line selected" << "" << false << false << false << false << "U-S--D";
    QTest::newRow("line edit, text on the clipboard") << "line" << "text" << false << false << false << false
                                                      << "---P--";
    QTest::newRow("line edit, HTML on the clipboard") << "line" << "html" << false << false << false << false
                                                      << "---P--";
    QTest::newRow("line edit, URLs on the clipboard") << "line" << "urls" << false << false << false << false
                                                      << "---P--";
    QTest::newRow("line edit, only a picture on the clipboard") << "line" << "image" << false << false << false
                                                                << false << "------";
    // A text edit has undo and redo on as soon as its undo is enabled, even with nothing to take
    // back. That differs from the line edit, which goes by its real history.
    QTest::newRow("text edit, nothing typed yet") << "text" << "" << false << false << false << false << "UR----";
    QTest::newRow("text edit without undo") << "text no undo" << "" << false << false << false << false << "------";
    QTest::newRow("text edit, selection") << "text selected" << "" << false << false << false << false << "URS--D";
    QTest::newRow("text edit, text on the clipboard") << "text" << "text" << false << false << false << false
                                                      << "UR-P--";
    // Being read-only takes away paste alone. Undo and redo stay on, since they go by the undo
    // setting of the widget.
    QTest::newRow("read-only text edit, text on the clipboard") << "text read-only" << "text" << false << false
                                                                << false << false << "UR----";
    QTest::newRow("item tree, no current item") << "item tree" << "" << false << false << false << false << "------";
    QTest::newRow("item tree, current item") << "item tree" << "" << false << false << true << false << "----DD";
    QTest::newRow("item tree, undo stack") << "item tree" << "" << true << false << false << false << "U-----";
    QTest::newRow("item tree, redo stack") << "item tree" << "" << false << true << false << false << "-R----";
    // The same text that a line edit can paste is of no use to a tree. The trees take URLs, and
    // the rows below show that an empty list of them is not enough.
    QTest::newRow("item tree, text on the clipboard") << "item tree" << "text" << false << false << false << false
                                                      << "------";
    QTest::newRow("item tree, URLs on the clipboard") << "item tree" << "urls" << false << false << false << false
                                                      << "---P--";
    QTest::newRow("item tree, empty URL list") << "item tree" << "no urls" << false << false << false << false
                                               << "------";
    // The project tree in focus gives the same answers as the item tree, and the current item is
    // still that of the item list.
    QTest::newRow("project tree, item list has a current item") << "project tree" << "urls" << true << true << true
                                                                << false << "UR-PDD";
    QTest::newRow("project tree, no current item") << "project tree" << "" << false << false << false << false
                                                   << "------";
    // On the dashboard paste and duplicate are off, although there are URLs and a current item.
    // Undo and delete keep working.
    QTest::newRow("dashboard tile tree, current item") << "item tree" << "urls" << true << false << true << true
                                                       << "U----D";
    QTest::newRow("project tree on the dashboard") << "project tree" << "urls" << false << false << true << true
                                                   << "-----D";
}

// Asks EditCommandState directly and hands it the focused widget as an argument. No widget needs
// the real focus here, so the edits can be local objects that are never shown.
void tst_MainWindowCommands::editStateForFocus()
{
    QFETCH(QString, focus);
    QFETCH(QString, clipboard);
    QFETCH(bool, undoStack);
    QFETCH(bool, redoStack);
    QFETCH(bool, currentItem);
    QFETCH(bool, dashboard);
    QFETCH(QString, expected);

    auto *data = new QMimeData;
    if (clipboard == QLatin1String("text"))
        data->setText(QStringLiteral("Call Anna"));
    else if (clipboard == QLatin1String("html"))
        data->setHtml(QStringLiteral("<b>Call</b>"));
    else if (clipboard == QLatin1String("urls"))
        data->setUrls({ QUrl(QStringLiteral("https://example.org/a")) });
    else if (clipboard == QLatin1String("no urls"))
        data->setUrls({});
    else if (clipboard == QLatin1String("image"))
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of the data, so it must not be deleted here. It is set even
    // when the row leaves it empty, which clears whatever was on the clipboard before.
    QGuiApplication::clipboard()->setMimeData(data);

    TLActionTreeWidget *itemTree = m_window->actionPanel()->actionTree();
    // With an empty list index(0, 0) would be invalid, and the rows that ask for a current item
    // would silently run without one.
    QVERIFY(itemTree->model() && itemTree->model()->rowCount() > 0);
    itemTree->setCurrentIndex(currentItem ? itemTree->model()->index(0, 0) : QModelIndex());

    QLineEdit line;
    QTextEdit text;
    const QWidget *focused = nullptr;
    if (focus.startsWith(QLatin1String("line"))) {
        focused = &line;
        // The rows "line typed", "line undone" and "line selected" all start from typed text. It
        // is inserted and not set, because setText() clears the history of a line edit and undo
        // would then have nothing to take back.
        if (focus != QLatin1String("line"))
            line.insert(QStringLiteral("Call Anna"));
        if (focus == QLatin1String("line undone"))
            line.undo();
        if (focus == QLatin1String("line selected"))
            line.setSelection(0, 4);
    } else if (focus.startsWith(QLatin1String("text"))) {
        focused = &text;
        // Set explicitly for each text row, so undo is on in all of them but "text no undo",
        // whatever the widget's default is.
        text.setUndoRedoEnabled(focus != QLatin1String("text no undo"));
        text.setReadOnly(focus == QLatin1String("text read-only"));
        if (focus == QLatin1String("text selected")) {
            text.setPlainText(QStringLiteral("Call Anna"));
            text.selectAll();
        }
    } else if (focus == QLatin1String("item tree")) {
        focused = itemTree;
    } else if (focus == QLatin1String("project tree")) {
        focused = m_window->projectSidePanel()->projectTree();
    }

    // The columns say that a stack holds something, while the call takes the opposite, hence the
    // two negations. The clipboard's data is read back from the clipboard, as its owner may hand
    // out another object than the one it was given.
    const EditCommandState state = EditCommandState::forFocus(
        focused, QGuiApplication::clipboard()->mimeData(), !undoStack, !redoStack, itemTree, dashboard);
    // All six flags are put into one text, so a failing row shows the complete state at once and
    // not just the first flag that differs. For a typed and selected line the result is "U-S--D".
    const QString shown = QString(state.undo ? QLatin1Char('U') : QLatin1Char('-'))
        + (state.redo ? QLatin1Char('R') : QLatin1Char('-')) + (state.selection ? QLatin1Char('S') : QLatin1Char('-'))
        + (state.paste ? QLatin1Char('P') : QLatin1Char('-')) + (state.duplicate ? QLatin1Char('D') : QLatin1Char('-'))
        + (state.remove ? QLatin1Char('D') : QLatin1Char('-'));
    QCOMPARE(shown, expected);
    // Leaves no selection and no clipboard content behind for the tests that follow. A failed
    // comparison returns before this point, which is why each row sets both afresh at its start.
    itemTree->setCurrentIndex(QModelIndex());
    QGuiApplication::clipboard()->clear();
}

// Calls the window's slot by name through the meta object, so the test needs no access to it. The
// call fails if no such slot exists. Window and test live in one thread, so the slot has finished
// when this returns and the commands can be read at once.
void tst_MainWindowCommands::refreshEdit()
{
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "updateMenuEdit"));
}

// Makes the node with this uid the current one in the project tree. An unknown uid is reported by
// name and leaves the selection as it was.
void tst_MainWindowCommands::selectNode(const QString &uid)
{
    TLProjectDockWidget *panel = m_window->projectSidePanel();
    const QModelIndex index = panel->projectModel()->indexForUID(uid);
    QVERIFY2(index.isValid(), qPrintable(uid));
    panel->projectTree()->setCurrentIndex(index);
}

// Goes through the real chain that editStateForFocus leaves out: the widget that has the focus,
// the window's refresh slot and the enabled state of the commands. Three situations follow one
// another, and refreshEdit() has to be called after each change before the commands are read.
void tst_MainWindowCommands::editCommandsFollowTheFocus()
{
    MainWindow &w = *m_window;
    auto enabled = [&w](const char *key) { return w.command(QLatin1String(key))->isEnabled(); };
    const char *const edits[] = { "&Undo", "&Redo", "&Cut", "&Copy", "&Paste", "&Duplicate", "&Delete" };
    w.goToInbox();
    TLActionTreeWidget *itemTree = w.actionPanel()->actionTree();
    // Text is chosen because it separates two of the cases: the search field can paste it, and the
    // item tree cannot. Paste is on in the one and off in the other with the same clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("Call Anna"));

    // Nothing focused: every edit command is off.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QVERIFY(!QApplication::focusWidget());
    refreshEdit();
    for (const char *key : edits)
        QVERIFY2(!enabled(key), key);
    QVERIFY(!enabled("&Deselect"));
    QVERIFY(!enabled("Send Item By Email..."));

    // The search field with a selection: the text commands act on it.
    auto *search = w.actionPanel()->findChild<QLineEdit *>(QStringLiteral("searchField"));
    QVERIFY(search);
    search->setFocus();
    // The focus may arrive only after events have been handled. Refreshing earlier would work out
    // the states for the widget that had it before.
    QTRY_COMPARE(QApplication::focusWidget(), search);
    search->setText(QStringLiteral("Anna"));
    search->selectAll();
    refreshEdit();
    QVERIFY(enabled("&Cut"));
    QVERIFY(enabled("&Copy"));
    QVERIFY(enabled("&Delete"));
    QVERIFY(enabled("&Paste"));
    QVERIFY(!enabled("&Duplicate"));
    search->clear();

    // The item tree with a current item: the item commands act on it.
    itemTree->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), itemTree);
    itemTree->setCurrentIndex(itemTree->model()->index(0, 0));
    refreshEdit();
    QVERIFY(enabled("&Delete"));
    QVERIFY(enabled("&Duplicate"));
    QVERIFY(enabled("&Deselect"));
    QVERIFY(enabled("Send Item By Email..."));
    // Cut and copy work on selected text only, so a selected item does not turn them on.
    QVERIFY(!enabled("&Cut"));
    QVERIFY(!enabled("&Copy"));
    QVERIFY(!enabled("&Paste"));
    QVERIFY(!enabled("&Undo"));
    QVERIFY(!enabled("&Redo"));

    // The focus stays in the tree and only the current item goes. Delete, deselect and sending by
    // email must therefore hang on the item and not on the focus alone.
    itemTree->setCurrentIndex(QModelIndex());
    refreshEdit();
    QVERIFY(!enabled("&Delete"));
    QVERIFY(!enabled("&Deselect"));
    QVERIFY(!enabled("Send Item By Email..."));
    QGuiApplication::clipboard()->clear();
}

// On the project dashboard the refresh leaves "&Deselect" and the email command as they were, even
// without a current item. To show this, both are first turned on in the inbox, then the item is
// taken away on the dashboard, and at last a refresh back in the inbox turns them off.
void tst_MainWindowCommands::dashboardKeepsTheItemCommands()
{
    MainWindow &w = *m_window;
    w.goToInbox();
    TLActionTreeWidget *itemTree = w.actionPanel()->actionTree();
    itemTree->setCurrentIndex(itemTree->model()->index(0, 0));
    refreshEdit();
    QVERIFY(w.command(QStringLiteral("&Deselect"))->isEnabled());
    QVERIFY(w.command(QStringLiteral("Send Item By Email..."))->isEnabled());

    w.goToProjectDashboard();
    // Makes sure that the dashboard is really the current view. The checks below would mean
    // something else in an ordinary list.
    QCOMPARE(w.projectSidePanel()->currentIndexDBID(), ProjectTreeUid::ProjectDashboard);
    w.projectSidePanel()->projectTree()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.projectSidePanel()->projectTree());
    // In an ordinary list this step followed by a refresh turns both commands off, as the test
    // before shows. Here they have to stay on.
    itemTree->setCurrentIndex(QModelIndex());
    // An empty data object gives the clipboard nothing that could be pasted. The clipboard takes
    // ownership of it.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    refreshEdit();
    QVERIFY(w.command(QStringLiteral("&Deselect"))->isEnabled());
    QVERIFY(w.command(QStringLiteral("Send Item By Email..."))->isEnabled());
    QVERIFY(!w.command(QStringLiteral("&Duplicate"))->isEnabled());
    QVERIFY(!w.command(QStringLiteral("&Paste"))->isEnabled());

    w.goToInbox();
    refreshEdit();
    QVERIFY(!w.command(QStringLiteral("&Deselect"))->isEnabled());
    QVERIFY(!w.command(QStringLiteral("Send Item By Email..."))->isEnabled());
}

void tst_MainWindowCommands::rescheduleBarCommandFollowsThePanel()
{
    QAction *bar = m_window->command(QStringLiteral("&Show Schedule Next Review Bar"));
    TLActionDockWidget *panel = m_window->actionPanel();
    const int before = panel->rescheduleDisplayBarType();
    const bool enabled = bar->isEnabled();
    // Types above 0 count as a visible bar: 0 unchecks the command, 1 and 2 check it. The second 0
    // stands between them so that type 2 has to check the command again and cannot pass on the
    // state left by type 1.
    for (int type : { 0, 1, 0, 2 }) {
        panel->setRescheduleDisplayBarType(type);
        QCOMPARE(bar->isChecked(), type > 0);
    }
    // Changing the type may move the check mark but not the enabled state.
    QCOMPARE(bar->isEnabled(), enabled);
    panel->setRescheduleDisplayBarType(before);
}

// The last three columns hold the key of the one command that must be checked in each group. Nodes
// that are not projects expect disabled commands together with Project, Green and Active, so a
// choice from the node selected before must not linger.
void tst_MainWindowCommands::projectCommandsFollowTheSelectedNode_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("run");

    QTest::newRow("plain project") << kPlain << true << false << "&Project" << "&Green" << "&Active";
    QTest::newRow("flagged folder, yellow") << kFlaggedFolder << true << true << "&Folder" << "&Yellow" << "&Active";
    QTest::newRow("meeting, red") << kMeetingRed << true << false << "&Meeting" << "&Red" << "&Active";
    QTest::newRow("on hold") << kOnHold << true << false << "&Project" << "&Green" << "&On Hold";
    QTest::newRow("canceled") << kCanceled << true << false << "&Project" << "&Green" << "&Canceled";
    QTest::newRow("completed") << kCompleted << true << false << "&Project" << "&Green" << "Run/&Completed";
    QTest::newRow("unknown category and status") << kOddCategory << true << false << "&Project" << "&Green"
                                                 << "&Active";
    QTest::newRow("fixed list") << "GLOBAL INBOX" << false << false << "&Project" << "&Green" << "&Active";
    QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << false << false << "&Project" << "&Green" << "&Active";
    QTest::newRow("context") << "c-anna" << false << false << "&Project" << "&Green" << "&Active";
    QTest::newRow("section") << "INTERNAL PROJECTS" << false << false << "&Project" << "&Green" << "&Active";
}

// Selects a node, sends the tree's signal for a changed project and compares the flag and the
// three groups with the row. The signal is emitted by hand, so the refresh does not depend on what
// the selection itself triggers.
void tst_MainWindowCommands::projectCommandsFollowTheSelectedNode()
{
    QFETCH(QString, uid);
    QFETCH(bool, enabled);
    QFETCH(bool, flagged);
    QFETCH(QString, type);
    QFETCH(QString, light);
    QFETCH(QString, run);

    // Start from the opposite states, so that every one is set again.
    selectNode(QLatin1String(kFlaggedFolder));
    TLProjectTreeWidget *tree = m_window->projectSidePanel()->projectTree();
    // Brings the commands to flagged, Folder and Yellow before the node under test is selected. A
    // plain project then has to uncheck all three, and a refresh that does nothing would fail. In
    // the flagged folder's own row the start already equals the result.
    Q_EMIT tree->projectStatusChanged(QModelIndex(), QModelIndex());

    selectNode(uid);
    Q_EMIT tree->projectStatusChanged(tree->currentIndex(), tree->currentIndex());

    const QList<QStringList> groups{
        { QStringLiteral("&Project"), QStringLiteral("&Folder"), QStringLiteral("&Meeting") },
        { QStringLiteral("&Green"), QStringLiteral("&Yellow"), QStringLiteral("&Red") },
        { QStringLiteral("&Active"), QStringLiteral("&On Hold"), QStringLiteral("&Canceled"),
          QStringLiteral("Run/&Completed") },
    };
    // Runs parallel to the groups above: the entry at place g is the choice expected in group g. A
    // new group needs its entry here at the same place.
    const QStringList chosen{ type, light, run };
    QAction *flag = m_window->command(QStringLiteral("&Flag Folder"));
    QCOMPARE(flag->isEnabled(), enabled);
    QCOMPARE(flag->isChecked(), flagged);
    for (int g = 0; g < groups.size(); ++g) {
        for (const QString &key : groups.at(g)) {
            QAction *action = m_window->command(key);
            QCOMPARE(action->isEnabled(), enabled);
            // Compares for equality and not only for the chosen key, so the other commands of the
            // group must be off. For the red meeting "&Red" has to be checked, and "&Green" and
            // "&Yellow" must not be.
            QVERIFY2(action->isChecked() == (key == chosen.at(g)), qPrintable(key));
        }
    }
    // The list command of the same text is left alone.
    QVERIFY(m_window->command(QStringLiteral("&Completed"))->isEnabled());
    QVERIFY(!m_window->command(QStringLiteral("&Completed"))->isCheckable());
}

void tst_MainWindowCommands::projectCommandRefreshesItsGroup()
{
    // A command that changes the selected project: the tree reports the
    // change and the group shows the new choice alone.
    selectNode(QLatin1String(kChanged));
    TLProjectTreeWidget *tree = m_window->projectSidePanel()->projectTree();
    // Refreshes the groups for the new node, so that the two checks below describe this project
    // before anything is changed.
    Q_EMIT tree->projectStatusChanged(QModelIndex(), QModelIndex());
    QVERIFY(m_window->command(QStringLiteral("&Green"))->isChecked());
    QVERIFY(!m_window->command(QStringLiteral("&Meeting"))->isChecked());

    // No signal is emitted by hand from here on. If the groups are right afterwards, the commands
    // themselves made the tree report the change.
    m_window->command(QStringLiteral("&Red"))->trigger();
    m_window->command(QStringLiteral("&Meeting"))->trigger();
    // The index is fetched after both commands have run, since a model may move or rebuild its
    // rows when data changes and an older index could then be stale.
    const QModelIndex project = m_window->projectSidePanel()->projectModel()->indexForUID(QLatin1String(kChanged));
    // Status 2 is Red and category 2 is Meeting, the same numbers that the meeting project was
    // given in initTestCase. The values are compared as text, so it does not matter whether the
    // model holds them as numbers or strings.
    QCOMPARE(project.siblingAtColumn(ProjectColumn::Status).data().toString(), QStringLiteral("2"));
    QCOMPARE(project.siblingAtColumn(ProjectColumn::Category).data().toString(), QStringLiteral("2"));
    QVERIFY(m_window->command(QStringLiteral("&Red"))->isChecked());
    QVERIFY(!m_window->command(QStringLiteral("&Green"))->isChecked());
    QVERIFY(m_window->command(QStringLiteral("&Meeting"))->isChecked());
    QVERIFY(!m_window->command(QStringLiteral("&Project"))->isChecked());

    // Triggering the checked choice again keeps it the one checked.
    m_window->command(QStringLiteral("&Meeting"))->trigger();
    // A checkable action outside an exclusive group flips when it is triggered, so a second
    // trigger could leave the group without any choice.
    QVERIFY(m_window->command(QStringLiteral("&Meeting"))->isChecked());
}

// The test class is declared in a source file and not in a header, so the code that moc makes for
// it has to be included here, after the class.
TESSALY_TEST_MAIN(tst_MainWindowCommands)
#include "tst_mainwindowcommands.moc"
