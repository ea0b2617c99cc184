/*
 * Checks the ProjectModel lookups that start from one uid or one state and return uids, names or
 * indexes: ancestors, descendants, the items of a project, its contexts by role, inactive
 * projects, completed items and trash. init() opens a database for the backend in turn, a test
 * then stores its rows through the fixture's project(), context(), item() and insert(), and only
 * after that is a TestedProjectModel built and asked. Much of the stored data is odd on purpose:
 * loops, repeated uids, empty parents and deleted rows, so that a lookup has to end and to pick
 * the right rows.
 */
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "TestDatabase.h"
#include "TestMain.h"


using namespace ProjectFixture;

namespace {

// Extra column values for the last argument of project(). A project stored without them, such as G
// below, gets no run status from the test.
QList<QPair<QString, QVariant>> runStatus(int status)
{
    return { { QStringLiteral("runstatus"), status } };
}

// Chains p > q > r and x > y > z, rows with no or an empty parent, and a
// stored cycle c1 <-> c2.
bool fillChains()
{
    // The && chain stops at the first insert that fails, and the caller's QVERIFY then fails on
    // the false result. c1 goes in before c2, the parent it names, so the order of the rows does
    // not matter here.
    return project(QStringLiteral("p"), QStringLiteral("p")) && project(QStringLiteral("q"), QStringLiteral("q"), QStringLiteral("p"))
        && project(QStringLiteral("r"), QStringLiteral("r"), QStringLiteral("q"))
        && project(QStringLiteral("e"), QStringLiteral("e"), empty())
        && project(QStringLiteral("c1"), QStringLiteral("c1"), QStringLiteral("c2"))
        && project(QStringLiteral("c2"), QStringLiteral("c2"), QStringLiteral("c1"))
        && context(QStringLiteral("x"), QStringLiteral("x")) && context(QStringLiteral("y"), QStringLiteral("y"), QStringLiteral("x"))
        && context(QStringLiteral("z"), QStringLiteral("z"), QStringLiteral("y"))
        && context(QStringLiteral("k1"), QStringLiteral("k1"), QStringLiteral("k2"))
        && context(QStringLiteral("k2"), QStringLiteral("k2"), QStringLiteral("k1"));
}

} // namespace

