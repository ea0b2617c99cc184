/*
 * Drives the collection details window on its real QML form and checks each edit in three places:
 * the form, the database and the sync log, with the model row where it shows the value. Every test
 * starts from a fresh database with the same rows and runs once per backend. A Form then opens the
 * window on a model, loads an item by its uid, and clicks or types by item name. The cases cover a
 * project, its role links to contexts, a context with contact and location fields, a text too long
 * for the form, and a row that has no form.
 */
#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "DetailsTestSupport.h"
#include "LargeTextEditor.h"
#include "ModelWriteChecks.h"
#include "ProjectFixture.h"
#include "TLCollectionDetailsInspector.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QPlainTextEdit>
#include <QQuickItem>
#include <QWidget>
#include <QRegularExpression>
#include <QTimeZone>

using namespace DetailsTestSupport;
using namespace ProjectFixture;
using namespace ModelWriteChecks;

namespace {

// Builds the rows in an order that respects their references: contexts before their subcontexts,
// links after both ends exist. The && chain stops at the first failure, and init() then fails the
// test. Project p1 starts with a plain link to Work and an "R" link to Alice.
bool fillRows()
{
    return project("p1", "Garden", null(),
                   { { "category", 1 }, { "flagged", 1 }, { "status", 2 }, { "runstatus", 1 },
                     { "start_dt", "2024-03-05 13:30:00 +0000" }, { "task_priority", 3 }, { "task_type", 2 },
                     { "protectionlevel", 4 } })
        && context("c1", "Work") && context("c2", "Desk", "c1") && context("c4", "Bob")
        && context("c3", "Alice", null(),
                   { { "adr_acronym", "AL" }, { "adr_email", "alice@example.org" }, { "adr_phone", "+1 555 0100" },
                     { "adr_company", "Acme" }, { "adr_division", "R&D" }, { "location_name", "HQ" },
                     { "location_street", "Main St. 1" }, { "location_city", "Springfield" },
                     { "location_zip", "12345" }, { "location_country", "USA" } })
        && projectLink("l1", "p1", "c1") && projectLink("l3", "p1", "c3", "R");
}

// The window as the main window shows it, on the real file.
struct Form
{
    // The QML folder has to be chosen before the window is created. Activating the window and
    // focusing its view are needed for the tests that check the active focus or react to losing
    // it.
    Form()
    {
        QuickViewTestSupport::useBuiltQmlFolder();
        window = new TLCollectionDetailsInspector;
        window->setModel(&model);
        window->show();
        window->activateWindow();
        window->view()->setFocus();
    }
    // The body runs before the members are destroyed, so the window goes while the model it uses
    // still exists.
    ~Form() { delete window; }

    QQuickItem *item(const QString &name) const { return findItem(window, name); }
    // False means either hidden or not found, so a negative check alone does not prove that the
    // item exists.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item gives an invalid QVariant, which reads as false or as an empty text.
    QVariant prop(const QString &name, const char *property) const
    {
        QQuickItem *found = item(name);
        return found ? found->property(property) : QVariant();
    }
    // The marker keeps a missing item apart from one whose text is empty.
    QString textOf(const QString &name) const
    {
        return item(name) ? prop(name, "text").toString() : QStringLiteral("<none>");
    }
    bool selected(const QString &name) const { return prop(name, "selected").toBool(); }
    // Renders a frame: positioners place their children only then.
    void settle() const { window->view()->grabFramebuffer(); }
    // Settles first, because the click goes to the item's position and that is only right once the
    // positioners have run.
    bool click(const QString &name) const
    {
        settle();
        return QuickViewTestSupport::clickItem(window->view(), name);
    }
    // Types into a field's input and, unless told otherwise, leaves it with Return.
    bool type(const QString &field, const QString &text, bool pressReturn = true) const
    {
        // The editable part of a field is a separate item named after it, such as "startDateInput"
        // for "startDate".
        QQuickItem *input = item(field + QStringLiteral("Input"));
        if (!input || !input->isVisible())
            return false;
        // The old text is selected and deleted before typing, so an empty text simply leaves the
        // field empty.
        input->forceActiveFocus();
        QTest::keySequence(window->view(), QKeySequence::SelectAll);
        QTest::keyClick(window->view(), Qt::Key_Backspace);
        QTest::keyClicks(window->view(), text);
        if (pressReturn)
            QTest::keyClick(window->view(), Qt::Key_Return);
        // True means that the keys were sent, not that the form accepted the text; callers check
        // the outcome themselves.
        return true;
    }
    QString inputText(const QString &field) const { return textOf(field + QStringLiteral("Input")); }
    QImage grab(const QString &name) const { return QuickViewTestSupport::grabView(window->view(), name); }

