/*
 * Drives a real main window through its view commands, dashboard tiles, midnight timer and item
 * recounts, and reads the outcome back from the panels, the commands' checked state and QSettings.
 * Before each case init pins the clock to noon on 11 June 2025 and has the shared window prepared
 * with the rows that fill writes. A case then shows a list, triggers a command or invokes a slot,
 * and compares uids, counts or intervals. Window and settings are shared between cases, so a case
 * that depends on a stored value writes or clears it first.
 */
#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWDateSegmentControl.h"
#include "Clock.h"
#include "MainWindowFixture.h"
#include "ProjectColumn.h"
#include "ProjectFixture.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLProjectDashboardWidget.h"
#include "TLProjectDockWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAction>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>

using namespace MainWindowFixture;

namespace {

const QString kInbox = QStringLiteral("GLOBAL INBOX");
const QString kNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
const QString kOverdue = QStringLiteral("INTERNAL REVIEW OVERDUE");
const QString kToday = QStringLiteral("INTERNAL REVIEW TODAY");
const QString kThisWeek = QStringLiteral("INTERNAL REVIEW THIS WEEK");
const QString kFlagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
const QString kSomeday = QStringLiteral("INTERNAL REVIEW SOMEDAY");
const QString kEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");
// The position is the number stored as itemSortOrder: sortCommands stores 4 and expects
// "&Alphabetically", the last entry, to be checked.
const char *const kSorts[] = { "&Flagged", "&Prioritized", "&Most Recent Entries", "&Due Next", "&Alphabetically" };
// Runs parallel to kTileCommands: entry i is the uid that command i adds to or takes from the
// tiles. The first four are the tiles of a first start, so a change of order here changes what the
// tile tests expect.
const QString kTileUids[] = { kInbox, kOverdue, kToday, kThisWeek, kFlagged, kSomeday, kEverything };
// In milliseconds, the unit of QTimer intervals, and 64 bits wide like the values it is compared
// with.
constexpr qint64 kHour = 3600 * 1000;

// A local wall-clock moment in Berlin (the test's zone).
QDateTime local(int year, int month, int day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    // QDateTime takes these as the process's local time, so the clock-change rows of
    // daybreakInterval_data hold only while that zone is Berlin.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// Writes the rows that the cases look up by uid. The calls are chained with &&, so the first
// insert that fails stops the rest and makes the whole function return false.
bool fill()
{
    using namespace ProjectFixture;
    // The three kinds that the filter commands tell apart: 0 is an action, 1 an information, 2 a
    // decision.
    const auto kind = [](int type) { return QList<QPair<QString, QVariant>>{ { QStringLiteral("task_type"), type } }; };
    const QString done = QStringLiteral("2025-06-01 10:00:00 +0000");
    // Some rows are chosen for their order or date. In project ps, s-b goes in before s-a so that
    // insertion order cannot pass for alphabetical order, and s-c is flagged so that it comes
    // first by flag but last by name. The review time of d-tomorrow, 08:00 UTC, is 10:00 in Berlin
    // on 12 June, one day after the pinned date.
    return project(QStringLiteral("pk"), QStringLiteral("Kinds")) && item(QStringLiteral("k-act"), QStringLiteral("pk"), kind(0))
        && item(QStringLiteral("k-info"), QStringLiteral("pk"), kind(1))
        && item(QStringLiteral("k-dec"), QStringLiteral("pk"), kind(2))
        && project(QStringLiteral("ps"), QStringLiteral("Sorting")) && item(QStringLiteral("s-b"), QStringLiteral("ps"))
        && item(QStringLiteral("s-a"), QStringLiteral("ps"))
        && item(QStringLiteral("s-c"), QStringLiteral("ps"), { { QStringLiteral("flagged"), 1 } })
        && project(QStringLiteral("pc"), QStringLiteral("Completion")) && item(QStringLiteral("c-open"), QStringLiteral("pc"))
        && item(QStringLiteral("c-done"), QStringLiteral("pc"), { { QStringLiteral("completed_dt"), done } })
        && item(QStringLiteral("c-parent"), QStringLiteral("pc"))
        && item(QStringLiteral("c-child"), QStringLiteral("pc"), { { QStringLiteral("super_uid"), QStringLiteral("c-parent") } })
        && project(QStringLiteral("ra"), QStringLiteral("Recount A")) && project(QStringLiteral("rb"), QStringLiteral("Recount B"))
        && context(QStringLiteral("rc-plain"), QStringLiteral("Plain")) && context(QStringLiteral("rc-role"), QStringLiteral("Role"))
        && item(QStringLiteral("d-tomorrow"), kInbox,
                { { QStringLiteral("review_dt"), QStringLiteral("2025-06-12 08:00:00 +0000") } });
}

// Works on its own copy of the list. It is for checks where the set of rows matters and their
// order does not.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The tile list exactly as the settings hold it: the count, then the
// array's size and entries.
QStringList savedTileSettings()
{
    QSettings settings;
    // The values are read as text, so a missing key shows up as an empty string after the "=" and
    // stays distinct from a stored 0.
    QStringList out { QStringLiteral("count=") + settings.value(QStringLiteral("projectDashboardTileCount")).toString(),
                      QStringLiteral("size=") + settings.value(QStringLiteral("projectDashboardTiles/size")).toString() };
    const int size = settings.value(QStringLiteral("projectDashboardTiles/size")).toInt();
    // QSettings numbers the entries of an array from 1, so the loop runs from 1 up to and
    // including size.
    for (int i = 1; i <= size; ++i)
        out << settings.value(QStringLiteral("projectDashboardTiles/%1/dashboardTile").arg(i)).toString();
    return out;
}

void clearTileSettings()
{
    QSettings settings;
    // Removing the group takes its size and all entries with it. The separate count has to go as
    // well for the settings to look like those of a first start.
    settings.remove(QStringLiteral("projectDashboardTiles"));
    settings.remove(QStringLiteral("projectDashboardTileCount"));
}

// Writes the array and the separate count, the two places savedTileSettings reads. An empty list
// still stores a count of 0, which is not the same as no saved list: loadingTheTileCommands
// expects no tiles for the one and the defaults for the other.
void writeTileSettings(const QStringList &uids)
{
    QSettings settings;
    settings.beginWriteArray(QStringLiteral("projectDashboardTiles"));
    for (int i = 0; i < uids.size(); ++i) {
        // The index counts from 0 here although the stored key counts from 1: index 0 becomes
        // projectDashboardTiles/1.
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("dashboardTile"), uids.at(i));
    }
    settings.endArray();
    settings.setValue(QStringLiteral("projectDashboardTileCount"), int(uids.size()));
}

// Reads the number that the project tree holds at the moment and does not count anything again,
// which is what lets the recount tests see a stale value. An invalid index gives 0.
int shownCount(MainWindow &window, const QString &uid)
{
    return window.projectSidePanel()->projectModel()->indexForUID(uid).siblingAtColumn(ProjectColumn::Count).data().toInt();
}

} // namespace

