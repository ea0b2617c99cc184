/*
 * These tests follow the list of tile uids between the settings and the screen. A test usually
 * seeds the store with storeTiles, calls composeLayout to build the tiles from it, and then adds
 * or removes tiles by call, click or drop. Results are compared in up to three places: the uids
 * the dashboard reports, the titles its tiles show and the stored list. A removal replaces the
 * content widget and leaves the old one to a deferred delete, so pointers to tiles must be fetched
 * again after a change, and releaseDiscarded must run before anything is expected to be gone.
 */
#include "ActionDockFixture.h"
#include "Clock.h"
#include "DashboardFixture.h"
#include "ItemFixture.h"
#include "ProjectFixture.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"
#include "TLProjectDashboardWidget.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "UidDragPayload.h"
#include "UndoRedoObject.h"
#include "WidgetTestSupport.h"

#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace DashboardFixture;

namespace {

const QColor dashboardBlue(0x5e, 0x7d, 0xb2);

// The order counts: the same list is compared with the tiles on screen and, joined with commas,
// with the stored text.
QStringList defaults()
{
    return { kInbox, kOverdue, kToday, kThisWeek };
}

// Reads the text off the title buttons, so it shows that the tiles themselves were built and in
// which order, not just that the uids were kept.
QStringList titles(const TLProjectDashboardWidget &dashboard)
{
    QStringList out;
    for (TLProjectDashboardTile *tile : dashboard.tileList())
        out << button(*tile, "labelButton")->text();
    return out;
}

// Where a tile stands in the content widget.
QRect placeOf(const TLProjectDashboardTile *tile)
{
    // Relative to the parent, so tiles of the same content widget can be compared with each other.
    return QRect(tile->mapTo(tile->parentWidget(), QPoint(0, 0)), tile->size());
}

// The drag events hold a bare pointer to this data, so the caller has to keep the result alive
// until the last event is sent.
std::unique_ptr<QMimeData> projectDrag(const QString &uid)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(UidDragPayload::ProjectsFormat, UidDragPayload::encode(uid));
    return data;
}

// The starting values are those of a refused drag: not accepted, no action.
struct DragResult
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// A drag entering at a point of the widget, as the window system sends it
// (refused enters go on to the parents that take drops).
DragResult enter(QWidget *widget, const QMimeData *data, const QPoint &at)
{
    // Copy, move and link are all on offer, so a result of CopyAction shows what the widget chose
    // and not the single choice it had.
    QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // Cleared first, so that an accepted event can only come from a handler that took it.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return { event.isAccepted(), event.dropAction() };
}

// Straight to the widget's own handlers, as the window system delivers the
// moves and the drop to the widget that took the enter.
DragResult deliver(QWidget *widget, QDropEvent &event)
{
    // QWidget::event is protected, but QObject::event is public and virtual; calling through the
    // base reaches the widget's own override. Sending through the application would instead bring
    // in its record of the current drag target, which these made-up events do not set up.
    event.setAccepted(false);
    static_cast<QObject *>(widget)->event(&event);
    return { event.isAccepted(), event.dropAction() };
}

DragResult moveOver(QWidget *widget, const QMimeData *data, const QPoint &at)
{
    QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                         Qt::NoModifier);
    return deliver(widget, event);
}

DragResult drop(QWidget *widget, const QMimeData *data, const QPoint &at)
{
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    return deliver(widget, event);
}

