/*
 * Drives one shared main window through list switches, text and item commands, drops, undo and
 * redo, and compares what it shows with what the database holds. Before each test the window is
 * prepared for the current backend, with fill() as the source of its rows; the test then acts on
 * the window and reads the result back through stored(), shownUids() and TestDatabase::count. The
 * window's undo and redo stacks, the settings and the keyboard focus are shared state, so tests
 * count from a size taken at their own start and put settings back. Undo, redo, delete and the
 * clipboard commands go by the focused widget, hence the focusOn() calls before them.
 */
#include "ActionModel.h"
#include "BWDropTargetWindow.h"
#include "Clock.h"
#include "BWSearchField.h"
#include "ItemFixture.h"
#include "MainWindowFixture.h"
#include "MessageBoxWatch.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "ProjectPanelFixture.h"
#include "QueuedItemChanges.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLDesktopInfoViewer.h"
#include "TLProjectDashboardTile.h"
#include "TLProjectDashboardWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UidDragPayload.h"
#include "UndoRedoObject.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimeZone>

using namespace MainWindowFixture;

namespace {

// These uids name a row of the project tree and the list it opens. An item can be stored with
// kInbox as its project, but a drop on kTrash or kCompleted leaves the item's project alone and
// sets its deletion flag or completion date instead, as undoRedoOfMoves checks.
const QString kInbox = QStringLiteral("GLOBAL INBOX");
const QString kCompleted = QStringLiteral("GLOBAL COMPLETED");
const QString kTrash = QStringLiteral("GLOBAL DELETED");
const QString kDashboard = QStringLiteral("INTERNAL PROJECT DASHBOARD");
const QString kNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
// The keys by which command() finds the three filters. A list switch has to uncheck all of them.
const char *const kKindFilters[] = { "&Filter Actions", "&Filter Information", "&Filter Decisions" };

// Declared ahead because fill() ends its chain with it.
bool fillFamilies();

// Every test works on items of its own.
bool fill()
{
    using namespace ProjectFixture;
    // Serves as a long gone review date (tile-1, which makes it overdue) and as a completion date
    // (undo-open). A completion made during the tests gets another moment, so the two can be told
    // apart.
    const QString past = QStringLiteral("2020-01-01 10:00:00 +0000");
    // initTestCase() pins the clock before init() hands over fill, so this is 2025-06-11 10:00:00
    // +0000 on whatever day the tests run.
    const QString today = Clock::nowUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    // The chain stops at the first row that cannot be stored and reports false, which fails
    // init(). Order matters for the link: nav-c and cx are there before they are joined. The
    // comment of move-big is 1024 characters longer than kRowRewriteWaitBytes, which puts that row
    // above the threshold whatever its value is. An item added to project pa also belongs in the
    // list that listSwitchResetsKindFiltersAndSort expects.
    return project(QStringLiteral("pa"), QStringLiteral("Alpha")) && project(QStringLiteral("pb"), QStringLiteral("Beta"))
        && context(QStringLiteral("cx"), QStringLiteral("Carla"))
        && item(QStringLiteral("nav-a"), QStringLiteral("pa")) && item(QStringLiteral("nav-c"), QStringLiteral("pb"))
        && link(QStringLiteral("nav-c"), QStringLiteral("cx"))
        && item(QStringLiteral("edit-del"), kInbox) && item(QStringLiteral("edit-dup"), kInbox)
        && item(QStringLiteral("undo-del"), kInbox) && item(QStringLiteral("undo-done"), kInbox)
        && item(QStringLiteral("undo-open"), kInbox, { { QStringLiteral("completed_dt"), past } })
        && item(QStringLiteral("move-1"), QStringLiteral("pa"))
        && item(QStringLiteral("move-2"), QStringLiteral("pa"), { { QStringLiteral("review_dt"), today } })
        && item(QStringLiteral("move-3"), QStringLiteral("pa"))
        && item(QStringLiteral("trash-1"), QStringLiteral("pa")) && item(QStringLiteral("done-1"), QStringLiteral("pa"))
        && item(QStringLiteral("tile-1"), QStringLiteral("pb"), { { QStringLiteral("review_dt"), past } })
        && item(QStringLiteral("ref-1"), kInbox) && item(QStringLiteral("ref-2"), kInbox)
        && item(QStringLiteral("ref-3"), kInbox) && item(QStringLiteral("ref-4"), kInbox)
        && item(QStringLiteral("ref-5"), kInbox) && project(QStringLiteral("pl"), QStringLiteral("Large"))
        && item(QStringLiteral("move-big"), QStringLiteral("pl"),
                { { QStringLiteral("comment"), QString(ActionModel::kRowRewriteWaitBytes + 1024, QLatin1Char('n')) } })
        && fillFamilies();
}

// Items with subtasks two levels deep in project Tree ("pt"), an item of no
// list, and items above level 0, for the moves and the quick drops.
bool fillFamilies()
{
    using namespace ProjectFixture;
    // Extra fields that place an item below its parent. The project is still given for each item
    // separately, so a subtask does not take it from the parent here.
    const auto under = [](const QString &parent) {
        return QList<QPair<QString, QVariant>>{ { QStringLiteral("super_uid"), parent } };
    };
    // Extra fields for an item that is hidden until the panel's level is high enough;
    // quickItemDrops tries level 3 against panels at 3 and at 0.
    const auto level = [](int value) {
        return QList<QPair<QString, QVariant>>{ { QStringLiteral("protectionlevel"), value } };
    };
    const QString tree = QStringLiteral("pt");
    bool ok = project(tree, QStringLiteral("Tree")) && project(QStringLiteral("pu"), QStringLiteral("Elsewhere"));
    // Each family is a chain of three: "qd" gives qd-p, qd-s1 below it and qd-s11 below that. The
    // tests get separate families because a move changes the project and the parent for good:
    // tree, mid and in are for undoRedoKeepsSubtasks, all is for refusedUndoStepStaysOnItsStack
    // and qd for quickItemDrops.
    for (const char *family : { "tree", "mid", "in", "all", "qd" }) {
        const QString top = QLatin1String(family) + QStringLiteral("-p");
        const QString sub = QLatin1String(family) + QStringLiteral("-s1");
        // A parent is stored before its subtask. Once ok is false the remaining rounds insert
        // nothing, so the first failure is the one that counts.
        ok = ok && item(top, tree) && item(sub, tree, under(top)) && item(sub + QLatin1Char('1'), tree, under(sub));
    }
    // Sorted by name or flagged first, each order is another.
    const auto priority = [](int value) {
        return QList<QPair<QString, QVariant>>{ { QStringLiteral("priority"), value } };
    };
    // By name the order is s-a, s-b, s-c. Flagged first puts s-c on top, then s-b with priority 2
    // before s-a with priority 1, which is the exact reverse, so a list in the wrong order cannot
    // pass listSwitchBuildsTheListOnce.
    ok = ok && project(QStringLiteral("ps"), QStringLiteral("Sorting"))
        && item(QStringLiteral("s-c"), QStringLiteral("ps"), { { QStringLiteral("flagged"), 1 } })
        && item(QStringLiteral("s-b"), QStringLiteral("ps"), priority(2))
        && item(QStringLiteral("s-a"), QStringLiteral("ps"), priority(1));
    // no-list serves the undo that the model turns down. The two items at level 3 stand in project
    // Tree without subtasks, so their quick drops concern a single row each.
    return ok && item(QStringLiteral("no-list"), QString(QLatin1String("")))
        && item(QStringLiteral("qd-locked"), tree, level(3)) && item(QStringLiteral("qd-hidden"), tree, level(3));
}

// Reads one field of an item as text, so that numbers, dates and uids compare alike on each
// backend. A NULL comes back as "<null>", distinct from an empty text, and a uid without exactly
// one row gives for example "<0 rows>", which shows up in the message of a failed comparison. The
// 30 characters have room for a date such as "2020-01-01 10:00:00 +0000", which takes 25.
QString stored(const QString &uid, const QString &field)
{
    // The field name is the test's own literal.
    const QStringList values = TestDatabase::column(
        QStringLiteral("select coalesce(cast(%1 as varchar(30)), '<null>') from tlitems where uid=?").arg(field), { uid });
    return values.size() == 1 ? values.first() : QStringLiteral("<%1 rows>").arg(values.size());
}

// Only a stored 1 counts as deleted; NULL and 0 both read as alive.
bool isDeleted(const QString &uid)
{
    return stored(uid, QStringLiteral("deleted_flag")) == QLatin1String("1");
}

// Goes by the presence of a date, not by its value, so the uid has to be that of a stored item.
bool isCompleted(const QString &uid)
{
    return stored(uid, QStringLiteral("completed_dt")) != QLatin1String("<null>");
}

// Gives the widget the keyboard focus in its active window.
bool focusOn(QWidget *widget)
{
    // The window is activated first because Qt reports a focus widget only for the active window;
    // setFocus() in an inactive one is merely remembered. Activation may need the event loop, so
    // the focus is awaited for up to two seconds, and false means it never arrived.
    QWidget *top = widget->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 2000);
}

