/*
 * Checks what the details window publishes to its view while a row of the project tree is loaded,
 * and in what order. init() gives the tests a fresh database with the same projects, contexts and
 * links; they select rows and compare the view's log with an expected sequence. The sequences are
 * put together from small helpers: a fixed frame of entries around a round of blank values and a
 * round of real ones. takeLog() hands over the log and empties it, so a call whose result is
 * dropped marks where a measured step begins.
 */
#include "BWDBHelper.h"
#include "ContextModel.h"
#include "DetailsTestSupport.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TLCollectionDetailsInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace DetailsTestSupport;
using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// Stored moments carry their offset, here UTC. 13:30 stays on 5 March in zones up to ten hours
// ahead, which the date check in the first test relies on.
const QString kStart = QStringLiteral("2024-03-05 13:30:00 +0000");
const QString kDue = QStringLiteral("2024-04-01 08:00:00 +0000");

bool fillRows()
{
    return project("p1", "Garden", null(),
                   { { "category", 1 }, { "flagged", 1 }, { "status", 2 }, { "runstatus", 1 },
                     { "start_dt", kStart }, { "end_dt", kDue }, { "task_priority", 3 }, { "task_type", 2 },
                     { "protectionlevel", 4 } })
        && project("p2", "Bare") && project("p3", "Started", null(), { { "start_dt", empty() } })
        && context("c1", "Work") && context("c2", "Home")
        && context("c3", "Alice", null(),
                   { { "adr_acronym", "AL" }, { "adr_name", "Alice Long" }, { "adr_email", "alice@example.org" },
                     { "adr_phone", "+1 555 0100" }, { "adr_company", "Acme" }, { "adr_division", "R&D" },
                     { "location_name", "HQ" }, { "location_street", "Main St. 1" },
                     { "location_city", "Springfield" }, { "location_zip", "12345" },
                     { "location_country", "USA" } })
        && context("c4", "Bob")
        && projectLink("l1", "p1", "c1") && projectLink("l2", "p1", "c2", null())
        && projectLink("l3", "p1", "c3", "R") && projectLink("l4", "p1", "c4", "A")
        && projectLink("l5", "p1", "c3", "C") && projectLink("l6", "p2", "c4", "I");
}

// A load first sets the listed fields to a single space and then to their real values, so a field
// whose value stays the same is still seen to change. This builds the first of the two rounds; the
// space after the colon is the value.
QStringList dummies(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out << name + QStringLiteral("=string: ");
    return out;
}

// Kept in the order of publication. The size matters too: nullColumnsGiveTheirDefaults() cuts the
// log by it. The role texts and contextModel are not listed because they get no blank round.
const QStringList kProjectFields = { "qtInputTitle", "qtInputFolderType", "qtInputFolderFlagged",
                                     "qtInputTrafficLight", "qtInputDTSActivity", "qtInputDTSStart",
                                     "qtInputDTSStartSQLDate", "qtInputDTSDue", "qtInputDTSDueSQLDate",
                                     "qtInputDefaultItemPriority", "qtInputDefaultItemType",
                                     "qtInputDefaultItemSecurity" };
// Also in the order of publication. Only qtInputTitle is shared with projects, so loading a
// context leaves the other project fields as they were.
const QStringList kContextFields = { "qtInputTitle", "qtInputContactName", "qtInputContactEmail",
                                     "qtInputContactPhone", "qtInputContactOrganization",
                                     "qtInputContactDivision", "qtInputLocationName", "qtInputLocationStreet",
                                     "qtInputLocationCity", "qtInputLocationZIP", "qtInputLocationCountry" };

// The frame of a load: four entries before the fields and one after them. With an empty "between"
// it is what the view sees for a row that has no fields here or could not be read.
QStringList load(const QString &type, const QString &uid, const QStringList &between)
{
    return QStringList { "loadItemStarting", "qtItemType=string:" + type, "qtItemUID=string:" + uid,
                         "updatePanelSelection" }
        + between + QStringList { "activateFirstInputOnPanel" };
}