// QtTest finds the slots by name: a slot ending in _data fills the table for the slot of the same
// name, which then runs once for each row, with init called before every run.
class tst_MainWindowViewDaybreak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest takes global data from this slot. The other tests run once for each row of it, and
    // init fetches the backend column.
    void initTestCase_data() { MainWindowFixture::addBackendData(); }
    void init();
    void cleanupTestCase() { m_window.reset(); }

    void kindFilters_data();
    void kindFilters();
    void sortCommands();
    void completedAndStructure_data();
    void completedAndStructure();
    void rescheduleBarAndReviewSettings();
    void commandsFollowTheShownList();
    void dashboardTiles_data();
    void dashboardTiles();
    void loadingTheTileCommands();
    void daybreakInterval_data();
    void daybreakInterval();
    void daybreakRefreshesTheShownRange();
    void recountsByNodeType_data();
    void recountsByNodeType();
    void recountOfOneContext();
    void countChangeOnAReviewListRenewsTheStrip_data();
    void countChangeOnAReviewListRenewsTheStrip();

private:
    // Dereferences without a check, so it may only be used once init has prepared the window.
    MainWindow &window() { return *m_window; }
    // The key is the command's text as written in the menu, with its "&" and any trailing dots.
    QAction *command(const char *key) { return m_window->command(QLatin1String(key)); }

    SharedWindow m_window;
};