// Makes the row of the uid current in the item panel's tree.
bool selectItem(MainWindow &window, const QString &uid)
{
    // Without a model, or for a uid the shown list lacks, the index is invalid: the tree then has
    // no current row and the result is false. Callers wrap this in QVERIFY, so that no command
    // runs on an item left over from before.
    ActionModel *model = window.actionPanel()->itemModel();
    const QModelIndex index = model ? model->indexForUID(uid) : QModelIndex();
    window.actionPanel()->actionTree()->setCurrentIndex(index);
    return index.isValid();
}

} // namespace

// The tests run in the order of their declaration and keep the same window object between them, so
// a test ends on the Inbox or with the search reset where it has changed the view.
class tst_MainWindowNavigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test repeats every test function for each row of this global table, and init() reads its
    // "backend" column. A test with seven rows of its own, such as goToProject, runs fourteen
    // times on two backends.
    void initTestCase_data() { MainWindowFixture::addBackendData(); }
    // Noon of a summer day in Berlin; the undo of a completion takes this moment.
    void initTestCase() { Clock::pin(QDateTime(QDate(2025, 6, 11), QTime(10, 0), Qt::UTC)); }
    void init();
    // Destroys the window at the end of the run instead of leaving it to the destructor of the
    // test object.
    void cleanupTestCase() { m_window.reset(); }

    void goToCommands_data();
    void goToCommands();
    void listSwitchResetsKindFiltersAndSort();
    void goToProject_data();
    void goToProject();
    void todayKeepsNextStepsRowSelected();
    void textCommandsOnFocusedField();
    void itemCommandsOnFocusedTree();
    void undoRedoOfDeletionAndCompletion();
    void undoRedoOfMoves_data();
    void undoRedoOfMoves();
    void moveOfALargeRowIsWrittenLater();
    void textFieldUndoLeavesTheStacks();
    void recordsOfDashboardTilesOutliveTheTiles();
    void undoRedoKeepsSubtasks_data();
    void undoRedoKeepsSubtasks();
    void refusedUndoStepStaysOnItsStack();
    void refusedDeletionOrCompletionStepStaysOnItsStack_data();
    void refusedDeletionOrCompletionStepStaysOnItsStack();
    void quickItemDrops_data();
    void quickItemDrops();
    void quickLinkDropMakingNothingIsRefused();
    void listSwitchBuildsTheListOnce_data();
    void listSwitchBuildsTheListOnce();

private:
    MainWindow &window() { return *m_window; }
    // The key is the command's text with its "&", as in "&Flagged". It has to be one the window
    // knows, since callers use the action at once.
    QAction *command(const char *key) { return m_window->command(QLatin1String(key)); }
    bool dropItemOn(const QString &itemUID, const QString &targetUID);
    // Drops the data on a zone of the quick drop window; false when the
    // drop was refused (not accepted, and with no action).
    bool quickDrop(QMimeData *data, const QString &zone, Qt::DropAction offered);

    SharedWindow m_window;
};

void tst_MainWindowNavigation::init()
{
    // Runs before every test row. A failed QVERIFY here keeps the test function from running, so
    // no test works on a window or database that was not prepared; the error text tells why.
    QFETCH_GLOBAL(int, backend);
    QString error;
    QVERIFY2(m_window.prepare(backend, fill, true, &error), qPrintable(error));
}

bool tst_MainWindowNavigation::dropItemOn(const QString &itemUID, const QString &targetUID)
{
    // The drop is aimed at a point, the centre of the target's row, so the row is scrolled into
    // view before that point is computed. The uid travels in the same encoded form that
    // quickItemDrops uses. The result tells only that the drop was accepted; callers check
    // separately what was stored.
    TLProjectDockWidget &panel = *window().projectSidePanel();
    panel.projectTree()->scrollTo(ProjectPanelFixture::row(panel, targetUID));
    QMimeData data;
    data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(itemUID));
    return ProjectPanelFixture::drop(panel, &data, ProjectPanelFixture::centreOf(panel, targetUID), Qt::MoveAction)
        .accepted;
}

bool tst_MainWindowNavigation::quickDrop(QMimeData *data, const QString &zone, Qt::DropAction offered)
{
    // The signal is emitted by hand, so the zone is given by name and the position (5, 5) selects
    // nothing. The event starts unaccepted, so an acceptance can come only from a receiver. Its
    // drop action starts as the offered one, which means that an event nobody touched counts as
    // taken: a refusal is recognised only when the receiver has also set IgnoreAction.
    QDropEvent event(QPointF(5, 5), offered, data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    Q_EMIT window().quickDropWindow()->newItemDropped(&event, zone);
    // A refused drop tells its source that nothing happened.
    return event.isAccepted() || event.dropAction() != Qt::IgnoreAction;
}

void tst_MainWindowNavigation::goToCommands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("treeUid");
    QTest::addColumn<QString>("listUid");

    QTest::newRow("inbox") << "&Inbox" << kInbox << kInbox;
    QTest::newRow("dashboard") << "&Project Dashboard" << kDashboard << kDashboard;
    QTest::newRow("next steps") << "&Review Next Steps" << kNextSteps << kNextSteps;
    // Today has no row of its own in the tree: the row and the list uid are those of Next Steps,
    // although other items are shown.
    QTest::newRow("next steps today") << "&Review Next Steps for Today" << kNextSteps << kNextSteps;
    QTest::newRow("flagged") << "&Review Flagged" << "INTERNAL REVIEW FLAGGED" << "INTERNAL REVIEW FLAGGED";
    QTest::newRow("everything") << "&Review Everything" << "INTERNAL REVIEW EVERYTHING"
                                << "INTERNAL REVIEW EVERYTHING";
    QTest::newRow("completed") << "&Completed" << kCompleted << kCompleted;
    QTest::newRow("trash") << "&Trash" << kTrash << kTrash;
}

