/*
 * Checks the item tree model against a real database, once per backend that the global data table
 * offers. Before each test a fresh database gets seven items, and the list of project P is loaded
 * from them under a model tester. The list reads its rows when it is built or when reloadItems()
 * runs, so tests that write more rows build a second list or reload. Results are compared as tree
 * text, uids, signals and row counts. Two tests nest items very deeply to prove that loading and
 * releasing need no recursion.
 */
#include "ActionModel.h"
#include "ActionTreeItem.h"
#include "BWDBHelper.h"
#include "ItemColumn.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

// Project P: x with the subtasks x1 (with x2) and x3; y. Project Q: z.
// w has no project.
bool buildFixture()
{
    using ItemFixture::item;
    // The && chain stops at the first failed insert, and init() then fails the test before a model
    // exists. Item z is there to be left out of P's list, and w to show how an empty project uid
    // is treated. The priority of y is read back in interface().
    return item("x", { { "tlprojects_uid", "P" }, { "name", "x" } })
        && item("x1", { { "tlprojects_uid", "P" }, { "name", "x1" }, { "super_uid", "x" } })
        && item("x2", { { "tlprojects_uid", "P" }, { "name", "x2" }, { "super_uid", "x1" } })
        && item("x3", { { "tlprojects_uid", "P" }, { "name", "x3" }, { "super_uid", "x" } })
        && item("y", { { "tlprojects_uid", "P" }, { "name", "y" }, { "priority", 3 } })
        && item("z", { { "tlprojects_uid", "Q" }, { "name", "z" } })
        && item("w", { { "tlprojects_uid", "" }, { "name", "w" } });
}

} // namespace

