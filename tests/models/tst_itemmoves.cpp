/*
 * Checks how items move between projects, Inbox, Completed and Trash, how all completed items are
 * trashed at once, and how the Trash is emptied. Each case writes its rows through the fixture,
 * calls one TestedProjectModel method, and then compares the stored columns, the sync log and, in
 * places, a dump of the project tree taken before and after. Failure cases break the sync log on
 * purpose to show that the item changes are undone with it. The clock is pinned, so completion
 * times can be compared as exact text.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QTimeZone>

using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// Differs from the pinned time, so a completion time that was kept can be told from one newly
// stamped.
const QString kDone = QStringLiteral("2024-01-01 00:00:00 +0000");

QPair<QString, QVariant> field(const QString &name, const QVariant &value)
{
    return { name, value };
}

// The uids of the item model's Trash list at the universal protection
// level, every kind, completed or not.
QStringList trashList()
{
    ActionModel model(master(), QStringLiteral("GLOBAL DELETED"), 0, QString(), QDateTime(), QDateTime(), 7, 0, 0,
                      QString(), QString(), 0, 99);
    // Checks the item model itself each time the Trash is read, besides giving the test its uids.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList uids = model.getUIDList();
    // Sorted so that the comparisons depend on which items are listed and not on their order.
    uids.sort();
    return uids;
}

// "project|deleted|completed|super" of one item.
QString state(const QString &uid)
{
    // A null column reads as "<null>", which keeps it apart from a stored 0: an item never trashed
    // gives "p|<null>|<null>|<null>", one written with the flag cleared gives "p|0|...".
    return QStringList { stored(QStringLiteral("tlitems"), QStringLiteral("tlprojects_uid"), uid),
                         stored(QStringLiteral("tlitems"), QStringLiteral("deleted_flag"), uid),
                         stored(QStringLiteral("tlitems"), QStringLiteral("completed_dt"), uid),
                         stored(QStringLiteral("tlitems"), QStringLiteral("super_uid"), uid) }
        .join(QLatin1Char('|'));
}

} // namespace

class TestItemMoves : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // Every case starts with these two projects, p as the usual source and q as the usual
        // target.
        QVERIFY(project(QStringLiteral("p"), QStringLiteral("Plan")) && project(QStringLiteral("q"), QStringLiteral("Quest")));
        // A completion stamped during a test therefore reads "2024-03-05 14:30:15 +0000".
        Clock::pin(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), QTimeZone::utc()));
    }
    // Runs after a failed case as well, so the pinned time does not leak out of it.
    void cleanup() { Clock::unpin(); }

    void movingAnItem_data()
    {
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("undelete");
        QTest::addColumn<QString>("expected"); // project|deleted|completed|super

        // The pinned time from init in its stored form; the two must be changed together.
        const QString now = QStringLiteral("2024-03-05 14:30:15 +0000");
        // Moving to Completed stamps the completion time but leaves the item in its project and
        // below its parent.
        QTest::newRow("to Completed") << false << false << "GLOBAL COMPLETED" << false << false
                                      << "p|0|" + now + "|parent";
        // The clear argument detaches the item from its parent: super_uid becomes null.
        QTest::newRow("to Completed, cleared") << false << false << "GLOBAL COMPLETED" << true << false
                                               << "p|0|" + now + "|<null>";
        // Trashing only sets the flag. The project and the earlier completion time stay, so kDone
        // is expected and not the pinned time.
        QTest::newRow("to Trash") << false << true << "GLOBAL DELETED" << false << false
                                  << "p|1|" + kDone + "|parent";
        // With the Trash as target the flag ends as 1 although undelete is true.
        QTest::newRow("to Trash, undelete ignored") << false << false << "GLOBAL DELETED" << true << true
                                                    << "p|1|<null>|<null>";
        QTest::newRow("to a project") << false << false << "q" << false << false << "q|0|<null>|parent";
        // The Inbox is stored like a project: its name goes into the project column.
        QTest::newRow("to the Inbox, cleared") << false << false << "GLOBAL INBOX" << true << false
                                               << "GLOBAL INBOX|0|<null>|<null>";
        // Undeleting leaves the flag null and not 0, and the completion time is gone too. The next
        // row moves the same item without clear and undelete, and there only the project changes.
        QTest::newRow("out of the Trash, undeleted") << true << true << "q" << true << true
                                                     << "q|<null>|<null>|<null>";
        QTest::newRow("trashed, to a project") << true << true << "q" << false << false
                                               << "q|1|" + kDone + "|parent";
    }

    void movingAnItem()
    {
        QFETCH(bool, trashed);
        QFETCH(bool, completed);
        QFETCH(QString, target);
        QFETCH(bool, clear);
        QFETCH(bool, undelete);
        QFETCH(QString, expected);

        QVERIFY(item(QStringLiteral("parent"), QStringLiteral("p")));
        // The flag is written as 0 and not left null when the item is not trashed, which is why
        // the rows above expect "0" where a move does not touch it.
        QVERIFY(item(QStringLiteral("i"), QStringLiteral("p"),
                     { field(QStringLiteral("super_uid"), QStringLiteral("parent")),
                       field(QStringLiteral("deleted_flag"), trashed ? 1 : 0),
                       field(QStringLiteral("completed_dt"), completed ? QVariant(kDone) : null()) }));
        TestedProjectModel model;
        // Taken before the move and compared at the end: moving an item must leave the project
        // tree as it was.
        const QStringList tree = dump(model);
        QVERIFY(model.moveTLItemToTLProject(QStringLiteral("i"), target, clear, undelete));
        QCOMPARE(state(QStringLiteral("i")), expected);
        // The parent is untouched by its subtask's move, and the log below holds a row for the
        // moved item alone.
        QCOMPARE(state(QStringLiteral("parent")), QStringLiteral("p|<null>|<null>|<null>"));
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlitems i") });
        QCOMPARE(dump(model), tree);
    }

    void movingNothingFails()
    {
        TestedProjectModel model;
        // An unknown item uid makes the move report failure instead of succeeding with no row
        // changed.
        QVERIFY(!model.moveTLItemToTLProject(QStringLiteral("ghost"), QStringLiteral("p"), true, false));
        QVERIFY(item(QStringLiteral("i"), QStringLiteral("p")));
        // An empty target is refused before anything is stored: the item keeps its project and the
        // log stays empty.
        QVERIFY(!model.moveTLItemToTLProject(QStringLiteral("i"), QString(), false, false));
        QCOMPARE(state(QStringLiteral("i")), QStringLiteral("p|<null>|<null>|<null>"));
        QCOMPARE(syncLog(), QStringList());
    }

    // The move and its sync-log row are stored together or not at all.
    void aMoveWithARefusedLogRowIsUndone()
    {
        QVERIFY(item(QStringLiteral("i"), QStringLiteral("p")));
        TestedProjectModel model;
        // Set up after the item is stored, so what fails is the log row of the move itself. The
        // item must then still be in p, not q.
        QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlsynclog")));
        QVERIFY(!model.moveTLItemToTLProject(QStringLiteral("i"), QStringLiteral("q"), true, false));
        QCOMPARE(state(QStringLiteral("i")), QStringLiteral("p|<null>|<null>|<null>"));
    }

    void completedItemsGoToTheTrash()
    {
        TestedProjectModel model;
        // With no completed items the call still succeeds, and it logs nothing.
        QVERIFY(model.moveAllCompletedToTrash());
        QCOMPARE(syncLog(), QStringList());

        const auto done = field(QStringLiteral("completed_dt"), kDone);
        // Of these four only c1 and c2 qualify. Their flags are null and 0, and both count as not
        // trashed; c2 also shows that the Inbox and a higher protection level are no exception.
        // The item already in the Trash must be skipped, which shows in the log having no row for
        // it.
        QVERIFY(item(QStringLiteral("open"), QStringLiteral("p")) && item(QStringLiteral("c1"), QStringLiteral("p"), { done })
                && item(QStringLiteral("c2"), QStringLiteral("GLOBAL INBOX"),
                        { done, field(QStringLiteral("deleted_flag"), 0),
                          field(QStringLiteral("protectionlevel"), 5) })
                && item(QStringLiteral("gone"), QStringLiteral("p"), { done, field(QStringLiteral("deleted_flag"), 1) }));
        QVERIFY(model.moveAllCompletedToTrash());
        // The original completion time survives; trashing does not stamp a new one.
        QCOMPARE(state(QStringLiteral("c1")), "p|1|" + kDone + "|<null>");
        QCOMPARE(state(QStringLiteral("c2")), "GLOBAL INBOX|1|" + kDone + "|<null>");
        QCOMPARE(state(QStringLiteral("open")), QStringLiteral("p|<null>|<null>|<null>"));
        QStringList log = syncLog();
        // Sorted because the order in which the items are handled is not part of what is checked.
        log.sort();
        QCOMPARE(log, (QStringList { QStringLiteral("UPDATE tlitems c1"), QStringLiteral("UPDATE tlitems c2") }));
    }

    void emptyingTheTrash()
    {
        const auto gone = field(QStringLiteral("deleted_flag"), 1);
        // In the Trash: a deleted item, its deleted subtask, an item filed
        // under the Trash itself, a deleted item above every level.
        QVERIFY(item(QStringLiteral("t1"), QStringLiteral("p"), { gone })
                && item(QStringLiteral("t1a"), QStringLiteral("p"), { gone, field(QStringLiteral("super_uid"), QStringLiteral("t1")) })
                && item(QStringLiteral("t2"), QStringLiteral("p"), { field(QStringLiteral("super_uid"), QStringLiteral("GLOBAL DELETED")) })
                && item(QStringLiteral("t3"), QStringLiteral("q"), { gone, field(QStringLiteral("protectionlevel"), 5) }));
        // Staying: an open item, a deleted item's open subtask.
        QVERIFY(item(QStringLiteral("k1"), QStringLiteral("p"))
                && item(QStringLiteral("k2"), QStringLiteral("p"), { field(QStringLiteral("super_uid"), QStringLiteral("t1")) }));
        QVERIFY(context(QStringLiteral("x"), QStringLiteral("Work")));
        // L1 to L3 hang on items in the Trash and must go with them; K1 hangs on a kept item and
        // must stay, although all four share one context.
        QVERIFY(itemLink(QStringLiteral("L1"), QStringLiteral("t1"), QStringLiteral("x"))
                && itemLink(QStringLiteral("L2"), QStringLiteral("t1a"), QStringLiteral("x"), QStringLiteral("R"))
                && itemLink(QStringLiteral("L3"), QStringLiteral("t3"), QStringLiteral("x"))
                && itemLink(QStringLiteral("K1"), QStringLiteral("k1"), QStringLiteral("x")));
        QVERIFY(attachment(QStringLiteral("A1"), QStringLiteral("t2")) && attachment(QStringLiteral("A2"), QStringLiteral("t1a"))
                && attachment(QStringLiteral("KA"), QStringLiteral("k1")));
        // P1 and P2 each join a kept item with a trashed one, once on either side, so a trashed
        // item at one end is enough to remove the row. KP joins two kept items and stays.
        QVERIFY(predecessor(QStringLiteral("P1"), QStringLiteral("k1"), QStringLiteral("t1"))
                && predecessor(QStringLiteral("P2"), QStringLiteral("t3"), QStringLiteral("k2"))
                && predecessor(QStringLiteral("KP"), QStringLiteral("k2"), QStringLiteral("k1")));

        // k2 is not listed although its parent t1 is: being in the Trash does not pass down to
        // subtasks, so emptying must not take k2 along.
        QCOMPARE(trashList(), (QStringList { QStringLiteral("t1"), QStringLiteral("t1a"), QStringLiteral("t2"), QStringLiteral("t3") }));
        TestedProjectModel model;
        const QStringList tree = dump(model);
        QVERIFY(model.emptyTrash());
        QCOMPARE(trashList(), QStringList());
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitems order by uid")),
                 (QStringList { QStringLiteral("k1"), QStringLiteral("k2") }));
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitemcontext")), QStringList { QStringLiteral("K1") });
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlattachments")), QStringList { QStringLiteral("KA") });
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitempredecessors")), QStringList { QStringLiteral("KP") });
        QStringList log = syncLog();
        log.sort();
        // One log row per deleted item. The three links, two attachments and two predecessor rows
        // removed with them are not logged.
        QCOMPARE(log, (QStringList { QStringLiteral("DELETE tlitems t1"), QStringLiteral("DELETE tlitems t1a"),
                                     QStringLiteral("DELETE tlitems t2"), QStringLiteral("DELETE tlitems t3") }));
        QCOMPARE(dump(model), tree);

        // Nothing left to empty: nothing written.
        QVERIFY(model.emptyTrash());
        // Still the four rows of the first emptying.
        QCOMPARE(syncLog().size(), 4);
    }

    void aFailedTrashEmptyingKeepsEverything()
    {
        QVERIFY(item(QStringLiteral("t1"), QStringLiteral("p"), { field(QStringLiteral("deleted_flag"), 1) }));
        QVERIFY(context(QStringLiteral("x"), QStringLiteral("Work")) && itemLink(QStringLiteral("L1"), QStringLiteral("t1"), QStringLiteral("x")));
        // The last statement of the work cannot run: the sync log is gone.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlsynclog")));
        TestedProjectModel model;
        QVERIFY(!model.emptyTrash());
        QCOMPARE(trashList(), QStringList { QStringLiteral("t1") });
        // The link is still there, so the deletes that ran ahead of the failing statement were
        // rolled back along with the item's own.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext")), 1);
    }
};

TESSALY_TEST_MAIN(TestItemMoves)
#include "tst_itemmoves.moc"
