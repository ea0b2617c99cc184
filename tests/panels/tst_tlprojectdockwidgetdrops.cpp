/*
 * Drops items, projects, contexts, vCards and URLs on the project panel's tree and checks what the
 * event reports, what the database then holds and what the panel shows. Before each data row,
 * init() prepares the database, pins the clock and builds a new panel, while a single item panel
 * tree is lent to one panel after another. A typical test selects a node with showing(), notes the
 * state before the drop, drops, and compares, so that writes and signals of the setup are not
 * taken for the drop's. Undo records and refresh requests are collected from the panel's signals
 * in shared members, which init() resets. The backend is a global data row, so the whole set of
 * cases runs once for each backend.
 */
#include "ActionTreeFixture.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "MessageBoxWatch.h"
#include "ModelWriteChecks.h"
#include "ProjectPanelFixture.h"
#include "ProjectTreeFixture.h"
#include "ReusedDatabase.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UndoRedoObject.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace ProjectPanelFixture;
using ModelWriteChecks::stored;
using ProjectTreeFixture::dragData;

namespace {

// Earlier than the time init() pins, so a completion date that was kept can be told from one the
// drop wrote: a stays at this value, while b dropped on Completed gets 2024-03-05 14:30:00 +0000.
const QString kDone = QStringLiteral("2024-03-01 10:00:00 +0000");

// Beside the tree fixture: the contexts People (a uid long enough to take
// cards) and a deleted one; a deleted project; in Part a completed item a
// with its completed subtask a1 and a1's open subtask a11, and a trashed
// item t; in the Inbox an open item b and an item h above level 0.
bool fillRows()
{
    using namespace ProjectFixture;
    // The chain stops at the first insert that fails and returns false, which makes
    // database.prepare() fail in init() before a panel exists. The super_uid links give the chain
    // a, a1, a11, so a drop of a has to carry two levels of subtasks with it.
    return ProjectTreeFixture::fillRows() && context(QStringLiteral("ctx-people"), QStringLiteral("People"))
        && context(QStringLiteral("ctx-gone"), QStringLiteral("Gone"), null(), { { QStringLiteral("deleted_flag"), 1 } })
        && project(QStringLiteral("gone"), QStringLiteral("Gone"), null(), { { QStringLiteral("deleted_flag"), 1 } })
        && item(QStringLiteral("a"), QStringLiteral("p1"), { { QStringLiteral("completed_dt"), kDone } })
        && item(QStringLiteral("a1"), QStringLiteral("p1"),
                { { QStringLiteral("completed_dt"), kDone }, { QStringLiteral("super_uid"), QStringLiteral("a") } })
        && item(QStringLiteral("a11"), QStringLiteral("p1"), { { QStringLiteral("super_uid"), QStringLiteral("a1") } })
        && item(QStringLiteral("t"), QStringLiteral("p1"), { { QStringLiteral("deleted_flag"), 1 } })
        && item(QStringLiteral("b"), QStringLiteral("GLOBAL INBOX"))
        && item(QStringLiteral("h"), QStringLiteral("GLOBAL INBOX"), { { QStringLiteral("protectionlevel"), 3 } });
}

struct Record
{
    QString uid;
    QString change; // "old>new"
};

// Reads the stored value from the database rather than from a model, so the tests see what was
// really written. A null column comes back as the text "<null>", which is how the expected values
// spell it.
QString field(const QString &uid, const QString &name)
{
    return stored(QStringLiteral("tlitems"), name, uid);
}

} // namespace

// The panel, the model tester, the refresh spy and the item model last for one data row. The item
// tree and the database object outlive them, so cleanup() has to detach the tree from whatever it
// deletes.
class TestTLProjectDockWidgetDrops : public QObject
{
    Q_OBJECT
    TLProjectDockWidget *panel = nullptr;
    // Made once in initTestCase() and deleted in cleanupTestCase(). Each panel only borrows it; a
    // panel that took ownership would destroy it after the first data row.
    TLActionTreeWidget *items = nullptr;
    // Owned here and filled by showList(). The item tree displays it without owning it, so the
    // tree must let go of it before it is reset.
    std::unique_ptr<ActionTreeFixture::TreeModel> itemModel;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> refreshes;
    ReusedDatabase database;
    QStringList records; // "type uid field old>new", parent checked on arrival
    // Starts true and turns false for good at the first record whose parent is not the panel, so
    // one check after the drop covers the whole batch. With no records it stays true.
    bool recordsOwnedByPanel = true;