// Qt Test runs a slot once for each row of its _data slot, and the global data of
// initTestCase_data() repeats the whole set for each backend.
class TestProjectLookups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Runs before every data row too. ancestors() stores the same chains for each of its rows and
    // so needs a newly opened database each time.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }

    void ancestors_data()
    {
        // Expected is whether candidate is uid itself or stands somewhere above it. "ghost" is
        // stored nowhere: equal uids give true without any row, while an unknown uid has nothing
        // above it.
        QTest::addColumn<bool>("contexts");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same") << false << "ghost" << "ghost" << true;
        QTest::newRow("parent") << false << "q" << "r" << true;
        QTest::newRow("grandparent") << false << "p" << "r" << true;
        QTest::newRow("child") << false << "r" << "p" << false;
        QTest::newRow("other chain") << false << "x" << "r" << false;
        QTest::newRow("empty parent") << false << "p" << "e" << false;
        QTest::newRow("unknown uid") << false << "p" << "ghost" << false;
        // c1 names c2 as its parent, so the first step up finds it. In the next row p is never met
        // on the way c1, c2, c1, so the walk must notice the repeat to come back with false at
        // all.
        QTest::newRow("in a cycle") << false << "c2" << "c1" << true;
        QTest::newRow("outside a cycle") << false << "p" << "c1" << false;
        QTest::newRow("context parent") << true << "y" << "z" << true;
        QTest::newRow("context grandparent") << true << "x" << "z" << true;
        QTest::newRow("context child") << true << "z" << "x" << false;
        QTest::newRow("context cycle") << true << "x" << "k1" << false;
    }
    void ancestors()
    {
        QFETCH(bool, contexts);
        QFETCH(QString, candidate);
        QFETCH(QString, uid);
        QFETCH(bool, expected);
        QVERIFY(fillChains());
        TestedProjectModel model;
        // The same row layout serves both tables; the contexts column picks which of the two
        // lookups is asked.
        QCOMPARE(contexts ? model.isSameOrSuperContext(candidate, uid) : model.isSameOrSuperProject(candidate, uid),
                 expected);
    }

    void descendantsInPreOrder()
    {
        QVERIFY(fillChains());
        // t has the children m (with k) and a deleted n; a row without uid
        // below t must not stand for the top level, where e lives.
        QVERIFY(project(QStringLiteral("t"), QStringLiteral("t")));
        QVERIFY(project(QStringLiteral("m"), QStringLiteral("m"), QStringLiteral("t")));
        QVERIFY(project(QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("m")));
        QVERIFY(project(QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("t"), { { QStringLiteral("deleted_flag"), 1 } }));
        QVERIFY(project(empty(), QStringLiteral("no uid"), QStringLiteral("t")));
        TestedProjectModel model;

        // Three uids are expected: m, k and the deleted n, which is still listed. The row without
        // uid adds nothing. The order of the siblings m and n is left open, but k has to follow
        // its parent m directly.
        const QStringList below = model.getSubprojectsUIDListForProjectUID(QStringLiteral("t"));
        QCOMPARE(below.size(), 3);
        QVERIFY(below.contains(QStringLiteral("n")));
        QCOMPARE(below.indexOf(QStringLiteral("k")), below.indexOf(QStringLiteral("m")) + 1);
        // The uid asked for is not part of its own list. That holds in a loop as well: from c1 the
        // walk lists c2 and stops where c2 leads back to c1.
        QCOMPARE(model.getSubprojectsUIDListForProjectUID(QStringLiteral("p")), QStringList({ "q", "r" }));
        QVERIFY(model.getSubprojectsUIDListForProjectUID(QStringLiteral("r")).isEmpty());
        QCOMPARE(model.getSubprojectsUIDListForProjectUID(QStringLiteral("c1")), QStringList({ "c2" }));
        QCOMPARE(model.getSubcontextsUIDListForContextUID(QStringLiteral("x")), QStringList({ "y", "z" }));
        QCOMPARE(model.getSubcontextsUIDListForContextUID(QStringLiteral("k2")), QStringList({ "k1" }));
    }

    void itemsOfAProject()
    {
        const QString t = QStringLiteral("T");
        QVERIFY(item(QStringLiteral("t1"), t));
        QVERIFY(item(QStringLiteral("t2"), t, { { QStringLiteral("completed_dt"), QStringLiteral("2024-01-01 00:00:00 +0000") } }));
        QVERIFY(item(QStringLiteral("t3"), t, { { QStringLiteral("deleted_flag"), 1 } }));
        QVERIFY(item(QStringLiteral("t4"), t, { { QStringLiteral("super_uid"), QStringLiteral("t1") } }));
        // Filed under an item's uid, and a loop of such filings.
        QVERIFY(item(QStringLiteral("t5"), QStringLiteral("t1")));
        // With the second row named t1 this closes the loop t1 > t5 > t6 > t1, reached from T
        // through the first t1. t4 is different: its super_uid names t1, but its project is T
        // itself.
        QVERIFY(item(QStringLiteral("t6"), QStringLiteral("t5")));
        QVERIFY(item(QStringLiteral("t1"), QStringLiteral("t6")));
        QVERIFY(item(QStringLiteral("other"), QStringLiteral("U")));
        TestedProjectModel model;

        const QStringList items = model.getTasksUIDListForProjectUID(t);
        QStringList sorted = items;
        sorted.sort();
        // t1 is stored twice yet listed once. The completed t2 and the deleted t3 belong to the
        // list as well.
        QCOMPARE(sorted, QStringList({ "t1", "t2", "t3", "t4", "t5", "t6" }));
        // What is filed under an item follows that item at once, level by level: t1, t5, t6.
        QCOMPARE(items.indexOf(QStringLiteral("t5")), items.indexOf(QStringLiteral("t1")) + 1);
        QCOMPARE(items.indexOf(QStringLiteral("t6")), items.indexOf(QStringLiteral("t1")) + 2);
        QVERIFY(model.getTasksUIDListForProjectUID(QStringLiteral("none")).isEmpty());

        QCOMPARE(model.getProjectUIDForItemUID(QStringLiteral("t4")), t);
        // An unknown uid gives an empty text; QString compares a null and an empty text as equal,
        // so either passes.
        QCOMPARE(model.getProjectUIDForItemUID(QStringLiteral("ghost")), QString());
    }

    void defaultContextsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("expected");
        // Alpha is linked with an empty type and Beta with a null one; both count as plain. Other
        // has an empty type too but is linked to project Q, so it must not show up for P.
        QTest::newRow("plain") << "" << "Alpha, Beta";
        // Gamma is stored before Delta, so this order shows that the names are sorted before they
        // are joined.
        QTest::newRow("R") << "R" << "Delta, Gamma";
        QTest::newRow("A") << "A" << "Eps";
        QTest::newRow("C") << "C" << "";
    }
    void defaultContextsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, expected);
        const QStringList subjects = { "Alpha", "Beta", "Gamma", "Delta", "Eps", "Other" };
        const QVariantList types = { empty(), null(), "R", "R", "A", empty() };
        // The lists run in step: subject i becomes context ctx(i), tied to its project by link(i)
        // with type i.
        for (int i = 0; i < subjects.size(); ++i) {
            const QString uid = QStringLiteral("ctx%1").arg(i);
            QVERIFY(context(uid, subjects.at(i)));
            QVERIFY(insert(QStringLiteral("tlprojectcontext"),
                           { { QStringLiteral("uid"), QStringLiteral("link%1").arg(i) },
                             { QStringLiteral("projectuid"), subjects.at(i) == "Other" ? "Q" : "P" },
                             { QStringLiteral("contextuid"), uid },
                             { QStringLiteral("type"), types.at(i) } }));
        }
        TestedProjectModel model;
        QCOMPARE(model.getContextListForProjectUID(QStringLiteral("P"), role), expected);
    }

    void inactiveProjectsByRunStatus()
    {
        QVERIFY(project(QStringLiteral("A"), QStringLiteral("A"), null(), runStatus(3)));
        QVERIFY(project(QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("A"), runStatus(1)));
        QVERIFY(project(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("B"), runStatus(2)));
        QVERIFY(project(QStringLiteral("D"), QStringLiteral("D"), null(), runStatus(1)));
        QVERIFY(project(QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("D"), runStatus(3)));
        QVERIFY(project(QStringLiteral("F"), QStringLiteral("F"), null(), runStatus(0)));
        QVERIFY(project(QStringLiteral("G"), QStringLiteral("G")));
        QVERIFY(context(QStringLiteral("H"), QStringLiteral("H")));
        TestedProjectModel model;
        QStringList uids;
        for (const QModelIndex &index : model.getIndexListForInactiveProjects()) {
            QCOMPARE(index.column(), 0);
            uids << index.siblingAtColumn(ProjectColumn::Uid).data().toString();
        }
        // Ordered by run status, not by the tree: B and D have 1, C has 2, A and E have 3, so B
        // comes before its own parent A. F with 0, G without a status and the context H are left
        // out.
        QCOMPARE(uids, QStringList({ "B", "D", "C", "A", "E" }));
    }

    void completedAndTrash()
    {
        const QString done = QStringLiteral("2024-01-01 00:00:00 +0000");
        const QPair<QString, QVariant> completed(QStringLiteral("completed_dt"), done);
        const QPair<QString, QVariant> deleted(QStringLiteral("deleted_flag"), 1);
        QVERIFY(item(QStringLiteral("c1"), QStringLiteral("P"), { completed }));
        QVERIFY(item(QStringLiteral("c2"), QStringLiteral("P"), { completed, deleted }));
        QVERIFY(item(QStringLiteral("d1"), QStringLiteral("P"), { deleted }));
        QVERIFY(item(QStringLiteral("d2"), QStringLiteral("P"), { deleted, { QStringLiteral("super_uid"), QStringLiteral("c1") } }));
        QVERIFY(item(QStringLiteral("d3"), QStringLiteral("P"), { deleted, { QStringLiteral("super_uid"), empty() } }));
        QVERIFY(item(QStringLiteral("g1"), QStringLiteral("P"), { { QStringLiteral("super_uid"), QStringLiteral("GLOBAL DELETED") } }));
        QVERIFY(item(QStringLiteral("o1"), QStringLiteral("P"), { { QStringLiteral("deleted_flag"), 0 } }));
        TestedProjectModel model;
        // c2 is completed and deleted, and the deletion wins: it is in the trash list only.
        QCOMPARE(model.getCompletedItemsUIDList(), QStringList({ "c1" }));
        QStringList trash = model.getTrashItemsUIDList();
        trash.sort();
        // A deleted item is listed when it has no super_uid: d2, below c1, and d3, with an empty
        // one, both stay out. g1 has no deleted_flag but names GLOBAL DELETED as its super_uid,
        // which is enough.
        QCOMPARE(trash, QStringList({ "c2", "d1", "g1" }));
        // Each single quote is doubled, the way SQL writes a quote inside a quoted text.
        QCOMPARE(ProjectModel::escapeSQLQuotes(QStringLiteral("O'Brien's")), QStringLiteral("O''Brien''s"));
    }
};

// The Q_OBJECT class is defined in a source file, so moc's output for it has to be included after
// the class.
TESSALY_TEST_MAIN(TestProjectLookups)
#include "tst_projectlookups.moc"
