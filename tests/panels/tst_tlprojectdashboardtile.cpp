/*
 * Each test builds tiles on a freshly opened and filled database, once per backend, and drives
 * them with real mouse and key events. A tile made for a list uid is checked for its header, its
 * strip colour, the rows of its tree and the signals it sends. The tile's toggle swaps the tree's
 * model, so the model tester has to be attached again after each click on it. Tiles made during a
 * test are tracked and deleted in cleanup, while the clock is still pinned.
 */
#include "Clock.h"
#include "DashboardFixture.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDashboardTile.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSignalSpy>

using namespace DashboardFixture;

class TestTLProjectDashboardTile : public QObject
{
    Q_OBJECT

    // A tile shown at the width of one dashboard column; its models are
    // watched by the model tester.
    TLProjectDashboardTile *makeTile(const QString &uid)
    {
        // The tile has no parent, so nothing but the tiles list makes sure it is deleted.
        auto *tile = new TLProjectDashboardTile(uid, nullptr);
        tiles.append(tile);
        watchModel(*tile);
        // Just the width is imposed; the height stays what the tile gave itself, which a later
        // test expects to be 236.
        tile->resize(420, tile->height());
        tile->show();
        // QVERIFY returns without a value and so can't be used in a function that returns a
        // pointer; a warning is left instead.
        if (!QTest::qWaitForWindowExposed(tile))
            qWarning("the tile never showed");
        return tile;
    }
    void watchModel(TLProjectDashboardTile &tile)
    {
        // The tester is a child of the model it watches and dies with it. A model put in later has
        // no tester until this is called again.
        if (QAbstractItemModel *model = tile.actionTree()->model())
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
    // Guarded pointers, because a test may delete its tile itself: the entry then turns null and
    // the delete in cleanup does nothing.
    QList<QPointer<TLProjectDashboardTile>> tiles;

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        // Comes from the global data of initTestCase_data, so the whole set of tests runs again
        // for each backend row.
        QFETCH_GLOBAL(int, backend);
        // Pinned before the lists are filled and released in cleanup, so the stored data and the
        // tile under test see the same clock. A QVERIFY that fails below keeps the test function
        // from running.
        pinClock();
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillLists());
    }
    void cleanup()
    {
        for (const auto &tile : std::as_const(tiles))
            delete tile;
        tiles.clear();
        // Objects given to deleteLater wait for an event loop; sending the events here frees them
        // before the next test opens its database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::unpin();
    }

    void headerTitleAndStatusStrip_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("strip");
        // Grey is expected for status 3, for the out-of-range status 9 and for the review lists;
        // green is expected where there is no status, even for a uid that matches no list.
        const QColor green(0, 128, 0), yellow(255, 255, 0), red(255, 0, 0), grey(128, 132, 143);
        QTest::newRow("inbox, no status") << kInbox << "Inbox" << green;
        QTest::newRow("overdue") << kOverdue << "Overdue" << grey;
        QTest::newRow("this week") << kThisWeek << "This Week" << grey;
        QTest::newRow("everything") << "INTERNAL REVIEW EVERYTHING"
                                    << "Everything" << grey;
        QTest::newRow("status 1") << "p"
                                  << "Plan" << yellow;
        QTest::newRow("status 2") << "r"
                                  << "Risk" << red;
        QTest::newRow("status 3") << "g"
                                  << "Gone" << grey;
        QTest::newRow("status 9") << "o"
                                  << "Odd" << grey;
        // An unknown uid still gives a usable tile: it keeps the uid it was given, its title is
        // empty and its strip is green.
        QTest::newRow("no such list") << "nowhere" << QString() << green;
    }
    void headerTitleAndStatusStrip()
    {
        QFETCH(QString, uid);
        QFETCH(QString, title);
        QFETCH(QColor, strip);
        TLProjectDashboardTile *tile = makeTile(uid);
        QCOMPARE(tile->listUID(), uid);
        QCOMPARE(button(*tile, "labelButton")->text(), title);
        QCOMPARE(button(*tile, "closeButton")->text(), QStringLiteral("X"));
        QCOMPARE(button(*tile, "toggleButton")->text(), QStringLiteral("Next Steps"));
        QVERIFY2(WidgetTestSupport::colourNear(stripColour(*tile), strip, 2),
                 qPrintable(stripColour(*tile).name()));

        // Close, spacer, title and toggle from left to right over the strip
        // and the tree; the title takes what the others leave.
        QCOMPARE(tile->height(), 236);
        // The header widths add up to the tile: 20 + 40 + 300 + 60 = 420. Downwards, the 25 pixel
        // header and the 2 pixel strip put the tree at 27; with its 210 pixels it ends at 237, one
        // past the tile's height of 236.
        QCOMPARE(button(*tile, "closeButton")->geometry(), QRect(0, 0, 20, 25));
        QCOMPARE(tile->findChild<QWidget *>("headerSpacer")->geometry(), QRect(20, 0, 40, 25));
        QCOMPARE(button(*tile, "labelButton")->geometry(), QRect(60, 0, 420 - 120, 25));
        QCOMPARE(button(*tile, "toggleButton")->geometry(), QRect(360, 0, 60, 25));
        QCOMPARE(tile->findChild<QWidget *>("statusStrip")->geometry(), QRect(0, 25, 420, 2));
        QCOMPARE(tile->actionTree()->geometry(), QRect(0, 27, 420, 210));
        QCOMPARE(tile->actionTree()->displayStyle(), int(TLActionTreeWidget::TLActionTreeDashboardStyle));
        // With drops off, a drag over the items is passed on to the parents, which is how the
        // dashboard gets to see it.
        QVERIFY(!tile->actionTree()->acceptDrops());
        for (int column = 1; column < tile->actionTree()->model()->columnCount(); ++column)
            QVERIFY(tile->actionTree()->isColumnHidden(column));
        QVERIFY(!tile->actionTree()->isColumnHidden(0));
    }

    void listsTheFirstOpenOrCompletedItems_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("completed");
        // Level 2 items ("s", "sc") never show; Completed lists all its items.
        QTest::newRow("project") << "p"
                                 << "p5,p4,p7,p6,p2"
                                 << "c6,c5,c4,c3,c2";
        // An empty string means no rows at all: once toggled, the Inbox tile must be empty.
        QTest::newRow("inbox") << kInbox << "i1" << "";
        QTest::newRow("today") << kToday << "i1" << "";
        // Both columns hold the same six uids, so here the toggle has to replace the model and the
        // button text while the rows stay the same.
        QTest::newRow("completed list") << kCompleted << "c6,c5,c4,c3,c2,c1"
                                        << "c6,c5,c4,c3,c2,c1";
    }
    void listsTheFirstOpenOrCompletedItems()
    {
        QFETCH(QString, uid);
        QFETCH(QString, open);
        QFETCH(QString, completed);
        TLProjectDashboardTile *tile = makeTile(uid);
        QPushButton *toggle = button(*tile, "toggleButton");
        const QString title = button(*tile, "labelButton")->text();
        const QColor strip = stripColour(*tile);
        QCOMPARE(shownItems(*tile), open);

        // The guarded pointer serves twice: to tell the new model from the old one, and to show
        // later that the old one was freed.
        QPointer<QAbstractItemModel> first = tile->actionTree()->model();
        QTest::mouseClick(toggle, Qt::LeftButton);
        watchModel(*tile);
        QCOMPARE(toggle->text(), QStringLiteral("Completed"));
        QCOMPARE(shownItems(*tile), completed);
        QVERIFY(tile->actionTree()->model() != first);
        for (int column = 1; column < tile->actionTree()->model()->columnCount(); ++column)
            QVERIFY(tile->actionTree()->isColumnHidden(column));
        // The replaced model goes once the click is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Without this the tile could pile up one model per toggle and still show the right rows.
        QVERIFY(!first);

        QTest::mouseClick(toggle, Qt::LeftButton);
        watchModel(*tile);
        QCOMPARE(toggle->text(), QStringLiteral("Next Steps"));
        QCOMPARE(shownItems(*tile), open);
        // Neither the title nor the strip follows a toggle.
        QCOMPARE(button(*tile, "labelButton")->text(), title);
        QCOMPARE(stripColour(*tile), strip);
        // Blanks in the row name become hyphens, so "completed list" is saved as
        // dashboard-tile-completed-list.png.
        TestEnvironment::grab(tile, QStringLiteral("dashboard-tile-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    void theModelGoesWithTheTile()
    {
        TLProjectDashboardTile *tile = makeTile("p");
        QPointer<QAbstractItemModel> model = tile->actionTree()->model();
        QVERIFY(model);
        // No deferred deletes are sent before the check, so the model has to go together with the
        // tile and not at some later turn of the event loop.
        delete tile;
        QVERIFY(!model);
    }

    void clicksBecomeRequests()
    {
        TLProjectDashboardTile *tile = makeTile("p");
        QSignalSpy remove(tile, &TLProjectDashboardTile::removeProjectFromDashboard);
        QSignalSpy goTo(tile, &TLProjectDashboardTile::goToProjectRequested);
        QSignalSpy selection(tile, &TLProjectDashboardTile::selectionChangeRequested);
        QSignalSpy quickLook(tile, &TLProjectDashboardTile::toggleQuickLookRequested);

        QTest::mouseClick(button(*tile, "labelButton"), Qt::LeftButton);
        QCOMPARE(goTo.count(), 1);
        QCOMPARE(goTo.at(0).at(0).toString(), QStringLiteral("p"));
        QTest::mouseClick(button(*tile, "closeButton"), Qt::LeftButton);
        QCOMPARE(remove.count(), 1);
        QCOMPARE(remove.at(0).at(0).toString(), QStringLiteral("p"));

        // Only the title shows, but the uid comes from the row.
        TLActionTreeWidget *tree = tile->actionTree();
        // The open items of "p" are p5, p4, p7 in that order, so row 2 must report p7.
        const QModelIndex third = tree->model()->index(2, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(third).center());
        QVERIFY(!selection.isEmpty());
        QCOMPARE(selection.last().at(0).toString(), QStringLiteral("p7"));
        // Below the Inbox's one row there is no item.
        TLProjectDashboardTile *inbox = makeTile(kInbox);
        QSignalSpy noItem(inbox, &TLProjectDashboardTile::selectionChangeRequested);
        // A click on empty space must still emit, and each emission must carry an empty uid.
        QTest::mouseClick(inbox->actionTree()->viewport(), Qt::LeftButton, {}, QPoint(200, 150));
        QVERIFY(!noItem.isEmpty());
        for (const auto &arguments : std::as_const(noItem))
            QCOMPARE(arguments.at(0).toString(), QString());
        // Clicks on items must not count as a click on the title or on the close button, so both
        // totals stand where the first two clicks left them.
        QCOMPARE(goTo.count(), 1);
        QCOMPARE(remove.count(), 1);

        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(quickLook.count(), 1);
        // Space asks for the quick look and must not complete the selected item, so p7 keeps its
        // null completion date.
        QCOMPARE(ItemFixture::stored("p7", "completed_dt"), QStringLiteral("<null>"));
    }
};

TESSALY_TEST_MAIN(TestTLProjectDashboardTile)
#include "tst_tlprojectdashboardtile.moc"
