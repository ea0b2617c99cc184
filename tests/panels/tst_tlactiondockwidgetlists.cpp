/*
 * Drives a RecordingPanel through list selection, filters, search, sorting, deletion and model
 * replacement, and compares the ItemListRequest entries it collects in requests with the rebuilds
 * expected. Before a test, init() pins the clock and fills a small set of items unless the
 * database in use can be kept; the test then picks or creates a panel, acts on it and reads back
 * both the last request and the tree text. What a request asked for and what the tree shows are
 * checked separately, so a wrong query can be told from a wrong display. The strip setting goes
 * through QSettings, so tests that depend on it store it before they obtain their panel.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWScopeBar.h"
#include "BWSearchField.h"
#include "Clock.h"
#include "DashboardTileSettings.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"
#include "TLProjectDashboardWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimeZone>

#include <functional>

using namespace ActionDockFixture;

namespace {

// These strings are handed to reloadItemsBySelection() in the same place as a project uid such as
// "p", so they have to match the panel's own uids exactly. The first four select a date range and
// leave the panel on kNextSteps; the flagged and everything lists keep their own uid.
const QString kOverdue = QStringLiteral("INTERNAL REVIEW OVERDUE");
const QString kToday = QStringLiteral("INTERNAL REVIEW TODAY");
const QString kThisWeek = QStringLiteral("INTERNAL REVIEW THIS WEEK");
const QString kSomeday = QStringLiteral("INTERNAL REVIEW SOMEDAY");
const QString kFlagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
const QString kEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");

// Gives the database's text form of a full hour in local time. The hour must lie in 0 to 23, since
// QTime is invalid outside that range.
QString stored(const QDate &date, int hour)
{
    return BWHelper::dateTimeToStoredString(QDateTime(date, QTime(hour, 0)));
}

// Plan (p): Alpha (a, an Action linked to Home) with the subtask Charlie
// (c), Bravo (b, an Information, flagged, reviewed today); Garden (g):
// Gamma (m, a Decision, linked to Home); the Inbox: Ivy (i, reviewed
// yesterday), Juniper (j, completed); the Trash: Dora (d).
bool fillItems()
{
    // The dates hang on the pinned clock, so it must be set before this runs. On 16 December 2026
    // Ivy gets 15 December 10:00, which is before today's midnight and so overdue, while Bravo
    // gets 16 December 10:00 and is not. The chain of && stops at the first insert that fails and
    // returns false, which init() turns into a failed test.
    const QDate today = Clock::today();
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::project(QStringLiteral("g"), QStringLiteral("Garden"))
        && ItemFixture::context(QStringLiteral("h"), QStringLiteral("Home"))
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" }, { "task_type", 0 } })
        && ItemFixture::item(QStringLiteral("c"),
                             { { "name", "Charlie" }, { "tlprojects_uid", "p" }, { "super_uid", "a" },
                               { "task_type", 0 } })
        && ItemFixture::item(QStringLiteral("b"),
                             { { "name", "Bravo" }, { "tlprojects_uid", "p" }, { "task_type", 1 }, { "flagged", 1 },
                               { "review_dt", stored(today, 10) } })
        && ItemFixture::item(QStringLiteral("m"), { { "name", "Gamma" }, { "tlprojects_uid", "g" }, { "task_type", 2 } })
        && ItemFixture::item(QStringLiteral("i"),
                             { { "name", "Ivy" }, { "tlprojects_uid", kInbox }, { "task_type", 0 },
                               { "review_dt", stored(today.addDays(-1), 10) } })
        && ItemFixture::item(QStringLiteral("j"),
                             { { "name", "Juniper" }, { "tlprojects_uid", kInbox }, { "task_type", 0 },
                               { "completed_dt", stored(today, 8) } })
        && ItemFixture::item(QStringLiteral("d"), { { "name", "Dora" }, { "tlprojects_uid", "p" }, { "deleted_flag", 1 } })
        && ItemFixture::link(QStringLiteral("a"), QStringLiteral("h"), QString())
        && ItemFixture::link(QStringLiteral("m"), QStringLiteral("h"), QString());
}

// Value 0 means no date strip, 1 the short layout and 2 the long one. The value stays in the
// settings after a test ends, so a test that relies on a layout has to set it itself.
void setReviewTimeSelection(int value)
{
    QSettings().setValue(QStringLiteral("reviewTimeSelection"), value);
}

// The point is in the widget's own coordinates. Press and release go to the same spot, so the
// widget sees a complete click.
void pressOn(QWidget *widget, const QPoint &at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Lays the scope bar out and presses one of its labels.
void pressScope(BWScopeBar *bar, int scope)
{
    // Rendering with grab() comes first because the label rectangles are read right after it and
    // must belong to the current layout. The index goes to QList::at(), so it has to be an
    // existing scope.
    bar->grab();
    pressOn(bar, bar->scopeRects().at(scope).center());
}

// Works like pressScope() for the filter labels. Callers often take the index from
// indexOfFilterKey(), which gives -1 for a key that is not offered; such a value must not reach
// QList::at().
void pressFilter(BWScopeBar *bar, int filter)
{
    bar->grab();
    pressOn(bar, bar->filterRects().at(filter).center());
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the table of the same name with
// _data at the end. The panel pointer belongs to the running test: table rows borrow a panel from
// shared, the other tests create one with new, and cleanup() takes back both kinds.
class TestTLActionDockWidgetLists : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;
    // The list table's rows share a panel per strip setting.
    SharedRows shared;

    // These accessors look the part up in the current panel on each call, so no pointer is carried
    // over to another test's panel. They dereference panel, which must be set by then.
    BWSearchField *search() const { return part<BWSearchField>(*panel, "searchField"); }
    BWScopeBar *scope() const { return part<BWScopeBar>(*panel, "scopeBar"); }
    BWDateSegmentControl *strip() const { return part<BWDateSegmentControl>(*panel, "dateStrip"); }
    BWActionBarButton *button(const char *name) const { return part<BWActionBarButton>(*panel, name); }
    // Returns the lowest selected segment, or -1 when none is selected or the strip has no
    // segments. It asks for the selection alone, so it also works while the strip is hidden.
    int selectedSegment() const
    {
        for (int s = 0; s < strip()->count(); ++s) {
            if (strip()->isSegmentSelected(s))
                return s;
        }
        return -1;
    }

private Q_SLOTS:
    // Rows added here are global data: Qt Test repeats the tests for each of them, and init()
    // fetches the current row's backend.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        // A Wednesday afternoon.
        Clock::pin(QDateTime(QDate(2026, 12, 16), QTime(14, 37)));
        // The three named tests change what a panel lists but write no items, so their rows can go
        // on with a database that is already filled. The clock is pinned above this early return
        // because cleanup() unpins it after each row, including those that keep the database.
        if (shared.keepDatabase(backend, { "selectingAListSetsTheBarsAndRebuildsOnce", "kindFilterMasks",
                                           "protectionLevelSetsTheLock" }))
            return;
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
    }
    // The panel goes first, then the models it had replaced, and the clock is unpinned last, so
    // the fixed time still holds while they are let go. Panels held by shared can outlive a single
    // row; cleanupTestCase() resets them once at the end.
    void cleanup()
    {
        shared.release(panel);
        releaseReplacedModels();
        Clock::unpin();
    }
    void cleanupTestCase() { shared.reset(); }

    // Crosses 13 lists with the 3 strip settings, giving 39 rows. Expected values are strings of
    // digits, so a mismatch shows at once which bar or flag differs.
    void selectingAListSetsTheBarsAndRebuildsOnce_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("isContext");
        QTest::addColumn<QString>("bars"); // filter, reschedule, completed, trash, strip: 1 shown
        QTest::addColumn<QString>("flags"); // completed, structure, share
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("rebuilds");
        QTest::addColumn<QString>("uidAfter");

        // One list's expectations, independent of the strip setting except for the two segment
        // numbers. Both are -1 for a list without a date range. The bars text has four digits
        // here; the fifth, for the strip, is added in the loop below.
        struct Row
        {
            QString uid;
            int isContext;
            const char *bars;
            const char *flags;
            int page;
            int shortSegment;
            int longSegment;
            QString after;
        };
        const QList<Row> rows {
            { kInbox, 0, "1100", "111", 0, -1, -1, kInbox },
            { kCompleted, 0, "1010", "001", 0, -1, -1, kCompleted },
            { kTrash, 0, "1001", "001", 0, -1, -1, kTrash },
            { kDashboard, 0, "0000", "000", 1, -1, -1, kDashboard },
            { kNextSteps, 0, "1100", "101", 0, 4, 6, kNextSteps },
            { kOverdue, 0, "1100", "111", 0, 3, 3, kNextSteps },
            { kToday, 0, "1100", "111", 0, 5, 6, kNextSteps },
            { kThisWeek, 0, "1100", "111", 0, 2, 2, kNextSteps },
            { kSomeday, 0, "1100", "111", 0, 7, 11, kNextSteps },
            { kFlagged, 0, "1100", "101", 0, -1, -1, kFlagged },
            { kEverything, 0, "1100", "101", 0, -1, -1, kEverything },
            { QStringLiteral("p"), 0, "1100", "111", 0, -1, -1, QStringLiteral("p") },
            { QStringLiteral("h"), 1, "1100", "101", 0, -1, -1, QStringLiteral("h") },
        };
        // The setting is the outer loop, so rows that use the same shared panel follow one
        // another.
        for (int setting : { 0, 1, 2 }) {
            for (const Row &row : rows) {
                const bool review = row.shortSegment >= 0;
                // Without a strip the review lists select nothing, but
                // still rebuild with their range.
                const int segment = setting == 0 ? -1 : setting == 1 ? row.shortSegment : row.longSegment;
                // The strip shows for review lists when the setting is not 0. Someday with setting
                // 2 becomes "1100" plus "1", so "11001" with segment 11; with setting 0 it is
                // "11000" and segment -1.
                const QString bars = QLatin1String(row.bars) + (review && setting != 0 ? u'1' : u'0');
                QTest::addRow("%d %s", setting, qPrintable(row.uid))
                    << setting << row.uid << row.isContext << bars << QString::fromLatin1(row.flags) << row.page
                    << segment << 1 << row.after;
            }
        }
    }

    void selectingAListSetsTheBarsAndRebuildsOnce()
    {
        QFETCH(int, setting);
        QFETCH(QString, uid);
        QFETCH(int, isContext);
        // The setting is stored before the panel is fetched, so a panel built at this point finds
        // the layout it is meant for.
        setReviewTimeSelection(setting);
        panel = shared.panel(setting);
        QVERIFY(show(panel));
        // The spies start after show(), so they count what the reload emits and nothing earlier.
        // One signal per flag is expected even if the value stays the same: Trash follows
        // Completed on a shared panel and both have the flags "001".
        QSignalSpy completedFlag(panel, &TLActionDockWidget::filterCompletedMenuStatusChanged);
        QSignalSpy structureFlag(panel, &TLActionDockWidget::filterTaskStructureMenuStatusChanged);
        QSignalSpy shareFlag(panel, &TLActionDockWidget::filterShareMenuStatusChanged);

        // The third argument arrives in the request as listMode, the fourth as kindMask and the
        // fifth as sortOrder. The second is 5 here and 0 in the other tests, and none of the
        // checks below depend on it.
        panel->reloadItemsBySelection(uid, 5, isContext, 0, 0);

        // The names are in the order of the digits in the bars column; changing one order means
        // changing the other.
        QString bars;
        for (const char *name : { "filterBar", "rescheduleBar", "completedBar", "trashBar", "dateStrip" })
            bars += shown(*panel, name) ? u'1' : u'0';
        QTEST(bars, "bars");
        // The same three digits serve twice: as the flag values the panel reports and, one by one,
        // as the enabled state of the matching buttons.
        const QString flags = QString::number(int(panel->filterCompletedMenuStatus()))
            + QString::number(int(panel->filterTaskStructureMenuStatus()))
            + QString::number(int(panel->filterShareMenuStatus()));
        QTEST(flags, "flags");
        QCOMPARE(completedFlag.count(), 1);
        QCOMPARE(structureFlag.count(), 1);
        QCOMPARE(shareFlag.count(), 1);
        QCOMPARE(button("showCompletedButton")->isEnabled(), flags.at(0) == u'1');
        QCOMPARE(button("showStructureButton")->isEnabled(), flags.at(1) == u'1');
        QCOMPARE(button("shareButton")->isEnabled(), flags.at(2) == u'1');
        QTEST(part<QStackedWidget>(*panel, "stack")->currentIndex(), "page");
        QTEST(selectedSegment(), "segment");
        // The panel may have served earlier rows, so this count also relies on its request list
        // being empty when the row starts. The checks on requests.first() below depend on it too.
        QTEST(int(panel->requests.size()), "rebuilds");
        QTEST(panel->currentListUID(), "uidAfter");

        // The one rebuild ran under the requested uid, with the range of
        // the review list's segment (from the long strip's table when the
        // strip is off).
        const ItemListRequest &request = panel->requests.first();
        QCOMPARE(request.listUID, uid);
        QCOMPARE(request.listMode, isContext);
        QCOMPARE(request.kindMask, 0);
        QCOMPARE(request.completion, 1);
        QCOMPARE(request.flat, 0);
        QCOMPARE(request.searchText, QString());
        QCOMPARE(request.projectFilterUID, QString());
        QCOMPARE(request.contextFilterUID, QString());
        QCOMPARE(request.protectionLevel, 0);
        // Both ends start as null QDateTime values, and that is what lists without a date range
        // must send. A review list fills in one or both.
        QDateTime from, to;
        const QDate today = Clock::today();
        // Today runs from 00:00 to 23:59. Next Steps has the same range with settings 0 and 2,
        // where it stands on segment 6 of the long table just as Today does. In the short layout
        // it stands on segment 4 instead, whose end lies in the year 4000.
        if (uid == kNextSteps || uid == kToday) {
            from = QDateTime(today, QTime(0, 0));
            to = QDateTime(today, QTime(23, 59));
            if (uid == kNextSteps && setting == 1)
                to = QDateTime(QDate(4000, 12, 31), QTime(0, 0)); // Upcoming
        } else if (uid == kOverdue) {
            // Overdue has no lower end: from stays null and the range stops at today's midnight.
            to = QDateTime(today, QTime(0, 0));
        } else if (uid == kThisWeek) {
            // The pinned day is a Wednesday, so the range starts on the Sunday before, 13
            // December, and runs to the end of the Sunday after, 20 December.
            from = QDateTime(QDate(2026, 12, 13), QTime(0, 0));
            to = QDateTime(QDate(2026, 12, 20), QTime(23, 59));
        } else if (uid == kSomeday) {
            // Someday begins where the month ahead ends: 16 December plus one month is 16 January
            // 2027, at 23:59.
            from = QDateTime(QDate(2027, 1, 16), QTime(23, 59));
            to = QDateTime(QDate(9999, 12, 31), QTime(0, 0));
        }
        QCOMPARE(request.from, from);
        QCOMPARE(request.to, to);
        // The tree still carries the uid that was asked for, although currentListUID() already
        // gives kNextSteps for the date lists. The two agree again at the next rebuild, as
        // laterRebuildsListTheNextStepsOfTheRange() shows.
        QCOMPARE(panel->actionTree()->currentProjectUID(), uid);
    }

    // The segments are created with the panel, so switching the setting to 0 afterwards hides the
    // strip but leaves its eight segments, 0 to 7. The segment number now comes from the long
    // table: Overdue's 3 exists in the strip and gets selected, Someday's 11 does not and leaves
    // no selection. The date range must be right in both cases.
    void withoutStripALaterStripKeepsTheRangeTable()
    {
        // The strip was filled while it was on, with the short layout.
        setReviewTimeSelection(1);
        panel = new RecordingPanel;
        QCOMPARE(strip()->count(), 8);
        setReviewTimeSelection(0);

        // Overdue is segment 3 in both layouts: selected quietly.
        panel->reloadItemsBySelection(kOverdue, 0, 0, 0, 0);
        QCOMPARE(selectedSegment(), 3);
        QCOMPARE(panel->requests.size(), 1);
        QCOMPARE(panel->requests.last().to, QDateTime(Clock::today(), QTime(0, 0)));
        // Someday's segment 11 is not in the short strip: the range all the same.
        panel->reloadItemsBySelection(kSomeday, 0, 0, 0, 0);
        QCOMPARE(selectedSegment(), -1);
        QCOMPARE(panel->requests.size(), 2);
        QCOMPARE(panel->requests.last().listUID, kSomeday);
        QCOMPARE(panel->requests.last().to, QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
        QVERIFY(!shown(*panel, "dateStrip"));
    }

    // A date list's own uid serves for its first rebuild. After that the panel asks for kNextSteps
    // and keeps the range, so toggling completed items must not lose the limit at today's
    // midnight. Ivy, reviewed on the 15th, is the one open item within it.
    void laterRebuildsListTheNextStepsOfTheRange()
    {
        setReviewTimeSelection(1);
        panel = new RecordingPanel;
        panel->reloadItemsBySelection(kOverdue, 0, 0, 0, 0);
        QCOMPARE(selectedSegment(), 3);
        QCOMPARE(ItemFixture::treeText(*panel->itemModel()), QStringLiteral("i"));
        panel->updateCompletedByMenuSelection(true);
        QCOMPARE(panel->requests.size(), 2);
        // The reference points into the request list, which the next rebuild appends to and may
        // reallocate. It must not be used after the reload further down.
        const ItemListRequest &request = panel->requests.last();
        QCOMPARE(request.listUID, kNextSteps);
        QCOMPARE(request.completion, 3);
        QVERIFY(request.from.isNull());
        QCOMPARE(request.to, QDateTime(Clock::today(), QTime(0, 0)));
        QCOMPARE(panel->actionTree()->currentProjectUID(), kNextSteps);

        // A project rebuilds exactly once, with no range.
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        QCOMPARE(panel->requests.size(), 3);
        QVERIFY(panel->requests.last().from.isNull());
        QVERIFY(panel->requests.last().to.isNull());
        QCOMPARE(selectedSegment(), -1);
    }

    // The dashboard goes through the same rebuild as a list, so one request is recorded although
    // the tree is hidden. Its tiles are created by the selection, which is why the tile list must
    // be empty before it.
    void dashboardRebuildsOnceAndShowsItsPage()
    {
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        TLProjectDashboardWidget *dashboard = panel->dashboard();
        QVERIFY(dashboard->tileList().isEmpty());
        panel->reloadItemsBySelection(kDashboard, 0, 0, 0, 0);
        QCOMPARE(panel->requests.size(), 1);
        // The tiles of the stored list (the defaults here), in place.
        QCOMPARE(dashboard->tileUidList(), DashboardTileSettings::defaultTiles());
        const QList<TLProjectDashboardTile *> tiles = dashboard->tileList();
        QCOMPARE(tiles.size(), DashboardTileSettings::defaultTiles().size());
        // Being in the list is not enough: a tile must also sit inside the dashboard's widget
        // tree. Visibility is awaited with QTRY_VERIFY, which runs the event loop, and it can come
        // true only because the panel itself was shown.
        for (TLProjectDashboardTile *tile : tiles) {
            QVERIFY(dashboard->isAncestorOf(tile));
            QTRY_VERIFY(tile->isVisible());
        }
        QVERIFY(dashboard->isVisible());
        QVERIFY(!panel->actionTree()->isVisible());
    }

    // Each kind has one bit, 1 shifted by its task_type: Action 1, Information 2, Decision 4.
    // Information and decisions give 2 + 4 = 6. Mask 0 does not filter at all. In the tree text
    // children stand in parentheses after their parent, and the last row lists Bravo alone because
    // the one Decision, Gamma, belongs to Garden.
    void kindFilterMasks_data()
    {
        QTest::addColumn<bool>("action");
        QTest::addColumn<bool>("information");
        QTest::addColumn<bool>("decision");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("tree");
        QTest::newRow("none: every kind") << false << false << false << 0 << "b,a(c)";
        QTest::newRow("all") << true << true << true << 7 << "b,a(c)";
        QTest::newRow("actions") << true << false << false << 1 << "a(c)";
        QTest::newRow("information and decisions") << false << true << true << 6 << "b";
    }

    void kindFilterMasks()
    {
        QFETCH(bool, action);
        QFETCH(bool, information);
        QFETCH(bool, decision);
        panel = shared.panel();
        // Starting from mask 3 shows that the menu replaces the mask and does not add to it: the
        // row without any kind has to bring it from 3 to 0.
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 3, 0);
        QCOMPARE(panel->requests.last().kindMask, 3);
        panel->updateAIDByMenuSelection(action, information, decision);
        QCOMPARE(panel->requests.size(), 2);
        QTEST(panel->requests.last().kindMask, "mask");
        QTEST(shownTree(*panel), "tree");
        // A new list starts from the mask it is given.
        panel->reloadItemsBySelection(kInbox, 0, 0, 0, 0);
        QCOMPARE(panel->requests.last().kindMask, 0);
    }

    // A button's text and icon name what the next press would do, not the present state, while the
    // update methods take the state that is wanted. Completion 1 lists open items and 3 adds the
    // completed ones, so the Inbox goes from "i" to "i,j". With flat set to 1 Charlie becomes a
    // row of its own, turning "b,a(c)" into "b,a,c".
    void completedAndStructureTogglesNameTheNextChange()
    {
        panel = new RecordingPanel;
        panel->reloadItemsBySelection(kInbox, 0, 0, 0, 0);
        BWActionBarButton *completed = button("showCompletedButton");
        BWActionBarButton *structure = button("showStructureButton");
        // Open items only, subtasks as a tree.
        QCOMPARE(completed->text(), QStringLiteral("Show Completed"));
        QVERIFY(showsPixmap(completed, QStringLiteral(":icons2/actionBarIconCheckboxOn21px.png")));
        QCOMPARE(structure->text(), QStringLiteral("Hide Structure"));
        QVERIFY(showsPixmap(structure, QStringLiteral(":icons2/actionBarIconStructureOff21px.png")));
        QCOMPARE(shownTree(*panel), QStringLiteral("i"));

        panel->updateCompletedByMenuSelection(true);
        QCOMPARE(panel->requests.last().completion, 3);
        QCOMPARE(completed->text(), QStringLiteral("Hide Completed"));
        QVERIFY(showsPixmap(completed, QStringLiteral(":icons2/actionBarIconCheckboxOff21px.png")));
        QCOMPARE(shownTree(*panel), QStringLiteral("i,j"));

        panel->updateTaskStructureByMenuSelection(false);
        QCOMPARE(panel->requests.last().flat, 1);
        QCOMPARE(structure->text(), QStringLiteral("Show Structure"));
        QVERIFY(showsPixmap(structure, QStringLiteral(":icons2/actionBarIconStructureOn21px.png")));

        // Both outlive a change of list.
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        QCOMPARE(panel->requests.last().completion, 3);
        QCOMPARE(panel->requests.last().flat, 1);
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a,c"));
        panel->updateCompletedByMenuSelection(false);
        panel->updateTaskStructureByMenuSelection(true);
        QCOMPARE(panel->requests.last().completion, 1);
        QCOMPARE(panel->requests.last().flat, 0);
        QCOMPARE(completed->text(), QStringLiteral("Show Completed"));
        QCOMPARE(structure->text(), QStringLiteral("Hide Structure"));
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a(c)"));

        // In the Completed list both toggles are off.
        panel->reloadItemsBySelection(kCompleted, 0, 0, 0, 0);
        QVERIFY(!completed->isEnabled());
        QVERIFY(!structure->isEnabled());
        QVERIFY(button("shareButton")->isEnabled());
    }

    // The fifth argument of the reload sets the order to start from, so setting 2 again is no
    // change and costs no rebuild, while 4 causes one.
    void sortOrderRebuildsOnlyOnChange()
    {
        panel = new RecordingPanel;
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 2);
        QCOMPARE(panel->requests.size(), 1);
        QCOMPARE(panel->requests.last().sortOrder, 2);
        panel->setItemSortOrder(2);
        QCOMPARE(panel->requests.size(), 1);
        panel->setItemSortOrder(4);
        QCOMPARE(panel->requests.size(), 2);
        QCOMPARE(panel->requests.last().sortOrder, 4);
    }

    // The lock column holds the icon expected after the change. Level 7 has no icon of its own, so
    // its row expects the level 1 icon that the test sets beforehand.
    void protectionLevelSetsTheLock_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<QString>("lock");
        QTest::newRow("3") << 3 << true << ":icons2/actionBarIconLockL3_21px.png";
        QTest::newRow("5 quietly") << 5 << false << ":icons2/actionBarIconLockL5_21px.png";
        QTest::newRow("universal") << 99 << true << ":icons2/actionBarIconLockL99_21px.png";
        QTest::newRow("7 keeps the lock") << 7 << false << ":icons2/actionBarIconLockL1_21px.png";
        QTest::newRow("back to 0") << 0 << true << ":icons2/actionBarIconLockL0_21px.png";
    }

    void protectionLevelSetsTheLock()
    {
        QFETCH(int, level);
        QFETCH(bool, reload);
        QFETCH(QString, lock);
        panel = shared.panel();
        // Rows share a panel, so the level left by the row before is first replaced by 1 without a
        // rebuild. That gives each row the same lock and an empty request list to start from.
        panel->setProtectionLevel(1, false);
        QVERIFY(panel->requests.isEmpty());
        panel->setProtectionLevel(level, reload);
        QVERIFY(showsPixmap(button("authorizeButton"), lock));
        QCOMPARE(panel->requests.size(), reload ? 1 : 0);
        // The level reaches the next model in any case.
        panel->reloadWithFilterApplied();
        QCOMPARE(panel->requests.last().protectionLevel, level);
    }

    void searchRebuildsAtEveryKeystroke()
    {
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        // Dropping the request of the reload lets the counts below start at zero: three keys give
        // three requests, with "a", "al" and "alp", and Return repeats the last one as the fourth.
        panel->requests.clear();
        search()->setFocus();
        QTest::keyClicks(search(), QStringLiteral("alp"));
        QCOMPARE(panel->requests.size(), 3);
        QCOMPARE(panel->requests.at(0).searchText, QStringLiteral("a"));
        QCOMPARE(panel->requests.at(2).searchText, QStringLiteral("alp"));
        QTest::keyClick(search(), Qt::Key_Return);
        QCOMPARE(panel->requests.size(), 4);
        QCOMPARE(panel->requests.last().searchText, QStringLiteral("alp"));
        QCOMPARE(shownTree(*panel), QStringLiteral("a"));

        // The clear button empties the field (one rebuild) and rebuilds again.
        QVERIFY(QMetaObject::invokeMethod(search(), "clearClicked"));
        QCOMPARE(search()->text(), QString());
        QCOMPARE(panel->requests.size(), 6);
        QCOMPARE(panel->requests.last().searchText, QString());
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a(c)"));

        // Switching lists the main window clears it first without a reload.
        QTest::keyClicks(search(), QStringLiteral("g"));
        QCOMPARE(panel->requests.size(), 7);
        panel->resetSearch(false);
        QCOMPARE(panel->requests.size(), 8); // through the text change alone
        // The field is already empty, so its text does not change, and false asks for no reload of
        // its own. The count has to stay at 8.
        panel->resetSearch(false);
        QCOMPARE(panel->requests.size(), 8);
    }

    void scopeFiltersNarrowTheListUntilTheNextFullRebuild()
    {
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kEverything, 0, 0, 0, 0);
        const QString all = shownTree(*panel);
        // The entries are counted by commas, which works because this list has no nesting and
        // Charlie stands as a separate row. The five are Alpha, Bravo, Charlie, Ivy and Gamma;
        // Juniper is completed and Dora is deleted.
        QCOMPARE(all.split(u',').size(), 5);
        QCOMPARE(scope()->selectedFilterSegment(), 0);
        QCOMPARE(scope()->indexOfFilterKey(QStringLiteral("INTERNAL DISPLAY ALL")), 0);
        QVERIFY(scope()->indexOfFilterKey(QStringLiteral("p")) > 0);
        QVERIFY(scope()->indexOfFilterKey(QStringLiteral("g")) > 0);
        QVERIFY(scope()->indexOfFilterKey(kInbox) > 0);
        // Home is a context, so it is not on offer while the bar is in its first scope, which
        // lists projects.
        QCOMPARE(scope()->indexOfFilterKey(QStringLiteral("h")), -1);

        // Picking Garden keeps it for this one rebuild.
        pressFilter(scope(), scope()->indexOfFilterKey(QStringLiteral("g")));
        QCOMPARE(panel->requests.last().projectFilterUID, QStringLiteral("g"));
        QCOMPARE(panel->requests.last().contextFilterUID, QString());
        QCOMPARE(shownTree(*panel), QStringLiteral("m"));
        QCOMPARE(scope()->selectedFilterKey(), QStringLiteral("g"));

        // A search is a full rebuild: back to "All".
        QTest::keyClicks(search(), QStringLiteral("a"));
        QCOMPARE(panel->requests.last().projectFilterUID, QString());
        QCOMPARE(scope()->selectedFilterSegment(), 0);
        QVERIFY(shownTree(*panel).split(u',').size() > 1);
        panel->resetSearch(true);

        // The Contexts scope offers "None" and the contexts of the shown items.
        pressScope(scope(), 1);
        QCOMPARE(scope()->selectedScopeSegment(), 1);
        QCOMPARE(scope()->indexOfFilterKey(QStringLiteral("INTERNAL DISPLAY NONE")), 1);
        QCOMPARE(scope()->indexOfFilterKey(QStringLiteral("h")), 2);
        pressFilter(scope(), 1);
        QCOMPARE(panel->requests.last().contextFilterUID, QStringLiteral("INTERNAL DISPLAY NONE"));
        QCOMPARE(panel->requests.last().projectFilterUID, QString());
        // Bravo, Charlie and Ivy have no context; Charlie does not take over the one of its parent
        // Alpha. The uids are single letters, so looking for the character is enough to show that
        // Alpha is gone.
        QCOMPARE(shownTree(*panel).split(u',').size(), 3);
        QVERIFY(!shownTree(*panel).contains(u'a'));
        pressFilter(scope(), 2);
        QCOMPARE(panel->requests.last().contextFilterUID, QStringLiteral("h"));
        QCOMPARE(shownTree(*panel), QStringLiteral("a,m"));
    }

    // Bravo belongs to Plan, the list on display, so deleting and restoring it rebuild the list
    // once each. Restoring clears the flag to null instead of writing 0. The count signal carries
    // the item's uid as its first argument.
    void deletionByUidRebuildsOnlyTheItemsOwnList()
    {
        panel = new RecordingPanel;
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        QSignalSpy counts(panel, &TLActionDockWidget::itemCountInListChanged);
        panel->deleteItemWithUID(QStringLiteral("b"));
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("deleted_flag")), QStringLiteral("1"));
        QCOMPARE(panel->requests.size(), 2);
        QCOMPARE(shownTree(*panel), QStringLiteral("a(c)"));
        panel->undoDeleteItemWithUID(QStringLiteral("b"));
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("deleted_flag")), QStringLiteral("<null>"));
        QCOMPARE(panel->requests.size(), 3);
        QCOMPARE(shownTree(*panel), QStringLiteral("b,a(c)"));
        QCOMPARE(counts.count(), 2);
        QCOMPARE(counts.at(1).first().toString(), QStringLiteral("b"));

        // A review list is not rebuilt.
        panel->reloadItemsBySelection(kFlagged, 0, 0, 0, 0);
        // Deleting from the flagged list still writes to the database and emits the count signal,
        // which therefore reaches 4, but the list stays as it was and goes on showing Bravo.
        const int rebuilds = panel->requests.size();
        panel->deleteItemWithUID(QStringLiteral("b"));
        QCOMPARE(panel->requests.size(), rebuilds);
        QCOMPARE(shownTree(*panel), QStringLiteral("b"));
        panel->undoDeleteItemWithUID(QStringLiteral("b"));
        QCOMPARE(counts.count(), 4);
    }

    void replacedModelsAreReleasedAndOpenEditsKept()
    {
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        // QPointer turns null when its object is destroyed, so it can tell whether a model is
        // still alive. This one is the model the tree had before the first rebuild; it is not
        // among the three that the panel records afterwards.
        QPointer<QAbstractItemModel> first = panel->actionTree()->model();
        panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0);
        panel->updateCompletedByMenuSelection(true);
        panel->updateCompletedByMenuSelection(false);
        QCOMPARE(panel->models.size(), 3);
        // Nothing goes while a receiver of the old model may still run.
        QVERIFY(first);
        QVERIFY(panel->models.at(0));
        releaseReplacedModels();
        QVERIFY(!first);
        QVERIFY(!panel->models.at(0));
        QVERIFY(!panel->models.at(1));
        QCOMPARE(panel->actionTree()->model(), panel->models.at(2).data());
        QCOMPARE(panel->itemModel(), panel->models.at(2).data());

        // A title being edited is written before the model is replaced.
        TLActionTreeWidget *tree = panel->actionTree();
        // The index belongs to the present model and ends with it, so the title is looked up anew
        // by uid after the rebuild below.
        const QModelIndex bravo = panel->itemModel()->indexForUID(QStringLiteral("b"));
        tree->edit(bravo);
        auto *title = tree->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
        QVERIFY(title);
        // The text is set without committing the editor, so the rebuild itself must save it.
        // Finding the new title in the new model also proves the order: a model filled before the
        // save would still say "Bravo".
        title->setText(QStringLiteral("Bravo two"));
        panel->updateCompletedByMenuSelection(true);
        QCOMPARE(ItemFixture::stored(QStringLiteral("b"), QStringLiteral("name")), QStringLiteral("Bravo two"));
        releaseReplacedModels();
        QCOMPARE(panel->itemModel()->indexForUID(QStringLiteral("b")).data().toString(), QStringLiteral("Bravo two"));
        panel->grab();
    }

    // Repeats a mixed round of user actions until 200 rebuilds have been recorded, to show that
    // replaced models do not pile up and that the tree ends on the newest one.
    void twoHundredRebuildsInARow()
    {
        setReviewTimeSelection(2);
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        TLActionTreeWidget *tree = panel->actionTree();
        // The lambdas capture by reference and read tree->model() when they run, because earlier
        // steps have replaced the model by then. The sort order and protection level come from the
        // request count, modulo 5 and 6, so they can vary from round to round.
        const QList<std::function<void()>> steps {
            [&] { panel->reloadItemsBySelection(QStringLiteral("p"), 0, 0, 0, 0); },
            [&] { tree->setCurrentIndex(tree->model()->index(0, 0)); },
            [&] { QTest::keyClicks(search(), QStringLiteral("a")); },
            [&] { QTest::keyClick(search(), Qt::Key_Backspace); },
            [&] { panel->updateCompletedByMenuSelection(true); },
            [&] { panel->reloadItemsBySelection(kNextSteps, 0, 0, 0, 0); },
            [&] { clickSegment(strip(), 1); },
            [&] { clickSegment(strip(), 1); },
            [&] { panel->updateTaskStructureByMenuSelection(false); },
            [&] { panel->reloadItemsBySelection(kOverdue, 0, 0, 0, 0); },
            [&] { pressScope(scope(), 1); },
            [&] { pressFilter(scope(), 1); },
            [&] { pressScope(scope(), 0); },
            [&] { panel->updateAIDByMenuSelection(true, false, true); },
            [&] { panel->setItemSortOrder(int(panel->requests.size() % 5)); },
            [&] { panel->reloadItemsBySelection(kTrash, 0, 0, 0, 0); },
            [&] { tree->setCurrentIndex(tree->model()->index(0, 0)); },
            [&] { panel->deleteItemWithUID(QStringLiteral("a")); },
            [&] { panel->reloadItemsBySelection(QStringLiteral("h"), 0, 1, 0, 0); },
            [&] { panel->undoDeleteItemWithUID(QStringLiteral("a")); },
            [&] { panel->setProtectionLevel(int(panel->requests.size() % 6), true); },
            [&] { panel->reloadItemsBySelection(kDashboard, 0, 0, 0, 0); },
            [&] { panel->updateTaskStructureByMenuSelection(true); },
            [&] { panel->updateCompletedByMenuSelection(false); },
        };
        int step = 0;
        // The loop counts rebuilds and not steps, since moving the current index, for one, need
        // not cause a rebuild. The reload steps in each round ensure that it ends.
        while (panel->requests.size() < 200) {
            steps.at(step % steps.size())();
            // With 24 steps in a round, grabbing at every third step meets the same actions each
            // time, whereas the event loop's interval of 7 shares no factor with 24 and so moves
            // on to different actions.
            if (step % 3 == 0)
                panel->grab();
            // Now and then the loop runs, as between a user's steps.
            if (step % 7 == 0)
                QCoreApplication::processEvents();
            ++step;
        }
        releaseReplacedModels();
        panel->grab();
        int alive = 0;
        // The recorded models include those already destroyed, whose pointers are null by now.
        // Exactly one may be left, and it must be the last one created and the one in the tree.
        for (const QPointer<ActionModel> &model : panel->models)
            alive += model ? 1 : 0;
        QCOMPARE(alive, 1);
        QCOMPARE(tree->model(), panel->models.last().data());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code generated by moc has to be included
// here, after the class definition it refers to.
TESSALY_TEST_MAIN(TestTLActionDockWidgetLists)
#include "tst_tlactiondockwidgetlists.moc"