void tst_MainWindowNavigation::goToCommands()
{
    QFETCH(QString, key);
    QFETCH(QString, treeUid);
    QFETCH(QString, listUid);
    // Start elsewhere, so that every command has to move.
    window().goToProject(QStringLiteral("pb"));
    // Confirms the start. Otherwise a command that does nothing could pass because the row before
    // it had already opened the same list.
    QCOMPARE(window().projectSidePanel()->currentIndexDBID(), QStringLiteral("pb"));

    // Goes through the QAction, so its connection to the window is tested as well as the switch
    // itself.
    window().command(key)->trigger();
    QCOMPARE(window().projectSidePanel()->currentIndexDBID(), treeUid);
    QCOMPARE(window().actionPanel()->currentListUID(), listUid);
    // The tile commands only while the dashboard is on show.
    for (const char *tile : kTileCommands)
        QCOMPARE(command(tile)->isEnabled(), listUid == kDashboard);
}

void tst_MainWindowNavigation::listSwitchResetsKindFiltersAndSort()
{
    // The order is read from the settings when a list is opened, so it is stored before
    // goToInbox(). The check after it shows that 4 stands for the alphabetical order.
    QSettings().setValue(QStringLiteral("itemSortOrder"), 4);
    window().goToInbox();
    QVERIFY(command("&Alphabetically")->isChecked());
    // The items are all actions: hiding actions empties the list, hiding
    // every kind is no filter at all.
    command("&Filter Actions")->trigger();
    // One kind hidden leaves nothing here. With the other two filters checked as well, all three
    // kinds are hidden, which counts as no filter, and edit-dup is listed again.
    QVERIFY(shownUids(window()).isEmpty());
    command("&Filter Information")->trigger();
    command("&Filter Decisions")->trigger();
    QVERIFY(shownUids(window()).contains(QStringLiteral("edit-dup")));
    // An order picked by hand holds for the list on show and is not stored: after the switch to pa
    // the stored 4 is in force again and this command is unchecked.
    command("&Flagged")->trigger();
    QVERIFY(!command("&Alphabetically")->isChecked());

    window().goToProject(QStringLiteral("pa"));
    for (const char *filter : kKindFilters)
        QVERIFY(!command(filter)->isChecked());
    // Every kind shows again, in the stored order.
    QCOMPARE(shownUids(window()), (QStringList{ "done-1", "move-1", "move-2", "move-3", "nav-a", "trash-1" }));
    QVERIFY(command("&Alphabetically")->isChecked());
    QVERIFY(!command("&Flagged")->isChecked());
    // Later tests must not inherit the order. The switch after it opens the Inbox without the
    // setting.
    QSettings().remove(QStringLiteral("itemSortOrder"));
    window().goToInbox();
}

void tst_MainWindowNavigation::goToProject_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("treeUid");
    QTest::addColumn<QString>("listUid");
    QTest::addColumn<QString>("shownItem");

    QTest::newRow("inbox") << kInbox << kInbox << kInbox << "edit-dup";
    QTest::newRow("review everything") << "INTERNAL REVIEW EVERYTHING" << "INTERNAL REVIEW EVERYTHING"
                                       << "INTERNAL REVIEW EVERYTHING" << "nav-a";
    // A segment is asked for by its own uid but has no tree row, so row and list are those of Next
    // Steps. tile-1, with its review date in 2020, shows that the overdue segment is the one
    // opened.
    QTest::newRow("overdue is a segment of next steps") << "INTERNAL REVIEW OVERDUE" << kNextSteps << kNextSteps
                                                       << "tile-1";
    QTest::newRow("project") << "pa" << "pa" << "pa" << "nav-a";
    // A context list shows the items linked to it.
    QTest::newRow("context") << "cx" << "cx" << "cx" << "nav-c";
    // An empty last column means that the list must be empty, not that the check is skipped: a
    // section heading holds no items.
    QTest::newRow("section") << "INTERNAL PROJECTS" << "INTERNAL PROJECTS" << "INTERNAL PROJECTS" << "";
    QTest::newRow("unknown changes nothing") << "no such list" << "pb" << "pb" << "nav-c";
}

void tst_MainWindowNavigation::goToProject()
{
    QFETCH(QString, uid);
    QFETCH(QString, treeUid);
    QFETCH(QString, listUid);
    QFETCH(QString, shownItem);
    // The row with the unknown uid depends on this start: "changes nothing" can be seen only as
    // still being on pb with nav-c listed.
    window().goToProject(QStringLiteral("pb"));

    window().goToProject(uid);
    QCOMPARE(window().projectSidePanel()->currentIndexDBID(), treeUid);
    QCOMPARE(window().actionPanel()->currentListUID(), listUid);
    // Asks for one item and not for the whole list, because lists such as the Inbox also hold the
    // items of other tests.
    const QStringList shown = shownUids(window());
    if (shownItem.isEmpty())
        QVERIFY(shown.isEmpty());
    else
        QVERIFY2(shown.contains(shownItem), qPrintable(shown.join(QLatin1Char(','))));
}

void tst_MainWindowNavigation::todayKeepsNextStepsRowSelected()
{
    window().goToReviewNextStepsToday();
    QCOMPARE(window().projectSidePanel()->currentIndexDBID(), kNextSteps);
    // Today shows no overdue item.
    QVERIFY(!shownUids(window()).contains(QStringLiteral("tile-1")));
    // The same item must appear here. Its absence under Today is thereby due to the segment and
    // not to a missing row.
    window().goToProject(QStringLiteral("INTERNAL REVIEW OVERDUE"));
    QVERIFY(shownUids(window()).contains(QStringLiteral("tile-1")));
    window().goToInbox();
}

