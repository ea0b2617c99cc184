/*
 * Drives the changing calls of ActionModel against a freshly opened database and checks what each
 * call leaves behind: the stored columns, the sync-log rows, the signals sent and the tree shown.
 * For each test, init stores the fixture, pins the clock and then loads the model of project P.
 * Most tests make a call and compare the outcome with fixed values. The last two take the name of
 * a change from their data table, compare the stored state before and after, and expect the change
 * to be refused: once because the log rejects its row, once because the item is no longer stored.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimeZone>

namespace {

// What ItemFixture::stored is expected to give for SQL NULL. It must differ from "", because
// setData_data tells a stored null from a stored empty text.
const QString kNull = QStringLiteral("<null>");
// Serves both as the pinned clock and as a value to write, so every stamp taken before the clock
// is advanced compares equal to kMomentStored.
const QDateTime kMoment(QDate(2024, 3, 13), QTime(10, 0, 5), Qt::UTC);
const QString kMomentStored = QStringLiteral("2024-03-13 10:00:05 +0000");

// Project P: x with the subtasks x1 (with x2) and x3; y. A loop l1 <-> l2.
bool buildFixture()
{
    using ItemFixture::item;
    // super_uid names the parent by uid. Only x3 gets an explicit deleted_flag of 0, which lets
    // the tests tell 0 from NULL. The first failing insert ends the chain and makes init fail.
    return item("x", { { "tlprojects_uid", "P" }, { "name", "x" } })
        && item("x1", { { "tlprojects_uid", "P" }, { "name", "x1" }, { "super_uid", "x" } })
        && item("x2", { { "tlprojects_uid", "P" }, { "name", "x2" }, { "super_uid", "x1" } })
        && item("x3", { { "tlprojects_uid", "P" }, { "name", "x3" }, { "super_uid", "x" }, { "deleted_flag", 0 } })
        && item("y", { { "tlprojects_uid", "P" }, { "name", "y" } })
        && item("l1", { { "tlprojects_uid", "P" }, { "name", "l1" }, { "super_uid", "l2" } })
        && item("l2", { { "tlprojects_uid", "P" }, { "name", "l2" }, { "super_uid", "l1" } });
}

// Every change notifies in pairs: a layout change is never left half open.
struct LayoutSpies
{
    // Counting starts here, so build the spies after the preparation and right before the change
    // under test; signals sent earlier are not seen.
    explicit LayoutSpies(QAbstractItemModel *m)
        : about(m, &QAbstractItemModel::layoutAboutToBeChanged), changed(m, &QAbstractItemModel::layoutChanged),
          data(m, &QAbstractItemModel::dataChanged), reset(m, &QAbstractItemModel::modelReset)
    {
    }
    QSignalSpy about, changed, data, reset;
};

} // namespace

// The slots share m_model and m_tester, which init and cleanup renew around every run, so no test
// sees the changes of another.
class TestActionModelChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows added here are global test data: each test function runs once per backend row, and init
    // reads the row with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // The order matters from here on: the items must be stored before the model is built, or
        // its list would not hold them.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        Clock::pin(kMoment);
        m_model = listModel(QStringLiteral("P"));
    }
    void cleanup()
    {
        // The tester goes before the model it watches. Its pointer is cleared because listModel
        // deletes m_tester again at the next init, which would otherwise free it twice.
        delete m_tester;
        m_tester = nullptr;
        delete m_model;
        Clock::unpin();
    }

    void setData_data();
    void setData();
    void setDataRefusesWhatItCannotStore();
    void setDataFailureChangesNothing();
    void deleteAndUndelete();
    void completeAndUncomplete();
    void removeRows();
    void removeRowsOfDeletedItem();
    void setSuperUID();
    void setSuperUIDRefusesLoops();
    void setReviewDate();
    void moveToProject();
    void refusedSyncLogUndoesTheChange_data();
    void refusedSyncLogUndoesTheChange();
    void changesOfAGoneItemAreRefused_data();
    void changesOfAGoneItemAreRefused();

private:
    ActionModel *listModel(const QString &list)
    {
        // Only the old tester is deleted here. The model returned has no other owner, so the
        // caller must delete it, and must delete the one it replaces.
        delete m_tester;
        auto *model = new ActionModel(BWDBHelper::masterDatabase(), list, 0, QString(), QDateTime(), QDateTime(), 7, 1,
                                      0, QString(), QString(), 4, 0);
        // In QtTest mode a broken model rule, such as a wrong row count around an insert, fails
        // the running test. So each change is also checked for consistent signals without extra
        // code.
        m_tester = new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        return model;
    }
    QModelIndex indexOf(const QString &uid, int column = 0)
    {
        // An unknown uid gives an invalid index, and siblingAtColumn keeps it invalid, so callers
        // need no check of their own.
        return m_model->indexForUID(uid).siblingAtColumn(column);
    }

    ActionModel *m_model = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;
};

void TestActionModelChanges::setData_data()
{
    // Each row is one write to x3: the field, the value passed, what the database must hold
    // afterwards and what the cell must show.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The quotes and the dashes would end an SQL string and start a comment if the text were
    // pasted into the statement; it has to come back unchanged.
    QTest::newRow("text with quotes") << "name" << QVariant("O'Neil's') --") << "O'Neil's') --" << "O'Neil's') --";
    // A null QString is stored as NULL and the next row's empty one as an empty text, yet both
    // show as "". Only the stored column tells them apart.
    QTest::newRow("null text") << "comment" << QVariant(QString()) << kNull << "";
    QTest::newRow("empty text") << "comment" << QVariant(QStringLiteral("")) << "" << "";
    QTest::newRow("UTC date-time") << "review_dt" << QVariant(kMoment) << kMomentStored << kMomentStored;
    // New York is on summer time on 13 March 2024, four hours behind UTC, so 10:00 there is stored
    // as 14:00 +0000.
    QTest::newRow("zoned date-time")
        << "review_dt" << QVariant(QDateTime(QDate(2024, 3, 13), QTime(10, 0), QTimeZone("America/New_York")))
        << "2024-03-13 14:00:00 +0000" << "2024-03-13 14:00:00 +0000";
    QTest::newRow("null date-time") << "review_dt" << QVariant(QDateTime()) << kNull << "";
    // x3 already holds 0, so this writes the value that is there. setData() still expects one log
    // row and the usual signals: an equal value is not skipped.
    QTest::newRow("number") << "deleted_flag" << QVariant(0) << "0" << "0";
    QTest::newRow("flag as text") << "flagged" << QVariant(QStringLiteral("1")) << "1" << "1";
    QTest::newRow("project") << "tlprojects_uid" << QVariant(QStringLiteral("GLOBAL INBOX")) << "GLOBAL INBOX"
                             << "GLOBAL INBOX";
}

void TestActionModelChanges::setData()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const int column = ActionModel::columnForFieldName(field);
    // Taken before the write and read again after it, so setData must leave the row in place and
    // the index usable.
    const QModelIndex index = indexOf(QStringLiteral("x3"), column);
    LayoutSpies spies(m_model);

    // Any role writes.
    QVERIFY(m_model->setData(index, value, Qt::DisplayRole));
    QCOMPARE(ItemFixture::stored(QStringLiteral("x3"), field), stored);
    QCOMPARE(index.data().toString(), shown);
    // The count for x3 and the count for all items are both 1, so no other item was logged along
    // with it.
    QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("x3")), 1);
    QCOMPARE(ItemFixture::syncLogRows(), 1);
    // Two dataChanged signals come per write. The first starts at the written cell; the second
    // ends at column 21 of the same row, which tells views to repaint cells beyond the edited one.
    QCOMPARE(spies.data.count(), 2);
    QCOMPARE(spies.data.at(0).at(0).value<QModelIndex>(), index);
    QCOMPARE(spies.data.at(1).at(1).value<QModelIndex>(), index.siblingAtColumn(21));
    QCOMPARE(spies.about.count(), 1);
    QCOMPARE(spies.changed.count(), 1);
}

void TestActionModelChanges::setDataRefusesWhatItCannotStore()
{
    LayoutSpies spies(m_model);
    const QModelIndex review = indexOf(QStringLiteral("x"), ActionModel::columnForFieldName("review_dt"));
    // An invalid QVariant is refused, whereas a QVariant holding a null QDateTime is accepted and
    // clears the field. The date tried next is 04:00 UTC on 1 January 10000, as New York is five
    // hours behind in winter.
    QVERIFY(!m_model->setData(review, QVariant()));
    // Past the year 9999 in UTC: the stored form cannot hold it.
    QVERIFY(!m_model->setData(review, QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone("America/New_York"))));
    QVERIFY(!m_model->setData(QModelIndex(), QStringLiteral("x")));
    QCOMPARE(ItemFixture::stored(QStringLiteral("x"), QStringLiteral("review_dt")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(), 0);
    // Counts cannot be negative, so a sum of 0 proves that neither signal was sent.
    QCOMPARE(spies.data.count() + spies.changed.count(), 0);
}

void TestActionModelChanges::setDataFailureChangesNothing()
{
    LayoutSpies spies(m_model);
    // With the table gone the write itself fails, not a check made ahead of it. The index is still
    // found afterwards because the model already holds its rows.
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlitems")));
    const QModelIndex name = indexOf(QStringLiteral("x"));
    QVERIFY(!m_model->setData(name, QStringLiteral("renamed")));
    // The cell must keep the old name: a model that updated its row before the statement succeeded
    // would show "renamed" here.
    QCOMPARE(name.data().toString(), QStringLiteral("x"));
    QCOMPARE(ItemFixture::syncLogRows(), 0);
    QCOMPARE(spies.data.count() + spies.changed.count(), 0);
}

void TestActionModelChanges::deleteAndUndelete()
{
    const QString x3 = QStringLiteral("x3");
    m_model->checkAndMarkAsDeleted(x3); // deleted_flag 0 counts as not deleted
    QCOMPARE(ItemFixture::stored(x3, QStringLiteral("deleted_flag")), QStringLiteral("1"));
    QCOMPARE(ItemFixture::stored(x3, QStringLiteral("deleted_dt")), kMomentStored);
    QCOMPARE(ItemFixture::syncLogRows(x3), 1);

    // Moving the clock makes a second write visible. If deleting again stamped the item anew,
    // deleted_dt would no longer equal kMomentStored.
    Clock::advance(60000);
    m_model->checkAndMarkAsDeleted(x3);
    QCOMPARE(ItemFixture::stored(x3, QStringLiteral("deleted_dt")), kMomentStored);
    QCOMPARE(ItemFixture::syncLogRows(x3), 1);
    // An unknown uid changes nothing and logs nothing, so the total stays at the single row of x3.
    m_model->checkAndMarkAsDeleted(QStringLiteral("nobody"));
    QCOMPARE(ItemFixture::syncLogRows(), 1);

    QVERIFY(m_model->undeleteItem(x3));
    // Undeleting writes NULL; it does not bring back the 0 that the fixture stored.
    QCOMPARE(ItemFixture::stored(x3, QStringLiteral("deleted_flag")), kNull);
    QCOMPARE(ItemFixture::stored(x3, QStringLiteral("deleted_dt")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(x3), 2);
    // An item that is not stored cannot come back: an undo of its deletion
    // must not pass for done.
    QVERIFY(!m_model->undeleteItem(QStringLiteral("nobody")));
    QCOMPARE(ItemFixture::syncLogRows(), 2);
    // The tree is left alone: the views decide.
    QVERIFY(m_model->indexForUID(x3).isValid());
}

void TestActionModelChanges::completeAndUncomplete()
{
    const QString y = QStringLiteral("y");
    m_model->checkAndMarkAsCompleted(y);
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("completed_dt")), kMomentStored);
    Clock::advance(60000);
    // Completing twice keeps the first completed_dt and adds no log row, as the moved clock and
    // the count of 1 show.
    m_model->checkAndMarkAsCompleted(y);
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("completed_dt")), kMomentStored);
    QCOMPARE(ItemFixture::syncLogRows(y), 1);

    m_model->uncompleteItem(y);
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("completed_dt")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(y), 2);
    // Reopening writes its row even when nothing was completed, but not
    // for an item that is not stored.
    QVERIFY(m_model->uncompleteItem(y));
    // The rows of y are now three: one completion and two reopenings, the second of which found
    // nothing to clear.
    QCOMPARE(ItemFixture::syncLogRows(y), 3);
    QVERIFY(!m_model->uncompleteItem(QStringLiteral("nobody")));
    QCOMPARE(ItemFixture::syncLogRows(), 3);
}

void TestActionModelChanges::removeRows()
{
    // Kept persistent because the index is used again after calls that may change rows; a plain
    // QModelIndex is only good until the next change.
    QPersistentModelIndex x = indexOf(QStringLiteral("x"));
    // The loop of parents l1 <-> l2 shows at the top, from l1.
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x(x1(x2),x3),y,l1(l2)"));
    // x has the child rows 0 and 1, so five rows from row 1 run past the end. Such a range is
    // refused whole instead of being cut to fit, as are a negative row and a count of 0.
    QVERIFY(!m_model->removeRows(1, 5, x));
    QVERIFY(!m_model->removeRows(-1, 1));
    QVERIFY(!m_model->removeRows(0, 0));

    // Every row it announces is taken out and put in the Trash.
    QVERIFY(m_model->removeRows(0, 2, x));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x,y,l1(l2)"));
    QCOMPARE(ItemFixture::stored(QStringLiteral("x1"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
    QCOMPARE(ItemFixture::stored(QStringLiteral("x3"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
    // x2 leaves the tree together with its parent x1 but is not flagged itself. Hence two log
    // rows, for x1 and x3, although three items disappeared.
    QCOMPARE(ItemFixture::stored(QStringLiteral("x2"), QStringLiteral("deleted_flag")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(), 2);

    // Top-level rows are now x, y and l1, so row 1 is y.
    QVERIFY(m_model->removeRows(1, 1));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x,l1(l2)"));
    QCOMPARE(ItemFixture::stored(QStringLiteral("y"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
    QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("y")), 1);
}

void TestActionModelChanges::removeRowsOfDeletedItem()
{
    m_model->checkAndMarkAsDeleted(QStringLiteral("y"));
    // y was deleted through the old model, so it has its one log row before the Trash list is
    // loaded. listModel then swaps the tester for one on the new model.
    delete m_model;
    m_model = listModel(QStringLiteral("GLOBAL DELETED"));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("y"));
    QVERIFY(m_model->removeRows(0, 1));
    QCOMPARE(m_model->rowCount(), 0);
    // Taking an already deleted item out of the list succeeds but stores nothing new: the single
    // row is from the deletion at the start.
    QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("y")), 1);
}

void TestActionModelChanges::setSuperUID()
{
    LayoutSpies spies(m_model);
    // The new parent comes first and the item to move second, in both overloads. Swapping them
    // would try to put x under y.
    QVERIFY(m_model->setSuperUIDForUID(QStringLiteral("x"), QStringLiteral("y")));
    QCOMPARE(ItemFixture::stored(QStringLiteral("y"), QStringLiteral("super_uid")), QStringLiteral("x"));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x(x1(x2),x3,y),l1(l2)"));
    QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("y")), 1);
    // A move rebuilds the list with one model reset. Layout signals may come too, but they have to
    // come in pairs.
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(spies.about.count(), spies.changed.count());

    QVERIFY(m_model->setSuperUIDForUID(indexOf(QStringLiteral("x2")), QStringLiteral("y")));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x(x1(x2(y)),x3),l1(l2)"));
    // An invalid index stands for the top level: super_uid becomes NULL and y is a root again.
    QVERIFY(m_model->setSuperUIDForUID(QModelIndex(), QStringLiteral("y")));
    QCOMPARE(ItemFixture::stored(QStringLiteral("y"), QStringLiteral("super_uid")), kNull);
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x(x1(x2),x3),y,l1(l2)"));
    // A loop elsewhere in the stored parents does not stop a move.
    QVERIFY(m_model->setSuperUIDForUID(QStringLiteral("l1"), QStringLiteral("y")));
    QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x(x1(x2),x3),l1(l2,y)"));
    // Four moves, four rows: under x, under x2, to the top and under l1.
    QCOMPARE(ItemFixture::syncLogRows(QStringLiteral("y")), 4);
    QCOMPARE(spies.about.count(), spies.changed.count());
}

void TestActionModelChanges::setSuperUIDRefusesLoops()
{
    LayoutSpies spies(m_model);
    // Four ways to close a loop: x under itself, x under its grandchild x2, x1 under its child x2
    // through the index overload, and l2 under l1, whose own parent is already l2.
    QVERIFY(!m_model->setSuperUIDForUID(QStringLiteral("x"), QStringLiteral("x")));
    QVERIFY(!m_model->setSuperUIDForUID(QStringLiteral("x2"), QStringLiteral("x")));
    QVERIFY(!m_model->setSuperUIDForUID(indexOf(QStringLiteral("x2")), QStringLiteral("x1")));
    QVERIFY(!m_model->setSuperUIDForUID(QStringLiteral("l1"), QStringLiteral("l2")));
    QCOMPARE(ItemFixture::stored(QStringLiteral("x"), QStringLiteral("super_uid")), kNull);
    QCOMPARE(ItemFixture::stored(QStringLiteral("x1"), QStringLiteral("super_uid")), QStringLiteral("x"));
    QCOMPARE(ItemFixture::syncLogRows(), 0);
    // A refusal must come before any signal, so that views keep their selection and expanded rows.
    QCOMPARE(spies.about.count() + spies.changed.count() + spies.reset.count(), 0);
}

void TestActionModelChanges::setReviewDate()
{
    LayoutSpies spies(m_model);
    const QString y = QStringLiteral("y");
    // Berlin is one hour ahead of UTC on this date, before summer time starts, so 10:00 is stored
    // as 09:00 +0000.
    QVERIFY(m_model->setReviewDateForUID(QDateTime(QDate(2024, 3, 13), QTime(10, 0), QTimeZone("Europe/Berlin")), y));
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("review_dt")), QStringLiteral("2024-03-13 09:00:00 +0000"));
    QVERIFY(m_model->setReviewDateForUID(QDateTime(), y));
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("review_dt")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(y), 2);
    // Unlike setData on the same field, this call stores and logs without sending any of these
    // signals, so a caller cannot rely on views being told.
    QCOMPARE(spies.data.count() + spies.changed.count() + spies.reset.count(), 0);
}

void TestActionModelChanges::moveToProject()
{
    const QString y = QStringLiteral("y");
    // The two GLOBAL names act as states, not as projects: the first stamps completed_dt, the
    // second sets deleted_flag.
    QVERIFY(m_model->moveTLItemToTLProject(y, QStringLiteral("GLOBAL COMPLETED")));
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("completed_dt")), kMomentStored);
    QVERIFY(m_model->moveTLItemToTLProject(y, QStringLiteral("GLOBAL DELETED")));
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("deleted_flag")), QStringLiteral("1"));
    QVERIFY(m_model->moveTLItemToTLProject(y, QStringLiteral("Q")));
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("tlprojects_uid")), QStringLiteral("Q"));
    // Moving to an ordinary project clears both states set by the earlier moves. It changes three
    // columns yet adds one log row, which makes three for three moves.
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("deleted_flag")), kNull);
    QCOMPARE(ItemFixture::stored(y, QStringLiteral("completed_dt")), kNull);
    QCOMPARE(ItemFixture::syncLogRows(y), 3);
}

namespace {

// The columns the changes write, and the item links, row by row.
QStringList storedState()
{
    // One NULL would turn the whole joined row into NULL, so it is replaced by '-'. A row y of
    // project P with its other five columns NULL reads "y|y|P|-|-|-|-|-". The cast makes every
    // column text for the join.
    const auto text = [](const char *column) {
        return QStringLiteral("coalesce(cast(%1 as varchar(30)), '-')").arg(QLatin1String(column));
    };
    QStringList columns;
    for (const char *column : { "uid", "name", "tlprojects_uid", "super_uid", "deleted_flag", "deleted_dt",
                                "completed_dt", "review_dt" })
        columns << text(column);
    // Sorting by uid lets two snapshots be compared as lists, whatever order the database returns
    // rows in.
    return TestDatabase::column(QStringLiteral("select %1 from tlitems order by uid").arg(columns.join(" || '|' || ")))
        + TestDatabase::column(QStringLiteral("select itemuid || '>' || contextuid from tlitemcontext order by uid"));
}

} // namespace

// A change and its sync-log row are stored together or not at all: when
// the log row is refused, the change is undone and reported as refused.
void TestActionModelChanges::refusedSyncLogUndoesTheChange_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : { "delete", "delete with subtasks", "remove row", "undelete", "complete", "reopen",
                                "edit", "review date", "parent", "link", "unlink", "new item" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestActionModelChanges::refusedSyncLogUndoesTheChange()
{
    QFETCH(QString, change);
    const QString y = QStringLiteral("y");
    // What there is to take back, written before the log is refused.
    if (change == QLatin1String("reopen"))
        QVERIFY(m_model->checkAndMarkAsCompleted(y));
    if (change == QLatin1String("unlink"))
        QVERIFY(ItemFixture::context(QStringLiteral("c"), QStringLiteral("Carla"))
                && m_model->addContextToItem(QStringLiteral("c"), y, QString()));
    // Taken after the preparations, whose own log rows are therefore part of logRows and not held
    // against the change.
    const QStringList before = storedState();
    const QString tree = ItemFixture::treeText(*m_model);
    const int logRows = ItemFixture::syncLogRows();
    // From here on inserts into the log fail while tlitems can still be written, which is the
    // half-done state the change has to take back.
    QVERIFY(ItemFixture::refuseInserts(QStringLiteral("tlsynclog")));

    // Starts as true so that a name in the data table without a branch below fails at
    // QVERIFY(!done) and does not pass unnoticed.
    bool done = true;
    // Two cases cover several items: x1 with x, and the top rows x and y. One refused log row must
    // undo them all. The undelete case uses x3, whose 0 would turn into '-' if the write stayed.
    if (change == QLatin1String("delete"))
        done = m_model->checkAndMarkAsDeleted(y);
    else if (change == QLatin1String("delete with subtasks"))
        done = m_model->markAsDeleted({ QStringLiteral("x1"), QStringLiteral("x") });
    else if (change == QLatin1String("remove row"))
        done = m_model->removeRows(0, 2);
    else if (change == QLatin1String("undelete"))
        done = m_model->undeleteItem(QStringLiteral("x3"));
    else if (change == QLatin1String("complete"))
        done = m_model->checkAndMarkAsCompleted(y);
    else if (change == QLatin1String("reopen"))
        done = m_model->uncompleteItem(y);
    else if (change == QLatin1String("edit"))
        done = m_model->setData(indexOf(y), QStringLiteral("renamed"));
    else if (change == QLatin1String("review date"))
        done = m_model->setReviewDateForUID(kMoment, y);
    else if (change == QLatin1String("parent"))
        done = m_model->setSuperUIDForUID(QStringLiteral("x"), y);
    else if (change == QLatin1String("link"))
        done = m_model->addContextToItem(QStringLiteral("c"), y, QString());
    else if (change == QLatin1String("unlink"))
        done = m_model->removeContextFromItem(QStringLiteral("c"), y, QString());
    else if (change == QLatin1String("new item"))
        done = !m_model->appendRowAsSibling(1, QModelIndex(), 0, QStringLiteral("new")).isEmpty();

    QVERIFY(!done);
    QCOMPARE(storedState(), before);
    QCOMPARE(ItemFixture::syncLogRows(), logRows);
    // The rows show what is stored.
    QCOMPARE(ItemFixture::treeText(*m_model), tree);
    QCOMPARE(indexOf(y).data().toString(), y);
}

// A sync deleted an item the list still shows: no change of it passes for
// done, none is logged, and nothing is filed under it. A refused edit shows
// what is stored: the list without the item, its subtasks as orphans.
void TestActionModelChanges::changesOfAGoneItemAreRefused_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : { "edit", "edit a gone parent", "complete", "redo a deletion", "redo a completion",
                                "review date", "move to a project", "move to the Trash", "move to Completed",
                                "make a subtask", "file under it", "link a context", "attach a link" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestActionModelChanges::changesOfAGoneItemAreRefused()
{
    QFETCH(QString, change);
    QVERIFY(ItemFixture::context(QStringLiteral("c"), QStringLiteral("Carla")));
    // x has the subtasks x1 and x3, so deleting it leaves orphans; y has none.
    const QString gone = change == QLatin1String("edit a gone parent") ? QStringLiteral("x") : QStringLiteral("y");
    // Must be fetched while the model can still find the row, and must be persistent so that it
    // turns invalid when the model is reset.
    const QPersistentModelIndex shown = indexOf(gone);
    // As an apply of a received document deletes it: no sync-log row.
    QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlitems where uid=?"), { gone }));
    const QStringList before = storedState();
    const QString tree = ItemFixture::treeText(*m_model);
    LayoutSpies spies(m_model);

    bool done = true;
    // Matches both "edit" and "edit a gone parent". The edits and "complete" go through setData
    // with the index; the other cases name the item by uid, which decides which checks apply at
    // the end.
    if (change.startsWith(QLatin1String("edit")))
        done = m_model->setData(shown, QStringLiteral("renamed"));
    else if (change == QLatin1String("complete"))
        done = m_model->setData(shown.sibling(shown.row(), ActionModel::columnForFieldName("completed_dt")), kMoment);
    else if (change == QLatin1String("redo a deletion"))
        done = m_model->checkAndMarkAsDeleted(gone);
    else if (change == QLatin1String("redo a completion"))
        done = m_model->checkAndMarkAsCompleted(gone);
    else if (change == QLatin1String("review date"))
        done = m_model->setReviewDateForUID(kMoment, gone);
    else if (change == QLatin1String("move to a project"))
        done = m_model->moveTLItemToTLProject(gone, QStringLiteral("Q"));
    else if (change == QLatin1String("move to the Trash"))
        done = m_model->moveTLItemToTLProject(gone, QStringLiteral("GLOBAL DELETED"));
    else if (change == QLatin1String("move to Completed"))
        done = m_model->moveTLItemToTLProject(gone, QStringLiteral("GLOBAL COMPLETED"));
    else if (change == QLatin1String("make a subtask"))
        done = m_model->setSuperUIDForUID(QStringLiteral("x"), gone);
    else if (change == QLatin1String("file under it"))
        done = m_model->setSuperUIDForUID(gone, QStringLiteral("x3"));
    else if (change == QLatin1String("link a context"))
        done = m_model->addContextToItem(QStringLiteral("c"), gone, QString());
    else if (change == QLatin1String("attach a link"))
        done = m_model->addAttachment(QStringLiteral("https://example.org/plan"), gone);

    QVERIFY(!done);
    QCOMPARE(storedState(), before);
    QCOMPARE(ItemFixture::syncLogRows(), 0);
    // storedState does not read the attachments, so they are counted separately.
    QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments")), 0);
    if (change.startsWith(QLatin1String("edit")) || change == QLatin1String("complete")) {
        // Read again once the caller is done with the row: a view
        // committing its editor still uses the index it wrote through.
        QCOMPARE(spies.reset.count(), 0);
        QVERIFY(shown.isValid());
        QTRY_COMPARE(spies.reset.count(), 1);
        // What a fresh read of the list shows.
        const ActionModel fresh(BWDBHelper::masterDatabase(), QStringLiteral("P"), 0, QString(), QDateTime(),
                                QDateTime(), 7, 1, 0, QString(), QString(), 4, 0);
        QCOMPARE(ItemFixture::treeText(*m_model), ItemFixture::treeText(fresh));
        QVERIFY(!m_model->indexForUID(gone).isValid());
    } else {
        // Calls by uid leave the list as it was, so it still shows the gone item here.
        QCOMPARE(ItemFixture::treeText(*m_model), tree);
        QCOMPARE(spies.reset.count(), 0);
    }
}

// The moc output has to be included below because the Q_OBJECT class is declared in a .cpp file.
TESSALY_TEST_MAIN(TestActionModelChanges)
#include "tst_actionmodelchanges.moc"
