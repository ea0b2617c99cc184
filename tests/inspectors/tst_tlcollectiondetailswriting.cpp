/*
 * Checks that an edit made in the details window reaches the database, the sync log, the project
 * tree and the view, and that a refused edit leaves the stored data alone. The tests show a row
 * through EditedWindow, which also collects what the view sees, then call
 * ReviewDataChangedForField() with a column and a text and compare these places. The target is the
 * row on show, looked up in the model the window has at that moment. On SQLite writes can wait in
 * a queue, so one test holds it to compare the state before and after the write.
 */
#include "BWDBHelper.h"
#include "ContextModel.h"
#include "DetailsTestSupport.h"
#include "HeldWriteQueue.h"
#include "LogCapture.h"
#include "MessageBoxWatch.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TLCollectionDetailsInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSignalSpy>

using namespace DetailsTestSupport;
using namespace ProjectFixture;
using namespace ModelWriteChecks;


class TestTLCollectionDetailsWriting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Qt Test already names the coming test function here, so a QSKIP at this point keeps that
    // test from running at all. For the others a new database is filled, which lets them write,
    // delete and refuse without affecting each other.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // The queue holds writes on SQLite only: no database for a case
        // skipped on PostgreSQL.
        if (QByteArray(QTest::currentTestFunction()) == "writesWhileTheQueueWrites"
            && TestDatabase::backendName(backend) != QLatin1String("sqlite"))
            QSKIP("PostgreSQL writes at once");
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillEditedRows());
    }

    // logRows and treeColumn go together: a field with a tree column is written twice and logs two
    // rows, a field with -1 is written by the window alone and logs one. In "seen" the refreshed
    // values come before projectStatusChanged.
    void everyFieldIsStoredLoggedAndShown_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("logRows");
        QTest::addColumn<int>("treeColumn");   // -1: the tree shows no such value
        QTest::addColumn<QStringList>("seen"); // what the view sees, in order

        const QString moment = QStringLiteral("2024-06-01 07:00:00 +0000");
        // One stored moment is published as two texts, so a date edit gives two entries before the
        // signal.
        const QString display = displayText(moment);
        const QString local = localText(moment);
        // All the view sees after a new name: the title itself is not published back.
        const QStringList signal { QStringLiteral("projectStatusChanged") };
        // A field the tree shows is written by the tree model first, then by the window.
        QTest::newRow("name, quoted") << "p1" << "name" << "Bob's \"big\" garden" << "Bob's \"big\" garden" << 2 << 0
                                      << signal;
        QTest::newRow("category") << "p1" << "category" << "2" << "2" << 2 << 4
                                  << QStringList { "qtInputFolderType=string:2", "projectStatusChanged" };
        // Clearing a number column stores NULL, which stored() returns as the text <null>.
        QTest::newRow("category cleared") << "p1" << "category" << "" << "<null>" << 2 << 4
                                          << QStringList { "qtInputFolderType=string:", "projectStatusChanged" };
        QTest::newRow("flagged") << "p1" << "flagged" << "0" << "0" << 2 << 5
                                 << QStringList { "qtInputFolderFlagged=string:0", "projectStatusChanged" };
        QTest::newRow("status") << "p1" << "status" << "1" << "1" << 2 << 6
                                << QStringList { "qtInputTrafficLight=string:1", "projectStatusChanged" };
        QTest::newRow("runstatus") << "p1" << "runstatus" << "3" << "3" << 2 << 7
                                   << QStringList { "qtInputDTSActivity=string:3", "projectStatusChanged" };
        QTest::newRow("task_priority") << "p1" << "task_priority" << "1" << "1" << 2 << 8
                                       << QStringList { "qtInputDefaultItemPriority=string:1", "projectStatusChanged" };
        QTest::newRow("task_type") << "p1" << "task_type" << "0" << "0" << 2 << 9
                                   << QStringList { "qtInputDefaultItemType=string:0", "projectStatusChanged" };
        // Loading publishes the level as a number; a write publishes the text.
        QTest::newRow("protectionlevel") << "p1" << "protectionlevel" << "5" << "5" << 1 << -1
                                         << QStringList { "qtInputDefaultItemSecurity=string:5", "projectStatusChanged" };
        QTest::newRow("start_dt") << "p1" << "start_dt" << moment << moment << 1 << -1
                                  << QStringList { "qtInputDTSStart=string:" + display,
                                                   "qtInputDTSStartSQLDate=string:" + local, "projectStatusChanged" };
        QTest::newRow("end_dt") << "p1" << "end_dt" << moment << moment << 1 << -1
                                << QStringList { "qtInputDTSDue=string:" + display,
                                                 "qtInputDTSDueSQLDate=string:" + local, "projectStatusChanged" };
        // A cleared date is stored as empty text and not as NULL, unlike the cleared category
        // above.
        QTest::newRow("end_dt cleared") << "p1" << "end_dt" << "" << "" << 1 << -1
                                        << QStringList { "qtInputDTSDue=string:", "qtInputDTSDueSQLDate=string:",
                                                         "projectStatusChanged" };
        // Contexts: nothing refreshed, nothing signalled.
        QTest::newRow("subject, quoted") << "c3" << "subject" << "Jo's desk" << "Jo's desk" << 2 << 0 << QStringList();
        const char *contextFields[] = { "adr_acronym", "adr_email", "adr_phone", "adr_company", "adr_division",
                                        "location_name", "location_street", "location_city", "location_zip",
                                        "location_country" };
        // The apostrophe and the É show whether quoting and encoding leave the text as it was
        // typed, for each of these columns.
        for (const char *field : contextFields)
            QTest::newRow(field) << "c3" << field << "l'Église 3" << "l'Église 3" << 1 << -1 << QStringList();
    }
    void everyFieldIsStoredLoggedAndShown()
    {
        QFETCH(QString, uid);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // This local variable hides the helper function of the same name, hence the
        // ModelWriteChecks:: prefix on the calls below.
        QFETCH(QString, stored);
        QFETCH(int, logRows);
        QFETCH(int, treeColumn);
        QFETCH(QStringList, seen);
        EditedWindow shown(uid);
        const bool isProject = uid.startsWith(QLatin1Char('p'));
        const QString table = isProject ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");

        shown.window.ReviewDataChangedForField(field, value);
        QCOMPARE(ModelWriteChecks::stored(table, field, uid), stored);
        // Builds a list of logRows equal lines: for p1 and 2 that is "UPDATE tlprojects p1" twice.
        // Comparing the whole list also catches a write logged for another row or table.
        QCOMPARE(syncLog(), QStringList(logRows, QStringLiteral("UPDATE %1 %2").arg(table, uid)));
        QCOMPARE(shown.takeEvents(), seen);
        // The one signal in "seen" leaves two indexes in "signalled", and both must be the project
        // on show. For a context "seen" is empty, so there is no index to compare.
        if (isProject)
            QCOMPARE(shown.signalled, QList<QModelIndex>({ shown.window.currentIndex(), shown.window.currentIndex() }));
        // The tree shows the edited text itself, so a cleared category is an empty cell here
        // although the database holds NULL.
        if (treeColumn >= 0)
            QCOMPARE(shown.tree(uid, treeColumn), value);
        // The other row is left alone.
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "name", "p2"), QStringLiteral("Bare"));
    }

    // Which field ids are taken depends on the row on show: adr_email is stored for c3 but refused
    // for p1, and name the other way round. Number columns also need a whole number, so "two" and
    // "1.5" are refused, while empty text is accepted, as the cleared category above shows.
    void refusedWritesLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("a column not on show") << "p1" << "super_uid" << "p2";
        QTest::newRow("the uid") << "p1" << "uid" << "p9";
        QTest::newRow("the tree's type") << "p1" << "type" << "C";
        QTest::newRow("the tree's count") << "p1" << "COUNT" << "7";
        // Put into an UPDATE as it stands, this id would read set name='x', deleted_flag=1 and
        // change two columns. The check on the name and the count of deleted_flag=1 at the end
        // look for exactly that.
        QTest::newRow("SQL in the field id") << "p1" << "name='x', deleted_flag" << "1";
        QTest::newRow("a context field on a project") << "p1" << "adr_email" << "x@y.z";
        QTest::newRow("a project field on a context") << "c3" << "name" << "Bob";
        QTest::newRow("the tree's category on a context") << "c3" << "category" << "1";
        QTest::newRow("a word for a number") << "p1" << "category" << "two";
        QTest::newRow("a fraction for a number") << "p1" << "protectionlevel" << "1.5";
    }
    void refusedWritesLeaveEverythingAsItWas()
    {
        QFETCH(QString, uid);
        QFETCH(QString, field);
        QFETCH(QString, value);
        EditedWindow shown(uid);
        // Dumped before the write, so that the whole tree is compared afterwards and not just one
        // cell.
        const QStringList before = shown.model.indexForUID(uid).isValid() ? dump(shown.model) : QStringList();
        LogCapture log;
        shown.window.ReviewDataChangedForField(field, value);
        // The view gets no entry for such a refusal, so the log message is the trace it leaves.
        QVERIFY(log.contains(QStringLiteral("Details window")));
        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(shown.takeEvents(), QStringList());
        QCOMPARE(dump(shown.model), before);
        // These checks name fixed cells instead of the edited field, because the field id may not
        // be a column at all.
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "name", "p1"), QStringLiteral("Garden"));
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "category", "p1"), QStringLiteral("1"));
        QCOMPARE(ModelWriteChecks::stored("tlcontexts", "subject", "c3"), QStringLiteral("Alice"));
        QCOMPARE(TestDatabase::count("tlprojects", "deleted_flag=1"), 0);
    }

    // A write the database refuses is not reported as done: the window
    // shows the stored value again, the tree keeps it, and the user is told.
    void aRefusedWriteShowsTheStoredValue_data()
    {
        // "shown" is a complete view entry, property and value. For category the edit is 2 and the
        // entry expected back is qtInputFolderType=string:1, the value still stored.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown"); // the stored value as published again
        QTest::newRow("project date") << "p1" << "start_dt" << "2024-06-01 07:00:00 +0000"
                                      << "qtInputDTSStart=string:" + displayText("2024-03-05 13:30:00 +0000");
        QTest::newRow("project category") << "p1" << "category" << "2" << "qtInputFolderType=string:1";
        QTest::newRow("context email") << "c3" << "adr_email" << "x@y.z" << "qtInputContactEmail=string:a@b.c";
    }
    // Here field and value are acceptable and the database itself fails. Unlike a refused field
    // id, this does send entries to the view, since the user's text may be on show and has to be
    // replaced. projectStatusChanged must stay out, as listeners would take it for a finished
    // change.
    void aRefusedWriteShowsTheStoredValue()
    {
        QFETCH(QString, uid);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        EditedWindow window(uid);
        const QString table = uid.startsWith(QLatin1Char('p')) ? QStringLiteral("tlprojects") : QStringLiteral("tlcontexts");
        const QStringList tree = dump(window.model);
        // Set only after the row was loaded and the tree dumped. Just updates of this one table
        // fail; reading still works, which stored() below needs.
        QVERIFY(TestDatabase::refuse(QStringLiteral("update"), table));
        // Has to exist before the write, so that it is there to answer the notice when the box
        // opens.
        MessageBoxWatch notices({ MessageBoxWatch::Accept });
        window.window.ReviewDataChangedForField(field, value);
        QCOMPARE(syncLog(), QStringList());
        QVERIFY(ModelWriteChecks::stored(table, field, uid) != value);
        // Taken once and kept, because takeEvents() empties the list and two checks need it. They
        // use contains(), so other entries may stand beside the one looked for.
        const QStringList events = window.takeEvents();
        QVERIFY2(!events.contains(QStringLiteral("projectStatusChanged")), qPrintable(events.join(", ")));
        QVERIFY2(events.contains(shown), qPrintable(events.join(", ")));
        QCOMPARE(dump(window.model), tree);
        // The notice may open after the call has returned, so the test waits for it.
        QVERIFY(notices.waitForBoxes(1));
    }

    // In the second and third case uid() still names p1, as the loading tests show. A write guided
    // by uid() alone would therefore land on the project shown before; the window must also know
    // that its latest selection is the row it loaded.
    void nothingIsWrittenForARowNotOnShow()
    {
        EditedWindow shown("p1");
        // Nothing loaded yet.
        {
            DetailsProbeFolder folder;
            TLCollectionDetailsInspector fresh;
            fresh.setModel(&shown.model);
            fresh.ReviewDataChangedForField("name", "Fresh");
        }
        // A fixed list selected after the project.
        shown.window.loadItemFromIndex(shown.model.indexForUID("GLOBAL INBOX"));
        shown.window.ReviewDataChangedForField("name", "Inbox?");
        // A project that could not be read, after the one shown.
        QVERIFY(BWDBHelper::runCommand("delete from tlprojects where uid=?", { "p2" }));
        // The tree still lists p2, so the index is valid and it is the read from the database that
        // fails.
        shown.window.loadItemFromIndex(shown.model.indexForUID("p2"));
        shown.window.ReviewDataChangedForField("name", "Gone?");
        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(shown.signalled.size(), 0);
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "name", "p1"), QStringLiteral("Garden"));
        QCOMPARE(shown.tree("p1", 0), QStringLiteral("Garden"));
        QCOMPARE(shown.tree("GLOBAL INBOX", 0), shown.model.indexForUID("GLOBAL INBOX").data().toString());
        QVERIFY(shown.tree("GLOBAL INBOX", 0) != QStringLiteral("Inbox?"));

        // Showing the project again makes it writable again.
        shown.window.loadItemFromIndex(shown.model.indexForUID("p1"));
        shown.window.ReviewDataChangedForField("name", "Yard");
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "name", "p1"), QStringLiteral("Yard"));
    }

    // Takes the window through three states: no model, a new model and a deleted one. syncLog()
    // does not empty the log, so its size stays at 2 from the one real write to the end of the
    // test.
    void writesFollowTheModelHandedOver()
    {
        EditedWindow shown("p1");
        // Without a model nothing is written.
        shown.window.setModel(nullptr);
        shown.window.ReviewDataChangedForField("category", "2");
        QCOMPARE(syncLog(), QStringList());

        // A new model after a sync: the loaded row is found in it by uid.
        auto *rebuilt = new TestedProjectModel;
        shown.window.setModel(rebuilt);
        // An index kept from the former model would be foreign to the new one, so the window has
        // to replace it along with the model.
        QCOMPARE(shown.window.currentIndex().model(), rebuilt);
        shown.window.ReviewDataChangedForField("category", "2");
        QCOMPARE(rebuilt->indexForUID("p1").siblingAtColumn(4).data().toString(), QStringLiteral("2"));
        // The former model still exists but was not written through, so its cell keeps the 1. Only
        // the model in the window's hands follows an edit.
        QCOMPARE(shown.tree("p1", 4), QStringLiteral("1"));
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "category", "p1"), QStringLiteral("2"));
        QCOMPARE(syncLog().size(), 2);

        // The model goes away: the window notices and writes nothing.
        delete rebuilt;
        // Both have to be gone: a plain QModelIndex keeps a raw pointer to its model, which would
        // dangle after the delete.
        QVERIFY(!shown.window.model());
        QVERIFY(!shown.window.currentIndex().isValid());
        shown.window.ReviewDataChangedForField("category", "0");
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "category", "p1"), QStringLiteral("2"));
        QCOMPARE(syncLog().size(), 2);
    }

    // Indexes taken before a reload need not survive it, so the window has to reach p1 through its
    // uid again. Column 6 is the status, as in the table of fields above.
    void writesReachTheRowAfterASectionReload()
    {
        EditedWindow shown("p1");
        shown.model.reloadProjects();
        shown.window.ReviewDataChangedForField("status", "0");
        QCOMPARE(shown.tree("p1", 6), QStringLiteral("0"));
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "status", "p1"), QStringLiteral("0"));
        // value(0) gives an invalid index for an empty list instead of reading out of range, so a
        // missing signal fails the comparison. The expected index is looked up after the reload
        // for the reason given above.
        QCOMPARE(shown.signalled.value(0), shown.model.indexForUID("p1"));
    }

    // QPointer turns null when its object is deleted, which shows the end of models the test does
    // not own. Replaced models wait for a DeferredDelete event, and as no event loop runs here the
    // test sends those events itself. The two roles asked for give two contextModel entries, one
    // for each new model.
    void aFreshContextModelForEachRole()
    {
        EditedWindow shown("p1");
        QPointer<ContextModel> plain = shown.window.contextModel();
        shown.window.setContextModelNeedsRefreshWithType("R");
        QPointer<ContextModel> responsible = shown.window.contextModel();
        shown.window.setContextModelNeedsRefreshWithType("A");
        QCOMPARE(shown.window.contextType(), QStringLiteral("A"));
        QCOMPARE(published(&shown.window, "contextModel").value<QObject *>(), shown.window.contextModel());
        QCOMPARE(takeLog(&shown.window), QStringList({ "contextModel=object:model", "contextModel=object:model" }));
        // The replaced models go once the view let go of them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!plain);
        QVERIFY(!responsible);
        QVERIFY(shown.window.contextModel());
    }

    // contextAssignmentChanged() publishes the four role texts and the default contexts together,
    // empty ones included, so a role that lost its last context is cleared in the view too.
    void switchedLinksRepublishTheRoleTexts()
    {
        EditedWindow shown("p1");
        shown.window.setContextModelNeedsRefreshWithType("R");
        ContextModel *links = shown.window.contextModel();
        // Rows by subject: Alice, Bob, Work.
        QCOMPARE(links->index(1, 0).data().toString(), QStringLiteral("Bob"));
        // Alice is already linked to p1 as R; ticking Bob makes the text "Alice, Bob" and adds a
        // single row to the sync log.
        links->switchSelectionOnItem(1);
        // Drops whatever the switch itself published, so that the next log holds the five texts
        // alone.
        takeLog(&shown.window);
        QVERIFY(raiseContextAssignmentChanged(&shown.window));
        QCOMPARE(takeLog(&shown.window),
                 QStringList({ "qtInputDefaultContext=string:", "qtInputRACIResponsible=string:Alice, Bob",
                               "qtInputRACIAccountible=string:", "qtInputRACIConsulted=string:",
                               "qtInputRACIInformed=string:" }));
        QCOMPARE(syncLog().size(), 1);

        // A context has no project links of its own.
        shown.window.loadItemFromIndex(shown.model.indexForUID("c3"));
        takeLog(&shown.window);
        shown.window.contextAssignmentChanged();
        QCOMPARE(takeLog(&shown.window),
                 QStringList({ "qtInputDefaultContext=string:", "qtInputRACIResponsible=string:",
                               "qtInputRACIAccountible=string:", "qtInputRACIConsulted=string:",
                               "qtInputRACIInformed=string:" }));
    }

    // A field and a default context changed while the window's queue
    // writes: shown at once and written after what is queued; a refusal
    // shows what is stored again.
    void writesWhileTheQueueWrites_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("written") << false;
        QTest::newRow("refused") << true;
    }
    // Both data rows take the same path, and "refused" changes only what is expected after
    // release(). Until then the window shows category 2 and Bob ticked in either case, while the
    // database still has 1 and no link, since neither write has been tried yet.
    void writesWhileTheQueueWrites()
    {
        QFETCH(bool, refused);
        EditedWindow shown("p1");
        shown.window.setContextModelNeedsRefreshWithType("R");
        ContextModel *links = shown.window.contextModel();
        // Rows by subject: Alice, Bob, Work.
        QCOMPARE(links->index(1, 0).data().toString(), QStringLiteral("Bob"));
        shown.takeEvents();
        // The two edits below are an update of tlprojects and an insert into tlprojectcontext, so
        // these refusals cover both.
        if (refused) {
            QVERIFY(TestDatabase::refuse(QStringLiteral("update"), QStringLiteral("tlprojects")));
            QVERIFY(TestDatabase::refuse(QStringLiteral("insert"), QStringLiteral("tlprojectcontext")));
        }
        HeldWriteQueue queue;
        // From here to release() writes only queue up. The project and its list of links were
        // loaded before this point.
        queue.hold(BWDBHelper::masterDatabase());

        shown.window.ReviewDataChangedForField("category", "2");
        // true means that the change was taken, not that it was stored: the count of links for c4
        // below is still 0.
        QVERIFY(links->switchSelectionOnItem(1));
        QVERIFY(WindowWriteQueue::isBusy());
        QCOMPARE(shown.takeEvents(), QStringList({ "qtInputFolderType=string:2", "projectStatusChanged" }));
        QCOMPARE(shown.tree("p1", 4), QStringLiteral("2"));
        QCOMPARE(links->index(1, 0).data(ContextModel::IsSelectedRole).toBool(), true);
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "category", "p1"), QStringLiteral("1"));
        QCOMPARE(TestDatabase::count("tlprojectcontext", "contextuid='c4'"), 0);

        queue.release();
        // Written or refused, and told.
        QTRY_VERIFY(WindowWriteQueue::isIdle());
        QCOMPARE(ModelWriteChecks::stored("tlprojects", "category", "p1"), refused ? QStringLiteral("1") : QStringLiteral("2"));
        QCOMPARE(TestDatabase::count("tlprojectcontext", "contextuid='c4' and projectuid='p1' and type='R'"), refused ? 0 : 1);
        QCOMPARE(shown.tree("p1", 4), refused ? QStringLiteral("1") : QStringLiteral("2"));
        // A refusal shows the stored project again, with a list of links
        // read anew.
        ContextModel *shownLinks = shown.window.contextModel();
        // The model is asked for again because "links" may point to one that a refusal replaced.
        // The subject is checked first, so that the tick tested next surely belongs to Bob.
        QCOMPARE(shownLinks->index(1, 0).data().toString(), QStringLiteral("Bob"));
        // Bob is expected ticked only when his link was written and the list is still the one for
        // R. In a list read again after a refusal he is unticked, as nothing was stored for him.
        QCOMPARE(shownLinks->index(1, 0).data(ContextModel::IsSelectedRole).toBool(),
                 !refused && shown.window.contextType() == QLatin1String("R"));
        const QStringList events = shown.takeEvents();
        // Category 1 is published again only after a refusal. contains() is enough here, as the
        // refusal shows the whole project again and brings other entries with it.
        QCOMPARE(events.contains(QStringLiteral("qtInputFolderType=string:1")), refused);
        // Three when written: two updates for the category, from the tree model and the window,
        // and one row for the new link. Refused writes log nothing.
        QCOMPARE(syncLog().size(), refused ? 0 : 3);
        // Undoes each refuse() above with the same operation and table.
        if (refused) {
            QVERIFY(TestDatabase::stopRefusing(QStringLiteral("update"), QStringLiteral("tlprojects")));
            QVERIFY(TestDatabase::stopRefusing(QStringLiteral("insert"), QStringLiteral("tlprojectcontext")));
        }
    }
};

// The .moc include stays below the class because the generated code needs its full definition.
TESSALY_TEST_MAIN(TestTLCollectionDetailsWriting)
#include "tst_tlcollectiondetailswriting.moc"