// The whole log for p1: five frame entries, 12 blanks, 12 values, five role texts and the context
// model, 35 in all. Number columns arrive as text, except the protection level, which a load
// publishes as a number.
QStringList gardenLoad()
{
    return load("P", "p1",
                dummies(kProjectFields)
                    + QStringList { "qtInputTitle=string:Garden", "qtInputFolderType=string:1",
                                    "qtInputFolderFlagged=string:1", "qtInputTrafficLight=string:2",
                                    "qtInputDTSActivity=string:1", "qtInputDTSStart=string:" + displayText(kStart),
                                    "qtInputDTSStartSQLDate=string:" + localText(kStart),
                                    "qtInputDTSDue=string:" + displayText(kDue),
                                    "qtInputDTSDueSQLDate=string:" + localText(kDue),
                                    "qtInputDefaultItemPriority=string:3", "qtInputDefaultItemType=string:2",
                                    "qtInputDefaultItemSecurity=number:4",
                                    // The links, by subject; a NULL link type is a plain link.
                                    "qtInputDefaultContext=string:Home, Work", "qtInputRACIResponsible=string:Alice",
                                    "qtInputRACIAccountible=string:Bob", "qtInputRACIConsulted=string:Alice",
                                    "qtInputRACIInformed=string:", "contextModel=object:model" });
}

// Collects the ticked rows in the model's own order, so a comparison checks the sorting as well:
// Home comes before Work although the Work link was stored first.
QStringList linkedSubjects(ContextModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        if (row.data(ContextModel::IsSelectedRole).toBool())
            out << row.data().toString();
    }
    return out;
}

} // namespace

