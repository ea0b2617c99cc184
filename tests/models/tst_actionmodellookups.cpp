/*
 * Checks the lookups by uid that the action model offers: names, statuses, projects, contexts and
 * subtasks, plus the reload of one row's project. Before each test, init() opens a fresh database
 * for the backend in turn, fills it through buildFixture() and only then builds the model for
 * project P. The test methods query that model, or build a second one when they need another
 * project. Expected values therefore depend on the fixture rows, so a change there has to be
 * carried into the data tables below.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSignalSpy>

namespace {

// Project P (status 2): a with a completed and a deleted subtask; b with b1
// (itself the parent of b1a and b1b) and b2; e without subtasks; o with an
// open subtask whose deleted flag is 0. c1 and c2 name each other as parent.
// Contexts: a plainly to C1, b1 plainly to C2, a as responsible to C3, b2
// with a null type to C4.
bool buildFixture()
{
    using ItemFixture::item;
    using ItemFixture::link;
    // Takes the map by value, so the caller's literal is extended and returned; insert() would
    // replace a tlprojects_uid already present.
    const auto inP = [](QVariantMap fields) {
        fields.insert(QStringLiteral("tlprojects_uid"), QStringLiteral("P"));
        return fields;
    };
    // The && chain stops at the first step that fails, and init() turns the false result into a
    // test failure. Order matters: each update needs its project row to exist. The update for
    // "it's" finds the row by a bound name, so the apostrophe never has to be escaped in the SQL
    // text.
    return ItemFixture::project(QStringLiteral("P"), QStringLiteral("Project P"))
        && BWDBHelper::runCommand(QStringLiteral("update tlprojects set status=2 where uid='P'"))
        && ItemFixture::project(QStringLiteral("N"), QStringLiteral("No status"))
        && ItemFixture::project(QStringLiteral("it's"), QStringLiteral("Quote's"))
        && BWDBHelper::runCommand(QStringLiteral("update tlprojects set status=1 where name=?"), { "Quote's" })
        && ItemFixture::context(QStringLiteral("C1"), QStringLiteral("Home"))
        && ItemFixture::context(QStringLiteral("C2"), QStringLiteral("Office"))
        && ItemFixture::context(QStringLiteral("C3"), QStringLiteral("Boss"))
        && ItemFixture::context(QStringLiteral("C4"), QStringLiteral("Garage"))
        && item("a", inP({ { "name", "Alpha" } }))
        && item("a1", inP({ { "name", "done" }, { "super_uid", "a" }, { "completed_dt", "2024-03-01 10:00:00 +0000" } }))
        && item("a2", inP({ { "name", "gone" }, { "super_uid", "a" }, { "deleted_flag", 1 } }))
        && item("b", inP({ { "name", "Beta" } }))
        && item("b1", inP({ { "name", "b1" }, { "super_uid", "b" } }))
        && item("b1a", inP({ { "name", "b1a" }, { "super_uid", "b1" } }))
        && item("b1b", inP({ { "name", "b1b" }, { "super_uid", "b1" } }))
        && item("b2", inP({ { "name", "b2" }, { "super_uid", "b" } }))
        && item("e", inP({ { "name", "Epsilon" } }))
        && item("o", inP({ { "name", "Omicron" } }))
        && item("o1", inP({ { "name", "o1" }, { "super_uid", "o" }, { "deleted_flag", 0 } }))
        && item("c1", inP({ { "name", "c1" }, { "super_uid", "c2" } }))
        && item("c2", inP({ { "name", "c2" }, { "super_uid", "c1" } }))
        && item("noname", { { "tlprojects_uid", "N" } })
        && link("a", "C1", "") && link("b1", "C2", "") && link("a", "C3", "R")
        && ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { "uid", "b2>C4" },
                                                                     { "itemuid", "b2" },
                                                                     { "contextuid", "C4" },
                                                                     { "type", ProjectFixture::null() } });
}

using ItemFixture::TestedActionModel;

// For results whose order is not part of what a test checks; it sorts its own copy.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestActionModelLookups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data makes each test run once per backend row, on top of its own data rows.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        // Runs before every data row, so changes made by one test, such as moving b1a to project
        // Q, cannot reach the next. A failed check here returns early and keeps the test from
        // running.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        m_model = std::make_unique<TestedActionModel>(QStringLiteral("P"));
    }
    // Destroys the model before the next init() opens another database; otherwise the old model
    // would outlive the data it was built on.
    void cleanup() { m_model.reset(); }

    void listNameAndStatus_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        // The uids with a fixed review name report status -1, which sets them apart from the 0
        // given when there is no status.
        QTest::newRow("overdue") << "INTERNAL REVIEW OVERDUE" << "Overdue" << -1;
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << "Today" << -1;
        QTest::newRow("this week") << "INTERNAL REVIEW THIS WEEK" << "This Week" << -1;
        QTest::newRow("flagged") << "INTERNAL REVIEW FLAGGED" << "Flagged" << -1;
        QTest::newRow("someday") << "INTERNAL REVIEW SOMEDAY" << "Someday" << -1;
        QTest::newRow("everything") << "INTERNAL REVIEW EVERYTHING" << "Everything" << -1;
        // No row of their own and no fixed name.
        QTest::newRow("next steps") << "INTERNAL REVIEW NEXT STEPS" << "" << 0;
        QTest::newRow("tomorrow") << "INTERNAL REVIEW TOMORROW" << "" << 0;
        // Matching is case-sensitive: this gives neither "Today" nor -1.
        QTest::newRow("lower case") << "internal review today" << "" << 0;
        QTest::newRow("inbox") << "GLOBAL INBOX" << "Inbox" << 0;
        QTest::newRow("project") << "P" << "Project P" << 2;
        // buildFixture() sets no status on N after inserting it, and the lookup reports that as 0.
        QTest::newRow("null status") << "N" << "No status" << 0;
        // An apostrophe in the uid would end the string early if it were pasted into the SQL text.
        QTest::newRow("quote in uid") << "it's" << "Quote's" << 1;
        // Pasted between quotes, this uid would make the condition true for every row and return
        // some project's name. The empty name shows it is compared as a plain value.
        QTest::newRow("no row") << "nobody' or '1'='1" << "" << 0;
    }
    void listNameAndStatus()
    {
        QFETCH(QString, uid);
        QFETCH(QString, name);
        QFETCH(int, status);
        QCOMPARE(m_model->getListNameForUID(uid), name);
        QCOMPARE(m_model->getProjectStatusForUID(uid), status);
    }

    void listNamesAtOnce()
    {
        // Asked together, the names are those asked for one by one; one is
        // already kept from a single lookup.
        QCOMPARE(m_model->getListNameForUID(QStringLiteral("N")), QStringLiteral("No status"));
        // Results match the input by position: P is asked for twice and answered twice, and
        // unknown uids keep their place as empty strings, so eight uids give eight names.
        const QStringList uids { "INTERNAL REVIEW FLAGGED", "GLOBAL INBOX", "P", "it's", "nobody' or '1'='1", "N",
                                 "P", "INTERNAL REVIEW NEXT STEPS" };
        QCOMPARE(m_model->getListNamesForUIDs(uids),
                 QStringList({ "Flagged", "Inbox", "Project P", "Quote's", "", "No status", "Project P", "" }));
        QCOMPARE(m_model->getListNamesForUIDs({}), QStringList());
    }

    void itemAndContextValues()
    {
        QCOMPARE(m_model->getItemNameForUID(QStringLiteral("a")), QStringLiteral("Alpha"));
        // Deleted and completed items are found like any other.
        QCOMPARE(m_model->getItemNameForUID(QStringLiteral("a2")), QStringLiteral("gone"));
        QCOMPARE(m_model->getItemNameForUID(QStringLiteral("a1")), QStringLiteral("done"));
        // An item without a name and a missing item both compare equal to an empty string, so
        // callers cannot tell them apart by this result.
        QCOMPARE(m_model->getItemNameForUID(QStringLiteral("noname")), QString());
        QCOMPARE(m_model->getItemNameForUID(QStringLiteral("missing")), QString());
        QCOMPARE(m_model->getProjectUIDForUID(QStringLiteral("b1a")), QStringLiteral("P"));
        QCOMPARE(m_model->getProjectUIDForUID(QStringLiteral("missing")), QString());
        QCOMPARE(m_model->getContextSubjectForUID(QStringLiteral("C2")), QStringLiteral("Office"));
        // "a" is an item uid, not a context uid, so nothing is found.
        QCOMPARE(m_model->getContextSubjectForUID(QStringLiteral("a")), QString());
    }

    void subtasks_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("undeleted");
        QTest::addColumn<QStringList>("descendants");
        // a1 is completed and a2 deleted, so none is open; a1 still counts as undeleted, and the
        // descendants include both.
        QTest::newRow("completed and deleted subtasks")
            << "a" << false << true << QStringList { "a1", "a2" };
        // The order is compared exactly: b1's own subtasks come before its sibling b2.
        QTest::newRow("pre-order") << "b" << true << true << QStringList { "b1", "b1a", "b1b", "b2" };
        // Only direct subtasks count for the two flags.
        QTest::newRow("middle level") << "b1" << true << true << QStringList { "b1a", "b1b" };
        QTest::newRow("leaf") << "e" << false << false << QStringList();
        QTest::newRow("deleted flag 0 is open") << "o" << true << true << QStringList { "o1" };
        // c2's only subtask is c1, the starting point, so the walk has to stop there and return
        // just c2.
        QTest::newRow("cycle ends, never itself") << "c1" << true << true << QStringList { "c2" };
        QTest::newRow("unknown") << "missing" << false << false << QStringList();
    }
    void subtasks()
    {
        QFETCH(QString, uid);
        QFETCH(bool, open);
        QFETCH(bool, undeleted);
        QFETCH(QStringList, descendants);
        QCOMPARE(m_model->hasOpenSubtasks(uid), open);
        QCOMPARE(m_model->hasUndeletedSubtasks(uid), undeleted);
        QCOMPARE(m_model->getSubtasksUIDListForTaskUID(uid), descendants);
    }

    void contextsOfTheList()
    {
        // Plain links of shown rows at any depth, null type included; role
        // links do not count.
        QCOMPARE(sorted(m_model->getContextUIDList()), (QStringList { "C1", "C2", "C4" }));

        // Only the responsible link: nothing.
        QVERIFY(ItemFixture::item(QStringLiteral("r"), { { "tlprojects_uid", "R" } }));
        QVERIFY(ItemFixture::link(QStringLiteral("r"), QStringLiteral("C3"), QStringLiteral("R")));
        TestedActionModel roleOnly(QStringLiteral("R"));
        // Proves the item is shown, so the empty context list below comes from the link's type and
        // not from a missing row.
        QCOMPARE(roleOnly.rowCount(), 1);
        QCOMPARE(roleOnly.getContextUIDList(), QStringList());

        TestedActionModel empty(QStringLiteral("nothing here"));
        QCOMPARE(empty.rowCount(), 0);
        QCOMPARE(empty.getContextUIDList(), QStringList());
    }

    void contextsOfALongList()
    {
        // 10,000 rows, read in pieces that an SQLite limited to 999 bound
        // values accepts.
        QVERIFY(ItemFixture::manyItems(QStringLiteral("m"), QStringLiteral("BIG"), 10000));
        // Set after the bulk insert and before the model is built, so the model's own loading runs
        // under the limit too. With at most 999 values per query, 10,000 uids need at least 11
        // queries.
        ItemFixture::limitBoundValues(999);
        TestedActionModel big(QStringLiteral("BIG"));
        QCOMPARE(big.rowCount(), 10000);
        // Types "" and NULL are plain: items n % 5 of 0 and 2, every context.
        const QStringList expected { "mctx0", "mctx1", "mctx2", "mctx3", "mctx4", "mctx5", "mctx6" };
        // The same context turns up in many rows, so the exact comparison also checks that each is
        // returned once across the pieces.
        QCOMPARE(sorted(big.getContextUIDList()), expected);
    }

    void reloadProjectName()
    {
        const QModelIndex row = m_model->indexForUID(QStringLiteral("b1a")).siblingAtColumn(ItemColumn::Name);
        QVERIFY(row.isValid());
        // Writes past the model, which is not told of the change until the reload below.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set tlprojects_uid='Q' where uid='b1a'")));
        // Created just before the reload, so signals from earlier steps are not recorded.
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        m_model->reloadProjectNameForIndexFromDatabase(row);
        QCOMPARE(row.siblingAtColumn(ItemColumn::ProjectUid).data().toString(), QStringLiteral("Q"));
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("b1a")), QStringList { "UPDATE tlitems" });
        // Has to come before last(), which must not be called on an empty list.
        QVERIFY(!changed.isEmpty());
        // The arguments are the top-left and bottom-right indexes: the last signal must span this
        // one row from column 0 to Duration. Reusing row here relies on the reload leaving the row
        // structure alone, as a QModelIndex does not follow moved rows.
        QCOMPARE(changed.last().at(0).value<QModelIndex>(), row.siblingAtColumn(0));
        QCOMPARE(changed.last().at(1).value<QModelIndex>(), row.siblingAtColumn(ItemColumn::Duration));
    }

private:
    std::unique_ptr<TestedActionModel> m_model;
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp; without
// it the class's meta-object code would be missing at link time.
TESSALY_TEST_MAIN(TestActionModelLookups)
#include "tst_actionmodellookups.moc"
