/*
 * Drives the context picker against a freshly filled database, once for each backend row. Before
 * every test, init opens the database, stores the fixture and builds an item list for project P; a
 * test then presets a picker with an item and a role and looks at what the view was told, which
 * list the picker holds and which signals came out. Most tests run on a recording probe that logs
 * what the view receives, and the last one clicks through the built QML file. A probe folder has
 * to exist before the picker is constructed, and the probe's log is emptied before the step under
 * test.
 */
#include "ActionModel.h"
#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "ContextModel.h"
#include "ItemFixture.h"
#include "ModelWriteChecks.h"
#include "PickerTestSupport.h"
#include "ProjectFixture.h"
#include "TLContextInspector.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

using namespace PickerTestSupport;

namespace {

// The program's QML folder holds the recording probe as the context
// picker's file.
struct ContextProbeFolder : QuickViewTestSupport::ProbeFolder
{
    ContextProbeFolder()
        : ProbeFolder(QStringLiteral("ContextPickerProbe.qml"), { QStringLiteral("TLContextPicker.qml") })
    {
    }
};

// Home with Garden below it, and Office; the item i1 of project P is
// linked to Office in role "A" and to Home in role "R".
bool buildFixture()
{
    // The chain stops at the first step that fails. Each step names only uids made by earlier
    // ones: Home comes before Garden, which sits below it, and the items and contexts come before
    // the links between them.
    return ProjectFixture::project(QStringLiteral("P"), QStringLiteral("Errands"))
        && ProjectFixture::context(QStringLiteral("h"), QStringLiteral("Home"))
        && ProjectFixture::context(QStringLiteral("g"), QStringLiteral("Garden"), QStringLiteral("h"))
        && ProjectFixture::context(QStringLiteral("o"), QStringLiteral("Office"))
        && ItemFixture::item(QStringLiteral("i0"), { { "tlprojects_uid", "P" }, { "name", "Buy seeds" } })
        && ItemFixture::item(QStringLiteral("i1"), { { "tlprojects_uid", "P" }, { "name", "Call the gardener" } })
        && ItemFixture::link(QStringLiteral("i1"), QStringLiteral("o"), QStringLiteral("A"))
        && ItemFixture::link(QStringLiteral("i1"), QStringLiteral("h"), QStringLiteral("R"));
}

// The subjects of the rows linked in the list's role.
QStringList ticked(const ContextModel *model)
{
    // A null model yields an empty list, because the loop condition tests the pointer before each
    // row. Only top-level rows are walked, which is enough here since the picker's list is flat:
    // Garden is a row of its own, not a child index of Home's.
    QStringList subjects;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(ContextModel::IsSelectedRole).toBool())
            subjects << index.data(ContextModel::SubjectRole).toString();
    }
    return subjects;
}

} // namespace

class TestTLContextInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data makes Qt Test run every test function, with its init and cleanup, once for each
    // backend row added here.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(buildFixture());
        // Tests that set up no probe folder load the real QML files from here, so the folder is
        // set again before every test.
        useBuiltQmlFolder();
        // Built only now because it reads the database opened above. It lists project P, so both
        // i0 and i1 are in it.
        m_items = new ActionModel(BWDBHelper::masterDatabase(), QStringLiteral("P"), 0, QString(), QDateTime(),
                                  QDateTime(), 7, 1, 0, QString(), QString(), 4, 0, this);
        // Watches the item list for the whole test and reports an inconsistent signal or index as
        // a test failure, so changes a picker causes in the list are checked even where a test
        // does not look.
        m_tester = new QAbstractItemModelTester(m_items, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    }
    void cleanup()
    {
        // The tester goes before the list it watches. Both are also children of the test object,
        // but deleting them here stops them from piling up from one run to the next.
        delete m_tester;
        delete m_items;
    }

    void startsWithEmptyValues()
    {
        ContextProbeFolder folder;
        TLContextInspector picker;
        // These are the values the view saw when its file first ran. The list starts as an empty
        // string rather than an object, while contextModel() on the C++ side is null.
        QCOMPARE(takeFirstSeen(&picker), QStringList({ QStringLiteral("contextModel=string:"),
                                                       QStringLiteral("qtInputContext=string:"),
                                                       QStringLiteral("qtInputContextType=string:"),
                                                       QStringLiteral("qtPickerDirection=number:2"),
                                                       QStringLiteral("qtWindowGotFocus=number:0") }));
        QCOMPARE(picker.sizeForPopOver(), QSize(250, 386));
        QVERIFY(!picker.contextModel());
        QVERIFY(!picker.isLoading());
    }

    void aPresetPublishesThenBuildsTheListOfItsRole()
    {
        ContextProbeFolder folder;
        TLContextInspector picker;
        picker.setModel(m_items);
        // Drops the start values from the log, so that the comparison below sees only what the
        // preset sends.
        takeProbeLog(&picker);
        // The order matters. The context goes to a dash and then to an empty string, so the view
        // gets a change even when the same item is preset twice; the role follows, then the call
        // that ends the preset, and only after that the list. It has three rows because all
        // contexts are listed, linked or not.
        const QStringList expected = {
            QStringLiteral("qtInputContext=string:-"),
            QStringLiteral("qtWindowGotFocus=number:0"),
            QStringLiteral("qtInputContext=string:"),
            QStringLiteral("qtInputContextType=string:A"),
            QStringLiteral("onPresetValuesCompleted"),
            QStringLiteral("contextModel=object:3 rows"),
        };
        const QModelIndex row = m_items->indexForUID(QStringLiteral("i1"));
        picker.setSelectedUID(row, QStringLiteral("i1"), QStringLiteral("A"));
        QCOMPARE(takeProbeLog(&picker), expected);
        // A QPointer turns null when its object is destroyed, which is how the release of this
        // list is seen further down.
        QPointer<ContextModel> first = picker.contextModel();
        QAbstractItemModelTester tester(first, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Item i1 is also linked to Home, but in role R, so a list for role A ticks Office alone.
        QCOMPARE(ticked(first), QStringList({ QStringLiteral("Office") }));
        QCOMPARE(picker.contextType(), QStringLiteral("A"));
        QCOMPARE(picker.selectedUID(), QStringLiteral("i1"));
        QCOMPARE(picker.editedIndex(), row);
        QVERIFY(!picker.isLoading());

        // Again for the same item and role: a new list replaces the first,
        // which is released once the view has let go of it.
        picker.setSelectedUID(row, QStringLiteral("i1"), QStringLiteral("A"));
        QCOMPARE(takeProbeLog(&picker), expected);
        QVERIFY(picker.contextModel() != first);
        // No event loop runs in this test, so an object waiting for deferred deletion would stay
        // alive. Sending these events by hand lets the first list go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(ticked(picker.contextModel()), QStringList({ QStringLiteral("Office") }));
    }

    void theViewSwitchesTheRoleItShows()
    {
        ContextProbeFolder folder;
        TLContextInspector picker;
        // An empty role still builds a list, but none of the item's links match it, so nothing is
        // ticked.
        picker.setSelectedUID(m_items->indexForUID(QStringLiteral("i1")), QStringLiteral("i1"), QString());
        QCOMPARE(ticked(picker.contextModel()), QStringList());
        takeProbeLog(&picker);
        picker.setContextModelNeedsRefreshWithType(QStringLiteral("R"));
        // The preset's role stays what the view was told.
        QCOMPARE(takeProbeLog(&picker), QStringList({ QStringLiteral("contextModel=object:3 rows") }));
        // The picker's own role follows the request of the view, so a later refresh or click works
        // with R although qtInputContextType was not published again.
        QCOMPARE(picker.contextType(), QStringLiteral("R"));
        QCOMPARE(ticked(picker.contextModel()), QStringList({ QStringLiteral("Home") }));
    }

    // The view asks for another list while it takes a new one: the list it
    // ends up showing is the picker's, with its role, and stays alive.
    void aViewRefreshingWhileItTakesAListKeepsTheListItShows()
    {
        ContextProbeFolder folder;
        TLContextInspector picker;
        picker.setSelectedUID(m_items->indexForUID(QStringLiteral("i1")), QStringLiteral("i1"), QString());
        // Arms the probe to ask for role R once, from inside its handling of the next list it is
        // given.
        QVERIFY(QMetaObject::invokeMethod(picker.view()->rootObject(), "refreshOnce",
                                          Q_ARG(QVariant, QStringLiteral("R"))));
        // The request for A is still running when the view asks for R, so the two calls nest. The
        // inner one has to win: when the outer one returns it must not put its own list or role
        // back.
        picker.setContextModelNeedsRefreshWithType(QStringLiteral("A"));
        QPointer<ContextModel> shown = picker.contextModel();
        QVERIFY(shown);
        // Compares object identity, since two lists with equal rows would not show whether the
        // view holds the one the picker owns.
        QCOMPARE(picker.view()->published(QStringLiteral("contextModel")).value<QObject *>(), shown.data());
        QCOMPARE(picker.contextType(), QStringLiteral("R"));
        // If the list on show had been marked for deletion by the outer call, it would disappear
        // here and the pointer would turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown);
        QCOMPARE(ticked(shown), QStringList({ QStringLiteral("Home") }));
    }

    void aChangedLinkRepaintsTheEditedRowAndAnnouncesTheContext_data()
    {
        // The announcement is expected once in all three rows; only the repaint depends on the
        // item list. It needs a list set on the picker and an edited row that has survived.
        QTest::addColumn<bool>("withItemModel");
        QTest::addColumn<bool>("reloadFirst");
        QTest::addColumn<int>("repaints");
        QTest::newRow("edited row shown") << true << false << 1;
        QTest::newRow("no item list") << false << false << 0;
        QTest::newRow("row gone with a reload") << true << true << 0;
    }
    void aChangedLinkRepaintsTheEditedRowAndAnnouncesTheContext()
    {
        QFETCH(bool, withItemModel);
        QFETCH(bool, reloadFirst);
        QFETCH(int, repaints);
        ContextProbeFolder folder;
        TLContextInspector picker;
        if (withItemModel)
            picker.setModel(m_items);
        const QModelIndex row = m_items->indexForUID(QStringLiteral("i1"));
        picker.setSelectedUID(row, QStringLiteral("i1"), QStringLiteral("C"));
        // Reloading after the preset takes the edited row away from the picker. It then has
        // nothing to repaint, but the context is still announced.
        if (reloadFirst)
            m_items->reloadItems();
        // Created after the reload, so that signals of the reload itself are not counted as
        // repaints.
        QSignalSpy changed(m_items, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&picker, &TLContextInspector::itemCountForContextUIDChanged);
        // Called directly, with no link written to the database, so a dataChanged seen here comes
        // from the picker's own repaint request.
        picker.contextAssignmentChanged(QStringLiteral("g"));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toString(), QStringLiteral("g"));
        QCOMPARE(changed.count(), repaints);
        if (repaints) {
            // The repaint covers the row from column 0 up to the Duration column, whichever column
            // the preset index was in. The block is skipped without a repaint, as there would be
            // no first signal to read.
            const QModelIndex from = changed.first().at(0).toModelIndex();
            const QModelIndex to = changed.first().at(1).toModelIndex();
            QCOMPARE(from, row.siblingAtColumn(0));
            QCOMPARE(to, row.siblingAtColumn(ItemColumn::Duration));
        }
    }

    void aChangeReportedDuringAPresetStillCounts()
    {
        ContextProbeFolder folder;
        TLContextInspector picker;
        picker.setModel(m_items);
        // From here on the probe answers published values by calling back into the picker, while
        // the preset is still running.
        setProbeEcho(&picker, true);
        QSignalSpy changed(m_items, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&picker, &TLContextInspector::itemCountForContextUIDChanged);
        picker.setSelectedUID(m_items->indexForUID(QStringLiteral("i1")), QStringLiteral("i1"), QStringLiteral("I"));
        // Makes sure the probe really answered the list, as otherwise the counts below would say
        // nothing about calls made during a preset.
        QVERIFY(takeProbeLog(&picker).contains(QStringLiteral("answered contextModel")));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(changed.count(), 1);
    }

    // The real file, worked with the mouse.
    void tickingAContextLinksItInTheShownRole()
    {
        TLContextInspector picker;
        picker.setModel(m_items);
        const QModelIndex row = m_items->indexForUID(QStringLiteral("i1"));
        picker.setSelectedUID(row, QStringLiteral("i1"), QStringLiteral("C"));
        showAndLayOut(&picker);
        QVERIFY(rootItem(&picker));
        // The rows may appear some turns of the event loop after the list is set, so the count is
        // polled. The three are Home, Garden and Office.
        QTRY_COMPARE(findItem(&picker, QStringLiteral("contextList"))->property("count").toInt(), 3);
        QVERIFY(findItem(&picker, QStringLiteral("roleC"))->property("selected").toBool());

        // Garden is shown below Home, indented, and is ticked like any row.
        QQuickItem *home = findItem(&picker, QStringLiteral("contextRow0"));
        QQuickItem *garden = findItem(&picker, QStringLiteral("contextRow1"));
        QVERIFY(home && garden);
        // The indent is inside the row: the rows' first children are compared by their x, not the
        // rows themselves.
        QVERIFY(garden->childItems().first()->x() > home->childItems().first()->x());
        QCOMPARE(garden->property("ticked").toBool(), false);

        QSignalSpy changed(m_items, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&picker, &TLContextInspector::itemCountForContextUIDChanged);
        // The log already holds entries from before the click, so its length is kept and only what
        // comes after it is examined.
        const int logBefore = ModelWriteChecks::syncLog().size();
        QVERIFY(clickItem(&picker, QStringLiteral("contextRow1")));
        QTRY_COMPARE(garden->property("ticked").toBool(), true);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? and contextuid=? and type=?"),
                                     { QStringLiteral("i1"), QStringLiteral("g"), QStringLiteral("C") }),
                 1);
        const QStringList log = ModelWriteChecks::syncLog().mid(logBefore);
        // One click makes one log entry, the insert of the link; no other write is logged with it.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("INSERT tlitemcontext ")), qPrintable(log.first()));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toString(), QStringLiteral("g"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), row.siblingAtColumn(0));
        grabPicker(&picker, QStringLiteral("context-picker-consulted"));

        // The other links of the item stay as they were.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=?"), { QStringLiteral("i1") }), 3);

        // Ticked again: the link goes.
        QVERIFY(clickItem(&picker, QStringLiteral("contextRow1")));
        QTRY_COMPARE(garden->property("ticked").toBool(), false);
        // The role is left out of the condition, so this also shows that Garden is not linked to
        // the item in some other role.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitemcontext"), QStringLiteral("itemuid=? and contextuid=?"),
                                     { QStringLiteral("i1"), QStringLiteral("g") }),
                 0);
        QVERIFY(ModelWriteChecks::syncLog().last().startsWith(QStringLiteral("DELETE tlitemcontext ")));
        // The spy has been counting since before the first click, so two means one announcement
        // for the tick and one for its removal.
        QCOMPARE(counts.count(), 2);

        // The role row asks for the list of another role.
        QVERIFY(clickItem(&picker, QStringLiteral("roleR")));
        QTRY_COMPARE(picker.contextType(), QStringLiteral("R"));
        // The row is looked up again on each try, because a new list brings new row items. The
        // null check comes first since there may be a moment without any.
        QTRY_VERIFY(findItem(&picker, QStringLiteral("contextRow0"))
                    && findItem(&picker, QStringLiteral("contextRow0"))->property("ticked").toBool());
        grabPicker(&picker, QStringLiteral("context-picker-responsible"));
    }

private:
    // Made anew in init and deleted in cleanup, so no test sees the rows or indexes of another.
    ActionModel *m_items = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;
};

TESSALY_TEST_MAIN(TestTLContextInspector)
#include "tst_tlcontextinspector.moc"