// Runs before each data row. The clock is pinned before the window is prepared, so both work with
// the same day, and a case that moved the clock does not pass its date on to the next. A failed
// preparation ends the case here with the error text.
void tst_MainWindowViewDaybreak::init()
{
    Clock::pin(local(2025, 6, 11, 12));
    QFETCH_GLOBAL(int, backend);
    QString error;
    QVERIFY2(m_window.prepare(backend, fill, false, &error), qPrintable(error));
}

// A filter hides its kind: with "&Filter Actions" on, k-act goes and k-dec and k-info stay. The
// expected uids are in alphabetical order because the test sorts what it finds.
void tst_MainWindowViewDaybreak::kindFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("none") << QStringList() << QStringList{ "k-act", "k-dec", "k-info" };
    QTest::newRow("actions") << QStringList{ "&Filter Actions" } << QStringList{ "k-dec", "k-info" };
    QTest::newRow("information and decisions") << QStringList{ "&Filter Information", "&Filter Decisions" }
                                               << QStringList{ "k-act" };
    // Every kind hidden is no filter at all.
    QTest::newRow("all three") << QStringList{ "&Filter Decisions", "&Filter Actions", "&Filter Information" }
                               << QStringList{ "k-act", "k-dec", "k-info" };
}

// The filters are triggered one after the other and not switched off at the end, so every row
// depends on init for a start without filters.
void tst_MainWindowViewDaybreak::kindFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, shown);
    window().goToProject(QStringLiteral("pk"));
    for (const QString &filter : filters)
        window().command(filter)->trigger();
    QCOMPARE(sorted(shownUids(window())), shown);
}

void tst_MainWindowViewDaybreak::sortCommands()
{
    // No order has been chosen yet, so this checks the default: by flag, with the flagged s-c on
    // top.
    window().goToProject(QStringLiteral("ps"));
    QVERIFY(command("&Flagged")->isChecked());
    QCOMPARE(shownUids(window()).first(), QStringLiteral("s-c"));

    command("&Alphabetically")->trigger();
    QCOMPARE(shownUids(window()), (QStringList{ "s-a", "s-b", "s-c" }));
    // Exactly one order may be checked at a time, and after the trigger it has to be number 4.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(command(kSorts[i])->isChecked(), i == 4);

    // Triggering the checked order again keeps it checked and reloads nothing.
    ActionModel *before = window().actionPanel()->itemModel();
    command("&Alphabetically")->trigger();
    QVERIFY(command("&Alphabetically")->isChecked());
    // The same model pointer as before shows that the list was not built again.
    QCOMPARE(window().actionPanel()->itemModel(), before);

    command("&Flagged")->trigger();
    QCOMPARE(shownUids(window()).first(), QStringLiteral("s-c"));
    QVERIFY(!command("&Alphabetically")->isChecked());

    // A stored order outside the five checks none of them.
    QSettings().setValue(QStringLiteral("itemSortOrder"), 7);
    // With -1 the window takes the order from the settings instead of from the argument, as the
    // stored 4 further down shows.
    window().setItemSorting(-1);
    for (const char *sort : kSorts)
        QVERIFY(!command(sort)->isChecked());
    QSettings().setValue(QStringLiteral("itemSortOrder"), 4);
    window().setItemSorting(-1);
    QVERIFY(command("&Alphabetically")->isChecked());
    QCOMPARE(shownUids(window()), (QStringList{ "s-a", "s-b", "s-c" }));
    // Without a stored order the window goes back to its default, so the 4 does not reach later
    // cases.
    QSettings().remove(QStringLiteral("itemSortOrder"));
    window().setItemSorting(-1);
}