    // The panel with the node current and the item panel showing its list.
    void showing(const QString &node)
    {
        select(*panel, node);
        ActionTreeFixture::ListOptions options(node);
        // A context's list is filled in another mode than a project's, so the mode has to follow
        // the node's type before the list is built. Rows of any other type keep the mode that
        // ListOptions starts with.
        if (row(*panel, node).siblingAtColumn(ProjectColumn::Type).data().toString() == QLatin1String("C"))
            options.mode = ActionModelContextMode;
        QVERIFY(ActionTreeFixture::showList(items, itemModel, options));
        // Selecting the node can itself ask for a refresh. Clearing the spy here lets the tests
        // count only the requests that follow.
        refreshes->clear();
    }
    // Returns the text the tree displays, not a fresh count from the database, so a comparison
    // fails if the drop leaves the number in the row out of date.
    QString countOf(const QString &uid) const
    {
        return row(*panel, uid).siblingAtColumn(ProjectColumn::Count).data().toString();
    }

private Q_SLOTS:
    // Rows added here are global: Qt Test repeats each test function, with all its own data rows,
    // for each backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase()
    {
        ActionTreeFixture::useQmlBesideTests();
        // One item panel tree for all cases: its pickers are slow to load.
        items = new TLActionTreeWidget;
    }
    void cleanupTestCase() { delete items; }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // fillRows is passed as a callback for the database to be filled with. The check comes
        // first because the panel built below reads its tree from that database.
        QVERIFY2(database.prepare(backend, fillRows), qPrintable(TestDatabase::lastError()));
        // The item dropped on Completed is stamped with the current time, and the expected text
        // 2024-03-05 14:30:00 +0000 can only match with the clock held still.
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
        panel = new TLProjectDockWidget(BWDBHelper::masterDatabase());
        // Watches the project model for as long as the panel lives, so a drop that moves or
        // rebuilds rows with inconsistent model signals fails the running test, even where no
        // comparison looks at those rows.
        tester = std::make_unique<QAbstractItemModelTester>(panel->projectModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        refreshes = std::make_unique<QSignalSpy>(panel, &TLProjectDockWidget::selectionNeedsRefresh);
        records.clear();
        recordsOwnedByPanel = true;
        // Each record is turned into text while the signal is being delivered, so the test keeps
        // no pointer to an object it does not own. The last four values go into one arg() call,
        // which fills them in a single pass: a percent sign in a value is not taken for a
        // placeholder. The connection ends with the panel, so the next row's panel does not report
        // twice.
        connect(panel, &TLProjectDockWidget::undoableActionTriggered, this, [this](UndoRedoObject *record) {
            records << QStringLiteral("%1 %2 %3 %4>%5")
                           .arg(record->type())
                           .arg(record->uid(), record->fieldName(), record->oldValue().toString(),
                                record->newValue().toString());
            recordsOwnedByPanel = recordsOwnedByPanel && record->parent() == panel;
        });
        QVERIFY(show(panel));
        panel->setActionTree(items);
    }
    void cleanup()
    {
        Clock::unpin();
        // The tester and the spy both refer to the panel or its model, so they go first, while
        // these still exist.
        tester.reset();
        refreshes.reset();
        delete panel;
        panel = nullptr;
        // The item tree lives on into the next data row. It is given no model before the old one
        // is destroyed, so it never points at a deleted model.
        items->setModel(nullptr);
        itemModel.reset();
    }

    void itemDrops_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("target"); // "" outside every row
        QTest::addColumn<bool>("accepted");
        // Tells two kinds of refusal apart. A drop refused by a row comes back as IgnoreAction,
        // while one outside every row keeps the MoveAction it was sent with.
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("fields"); // "uid.field=value"
        QTest::addColumn<QStringList>("moves");  // undo records "uid old>new"
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("count"); // the target's count after; "" unchecked

