/*
 * Drives a project tree model through edits, deletions and moves, and checks each outcome in up to
 * three places: the stored rows, the tree as the model shows it, and the sync log. Before each
 * test and each of its data rows, init opens a fresh database on the current backend and fills in
 * the same small tree, so no case depends on an earlier one. Each test then builds its own model,
 * which must come after the rows exist. Accepted changes leave one log entry per changed row;
 * refused ones must leave rows, tree and log as they were.
 */
#include "BWDBHelper.h"
#include "HeldWriteQueue.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSignalSpy>

using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// Projects p > p1 > p11 and q; contexts x > x1 > x11 and y.
bool fillRows()
{
    // Parents are inserted before their children, and the chain stops at the first insert that
    // fails, so init reports false instead of testing a half-filled tree. Rows given no parent
    // uid, such as p and q, are top level, and their super_uid reads as <null> in the tests below.
    return project(QStringLiteral("p"), QStringLiteral("Plan")) && project(QStringLiteral("p1"), QStringLiteral("Part"), QStringLiteral("p"))
        && project(QStringLiteral("p11"), QStringLiteral("Piece"), QStringLiteral("p1"))
        && project(QStringLiteral("q"), QStringLiteral("Quest"))
        && context(QStringLiteral("x"), QStringLiteral("Work")) && context(QStringLiteral("x1"), QStringLiteral("Desk"), QStringLiteral("x"))
        && context(QStringLiteral("x11"), QStringLiteral("Drawer"), QStringLiteral("x1"))
        && context(QStringLiteral("y"), QStringLiteral("Yard"));
}

// Whether one of the recorded dataChanged signals spans the columns of the row.
bool changeSpans(const QSignalSpy &spy, const QModelIndex &row, int firstColumn, int lastColumn)
{
    // Arguments 0 and 1 of dataChanged are the top left and bottom right index of the changed
    // area.
    for (const QList<QVariant> &args : spy) {
        const QModelIndex from = args.at(0).toModelIndex();
        const QModelIndex to = args.at(1).toModelIndex();
        // The parent is compared as well as the row number, because row numbers start again under
        // each parent. The signalled area must contain the asked columns: a signal for column 4
        // alone covers 4 to 4 but not 0 to the last column.
        if (from.parent() == row.parent() && from.row() == row.row() && to.row() == row.row()
            && from.column() <= firstColumn && to.column() >= lastColumn)
            return true;
    }
    // Each signal is judged alone, so two signals that cover half of the columns each do not count
    // as a span.
    return false;
}

} // namespace

class TestProjectChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The backends are global data, so the whole set of tests runs once for each of them, and init
    // and the tests read the current one with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // The order matters: fillRows writes into the database that openFresh has just opened, and
        // a failure in either ends the case before its test body runs.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillRows());
    }

    void setDataWritesProjectAndContextRows_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");  // empty: refused
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("shownIn");    // tree column that shows the value

        const QString projects = QStringLiteral("tlprojects");
        const QString contexts = QStringLiteral("tlcontexts");
        // The apostrophe in the value shows that a name reaches the database intact; pasted
        // unquoted into an SQL string it would end the literal early.
        QTest::newRow("rename a project") << "p1" << 0 << "Bob's plan" << projects << "name" << 0;
        QTest::newRow("project category") << "p" << 4 << "1" << projects << "category" << 4;
        QTest::newRow("project flag") << "p" << 5 << "1" << projects << "flagged" << 5;
        QTest::newRow("project status") << "p" << 6 << "2" << projects << "status" << 6;
        QTest::newRow("project run status") << "p" << 7 << "3" << projects << "runstatus" << 7;
        // Columns 3, 2 and 1 of a project cannot be edited, so an empty table name sends these
        // rows down the refusal branch of the test.
        QTest::newRow("project count") << "p" << 3 << "9" << "" << "" << 0;
        QTest::newRow("project uid") << "p" << 2 << "other" << "" << "" << 0;
        QTest::newRow("project type") << "p" << 1 << "C" << "" << "" << 0;
        QTest::newRow("rename a context") << "x1" << 0 << "Jo's desk" << contexts << "subject" << 0;
        // An edit in column 4 of a context still lands in its subject, unlike a project, where
        // column 4 is the category. The value therefore shows up in column 0, which is why shownIn
        // differs from column here.
        QTest::newRow("context, other column") << "x" << 4 << "Office" << contexts << "subject" << 0;
        // The fixed rows of the tree are neither projects nor contexts, so renaming them is
        // refused.
        QTest::newRow("Inbox") << "GLOBAL INBOX" << 0 << "In" << "" << "" << 0;
        QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << 0 << "F" << "" << "" << 0;
        QTest::newRow("section row") << "INTERNAL PROJECTS" << 0 << "P" << "" << "" << 0;
        QTest::newRow("Trash") << "GLOBAL DELETED" << 0 << "Bin" << "" << "" << 0;
    }

    void setDataWritesProjectAndContextRows()
    {
        QFETCH(QString, uid);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, shownIn);

        TestedProjectModel model;
        const QModelIndex row = model.indexForUID(uid);
        QVERIFY(row.isValid());
        // The tree and both name lists are recorded before the edit, so that the refusal branch
        // can compare against them.
        const QStringList before = dump(model);
        const QString projectsBefore = TestDatabase::column(QStringLiteral("select name from tlprojects order by id")).join(',');
        const QString contextsBefore = TestDatabase::column(QStringLiteral("select subject from tlcontexts order by id")).join(',');
        // The spy is attached after the model is built, so it records only signals from the edit
        // itself.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const bool ok = model.setData(row.siblingAtColumn(column), value, Qt::EditRole);
        if (table.isEmpty()) {
            QVERIFY(!ok);
            QCOMPARE(dump(model), before);
            // An empty log also shows that fillRows writes no sync log entries, so what the log
            // holds later comes from the tested call.
            QCOMPARE(syncLog(), QStringList());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(TestDatabase::column(QStringLiteral("select name from tlprojects order by id")).join(','), projectsBefore);
            QCOMPARE(TestDatabase::column(QStringLiteral("select subject from tlcontexts order by id")).join(','), contextsBefore);
            // The name lists would not reveal a changed uid, so the row that tries to write
            // "other" into the uid column is checked by looking for that uid.
            QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("uid='other'")), 0);
            return;
        }
        QVERIFY(ok);
        QCOMPARE(stored(table, field, uid), value);
        QCOMPARE(row.siblingAtColumn(shownIn).data().toString(), value);
        // One edit gives exactly one entry made of the command, table and uid; renaming p1 gives
        // "UPDATE tlprojects p1".
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE %1 %2").arg(table, uid) });
        // The edited cell must be covered in either case. The next check works both ways: a change
        // in column 4 must signal the full width, while a rename in column 0 must not.
        QVERIFY(changeSpans(changed, row, column, column));
        // Any column but the name repaints the whole row (the icon follows it).
        QCOMPARE(changeSpans(changed, row, 0, ProjectColumn::ColumnCount - 1), column != 0);
    }

    void setDataOfAVanishedRowChangesNothing()
    {
        TestedProjectModel model;
        // The row is deleted behind the model's back, so the tree still holds q although the
        // database no longer does.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlprojects where uid='q'")));
        const QModelIndex row = model.indexForUID(QStringLiteral("q"));
        // The update finds no row to change, so setData returns false, the shown name stays
        // "Quest" and nothing is logged.
        QVERIFY(!model.setData(row, QStringLiteral("Ghost")));
        QCOMPARE(row.data().toString(), QStringLiteral("Quest"));
        QCOMPARE(syncLog(), QStringList());
    }

    // While the window's queue writes, a rename or a new project or context
    // on an SQLite file is shown at once and written after it; a refused
    // rename shows the stored name again.
    void renameWhileTheQueueWrites()
    {
        QFETCH_GLOBAL(int, backend);
        // The held queue matters only where one writer locks the whole database, so the other
        // backend is skipped before a model or queue is created.
        if (TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once: it locks rows, not the database");
        TestedProjectModel model;
        HeldWriteQueue queue;
        // The hold is taken three times in this test, each time before the edits whose writes are
        // to wait.
        const auto holdQueue = [&queue] { queue.hold(BWDBHelper::masterDatabase()); };
        holdQueue();
        // setData returns true here although nothing is stored yet; it reports that the edit was
        // accepted, not that it was written.
        QVERIFY(model.setData(model.indexForUID(QStringLiteral("p1")), QStringLiteral("Phase")));
        QVERIFY(model.setData(model.indexForUID(QStringLiteral("x1")), QStringLiteral("Bench")));
        // The uid of a new row is returned while its insert is still waiting, so the tree can show
        // and find the row straight away.
        const QString newProject = model.appendRowAsChild(1, model.indexForUID(QStringLiteral("p")), QStringLiteral("New"),
                                                       QString(), QStringLiteral("P"));
        const QString newContext = model.appendRowAsChild(1, QModelIndex(), QStringLiteral("Shed"), QString(),
                                                       QStringLiteral("C"));
        QVERIFY(!newProject.isEmpty() && !newContext.isEmpty());
        QVERIFY(model.indexForUID(newProject).isValid() && model.indexForUID(newContext).isValid());
        QVERIFY(WindowWriteQueue::isBusy());
        // This is the state in between: the tree already shows "Phase" while the database still
        // holds "Part".
        QCOMPARE(model.indexForUID(QStringLiteral("p1")).data().toString(), QStringLiteral("Phase"));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("p1")), QStringLiteral("Part"));
        queue.release();
        // The writes finish some time after the release, so the test keeps the event loop running
        // until the queue is idle. Reading the stored rows sooner could still find the old values.
        QTRY_VERIFY(!WindowWriteQueue::isBusy());
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("p1")), QStringLiteral("Phase"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("x1")), QStringLiteral("Bench"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"),
                                     QStringLiteral("uid='%1' and name='New' and super_uid='p'").arg(newProject)),
                 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("uid='%1' and subject='Shed'").arg(newContext)),
                 1);
        // The waiting writes are carried out in the order of the calls, two renames and then two
        // inserts, and each logs its own entry.
        QCOMPARE(syncLog(), (QStringList { QStringLiteral("UPDATE tlprojects p1"), QStringLiteral("UPDATE tlcontexts x1"),
                                           QStringLiteral("INSERT tlprojects %1").arg(newProject),
                                           QStringLiteral("INSERT tlcontexts %1").arg(newContext) }));

        // A project filed under another: the section is read again once in.
        QSignalSpy reloaded(&model, &ProjectModel::projectListDidReload);
        holdQueue();
        // The target index is invalid and only the uid "p" names the new parent, so the uid alone
        // is enough for the move.
        QVERIFY(model.setSuperUIDForProjectUID(QModelIndex(), QString(), QStringLiteral("q"), QStringLiteral("p")));
        // The move is accepted but not yet written, so q still has no parent in the database.
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("super_uid"), QStringLiteral("q")), QStringLiteral("<null>"));
        queue.release();
        // The reload signal comes once the held write is through, so waiting for it also makes the
        // stored value below ready to read.
        QTRY_COMPARE(reloaded.count(), 1);
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("super_uid"), QStringLiteral("q")), QStringLiteral("p"));
        // Both indexes are looked up again after the reload rather than kept from before it, since
        // a reload may replace the rows they pointed to.
        QCOMPARE(model.indexForUID(QStringLiteral("q")).parent(), model.indexForUID(QStringLiteral("p")));

        // From here on the database rejects updates of tlprojects, which makes the next queued
        // rename fail when it is finally tried.
        QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlprojects")));
        holdQueue();
        // The failure cannot be known yet, so the rename is accepted and "Quiz" is shown until the
        // queue gets to it.
        QVERIFY(model.setData(model.indexForUID(QStringLiteral("q")), QStringLiteral("Quiz")));
        QCOMPARE(model.indexForUID(QStringLiteral("q")).data().toString(), QStringLiteral("Quiz"));
        queue.release();
        // Once the write has failed, the tree goes back to the stored name "Quest". This happens
        // after the release, so the check has to wait for it.
        QTRY_COMPARE(model.indexForUID(QStringLiteral("q")).data().toString(), QStringLiteral("Quest"));
        // The refusal is lifted again at the end of the test.
        QVERIFY(TestDatabase::stopRefusing(QStringLiteral("update"), QStringLiteral("tlprojects")));
    }

    void removeRowsMarksOnlyTheRowAndDropsItsSubtree()
    {
        TestedProjectModel model;
        const QModelIndex p = model.indexForUID(QStringLiteral("p"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Removing p takes p, p1 and p11 out of the tree with a single rowsRemoved signal, because
        // the children go with their parent.
        QVERIFY(model.removeRows(p.row(), 1, p.parent()));
        QCOMPARE(removed.count(), 1);
        QVERIFY(!model.indexForUID(QStringLiteral("p")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("p1")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("p11")).isValid());
        // Only p gets the deleted flag in the database. Its child p1 keeps <null> although it left
        // the tree too, and the log has one entry, not three.
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("deleted_flag"), QStringLiteral("p")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("deleted_flag"), QStringLiteral("p1")), QStringLiteral("<null>"));
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE tlprojects p") });

        // The same holds below the top level: removing x1 takes x11 along and leaves the parent x
        // in place.
        const QModelIndex x1 = model.indexForUID(QStringLiteral("x1"));
        QVERIFY(model.removeRows(x1.row(), 1, x1.parent()));
        QVERIFY(!model.indexForUID(QStringLiteral("x11")).isValid());
        QVERIFY(model.indexForUID(QStringLiteral("x")).isValid());
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("x1")), QStringLiteral("1"));
        // The log still holds the entry for p from the first half, so only the last one is
        // compared.
        QCOMPARE(syncLog().last(), QStringLiteral("UPDATE tlcontexts x1"));
    }

    void removeRowsRefusesWhatIsNoProjectOrContext_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("count");
        QTest::newRow("section row") << "INTERNAL PROJECTS" << 1;
        QTest::newRow("Inbox") << "GLOBAL INBOX" << 1;
        QTest::newRow("Trash") << "GLOBAL DELETED" << 1;
        // A count of two is refused as a whole, even though the first row, q, is a project.
        QTest::newRow("two rows") << "q" << 2;
    }

    void removeRowsRefusesWhatIsNoProjectOrContext()
    {
        QFETCH(QString, uid);
        QFETCH(int, count);
        TestedProjectModel model;
        const QStringList before = dump(model);
        const QModelIndex row = model.indexForUID(uid);
        QVERIFY(!model.removeRows(row.row(), count, row.parent()));
        // The row count is one past the last child, so this asks for a row that does not exist and
        // must be refused as well.
        QVERIFY(!model.removeRows(model.rowCount(row.parent()), 1, row.parent()));
        QCOMPARE(dump(model), before);
        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("deleted_flag=1")), 0);
    }

    void markAsDeletedLeavesTheTree()
    {
        TestedProjectModel model;
        const QStringList before = dump(model);
        // The two marking functions are static and get only a database and a uid. They set the
        // flag and write the log but touch no model, so the tree still shows p1 and x1 until it is
        // read again.
        QVERIFY(ProjectModel::markProjectAsDeletedIn(BWDBHelper::masterDatabase(), QStringLiteral("p1")));
        QVERIFY(ProjectModel::markContextAsDeletedIn(BWDBHelper::masterDatabase(), QStringLiteral("x1")));
        // A uid that matches no context gives false and adds no log entry, which is why the log
        // below has just two.
        QVERIFY(!ProjectModel::markContextAsDeletedIn(BWDBHelper::masterDatabase(), QStringLiteral("nobody")));
        QCOMPARE(dump(model), before);
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("deleted_flag"), QStringLiteral("p1")), QStringLiteral("1"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("x1")), QStringLiteral("1"));
        QCOMPARE(syncLog(), (QStringList { QStringLiteral("UPDATE tlprojects p1"), QStringLiteral("UPDATE tlcontexts x1") }));
    }

    void removeContextAssignmentsDeletesEveryLinkOfTheContext()
    {
        QVERIFY(item(QStringLiteral("i1"), QStringLiteral("p")) && item(QStringLiteral("i2"), QStringLiteral("p")));
        // Context x is linked by L1, L2 and PL1, and context y by L3 and PL2. Removing the links
        // of x must therefore delete three rows and keep two.
        QVERIFY(itemLink(QStringLiteral("L1"), QStringLiteral("i1"), QStringLiteral("x"))
                && itemLink(QStringLiteral("L2"), QStringLiteral("i2"), QStringLiteral("x"), QStringLiteral("R"))
                && itemLink(QStringLiteral("L3"), QStringLiteral("i1"), QStringLiteral("y"))
                && projectLink(QStringLiteral("PL1"), QStringLiteral("p"), QStringLiteral("x"))
                && projectLink(QStringLiteral("PL2"), QStringLiteral("q"), QStringLiteral("y")));
        TestedProjectModel model;
        const QStringList before = dump(model);
        QVERIFY(ProjectModel::removeContextAssignmentsIn(BWDBHelper::masterDatabase(), QStringLiteral("x")));
        QStringList log = syncLog();
        // The size is checked first because the next lines take the first two entries and the last
        // one, which need a log of that length.
        QCOMPARE(log.size(), 3);
        // Item links first, in any order among themselves.
        QCOMPARE(QSet<QString>(log.cbegin(), log.cbegin() + 2),
                 (QSet<QString> { QStringLiteral("DELETE tlitemcontext L1"), QStringLiteral("DELETE tlitemcontext L2") }));
        QCOMPARE(log.last(), QStringLiteral("DELETE tlprojectcontext PL1"));
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitemcontext")), QStringList { QStringLiteral("L3") });
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlprojectcontext")), QStringList { QStringLiteral("PL2") });
        // Only the links go; the context itself is not marked as deleted.
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("deleted_flag"), QStringLiteral("x")), QStringLiteral("<null>"));
        QCOMPARE(dump(model), before);
    }

    void refilingProjectsAndContexts_data()
    {
        QTest::addColumn<bool>("contexts");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("superUid"); // empty: refused

        QTest::newRow("project under another") << false << "q" << "p11" << "p11";
        // Moving onto the section row means moving to the top level, which is stored as no parent
        // at all rather than as the uid of the section.
        QTest::newRow("sub-project to the top") << false << "p1" << "INTERNAL PROJECTS" << "<null>";
        // A project moved onto itself or one of its descendants would form a loop cut off from the
        // top. With p > p1 > p11, p is tried at each depth.
        QTest::newRow("project onto itself") << false << "p" << "p" << "";
        QTest::newRow("project onto its child") << false << "p" << "p1" << "";
        QTest::newRow("project onto its grandchild") << false << "p" << "p11" << "";
        // Projects and contexts keep to their own sections, so a target of the other kind, or a
        // fixed row such as Inbox, is refused.
        QTest::newRow("project onto a context") << false << "q" << "x" << "";
        QTest::newRow("project onto CONTEXTS") << false << "q" << "INTERNAL CONTEXTS" << "";
        QTest::newRow("project onto Inbox") << false << "q" << "GLOBAL INBOX" << "";
        QTest::newRow("project onto Trash") << false << "q" << "GLOBAL DELETED" << "";
        QTest::newRow("unknown project") << false << "ghost" << "p" << "";
        QTest::newRow("context under another") << true << "y" << "x11" << "x11";
        QTest::newRow("sub-context to the top") << true << "x1" << "INTERNAL CONTEXTS" << "<null>";
        QTest::newRow("context onto itself") << true << "x" << "x" << "";
        QTest::newRow("context onto its grandchild") << true << "x" << "x11" << "";
        QTest::newRow("context onto a project") << true << "y" << "p" << "";
        QTest::newRow("context onto PROJECTS") << true << "y" << "INTERNAL PROJECTS" << "";
    }

    void refilingProjectsAndContexts()
    {
        QFETCH(bool, contexts);
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QString, superUid);

        TestedProjectModel model;
        const QString table = contexts ? QStringLiteral("tlcontexts") : QStringLiteral("tlprojects");
        const QString superBefore = stored(table, QStringLiteral("super_uid"), moved);
        const QStringList before = dump(model);
        QSignalSpy reloaded(&model, &ProjectModel::projectListDidReload);
        const QModelIndex targetIndex = model.indexForUID(target);
        // The target is handed over twice, as an index and as a uid, and both name the same row
        // here.
        const bool ok = contexts ? model.setSuperUIDForContextUID(targetIndex, QString(), moved, target)
                                 : model.setSuperUIDForProjectUID(targetIndex, QString(), moved, target);
        if (superUid.isEmpty()) {
            QVERIFY(!ok);
            QCOMPARE(stored(table, QStringLiteral("super_uid"), moved), superBefore);
            QCOMPARE(syncLog(), QStringList());
            QCOMPARE(reloaded.count(), 0);
            QCOMPARE(dump(model), before);
            return;
        }
        QVERIFY(ok);
        QCOMPARE(stored(table, QStringLiteral("super_uid"), moved), superUid);
        QCOMPARE(syncLog(), QStringList { QStringLiteral("UPDATE %1 %2").arg(table, moved) });
        // An accepted move reads the section again exactly once; a refused one must not do so at
        // all.
        QCOMPARE(reloaded.count(), 1);
        // The reloaded section shows the row under its new parent.
        const QModelIndex at = model.indexForUID(moved);
        QVERIFY(at.isValid());
        // For a top-level row the tree parent is the section row, so the target is expected in
        // place of <null>. Moving p1 to the top gives INTERNAL PROJECTS, while moving q under p11
        // gives p11.
        QCOMPARE(at.parent().siblingAtColumn(ProjectColumn::Uid).data().toString(),
                 superUid == QLatin1String("<null>") ? target : superUid);
    }

    void removeRowFromViewLeavesTheDatabase()
    {
        TestedProjectModel model;
        const QModelIndex q = model.indexForUID(QStringLiteral("q"));
        // Unlike removeRows, this takes the row out of the tree only: no deleted flag is set and
        // nothing is logged.
        QVERIFY(model.removeRowFromView(q.row(), q.parent()));
        QVERIFY(!model.indexForUID(QStringLiteral("q")).isValid());
        // Row 99 lies beyond the top-level rows, so there is nothing to remove and the call
        // returns false.
        QVERIFY(!model.removeRowFromView(99, QModelIndex()));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("deleted_flag"), QStringLiteral("q")), QStringLiteral("<null>"));
        QCOMPARE(syncLog(), QStringList());
    }
};

// The moc include must stay below the class, because a Q_OBJECT class declared in a .cpp file
// needs its generated code compiled in the same file.
TESSALY_TEST_MAIN(TestProjectChanges)
#include "tst_projectchanges.moc"