void tst_MainWindowViewDaybreak::completedAndStructure_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("command") << false;
    QTest::newRow("panel button") << true;
}

// Each switch can be worked from the menu command or from the button on the panel. Both ways have
// to change the list and the command's checked state alike, so the same checks run for either row.
void tst_MainWindowViewDaybreak::completedAndStructure()
{
    QFETCH(bool, byButton);
    window().goToProject(QStringLiteral("pc"));
    const auto toggle = [&](const char *key, const char *button) {
        if (byButton) {
            auto *b = window().actionPanel()->findChild<BWActionBarButton *>(QLatin1String(button));
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            command(key)->trigger();
        }
    };
    QVERIFY(!command("&Show Completed")->isChecked());
    QVERIFY(!shownUids(window()).contains(QStringLiteral("c-done")));
    toggle("&Show Completed", "showCompletedButton");
    QVERIFY(command("&Show Completed")->isChecked());
    QVERIFY(shownUids(window()).contains(QStringLiteral("c-done")));
    toggle("&Show Completed", "showCompletedButton");
    QVERIFY(!command("&Show Completed")->isChecked());
    QVERIFY(!shownUids(window()).contains(QStringLiteral("c-done")));

    // With the structure shown a subtask sits under its parent.
    QVERIFY(command("&Show Structure")->isChecked());
    // The uids collected from the list do not include a row nested under another, so c-child is
    // absent here and turns up once the structure is switched off.
    QVERIFY(!shownUids(window()).contains(QStringLiteral("c-child")));
    toggle("&Show Structure", "showStructureButton");
    QVERIFY(!command("&Show Structure")->isChecked());
    QVERIFY(shownUids(window()).contains(QStringLiteral("c-child")));
    toggle("&Show Structure", "showStructureButton");
    QVERIFY(command("&Show Structure")->isChecked());
    QVERIFY(!shownUids(window()).contains(QStringLiteral("c-child")));
}

// Follows the bar through its three display types: 0 is off, 1 is the mode stored in the
// preferences, and 2 is the popup mode used when the bar is switched on while the preference is 0.
void tst_MainWindowViewDaybreak::rescheduleBarAndReviewSettings()
{
    window().goToInbox();
    TLActionDockWidget *panel = window().actionPanel();
    QAction *bar = command("&Show Schedule Next Review Bar");
    auto *rescheduleBar = panel->findChild<QWidget *>(QStringLiteral("rescheduleBar"));
    QVERIFY(rescheduleBar);
    QSettings().setValue(QStringLiteral("rescheduleReview"), 0);
    // setChecked emits toggled but not triggered. It gives the command a known state, so that the
    // next trigger switches the bar on.
    bar->setChecked(false);
    // Switched on while the preference says off: the popup mode. The
    // panel lays itself out for the new mode at once.
    bar->trigger();
    QCOMPARE(panel->rescheduleDisplayBarType(), 2);
    QVERIFY(rescheduleBar->isVisible());
    bar->trigger();
    QCOMPARE(panel->rescheduleDisplayBarType(), 0);
    QVERIFY(!rescheduleBar->isVisible());
    QSettings().setValue(QStringLiteral("rescheduleReview"), 1);
    bar->trigger();
    QCOMPARE(panel->rescheduleDisplayBarType(), 1);
    // Switched off again, so that the 1 expected below has to come from the stored preference and
    // not from the last trigger.
    bar->trigger();

    // A change of review settings brings the stored mode back and the stored sort.
    command("&Alphabetically")->trigger();
    // The slot is invoked by name through the meta-object. If it is renamed or its signature
    // changes, invokeMethod returns false and the check fails at run time, not at compile time.
    QVERIFY(QMetaObject::invokeMethod(&window(), "reviewSettingsChanged"));
    QCOMPARE(panel->rescheduleDisplayBarType(), 1);
    // Triggering a sort command does not change the stored order. None is stored here, so the
    // default by flag is back.
    QVERIFY(command("&Flagged")->isChecked());
    QSettings().setValue(QStringLiteral("rescheduleReview"), 0);
    QVERIFY(QMetaObject::invokeMethod(&window(), "reviewSettingsChanged"));
    QCOMPARE(panel->rescheduleDisplayBarType(), 0);
    QSettings().remove(QStringLiteral("rescheduleReview"));
}