// The slots share m_model, the list of P, which shows as x(x1(x2),x3),y. Tests may change it or
// even drop its table, because init() builds database and list anew each time.
class TestActionModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows added here form the global data table, so Qt Test runs every slot once per row and
    // init() can fetch the backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // The order counts: the database must be open before items are written, and the items must
        // be stored before projectList() loads them.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        m_model = ItemFixture::projectList(QStringLiteral("P"), this);
        m_tester = new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    }
    void cleanup()
    {
        // The tester watches the model, so it goes first. Both also have this object as parent,
        // which without the explicit deletes would keep them alive until the whole run ends.
        delete m_tester;
        delete m_model;
    }

    // A hundred thousand items nested one in another load as one chain and
    // are released without running out of stack.
    void deepNestingLoadsAndCloses()
    {
        const int depth = 100000;
        // Writes n0 to n99999, each the parent of the next, all in project P so that the list
        // picks them up.
        QVERIFY(ProjectFixture::chain(QStringLiteral("tlitems"), QStringLiteral("name"), QStringLiteral("n"), depth,
                                      { { QStringLiteral("tlprojects_uid"), QStringLiteral("P") } }));
        ActionModel *deep = ItemFixture::projectList(QStringLiteral("P"), nullptr);
        // As a child of the model, the tester is released by the delete at the end.
        auto *tester = new QAbstractItemModelTester(deep, QAbstractItemModelTester::FailureReportingMode::QtTest, deep);
        Q_UNUSED(tester)
        QModelIndex at = deep->indexForUID(QStringLiteral("n0"));
        int levels = 0;
        // Follows the first child downwards in a loop, since a recursive walk would use up the
        // very stack this test is about. From n0 it takes 99999 steps to reach the row without
        // children.
        while (deep->rowCount(at) > 0) {
            at = deep->index(0, 0, at);
            ++levels;
        }
        // Column 2 holds the uid, so the walk must end on n99999.
        QCOMPARE(at.siblingAtColumn(2).data().toString(), QStringLiteral("n%1").arg(depth - 1));
        QCOMPARE(levels, depth - 1);
        delete deep;
    }

    // A subtask whose parent names no stored item shows at the top of its
    // project's list with its own subtasks; one whose parent is stored but
    // not in the list stays out with it.
    void subtaskParents_data()
    {
        QTest::addColumn<QString>("parentUid");
        QTest::addColumn<QVariantMap>("parent"); // item "sp"; empty: not written
        QTest::addColumn<QString>("expected");
        const QString p = QStringLiteral("P");
        const QString without = QStringLiteral("x(x1(x2),x3),y");
        // In the expected text a item's subtasks stand in brackets after its name. With the orphan
        // s at the top level the whole text is x(x1(x2),x3),y,s(s1).
        QTest::newRow("names no stored item") << "sp" << QVariantMap() << without + ",s(s1)";
        QTest::newRow("completed") << "sp"
                                   << QVariantMap({ { "tlprojects_uid", p },
                                                    { "completed_dt", QStringLiteral("2024-03-01 09:00:00 +0000") } })
                                   << without;
        QTest::newRow("in the Trash") << "sp" << QVariantMap({ { "tlprojects_uid", p }, { "deleted_flag", 1 } })
                                      << without;
        QTest::newRow("above the level") << "sp" << QVariantMap({ { "tlprojects_uid", p }, { "protectionlevel", 3 } })
                                         << without;
        // The parent is stored and open, yet belongs to Q. That is enough to keep s out of P's
        // list, although s itself is filed under P.
        QTest::newRow("in another project") << "sp" << QVariantMap({ { "tlprojects_uid", "Q" } }) << without;
        // The Trash's own uid, which older versions filed trashed items under.
        QTest::newRow("the Trash by its old mark") << "GLOBAL DELETED" << QVariantMap() << without;
    }
    void subtaskParents()
    {
        QFETCH(QString, parentUid);
        QFETCH(QVariantMap, parent);
        QFETCH(QString, expected);
        // An empty map leaves the parent unwritten, so super_uid points at nothing. For "sp" this
        // lifts s to the top, while "GLOBAL DELETED" keeps it out even though no such item is
        // stored either.
        if (!parent.isEmpty())
            QVERIFY(ItemFixture::item(parentUid, parent));
        QVERIFY(ItemFixture::item("s", { { "tlprojects_uid", "P" }, { "name", "s" }, { "super_uid", parentUid } }));
        QVERIFY(ItemFixture::item("s1", { { "tlprojects_uid", "P" }, { "name", "s1" }, { "super_uid", "s" } }));
        // A second list is needed because m_model was loaded before s and s1 existed. It is
        // declared before the tester and so is destroyed after it.
        const std::unique_ptr<ActionModel> list(ItemFixture::projectList(QStringLiteral("P"), nullptr));
        QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(ItemFixture::treeText(*list), expected);
    }

    void deepChainOfNodesIsReleased()
    {
        // Three hundred thousand levels: a recursive release would run out
        // of stack long before.
        auto *root = new ActionTreeItem({ QStringLiteral("root") });
        ActionTreeItem *last = root;
        for (int i = 0; i < 300000; ++i) {
            // The constructor only sets the child's parent pointer; appendChild() is what enters
            // it in the parent's list. Both are needed for row() and for the release from the
            // root.
            auto *child = new ActionTreeItem({ QString::number(i) }, last);
            last->appendChild(child);
            last = child;
        }
        QCOMPARE(last->data(0).toString(), QStringLiteral("299999"));
        // Deleting the root has to release all 300000 nodes below it, since the test keeps no
        // other owner for them.
        delete root;
    }

    void treeItem()
    {
        auto *root = new ActionTreeItem({ QStringLiteral("h0"), QStringLiteral("h1") });
        auto *a = new ActionTreeItem({ QStringLiteral("a") }, root);
        auto *b = new ActionTreeItem({ QStringLiteral("b") }, root);
        root->appendChild(a);
        root->appendChild(b);
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(1), b);
        // Positions outside the list, on either side, give a null pointer instead of reading past
        // the end.
        QCOMPARE(root->child(2), nullptr);
        QCOMPARE(root->child(-1), nullptr);
        QCOMPARE(b->row(), 1);
        // A node without a parent reports row 0.
        QCOMPARE(root->row(), 0);
        // Two values mean columns 0 and 1, so column 2 yields an invalid QVariant.
        QVERIFY(!root->data(2).isValid());
        QCOMPARE(root->columnCount(), 2);

        // removeChild() unlinks without deleting. The second call finds nothing and returns false,
        // and b moves up from row 1 to row 0.
        QVERIFY(root->removeChild(a));
        QVERIFY(!root->removeChild(a));
        QCOMPARE(b->row(), 0);
        // Unlinked, it keeps its parent pointer but is no longer listed.
        QCOMPARE(a->parentItem(), root);
        QCOMPARE(a->row(), -1);
        // The root no longer owns a after the unlinking, so it has to be deleted separately.
        delete a;
        delete root;
    }

    void columnMaps_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::newRow("name") << "name" << 0;
        QTest::newRow("uid") << "uid" << 2;
        QTest::newRow("url") << "url" << 18;
        QTest::newRow("last") << "progresspercent" << 24;
        // The lookup compares field names exactly, and -1 stands for no such column.
        QTest::newRow("case matters") << "Name" << -1;
        QTest::newRow("unknown") << "created_dt" << -1;
    }
    void columnMaps()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        QCOMPARE(ActionModel::columnForFieldName(field), column);
        if (column >= 0)
            QCOMPARE(ActionModel::fieldNameForColumn(column), field);
        // Columns run from 0 to 24, so 25 and -1 are the nearest values outside and give an empty
        // name.
        QCOMPARE(ActionModel::fieldNameForColumn(25), QString());
        QCOMPARE(ActionModel::fieldNameForColumn(-1), QString());
    }

    void interface()
    {
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Task"));
        QCOMPARE(m_model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("tlprojects_uid"));
        QVERIFY(!m_model->headerData(0, Qt::Vertical).isValid());
        QVERIFY(!m_model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!m_model->headerData(25, Qt::Horizontal).isValid());

        const QModelIndex x = m_model->indexForUID(QStringLiteral("x"));
        QCOMPARE(m_model->data(x).toString(), QStringLiteral("x"));
        QCOMPARE(m_model->data(x, Qt::EditRole), m_model->data(x, Qt::DisplayRole));
        QVERIFY(!m_model->data(x, Qt::DecorationRole).isValid());
        QVERIFY(!m_model->data(x, Qt::ToolTipRole).isValid());
        QCOMPARE(m_model->flags(x.siblingAtColumn(24)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(m_model->rowCount(x), 2);
        // Only column 0 carries children: x has two rows below it there and none when asked
        // through column 1.
        QCOMPARE(m_model->rowCount(x.siblingAtColumn(1)), 0);
        QCOMPARE(m_model->columnCount(), 25);
        QCOMPARE(m_model->columnCount(x), 25);
        // A number column holds its text; the select's first three columns
        // land in columns 2, 0 and 1.
        const QModelIndex y = m_model->indexForUID(QStringLiteral("y"));
        // Priority was written as the number 3. Comparing QVariants instead of their text also
        // checks that the model hands it out as a string.
        QCOMPARE(y.siblingAtColumn(4).data(), QVariant(QStringLiteral("3")));
        QCOMPARE(y.siblingAtColumn(3).data().toString(), QStringLiteral("P"));
    }

    void readItemRowByPosition()
    {
        QSqlQuery q(BWDBHelper::masterDatabase());
        // The select is deliberately short: four real columns and a NULL, where a full row has 25
        // values. From the fourth column on, the position in the select is the column in the row.
        QVERIFY(BWDBHelper::exec(q, QStringLiteral("select uid, name, type, tlprojects_uid, null from tlitems where uid=?"),
                                 { QStringLiteral("y") }));
        QVERIFY(q.next());
        const QList<QVariant> row = ActionModel::readItemRow(q);
        QCOMPARE(row.size(), 25);
        QCOMPARE(row.at(0).toString(), QStringLiteral("y"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("y"));
        QCOMPARE(row.at(3).toString(), QStringLiteral("P"));
        // Column 4 comes from the NULL and columns 5 to 24 from beyond the end of the select. Both
        // must become empty strings, not invalid values.
        for (int c = 4; c < 25; ++c) {
            QCOMPARE(row.at(c).typeId(), QMetaType::QString);
            QCOMPARE(row.at(c).toString(), QString());
        }
    }

    void lookupsOnTheTree()
    {
        const QModelIndex x2 = m_model->indexForUID(QStringLiteral("x2"));
        QVERIFY(x2.isValid());
        QCOMPARE(x2.row(), 0);
        QCOMPARE(m_model->parent(x2), m_model->indexForUID(QStringLiteral("x1")));
        const QModelIndex x3 = m_model->indexForUID(QStringLiteral("x3"));
        QCOMPARE(x3.row(), 1);
        QCOMPARE(m_model->parent(x3), m_model->indexForUID(QStringLiteral("x")));
        QVERIFY(!m_model->indexForUID(QStringLiteral("nobody")).isValid());
        // The uids come in pre-order: each item is followed by its whole subtree before its next
        // sibling.
        QCOMPARE(m_model->getUIDList(), QStringList({ "x", "x1", "x2", "x3", "y" }));

        ActionModel everything(BWDBHelper::masterDatabase(), QStringLiteral("INTERNAL REVIEW EVERYTHING"), 0, QString(),
                               QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 4, 0);
        // P is listed once although several items belong to it, and the empty project uid of w
        // does not appear.
        QCOMPARE(everything.getProjectUIDList(), QStringList({ "P", "Q" }));
    }

    void notifyRowChanged()
    {
        QSignalSpy spy(m_model, &QAbstractItemModel::dataChanged);
        const QModelIndex x3 = m_model->indexForUID(QStringLiteral("x3"));
        // Any cell of the row will do as argument: column 5 goes in, but the signal starts at
        // column 0 and reaches to column 21.
        m_model->notifyRowChanged(x3.siblingAtColumn(5));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), x3.siblingAtColumn(0));
        QCOMPARE(spy.at(0).at(1).value<QModelIndex>(), x3.siblingAtColumn(21));
    }

    void removeRowFromView()
    {
        const int logRows = ItemFixture::syncLogRows();
        QPersistentModelIndex x = m_model->indexForUID(QStringLiteral("x"));
        // Row 1 (x3) goes before row 0 (x1, with x2 below it); the other way round x3 would move
        // up to row 0. The persistent index keeps pointing at x meanwhile.
        QVERIFY(m_model->removeRowFromView(1, x));
        QVERIFY(m_model->removeRowFromView(0, x));
        QCOMPARE(m_model->rowCount(x), 0);
        QVERIFY(m_model->removeRowFromView(7, x)); // no such row: nothing happens
        QCOMPARE(ItemFixture::treeText(*m_model), QStringLiteral("x,y"));
        // Only the view loses the rows: nothing is marked deleted, and no log entry is written.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("deleted_flag=1")), 0);
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
    }

    void reloadOnlyLaysOut()
    {
        QSignalSpy about(m_model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy changed(m_model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
        // The new item is stored after the list was loaded. It stays unknown through reload(),
        // which emits only the layout signals, and appears once reloadItems() resets the model and
        // reads again.
        QVERIFY(ItemFixture::item("new", { { "tlprojects_uid", "P" }, { "name", "new" } }));
        m_model->reload();
        QCOMPARE(about.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 0);
        QVERIFY(!m_model->indexForUID(QStringLiteral("new")).isValid());
        m_model->reloadItems();
        QCOMPARE(reset.count(), 1);
        QVERIFY(m_model->indexForUID(QStringLiteral("new")).isValid());
    }

    void failingListIsEmpty()
    {
        // Without the table the query fails. The rows loaded earlier must go too, so that the list
        // does not show stale items, and counting gives 0.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlitems")));
        m_model->reloadItems();
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->getItemCountForListUID(QString(), QStringLiteral("P"), 0, 0, QString(), QDateTime(),
                                                 QDateTime(), 7),
                 0);
    }

    void syncLogAndUids()
    {
        // An entry without a uid is dropped, whereas one without a table name is kept. Since
        // joining text with NULL gives NULL in SQL, "UPDATE||u" also shows that the name was
        // stored as empty text.
        m_model->addSyncLogEntry(QStringLiteral("UPDATE"), QStringLiteral("tlitems"), QString());
        QCOMPARE(ItemFixture::syncLogRows(), 0);
        m_model->addSyncLogEntry(QStringLiteral("UPDATE"), QString(), QStringLiteral("u"));
        QCOMPARE(TestDatabase::column(QStringLiteral("select changetype || '|' || tablename || '|' || uid from tlsynclog")),
                 QStringList { QStringLiteral("UPDATE||u") });

        // Two uids made right after each other must still differ. Each has a UTC offset followed
        // by a slash inside it.
        const QString a = m_model->createNewUID(), b = m_model->createNewUID();
        QVERIFY(a != b);
        QVERIFY(a.contains(QStringLiteral(" +0000/")));
        QCOMPARE(ActionModel::escapeSQLQuotes(QStringLiteral("O'Neil's")), QStringLiteral("O''Neil''s"));
    }

private:
    ActionModel *m_model = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;
};

TESSALY_TEST_MAIN(TestActionModel)
#include "tst_actionmodel.moc"