// A deferred delete runs when control returns to an event loop, which a test function may not do
// by itself. A null receiver covers the waiting objects of this thread, whoever owns them.
void releaseDiscarded()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestTLProjectDashboardWidget : public QObject
{
    Q_OBJECT
    TLProjectDashboardWidget *dashboard = nullptr;

    bool showDashboard(const QSize &size = QSize(900, 600))
    {
        dashboard->resize(size);
        dashboard->show();
        return QTest::qWaitForWindowExposed(dashboard);
    }
    // Looked up on each call because a change of tiles puts a new widget into the scroll area; a
    // kept pointer would name the old one.
    QWidget *content() const
    {
        return dashboard->findChild<QScrollArea *>()->widget();
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { ActionDockFixture::useQmlBesideTests(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        pinClock();
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillLists());
        // A new dashboard has no tiles until composeLayout is called, which gives each test time
        // to fill the store first.
        dashboard = new TLProjectDashboardWidget;
    }
    void cleanup()
    {
        // The delete comes before releaseDiscarded, so that content discarded by the test is also
        // gone before the next test opens its database.
        delete dashboard;
        dashboard = nullptr;
        releaseDiscarded();
        Clock::unpin();
    }

    void aFreshStoreShowsTheFourDefaultsInTwoColumns()
    {
        QVERIFY(dashboard->tileList().isEmpty());
        // Dashes stand where a written list has its counts. An unwritten list, "-||-", thus
        // differs from a written but empty one, "0||0", and the dashboard treats the two
        // differently: the first brings the defaults, the second no tiles.
        QCOMPARE(storedTiles(), QStringLiteral("-||-"));
        dashboard->composeLayout();
        QVERIFY(showDashboard());

        QCOMPARE(dashboard->tileUidList(), defaults());
        QCOMPARE(titles(*dashboard), QStringList({ "Inbox", "Overdue", "Today", "This Week" }));
        // Composing on an unwritten store also saves the defaults, as "4|", the four uids with
        // commas between them, and "|4".
        QCOMPARE(storedTiles(), defaults().join(',').prepend("4|") + "|4");

        const QList<TLProjectDashboardTile *> tiles = dashboard->tileList();
        const QRect a = placeOf(tiles.at(0)), b = placeOf(tiles.at(1));
        const QRect c = placeOf(tiles.at(2)), d = placeOf(tiles.at(3));
        // The rows share out the height left over; the columns the width.
        QCOMPARE(a.left(), 15);
        // A lower bound, not an exact place: height left over goes to the rows and may push a tile
        // down. The same holds for the second row below.
        QVERIFY(a.top() >= 15);
        QCOMPARE(b.top(), a.top());
        // QRect::right() is the last column inside the tile, so 1 steps past it and 15 is the gap.
        // A tile at 15 that is 400 wide has right() 414, and its neighbour starts at 430.
        QCOMPARE(b.left(), a.right() + 1 + 15);
        QCOMPARE(c.left(), a.left());
        QVERIFY(c.top() >= a.bottom() + 1 + 15);
        QCOMPARE(d.topLeft(), QPoint(b.left(), c.top()));
        // An odd number of pixels can't be shared evenly, so one column may be a pixel wider.
        QVERIFY(qAbs(a.width() - b.width()) <= 1);

        const QImage shot = TestEnvironment::grab(dashboard, QStringLiteral("dashboard-defaults.png"));
        // The margin, the gap between the columns and between the rows are blue.
        QCOMPARE_PIXEL(shot, 7, 100, dashboardBlue, 2);
        // The gap covers right() + 1 to right() + 15, so + 8 is its middle. Likewise x = 7 above
        // is the middle of a margin that runs from 0 to 14.
        QCOMPARE_PIXEL(shot, a.right() + 8, 100, dashboardBlue, 2);
        QCOMPARE_PIXEL(shot, 100, a.bottom() + 8, dashboardBlue, 2);
        // Inbox is green, the review lists grey; Ivy's row is white under the header.
        QCOMPARE_PIXEL(shot, a.left() + 100, a.top() + 26, QColor(0, 128, 0), 2);
        // The strip is 2 pixels high and starts at 25 in the tile, so 26 is its second line.
        QCOMPARE_PIXEL(shot, b.left() + 100, b.top() + 26, QColor(128, 132, 143), 2);

        // The list was written once: a second rebuild reads it back.
        dashboard->composeLayout();
        QCOMPARE(dashboard->tileUidList(), defaults());
    }

    void threeTilesLeaveABlueFiller()
    {
        // Tiles fill the rows from left to right in stored order: "p" and the Inbox share the
        // first row and "r" starts the second.
        storeTiles({ "p", kInbox, "r" });
        dashboard->composeLayout();
        QVERIFY(showDashboard());
        QCOMPARE(titles(*dashboard), QStringList({ "Plan", "Inbox", "Risk" }));
        const QList<TLProjectDashboardTile *> tiles = dashboard->tileList();
        // The empty place has no tile to ask, so it is found from the column of the second tile
        // and the row of the third.
        const QRect third = placeOf(tiles.at(2)), second = placeOf(tiles.at(1));
        QCOMPARE(third.left(), 15);
        QVERIFY(third.top() >= placeOf(tiles.at(0)).bottom() + 1 + 15);

        const QImage shot = TestEnvironment::grab(dashboard, QStringLiteral("dashboard-three-tiles.png"));
        // Where a fourth tile would stand, the filler lets the blue through.
        QCOMPARE_PIXEL(shot, second.center().x(), third.top() + 20, dashboardBlue, 2);
        // Two depths are tried: 20 lies where a tile's header would be and 150 where its tree
        // would be, so a stray empty tile would show up in one or the other.
        QCOMPARE_PIXEL(shot, second.center().x(), third.top() + 150, dashboardBlue, 2);
        QCOMPARE_PIXEL(shot, third.center().x(), third.top() + 26, QColor(255, 0, 0), 2);
    }

    void removingEveryTileLeavesAnEmptyDashboardForGood()
    {
        dashboard->composeLayout();
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);
        for (const QString &uid : defaults())
            dashboard->removeProjectFromDashboard(uid);
        // One signal for each removal, the last one included.
        QCOMPARE(changed.count(), 4);
        QVERIFY(dashboard->tileList().isEmpty());
        QCOMPARE(storedTiles(), QStringLiteral("0||0"));

        // A later start reads the empty list, not the defaults.
        delete dashboard;
        // The first dashboard is freed completely before the second reads the store, so the empty
        // list can only have come from the settings.
        releaseDiscarded();
        dashboard = new TLProjectDashboardWidget;
        dashboard->composeLayout();
        QVERIFY(showDashboard(QSize(600, 400)));
        QVERIFY(dashboard->tileList().isEmpty());
        QCOMPARE(storedTiles(), QStringLiteral("0||0"));
        const QImage shot = TestEnvironment::grab(dashboard, QStringLiteral("dashboard-empty.png"));
        QCOMPARE_PIXEL(shot, 300, 200, dashboardBlue, 2);
        // A first tile would cover this point, as the margin is just 15 wide.
        QCOMPARE_PIXEL(shot, 20, 20, dashboardBlue, 2);
    }

    void removingAnUnknownUidChangesNothingButSignals()
    {
        storeTiles({ "p", "r" });
        dashboard->composeLayout();
        // Kept as pointers, so the comparison below also fails if the tiles were rebuilt with the
        // same uids.
        const QList<TLProjectDashboardTile *> before = dashboard->tileList();
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);
        // Entries beyond the stored size are never read; the store is not rewritten.
        QSettings().setValue("projectDashboardTiles/3/dashboardTile", "g");
        // Uids are matched by case: "P" is not the stored "p", so no tile goes.
        dashboard->removeProjectFromDashboard("P");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dashboard->tileList(), before);
        QCOMPARE(storedTiles(), QStringLiteral("2|p,r|2"));
        // The stored size is 2, so a rebuild stops after entries 1 and 2 and the "g" at 3 gives no
        // tile.
        dashboard->composeLayout();
        QCOMPARE(dashboard->tileUidList(), QStringList({ "p", "r" }));
    }

    void aUidTwiceGivesTwoTilesAndOneCloseRemovesBoth()
    {
        storeTiles({ "p" });
        dashboard->composeLayout();
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);
        // The call takes a uid that is already there, unlike a drop, which adds a project once at
        // most.
        dashboard->addProjectToDashboard("r");
        dashboard->addProjectToDashboard("r");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(dashboard->tileUidList(), QStringList({ "p", "r", "r" }));
        QCOMPARE(titles(*dashboard), QStringList({ "Plan", "Risk", "Risk" }));
        QCOMPARE(storedTiles(), QStringLiteral("3|p,r,r|3"));
        QVERIFY(showDashboard());

        // Removal goes by uid and not by tile: closing the third tile takes the second one with
        // it, yet signals once.
        QTest::mouseClick(button(*dashboard->tileList().at(2), "closeButton"), Qt::LeftButton);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(dashboard->tileUidList(), QStringList({ "p" }));
        QCOMPARE(storedTiles(), QStringLiteral("1|p|1"));
    }

    void theCloseButtonOutlivesItsOwnClick()
    {
        dashboard->composeLayout();
        QVERIFY(showDashboard());
        // Tile 1 is the Overdue list, the one missing from the expected uids below.
        TLProjectDashboardTile *closing = dashboard->tileList().at(1);
        QPointer<TLProjectDashboardTile> closingTile = closing;
        QPointer<QPushButton> closeButton = button(*closing, "closeButton");
        QPointer<QAbstractItemModel> closingModel = closing->actionTree()->model();
        QPointer<QWidget> oldContent = content();
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);
        QSignalSpy released(closeButton.data(), &QAbstractButton::released);

        // The removal runs inside the button's own click handling. Freeing the tile right there
        // would destroy the button while its mouse release is still being handled, hence the
        // deferred delete.
        QTest::mouseClick(closeButton, Qt::LeftButton);
        // The click ran to its end on a live button: the tile is out of the
        // dashboard but not freed yet.
        QCOMPARE(released.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(closingTile);
        QVERIFY(!closingTile->isVisible());
        // The old content is still alive here, so a different address really means a new widget.
        QVERIFY(content() != oldContent);
        QCOMPARE(dashboard->tileUidList(), QStringList({ kInbox, kToday, kThisWeek }));
        QCOMPARE(titles(*dashboard), QStringList({ "Inbox", "Today", "This Week" }));
        QCOMPARE(storedTiles(), QStringLiteral("3|GLOBAL INBOX,INTERNAL REVIEW TODAY,INTERNAL REVIEW THIS WEEK|3"));

        // Back in the event loop the old content goes, with its tiles and models.
        releaseDiscarded();
        // The guarded pointers turn null on destruction; together they show that the tile, the
        // content widget around it and the tile's model are all freed.
        QVERIFY(!closingTile);
        QVERIFY(!oldContent);
        QVERIFY(!closingModel);
    }

    // Only a project the project tree lists gets a tile, and only once: the
    // drag data may come from anywhere.
    void projectDropsAddATileOnce_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("outcome"); // "added", "kept" (already there), "refused"
        QTest::newRow("new project") << "p" << "added";
        QTest::newRow("project on the dashboard") << "r" << "kept";
        QTest::newRow("empty payload") << "" << "refused";
        QTest::newRow("unknown uid") << "no such list" << "refused";
        QTest::newRow("deleted project") << "d" << "refused";
        QTest::newRow("fixed list") << kCompleted << "refused";
        QTest::newRow("review list") << kThisWeek << "refused";
    }
    void projectDropsAddATileOnce()
    {
        QFETCH(QString, uid);
        QFETCH(QString, outcome);
        // The project exists in the store but is marked deleted, so the "d" row tests the flag and
        // not a missing uid.
        QVERIFY(ProjectFixture::project("d", "Dropped", ProjectFixture::null(), { { "deleted_flag", 1 } }));
        const bool added = outcome == QLatin1String("added");
        // A project already on the dashboard is a case of its own: enter and move are refused, but
        // a drop sent all the same is accepted as a copy and changes neither the tiles nor the
        // store, and no signal is sent.
        const bool taken = outcome != QLatin1String("refused");
        storeTiles({ kInbox, "r" });
        dashboard->composeLayout();
        QVERIFY(showDashboard());
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);
        const auto data = projectDrag(uid);

        // Over the blue area and over a tile's items alike.
        TLActionTreeWidget *tree = dashboard->tileList().at(0)->actionTree();
        // Sent to the tree's viewport inside the tile. As the tree takes no drops, the event
        // climbs through the parents until the dashboard answers.
        const DragResult overTree = enter(tree->viewport(), data.get(), QPoint(50, 20));
        QCOMPARE(overTree.accepted, added);
        QCOMPARE(overTree.action, added ? Qt::CopyAction : Qt::IgnoreAction);
        // The point (5, 5) lies in the margin of 15, so no tile is under it.
        const DragResult overBlue = moveOver(dashboard, data.get(), QPoint(5, 5));
        QCOMPARE(overBlue.accepted, added);
        QCOMPARE(overBlue.action, added ? Qt::CopyAction : Qt::IgnoreAction);

        // Sent even where the enter was refused, because the drop handler has to check the payload
        // again by itself.
        const DragResult dropped = drop(dashboard, data.get(), QPoint(5, 5));
        QCOMPARE(dropped.accepted, taken);
        QCOMPARE(dropped.action, taken ? Qt::CopyAction : Qt::IgnoreAction);
        QCOMPARE(changed.count(), added ? 1 : 0);
        QStringList expected { kInbox, "r" };
        if (added)
            expected << uid;
        QCOMPARE(dashboard->tileUidList(), expected);
        // For the "p" row this reads "3|GLOBAL INBOX,r,p|3"; for the kept and refused rows the
        // list stays at "2|GLOBAL INBOX,r|2".
        QCOMPARE(storedTiles(), expected.join(',').prepend(QString::number(expected.size()) + '|') + '|'
                     + QString::number(expected.size()));
        if (added) {
            // A new tile goes to the end of the list. As the third of three it starts the second
            // row, so it stands at the left margin below the first tile.
            QCOMPARE(dashboard->tileList().last()->listUID(), uid);
            QCOMPARE(placeOf(dashboard->tileList().last()).left(), 15);
            QVERIFY(placeOf(dashboard->tileList().last()).top() > placeOf(dashboard->tileList().first()).bottom());
        }
    }

    void otherDragsAreRefusedEverywhere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("urls") << "urls";
        QTest::newRow("item") << "item";
        QTest::newRow("context") << "context";
    }
    void otherDragsAreRefusedEverywhere()
    {
        QFETCH(QString, kind);
        storeTiles({ kInbox });
        dashboard->composeLayout();
        QVERIFY(showDashboard());
        QMimeData data;
        // The text and the context carry "p", the uid of a real project, so they must be refused
        // for their format and not because the uid is unknown.
        if (kind == "text")
            data.setText("p");
        else if (kind == "urls")
            data.setUrls({ QUrl("https://example.org/p") });
        else if (kind == "item")
            data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode("p1"));
        else
            data.setData(UidDragPayload::ContextsFormat, UidDragPayload::encode("p"));
        QSignalSpy changed(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged);

        TLActionTreeWidget *tree = dashboard->tileList().at(0)->actionTree();
        QVERIFY(!enter(tree->viewport(), &data, QPoint(50, 20)).accepted);
        QVERIFY(!enter(dashboard, &data, QPoint(5, 5)).accepted);
        // No enter was accepted before this, so the refusal, action included, has to come from the
        // drop handler alone.
        const DragResult dropped = drop(dashboard, &data, QPoint(5, 5));
        QVERIFY(!dropped.accepted);
        QCOMPARE(dropped.action, Qt::IgnoreAction);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(dashboard->tileUidList(), QStringList({ kInbox }));
    }

    void tileRequestsReachTheDashboardSignals()
    {
        storeTiles({ kInbox, "p" });
        dashboard->composeLayout();
        QVERIFY(showDashboard());
        QSignalSpy goTo(dashboard, &TLProjectDashboardWidget::goToProjectRequested);
        QSignalSpy selection(dashboard, &TLProjectDashboardWidget::selectionChanged);
        QSignalSpy quickLook(dashboard, &TLProjectDashboardWidget::toggleQuickLookRequested);
        // Guarded pointers, so that the check below can tell a record that is still alive after
        // the click from one already freed.
        QList<QPointer<UndoRedoObject>> undo;
        connect(dashboard, &TLProjectDashboardWidget::undoableActionTriggered, this,
                [&undo](UndoRedoObject *record) { undo.append(record); });
        TLProjectDashboardTile *plan = dashboard->tileList().at(1);
        TLActionTreeWidget *tree = plan->actionTree();

        QTest::mouseClick(button(*plan, "labelButton"), Qt::LeftButton);
        QCOMPARE(goTo.count(), 1);
        QCOMPARE(goTo.at(0).at(0).toString(), QStringLiteral("p"));

        // Row 1 is p4, the second open item after p5. The rectangle is used again further down,
        // which relies on the selection and the quick look leaving the row in place.
        const QRect second = tree->visualRect(tree->model()->index(1, 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(!selection.isEmpty());
        QCOMPARE(selection.last().at(0).toString(), QStringLiteral("p4"));

        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(quickLook.count(), 1);

        // Completing an item in the tile leaves an undo record for the main window.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(20, 18));
        QCOMPARE(undo.count(), 1);
        QVERIFY(undo.at(0));
        QCOMPARE(undo.at(0)->uid(), QStringLiteral("p4"));
        QVERIFY(ItemFixture::stored("p4", "completed_dt") != QStringLiteral("<null>"));
    }

    void theItemPanelShowsTheDashboardAtLevelZero()
    {
        storeTiles({ "p", kCompleted, kInbox });
        ActionDockFixture::RecordingPanel panel;
        // Level 5 is above that of the level 2 items, so their absence from the "p" tile below
        // shows that the panel's level does not count there.
        panel.setProtectionLevel(5, false);
        panel.reloadItemsBySelection(ActionDockFixture::kDashboard, 0, 0, 7, 0);
        QVERIFY(ActionDockFixture::show(&panel, QSize(1000, 800)));
        // This dashboard belongs to the panel; the one made in init is never composed here. Both
        // would read the same stored list.
        TLProjectDashboardWidget *shown = panel.dashboard();
        QCOMPARE(panel.findChild<QStackedWidget *>("stack")->currentWidget(), shown);
        QCOMPARE(shown->tileUidList(), QStringList({ "p", kCompleted, kInbox }));
        // Unlocked levels do not reach the tiles.
        QCOMPARE(shownItems(*shown->tileList().at(0)), QStringLiteral("p5,p4,p7,p6,p2"));
        QCOMPARE(shownItems(*shown->tileList().at(1)), QStringLiteral("c6,c5,c4,c3,c2,c1"));
        TestEnvironment::grab(&panel, QStringLiteral("dashboard-in-item-panel.png"));

        // Every selection of the dashboard rebuilds it from the store.
        storeTiles({ kInbox });
        // The store was changed behind the dashboard's back, and the same widget must pick that up
        // when it is selected again, without being replaced.
        panel.reloadItemsBySelection(ActionDockFixture::kDashboard, 0, 0, 7, 0);
        QCOMPARE(shown->tileUidList(), QStringList({ kInbox }));
    }
};

TESSALY_TEST_MAIN(TestTLProjectDashboardWidget)
#include "tst_tlprojectdashboardwidget.moc"