void tst_MainWindowViewDaybreak::commandsFollowTheShownList()
{
    const char *const keys[] = { "&Show Completed", "&Show Structure", "Send Task List By Email...",
                                 "Export Task List..." };
    // Reads the enabled states in the order of keys: the two switches first, then mailing and
    // exporting the list.
    const auto states = [&] {
        QList<bool> out;
        for (const char *key : keys)
            out << command(key)->isEnabled();
        return out;
    };
    window().goToProjectDashboard();
    QCOMPARE(states(), (QList<bool>{ false, false, false, false }));
    // A disabled command cannot be triggered from the ribbon.
    command("&Show Completed")->trigger();
    // QAction ignores trigger while it is disabled, so the checked state has to be unchanged.
    QVERIFY(!command("&Show Completed")->isChecked());
    window().goToTrash();
    // In the trash the list can be mailed and exported, but completed items cannot be switched.
    // The second entry, the structure switch, is not checked here.
    QCOMPARE(states().mid(2), (QList<bool>{ true, true }));
    QVERIFY(!states().first());
    window().goToProject(QStringLiteral("pc"));
    QCOMPARE(states(), (QList<bool>{ true, true, true, true }));
}

// A tile number toggles its uid in the saved list: a missing one is appended at the end, a present
// one is removed wherever it stands. So tile 2 turns { today, pk, today } into { pk }, and tile 5
// puts someday behind pk, inbox and ps. Uids without a tile command, such as pk, keep their
// places.
void tst_MainWindowViewDaybreak::dashboardTiles_data()
{
    QTest::addColumn<QStringList>("saved"); // "<none>" for a first start
    QTest::addColumn<int>("tile");
    QTest::addColumn<bool>("dashboardShown");
    QTest::addColumn<QStringList>("expected");

    const QStringList none { QStringLiteral("<none>") };
    QTest::newRow("first start, flagged on") << none << 4 << true << QStringList{ kInbox, kOverdue, kToday, kThisWeek, kFlagged };
    QTest::newRow("first start, inbox off") << none << 0 << true << QStringList{ kOverdue, kToday, kThisWeek };
    QTest::newRow("project tiles keep their places") << QStringList{ "pk", kInbox, "ps" } << 5 << true
                                                     << QStringList{ "pk", kInbox, "ps", kSomeday };
    QTest::newRow("a tile saved twice loses both") << QStringList{ kToday, "pk", kToday } << 2 << true << QStringList{ "pk" };
    QTest::newRow("last tile off") << QStringList{ kEverything } << 6 << true << QStringList();
    QTest::newRow("another list on show") << QStringList{ kInbox } << 1 << false << QStringList{ kInbox, kOverdue };
}

