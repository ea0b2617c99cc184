/*
 * Checks how BWTutorialManager writes its demo rows to the database and what it tells the user
 * about them. Tests that go through createTutorial() meet a modal box, which createAnswering()
 * reads and answers while the call is still running; the others call createTutorialEntries()
 * directly and query the tables. Demo rows are recognised by uids that begin with DEMO, and each
 * run starts on a newly opened database for the current backend. The tests cover a first and a
 * second run, partly present rows and a failing table.
 */
#include "BWMessageBox.h"
#include "BWTutorialManager.h"
#include "DialogDriver.h"
#include "LogCapture.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UrlCatcher.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

using ModelWriteChecks::stored;

namespace {

// What the message box showed, copied out while it was open so that the tests can compare it after
// createTutorial() has returned. A signalsBefore of -1 means that the copying never got that far.
struct ShownBox
{
    QString title;
    QString text;
    QStringList buttons;
    int signalsBefore = -1;
};

// Row counts of the five tables the demo data goes to.
QList<int> demoCounts()
{
    return { TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("uid like 'DEMO%'")),
             TestDatabase::count(QStringLiteral("tlcontexts"), QStringLiteral("uid like 'DEMO%'")),
             TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid like 'DEMO%'")),
             TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("uid like 'DEMO%'")),
             TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid like 'DEMO%'")) };
}

// In the order of demoCounts(): 2 projects, 13 contexts, 11 items, 8 links between items and
// contexts, 1 attachment.
const QList<int> kAll = { 2, 13, 11, 8, 1 };

} // namespace