void tst_MainWindowNavigation::textCommandsOnFocusedField()
{
    window().goToInbox();
    auto *field = window().actionPanel()->findChild<BWSearchField *>(QStringLiteral("searchField"));
    QVERIFY(field);
    // findItem() moves the focus to the search field, and the text commands below act on whatever
    // has the focus. QTRY_COMPARE lets the event loop deliver the focus change first.
    window().findItem();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // Traced through: cutting three of "abcdef" leaves "def" with "abc" on the clipboard; pasting
    // at position 3 gives "defabc"; copying two puts "de" on the clipboard and keeps the text and
    // the selection; that selection is what the first delete removes, leaving "fabc". With the
    // cursor at 1 and nothing selected, the second delete takes the "a".
    field->setText(QStringLiteral("abcdef"));
    field->setSelection(0, 3);
    window().cut();
    QCOMPARE(field->text(), QStringLiteral("def"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
    field->setCursorPosition(3);
    window().paste();
    QCOMPARE(field->text(), QStringLiteral("defabc"));
    field->setSelection(0, 2);
    window().copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("de"));
    // Delete takes the selection, else the character after the cursor.
    window().deleteItem();
    QCOMPARE(field->text(), QStringLiteral("fabc"));
    field->setCursorPosition(1);
    window().deleteItem();
    QCOMPARE(field->text(), QStringLiteral("fbc"));
    // Drops the search text, so that the list is not left filtered for the tests that follow.
    window().actionPanel()->resetSearch(true);

    // A text edit in a window of its own shows that the commands follow the focus outside the main
    // window and work on multi-line editors as well as on line edits.
    QTextEdit edit;
    edit.setObjectName(QStringLiteral("scratch"));
    edit.setPlainText(QStringLiteral("hello world"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(focusOn(&edit));
    // textCursor() returns a copy, so the selection takes effect only with setTextCursor().
    // Positions 0 to 6 cover "hello " with its space; after the cut the cursor stands before
    // "world", where delete takes the "w" and paste puts "hello " back.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    window().cut();
    QCOMPARE(edit.toPlainText(), QStringLiteral("world"));
    window().deleteItem();
    QCOMPARE(edit.toPlainText(), QStringLiteral("orld"));
    window().paste();
    QCOMPARE(edit.toPlainText(), QStringLiteral("hello orld"));
    edit.close();
    // The closed editor had the focus, so it is handed back to the item tree for the next test.
    QVERIFY(focusOn(window().actionPanel()->actionTree()));
}

void tst_MainWindowNavigation::itemCommandsOnFocusedTree()
{
    window().goToInbox();
    TLActionTreeWidget *tree = window().actionPanel()->actionTree();
    QVERIFY(focusOn(tree));
    QVERIFY(selectItem(window(), QStringLiteral("edit-dup")));

    // The clipboard commands leave the items alone.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Taken before the clipboard commands: an unchanged count shows that cut removed no row and
    // paste added none.
    const int items = TestDatabase::count(QStringLiteral("tlitems"));
    window().cut();
    window().copy();
    window().paste();
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pasted"));

    window().duplicate();
    // Items are seeded with their uid as name and the copy keeps the name, so two rows match. The
    // total below rules out that more than one row was added.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name=?"), { QStringLiteral("edit-dup") }), 2);
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items + 1);

    // Deselected, neither duplicate nor delete finds an item.
    window().deselectItem();
    QVERIFY(!tree->currentIndex().isValid());
    window().duplicate();
    window().deleteItem();
    QVERIFY(!isDeleted(QStringLiteral("edit-dup")));
    QVERIFY(!isDeleted(QStringLiteral("edit-del")));
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items + 1);

    // With the project tree focused, delete deletes nothing.
    QVERIFY(selectItem(window(), QStringLiteral("edit-del")));
    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    window().deleteItem();
    QVERIFY(!isDeleted(QStringLiteral("edit-del")));

    QVERIFY(focusOn(tree));
    QVERIFY(selectItem(window(), QStringLiteral("edit-del")));
    // The stack may hold records of earlier tests, so growth by one is checked and not a fixed
    // size. The two deletes above that found no item came before this count.
    const int records = window().undoRecords().size();
    window().deleteItem();
    QVERIFY(isDeleted(QStringLiteral("edit-del")));
    QCOMPARE(window().undoRecords().size(), records + 1);
    QCOMPARE(window().undoRecords().last()->uid(), QStringLiteral("edit-del"));
}

void tst_MainWindowNavigation::undoRedoOfDeletionAndCompletion()
{
    window().goToInbox();
    TLActionTreeWidget *tree = window().actionPanel()->actionTree();
    QVERIFY(focusOn(tree));
    // The three changes below are measured from here, and after three undos the stack must be back
    // at this size.
    const int base = window().undoRecords().size();

    QVERIFY(selectItem(window(), QStringLiteral("undo-del")));
    window().deleteItem();
    QVERIFY(selectItem(window(), QStringLiteral("undo-done")));
    tree->toggleCompletedForIndex(tree->currentIndex());
    // undo-open is seeded as completed, so the Inbox does not list it and selectItem() would fail
    // there. Toggling it in the completed list reopens it, the opposite of what the toggle did to
    // undo-done.
    window().goToCompleted();
    QVERIFY(focusOn(tree));
    QVERIFY(selectItem(window(), QStringLiteral("undo-open")));
    tree->toggleCompletedForIndex(tree->currentIndex());
    QCOMPARE(window().undoRecords().size(), base + 3);
    QVERIFY(isDeleted(QStringLiteral("undo-del")));
    QVERIFY(isCompleted(QStringLiteral("undo-done")));
    QVERIFY(!isCompleted(QStringLiteral("undo-open")));

    // Newest first: the reopened item is completed again, now.
    window().undo();
    QVERIFY(isCompleted(QStringLiteral("undo-open")));
    // The item gets a new completion date. The seeded one from 2020 does not come back with the
    // undo.
    QVERIFY(stored(QStringLiteral("undo-open"), QStringLiteral("completed_dt")) != QLatin1String("2020-01-01 10:00:00 +0000"));
    QVERIFY(shownUids(window()).contains(QStringLiteral("undo-open")));
    window().undo();
    QVERIFY(!isCompleted(QStringLiteral("undo-done")));
    window().undo();
    QVERIFY(!isDeleted(QStringLiteral("undo-del")));
    QCOMPARE(window().undoRecords().size(), base);
    // Each undone record has moved over to the redo stack, so the sizes of the two stacks together
    // stay the same.
    QCOMPARE(window().redoRecords().size(), 3);

    // Redo walks forward in the opposite order.
    window().redo();
    // The deletion was undone last and so is redone first, then the completion of undo-done, then
    // the reopening of undo-open. The checks between the steps show that one call takes one step
    // only.
    QVERIFY(isDeleted(QStringLiteral("undo-del")));
    QVERIFY(!isCompleted(QStringLiteral("undo-done")));
    window().redo();
    QVERIFY(isCompleted(QStringLiteral("undo-done")));
    QVERIFY(isCompleted(QStringLiteral("undo-open")));
    window().redo();
    QVERIFY(!isCompleted(QStringLiteral("undo-open")));
    QCOMPARE(window().redoRecords().size(), 0);
    // An empty stack changes nothing.
    window().redo();
    QVERIFY(!isCompleted(QStringLiteral("undo-open")));

    // A new record leaves the redo stack as it is.
    window().undo();
    QVERIFY(isCompleted(QStringLiteral("undo-open")));
    window().goToInbox();
    QVERIFY(focusOn(tree));
    // The record is only put on the undo stack; nothing is deleted by it. If redo() took this
    // record instead of the one waiting on its own stack, undo-done would end up deleted, which
    // the last check excludes.
    window().gotNewUndoObject(new UndoRedoObject(UndoRedoObject::Deleted, QStringLiteral("undo-done"),
                                                 QStringLiteral("deleted_flag"), QString(), QStringLiteral("1")));
    QCOMPARE(window().redoRecords().size(), 1);
    window().redo();
    QVERIFY(!isCompleted(QStringLiteral("undo-open")));
    QVERIFY(!isDeleted(QStringLiteral("undo-done")));
}

void tst_MainWindowNavigation::undoRedoOfMoves_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown");
    // Whether the undo replaces the item model of the list on show. The two columns after it tell
    // whether that list contains the item once the move is undone and once it is redone.
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<bool>("listedAfterUndo");
    QTest::addColumn<bool>("listedAfterRedo");

    QTest::newRow("between projects, target shown") << "move-1" << "pb" << "pb" << true << false << true;
    // move-2 has a review date of today and so belongs to Next Steps in either project: the list
    // is built anew but keeps the item both times.
    QTest::newRow("between projects, next steps shown") << "move-2" << "pb" << kNextSteps << true << true << true;
    // The Inbox shows neither project, so the undo must leave its model alone.
    QTest::newRow("between projects, other list shown") << "move-3" << "pb" << kInbox << false << false << false;
    QTest::newRow("onto the trash") << "trash-1" << kTrash << kTrash << true << false << true;
    // Here the source is on show: the item is back in pa after the undo and leaves it again when
    // the redo completes it.
    QTest::newRow("onto completed") << "done-1" << kCompleted << "pa" << true << true << false;
}