// Starts from the saved list, toggles one tile, and compares the settings with the expected list.
// It then loads the commands from the settings once more to see that the written list reads back
// the same.
void tst_MainWindowViewDaybreak::dashboardTiles()
{
    QFETCH(QStringList, saved);
    QFETCH(int, tile);
    QFETCH(bool, dashboardShown);
    QFETCH(QStringList, expected);
    clearTileSettings();
    if (saved != QStringList{ QStringLiteral("<none>") })
        writeTileSettings(saved);
    window().loadProjectDashboardMenuFromSettings();
    TLProjectDashboardWidget *dashboard = window().actionPanel()->dashboard();

    if (dashboardShown) {
        window().goToProjectDashboard();
        QAction *tileCommand = command(kTileCommands[tile]);
        QVERIFY(tileCommand->isEnabled());
        tileCommand->trigger();
        // The command's own state agrees with the list written.
        QCOMPARE(tileCommand->isChecked(), expected.contains(kTileUids[tile]));
        QCOMPARE(dashboard->tileUidList(), expected);
    } else {
        window().goToInbox();
        // Off the dashboard the command is disabled and cannot be triggered, so the window's
        // method is called directly. The settings must then change while the dashboard's own list
        // stays as it was.
        QVERIFY(!command(kTileCommands[tile])->isEnabled());
        const QStringList tilesBefore = dashboard->tileUidList();
        window().toggleProjectDashboard(tile);
        QCOMPARE(dashboard->tileUidList(), tilesBefore);
    }
    const QString count = QString::number(expected.size());
    // For two expected tiles the settings read count=2, size=2 and then the two uids. Count and
    // size are stored separately and have to agree.
    QCOMPARE(savedTileSettings(), QStringList({ "count=" + count, "size=" + count }) + expected);

    // A restart reads the same.
    window().loadProjectDashboardMenuFromSettings();
    for (int i = 0; i < 7; ++i)
        QCOMPARE(command(kTileCommands[i])->isChecked(), expected.contains(kTileUids[i]));
    window().goToInbox();
}

void tst_MainWindowViewDaybreak::loadingTheTileCommands()
{
    // Without a saved list the four defaults; an empty saved list checks none.
    clearTileSettings();
    window().loadProjectDashboardMenuFromSettings();
    for (int i = 0; i < 7; ++i)
        QCOMPARE(command(kTileCommands[i])->isChecked(), i < 4);
    writeTileSettings({});
    window().loadProjectDashboardMenuFromSettings();
    for (const char *key : kTileCommands)
        QVERIFY(!command(key)->isChecked());
    // The dashboard's own change of the list reaches the commands.
    writeTileSettings({ kSomeday, QStringLiteral("pk") });
    // The signal is emitted by hand after the settings were changed behind the window's back.
    // Someday is entry 5, and pk has no command, so only command 5 may be checked.
    Q_EMIT window().actionPanel()->dashboard()->projectDashboardSettingsChanged();
    for (int i = 0; i < 7; ++i)
        QCOMPARE(command(kTileCommands[i])->isChecked(), i == 5);
    clearTileSettings();
}

// The interval is the real time left until the next local midnight. On 30 March 2025 the clocks
// jump from 2 to 3, so the day has 23 hours, and at 3 o'clock only 2 have passed, leaving 21. On
// 26 October the day has 25 hours, and at 1:30 there are 23.5 left. At midnight itself the whole
// coming day counts, not 0.
void tst_MainWindowViewDaybreak::daybreakInterval_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("interval");

    QTest::newRow("noon") << local(2025, 6, 11, 12) << 12 * kHour;
    QTest::newRow("30 s before midnight") << local(2025, 6, 11, 23, 59, 30) << qint64(30000);
    QTest::newRow("5 ms before midnight") << local(2025, 6, 11, 23, 59, 59, 995) << qint64(5);
    QTest::newRow("midnight itself") << local(2025, 6, 12, 0) << 24 * kHour;
    QTest::newRow("day the clocks go forward") << local(2025, 3, 30, 0) << 23 * kHour;
    QTest::newRow("after they went forward") << local(2025, 3, 30, 3) << 21 * kHour;
    QTest::newRow("day the clocks go back") << local(2025, 10, 26, 0) << 25 * kHour;
    QTest::newRow("before they go back") << local(2025, 10, 26, 1, 30) << qint64(23.5 * kHour);
}