        const int move = Qt::MoveAction;
        const int ignore = Qt::IgnoreAction;
        const QStringList none;
        // Dragged from Completed, a is reopened, but its subtask a1 keeps its completion date.
        // That leaves a and a11 open in q, hence the count of 2. Only a loses its parent; a1 and
        // a11 stay linked below it.
        QTest::newRow("completed item from Completed onto a project")
            << "a" << "GLOBAL COMPLETED" << "q" << true << move
            << QStringList { "a.tlprojects_uid=q", "a.super_uid=<null>", "a.completed_dt=<null>",
                             "a.deleted_flag=<null>", "a1.tlprojects_uid=q", "a1.super_uid=a",
                             "a1.completed_dt=" + kDone, "a11.tlprojects_uid=q", "a11.super_uid=a1" }
            << QStringList { "a p1>q", "a1 p1>q", "a11 p1>q" } << true << "2";
        // The same item as above, dragged from its own project, keeps its completion date. Only
        // a11 is open in q then, so the count is 1.
        QTest::newRow("completed item from its project onto another")
            << "a" << "p1" << "q" << true << move
            << QStringList { "a.tlprojects_uid=q", "a.super_uid=<null>", "a.completed_dt=" + kDone }
            << QStringList { "a p1>q", "a1 p1>q", "a11 p1>q" } << true << "1";
        // Dragging a subtask alone cuts its link to a, which stays behind in p1. Its own subtask
        // a11 goes along and remains under a1.
        QTest::newRow("subtask taken out of its item")
            << "a1" << "p1" << "p11" << true << move
            << QStringList { "a1.tlprojects_uid=p11", "a1.super_uid=<null>", "a11.tlprojects_uid=p11",
                             "a11.super_uid=a1", "a.tlprojects_uid=p1" }
            << QStringList { "a1 p1>p11", "a11 p1>p11" } << true << "1";
        // Leaving the Trash clears the deleted flag in the same drop that sets the new project.
        QTest::newRow("trashed item from the Trash onto the Inbox")
            << "t" << "GLOBAL DELETED" << "GLOBAL INBOX" << true << move
            << QStringList { "t.tlprojects_uid=GLOBAL INBOX", "t.deleted_flag=<null>" }
            << QStringList { "t p1>GLOBAL INBOX" } << false << "";
        // The Trash is a state, not a project: the drop sets deleted_flag and leaves
        // tlprojects_uid at the Inbox. The undo record still names GLOBAL DELETED as the new value
        // of tlprojects_uid, so a record's value can differ from the stored one.
        QTest::newRow("item onto the Trash")
            << "b" << "GLOBAL INBOX" << "GLOBAL DELETED" << true << move
            << QStringList { "b.deleted_flag=1", "b.tlprojects_uid=GLOBAL INBOX" }
            << QStringList { "b GLOBAL INBOX>GLOBAL DELETED" } << false << "";
        // As with the Trash, the undo record names the list dropped on, while the database gets a
        // completion date taken from the pinned clock.
        QTest::newRow("item onto Completed")
            << "b" << "GLOBAL INBOX" << "GLOBAL COMPLETED" << true << move
            << QStringList { "b.completed_dt=2024-03-05 14:30:00 +0000", "b.deleted_flag=<null>" }
            << QStringList { "b GLOBAL INBOX>GLOBAL COMPLETED" } << false << "";
        QTest::newRow("item hidden at the current level")
            << "h" << "GLOBAL INBOX" << "q" << false << ignore << QStringList { "h.tlprojects_uid=GLOBAL INBOX" }
            << none << false << "";
        // There is no stored row to look at, so the field list is empty and the checks are the
        // refusal itself, the absence of undo records and the unchanged size of the sync log.
        QTest::newRow("unknown item") << "nowhere" << "GLOBAL INBOX" << "q" << false << ignore << none << none
                                      << false << "";
        QTest::newRow("item onto a review list")
            << "b" << "GLOBAL INBOX" << "INTERNAL REVIEW FLAGGED" << false << ignore
            << QStringList { "b.tlprojects_uid=GLOBAL INBOX" } << none << false << "";
        QTest::newRow("item onto a context") << "b" << "GLOBAL INBOX" << "y" << false << ignore
                                             << QStringList { "b.tlprojects_uid=GLOBAL INBOX" } << none << false << "";
        QTest::newRow("item outside every row") << "b" << "GLOBAL INBOX" << "" << false << move
                                                << QStringList { "b.tlprojects_uid=GLOBAL INBOX" } << none << false
                                                << "";
    }
    void itemDrops()
    {
        QFETCH(QString, item);
        QFETCH(QString, shown);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        QFETCH(int, action);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, moves);
        QFETCH(bool, refresh);
        QFETCH(QString, count);
        showing(shown);
        // Read after showing() and before the drop, so the difference in size is what the drop
        // alone wrote.
        const QStringList log = ModelWriteChecks::syncLog();
        // An empty target means a point three pixels above the bottom edge of the viewport. This
        // is outside every row only while the expanded tree is shorter than the viewport, so a
        // much longer fixture tree would change what these rows test.
        const QPoint at = target.isEmpty() ? QPoint(20, panel->projectTree()->viewport()->height() - 3)
                                           : centreOf(*panel, target);
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("items"), item.toUtf8()));
        const DropResult result = drop(*panel, data.get(), at, Qt::MoveAction);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(int(result.action), action);
        for (const QString &expected : fields) {
            // Splits "a.tlprojects_uid=q" into the uid a and the field tlprojects_uid. The text is
            // then put together again with the stored value, so a failure shows the uid and the
            // field as well as the two values.
            const QString uid = expected.section(QLatin1Char('.'), 0, 0);
            const QString name = expected.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
            QCOMPARE(uid + QLatin1Char('.') + name + QLatin1Char('=') + field(uid, name), expected);
        }
        QStringList expectedRecords;
        // Expands the short form: "b GLOBAL INBOX>GLOBAL DELETED" becomes "1 b tlprojects_uid
        // GLOBAL INBOX>GLOBAL DELETED". Only the first space separates the uid, so the list names
        // may contain spaces. The comparison is ordered, so an item's record must come before
        // those of its subtasks.
        for (const QString &m : moves)
            expectedRecords << QStringLiteral("1 ") + m.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" tlprojects_uid ")
                    + m.section(QLatin1Char(' '), 1);
        QCOMPARE(records, expectedRecords);
        QVERIFY(recordsOwnedByPanel);
        QCOMPARE(refreshes->size(), refresh ? 1 : 0);
        // The request has to carry the node that is current, which is the list being shown and not
        // the target of the drop.
        if (refresh)
            QCOMPARE(refreshes->at(0).at(0).toModelIndex(), panel->currentIndex());
        if (!count.isEmpty())
            QCOMPARE(countOf(target), count);
        // One sync-log row per moved item, none for a refused drop.
        QCOMPARE(ModelWriteChecks::syncLog().size(), log.size() + moves.size());
        // The drop must not move the selection to the target; the user stays on the list the item
        // was dragged from.
        QCOMPARE(currentUid(*panel), shown);
    }

    // Whether a dragged item may be filed follows the level of the item
    // list the user unlocked, not the project tree's own.
    void itemDropFollowsTheListsLevel_data()
    {
        QTest::addColumn<int>("listLevel");
        QTest::addColumn<int>("treeLevel");
        QTest::addColumn<bool>("accepted");
        // Item h has protection level 3, so a list at level 3 is just enough to let it through. In
        // the second row the tree's level 5 would be enough too, but the list is at 0 and the drop
        // is refused.
        QTest::newRow("list unlocked, tree at 0") << 3 << 0 << true;
        QTest::newRow("list at 0, tree unlocked") << 0 << 5 << false;
    }
    void itemDropFollowsTheListsLevel()
    {
        QFETCH(int, listLevel);
        QFETCH(int, treeLevel);
        QFETCH(bool, accepted);
        select(*panel, QStringLiteral("GLOBAL INBOX"));
        // Builds the list directly instead of through showing(), which has no way to pass a
        // protection level.
        ActionTreeFixture::ListOptions options(QStringLiteral("GLOBAL INBOX"));
        options.protectionLevel = listLevel;
        QVERIFY(ActionTreeFixture::showList(items, itemModel, options));
        panel->projectModel()->setProtectionLevel(treeLevel);
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("items"), "h"));
        const DropResult result = drop(*panel, data.get(), centreOf(*panel, QStringLiteral("q")), Qt::MoveAction);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(field(QStringLiteral("h"), QStringLiteral("tlprojects_uid")),
                 accepted ? QStringLiteral("q") : QStringLiteral("GLOBAL INBOX"));
    }

    void filing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("parent"); // the stored super_uid after; "" refused
        QTest::newRow("project under another") << "projects" << "p11" << "q" << "q";
        QTest::newRow("project to the top") << "projects" << "p1" << "INTERNAL PROJECTS" << "<null>";
        // This row and the next guard against loops: a project filed under itself or under its own
        // descendant would be cut off from the top of the tree.
        QTest::newRow("project on itself") << "projects" << "p1" << "p1" << "";
        QTest::newRow("project on its descendant") << "projects" << "p" << "p11" << "";
        QTest::newRow("project on a context") << "projects" << "p1" << "y" << "";
        QTest::newRow("unknown project") << "projects" << "nowhere" << "q" << "";
        QTest::newRow("deleted project") << "projects" << "gone" << "q" << "";
        // The uid exists, but as a context. The kind of the drag decides which table is searched,
        // so it counts as an unknown project.
        QTest::newRow("context uid as a project") << "projects" << "y" << "q" << "";
        QTest::newRow("context under another") << "contexts" << "x1" << "y" << "y";
        QTest::newRow("context to the top") << "contexts" << "x1" << "INTERNAL CONTEXTS" << "<null>";
        QTest::newRow("context on its sub-context") << "contexts" << "x" << "x1" << "";
        QTest::newRow("context on a project") << "contexts" << "x1" << "q" << "";
        QTest::newRow("deleted context") << "contexts" << "ctx-gone" << "y" << "";
    }
    void filing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, parent);
        showing(QStringLiteral("p11"));
        const bool projects = kind == QLatin1String("projects");
        const QString table = projects ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
        // The parent as it was before the drop, for the refused rows. It is compared through
        // stored(), so a uid with no row has to give the same answer both times.
        const QString before = stored(table, QStringLiteral("super_uid"), dragged);
        const QStringList log = ModelWriteChecks::syncLog();
        std::unique_ptr<QMimeData> data(dragData(kind, dragged.toUtf8()));
        const DropResult result = drop(*panel, data.get(), centreOf(*panel, target), Qt::MoveAction);

        if (parent.isEmpty()) {
            QVERIFY(!result.accepted);
            QCOMPARE(result.action, Qt::IgnoreAction);
            QCOMPARE(stored(table, QStringLiteral("super_uid"), dragged), before);
            // The whole log is compared, not just its size, so a refused drop may not write
            // anything, not even an update that leaves the parent as it was.
            QCOMPARE(ModelWriteChecks::syncLog(), log);
            return;
        }
        QVERIFY(result.accepted);
        QCOMPARE(result.action, Qt::MoveAction);
        QCOMPARE(stored(table, QStringLiteral("super_uid"), dragged), parent);
        // Exactly one entry is added, for example "UPDATE tlprojects p11". Descendants move along
        // through their parent and get no entries of their own.
        QCOMPARE(ModelWriteChecks::syncLog(), log + QStringList { QStringLiteral("UPDATE ") + table + QLatin1Char(' ') + dragged });
        // The tree shows the node in its new place, opened up again, and
        // the current node stays.
        const QModelIndex node = row(*panel, dragged);
        // For a move to the top the database stores a null parent, but in the tree the node sits
        // under the section row. Comparing with the target covers both cases.
        QCOMPARE(node.parent().siblingAtColumn(ProjectColumn::Uid).data().toString(), target);
        QVERIFY(panel->projectTree()->isExpanded(node.parent()));
        // No accepted row drops on p or x, so this shows that a branch away from the target is
        // open after the drop as well.
        QVERIFY(panel->projectTree()->isExpanded(row(*panel, projects ? QStringLiteral("p") : QStringLiteral("x"))));
        QCOMPARE(currentUid(*panel), QStringLiteral("p11"));
        // Filing a project or a context stores the change without sending an undo record, unlike
        // the item drops above.
        QCOMPARE(records, QStringList());
    }

    void cards_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parent"); // stored super_uid of the new context; "" none made
        QTest::addColumn<bool>("accepted");
        const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann O'Neil\r\n"
                                            "EMAIL;type=INTERNET;type=pref:ann@example.org\r\nEND:VCARD\r\n");
        QTest::newRow("card on a context") << "ctx-people" << card << "ctx-people" << true;
        // The context is made, but not below y: a target with a uid as short as this one leaves
        // the card at the top of the section, just as a project target does.
        QTest::newRow("card on a context with a short uid") << "y" << card << "<null>" << true;
        QTest::newRow("card on a project") << "p1" << card << "<null>" << true;
        // Nothing made: the drag is not told it was copied.
        QTest::newRow("card without a value") << "ctx-people" << "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n" << "" << false;
    }
    void cards()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, parent);
        QFETCH(bool, accepted);
        showing(QStringLiteral("GLOBAL INBOX"));
        const QStringList before = TestDatabase::column(QStringLiteral("select uid from tlcontexts"));
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("text"), text.toUtf8()));
        const DropResult result = drop(*panel, data.get(), centreOf(*panel, target), Qt::CopyAction);
        QCOMPARE(result.accepted, accepted);
        QCOMPARE(result.action, accepted ? Qt::CopyAction : Qt::IgnoreAction);
        // New rows have the highest ids, so ordering by id and skipping as many rows as there were
        // before leaves only the contexts this drop made.
        const QStringList made = TestDatabase::column(QStringLiteral("select uid from tlcontexts order by id")).mid(before.size());
        if (parent.isEmpty()) {
            QCOMPARE(made, QStringList());
            return;
        }
        QCOMPARE(made.size(), 1);
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), made.first()), QStringLiteral("Ann O'Neil"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("adr_email"), made.first()),
                 QStringLiteral("ann@example.org"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("super_uid"), made.first()), parent);
        // The CONTEXTS section was rebuilt with the new context in place.
        const QModelIndex node = row(*panel, made.first());
        QVERIFY(node.isValid());
        // A null parent is shown as a place directly under the section row, so that is the uid
        // expected for a card dropped on p1 or y.
        QCOMPARE(node.parent().siblingAtColumn(ProjectColumn::Uid).data().toString(),
                 parent == QLatin1String("<null>") ? QStringLiteral("INTERNAL CONTEXTS") : parent);
        QVERIFY(panel->projectTree()->isExpanded(node.parent()));
        QCOMPARE(currentUid(*panel), QStringLiteral("GLOBAL INBOX"));
    }

    // Values too long for their columns: the drop names the cards in a box
    // of its own once it has returned to the drag source.
    void cardsWithLongValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("companies"); // stored, in card order
        QTest::addColumn<QStringList>("named");     // lines of the box; none shown when empty
        // Twenty characters more than the 100 that are stored, so the value is cut and the card
        // has to be named in the box.
        const QString company = QString(120, QLatin1Char('k'));
        QTest::newRow("a long company") << "BEGIN:VCARD\nFN:Jo Doe\nORG:" + company + "\nEND:VCARD\n"
                                        << QStringList{ company.left(100) } << QStringList{ "Jo Doe: company" };
        // Only the second card is named, with both of its long fields on one line. Its name
        // contains angle brackets, which must arrive escaped because the box's text is markup with
        // its lines joined by <br>. The sixth part of ADR is the postal code, here 11 characters.
        QTest::newRow("one card of two")
            << "BEGIN:VCARD\nFN:Ann\nORG:Short\nEND:VCARD\nBEGIN:VCARD\nFN:Bo <Jr>\nORG:" + company
                + "\nADR;TYPE=pref:;;;;;12345678901;\nEND:VCARD\n"
            << QStringList{ "Short", company.left(100) } << QStringList{ "Bo &lt;Jr&gt;: company, postal code" };
        // Exactly 100 characters still fit, so nothing is cut and no name is expected.
        QTest::newRow("nothing long") << "BEGIN:VCARD\nFN:Jo Doe\nORG:" + company.left(100) + "\nEND:VCARD\n"
                                      << QStringList{ company.left(100) } << QStringList();
    }
    void cardsWithLongValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, companies);
        QFETCH(QStringList, named);
        const QStringList before = TestDatabase::column(QStringLiteral("select uid from tlcontexts"));
        std::unique_ptr<QMimeData> data(dragData(QStringLiteral("text"), text.toUtf8()));
        // Must exist before the drop, so that it is already watching when the box opens. The box
        // is modal and would otherwise wait for an answer that nobody gives.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        const DropResult result = drop(*panel, data.get(), centreOf(*panel, QStringLiteral("ctx-people")), Qt::CopyAction);
        QVERIFY(result.accepted);
        QCOMPARE(result.action, Qt::CopyAction);
        const QStringList made =
            TestDatabase::column(QStringLiteral("select adr_company from tlcontexts order by id")).mid(before.size());
        QCOMPARE(made, companies);
        if (named.isEmpty()) {
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            return;
        }
        // The box opens only after drop() has returned, so the test has to wait for it instead of
        // looking at once.
        QVERIFY(boxes.waitForBoxes(1));
        const MessageBoxWatch::Seen seen = boxes.seen().first();
        QCOMPARE(seen.parent.data(), panel);
        QCOMPARE(seen.text, QStringLiteral("Some values were too long"));
        // Only the end of the text is compared: a blank line and then the named cards in order.
        // The introduction before it can be reworded without breaking the test.
        QVERIFY2(seen.informativeText.endsWith(QStringLiteral("<br><br>") + named.join(QStringLiteral("<br>"))),
                 qPrintable(seen.informativeText));
    }

    void urls_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text"); // a null text: none in the drag
        QTest::addColumn<QString>("list"); // "" refused
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("joinsShownList");
        const QString a = QStringLiteral("https://example.org/a");
        const QString b = QStringLiteral("https://example.org/b?q=1");
        // The first line of the text names each item the drop makes; the second line is not used
        // for the second URL.
        QTest::newRow("two URLs and two lines on a project")
            << "q" << "p11" << QStringList { a, b } << "First line\nSecond line" << "q"
            << QStringList { "First line", "First line" } << false;
        QTest::newRow("a URL on the shown Inbox") << "GLOBAL INBOX" << "GLOBAL INBOX" << QStringList { a } << QString()
                                                  << "GLOBAL INBOX" << QStringList { a } << true;
        QTest::newRow("a URL on the shown project")
            << "q" << "q" << QStringList { b } << "Notes\n-more" << "q" << QStringList { "Notes" } << true;
        // The text is there but has no usable line, so the title falls back to the URL, as it does
        // when the drag has no text.
        QTest::newRow("text without a piece") << "q" << "p11" << QStringList { a } << "\n" << "q" << QStringList { a }
                                              << false;
        // A context is not a list that can hold an item. The item is filed in the Inbox and linked
        // to the context instead.
        QTest::newRow("a URL on a context") << "y" << "p11" << QStringList { a } << QString() << "GLOBAL INBOX"
                                            << QStringList { a } << false;
        QTest::newRow("a URL on the shown context") << "y" << "y" << QStringList { a } << QString() << "GLOBAL INBOX"
                                                    << QStringList { a } << true;
        QTest::newRow("URLs on Completed") << "GLOBAL COMPLETED" << "p11" << QStringList { a } << QString() << ""
                                           << QStringList() << false;
        QTest::newRow("URLs on a review list") << "INTERNAL REVIEW EVERYTHING" << "p11" << QStringList { a } << QString()
                                               << "" << QStringList() << false;
        QTest::newRow("URLs on a section") << "INTERNAL PROJECTS" << "p11" << QStringList { a } << QString() << ""
                                           << QStringList() << false;
    }
    void urls()
    {
        QFETCH(QString, target);
        QFETCH(QString, current);
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QString, list);
        QFETCH(QStringList, titles);
        QFETCH(bool, joinsShownList);
        showing(current);
        const int shownRows = itemModel->rowCount();
        QMimeData data;
        QList<QUrl> links;
        for (const QString &url : urls)
            links << QUrl(url);
        data.setUrls(links);
        // A null text leaves the text format out of the drag, while the text "\n" is set and
        // reaches the panel, so these are two separate cases.
        if (!text.isNull())
            data.setText(text);
        const DropResult result = drop(*panel, &data, centreOf(*panel, target), Qt::CopyAction);

        // No earlier list of uids is needed here: the fixture's items have no URL, so the query
        // finds just the items made by the drop, in the order of the dragged URLs.
        const QStringList made = TestDatabase::column(QStringLiteral("select uid from tlitems where url is not null order by id"));
        if (list.isEmpty()) {
            QVERIFY(!result.accepted);
            QCOMPARE(result.action, Qt::IgnoreAction);
            QCOMPARE(made, QStringList());
            return;
        }
        QVERIFY(result.accepted);
        QCOMPARE(result.action, Qt::CopyAction);
        QCOMPARE(made.size(), urls.size());
        for (int i = 0; i < made.size(); ++i) {
            QCOMPARE(field(made.at(i), QStringLiteral("name")), titles.at(i));
            QCOMPARE(field(made.at(i), QStringLiteral("url")), urls.at(i));
            QCOMPARE(field(made.at(i), QStringLiteral("tlprojects_uid")), list);
            // Each new item also gets one attachment row, besides the URL in its own column.
            QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("itemuid=?"), { made.at(i) }), 1);
            // Counts links between this item and the target with an empty type. Exactly one is
            // expected when the target is a context and none when it is a project or the Inbox.
            const int links = TestDatabase::count(QStringLiteral("tlitemcontext"),
                                                  QStringLiteral("itemuid=? and contextuid=? and type=''"),
                                                  { made.at(i), target });
            QCOMPARE(links, row(*panel, target).siblingAtColumn(ProjectColumn::Type).data().toString() == QLatin1String("C") ? 1 : 0);
        }
        // The target shows its new count.
        const bool context = row(*panel, target).siblingAtColumn(ProjectColumn::Type).data().toString() == QLatin1String("C");
        // The displayed number is compared with a fresh count from the model's own functions. As
        // this alone would pass if both missed the new items, the next check asks for at least as
        // many as were dropped.
        QCOMPARE(countOf(target), context ? ProjectModel::getItemCountForContextUID(target, 0)
                                          : ProjectModel::getItemCountForProjectUID(target, 0));
        QVERIFY(countOf(target).toInt() >= urls.size());
        // The item panel shows the target's list: the new items join it and
        // the last one is current; any other list is left as it was.
        if (joinsShownList) {
            // Read from the model that was on show before the drop: the new items are appended to
            // it, and column 2 of the last row holds the uid of the last one made.
            QCOMPARE(itemModel->rowCount(), shownRows + urls.size());
            QCOMPARE(ActionTreeFixture::currentUid(*items), made.last());
            QCOMPARE(itemModel->index(itemModel->rowCount() - 1, 2).data().toString(), made.last());
        } else {
            QCOMPARE(itemModel->rowCount(), shownRows);
        }
        // The new items join the shown list directly, so the panel asks for no refresh. Making
        // them sends no undo record either.
        QCOMPARE(refreshes->size(), 0);
        QCOMPARE(records, QStringList());
    }

    // A refused insert makes no item: nothing is linked to the context, and
    // the shown list neither grows nor gets a current row.
    void urlsWhenInsertsAreRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hasRows"); // rows that a stray selection could pick
        QTest::newRow("the shown Inbox") << "GLOBAL INBOX" << true;
        QTest::newRow("the shown context") << "y" << false;
    }
    void urlsWhenInsertsAreRefused()
    {
        QFETCH(QString, target);
        showing(target);
        // Without a current row at the start, one found after the drop can only have been set by
        // the drop.
        items->setCurrentIndex(QModelIndex());
        const int shownRows = itemModel->rowCount();
        // Confirms that the fixture still fits the row's purpose: the Inbox has rows that could be
        // picked by mistake, while the list of y is empty.
        QTEST(shownRows > 0, "hasRows");
        const QStringList log = ModelWriteChecks::syncLog();
        const int links = TestDatabase::count(QStringLiteral("tlitemcontext"));
        // Marked before the refusal is set up: QVERIFY returns from the test on failure, and the
        // database would then be left unmarked.
        database.markChanged();
        QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlitems")));
        QMimeData data;
        data.setUrls({ QUrl(QStringLiteral("https://example.org/a")) });

        drop(*panel, &data, centreOf(*panel, target), Qt::CopyAction);

        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("url is not null")), 0);
        // Counts the links of all items, so a link to an item that was never stored would show up
        // here too.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), links);
        QCOMPARE(ModelWriteChecks::syncLog(), log);
        QCOMPARE(itemModel->rowCount(), shownRows);
        QVERIFY(!items->currentIndex().isValid());
    }

    void otherDropsChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain text on a context") << "text" << "y";
        // This is a proper opening with a name, but only 22 characters long, so it is the length
        // that keeps it from being taken as a card.
        QTest::newRow("card of 22 characters") << "short card" << "ctx-people";
        // Long enough to count as a card, so only the lower-case BEGIN line can be the reason it
        // is left alone.
        QTest::newRow("card in lower case") << "lower-case card" << "ctx-people";
        QTest::newRow("no known format") << "none" << "p";
        QTest::newRow("URLs outside every row") << "urls" << "";
        QTest::newRow("card outside every row") << "card" << "";
        QTest::newRow("project outside every row") << "projects" << "";
    }
    void otherDropsChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        showing(QStringLiteral("GLOBAL INBOX"));
        const QStringList log = ModelWriteChecks::syncLog();
        std::unique_ptr<QMimeData> data;
        if (kind == QLatin1String("short card"))
            data.reset(dragData(QStringLiteral("text"), "BEGIN:VCARD\nFN:Jo Doe\n"));
        else if (kind == QLatin1String("lower-case card"))
            data.reset(dragData(QStringLiteral("text"), "begin:vcard\nversion:3.0\nfn:Jo Does\nend:vcard\n"));
        else if (kind == QLatin1String("card"))
            data.reset(dragData(QStringLiteral("text"), "BEGIN:VCARD\nVERSION:3.0\nFN:Jo Does\nEND:VCARD\n"));
        else if (kind == QLatin1String("urls"))
            data.reset(dragData(kind, "https://example.org/a"));
        else
            data.reset(dragData(kind, kind == QLatin1String("text") ? "Some words that are no card at all" : "p1"));
        const QPoint at = target.isEmpty() ? QPoint(20, panel->projectTree()->viewport()->height() - 3)
                                           : centreOf(*panel, target);
        // LinkAction is sent because the handled drops in this class end as move, copy or ignore.
        // Finding it unchanged shows that the panel did not touch the event, where IgnoreAction
        // would mean that it had refused the drop.
        const DropResult result = drop(*panel, data.get(), at, Qt::LinkAction);
        // The event stays as it was delivered.
        QVERIFY(!result.accepted);
        QCOMPARE(result.action, Qt::LinkAction);
        QCOMPARE(ModelWriteChecks::syncLog(), log);
        QCOMPARE(refreshes->size(), 0);
    }
};

// The moc include has to stay below the class: Q_OBJECT is used in a .cpp file here, and the
// generated code needs the complete class definition before it.
TESSALY_TEST_MAIN(TestTLProjectDockWidgetDrops)
#include "tst_tlprojectdockwidgetdrops.moc"