void tst_MainWindowNavigation::undoRedoOfMoves()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QString, shown);
    QFETCH(bool, reloads);
    QFETCH(bool, listedAfterUndo);
    QFETCH(bool, listedAfterRedo);
    window().goToProject(shown);
    ProjectModel *projects = window().projectSidePanel()->projectModel();
    // Reads the number shown beside a project in the tree. A uid without a row gives an invalid
    // index and therefore 0.
    const auto count = [projects](const QString &uid) {
        return projects->indexForUID(uid).siblingAtColumn(ProjectColumn::Count).data().toInt();
    };
    // Both numbers are taken before the drop, so the checks do not depend on how many items
    // earlier rows have moved.
    const int inA = count(QStringLiteral("pa"));
    const int inB = count(QStringLiteral("pb"));
    // Only a drop on a project changes the stored project. With the Trash or Completed as target
    // the item stays in pa, and the deletion flag or completion date tells of the move.
    const bool toProject = target == QLatin1String("pb");
    const QString movedProject = toProject ? target : QStringLiteral("pa");

    QVERIFY(dropItemOn(item, target));
    QCOMPARE(stored(item, QStringLiteral("tlprojects_uid")), movedProject);
    QCOMPARE(isDeleted(item), target == kTrash);
    QCOMPARE(isCompleted(item), target == kCompleted);
    UndoRedoObject *record = window().undoRecords().last();
    QCOMPARE(record->type(), int(UndoRedoObject::MovedToProject));
    // The window is the QObject parent of the record, so the record's life depends on neither the
    // panel nor the tree in which the drop was made.
    QCOMPARE(record->parent(), &window());

    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    // Kept only to compare addresses. It must not be used after the undo, which may have replaced
    // the model and deleted this one.
    ActionModel *before = window().actionPanel()->itemModel();
    window().undo();
    QCOMPARE(window().actionPanel()->itemModel() != before, reloads);
    // Back in its project, alive and open again, and counted there.
    QCOMPARE(stored(item, QStringLiteral("tlprojects_uid")), QStringLiteral("pa"));
    QVERIFY(!isDeleted(item));
    QVERIFY(!isCompleted(item));
    QCOMPARE(count(QStringLiteral("pa")), inA);
    QCOMPARE(count(QStringLiteral("pb")), inB);
    QCOMPARE(shownUids(window()).contains(item), listedAfterUndo);

    window().redo();
    QCOMPARE(stored(item, QStringLiteral("tlprojects_uid")), movedProject);
    QCOMPARE(isDeleted(item), target == kTrash);
    QCOMPARE(isCompleted(item), target == kCompleted);
    // pa loses one in every row. trash-1 and done-1 are still stored with pa as their project, but
    // deleted and completed items are not counted, while pb gains only when it is the target.
    QCOMPARE(count(QStringLiteral("pa")), inA - 1);
    QCOMPARE(count(QStringLiteral("pb")), toProject ? inB + 1 : inB);
    QCOMPARE(shownUids(window()).contains(item), listedAfterRedo);
    window().goToInbox();
}

// A row of many MB moves, and moves back, in the window's write queue on a
// file; the lists and counts follow once it is stored.
void tst_MainWindowNavigation::moveOfALargeRowIsWrittenLater()
{
    QFETCH_GLOBAL(int, backend);
    // Only the SQLite backend is expected to use the queue. On the others the move is written
    // directly and the done signal never comes, hence the expected count of 0 below.
    const bool sqlite = TestDatabase::backendName(backend) == QLatin1String("sqlite");
    // Connected before the drop, so that the signal of the first write cannot be missed. The count
    // is cumulative: 1 after the move and 2 after its undo.
    QSignalSpy done(QueuedItemChanges::notifier(), &QueuedItemChanges::done);
    const QString item = QStringLiteral("move-big");
    window().goToProject(QStringLiteral("pl"));
    QVERIFY(shownUids(window()).contains(item));
    ProjectModel *projects = window().projectSidePanel()->projectModel();
    const auto count = [projects](const QString &uid) {
        return projects->indexForUID(uid).siblingAtColumn(ProjectColumn::Count).data().toInt();
    };
    const int inL = count(QStringLiteral("pl"));
    const int inB = count(QStringLiteral("pb"));

    QVERIFY(dropItemOn(item, QStringLiteral("pb")));
    // The write may still be under way when the drop returns, so the stored project, the signal
    // and the count are each awaited instead of compared at once.
    QTRY_COMPARE(stored(item, QStringLiteral("tlprojects_uid")), QStringLiteral("pb"));
    QTRY_COMPARE(done.count(), sqlite ? 1 : 0);
    QTRY_COMPARE(count(QStringLiteral("pb")), inB + 1);

    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    window().undo();
    QTRY_COMPARE(stored(item, QStringLiteral("tlprojects_uid")), QStringLiteral("pl"));
    QTRY_COMPARE(done.count(), sqlite ? 2 : 0);
    QTRY_VERIFY(shownUids(window()).contains(item));
    QTRY_COMPARE(count(QStringLiteral("pb")), inB);
    QTRY_COMPARE(count(QStringLiteral("pl")), inL);
    // Checks that the long comment came through both rewrites of the row at its full length.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"),
                                 QStringLiteral("uid='move-big' and length(comment)=%1")
                                     .arg(ActionModel::kRowRewriteWaitBytes + 1024)),
             1);
    window().goToInbox();
}