void tst_MainWindowViewDaybreak::daybreakInterval()
{
    QFETCH(QDateTime, now);
    QFETCH(qint64, interval);
    Clock::pin(now);
    window().setNextDaybreakTimer();
    QTimer *timer = window().dayBreakTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(qint64(timer->interval()), interval);
    // The timer repeats, with the interval set for the first midnight, until it is armed anew.
    QVERIFY(!timer->isSingleShot());
}

void tst_MainWindowViewDaybreak::daybreakRefreshesTheShownRange()
{
    // Today's list, just before midnight: tomorrow's item is not in it yet.
    Clock::pin(local(2025, 6, 11, 23, 59, 59, 990));
    window().goToReviewNextStepsToday();
    QVERIFY(!shownUids(window()).contains(QStringLiteral("d-tomorrow")));
    window().setNextDaybreakTimer();
    QTimer *timer = window().dayBreakTimer();
    // From 23:59:59.990 to midnight there are 10 ms, short enough to wait for the real timer.
    QCOMPARE(timer->interval(), 10);

    // The timer fires past midnight, the list shows the new day and the
    // timer is armed for the next one.
    Clock::advance(20);
    QTRY_COMPARE_WITH_TIMEOUT(qint64(timer->interval()), 24 * kHour - 10, 2000);
    QVERIFY(timer->isActive());
    QVERIFY(shownUids(window()).contains(QStringLiteral("d-tomorrow")));
    window().goToInbox();
}

// Each row names the tree rows whose number has to rise by one. Given an item, the window recounts
// its project and its contexts; without one, only the list shown. In "project, item of another" rb
// is shown but gains no item, so it is not named. In "completed, no item" the new item is in the
// inbox, which is not shown, so no number changes.
void tst_MainWindowViewDaybreak::recountsByNodeType_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("project"); // of the new item
    QTest::addColumn<bool>("passUid");    // else the change names no item
    QTest::addColumn<QStringList>("recounted");

    // A context counts an item whatever the link's role; the list shown is
    // counted again, a context's too.
    QTest::newRow("next steps, item of a project") << kNextSteps << "ra" << true
                                                   << QStringList{ "ra", "rc-plain", "rc-role" };
    QTest::newRow("inbox, inbox item") << kInbox << kInbox << true << QStringList{ kInbox, "rc-plain", "rc-role" };
    QTest::newRow("project, item of another") << "rb" << "ra" << true << QStringList{ "ra", "rc-plain", "rc-role" };
    QTest::newRow("context, item of a project") << "rc-plain" << "ra" << true
                                                << QStringList{ "ra", "rc-plain", "rc-role" };
    QTest::newRow("project, no item") << "ra" << "ra" << false << QStringList{ "ra" };
    QTest::newRow("inbox, no item") << kInbox << kInbox << false << QStringList{ kInbox };
    QTest::newRow("context, no item") << "rc-plain" << "ra" << false << QStringList{ "rc-plain" };
    QTest::newRow("completed, no item") << "GLOBAL COMPLETED" << kInbox << false << QStringList();
}