// The rows added by initTestCase_data() repeat the tests for each backend. Since init() opens a
// new database each time, a test may delete or change rows without the next one noticing.
class TestTLCollectionDetailsLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        // Reads the global row and not a test's own data, so it works for tests with and without a
        // _data function.
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillRows());
    }

    void aProjectPublishesEveryFieldInOrder()
    {
        WindowOnModel w;
        takeLog(&w.window);
        QSignalSpy starting(&w.window, &TLCollectionDetailsInspector::loadItemStarting);
        const QModelIndex garden = w.model.indexForUID("p1");
        w.window.loadItemFromIndex(garden);
        QCOMPARE(takeLog(&w.window), gardenLoad());
        QCOMPARE(starting.count(), 1);
        // The test runs away from UTC: the local text is another hour.
        QVERIFY(localText(kStart).startsWith(QStringLiteral("2024-03-05 ")));
        // left(19) keeps "2024-03-05 13:30:00" and drops the offset, so this fails if the stored
        // UTC text was passed on unconverted.
        QVERIFY(localText(kStart) != kStart.left(19));
        QCOMPARE(w.window.uid(), QStringLiteral("p1"));
        QCOMPARE(w.window.itemType(), QStringLiteral("P"));
        QCOMPARE(w.window.currentIndex(), garden);
        QVERIFY(!w.window.isLoading());
        // The published context model shows the project's plain links.
        QCOMPARE(w.window.contextType(), QString());
        // The view must hold the very object the window returns, or links ticked in one would not
        // show in the other.
        QCOMPARE(published(&w.window, "contextModel").value<QObject *>(), w.window.contextModel());
        QCOMPARE(linkedSubjects(w.window.contextModel()), QStringList({ "Home", "Work" }));

        // The same project again: every field changes twice all the same.
        w.window.loadItemFromIndex(garden);
        QCOMPARE(takeLog(&w.window), gardenLoad());
    }

    // NULL has no single default: folder type, traffic light, priority and item type become the
    // text 0, the flag, the activity and the dates become empty text, and the protection level
    // becomes the number 0.
    void nullColumnsGiveTheirDefaults()
    {
        WindowOnModel w;
        takeLog(&w.window);
        w.select("p2");
        // Skips the four frame entries and the 12 blanks, then takes 17 entries from position 16:
        // the 12 values and the five role texts. contextModel and the closing entry stay out.
        const QStringList values = takeLog(&w.window).mid(4 + kProjectFields.size(), kProjectFields.size() + 5);
        QCOMPARE(values, QStringList({ "qtInputTitle=string:Bare", "qtInputFolderType=string:0",
                                       "qtInputFolderFlagged=string:", "qtInputTrafficLight=string:0",
                                       "qtInputDTSActivity=string:", "qtInputDTSStart=string:",
                                       "qtInputDTSStartSQLDate=string:", "qtInputDTSDue=string:",
                                       "qtInputDTSDueSQLDate=string:", "qtInputDefaultItemPriority=string:0",
                                       "qtInputDefaultItemType=string:0", "qtInputDefaultItemSecurity=number:0",
                                       "qtInputDefaultContext=string:", "qtInputRACIResponsible=string:",
                                       "qtInputRACIAccountible=string:", "qtInputRACIConsulted=string:",
                                       "qtInputRACIInformed=string:Bob" }));
        // p3 stores an empty start date where p2 has NULL; both must end as empty text.
        w.select("p3");
        QCOMPARE(published(&w.window, "qtInputDTSStart").toString(), QString());
        QCOMPARE(published(&w.window, "qtInputDTSStartSQLDate").toString(), QString());
    }

    void aContextPublishesItsOwnFields()
    {
        WindowOnModel w;
        w.select("p1");
        // Kept to compare the pointer later: loading a context must not replace the list of
        // project links.
        QObject *projectLinks = w.window.contextModel();
        takeLog(&w.window);
        const QModelIndex alice = w.model.indexForUID("c3");
        w.window.loadItemFromIndex(alice);
        // The contact name is the acronym column, not adr_name.
        QCOMPARE(takeLog(&w.window),
                 load("C", "c3",
                      dummies(kContextFields)
                          + QStringList { "qtInputTitle=string:Alice", "qtInputContactName=string:AL",
                                          "qtInputContactEmail=string:alice@example.org",
                                          "qtInputContactPhone=string:+1 555 0100",
                                          "qtInputContactOrganization=string:Acme",
                                          "qtInputContactDivision=string:R&D", "qtInputLocationName=string:HQ",
                                          "qtInputLocationStreet=string:Main St. 1",
                                          "qtInputLocationCity=string:Springfield",
                                          "qtInputLocationZIP=string:12345", "qtInputLocationCountry=string:USA" }));
        QCOMPARE(w.window.uid(), QStringLiteral("c3"));
        QCOMPARE(w.window.currentIndex(), alice);
        // The project's own values and its context model stay as they were.
        QCOMPARE(published(&w.window, "qtInputDTSStartSQLDate").toString(), localText(kStart));
        QCOMPARE(published(&w.window, "qtInputRACIResponsible").toString(), QStringLiteral("Alice"));
        QCOMPARE(w.window.contextModel(), projectLinks);

        // A context without contact values shows empty texts.
        w.select("c1");
        QCOMPARE(published(&w.window, "qtInputContactEmail"), QVariant(QStringLiteral("")));
        QCOMPARE(published(&w.window, "qtInputTitle"), QVariant(QStringLiteral("Work")));
    }

    void otherRowsPublishOnlyTheirTypeAndUid_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("type");
        QTest::newRow("Inbox") << "GLOBAL INBOX" << "F";
        QTest::newRow("Trash") << "GLOBAL DELETED" << "F";
        QTest::newRow("review list") << "INTERNAL REVIEW FLAGGED" << "R";
        QTest::newRow("section") << "INTERNAL PROJECTS" << "I";
    }
    // These rows have no fields in the window. itemType() follows the selection, while uid() and
    // currentIndex() go on naming the last row whose fields were loaded, so the two can differ:
    // after Inbox the type is F and the uid still p1.
    void otherRowsPublishOnlyTheirTypeAndUid()
    {
        QFETCH(QString, uid);
        QFETCH(QString, type);
        WindowOnModel w;
        const QModelIndex garden = w.model.indexForUID("p1");
        w.window.loadItemFromIndex(garden);
        takeLog(&w.window);
        w.select(uid);
        QCOMPARE(takeLog(&w.window), load(type, uid, {}));
        QCOMPARE(w.window.itemType(), type);
        QCOMPARE(w.window.uid(), QStringLiteral("p1"));
        QCOMPARE(w.window.currentIndex(), garden);
        QCOMPARE(published(&w.window, "qtInputTitle").toString(), QStringLiteral("Garden"));
    }

    // The row is deleted in the database only. The tree still lists p2, so selecting it starts a
    // load that finds nothing. No blanks may be published then, or the values of p1 would be wiped
    // while uid() still names p1.
    void aRowThatCannotBeReadKeepsTheFieldsShown()
    {
        WindowOnModel w;
        const QModelIndex garden = w.model.indexForUID("p1");
        w.window.loadItemFromIndex(garden);
        // Makes sure p2 was stored, so that the delete below is what makes it unreadable.
        QVERIFY(TestDatabase::count("tlprojects", "uid=?", { "p2" }) == 1);
        QVERIFY(BWDBHelper::runCommand("delete from tlprojects where uid=?", { "p2" }));
        takeLog(&w.window);
        w.select("p2");
        QCOMPARE(takeLog(&w.window), load("P", "p2", {}));
        QCOMPARE(w.window.uid(), QStringLiteral("p1"));
        QCOMPARE(w.window.currentIndex(), garden);
    }

    // The window starts unshown, so show() is what begins the load. Without a selection the whole
    // frame still runs, with empty type and uid, and itemTypeChanged is emitted once.
    void nothingSelectedYet()
    {
        WindowOnModel w(false);
        QSignalSpy typeChanged(&w.window, &TLCollectionDetailsInspector::itemTypeChanged);
        QSignalSpy activate(&w.window, &TLCollectionDetailsInspector::activateFirstInputOnPanel);
        takeLog(&w.window);
        w.window.show();
        QCOMPARE(takeLog(&w.window), load("", "", {}));
        QCOMPARE(typeChanged.count(), 1);
        QCOMPARE(activate.count(), 1);
        QVERIFY(w.window.uid().isEmpty());
    }

    // Selecting while hidden reads neither row. show() then loads the last selection, p1, once,
    // and c3 leaves no trace in the log.
    void aHiddenWindowReadsOnlyWhenShown()
    {
        WindowOnModel w;
        w.window.hide();
        takeLog(&w.window);
        w.select("c3");
        w.select("p1");
        QCOMPARE(takeLog(&w.window), QStringList());
        QVERIFY(w.window.uid().isEmpty());
        w.window.show();
        QCOMPARE(takeLog(&w.window), gardenLoad());
    }

    // With the echo on, the view answers a published value with a write of its own. During a load
    // such answers must be dropped, or merely showing a row would alter it. Loading p1 and c3
    // covers both tables.
    void callBacksDuringALoadWriteNothing()
    {
        WindowOnModel w;
        w.select("p1");
        setEcho(&w.window, true);
        w.select("p1");
        w.select("c3");
        QCOMPARE(syncLog(), QStringList());
        QCOMPARE(stored("tlprojects", "name", "p1"), QStringLiteral("Garden"));
        QCOMPARE(stored("tlcontexts", "subject", "c3"), QStringLiteral("Alice"));
        // The same answer outside a load is a write: the probe did answer.
        w.select("p1");
        w.window.setWindowTitle(QStringLiteral("Yard"));
        setEcho(&w.window, false);
        QCOMPARE(stored("tlprojects", "name", "p1"), QStringLiteral("echo of qtInputTitle"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
TESSALY_TEST_MAIN(TestTLCollectionDetailsLoading)
#include "tst_tlcollectiondetailsloading.moc"