void tst_MainWindowNavigation::textFieldUndoLeavesTheStacks()
{
    window().goToInbox();
    auto *field = window().actionPanel()->findChild<BWSearchField *>(QStringLiteral("searchField"));
    QVERIFY(focusOn(field));
    // Both sizes are compared again at the end: an undo inside the field must neither take a
    // record from the window nor add one.
    const int undoRecords = window().undoRecords().size();
    const int redoRecords = window().redoRecords().size();
    // The text is typed because setText() clears the undo history of a line edit. The two letters
    // typed in a row form one step, so a single undo empties the field.
    QTest::keyClicks(field, QStringLiteral("xy"));
    window().undo();
    QCOMPARE(field->text(), QString());
    window().redo();
    QCOMPARE(field->text(), QStringLiteral("xy"));
    QCOMPARE(window().undoRecords().size(), undoRecords);
    QCOMPARE(window().redoRecords().size(), redoRecords);
    window().actionPanel()->resetSearch(true);
}

void tst_MainWindowNavigation::recordsOfDashboardTilesOutliveTheTiles()
{
    window().goToProjectDashboard();
    TLProjectDashboardWidget *dashboard = window().actionPanel()->dashboard();
    TLActionTreeWidget *tileTree = nullptr;
    // Looks for the tile that lists tile-1. Tiles without a model or without rows are passed over
    // before the model is asked; when no tile has the item, tileTree stays null and the check
    // after the loop fails.
    for (TLProjectDashboardTile *tile : dashboard->tileList()) {
        if (tile->actionTree()->model() && tile->actionTree()->model()->rowCount() > 0
            && qobject_cast<ActionModel *>(tile->actionTree()->model())->indexForUID(QStringLiteral("tile-1")).isValid())
            tileTree = tile->actionTree();
    }
    QVERIFY(tileTree);
    // Becomes null when the tree is deleted, which lets the test see the deletion without touching
    // the tree.
    QPointer<TLActionTreeWidget> tileTreeGuard(tileTree);
    auto *tileModel = qobject_cast<ActionModel *>(tileTree->model());
    QVERIFY(focusOn(tileTree));
    tileTree->setCurrentIndex(tileModel->indexForUID(QStringLiteral("tile-1")));
    tileTree->toggleCompletedForIndex(tileTree->currentIndex());
    QVERIFY(isCompleted(QStringLiteral("tile-1")));
    // Guarded like the tree. Were the record owned by the tile's tree, it would be deleted with it
    // and this pointer would be null after the undo.
    QPointer<UndoRedoObject> record = window().undoRecords().last();
    QCOMPARE(record->uid(), QStringLiteral("tile-1"));

    // Undo rebuilds the tiles; the tile's tree goes, the record stays.
    window().undo();
    QVERIFY(!isCompleted(QStringLiteral("tile-1")));
    // Awaited, since the old tiles may be deleted only when control returns to the event loop.
    QTRY_VERIFY(!tileTreeGuard);
    QVERIFY(record);
    // The very same object has changed stacks; undo does not make a new record for the redo.
    QCOMPARE(window().redoRecords().last(), record.data());

    // The focus is on a tree again (a tile of the rebuilt dashboard).
    TLActionTreeWidget *newTree = dashboard->tileList().first()->actionTree();
    QVERIFY(focusOn(newTree));
    window().redo();
    QVERIFY(isCompleted(QStringLiteral("tile-1")));
    QCOMPARE(window().undoRecords().last(), record.data());
    window().goToInbox();
}

void tst_MainWindowNavigation::undoRedoKeepsSubtasks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    // The moved item and its subtasks as "uid=parent" once the move is
    // undone or redone: the moved item is a top-level item of its list.
    QTest::addColumn<QStringList>("family");

    QTest::newRow("item with a subtask of a subtask onto another project")
        << "tree-p" << "pu" << QStringList{ "tree-p=<null>", "tree-s1=tree-p", "tree-s11=tree-s1" };
    // mid-s1 starts below mid-p but becomes a top-level item with the move and remains one after
    // the undo. That is why one expected list serves for every stage.
    QTest::newRow("subtask with its own subtask onto another project")
        << "mid-s1" << "pu" << QStringList{ "mid-s1=<null>", "mid-s11=mid-s1" };
    QTest::newRow("subtask onto its own project")
        << "in-s1" << "pt" << QStringList{ "in-s1=<null>", "in-s11=in-s1" };
}

// A move undone and redone in one step each; the subtasks keep their
// places below the moved item all the way.
void tst_MainWindowNavigation::undoRedoKeepsSubtasks()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QStringList, family);
    // Builds the actual family in the form of the expected one, so that one comparison covers
    // project and parents. From "tree-s1=tree-p" the part before "=" gives the uid to look up. A
    // member in the wrong project ends the walk with a single entry such as "tree-s1 not in pu",
    // which cannot match and names the culprit.
    const auto familyIn = [&family](const QString &project) {
        QStringList out;
        for (const QString &member : family) {
            const QString uid = member.section(QLatin1Char('='), 0, 0);
            if (stored(uid, QStringLiteral("tlprojects_uid")) != project)
                return QStringList{ uid + QStringLiteral(" not in ") + project };
            out << uid + QLatin1Char('=') + stored(uid, QStringLiteral("super_uid"));
        }
        return out;
    };
    window().goToProject(QStringLiteral("pt"));
    const int undoBefore = window().undoRecords().size();
    const int redoBefore = window().redoRecords().size();

    QVERIFY(dropItemOn(item, target));
    QCOMPARE(familyIn(target), family);
    // Each member gets a record of its own: three for tree-p, two for mid-s1. The single undo()
    // below must nevertheless take all of them over to the redo stack together.
    QCOMPARE(window().undoRecords().size(), undoBefore + family.size());

    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    window().undo();
    QCOMPARE(familyIn(QStringLiteral("pt")), family);
    QCOMPARE(window().undoRecords().size(), undoBefore);
    QCOMPARE(window().redoRecords().size(), redoBefore + family.size());

    window().redo();
    QCOMPARE(familyIn(target), family);
    QCOMPARE(window().undoRecords().size(), undoBefore + family.size());
    QCOMPARE(window().redoRecords().size(), redoBefore);

    // Ends with the family back in pt, the list on show, so the check below sees whether the list
    // picks up the items that return.
    window().undo();
    QCOMPARE(familyIn(QStringLiteral("pt")), family);
    // The list shown takes the family back, in its tree.
    QVERIFY(shownUids(window()).contains(item));
    window().goToInbox();
}

