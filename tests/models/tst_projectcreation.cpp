/*
 * Checks where a new project or context ends up when it is created next to or under a selected
 * row, and that tree, stored row and sync log agree on it. One large table pairs each kind of
 * selection with the expected table, parent uid and receiving tree row, and a single test function
 * plays it through both append calls. Smaller tests cover the form of new uids, the sync log and
 * bound SQL commands. As init opens and fills a fresh database before each case, counts and logs
 * start from a known state.
 */
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// The name holds a single and a double quote, so it comes back unchanged only if it is passed to
// the database and read again without any damage from quoting.
const QString kName = QStringLiteral("Bob's \"list\"");

// p > p1 among the projects, x > x1 among the contexts.
bool fillRows()
{
    // One parent and one child of each kind are enough to test both a top-level and a nested
    // reference row.
    return project(QStringLiteral("p"), QStringLiteral("Plan")) && project(QStringLiteral("p1"), QStringLiteral("Part"), QStringLiteral("p"))
        && context(QStringLiteral("x"), QStringLiteral("Work"))
        && context(QStringLiteral("x1"), QStringLiteral("Desk"), QStringLiteral("x"));
}

} // namespace

class TestProjectCreation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test runs once per backend; init picks the current one up through QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillRows());
    }

    void createsNextToOrUnderTheReferenceRow_data()
    {
        QTest::addColumn<QString>("at");      // uid of the selected row; empty: invalid index
        QTest::addColumn<int>("column");      // column of the selected index
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<QString>("type");    // type argument
        QTest::addColumn<QString>("table");   // where the row goes; empty: nothing is created
        QTest::addColumn<QString>("superUid");
        QTest::addColumn<QString>("parentRow"); // tree row that receives the node

        const QString projects = QStringLiteral("tlprojects");
        const QString contexts = QStringLiteral("tlcontexts");
        const QString null = QStringLiteral("<null>");
        // An empty table name marks the cases in which nothing may be created; the test function
        // branches on it.
        const QString none;
        const QString P = QStringLiteral("INTERNAL PROJECTS");
        const QString C = QStringLiteral("INTERNAL CONTEXTS");
        // Without a selection the type argument decides: P goes to the top of the projects and C
        // to the top of the contexts, whether a sibling or a child is asked for. Type F creates
        // nothing.
        QTest::newRow("invalid index, sibling") << "" << 0 << true << "P" << projects << null << P;
        QTest::newRow("invalid index, child") << "" << 0 << false << "P" << projects << null << P;
        QTest::newRow("invalid index, context type") << "" << 0 << false << "C" << contexts << null << C;
        QTest::newRow("invalid index, other type") << "" << 0 << true << "F" << none << none << none;
        // A sibling of a section row would stand beside the sections, where no project or context
        // belongs, so it is refused; a child of the same row is fine.
        QTest::newRow("next to PROJECTS") << P << 0 << true << "P" << none << none << none;
        QTest::newRow("next to CONTEXTS") << C << 0 << true << "P" << none << none << none;
        QTest::newRow("under PROJECTS") << P << 0 << false << "P" << projects << null << P;
        // With a valid selection the place wins over the type: P under CONTEXTS still makes a
        // context.
        QTest::newRow("under CONTEXTS") << C << 0 << false << "P" << contexts << null << C;
        QTest::newRow("under FOCUS") << "INTERNAL FOCUS" << 0 << false << "P" << none << none << none;
        QTest::newRow("under ARCHIVE") << "INTERNAL ARCHIVE" << 0 << false << "P" << none << none << none;
        QTest::newRow("next to Inbox") << "GLOBAL INBOX" << 0 << true << "P" << none << none << none;
        // The selected index may be in a column other than the first, and the outcome must be the
        // same refusal as for column 0.
        QTest::newRow("next to Inbox, uid column") << "GLOBAL INBOX" << 2 << true << "P" << none << none << none;
        QTest::newRow("under Inbox") << "GLOBAL INBOX" << 0 << false << "P" << none << none << none;
        QTest::newRow("next to a review list")
            << "INTERNAL REVIEW FLAGGED" << 0 << true << "P" << none << none << none;
        QTest::newRow("under a review list")
            << "INTERNAL REVIEW FLAGGED" << 0 << false << "P" << none << none << none;
        QTest::newRow("next to Completed") << "GLOBAL COMPLETED" << 0 << true << "P" << none << none << none;
        QTest::newRow("under Completed") << "GLOBAL COMPLETED" << 0 << false << "P" << none << none << none;
        QTest::newRow("next to Trash") << "GLOBAL DELETED" << 0 << true << "P" << none << none << none;
        QTest::newRow("under Trash") << "GLOBAL DELETED" << 0 << false << "P" << none << none << none;
        // The type is wrong on purpose here. Next to or under a project a project is created even
        // for C, and the context rows further down do the same with P.
        QTest::newRow("next to a project") << "p" << 0 << true << "C" << projects << null << P;
        QTest::newRow("under a project") << "p" << 0 << false << "C" << projects << "p" << "p";
        // A sibling takes over the parent of the reference row, so next to p1 the new row gets
        // super_uid p, while under p1 it gets p1.
        QTest::newRow("next to a sub-project") << "p1" << 0 << true << "P" << projects << "p" << "p";
        QTest::newRow("under a sub-project") << "p1" << 3 << false << "P" << projects << "p1" << "p1";
        QTest::newRow("next to a context") << "x" << 0 << true << "P" << contexts << null << C;
        QTest::newRow("under a context") << "x" << 0 << false << "P" << contexts << "x" << "x";
        QTest::newRow("next to a sub-context") << "x1" << 0 << true << "P" << contexts << "x" << "x";
        QTest::newRow("under a sub-context") << "x1" << 0 << false << "P" << contexts << "x1" << "x1";
    }

    void createsNextToOrUnderTheReferenceRow()
    {
        QFETCH(QString, at);
        QFETCH(int, column);
        QFETCH(bool, sibling);
        QFETCH(QString, type);
        QFETCH(QString, table);
        QFETCH(QString, superUid);
        QFETCH(QString, parentRow);

        TestedProjectModel model;
        const QModelIndex selected = at.isEmpty() ? QModelIndex() : model.indexForUID(at).siblingAtColumn(column);
        // A uid missing from the tree would give an invalid index, which the model treats as no
        // selection. The case would then test something else, so it stops here.
        QVERIFY(at.isEmpty() || selected.isValid());
        const int projectsBefore = TestDatabase::count(QStringLiteral("tlprojects"));
        const int contextsBefore = TestDatabase::count(QStringLiteral("tlcontexts"));
        const QStringList treeBefore = dump(model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        QString returned;
        bool created;
        // The two calls report differently: the sibling call returns a bool, the child call the
        // new uid, which is empty when nothing was created. Both are reduced to one flag.
        if (sibling) {
            created = model.appendRowAsSibling(1, selected, kName, QString(), type);
        } else {
            returned = model.appendRowAsChild(1, selected, kName, QString(), type);
            created = !returned.isEmpty();
        }
        QCOMPARE(created, !table.isEmpty());

        // A refusal must leave no trace: no new row in either table, no insert signal, the same
        // tree and an empty log.
        if (table.isEmpty()) {
            QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")), projectsBefore);
            QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), contextsBefore);
            QCOMPARE(inserted.count(), 0);
            QCOMPARE(dump(model), treeBefore);
            QCOMPARE(syncLog(), QStringList());
            return;
        }

        // One announced row, the last child of the receiving row.
        const QModelIndex parent = model.indexForUID(parentRow);
        QVERIFY(parent.isValid());
        QCOMPARE(inserted.count(), 1);
        // New rows go to the end, so the row to inspect is the last child after the insert.
        const int last = model.rowCount(parent) - 1;
        // The arguments of rowsInserted are the parent, the first and the last new row. First and
        // last are equal because one row was added.
        QCOMPARE(inserted.first().at(0).toModelIndex(), parent);
        QCOMPARE(inserted.first().at(1).toInt(), last);
        QCOMPARE(inserted.first().at(2).toInt(), last);
        // The sibling call does not return the uid, so it is read from the tree and then used to
        // find the stored row.
        const QString uid = model.index(last, ProjectColumn::Uid, parent).data().toString();
        if (!sibling)
            QCOMPARE(returned, uid);

        // The row as stored, with the name intact.
        const bool isProject = table == QLatin1String("tlprojects");
        // Projects keep their title in the name column, contexts in subject.
        QCOMPARE(stored(table, isProject ? QStringLiteral("name") : QStringLiteral("subject"), uid), kName);
        QCOMPARE(stored(table, QStringLiteral("super_uid"), uid), superUid);
        QCOMPARE(syncLog(), QStringList { QStringLiteral("INSERT %1 %2").arg(table, uid) });
        // Only the expected table grows, and by exactly one row, so a row written to the wrong
        // table or written twice is noticed.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")), projectsBefore + (isProject ? 1 : 0));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts")), contextsBefore + (isProject ? 0 : 1));

        QStringList values;
        // The columns are joined into one string: name, type letter, uid and then seven zeros. A
        // new project gives Bob's "list"|P|, its uid and |0|0|0|0|0|0|0, so the node starts
        // without flags or counts.
        for (int c = 0; c < model.columnCount(parent); ++c)
            values << model.index(last, c, parent).data().toString();
        QCOMPARE(values.join(QLatin1Char('|')),
                 QStringLiteral("%1|%2|%3|0|0|0|0|0|0|0").arg(kName, isProject ? "P" : "C", uid));
    }

    void tryAppendTellsWhetherARowCameAbout()
    {
        TestedProjectModel model;
        // This variant answers with a bool only. Under Trash nothing is created, under p a row is.
        QVERIFY(!model.tryAppendRowAsChild(1, model.indexForUID(QStringLiteral("GLOBAL DELETED")),
                                           QStringLiteral("untitled"), QString(), QStringLiteral("P")));
        QVERIFY(model.tryAppendRowAsChild(1, model.indexForUID(QStringLiteral("p")), QStringLiteral("untitled"),
                                          QString(), QStringLiteral("P")));
        // The two are the existing p1 and the one new row; the refused call added nothing.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("super_uid='p'")), 2);
    }

    void uidsAreMillisecondUidsThatDoNotRepeat()
    {
        TestedProjectModel model;
        const QString a = model.appendRowAsChild(1, QModelIndex(), QStringLiteral("a"), QString(), QStringLiteral("P"));
        const QString b = model.appendRowAsChild(1, QModelIndex(), QStringLiteral("b"), QString(), QStringLiteral("P"));
        // The expected form is a date, a time, three digits of milliseconds and the offset +0000,
        // then a slash and at least one more character.
        const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{3} \\+0000/.+$"));
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        // The two rows are created right after each other, possibly within the same millisecond,
        // so the uids must differ even when their time parts are equal.
        QVERIFY(a != b);
    }

    void syncLogEntryNeedsAUid()
    {
        TestedProjectModel model;
        // Only the uid is required: an entry without one is refused, while an empty command and an
        // empty table name are accepted. The count of one shows that the refused call wrote
        // nothing.
        QVERIFY(!model.addSyncLogEntry(QStringLiteral("UPDATE"), QStringLiteral("tlprojects"), QString()));
        QVERIFY(model.addSyncLogEntry(QString(), QString(), QStringLiteral("u")));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 1);
    }

    void runCommandBindsAndReports()
    {
        TestedProjectModel model;
        // The values are bound to the question marks in order, so "it's" becomes the name and p
        // selects the row. The apostrophe needs no escaping this way.
        QVERIFY(model.runCommand(QStringLiteral("update tlprojects set name=? where uid=?"),
                                 { QStringLiteral("it's"), QStringLiteral("p") }));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("p")),
                 QStringLiteral("it's"));
        // A statement the database rejects is reported as false.
        QVERIFY(!model.runCommand(QStringLiteral("update nosuchtable set x=1")));
    }
};

// The generated moc code is included after the class, since Q_OBJECT is used in a .cpp file and
// not in a header.
TESSALY_TEST_MAIN(TestProjectCreation)
#include "tst_projectcreation.moc"
