/*
 * Drives the main window with synthetic mouse, drag, drop and clipboard events and compares what
 * it shows with the database. The tests that change items follow one path: recount the sidebar,
 * open a list, make the change, then wait until every checked badge equals a count taken here with
 * SQL. The drop and paste tests also compare the visible rows with the same list read anew. The
 * window and its database are kept from case to case, so a test returns to the Inbox at its end
 * and completes or deletes the items it made.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "MainWindowFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "ProjectPanelFixture.h"
#include "TLActionDetailsViewDelegate.h"
#include "TLActionDockWidget.h"
#include "TLProtectionLevelInspector.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"
#include "TLProjectDashboardWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UidDragPayload.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace MainWindowFixture;

// The sidebar after drags in it and after copies and moves of items: the
// highlighted row is the list the window shows, and every count it shows
// is the database's.

namespace {

// The same text serves as the uid of a sidebar row, as the argument of goToProject() and as the
// value currentListUID() is compared with.
const QString kInbox = QStringLiteral("GLOBAL INBOX");
const QString kFlagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
const QString kNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
const QString kEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");
const QString kDashboard = QStringLiteral("INTERNAL PROJECT DASHBOARD");
const QString kCompleted = QStringLiteral("GLOBAL COMPLETED");
const QString kTrash = QStringLiteral("GLOBAL DELETED");
// The drags offer all three actions, so the action a drop ends with comes from the widget's own
// choice and is not forced by a narrow offer.
const Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Stops at the first insert that fails. The items inbox-0 to inbox-2 belong to no case and stay in
// place, so the Inbox has rows before a case adds its own.
bool fill()
{
    using namespace ProjectFixture;
    bool ok = project(QStringLiteral("work"), QStringLiteral("Work")) && project(QStringLiteral("home"), QStringLiteral("Home"))
        && project(QStringLiteral("away"), QStringLiteral("Away")) && project(QStringLiteral("desk"), QStringLiteral("Desk"))
        && project(QStringLiteral("yard"), QStringLiteral("Yard")) && context(QStringLiteral("ctx"), QStringLiteral("Calls"))
        && context(QStringLiteral("other"), QStringLiteral("Errands"));
    for (int i = 0; ok && i < 3; ++i)
        ok = item(QStringLiteral("inbox-%1").arg(i), kInbox);
    return ok;
}

QModelIndex sidebarRow(MainWindow &window, const QString &uid)
{
    return ProjectPanelFixture::row(*window.projectSidePanel(), uid);
}

// The uids of the sidebar's current row and of its selected rows.
QStringList highlighted(MainWindow &window)
{
    TLProjectTreeWidget *tree = window.projectSidePanel()->projectTree();
    // The current row and the selection are separate states of the view and can differ, for
    // example after a press that turned into a drag, so both are reported. With only the Inbox
    // highlighted the result is "current:GLOBAL INBOX" followed by "GLOBAL INBOX".
    QStringList uids { QStringLiteral("current:") + window.projectSidePanel()->currentIndexDBID() };
    for (const QModelIndex &index : tree->selectionModel()->selectedIndexes()) {
        // The selection can hold several cells of one row; taking column 0 alone lists each row
        // once.
        if (index.column() == 0)
            uids << index.siblingAtColumn(ProjectColumn::Uid).data().toString();
    }
    return uids;
}

// A click on the sidebar's row, as the mouse gives it.
void clickRow(MainWindow &window, const QString &uid)
{
    // An item view receives its mouse events through the viewport, and the row's centre is used as
    // a point of that viewport.
    QWidget *viewport = window.projectSidePanel()->projectTree()->viewport();
    const QPoint at = ProjectPanelFixture::centreOf(*window.projectSidePanel(), uid);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Open items of a project (or the Inbox) or of a context, counted here.
int storedCount(const QString &uid, bool context)
{
    // A null deleted_flag has to be allowed for explicitly, since comparing null with 0 is not
    // true in SQL and would drop such items from the count. The leading space lets the text follow
    // "where" or "and" directly.
    const QString open = QStringLiteral(" (tl.deleted_flag=0 or tl.deleted_flag is null) and tl.completed_dt is null");
    // The context form asks whether a link exists and does not join the link table, so an item
    // linked twice to the same context still counts once. Both forms hold exactly one placeholder,
    // which is why one bound uid serves either.
    const QString statement = context
        ? QStringLiteral("select count(*) from tlitems tl where") + open
            + QStringLiteral(" and exists (select 1 from tlitemcontext ic where ic.itemuid=tl.uid and ic.contextuid=?)")
        : QStringLiteral("select count(*) from tlitems tl where tl.tlprojects_uid=? and") + open;
    // The sidebar counts at level 0: an item behind a higher level is not
    // counted.
    const QString unprotected = QStringLiteral(
        " and (tl.protectionlevel is null or tl.protectionlevel <= 0 or cast(tl.protectionlevel as varchar(10)) = '')");
    const QStringList found = TestDatabase::column(statement + unprotected, { uid });
    // Anything but a single result row gives -1, a number no real count has, so a failed query
    // turns up as a mismatch and not as an empty list.
    return found.size() == 1 ? found.first().toInt() : -1;
}

// Every counted row of the sidebar whose count is not the database's, as
// "uid shows N, stored M".
QStringList countsUnlikeTheDatabase(MainWindow &window)
{
    QStringList unlike;
    const ProjectModel *model = window.projectSidePanel()->projectModel();
    // The list is used as a stack for walking the tree without recursion. The invalid index stands
    // for the model's root, so the walk starts with the top-level rows and reaches children at any
    // depth.
    QModelIndexList pending { QModelIndex() };
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            // Queued before the type check below, so the children of a row that is itself skipped
            // are still visited.
            pending << row;
            const QString uid = row.siblingAtColumn(ProjectColumn::Uid).data().toString();
            const QString type = row.siblingAtColumn(ProjectColumn::Type).data().toString();
            if (type != ProjectNodeType::Project && type != ProjectNodeType::Context && uid != kInbox)
                continue;
            const QString shown = row.siblingAtColumn(ProjectColumn::Count).data().toString();
            const int stored = storedCount(uid, type == ProjectNodeType::Context);
            // An empty badge converts to 0 and so agrees with a stored count of 0. A badge of 3 on
            // desk with two open items stored is reported as "desk shows 3, stored 2".
            if (shown.toInt() != stored)
                unlike << QStringLiteral("%1 shows %2, stored %3").arg(uid, shown).arg(stored);
        }
    }
    return unlike;
}

// Delivers a drag to the widget as the window system does: it enters, moves
// to the point and is dropped there if the widget takes it. The drop's
// action, or IgnoreAction.
Qt::DropAction dragOnto(QWidget *viewport, const QMimeData *data, const QPoint &at,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QDragEnterEvent enter(at, kOffered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, kOffered, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &move);
    // The answer to the move decides, because it is asked for at the drop point itself. The enter
    // event is sent first since a drag begins with it, but its answer is not read.
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, kOffered, data, Qt::LeftButton, modifiers);
    // A new drop event starts with a default action worked out from the offer and the keys, so the
    // action the widget picked during the move has to be carried over by hand.
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(viewport, &drop);
    // The widget can change the action while it handles the drop, so the action is read only after
    // delivery.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The rows the window shows of its lists, sorted: the item list's top-level
// uids, or on the dashboard each tile's as "tile:uid".
QStringList shownRows(MainWindow &window)
{
    QStringList rows;
    TLActionDockWidget *panel = window.actionPanel();
    if (panel->currentListUID() == kDashboard) {
        const QStringList tileUids = panel->dashboard()->tileUidList();
        const QList<TLProjectDashboardTile *> tiles = panel->dashboard()->tileList();
        // Tiles and uids are paired by position, and the loop ends with the shorter of the two
        // lists.
        for (int t = 0; t < tiles.size() && t < tileUids.size(); ++t) {
            // The tile's uid in front keeps an item that appears in two tiles apart as two rows. A
            // tile whose tree has no model adds nothing.
            const QAbstractItemModel *model = tiles.at(t)->actionTree()->model();
            for (int r = 0; model && r < model->rowCount(); ++r)
                rows << tileUids.at(t) + QLatin1Char(':') + model->index(r, ItemColumn::Uid).data().toString();
        }
    } else {
        rows = shownUids(window);
    }
    // Sorting makes the later comparisons about content alone: two lists that differ only in the
    // order of their rows compare equal.
    rows.sort();
    return rows;
}

// What the window shows of the same lists read anew.
QStringList rowsReadAnew(MainWindow &window)
{
    // This changes the window, so a caller that wants to compare must take shownRows() beforehand.
    // Both results are gathered by the same function, so a difference means that the window had
    // not followed a change in the database.
    TLActionDockWidget *panel = window.actionPanel();
    if (panel->currentListUID() == kDashboard)
        panel->dashboard()->composeLayout();
    else
        panel->reloadWithFilterApplied(false);
    return shownRows(window);
}

// Whether one of the rows shows the item.
bool showsItem(const QStringList &rows, const QString &uid)
{
    // Accepts the bare uid of the item list and the "tile:uid" form of the dashboard. The colon
    // belongs to the compared ending, so looking for "drop-001" finds "desk:drop-001" but not
    // "desk:my-drop-001".
    return std::any_of(rows.cbegin(), rows.cend(), [&uid](const QString &row) {
        return row == uid || row.endsWith(QLatin1Char(':') + uid);
    });
}

// The items of the case: its name or a link naming it.
QStringList caseItems(const QString &name)
{
    // The name is matched as a prefix: "drop-001" also finds its subtask "drop-001-sub" and an
    // item whose url ends in "/drop-001.txt". A case name must therefore never be the beginning of
    // another case's name.
    return TestDatabase::column(QStringLiteral("select uid from tlitems where name like ? or url like ? order by uid"),
                                { name + QLatin1Char('%'), QStringLiteral("%/") + name + QLatin1Char('%') });
}

// Removes the case's items and their links, so that the lists stay short.
bool forgetCase(const QString &name)
{
    // The uids are read in full before the first delete, so the loop is not disturbed by its own
    // changes. It returns false at the first command that fails and leaves the remaining items in
    // place; having nothing to delete counts as success.
    for (const QString &uid : caseItems(name)) {
        if (!BWDBHelper::runCommand(QStringLiteral("delete from tlitemcontext where itemuid=?"), { uid })
            || !BWDBHelper::runCommand(QStringLiteral("delete from tlattachments where itemuid=?"), { uid })
            || !BWDBHelper::runCommand(QStringLiteral("delete from tlitems where uid=?"), { uid }))
            return false;
    }
    return true;
}

// A file of the case in the folder, as a file manager would offer it.
QUrl caseFile(const QTemporaryDir &folder, const QString &name)
{
    // QSaveFile gives the file its final name only in commit(), so a valid url always names a
    // completely written file. Any failure returns an empty url, which callers test with
    // isValid(). The file lasts no longer than the temporary folder, which the caller must keep
    // alive during the drop.
    QSaveFile file(folder.filePath(name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write("notes\n") < 0 || !file.commit())
        return QUrl();
    return QUrl::fromLocalFile(file.fileName());
}

// Drags the item's row out of the item list (pressed, moved past the drag
// distance) and lets the runner deliver the drop; the drag's outcome.
Qt::DropAction dragItemOut(MainWindow &window, const QString &uid, const std::function<Qt::DropAction(QDrag *)> &runner)
{
    TLActionTreeWidget *items = window.actionPanel()->actionTree();
    const QModelIndex row = window.actionPanel()->itemModel()->indexForUID(uid);
    // An item that is not in the shown list gives the same outcome as a refused drag.
    if (!row.isValid())
        return Qt::IgnoreAction;
    // The row's rectangle depends on the scroll position, so the row is brought into view before
    // it is measured.
    items->scrollTo(row);
    const QRect rect = items->visualRect(row);
    // Keeps the press inside the row whatever its size: at most 200 pixels across but 10 short of
    // the right edge, and at most 20 down. A row 30 pixels high is pressed at 15, one 60 high at
    // 20.
    const QPoint press(qMin(200, rect.right() - 10), rect.top() + qMin(20, rect.height() / 2));
    // Twice the start distance in a single step, so one motion is enough to begin the drag.
    const QPoint motion = press + QPoint(QApplication::startDragDistance() * 2, 0);
    Qt::DropAction outcome = Qt::IgnoreAction;
    // The runner is called with the drag once the motion starts it and hands its result out
    // through outcome. If no drag starts, outcome stays IgnoreAction.
    items->setDragRunner([&](QDrag *drag) { return outcome = runner(drag); });
    WidgetTestSupport::sendMouse(items->viewport(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // A motion has no button of its own; the held left button is passed as state, which is what
    // makes this a drag and not mere hovering.
    WidgetTestSupport::sendMouse(items->viewport(), QEvent::MouseMove, motion, Qt::NoButton, Qt::LeftButton);
    WidgetTestSupport::sendMouse(items->viewport(), QEvent::MouseButtonRelease, motion, Qt::LeftButton, Qt::NoButton);
    // The runner refers to local variables of this function, so it is taken off the tree before
    // they go out of scope.
    items->setDragRunner({});
    return outcome;
}

// A point of the item list below its last row.
QPoint belowTheRows(MainWindow &window)
{
    TLActionTreeWidget *items = window.actionPanel()->actionTree();
    int below = 0;
    // Walks down from the row at the top of the viewport and keeps the lowest edge seen. An empty
    // list leaves below at 0, which puts the point in the middle of the viewport.
    for (QModelIndex row = items->indexAt(QPoint(40, 1)); row.isValid(); row = items->indexBelow(row))
        below = qMax(below, items->visualRect(row).bottom() + 1);
    // Halfway between the last row and the viewport's lower edge: rows ending at 300 in a viewport
    // 700 high give 500. The point is only usable while the rows end above that edge, which is why
    // cases keep the lists short and init() asks for a tall window.
    return QPoint(40, (below + items->viewport()->height()) / 2);
}

} // namespace

// Holds one window for the whole run. The test functions are repeated for each backend row, and
// init() prepares the window for that backend before every data row, so a test can rely on
// window() but not on a database free of earlier cases' traces.
class tst_MainWindowSidebar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows added here are global data: each test function runs with each of them, and init() reads
    // the value as backend.
    void initTestCase_data() { MainWindowFixture::addBackendData(); }
    void init();
    void cleanupTestCase() { m_window.reset(); }

    void dragInTheSidebarLeavesTheShownListHighlighted_data();
    void dragInTheSidebarLeavesTheShownListHighlighted();
    void countsAfterCopiesAndMovesAreTheDatabases_data();
    void countsAfterCopiesAndMovesAreTheDatabases();
    void countsAfterALevelIsChosenInTheRowEditorAreTheDatabases_data();
    void countsAfterALevelIsChosenInTheRowEditorAreTheDatabases();
    void dropsCountAndShowEveryList_data();
    void dropsCountAndShowEveryList();
    void pastedLinksAreFiledAsDropped_data();
    void pastedLinksAreFiledAsDropped();

private:
    // Dereferences the holder without a check, so it may be used only after init() has prepared
    // the window.
    MainWindow &window() { return *m_window; }

    SharedWindow m_window;
};

void tst_MainWindowSidebar::init()
{
    QFETCH_GLOBAL(int, backend);
    QString error;
    // On failure the text filled in by prepare() is reported, and the test function is not run for
    // this data row.
    QVERIFY2(m_window.prepare(backend, fill, true, &error), qPrintable(error));
    // Room below the rows of an item list, for drops on empty space.
    if (window().height() < 900) {
        window().resize(1400, 900);
        // The window system may apply a new size later than the call, so the height is waited for
        // and not assumed.
        QTRY_VERIFY(window().height() >= 900);
    }
}

void tst_MainWindowSidebar::dragInTheSidebarLeavesTheShownListHighlighted_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target"); // "" : let go where nothing takes it
    QTest::addColumn<QString>("parent"); // the dragged project's parent afterwards
    QTest::addColumn<QString>("clicked"); // the row clicked after the drag
    // This drop changes the stored tree for good: work stays under home for the rows that follow,
    // which drag other projects.
    QTest::newRow("dropped on another project") << "work" << "home" << "home" << "away";
    QTest::newRow("let go over no row") << "desk" << "" << "<null>" << "yard";
    // A project cannot become its own parent, so its stored parent stays null, written here as
    // "<null>".
    QTest::newRow("dropped on itself") << "yard" << "yard" << "<null>" << "desk";
}

// The press makes the dragged row current; the drag is no click, and the
// row of the list shown is highlighted again, whatever the first motion
// touched; the next click selects and shows its row.
void tst_MainWindowSidebar::dragInTheSidebarLeavesTheShownListHighlighted()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, parent);
    QFETCH(QString, clicked);
    // The Inbox is the list shown during the drag, so the row that must end up highlighted is a
    // different one from the row being dragged.
    window().goToInbox();
    TLProjectDockWidget &panel = *window().projectSidePanel();
    TLProjectTreeWidget *tree = panel.projectTree();
    QWidget *viewport = tree->viewport();
    // Scrolled into view first, because the press point and the row height below are taken from
    // the visible position.
    tree->scrollTo(sidebarRow(window(), dragged));
    QCOMPARE(highlighted(window()), QStringList({ "current:" + kInbox, kInbox }));

    const QPoint press = ProjectPanelFixture::centreOf(panel, dragged);
    // The first motion already touches the row below.
    const QPoint motion = press + QPoint(0, tree->visualRect(sidebarRow(window(), dragged)).height());
    // These two checks guard the premise of the case. A motion shorter than the start distance
    // would begin no drag, and one that touched no row could not disturb the highlight.
    QVERIFY((motion - press).manhattanLength() >= QApplication::startDragDistance());
    QVERIFY(tree->indexAt(motion).isValid());
    // The release happens where the drag ended: over the target's centre if there is one,
    // otherwise still at the first motion's point.
    QPoint released = motion;
    int drags = 0;
    // Counts its calls so that the test can require exactly one drag; without that, a press and
    // release that started none might pass for the cases where the parent does not change.
    tree->setDragRunner([&](QDrag *drag) {
        ++drags;
        if (target.isEmpty())
            return Qt::IgnoreAction;
        released = ProjectPanelFixture::centreOf(panel, target);
        return dragOnto(viewport, drag->mimeData(), released);
    });
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseMove, motion, Qt::NoButton, Qt::LeftButton);
    // Qt hands the release on to the tree once the drag is over.
    WidgetTestSupport::sendMouse(viewport, QEvent::MouseButtonRelease, released, Qt::LeftButton, Qt::NoButton);
    // The runner captures locals of this test by reference and must not remain on the tree, which
    // outlives them.
    tree->setDragRunner({});
    QCOMPARE(drags, 1);
    // coalesce turns a null parent into the text "<null>", so having no parent can be compared
    // like any other value.
    QTRY_COMPARE(TestDatabase::column(QStringLiteral("select coalesce(super_uid, '<null>') from tlprojects where uid=?"),
                                      { dragged }),
                 QStringList { parent });

    QCOMPARE(window().actionPanel()->currentListUID(), kInbox);
    QCOMPARE(highlighted(window()), QStringList({ "current:" + kInbox, kInbox }));

    clickRow(window(), clicked);
    QCOMPARE(window().actionPanel()->currentListUID(), clicked);
    QCOMPARE(highlighted(window()), QStringList({ "current:" + clicked, clicked }));
    window().goToInbox();
}

void tst_MainWindowSidebar::countsAfterCopiesAndMovesAreTheDatabases_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("list"); // the item's project
    QTest::addColumn<QString>("role"); // the item's link to context ctx: "-" none, "" plain, else the role
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("made"); // items of the case's name (or link) afterwards

    // The counts include the item the case starts with: duplicating twice makes 3, one copy makes
    // 2, and a move leaves 1.
    QTest::newRow("duplicate twice, role A, context shown") << "duplicate" << "desk" << "A" << "ctx" << 3;
    QTest::newRow("duplicate twice, role A, inbox shown") << "duplicate" << kInbox << "A" << kInbox << 3;
    QTest::newRow("duplicate twice, role R, flagged shown") << "duplicate" << "desk" << "R" << kFlagged << 3;
    QTest::newRow("duplicate twice, plain, context shown") << "duplicate" << kInbox << "" << "ctx" << 3;
    QTest::newRow("alt copy, role A, context shown") << "copy" << kInbox << "A" << "ctx" << 2;
    QTest::newRow("alt copy, plain, context shown") << "copy" << "desk" << "" << "ctx" << 2;
    QTest::newRow("alt copy, no context, flagged shown") << "copy" << kInbox << "-" << kFlagged << 2;
    // A link case also stores an item of the case's name beforehand. The expected 1 holds because
    // these cases count by url, which only the item made from the link is expected to carry.
    QTest::newRow("link dropped on a context's list") << "link" << "desk" << "-" << "ctx" << 1;
    QTest::newRow("link dropped on the flagged list") << "link" << "desk" << "-" << kFlagged << 1;
    QTest::newRow("moved from a context's list to a project") << "move" << "desk" << "C" << "ctx" << 1;
    QTest::newRow("moved from the flagged list to a project") << "move" << kInbox << "-" << kFlagged << 1;
}

void tst_MainWindowSidebar::countsAfterCopiesAndMovesAreTheDatabases()
{
    QFETCH(QString, change);
    QFETCH(QString, list);
    QFETCH(QString, role);
    QFETCH(QString, shown);
    QFETCH(int, made);
    // An item of the case's own (flagged where the Flagged list shows),
    // linked to the context as the case says.
    static int serial = 0;
    // The counter is static, so names stay unique over all data rows and backends of the run. That
    // matters because items of earlier cases remain in the table, merely completed.
    const QString name = QStringLiteral("case-%1").arg(++serial);
    const QString link = QStringLiteral("https://example.org/") + name;
    // The name is used as the item's uid too, which lets the steps below find the item in the
    // model by name. Copies share the name, so it is the name that is counted at the end.
    QVERIFY(ProjectFixture::item(name, list, { { QStringLiteral("flagged"), shown == kFlagged ? 1 : 0 } }));
    // "-" means no link at all, while an empty role still makes a link, one with an empty type.
    if (role != QLatin1String("-")) {
        QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                       { { QStringLiteral("uid"), name + QStringLiteral("-link") },
                                         { QStringLiteral("itemuid"), name },
                                         { QStringLiteral("contextuid"), QStringLiteral("ctx") },
                                         { QStringLiteral("type"), role } }));
    }
    ProjectModel *projects = window().projectSidePanel()->projectModel();
    // The item and its link were written straight to the database, which the sidebar's model has
    // not noticed. Without this recount the comparison below would fail before the case has
    // changed anything.
    projects->recountAllItems();
    QCOMPARE(countsUnlikeTheDatabase(window()), QStringList());
    // Despite its name the call is used here with contexts and the Flagged list as well as with
    // projects.
    window().goToProject(shown);
    QCOMPARE(window().actionPanel()->currentListUID(), shown);
    TLActionTreeWidget *items = window().actionPanel()->actionTree();
    ActionModel *model = window().actionPanel()->itemModel();
    QWidget *viewport = items->viewport();
    // Below every row of the list.
    int below = 0;
    for (QModelIndex row = items->indexAt(QPoint(40, 1)); row.isValid(); row = items->indexBelow(row))
        below = qMax(below, items->visualRect(row).bottom() + 1);
    // Worked out before the change and used as the drop point: with rows ending at 300 in a
    // viewport 700 high, y is 500.
    const QPoint empty(40, (below + viewport->height()) / 2);
    const QString space = QStringLiteral("rows end at %1 of %2").arg(below).arg(viewport->height());

    if (change == QLatin1String("duplicate")) {
        const QModelIndex row = model->indexForUID(name);
        QVERIFY(row.isValid());
        // duplicate() takes no argument that names an item, so the row has to be made current
        // before it is called.
        items->setCurrentIndex(row);
        window().duplicate();
        window().duplicate();
    } else if (change == QLatin1String("copy")) {
        QVERIFY(model->indexForUID(name).isValid());
        // The point must be visible and on no row, otherwise the drop would reach an item and not
        // the list. A failure prints where the rows ended.
        QVERIFY2(below < viewport->height() && !items->indexAt(empty).isValid(), qPrintable(space));
        QMimeData data;
        data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(name));
        // The copy depends on the Alt key: the data carries only the item's uid and the offer
        // includes a move as well, so the action returned is what shows that the key was heeded.
        QCOMPARE(dragOnto(viewport, &data, empty, Qt::AltModifier), Qt::CopyAction);
    } else if (change == QLatin1String("link")) {
        QMimeData data;
        // The url identifies the new item when it is counted below; the case's name travels beside
        // it as plain text.
        data.setUrls({ QUrl(link) });
        data.setText(name);
        QVERIFY2(below < viewport->height() && !items->indexAt(empty).isValid(), qPrintable(space));
        QCOMPARE(dragOnto(viewport, &data, empty), Qt::CopyAction);
    } else if (change == QLatin1String("move")) {
        QMimeData data;
        data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(name));
        TLProjectDockWidget &panel = *window().projectSidePanel();
        // The target row must be in view before its centre is asked for, since the drop is
        // delivered at that point.
        panel.projectTree()->scrollTo(sidebarRow(window(), QStringLiteral("away")));
        QVERIFY(ProjectPanelFixture::drop(panel, &data, ProjectPanelFixture::centreOf(panel, QStringLiteral("away")),
                                          Qt::MoveAction)
                    .accepted);
        // A move keeps the item's uid, so the same uid must now be stored under the project away.
        QTRY_COMPARE(TestDatabase::column(QStringLiteral("select tlprojects_uid from tlitems where uid=?"), { name }),
                     QStringList { QStringLiteral("away") });
    }
    if (change == QLatin1String("link")) {
        // Counting by name would also find the item stored at the start of the case, so the link
        // is looked up by its url.
        QTRY_COMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("url=?"), { link }), made);
    } else {
        QTRY_COMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name=?"), { name }), made);
    }
    // Checked after the stored items have been counted, so the badges are compared with the
    // finished change. They are polled because the sidebar may catch up a little later than the
    // database.
    QTRY_COMPARE(countsUnlikeTheDatabase(window()), QStringList());
    // The case's items leave the open lists, which stay short.
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set completed_dt=?, flagged=0 where name=? or url=?"),
                                   { QStringLiteral("2025-01-01 10:00:00 +0000"), name, link }));
    window().goToInbox();
}

void tst_MainWindowSidebar::countsAfterALevelIsChosenInTheRowEditorAreTheDatabases_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("shown");
    // Chooses how the editor is ended: by a mouse click on empty space, or by a direct call of
    // prepareModelChange().
    QTest::addColumn<bool>("clickBelow");
    QTest::newRow("project shown, role R, committed for a change of list") << "R" << "desk" << false;
    QTest::newRow("context shown, plain link, committed for a change of list") << "" << "ctx" << false;
    QTest::newRow("project shown, role R, click below the rows") << "R" << "desk" << true;
    QTest::newRow("context shown, role C, click below the rows") << "C" << "ctx" << true;
}

// A level chosen with the row editor's picker is written when the editor
// commits: the item leaves the counts at level 0 then, in the shown list
// and in every list it counts in.
void tst_MainWindowSidebar::countsAfterALevelIsChosenInTheRowEditorAreTheDatabases()
{
    QFETCH(QString, role);
    QFETCH(QString, shown);
    QFETCH(bool, clickBelow);
    static int serial = 0;
    const QString name = QStringLiteral("level-%1").arg(++serial);
    // The item lies in desk and is linked to ctx, so it counts in two rows of the sidebar. Both
    // have to drop it once its level is above 0, whichever of the two lists is shown.
    QVERIFY(ProjectFixture::item(name, QStringLiteral("desk")));
    QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                   { { QStringLiteral("uid"), name + QStringLiteral("-link") },
                                     { QStringLiteral("itemuid"), name },
                                     { QStringLiteral("contextuid"), QStringLiteral("ctx") },
                                     { QStringLiteral("type"), role } }));
    window().projectSidePanel()->projectModel()->recountAllItems();
    QCOMPARE(countsUnlikeTheDatabase(window()), QStringList());
    window().goToProject(shown);
    QCOMPARE(window().actionPanel()->currentListUID(), shown);
    TLActionTreeWidget *items = window().actionPanel()->actionTree();
    const QModelIndex row = window().actionPanel()->itemModel()->indexForUID(name);
    QVERIFY(row.isValid());
    items->edit(row);
    // The editor may open only after pending events have run, so its state is polled before the
    // picker is used.
    QTRY_VERIFY(items->isEditingRow());
    // The picker is reached through the view's delegate, so the delegate must really be of this
    // type before the level can be set.
    auto *delegate = qobject_cast<TLActionDetailsViewDelegate *>(items->itemDelegate());
    QVERIFY(delegate);
    // What the picker's view calls when a level is clicked.
    delegate->protectionLevelPicker()->protectionLevelSelected(2);
    if (clickBelow) {
        // The click that ends the editor also takes the row's selection.
        int below = 0;
        for (QModelIndex at = items->indexAt(QPoint(40, 1)); at.isValid(); at = items->indexBelow(at))
            below = qMax(below, items->visualRect(at).bottom() + 1);
        const QPoint empty(40, (below + items->viewport()->height()) / 2);
        // If the rows filled the viewport, the click would hit another item and the case would no
        // longer test a click on empty space.
        QVERIFY(!items->indexAt(empty).isValid());
        WidgetTestSupport::sendMouse(items->viewport(), QEvent::MouseButtonPress, empty, Qt::LeftButton,
                                     Qt::LeftButton);
        WidgetTestSupport::sendMouse(items->viewport(), QEvent::MouseButtonRelease, empty, Qt::LeftButton,
                                     Qt::NoButton);
        QTRY_VERIFY(!items->isEditingRow());
    } else {
        // Ends the editor without any mouse event, so the row's selection is not touched by a
        // click in this variant.
        items->prepareModelChange();
    }
    // The stored level is waited for before the counts are compared. Until it is written, the
    // sidebar and the database would both still count the item and agree, so the comparison alone
    // could pass too early.
    QTRY_COMPARE(TestDatabase::column(QStringLiteral("select protectionlevel from tlitems where uid=?"), { name }),
                 QStringList { QStringLiteral("2") });
    QTRY_COMPARE(countsUnlikeTheDatabase(window()), QStringList());
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set completed_dt=? where name=?"),
                                   { QStringLiteral("2025-01-01 10:00:00 +0000"), name }));
    window().goToInbox();
}

void tst_MainWindowSidebar::dropsCountAndShowEveryList_data()
{
    QTest::addColumn<QString>("dragged"); // "link": a file from another program; "item": out of the shown list
    // The dragged item: its project, then "+context" (linked to ctx),
    // "+subtask" (one, linked to the context other), "+flagged", "+deleted",
    // "+completed".
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target"); // a sidebar row, or "quick:" and a zone of the quick drop window
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("shows"); // the shown list holds the item afterwards

    // A file dropped on a context is expected in the Inbox as well as in that context's list, but
    // neither in another context's list nor in Flagged. The four rows with these lists shown check
    // both sides of that.
    QTest::newRow("link on a context, Inbox shown") << "link" << "" << "ctx" << kInbox << true << true;
    QTest::newRow("link on a context, its list shown") << "link" << "" << "ctx" << "ctx" << true << true;
    QTest::newRow("link on a context, another context shown") << "link" << "" << "ctx" << "other" << true << false;
    QTest::newRow("link on a context, Flagged shown") << "link" << "" << "ctx" << kFlagged << true << false;
    QTest::newRow("link on a context, dashboard shown") << "link" << "" << "ctx" << kDashboard << true << true;
    QTest::newRow("link on the Inbox, its list shown") << "link" << "" << kInbox << kInbox << true << true;
    QTest::newRow("link on the Inbox, Everything shown") << "link" << "" << kInbox << kEverything << true << true;
    // A file dropped on a project goes into that project and not into the Inbox, and Everything
    // shows it too.
    QTest::newRow("link on a project, its list shown") << "link" << "" << "desk" << "desk" << true << true;
    QTest::newRow("link on a project, Inbox shown") << "link" << "" << "desk" << kInbox << true << false;
    QTest::newRow("link on a project, Everything shown") << "link" << "" << "desk" << kEverything << true << true;
    // These rows refuse the link. No item is made then, so the last column has nothing to apply to
    // and is not checked.
    QTest::newRow("link on Completed") << "link" << "" << kCompleted << kInbox << false << false;
    QTest::newRow("link on the Trash") << "link" << "" << kTrash << "ctx" << false << false;
    QTest::newRow("link on Review Everything") << "link" << "" << kEverything << kEverything << false << false;
    QTest::newRow("link on the dashboard") << "link" << "" << kDashboard << kInbox << false << false;

    // Changing the project leaves the context link alone, so the item is expected to stay in the
    // context's list.
    QTest::newRow("item of a context's list onto a project") << "item" << "desk+context" << "away" << "ctx" << true
                                                              << true;
    QTest::newRow("item of a context's list onto the Trash") << "item" << "desk+context" << kTrash << "ctx" << true
                                                              << false;
    // The subtask is linked to a different context from its parent, so completing the parent also
    // puts the badge of a third row to the test.
    QTest::newRow("item with a subtask onto Completed") << "item" << "desk+context+subtask" << kCompleted << "desk"
                                                         << true << false;
    QTest::newRow("item of the Inbox onto a project") << "item" << kInbox + "+context" << "desk" << kInbox << true
                                                       << false;
    QTest::newRow("item of Everything onto the Trash") << "item" << kInbox + "+context" << kTrash << kEverything
                                                        << true << false;
    QTest::newRow("item of Everything onto the Inbox") << "item" << "desk" << kInbox << kEverything << true << true;
    QTest::newRow("item of Flagged onto Completed") << "item" << "desk+context+flagged" << kCompleted << kFlagged
                                                     << true << false;
    QTest::newRow("item of the Trash onto a project") << "item" << "desk+context+deleted" << "away" << kTrash << true
                                                       << false;
    QTest::newRow("item of Completed onto the Inbox") << "item" << "desk+context+completed" << kInbox << kCompleted
                                                       << true << false;
    // Neither a context nor Flagged takes a dragged item. The refused item stays where it was,
    // which is why it must still be shown although the drop is not accepted.
    QTest::newRow("item onto a context") << "item" << kInbox + "+context" << "other" << kInbox << false << true;
    QTest::newRow("item onto Review Flagged") << "item" << kInbox << kFlagged << kInbox << false << true;

    // The "quick:" prefix makes the test hand the drop to the window itself and not to the
    // sidebar; the text after it names the zone.
    const QString quickInbox = QStringLiteral("quick:") + kInbox;
    QTest::newRow("link on the quick Inbox zone, Everything shown") << "link" << "" << quickInbox << kEverything
                                                                    << true << true;
    QTest::newRow("link on the quick Inbox zone, dashboard shown") << "link" << "" << quickInbox << kDashboard << true
                                                                   << true;
    QTest::newRow("link on the quick Today zone, Next Steps shown")
        << "link" << "" << "quick:INTERNAL REVIEW TODAY" << kNextSteps << true << true;
    QTest::newRow("item of a context's list on the quick Inbox zone") << "item" << "desk+context" << quickInbox
                                                                      << "ctx" << true << true;
    QTest::newRow("item of Everything on the quick Inbox zone") << "item" << "desk+context" << quickInbox
                                                                << kEverything << true << true;
}

// Whatever is dropped on whichever row of the sidebar (or on the quick drop
// window), every badge is the database's count, and the list shown (or the
// dashboard's tiles) shows what reading it anew shows.
void tst_MainWindowSidebar::dropsCountAndShowEveryList()
{
    QFETCH(QString, dragged);
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QString, shown);
    QFETCH(bool, accepted);
    QFETCH(bool, shows);
    static int serial = 0;
    // Padding with zeros turns 7 into "drop-007". Since caseItems() matches by prefix, an unpadded
    // "drop-1" would also find "drop-12", and forgetCase() would delete another case's items.
    const QString name = QStringLiteral("drop-%1").arg(++serial, 3, 10, QLatin1Char('0'));
    // The folder and its files are removed when this object is destroyed, so it is declared for
    // the whole test and outlasts the drop and the reloads.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString uid;
    if (dragged == QLatin1String("item")) {
        // The first part is the project and the rest are flags in any order:
        // "desk+context+subtask" gives an item in desk, linked to ctx, with one subtask.
        const QStringList spec = item.split(QLatin1Char('+'));
        QList<QPair<QString, QVariant>> fields;
        if (spec.contains(QLatin1String("flagged")))
            fields << qMakePair(QStringLiteral("flagged"), QVariant(1));
        if (spec.contains(QLatin1String("deleted")))
            fields << qMakePair(QStringLiteral("deleted_flag"), QVariant(1));
        if (spec.contains(QLatin1String("completed")))
            fields << qMakePair(QStringLiteral("completed_dt"), QVariant(QStringLiteral("2025-01-01 10:00:00 +0000")));
        uid = name;
        QVERIFY(ProjectFixture::item(uid, spec.first(), fields));
        if (spec.contains(QLatin1String("context")))
            QVERIFY(ProjectFixture::link(uid, QStringLiteral("ctx")));
        if (spec.contains(QLatin1String("subtask"))) {
            // The subtask's uid begins with the case's name, so forgetCase() removes it together
            // with its parent.
            QVERIFY(ProjectFixture::item(name + QStringLiteral("-sub"), spec.first(),
                                         { { QStringLiteral("super_uid"), uid } }));
            QVERIFY(ProjectFixture::link(name + QStringLiteral("-sub"), QStringLiteral("other")));
        }
    }
    window().projectSidePanel()->projectModel()->recountAllItems();
    QCOMPARE(countsUnlikeTheDatabase(window()), QStringList());
    window().goToProject(shown);
    QCOMPARE(window().actionPanel()->currentListUID(), shown);

    // The quick drop window hands its drops over as they come.
    const QString zone = target.startsWith(QLatin1String("quick:")) ? target.mid(6) : QString();
    TLProjectDockWidget &panel = *window().projectSidePanel();
    // Both kinds of drag end here: a link is handed over directly, an item from within the drag's
    // runner. Either way the result is the action taken, or IgnoreAction for a refusal.
    const auto deliver = [&](const QMimeData *data) {
        if (!zone.isEmpty()) {
            QDropEvent drop(QPointF(5, 5), kOffered, data, Qt::LeftButton, Qt::NoModifier);
            // With the flag cleared beforehand, an accepted event afterwards can only be the work
            // of addNewDropItem().
            drop.setAccepted(false);
            window().addNewDropItem(&drop, zone);
            return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        }
        // Scrolling comes first, because the centre of the target row is only meaningful once the
        // row is in view.
        panel.projectTree()->scrollTo(sidebarRow(window(), target));
        return dragOnto(panel.projectTree()->viewport(), data, ProjectPanelFixture::centreOf(panel, target));
    };
    Qt::DropAction outcome = Qt::IgnoreAction;
    if (dragged == QLatin1String("link")) {
        QMimeData data;
        const QUrl file = caseFile(folder, name);
        QVERIFY(file.isValid());
        data.setUrls({ file });
        outcome = deliver(&data);
        const QStringList made = caseItems(name);
        // A refused link must not leave an item behind, and an accepted one must make exactly one.
        // The item is found through its url, which ends in the name of the case's file.
        QCOMPARE(made.size(), accepted ? 1 : 0);
        // With nothing made, value(0) gives an empty string, which switches off the check for the
        // item's row further down.
        uid = made.value(0);
    } else {
        // The drag starts at the item's row in the list shown, so each item case needs a list that
        // holds its item at the start.
        outcome = dragItemOut(window(), uid, [&](QDrag *drag) { return deliver(drag->mimeData()); });
    }
    QCOMPARE(outcome != Qt::IgnoreAction, accepted);

    QTRY_COMPARE(countsUnlikeTheDatabase(window()), QStringList());
    if (!uid.isEmpty())
        QTRY_COMPARE(showsItem(shownRows(window()), uid), shows);
    // Kept in a local before the comparison, because rowsReadAnew() reloads the very list these
    // rows describe.
    const QStringList rows = shownRows(window());
    QCOMPARE(rows, rowsReadAnew(window()));
    // Deletes past the model, so the badges and the open list still reflect the case until the
    // next one recounts and opens its list.
    QVERIFY(forgetCase(name));
    window().goToInbox();
}

void tst_MainWindowSidebar::pastedLinksAreFiledAsDropped_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sidebarFocused"); // else the item list
    QTest::newRow("Inbox, item list focused") << kInbox << false;
    QTest::newRow("context, item list focused") << "ctx" << false;
    QTest::newRow("project, item list focused") << "desk" << false;
    QTest::newRow("Flagged, item list focused") << kFlagged << false;
    QTest::newRow("Everything, item list focused") << kEverything << false;
    // Here the focus is outside the item list, yet the links must be filed in the list shown just
    // as in the other rows.
    QTest::newRow("context, sidebar focused") << "ctx" << true;
}

// Paste with links on the clipboard makes what a drop of the same links
// below the list's rows makes, counted and shown alike; with an empty link
// list it is off and makes nothing.
void tst_MainWindowSidebar::pastedLinksAreFiledAsDropped()
{
    QFETCH(QString, shown);
    QFETCH(bool, sidebarFocused);
    static int serial = 0;
    const QString name = QStringLiteral("paste-%1").arg(++serial, 3, 10, QLatin1Char('0'));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The two files differ in name so that each resulting item can be found by its own url. Their
    // title comes from the same text, so everything else about the two items can be compared for
    // equality.
    const QUrl pasted = caseFile(folder, name + QStringLiteral("-pasted"));
    const QUrl dropped = caseFile(folder, name + QStringLiteral("-dropped"));
    QVERIFY(pasted.isValid() && dropped.isValid());
    window().projectSidePanel()->projectModel()->recountAllItems();
    window().goToProject(shown);
    QCOMPARE(window().actionPanel()->currentListUID(), shown);
    // The two trees are of different classes, so one is cast to QWidget to give both branches a
    // common type.
    QWidget *focus = sidebarFocused ? static_cast<QWidget *>(window().projectSidePanel()->projectTree())
                                    : window().actionPanel()->actionTree();
    // A widget gets the application's focus only within the active window, so the window is
    // activated first and the focus is then waited for.
    QApplication::setActiveWindow(&window());
    focus->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), focus);

    // The title comes from the text beside the links, as in a drop.
    auto *clipboard = new QMimeData;
    clipboard->setUrls({ pasted });
    clipboard->setText(name + QStringLiteral(" notes\n"));
    // The clipboard takes ownership of the data, which is why it is allocated with new and not
    // deleted here. The drop below only lends its data for the length of the call and can keep it
    // on the stack.
    QApplication::clipboard()->setMimeData(clipboard);
    // Brings the state of the Edit commands up to date with the new clipboard before it is read.
    // The call by name reaches the slot even if it is not public, and returns false if there is
    // none.
    QVERIFY(QMetaObject::invokeMethod(&window(), "updateMenuEdit"));
    QAction *paste = window().command(QStringLiteral("&Paste"));
    // Triggering a disabled action does nothing, so a disabled Paste is reported here and not as a
    // timeout while waiting for the item.
    QVERIFY(paste->isEnabled());
    paste->trigger();
    const QString byUrl = QStringLiteral("select uid from tlitems where url=?");
    QTRY_COMPARE(TestDatabase::column(byUrl, { pasted.toString() }).size(), 1);
    const QString pastedUID = TestDatabase::column(byUrl, { pasted.toString() }).first();

    QMimeData data;
    data.setUrls({ dropped });
    data.setText(name + QStringLiteral(" notes\n"));
    TLActionTreeWidget *items = window().actionPanel()->actionTree();
    // The free point is worked out again at this moment, since the paste may have added a row to
    // the list.
    QCOMPARE(dragOnto(items->viewport(), &data, belowTheRows(window())), Qt::CopyAction);
    QTRY_COMPARE(TestDatabase::column(byUrl, { dropped.toString() }).size(), 1);
    const QString droppedUID = TestDatabase::column(byUrl, { dropped.toString() }).first();

    // Gathers what must be alike for the two items as text: name, project, flag, review_dt and
    // task type joined by "|", then one entry for each context link. Each column goes through
    // coalesce because joining a null with || gives null and would blank out the whole line. The
    // uid and url are left out, as they differ by design.
    const auto filed = [](const QString &uid) {
        QStringList values = TestDatabase::column(
            QStringLiteral("select coalesce(name, '<null>') || '|' || coalesce(tlprojects_uid, '<null>') || '|' || "
                           "coalesce(cast(flagged as varchar(10)), '<null>') || '|' || "
                           "coalesce(review_dt, '<null>') || '|' || coalesce(cast(task_type as varchar(10)), '<null>') "
                           "from tlitems where uid=?"),
            { uid });
        // An item without links adds no entry, so one that had gained a link on only one of the
        // two ways would make the lists differ in length.
        values += TestDatabase::column(
            QStringLiteral("select contextuid || '|' || coalesce(type, '') from tlitemcontext where itemuid=?"), { uid });
        return values;
    };
    QCOMPARE(filed(pastedUID), filed(droppedUID));
    // Equality alone would also hold if both titles were wrong in the same way. The expected
    // start, such as "paste-001 notes|", has the separator right after the word, so the line break
    // that ended the text must be gone from the title.
    QVERIFY2(filed(pastedUID).value(0).startsWith(name + QStringLiteral(" notes|")), qPrintable(filed(pastedUID).join(',')));
    QTRY_COMPARE(countsUnlikeTheDatabase(window()), QStringList());
    const QStringList rows = shownRows(window());
    QVERIFY(showsItem(rows, pastedUID));
    QCOMPARE(rows, rowsReadAnew(window()));

    // An empty link list: nothing to paste.
    auto *empty = new QMimeData;
    // The format is present but carries no link, so looking for the format alone is not enough to
    // decide whether Paste is on.
    empty->setData(QStringLiteral("text/uri-list"), QByteArray());
    QApplication::clipboard()->setMimeData(empty);
    // The focus must be on the same widget as before, so that a disabled Paste is due to the empty
    // link list and not to a change of focus.
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    QVERIFY(QMetaObject::invokeMethod(&window(), "updateMenuEdit"));
    QVERIFY(!paste->isEnabled());
    const int before = TestDatabase::count(QStringLiteral("tlitems"));
    // Called directly because the disabled action would not pass a trigger on. This shows that
    // paste() itself makes nothing from an empty list.
    window().paste();
    QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), before);
    // The clipboard belongs to the whole application and would otherwise carry this data into the
    // next case.
    QApplication::clipboard()->clear();
    QVERIFY(forgetCase(name));
    window().goToInbox();
}

TESSALY_TEST_MAIN(tst_MainWindowSidebar)
#include "tst_mainwindowsidebar.moc"
