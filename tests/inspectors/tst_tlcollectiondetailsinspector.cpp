#include "BWDeclarativeView.h"
#include "DetailsTestSupport.h"
#include "LogCapture.h"
#include "ScreenPlacement.h"
#include "TLCollectionDetailsInspector.h"
#include "TestMain.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

using namespace DetailsTestSupport;

namespace {
const QString kGeometryKey = QStringLiteral("CollectionDetailsInspector/geometry");

QSettings store()
{
    return QSettings(QStringLiteral("brindleworks"), QStringLiteral("Tessaly"));
}
}

class TestTLCollectionDetailsInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { store().clear(); }

    void publishesEveryInitialValueBeforeItsFileRuns()
    {
        DetailsProbeFolder folder;
        QMainWindow main;
        TLCollectionDetailsInspector window(&main);
        QStringList seen = takeLog(&window);
        const QStringList expected = {
            "contextModel=string:", "qtInputTitle=string:untitled", "qtWindowGotFocus=string:0",
            "qtPlatformID=string:WIN", "qtItemType=string:", "qtItemUID=string:",
            "qtInputFolderType=string:", "qtInputFolderFlagged=string:", "qtInputTrafficLight=string:",
            "qtInputDTSActivity=string:", "qtInputDTSStart=string:", "qtInputDTSStartSQLDate=string:",
            "qtInputDTSDue=string:", "qtInputDTSDueSQLDate=string:", "qtInputDefaultItemPriority=string:",
            "qtInputDefaultItemType=string:", "qtInputDefaultItemSecurity=number:0",
            "qtInputDefaultContext=string:", "qtInputRACIResponsible=string:", "qtInputRACIAccountible=string:",
            "qtInputRACIConsulted=string:", "qtInputRACIInformed=string:", "qtInputContactName=string:",
            "qtInputContactEmail=string:", "qtInputContactPhone=string:", "qtInputContactOrganization=string:",
            "qtInputContactDivision=string:", "qtInputLocationName=string:", "qtInputLocationStreet=string:",
            "qtInputLocationCity=string:", "qtInputLocationZIP=string:", "qtInputLocationCountry=string:",
        };
        // The probe reads them in the order above, once each, when it is first evaluated.
        QCOMPARE(seen, expected);

        // Built as a child of the main window: that is its window then.
        QCOMPARE(published(&window, "QtWindow").value<QObject *>(), &main);
        QCOMPARE(published(&window, "QtHandler").value<QObject *>(), &window);
        QVERIFY(!window.isLoading());
        QVERIFY(window.uid().isEmpty());
        QVERIFY(!window.isVisible());

        QCOMPARE(window.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(window.styleSheet(), QStringLiteral("background:transparent;"));
        QVERIFY(window.view()->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.view()->resizeMode(), QQuickWidget::SizeRootObjectToView);
        QCOMPARE(window.view()->parentWidget(), &window);
    }

    void aMissingFileIsLoggedAndTheWindowStillWorks()
    {
        DetailsProbeFolder folder(DetailsProbeFolder::NoQmlFolder);
        LogCapture log;
        TLCollectionDetailsInspector window;
        QVERIFY(!window.view()->rootObject());
        const QString marked = log.lines().filter(QStringLiteral("++++++++++++")).value(0);
        QVERIFY2(marked.contains(QStringLiteral("TLCollectionDetailsInspector.qml")), qPrintable(marked));
        QSignalSpy starting(&window, &TLCollectionDetailsInspector::loadItemStarting);
        window.show();
        QVERIFY(window.isVisible());
        QCOMPARE(starting.count(), 1);
        QCOMPARE(published(&window, "qtItemType").toString(), QString());
    }

    void firstShownAtItsCornerWithItsSize()
    {
        DetailsProbeFolder folder;
        TLCollectionDetailsInspector window;
        window.show();
        QCOMPARE(window.geometry(), QRect(20, 80, 560, 435));
    }

    void aSavedGeometryKeepsItsPositionButNotItsSize()
    {
        DetailsProbeFolder folder;
        {
            TLCollectionDetailsInspector window;
            window.show();
            window.setGeometry(110, 95, 300, 200);
            window.close();
        }
        QVERIFY(store().contains(kGeometryKey));
        TLCollectionDetailsInspector window;
        QCOMPARE(window.pos(), QPoint(110, 95));
        window.show();
        QCOMPARE(window.geometry(), QRect(110, 95, 560, 435));
    }

    void aWindowSavedOffEveryScreenComesBack()
    {
        DetailsProbeFolder folder;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        {
            TLCollectionDetailsInspector window;
            window.show();
            window.move(screen.right() + 400, screen.bottom() + 300);
            window.close();
        }
        TLCollectionDetailsInspector window;
        window.show();
        QVERIFY2(screen.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
        QCOMPARE(window.size(), QSize(560, 435));
    }

    void placementOnScreenLayouts_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("expected");

        const QRect one(0, 0, 1920, 1080);
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        // A smaller screen above the main one, reaching into negative y.
        const QRect above(320, -900, 1600, 900);
        const QSize size(560, 435);
        QTest::newRow("inside") << QRect(QPoint(20, 80), size) << QList<QRect> { one } << QPoint(20, 80);
        QTest::newRow("partly off the right edge, its top reachable")
            << QRect(QPoint(1700, 100), size) << QList<QRect> { one } << QPoint(1700, 100);
        QTest::newRow("beyond the right edge") << QRect(QPoint(2500, 100), size) << QList<QRect> { one }
                                               << QPoint(1920 - 560, 100);
        QTest::newRow("below the bottom") << QRect(QPoint(300, 1200), size) << QList<QRect> { one }
                                          << QPoint(300, 1080 - 435);
        QTest::newRow("top above the screen") << QRect(QPoint(300, -30), size) << QList<QRect> { one }
                                              << QPoint(300, 0);
        QTest::newRow("only a sliver of its top on screen") << QRect(QPoint(1900, 200), size)
                                                             << QList<QRect> { one } << QPoint(1920 - 560, 200);
        QTest::newRow("on the second screen") << QRect(QPoint(2100, 300), size) << QList<QRect> { left, right }
                                              << QPoint(2100, 300);
        QTest::newRow("across both screens") << QRect(QPoint(1700, 300), size) << QList<QRect> { left, right }
                                             << QPoint(1700, 300);
        QTest::newRow("below the shorter second screen")
            << QRect(QPoint(2200, 1040), size) << QList<QRect> { left, right } << QPoint(2200, 1024 - 435);
        QTest::newRow("a screen that is gone") << QRect(QPoint(3400, 200), size) << QList<QRect> { left }
                                               << QPoint(1920 - 560, 200);
        QTest::newRow("on the screen above") << QRect(QPoint(400, -800), size) << QList<QRect> { one, above }
                                             << QPoint(400, -800);
        // Off both, beside the gap left of the screen above: the nearer screen takes it.
        QTest::newRow("in the gap, nearer the main screen")
            << QRect(QPoint(-500, -700), size) << QList<QRect> { one, above } << QPoint(0, 0);
        QTest::newRow("in the gap, nearer the screen above")
            << QRect(QPoint(-300, -850), size) << QList<QRect> { one, above } << QPoint(320, -850);
        QTest::newRow("larger than the screen") << QRect(-100, -100, 900, 700) << QList<QRect> { QRect(0, 0, 800, 600) }
                                                << QPoint(0, 0);
        QTest::newRow("no screens known") << QRect(QPoint(5000, 5000), size) << QList<QRect> {} << QPoint(5000, 5000);
    }
    void placementOnScreenLayouts()
    {
        QFETCH(QRect, window);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, expected);
        QCOMPARE(ScreenPlacement::positionOnScreens(window, screens), expected);
    }

    void showAndHideFollowTheToggle()
    {
        DetailsProbeFolder folder;
        QMainWindow main;
        main.show();
        TLCollectionDetailsInspector window(&main);
        window.setMainWindow(&main);
        QSignalSpy starting(&window, &TLCollectionDetailsInspector::loadItemStarting);
        takeLog(&window);
        window.show();
        QVERIFY(window.isVisible());
        // Displays the selection (none yet) at once, through the root functions.
        QCOMPARE(starting.count(), 1);
        QCOMPARE(takeLog(&window), QStringList({ "loadItemStarting", "qtItemType=string:", "qtItemUID=string:",
                                                 "updatePanelSelection", "activateFirstInputOnPanel" }));
        window.activateWindow();
        window.hide();
        QVERIFY(!window.isVisible());
        QTRY_COMPARE(QGuiApplication::focusWindow(), main.windowHandle());

        // The close button of the view hides it the same way.
        window.show();
        window.CloseButtonClicked();
        QVERIFY(!window.isVisible());
    }

    void rootConnectionsAreMadeOnce()
    {
        DetailsProbeFolder folder;
        TLCollectionDetailsInspector window;
        window.show();
        window.hide();
        window.show();
        takeLog(&window);
        window.displayItemFromIndex(QModelIndex());
        QCOMPARE(takeLog(&window).filter(QStringLiteral("updatePanelSelection")).size(), 1);
    }

    void activationIsPublished()
    {
        DetailsProbeFolder folder;
        TLCollectionDetailsInspector window;
        window.show();
        takeLog(&window);
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(published(&window, "qtWindowGotFocus"), QVariant(QStringLiteral("1")));
        QMainWindow other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!window.isActiveWindow());
        QCOMPARE(published(&window, "qtWindowGotFocus"), QVariant(QStringLiteral("0")));

        // Any other change is no news for the view.
        takeLog(&window);
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(&window, &fontChange);
        QCOMPARE(takeLog(&window), QStringList());
    }

    void theWindowMovesByThePointersOffset()
    {
        DetailsProbeFolder folder;
        TLCollectionDetailsInspector window;
        window.show();
        window.move(200, 150);
        window.startMoveTrigger(40, 12);
        window.moveTrigger(40, 12);
        QCOMPARE(window.pos(), QPoint(200, 150));
        window.moveTrigger(50, 7);
        QCOMPARE(window.pos(), QPoint(210, 145));
        // The view moved with the window: the pointer is over the start point again.
        window.moveTrigger(40, 12);
        QCOMPARE(window.pos(), QPoint(210, 145));
    }

    void diagnosticCallsChangeNothing()
    {
        DetailsProbeFolder folder;
        LogCapture log;
        TLCollectionDetailsInspector window;
        takeLog(&window);
        window.ReviewDataChanged();
        window.Resize(QSize(321, 123));
        QCOMPARE(takeLog(&window), QStringList());
        QVERIFY(log.contains(QStringLiteral("321")));

        window.setWindowTitle(QStringLiteral("Renamed"));
        QCOMPARE(takeLog(&window), QStringList({ "qtInputTitle=string:Renamed" }));
    }

    void typedDatesBecomeStoredTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Berlin keeps summer time in June and winter time in January.
        QTest::newRow("date and time") << "2024-06-01 09:30" << "2024-06-01 07:30:00 +0000";
        QTest::newRow("extra blanks") << "  2024-06-01   09:30 " << "2024-06-01 07:30:00 +0000";
        QTest::newRow("winter, back across midnight") << "2024-01-15 00:30" << "2024-01-14 23:30:00 +0000";
        QTest::newRow("no such day") << "2024-02-30" << "";
        QTest::newRow("words") << "some day" << "";
    }
    void typedDatesBecomeStoredTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        DetailsProbeFolder folder;
        TLCollectionDetailsInspector window;
        QCOMPARE(window.storedDateTimeForInput(typed), stored);
    }
};

TESSALY_TEST_MAIN(TestTLCollectionDetailsInspector)
#include "tst_tlcollectiondetailsinspector.moc"