// Notes the numbers, writes a new item straight to the database, reports the change and checks
// which numbers rose. The window learns of the item only through the invoked slot, so a row that
// is not recounted keeps its old number.
void tst_MainWindowViewDaybreak::recountsByNodeType()
{
    QFETCH(QString, shown);
    QFETCH(QString, project);
    QFETCH(bool, passUid);
    QFETCH(QStringList, recounted);
    window().goToProject(shown);
    QCOMPARE(window().projectSidePanel()->currentIndexDBID(), shown);
    const QStringList rows { kInbox, "ra", "rb", "rc-plain", "rc-role" };
    QMap<QString, int> before;
    for (const QString &row : rows)
        before[row] = shownCount(window(), row);

    // A new item behind the tree's back, linked plainly to one context and
    // with a role to the other.
    static int serial = 0;
    // The counter is static and goes on across data rows, giving new-1, new-2 and so on, so no two
    // runs insert the same uid.
    const QString uid = QStringLiteral("new-%1").arg(++serial);
    QVERIFY(ProjectFixture::item(uid, project));
    QVERIFY(ProjectFixture::link(uid, QStringLiteral("rc-plain")));
    QVERIFY(ProjectFixture::insert(QStringLiteral("tlitemcontext"), { { QStringLiteral("uid"), uid + "-role" },
                                                                      { QStringLiteral("itemuid"), uid },
                                                                      { QStringLiteral("contextuid"), QStringLiteral("rc-role") },
                                                                      { QStringLiteral("type"), QStringLiteral("R") } }));
    QVERIFY(QMetaObject::invokeMethod(&window(), "itemCountInCurrentListChanged",
                                      Q_ARG(QString, passUid ? uid : QString())));
    for (const QString &row : rows)
        QCOMPARE(shownCount(window(), row) - before[row], recounted.contains(row) ? 1 : 0);

    // Every row counted afresh for the next case.
    ProjectModel *projects = window().projectSidePanel()->projectModel();
    // Rows that were not recounted are still one short. A next case starting from that would see
    // its own recount raise them by 2 instead of 1.
    for (const QString &row : rows)
        projects->recountItemsForIndex(projects->indexForUID(row));
}

// The item belongs to rb while the inbox is shown, so only the slot for contexts can bring the
// number up to date. An unknown uid must leave it alone, and the right one raises it by exactly 1.
void tst_MainWindowViewDaybreak::recountOfOneContext()
{
    window().goToInbox();
    const int before = shownCount(window(), QStringLiteral("rc-plain"));
    QVERIFY(ProjectFixture::item(QStringLiteral("ctx-item"), QStringLiteral("rb")));
    QVERIFY(ProjectFixture::link(QStringLiteral("ctx-item"), QStringLiteral("rc-plain")));
    QVERIFY(QMetaObject::invokeMethod(&window(), "itemCountForContextUIDChanged", Q_ARG(QString, QStringLiteral("nowhere"))));
    QCOMPARE(shownCount(window(), QStringLiteral("rc-plain")), before);
    QVERIFY(QMetaObject::invokeMethod(&window(), "itemCountForContextUIDChanged", Q_ARG(QString, QStringLiteral("rc-plain"))));
    QCOMPARE(shownCount(window(), QStringLiteral("rc-plain")), before + 1);
}

void tst_MainWindowViewDaybreak::countChangeOnAReviewListRenewsTheStrip_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("next steps") << kNextSteps << true;
    QTest::newRow("a project") << QStringLiteral("ra") << false;
}

// A change of counts on a review list renews the date strip (without a
// reload): here its days, after the date moved on behind its back.
void tst_MainWindowViewDaybreak::countChangeOnAReviewListRenewsTheStrip()
{
    QFETCH(QString, shown);
    QFETCH(bool, renewed);
    window().goToProject(shown);
    auto *strip = window().actionPanel()->findChild<BWDateSegmentControl *>(QStringLiteral("dateStrip"));
    QVERIFY(strip);
    // The long strip: today is its seventh segment.
    QCOMPARE(strip->segmentTitle(6), QStringLiteral("11"));
    ActionModel *before = window().actionPanel()->itemModel();

    // The day changes without the timer firing, so the strip goes on showing 11 in this place
    // until something renews it.
    Clock::pin(local(2025, 6, 12, 9));
    QVERIFY(QMetaObject::invokeMethod(&window(), "itemCountInCurrentListChanged", Q_ARG(QString, QString())));
    QCOMPARE(strip->segmentTitle(6), renewed ? QStringLiteral("12") : QStringLiteral("11"));
    // The same model as before: the strip may be renewed, but the list must not be loaded again
    // for it.
    QCOMPARE(window().actionPanel()->itemModel(), before);
    window().goToInbox();
}

TESSALY_TEST_MAIN(tst_MainWindowViewDaybreak)
#include "tst_mainwindowviewdaybreak.moc"