// A step the database turns down stays on its stack, changes nothing and
// is told to the user.
void tst_MainWindowNavigation::refusedUndoStepStaysOnItsStack()
{
    window().goToProject(QStringLiteral("pt"));
    const int redoBefore = window().redoRecords().size();
    QVERIFY(dropItemOn(QStringLiteral("all-p"), QStringLiteral("pu")));
    // A copy of the list of pointers, taken after the drop. Comparing it later shows that the same
    // records are still there in the same order, not only as many.
    const QList<UndoRedoObject *> undoRecords = window().undoRecords();
    // The deepest subtask is the one refused, so the changes to all-p and all-s1 have to be taken
    // back when its update fails.
    QVERIFY(ItemFixture::refuseUpdatesOf(QStringLiteral("all-s11")));
    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    {
        // The watch has to exist before undo(), because it answers the message box that opens
        // during the call. The block ends it before another watch is made.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        window().undo();
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().first().text, QStringLiteral("The change could not be undone."));
    }
    // Lifted before the comparisons, because a failing one leaves the function and would leave the
    // refusal in place for later tests.
    QVERIFY(ItemFixture::stopRefusing(QStringLiteral("tlitems")));
    QCOMPARE(window().undoRecords(), undoRecords);
    QCOMPARE(window().redoRecords().size(), redoBefore);
    // Neither the item nor the subtask before the refused one went back.
    for (const QString &uid : { QStringLiteral("all-p"), QStringLiteral("all-s1"), QStringLiteral("all-s11") })
        QCOMPARE(stored(uid, QStringLiteral("tlprojects_uid")), QStringLiteral("pu"));
    QCOMPARE(stored(QStringLiteral("all-s1"), QStringLiteral("super_uid")), QStringLiteral("all-p"));
    // Refused no longer, the same step goes through.
    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    window().undo();
    QCOMPARE(stored(QStringLiteral("all-p"), QStringLiteral("tlprojects_uid")), QStringLiteral("pt"));
    QCOMPARE(stored(QStringLiteral("all-s11"), QStringLiteral("tlprojects_uid")), QStringLiteral("pt"));
    // One record each for all-p, all-s1 and all-s11. The refused attempt has added none.
    QCOMPARE(window().redoRecords().size(), redoBefore + 3);

    // An item of no list cannot go back to it: the model refuses the move.
    QVERIFY(dropItemOn(QStringLiteral("no-list"), QStringLiteral("pu")));
    // Remembered to show afterwards that the refused step is still the newest on its stack. The
    // redo stack keeps the three records from the step before.
    UndoRedoObject *record = window().undoRecords().last();
    QCOMPARE(record->oldValue().toString(), QString());
    QVERIFY(focusOn(window().projectSidePanel()->projectTree()));
    {
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        window().undo();
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().first().parent.data(), &window());
    }
    QCOMPARE(stored(QStringLiteral("no-list"), QStringLiteral("tlprojects_uid")), QStringLiteral("pu"));
    QCOMPARE(window().undoRecords().last(), record);
    QCOMPARE(window().redoRecords().size(), redoBefore + 3);
    window().goToInbox();
}

void tst_MainWindowNavigation::refusedDeletionOrCompletionStepStaysOnItsStack_data()
{
    // Every row has an item of its own, since the refused step leaves the item deleted, completed
    // or restored as it was.
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("change"); // "delete", "complete", or a drop on the "Trash"
    QTest::addColumn<bool>("redo");
    QTest::newRow("undo of a deletion") << "ref-1" << "delete" << false;
    QTest::newRow("redo of a deletion") << "ref-2" << "delete" << true;
    QTest::newRow("undo of a completion") << "ref-3" << "complete" << false;
    QTest::newRow("redo of a completion") << "ref-4" << "complete" << true;
    QTest::newRow("undo of a drop on the Trash") << "ref-5" << "Trash" << false;
}

// A deletion or completion the database will not take back (or make
// again) stays on its stack, changes nothing and is told to the user, as
// a move is; so is the undo of a drop on the Trash whose restoring the
// database refuses after the move back went through.
void tst_MainWindowNavigation::refusedDeletionOrCompletionStepStaysOnItsStack()
{
    QFETCH(QString, uid);
    QFETCH(QString, change);
    QFETCH(bool, redo);
    window().goToInbox();
    TLActionTreeWidget *tree = window().actionPanel()->actionTree();
    QVERIFY(focusOn(tree));
    if (change == QLatin1String("Trash")) {
        QVERIFY(dropItemOn(uid, kTrash));
    } else {
        QVERIFY(selectItem(window(), uid));
        if (change == QLatin1String("delete"))
            window().deleteItem();
        else
            tree->toggleCompletedForIndex(tree->currentIndex());
    }
    QVERIFY(isDeleted(uid) || isCompleted(uid));
    // To refuse a redo the change must first be undone while updates still pass; only then does
    // its record wait on the redo stack.
    if (redo) {
        QVERIFY(focusOn(tree));
        window().undo();
        QVERIFY(!isDeleted(uid) && !isCompleted(uid));
    }
    // Both fields in one text, for example "1<null>" for an item that is deleted and not
    // completed. It is compared after the refusal to show that neither of them changed.
    const QString state = stored(uid, QStringLiteral("deleted_flag")) + stored(uid, QStringLiteral("completed_dt"));
    const QList<UndoRedoObject *> undoRecords = window().undoRecords();
    const QList<UndoRedoObject *> redoRecords = window().redoRecords();
    // A row that failed before may have left its refusal behind.
    QVERIFY(ItemFixture::stopRefusing(QStringLiteral("tlitems")));
    // The undo of a Trash drop first moves the item and then clears its flag. The condition lets
    // the move pass, as the flag is still set in that update, and stops the one that clears it.
    // The other changes are refused by turning down every update of the item.
    QVERIFY(change == QLatin1String("Trash")
                ? TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlitems"),
                                       QStringLiteral("old.uid = '%1' and new.deleted_flag is null").arg(uid))
                : ItemFixture::refuseUpdatesOf(uid));
    QVERIFY(focusOn(tree));
    {
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        redo ? window().redo() : window().undo();
        QVERIFY(boxes.waitForBoxes(1));
    }
    QVERIFY(ItemFixture::stopRefusing(QStringLiteral("tlitems")));
    QCOMPARE(stored(uid, QStringLiteral("deleted_flag")) + stored(uid, QStringLiteral("completed_dt")), state);
    QCOMPARE(window().undoRecords(), undoRecords);
    QCOMPARE(window().redoRecords(), redoRecords);
}

void tst_MainWindowNavigation::quickItemDrops_data()
{
    QTest::addColumn<QString>("item");
    // The levels of the panel and of the project model are set apart on purpose: the first two
    // rows contradict each other unless the panel's level decides. The item at level 3 moves with
    // the panel at 3 and the model at 0, and stays with the panel at 0 and the model at 5.
    QTest::addColumn<int>("panelLevel");
    QTest::addColumn<int>("projectModelLevel");
    QTest::addColumn<QString>("refusedUid"); // updates of this item fail
    QTest::addColumn<bool>("moved");

    // The item panel keeps the level the user unlocked; the project model
    // starts again at 0 after a change of database.
    QTest::newRow("shown at the level unlocked") << "qd-locked" << 3 << 0 << "" << true;
    QTest::newRow("hidden at the item panel's level") << "qd-hidden" << 0 << 5 << "" << false;
    // Has to leave qd-p and its subtasks in pt, because the row after it starts from there with
    // the same item.
    QTest::newRow("subtask refused by the database") << "qd-p" << 0 << 0 << "qd-s11" << false;
    QTest::newRow("item and subtasks") << "qd-p" << 0 << 0 << "" << true;
}