class TestBWTutorialManager : public QObject
{
    Q_OBJECT
private:
    // Runs createTutorial, answering its box with the given button
    // ("accept", "reject" or "close" for the window's close).
    ShownBox createAnswering(BWTutorialManager &manager, QSignalSpy &spy, const QString &answer)
    {
        ShownBox shown;
        QWidget parent;
        // Has to be set up before createTutorial(), which does not return until its modal box is
        // closed. The lambda runs inside that call, so the locals it captures by reference are
        // still alive. A failing check in it leaves the lambda and not the test function.
        const auto answered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *box = qobject_cast<BWMessageBox *>(w);
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), &parent);
            shown.title = box->text();
            shown.text = box->informativeText();
            // A button may be missing or hidden, and is then left out. The order of this list,
            // accept, reject, info, is the order in which the tests expect the labels.
            for (QPushButton *button : { box->acceptButton(), box->rejectButton(), box->infoButton() }) {
                if (button && !button->isHidden())
                    shown.buttons << button->text();
            }
            // Read before a button is clicked: 1 here proves that tutorialEntriesCreated was
            // emitted ahead of the box and not after it was answered.
            shown.signalsBefore = spy.count();
            if (answer == QLatin1String("accept"))
                box->acceptButton()->click();
            else if (answer == QLatin1String("reject"))
                box->rejectButton()->click();
            else
                box->close();
        });
        manager.createTutorial(&parent);
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // ShownBox. A missing box therefore gives a warning, and the caller's comparison with the
        // empty result fails.
        if (!*answered)
            qWarning("no box was shown");
        return shown;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // Runs before each test function and data row, once per backend that addBackendData() lists,
    // so rows written by one test are not there for the next.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }

    void createsTheDemoDataOnce()
    {
        BWTutorialManager manager;
        QSignalSpy created(&manager, &BWTutorialManager::tutorialEntriesCreated);
        UrlCatcher browser({ QStringLiteral("https") });
        QVERIFY(!manager.tutorialEntriesExist());

        // The first run is answered with the reject button, labelled "Close", so the browser must
        // stay unused.
        const ShownBox first = createAnswering(manager, created, QStringLiteral("reject"));
        QCOMPARE(first.title, QStringLiteral("Tutorial entries created"));
        QVERIFY(first.text.startsWith(QLatin1String("The tutorial entries have been created in the Tessaly database.")));
        QCOMPARE(first.buttons, (QStringList{ "Tutorial", "Close" }));
        // The main window has reloaded before the box shows.
        QCOMPARE(first.signalsBefore, 1);
        QCOMPARE(demoCounts(), kAll);
        QVERIFY(manager.tutorialEntriesExist());
        // Writing the demo rows must leave no entries in the sync log.
        QVERIFY(ModelWriteChecks::syncLog().isEmpty());
        QVERIFY(browser.opened.isEmpty());

        // The second run finds the entries present. It shows another text with "Close" as the one
        // visible button, emits no further signal and adds no rows, and even the accept answer
        // opens no page.
        const ShownBox second = createAnswering(manager, created, QStringLiteral("accept"));
        QCOMPARE(second.title, QStringLiteral("Tutorial entries already exist"));
        QVERIFY(second.text.contains(QLatin1String("create a new database (Preferences > Storage)")));
        QCOMPARE(second.buttons, QStringList{ QStringLiteral("Close") });
        QCOMPARE(created.count(), 1);
        QCOMPARE(demoCounts(), kAll);
        QVERIFY(browser.opened.isEmpty());
    }

    void demoRowsHaveTheirPlaces()
    {
        BWTutorialManager manager;
        QVERIFY(manager.createTutorialEntries().isEmpty());
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitems where tlprojects_uid='GLOBAL INBOX' "
                                                     "order by id")),
                 (QStringList{ "DEMO001", "DEMO002", "DEMO003", "DEMO007", "DEMO011" }));
        // DEMO006 is a subtask: it names its parent item DEMO010 in super_uid and also carries the
        // project itself.
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("super_uid"), QStringLiteral("DEMO006")),
                 QStringLiteral("DEMO010"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("tlprojects_uid"), QStringLiteral("DEMO006")),
                 QStringLiteral("DEMOPROJECT002"));
        QCOMPARE(stored(QStringLiteral("tlprojects"), QStringLiteral("name"), QStringLiteral("DEMOPROJECT002")),
                 QStringLiteral("Tutorial II (Subtasks)"));
        QCOMPARE(TestDatabase::column(QStringLiteral("select subject from tlcontexts where super_uid='DEMOCONTEXT002' "
                                                     "order by id")),
                 (QStringList{ "At Home", "At Work", "At Phone" }));
        // Counts real NULLs, so a top-level context written with an empty super_uid would be
        // missed. With 13 contexts in total, the other 9 have a parent.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlcontexts"),
                                     QStringLiteral("uid like 'DEMO%' and super_uid is null")),
                 4);
        // The Contexts note alone has a kind, a creation time and no location.
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("task_type"), QStringLiteral("DEMO011")),
                 QStringLiteral("0"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("created_dt"), QStringLiteral("DEMO011")),
                 QStringLiteral("2011-06-08 06:05:54 +0000"));
        // stored() gives "<null>" for an SQL NULL, which keeps it apart from an empty string.
        // DEMO011 has no location at all, whereas DEMO001 below has an empty one.
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("location"), QStringLiteral("DEMO011")),
                 QStringLiteral("<null>"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("task_type"), QStringLiteral("DEMO001")),
                 QStringLiteral("<null>"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("location"), QStringLiteral("DEMO001")), QString());
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("priority"), QStringLiteral("DEMO001")),
                 QStringLiteral("3"));
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("flagged"), QStringLiteral("DEMO002")),
                 QStringLiteral("1"));
        // Nine of the comments contain a dash followed by a space, as in a list.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid like 'DEMO%' and comment like '%- %'")),
                 9);
        // A comparison with NULL is not true in SQL, so 11 matches mean that none of the 11 items
        // has a NULL or empty comment.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid like 'DEMO%' and comment <> ''")),
                 11);
        // Five of the 8 links point to this context. Their type has to be an empty string, since
        // NULL would not match type=''.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"),
                                     QStringLiteral("contextuid='DEMOCONTEXT013' and type=''")),
                 5);
        QCOMPARE(stored(QStringLiteral("tlattachments"), QStringLiteral("itemuid"),
                        QStringLiteral("DEMOITEMATTACHMENT001")),
                 QStringLiteral("DEMO008"));
        QCOMPARE(stored(QStringLiteral("tlattachments"), QStringLiteral("att_type"),
                        QStringLiteral("DEMOITEMATTACHMENT001")),
                 QStringLiteral("URL"));
    }

    void theTutorialButtonOpensThePage_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Tutorial") << "accept" << true;
        QTest::newRow("Close") << "reject" << false;
        QTest::newRow("window closed") << "close" << false;
    }
    void theTutorialButtonOpensThePage()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        BWTutorialManager manager;
        QSignalSpy created(&manager, &BWTutorialManager::tutorialEntriesCreated);
        UrlCatcher browser({ QStringLiteral("https") });
        createAnswering(manager, created, answer);
        QCOMPARE(browser.opened.size(), opened ? 1 : 0);
        if (opened) {
            // Path and scheme are compared one by one, which leaves the host unchecked.
            QCOMPARE(browser.opened.first().path(), QStringLiteral("/manuals/tutorials/intro_desktop/"));
            QCOMPARE(browser.opened.first().scheme(), QStringLiteral("https"));
        }
    }

    // Rows already present keep their one copy; a deleted demo project
    // still counts as present.
    void presentRowsAreNotWrittenAgain()
    {
        // One context and one item are put in beforehand under demo uids, with texts of their own
        // that would show an overwrite.
        QVERIFY(ProjectFixture::context(QStringLiteral("DEMOCONTEXT012"), QStringLiteral("Mine")));
        QVERIFY(ProjectFixture::insert(QStringLiteral("tlitems"), { { QStringLiteral("uid"), QStringLiteral("DEMO001") },
                                                                    { QStringLiteral("name"), QStringLiteral("Kept") } }));
        BWTutorialManager manager;
        // These two rows are not enough for the entries to count as existing, so a partly filled
        // database can still be completed.
        QVERIFY(!manager.tutorialEntriesExist());
        QVERIFY(manager.createTutorialEntries().isEmpty());
        // The totals are the usual ones: 12 contexts and 10 items were added to the one of each
        // already there.
        QCOMPARE(demoCounts(), kAll);
        QCOMPARE(stored(QStringLiteral("tlitems"), QStringLiteral("name"), QStringLiteral("DEMO001")),
                 QStringLiteral("Kept"));
        QCOMPARE(stored(QStringLiteral("tlcontexts"), QStringLiteral("subject"), QStringLiteral("DEMOCONTEXT012")),
                 QStringLiteral("Mine"));

        QVERIFY(TestDatabase::column(QStringLiteral("select uid from tlprojects where uid='DEMOPROJECT001'")).size() == 1);
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
        // Sets the flag but leaves the rows in the table, so the projects can still be found by
        // uid.
        QVERIFY(q.exec(QStringLiteral("update tlprojects set deleted_flag=1 where uid like 'DEMOPROJECT%'")));
        QVERIFY(manager.tutorialEntriesExist());
    }

    void failedRowsAreReported()
    {
        QSqlQuery ddl(QSqlDatabase::database(QStringLiteral("MASTER")));
        // Without its table the single attachment row cannot be written, while the rows for the
        // other four tables are unaffected.
        QVERIFY(ddl.exec(QStringLiteral("drop table tlattachments")));
        BWTutorialManager manager;
        QSignalSpy created(&manager, &BWTutorialManager::tutorialEntriesCreated);
        LogCapture log;
        const ShownBox box = createAnswering(manager, created, QStringLiteral("reject"));
        // A failed row holds back neither the signal nor the usual title; the failure appears as
        // an extra sentence in the text and in the log.
        QCOMPARE(created.count(), 1);
        QCOMPARE(box.title, QStringLiteral("Tutorial entries created"));
        QVERIFY2(box.text.contains(QLatin1String("These tutorial entries could not be written: DEMOITEMATTACHMENT001.")),
                 qPrintable(box.text));
        QVERIFY(log.contains(QStringLiteral("DEMOITEMATTACHMENT001")));
        // Everything else is there.
        QCOMPARE(demoCounts().mid(0, 4), kAll.mid(0, 4));
    }
};

TESSALY_TEST_MAIN(TestBWTutorialManager)
#include "tst_bwtutorialmanager.moc"