    TestedProjectModel model;
    TLCollectionDetailsInspector *window = nullptr;
};

// The fill colour expected on a chosen button, compared with sampled pixels.
const QColor kChosenBlue(109, 149, 224);

} // namespace

class TestTLCollectionDetailsForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: every test function below runs once for each backend row added here.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    // The database is opened afresh for each test, so the tests may all edit p1 or c3 without
    // seeing each other's changes. The warning rule is set here because it lasts for one test
    // function only.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillRows());
        // Any complaint of the file (a binding on a missing name, a bad call) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml")));
    }

    // Walks one project through its whole form: first the values shown, then a click on each group
    // of settings, then the title and the start date by keyboard.
    void aProjectIsShownAndEditedInItsForm()
    {
        Form form;
        form.window->loadItemFromIndex(form.model.indexForUID("p1"));
        QVERIFY(form.shown("projectPanel"));
        QVERIFY(!form.shown("contextPanel"));
        QCOMPARE(form.inputText("projectTitle"), QStringLiteral("Garden"));
        QVERIFY(form.selected("category_1"));
        QVERIFY(form.selected("flagged"));
        QVERIFY(form.selected("status_2"));
        QVERIFY(form.selected("runstatus_1"));
        QVERIFY(form.selected("task_priority_3"));
        QVERIFY(form.selected("task_type_2"));
        QCOMPARE(form.textOf("protectionlevel"), QStringLiteral("Secret"));
        // The field must show the same text that the window publishes to the view, whatever the
        // local zone makes of 13:30 UTC.
        QCOMPARE(form.inputText("startDate"), published(form.window, "qtInputDTSStartSQLDate").toString());
        QCOMPARE(form.inputText("dueDate"), QString());
        QCOMPARE(form.textOf("role_R_linked"), QStringLiteral("Alice"));
        QCOMPARE(form.textOf("role_default_linked"), QStringLiteral("Work"));
        // The title takes the focus of a freshly shown project.
        QVERIFY(form.prop("projectTitleInput", "activeFocus").toBool());

        // Both items must exist before mapToScene is called on them below.
        QVERIFY(form.item("category_0") && form.item("category_1"));
        const QImage image = form.grab("collection-details-project");
        QCOMPARE(image.size(), QSize(560, 435));
        // A point just inside the button's corner, turned into scene coordinates to sample the
        // grabbed image.
        const QPoint folder = form.item("category_1")->mapToScene(QPointF(4, 4)).toPoint();
        QCOMPARE_PIXEL(image, folder.x(), folder.y(), kChosenBlue, 3);
        const QPoint project = form.item("category_0")->mapToScene(QPointF(4, 4)).toPoint();
        QVERIFY(QColor(image.pixel(project)) != kChosenBlue);
        // The header is the light top row, with its line at the bottom.
        QCOMPARE_PIXEL(image, 40, 28, QColor(92, 123, 175), 3);

        // Within a group one value is chosen at a time, so both the new button and the old one are
        // checked.
        QVERIFY(form.click("category_2"));
        QCOMPARE(stored("tlprojects", "category", "p1"), QStringLiteral("2"));
        QVERIFY(form.selected("category_2"));
        QVERIFY(!form.selected("category_1"));
        // This one is a switch and not a choice: clicking it while set stores 0.
        QVERIFY(form.click("flagged"));
        QCOMPARE(stored("tlprojects", "flagged", "p1"), QStringLiteral("0"));
        QVERIFY(!form.selected("flagged"));
        QVERIFY(form.click("status_0"));
        QCOMPARE(stored("tlprojects", "status", "p1"), QStringLiteral("0"));
        QVERIFY(form.click("runstatus_3"));
        QCOMPARE(stored("tlprojects", "runstatus", "p1"), QStringLiteral("3"));
        QVERIFY(form.click("task_priority_0"));
        QCOMPARE(stored("tlprojects", "task_priority", "p1"), QStringLiteral("0"));
        QVERIFY(form.click("task_type_1"));
        QCOMPARE(stored("tlprojects", "task_type", "p1"), QStringLiteral("1"));
        // The arrow moves one level up, from 4 to 5, and the shown name follows.
        QVERIFY(form.click("protectionlevelForward"));
        QCOMPARE(stored("tlprojects", "protectionlevel", "p1"), QStringLiteral("5"));
        QCOMPARE(form.textOf("protectionlevel"), QStringLiteral("Top Secret"));
        // The tree row follows the settings it shows.
        QCOMPARE(form.model.indexForUID("p1").siblingAtColumn(ProjectColumn::Category).data().toString(),
                 QStringLiteral("2"));

        // The apostrophe would end a string early if the name were pasted into the SQL text.
        QVERIFY(form.type("projectTitle", QStringLiteral("Bob's garden")));
        QCOMPARE(stored("tlprojects", "name", "p1"), QStringLiteral("Bob's garden"));
        QCOMPARE(form.model.indexForUID("p1").data().toString(), QStringLiteral("Bob's garden"));

        // A typed local date is stored in UTC; a day that does not exist is refused.
        const int rowsBefore = syncLog().size();
        // The refused date leaves no sync row, and the field is marked invalid until a good date
        // is entered.
        QVERIFY(form.type("startDate", QStringLiteral("2024-02-30 10:00")));
        QCOMPARE(syncLog().size(), rowsBefore);
        QVERIFY(form.prop("startDate", "invalid").toBool());
        QVERIFY(form.type("startDate", QStringLiteral("2024-06-01 09:00")));
        QDateTime local(QDate(2024, 6, 1), QTime(9, 0));
        // At UTC+2 the typed 09:00 is stored as "2024-06-01 07:00:00 +0000".
        QCOMPARE(stored("tlprojects", "start_dt", "p1"),
                 local.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + " +0000");
        QVERIFY(!form.prop("startDate", "invalid").toBool());
        // Typed without seconds, the date comes back with them once it has been accepted.
        QCOMPARE(form.inputText("startDate"), QStringLiteral("2024-06-01 09:00:00"));
        // An emptied date is cleared.
        QVERIFY(form.type("startDate", QString()));
        QCOMPARE(stored("tlprojects", "start_dt", "p1"), QString());
    }

    // Choosing a role decides which links the context list shows and which type of link a click
    // adds or removes.
    void roleLinksAreSwitchedInTheList()
    {
        Form form;
        form.window->loadItemFromIndex(form.model.indexForUID("p1"));
        QVERIFY(form.click("role_R"));
        QCOMPARE(form.window->contextType(), QStringLiteral("R"));
        QVERIFY(form.prop("role_R", "chosen").toBool());
        // The list shows every context, subcontexts below their parent.
        form.settle();
        // The rows are looked up only after a settled frame, and their positions are compared in
        // scene coordinates, so it does not matter how the items are nested.
        QVERIFY(form.item("contextRow_Desk") && form.item("contextRow_Work"));
        QVERIFY(form.item("contextRow_Desk")->mapToScene(QPointF()).y()
                > form.item("contextRow_Work")->mapToScene(QPointF()).y());
        QVERIFY(form.prop("contextRow_Alice", "linked").toBool());
        // Bob had no link, so the click adds one with type "R"; the published names and the role's
        // own line follow at once.
        QVERIFY(form.click("contextRow_Bob"));
        QCOMPARE(TestDatabase::count("tlprojectcontext", "projectuid=? and contextuid=? and type=?", { "p1", "c4", "R" }), 1);
        QCOMPARE(published(form.window, "qtInputRACIResponsible").toString(), QStringLiteral("Alice, Bob"));
        QCOMPARE(form.textOf("role_R_linked"), QStringLiteral("Alice, Bob"));
        QVERIFY(form.prop("contextRow_Bob", "linked").toBool());
        form.grab("collection-details-project-responsible");

        // Switched off again in the plain links.
        QVERIFY(form.click("role_default"));
        // The plain links have the empty type.
        QCOMPARE(form.window->contextType(), QString());
        form.settle();
        QVERIFY(form.prop("contextRow_Work", "linked").toBool());
        // Work is linked already, so here the same kind of click removes the link.
        QVERIFY(form.click("contextRow_Work"));
        QCOMPARE(TestDatabase::count("tlprojectcontext", "projectuid=? and contextuid=?", { "p1", "c1" }), 0);
        QCOMPARE(form.textOf("role_default_linked"), QStringLiteral("none"));
        // The new link's uid is not known beforehand and is read back through c4, which has just
        // this one link. The exact list also shows that choosing a role writes nothing.
        QCOMPARE(syncLog(), QStringList({ "INSERT tlprojectcontext " + TestDatabase::column(
                                              "select uid from tlprojectcontext where contextuid=?", { "c4" }).value(0),
                                          "DELETE tlprojectcontext l1" }));
    }

    // A tick reaches the database only for the project on show: once a
    // fixed list is shown, the list left on the view belongs to no project.
    void ticksNeedTheProjectOnShow()
    {
        Form form;
        form.window->loadItemFromIndex(form.model.indexForUID("p1"));
        QVERIFY(form.click("role_R"));
        // The project panel is hidden now, so no click can reach the list. The function behind a
        // tick is therefore called directly.
        form.window->loadItemFromIndex(form.model.indexForUID("GLOBAL INBOX"));
        const int links = TestDatabase::count("tlprojectcontext");
        // The result of invokeMethod is checked, because a call that never arrived would leave the
        // count unchanged too. Untyped QML functions take their arguments as QVariant.
        QVERIFY(QMetaObject::invokeMethod(form.window->view()->rootObject(), "switchLink", Q_ARG(QVariant, 1)));
        QCOMPARE(TestDatabase::count("tlprojectcontext"), links);
        QCOMPARE(syncLog(), QStringList());
    }

    void aContextIsShownAndEditedInItsForm()
    {
        Form form;
        // The project is loaded first, so the test also covers the change from one panel to the
        // other.
        form.window->loadItemFromIndex(form.model.indexForUID("p1"));
        form.window->loadItemFromIndex(form.model.indexForUID("c3"));
        QVERIFY(form.shown("contextPanel"));
        QVERIFY(!form.shown("projectPanel"));
        QCOMPARE(form.inputText("contextTitle"), QStringLiteral("Alice"));
        QCOMPARE(form.inputText("contactName"), QStringLiteral("AL"));
        QCOMPARE(form.inputText("locationCountry"), QStringLiteral("USA"));
        form.grab("collection-details-context");

        QVERIFY(form.type("contactEmail", QStringLiteral("alice@acme.example")));
        QCOMPARE(stored("tlcontexts", "adr_email", "c3"), QStringLiteral("alice@acme.example"));
        // Carries an apostrophe and a letter outside ASCII through the form to the database and
        // back.
        QVERIFY(form.type("locationStreet", QStringLiteral("Rue de l'Église 3")));
        QCOMPARE(stored("tlcontexts", "location_street", "c3"), QStringLiteral("Rue de l'Église 3"));
        // The new subject reaches the sidebar row too.
        QVERIFY(form.type("contextTitle", QStringLiteral("Alice L.")));
        QCOMPARE(stored("tlcontexts", "subject", "c3"), QStringLiteral("Alice L."));
        QCOMPARE(form.model.indexForUID("c3").data().toString(), QStringLiteral("Alice L."));
        // An edit still open when the user turns to another window is kept.
        QVERIFY(form.type("locationCity", QStringLiteral("Shelbyville"), false));
        QCOMPARE(stored("tlcontexts", "location_city", "c3"), QStringLiteral("Springfield"));
        // Activating a second window takes the focus away from the form. That arrives through the
        // event loop, so the stored value is waited for.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(stored("tlcontexts", "location_city", "c3"), QStringLiteral("Shelbyville"));
        // Leaving a field unchanged writes nothing, and Escape takes an edit back.
        const int rows = syncLog().size();
        // The field is emptied and the same text typed again, so the final text is compared and
        // not the keystrokes.
        QVERIFY(form.type("contactPhone", QStringLiteral("+1 555 0100")));
        QVERIFY(form.type("contactDivision", QStringLiteral("Sales"), false));
        QTest::keyClick(form.window->view(), Qt::Key_Escape);
        QCOMPARE(form.inputText("contactDivision"), QStringLiteral("R&D"));
        // Return after Escape shows that no edit is left pending: the sync log does not grow.
        QTest::keyClick(form.window->view(), Qt::Key_Return);
        QCOMPARE(syncLog().size(), rows);
        QCOMPARE(stored("tlcontexts", "adr_division", "c3"), QStringLiteral("R&D"));
    }

    // A field of a context holding more than the view edits (the server
    // keeps these to a few hundred characters; a SQLite file takes any
    // length): shown shortened, never written from the view, which keeps
    // 32,767 characters of a text; its Edit button opens it whole in a
    // window of its own.
    void longFieldIsEditedInItsOwnWindow()
    {
        QFETCH_GLOBAL(int, backend);
        // Such a long text can't be stored on that backend, so there is nothing to test there.
        if (backend == TestDatabase::PostgreSQL)
            QSKIP("The server keeps a context's fields to a few hundred characters.");
        // 40,000 characters are well past the 32,767 that the view keeps. The string starts
        // uninitialized, so the loop has to set every character; it repeats a to z, with index 26
        // being "a" again.
        QString street(40000, Qt::Uninitialized);
        for (qsizetype i = 0; i < street.size(); ++i)
            street[i] = QChar(u'a' + char16_t(i % 26));
        // Written straight to the database before the window and its model exist, so the form
        // meets the long text when it first loads.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlcontexts set location_street=? where uid=?"),
                                       { street, QStringLiteral("c3") }));
        Form form;
        form.window->loadItemFromIndex(form.model.indexForUID("c3"));
        QVERIFY(form.prop("locationStreet", "shortened").toBool());
        QVERIFY(form.prop("locationStreetInput", "readOnly").toBool());
        QVERIFY(form.inputText("locationStreet").size() < 1000);
        QVERIFY(form.shown("locationStreetEdit"));
        // The Edit button belongs to the shortened field alone; a short neighbour has none.
        QVERIFY(!form.shown("locationCityEdit"));
        form.grab("collection-details-long-field");

        // Into the field and out again: nothing is written.
        const int rows = syncLog().size();
        // Moving the focus in and out is what normally saves a field.
        form.item("locationStreetInput")->forceActiveFocus();
        form.item("locationCityInput")->forceActiveFocus();
        // Calls the window's write path directly. The short text must be refused there as well,
        // not only by the read-only input, or the full street would be lost.
        form.window->ReviewDataChangedForField(QStringLiteral("location_street"), QStringLiteral("cut"));
        QCOMPARE(syncLog().size(), rows);
        QVERIFY(stored("tlcontexts", "location_street", "c3") == street);

        QVERIFY(form.click("locationStreetEdit"));
        // The editor is registered under the item's uid and column. The QPointer turns null when
        // the editor is destroyed, which the last check waits for.
        QPointer<LargeTextEditor> editor = LargeTextEditor::find(QStringLiteral("details/c3/location_street"));
        QVERIFY(editor);
        // The text arrives some time after the window opens, so it must not be read or edited
        // before the load is done.
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLoaded(), 20000);
        QVERIFY(editor->text() == street);
        // Puts the cursor behind the last character, so the "!" is appended and the expected text
        // is the street plus one character.
        editor->textEdit()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->textEdit(), QStringLiteral("!"));
        QVERIFY(editor->save());
        QVERIFY(stored("tlcontexts", "location_street", "c3") == street + QStringLiteral("!"));
        // One save makes one sync row, whatever the length of the text.
        QCOMPARE(syncLog().size(), rows + 1);
        QTRY_VERIFY(editor.isNull());
    }

    void otherRowsShowANotice()
    {
        Form form;
        form.window->loadItemFromIndex(form.model.indexForUID("GLOBAL INBOX"));
        QVERIFY(form.shown("nothingToShow"));
        QVERIFY(!form.shown("projectPanel"));
        QVERIFY(!form.shown("contextPanel"));
        // Closing only hides the window. The object lives on until the Form deletes it, so it can
        // still be asked here.
        QVERIFY(form.click("closeButton"));
        QVERIFY(!form.window->isVisible());
    }
};

TESSALY_TEST_MAIN(TestTLCollectionDetailsForm)
#include "tst_tlcollectiondetailsform.moc"