// A drop on the review-today zone files the item and its subtasks in the
// Inbox with a review date, all of it or nothing.
void tst_MainWindowNavigation::quickItemDrops()
{
    QFETCH(QString, item);
    QFETCH(int, panelLevel);
    QFETCH(int, projectModelLevel);
    QFETCH(QString, refusedUid);
    QFETCH(bool, moved);
    window().goToProject(QStringLiteral("pt"));
    window().actionPanel()->setProtectionLevel(panelLevel, true);
    window().projectSidePanel()->projectModel()->setProtectionLevel(projectModelLevel);
    if (!refusedUid.isEmpty())
        QVERIFY(ItemFixture::refuseUpdatesOf(refusedUid));
    // The uids whose project is checked. For qd-p the subtasks are included, so a partly filed
    // family fails the test.
    const QStringList family = item == QLatin1String("qd-p")
        ? QStringList{ QStringLiteral("qd-p"), QStringLiteral("qd-s1"), QStringLiteral("qd-s11") }
        : QStringList{ item };

    QMimeData data;
    data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(item));
    // Set up for every row, also where no box is expected, so that an unexpected one is answered
    // and counted instead of blocking the run.
    MessageBoxWatch boxes({ MessageBoxWatch::Accept });
    const bool accepted = quickDrop(&data, QStringLiteral("INTERNAL REVIEW TODAY"), Qt::MoveAction);
    // The refusal and both levels are put back before the first comparison. A failed QCOMPARE
    // returns at once, and the next row would otherwise start with them still in force.
    QVERIFY(ItemFixture::stopRefusing(QStringLiteral("tlitems")));
    window().actionPanel()->setProtectionLevel(0, false);
    window().projectSidePanel()->projectModel()->setProtectionLevel(0);

    QCOMPARE(accepted, moved);
    for (const QString &uid : family)
        QCOMPARE(stored(uid, QStringLiteral("tlprojects_uid")), moved ? kInbox : QStringLiteral("pt"));
    QCOMPARE(stored(item, QStringLiteral("review_dt")) != QLatin1String("<null>"), moved);
    // The subtask stays below its own parent whether the family was filed or the drop refused.
    if (family.size() > 1)
        QCOMPARE(stored(QStringLiteral("qd-s11"), QStringLiteral("super_uid")), QStringLiteral("qd-s1"));
    // Only a failure of the database is told: a hidden item is no news.
    if (!refusedUid.isEmpty()) {
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.seen().first().text, QStringLiteral("The item could not be filed in the Inbox."));
    } else {
        QCOMPARE(boxes.count(), 0);
    }
    window().goToInbox();
}

// Links the database turns down make no item: the drop is refused and no
// notice claims one was added.
void tst_MainWindowNavigation::quickLinkDropMakingNothingIsRefused()
{
    const int items = TestDatabase::count(QStringLiteral("tlitems"));
    // Counts the notices now visible as top-level windows. One from an earlier action may still be
    // up, so only the difference from noticesBefore is judged.
    const auto notices = [] {
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += qobject_cast<TLDesktopInfoViewer *>(w) && w->isVisible() ? 1 : 0;
        return shown;
    };
    const int noticesBefore = notices();
    QMimeData data;
    data.setUrls({ QUrl(QStringLiteral("https://example.org/refused")) });

    QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
    // Both zones are tried, as each has to report the refusal back to the source of the drag. The
    // watch is made anew in each round, so one box is awaited per drop.
    for (const char *zone : { "GLOBAL INBOX", "INTERNAL REVIEW TODAY" }) {
        // The user learns that the links were not stored.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        QVERIFY2(!quickDrop(&data, QLatin1String(zone), Qt::CopyAction), zone);
        QVERIFY(boxes.waitForBoxes(1));
    }
    QVERIFY(ItemFixture::stopRefusing(QStringLiteral("tlitems")));
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items);
    QCOMPARE(notices(), noticesBefore);

    // Allowed again, the same drop makes its item and says so.
    QVERIFY(quickDrop(&data, kInbox, Qt::CopyAction));
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), items + 1);
    QCOMPARE(notices(), noticesBefore + 1);
}

void tst_MainWindowNavigation::listSwitchBuildsTheListOnce_data()
{
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("shown"); // in list order; empty: not checked

    QTest::newRow("project, by name") << 4 << "ps" << QStringList{ "s-a", "s-b", "s-c" };
    QTest::newRow("next steps, by name") << 4 << kNextSteps << QStringList();
    QTest::newRow("dashboard, by name") << 4 << kDashboard << QStringList();
    // The order stored as 0 puts the flagged s-c first and then goes by falling priority: s-b with
    // 2, s-a with 1.
    QTest::newRow("project, flagged first") << 0 << "ps" << QStringList{ "s-c", "s-b", "s-a" };
}

// A list switch builds the item model once, in the stored order, and
// leaves the attachment preview without an item and the details window
// on the node.
void tst_MainWindowNavigation::listSwitchBuildsTheListOnce()
{
    QFETCH(int, sortOrder);
    QFETCH(QString, list);
    QFETCH(QStringList, shown);
    QSettings().setValue(QStringLiteral("itemSortOrder"), sortOrder);
    window().goToInbox();
    // The preview is given an item first; otherwise its being empty after the switch would prove
    // nothing.
    window().previewWindow()->loadItemFromUID(QStringLiteral("edit-dup"));
    QCOMPARE(window().previewWindow()->currentItemUID(), QStringLiteral("edit-dup"));

    // Created after the Inbox was opened, so it counts only the switch under test. Exactly one
    // signal is expected: resetting the sort order and the filters on the way must not build the
    // list again.
    QSignalSpy built(window().actionPanel(), &TLActionDockWidget::itemModelChanged);
    window().goToProject(list);
    // Removed right after the switch has read it and before any check that could leave the
    // function.
    QSettings().remove(QStringLiteral("itemSortOrder"));
    QCOMPARE(built.count(), 1);
    if (!shown.isEmpty())
        QCOMPARE(shownUids(window()), shown);
    QCOMPARE(window().previewWindow()->currentItemUID(), QString());
    // The details window must hold the index that is current in the tree, and the uid read from
    // that index must be the list asked for, so a stale but matching pair of indexes would also be
    // noticed.
    QCOMPARE(window().detailsWindow()->selectedIndex(), window().projectSidePanel()->projectTree()->currentIndex());
    QCOMPARE(window().detailsWindow()->selectedIndex().siblingAtColumn(ProjectColumn::Uid).data().toString(), list);
    window().goToInbox();
}

TESSALY_TEST_MAIN(tst_MainWindowNavigation)
#include "tst_mainwindownavigation.moc"
