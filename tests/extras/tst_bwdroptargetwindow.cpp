/*
 * Checks the strip at the screen edge that unfolds under the mouse or a drag and passes drops on
 * to one of three targets. Its edge comes from the stored setting dropFramePosition, which is
 * cleared before each test; a test that wants another edge stores it before it builds the window
 * or calls reloadSettings. Mouse and drag events are made by hand and sent straight to the window,
 * so opening can be checked at once, while folding runs on a timer and is polled for. The tests go
 * from pure geometry through behaviour to rendered pixels.
 */
#include "BWDropFrame.h"
#include "BWDropTargetWindow.h"
#include "BWRotatedLabel.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>

namespace {

// The three formats under which dragData stores its internal kinds; links and plain text use the
// standard ones of QMimeData.
const QString kItems = QStringLiteral("fernlight/tlitems_id");
const QString kProjects = QStringLiteral("fernlight/tlprojects_uid");
const QString kContexts = QStringLiteral("fernlight/tlcontexts_uid");

// An invalid QVariant removes the key, so "never stored" can be tested apart from any stored
// value. The change reaches other QSettings objects of this process, but an existing window reads
// it only in reloadSettings.
void setPosition(const QVariant &position)
{
    QSettings settings;
    if (position.isValid())
        settings.setValue(QStringLiteral("dropFramePosition"), position);
    else
        settings.remove(QStringLiteral("dropFramePosition"));
}

QRect primaryScreen()
{
    // The full screen, including any part that a panel or task bar covers.
    return QGuiApplication::primaryScreen()->geometry();
}

// A drag's data as the trees and other programs write it.
std::unique_ptr<QMimeData> dragData(const QStringList &kinds)
{
    // The kinds are added in the order given, and a name not listed here adds nothing. The caller
    // must keep the result alive as long as an event points to it, since drag events do not own
    // their data.
    auto data = std::make_unique<QMimeData>();
    for (const QString &kind : kinds) {
        if (kind == QLatin1String("item"))
            data->setData(kItems, QByteArray("2024-05-01 10:00:00 123 +0000/host"));
        else if (kind == QLatin1String("project"))
            data->setData(kProjects, QByteArray("PROJECT-1"));
        else if (kind == QLatin1String("context"))
            data->setData(kContexts, QByteArray("CONTEXT-1"));
        else if (kind == QLatin1String("urls"))
            data->setUrls({ QUrl(QStringLiteral("https://example.org/a")) });
        else if (kind == QLatin1String("empty urls"))
            data->setUrls({});
        else if (kind == QLatin1String("text"))
            data->setText(QStringLiteral("plain words"));
    }
    return data;
}

// sendEvent delivers at once, so the window has already reacted when this returns. The real mouse
// pointer is neither moved nor needed.
void enter(QWidget *w)
{
    QEnterEvent event(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPointF(w->mapToGlobal(QPoint(5, 5))));
    QCoreApplication::sendEvent(w, &event);
}

// Only tells the window that the mouse left; the folding that follows needs a running event loop.
void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// The window over a plain desktop colour, as a person would see it.
void saveOnDesktop(const QImage &window, const QString &name)
{
    // Leaves 20 pixels around the window on each side, so a tab of 20 x 120 gives a picture of 60
    // x 160. The gradient covers it completely, which matters as a new QImage is undefined.
    QImage shot(window.width() + 40, window.height() + 40, QImage::Format_ARGB32);
    QPainter p(&shot);
    QLinearGradient desktop(0, 0, shot.width(), shot.height());
    desktop.setColorAt(0, QColor(0x5b, 0x7f, 0xa6));
    desktop.setColorAt(1, QColor(0x9c, 0xb8, 0xd3));
    p.fillRect(shot.rect(), desktop);
    p.drawImage(20, 20, window);
    p.end();
    TestEnvironment::saveArtifact(shot, name);
}

} // namespace

class TestBWDropTargetWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qInfo() << "primary screen" << primaryScreen(); }
    // Runs before each data row too, so a position stored by one row does not leak into the next.
    void init() { setPosition(QVariant()); }

    void stripGeometry_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("collapsed");
        QTest::addColumn<QRect>("expanded");
        // The strip is 120 high and starts 40 below the top of the screen; it is 20 wide when
        // folded and 200 when open.
        QTest::newRow("left") << 0 << QRect(0, 0, 1920, 1080) << QRect(0, 40, 20, 120) << QRect(0, 40, 200, 120);
        // On the right the outer edge stays put: 1920 - 20 = 1900 folded and 1920 - 200 = 1720
        // open.
        QTest::newRow("right") << 1 << QRect(0, 0, 1920, 1080) << QRect(1900, 40, 20, 120)
                               << QRect(1720, 40, 200, 120);
        QTest::newRow("left, screen away from the origin")
            << 0 << QRect(1280, 300, 1366, 768) << QRect(1280, 340, 20, 120) << QRect(1280, 340, 200, 120);
        // The screen's own origin has to be added: its right edge is 1280 + 1366 = 2646, which
        // gives 2626 and 2446, and the top is 300 + 40 = 340.
        QTest::newRow("right, screen away from the origin")
            << 1 << QRect(1280, 300, 1366, 768) << QRect(2626, 340, 20, 120) << QRect(2446, 340, 200, 120);
    }
    void stripGeometry()
    {
        QFETCH(int, position);
        QFETCH(QRect, screen);
        QFETCH(QRect, collapsed);
        QFETCH(QRect, expanded);
        // Called without a window, so screens that this machine does not have can be tried.
        const BWDropTargetWindow::Strip strip = BWDropTargetWindow::stripGeometry(position, screen);
        QCOMPARE(strip.collapsed, collapsed);
        QCOMPARE(strip.expanded, expanded);
    }

    // Built for the stored position: a tab at the screen edge with the
    // targets on its outer side, or nothing shown.
    void builtForThePosition_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("missing") << QVariant() << 0;
        // A settings file may hand a number back as text, so the text "0" must work like the
        // number.
        QTest::newRow("left") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("right") << QVariant(1) << 1;
        QTest::newRow("not shown") << QVariant(2) << 2;
        // Text that is no number and a number outside 0 to 2 both fall back to the left edge.
        QTest::newRow("unreadable") << QVariant(QStringLiteral("edge")) << 0;
        QTest::newRow("no such choice") << QVariant(7) << 0;
    }
    void builtForThePosition()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, position);
        // Must come before the window is built, as the constructor reads the setting.
        setPosition(stored);
        BWDropTargetWindow window;
        QCOMPARE(window.position(), position);
        const Qt::WindowFlags flags = window.windowFlags();
        // Window types share bits with each other, so the type is compared as a whole under its
        // mask. The hints are separate bits and can be tested one by one.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::SplashScreen);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(window.acceptDrops());
        // When not shown, the window still exists and has its flags, but there is no strip whose
        // geometry could be checked.
        if (position == 2) {
            QVERIFY(!window.isVisible());
            return;
        }
        const BWDropTargetWindow::Strip strip = BWDropTargetWindow::stripGeometry(position, primaryScreen());
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), strip.collapsed);
        QCOMPARE(window.collapsedRect(), strip.collapsed);
        QCOMPARE(window.expandedRect(), strip.expanded);
        QCOMPARE(window.label()->text(), QStringLiteral("Tessaly"));
        QCOMPARE(window.label()->angle(), position == 0 ? 90 : 270);
        // The two anchors mirror each other in the tab's width of 20: 12 from the left becomes 20
        // - 12 = 8.
        QCOMPARE(window.label()->anchor(), position == 0 ? QPointF(12, 60) : QPointF(8, 60));
        QStringList captions;
        for (BWDropFrame *frame : window.dropFrames()) {
            captions << frame->caption();
            // isHidden asks for the frame's own state, so the frames must be hidden themselves and
            // not just sit in a hidden window.
            QVERIFY(frame->isHidden());
        }
        // The order counts: it is the order from top to bottom that the geometry check below
        // relies on.
        QCOMPARE(captions, QStringList({ "Inbox", "Review Today", "Review Tomorrow" }));
        QCOMPARE(window.label()->geometry(), QRect(0, 0, 20, 120));

        enter(&window);
        QCOMPARE(window.geometry(), strip.expanded);
        // The label lies on the inner side, the targets slide out from the edge.
        QCOMPARE(window.label()->geometry(), QRect(position == 0 ? 180 : 0, 0, 20, 120));
        // On the left the targets fill 0 to 179 and the label 180 to 199; on the right the label
        // comes first and the targets start at 20.
        const int framesLeft = position == 0 ? 0 : 20;
        const QList<BWDropFrame *> frames = window.dropFrames();
        for (int i = 0; i < frames.size(); ++i) {
            QVERIFY(frames.at(i)->isVisible());
            // Three frames of 40 at 0, 40 and 80 fill the height of 120 without a gap.
            QCOMPARE(frames.at(i)->geometry(), QRect(framesLeft, 40 * i, 180, 40));
        }
    }

    // Opening is at once; folding waits for the collapse time, and coming
    // back before it keeps the window open.
    void expandsAndCollapsesOverTime()
    {
        BWDropTargetWindow window;
        const QRect collapsed = window.collapsedRect();
        const QRect expanded = window.expandedRect();
        QCOMPARE(window.geometry(), collapsed);

        enter(&window);
        QCOMPARE(window.geometry(), expanded);
        // Minimum and maximum both equal the open size, so the window cannot be resized. Both
        // limits have to move with each change of state, or the old ones would hold back the new
        // size.
        QCOMPARE(window.minimumSize(), expanded.size());
        QCOMPARE(window.maximumSize(), expanded.size());

        QElapsedTimer clock;
        // Started before the leave event, so the measured time can only be longer than the real
        // delay, never shorter.
        clock.start();
        leave(&window);
        // Leaving alone changes nothing yet; it only starts the wait.
        QCOMPARE(window.geometry(), expanded);
        QVERIFY(window.isCollapsePending());
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), collapsed, 2000);
        // A lower bound only, so a slow machine does not fail the test while a window that folds
        // at once does.
        QVERIFY2(clock.elapsed() >= 40, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(window.maximumSize(), collapsed.size());
        for (BWDropFrame *frame : window.dropFrames())
            QVERIFY(frame->isHidden());
        QVERIFY(!window.isCollapsePending());

        // No event loop runs between these three events, so the collapse timer cannot fire in
        // between: coming back must cancel it.
        enter(&window);
        leave(&window);
        enter(&window);
        QVERIFY(!window.isCollapsePending());
        QCOMPARE(window.geometry(), expanded);

        // A drag leaving folds the window as well. (Qt hands a drag's later
        // events only to the widget that accepted its entry.)
        const auto data = dragData({ QStringLiteral("urls") });
        // The window is still open from the steps before, so this drag enters an expanded strip.
        // The event only borrows the data, which lives to the end of the test.
        QDragEnterEvent dragEnter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dragEnter);
        QVERIFY(dragEnter.isAccepted());
        QDragLeaveEvent dragLeave;
        QCoreApplication::sendEvent(&window, &dragLeave);
        QVERIFY(window.isCollapsePending());
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), collapsed, 2000);
    }

    void dragIsCheckedByItsData_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        // Expected are a move for the program's own items, projects and contexts, and a copy for
        // links from elsewhere.
        QTest::newRow("item") << QStringList { "item" } << int(Qt::MoveAction) << true;
        QTest::newRow("project") << QStringList { "project" } << int(Qt::MoveAction) << true;
        QTest::newRow("context") << QStringList { "context" } << int(Qt::MoveAction) << true;
        QTest::newRow("links") << QStringList { "urls" } << int(Qt::CopyAction) << true;
        // Two usable kinds in one drag: the project's move is expected here, and in the next row
        // the copy of the links.
        QTest::newRow("project and links") << QStringList { "project", "urls" } << int(Qt::MoveAction) << true;
        QTest::newRow("links and context") << QStringList { "urls", "context" } << int(Qt::CopyAction) << true;
        // Text is no usable kind, and its presence beside an item must not get the drag refused.
        QTest::newRow("item and text") << QStringList { "text", "item" } << int(Qt::MoveAction) << true;
        QTest::newRow("plain text") << QStringList { "text" } << int(Qt::IgnoreAction) << false;
        // The links are set but there are none in the list, which has to count as nothing to drop.
        QTest::newRow("empty link list") << QStringList { "empty urls" } << int(Qt::IgnoreAction) << false;
    }
    void dragIsCheckedByItsData()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, action);
        QFETCH(bool, accepted);
        BWDropTargetWindow window;
        const auto data = dragData(kinds);

        // Both actions are offered, so the action read back is the window's own choice and not the
        // only one possible.
        QDragEnterEvent dragEnter(QPoint(10, 60), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dragEnter);
        QCOMPARE(int(dragEnter.dropAction()), action);
        QCOMPARE(dragEnter.isAccepted(), accepted);
        // Refused or not, the window opens under the drag.
        QCOMPARE(window.geometry(), window.expandedRect());

        // Qt hands the later events of a drag only to the widget that took
        // its entry: a refused drag sees none.
        if (!accepted)
            return;
        QDragMoveEvent dragMove(QPoint(10, 90), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dragMove);
        // The move is a new event with its own state, so the window has to settle on the same
        // action again.
        QCOMPARE(int(dragMove.dropAction()), action);
        QVERIFY(dragMove.isAccepted());
    }

    // The target is found by the height of the drop alone; a frame's range
    // takes in the row below it and the lower frame wins where they meet.
    void dropReachesItsTarget_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        // The rows 0 to 39 belong to the inbox, 40 to 79 to today and 80 to 119 to tomorrow. The
        // points lie on both sides of each border, and y 80 must go to the lower frame.
        QTest::newRow("inbox top") << 0 << QPoint(60, 0) << "item" << "GLOBAL INBOX";
        QTest::newRow("inbox last row") << 0 << QPoint(60, 39) << "urls" << "GLOBAL INBOX";
        QTest::newRow("today first row") << 0 << QPoint(60, 40) << "item" << "INTERNAL REVIEW TODAY";
        QTest::newRow("today last row") << 0 << QPoint(60, 79) << "urls" << "INTERNAL REVIEW TODAY";
        QTest::newRow("boundary goes to tomorrow") << 0 << QPoint(60, 80) << "urls" << "INTERNAL REVIEW TOMORROW";
        QTest::newRow("tomorrow bottom") << 0 << QPoint(60, 119) << "item" << "INTERNAL REVIEW TOMORROW";
        // On the left the open window's label covers x 180 to 199, so this point is on no frame
        // and still counts for the one at its height. On the right the label covers 0 to 19, as
        // used in the last row.
        QTest::newRow("on the label, beside today") << 0 << QPoint(190, 60) << "urls" << "INTERNAL REVIEW TODAY";
        QTest::newRow("right edge, today") << 1 << QPoint(100, 50) << "item" << "INTERNAL REVIEW TODAY";
        QTest::newRow("right edge, on the label") << 1 << QPoint(5, 100) << "urls" << "INTERNAL REVIEW TOMORROW";
    }
    void dropReachesItsTarget()
    {
        QFETCH(int, position);
        QFETCH(QPoint, at);
        QFETCH(QString, kind);
        QFETCH(QString, target);
        setPosition(position);
        BWDropTargetWindow window;
        // Holds pointers to events on this function's stack; they are compared before the events
        // go out of scope.
        QList<QPair<QDropEvent *, QString>> dropped;
        connect(&window, &BWDropTargetWindow::newItemDropped, this,
                [&](QDropEvent *event, const QString &to) { dropped.append({ event, to }); });
        const auto data = dragData({ kind });

        // The entry comes first as in a real drag, and it unfolds the window, so the drop meets
        // the open layout.
        QDragEnterEvent dragEnter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dragEnter);
        QVERIFY(dragEnter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);

        QCOMPARE(dropped.size(), 1);
        // The very event that was sent must be passed on, so a receiver can read its data and
        // answer it.
        QCOMPARE(dropped.at(0).first, &drop);
        QCOMPARE(dropped.at(0).second, target);
        // A drop ends the drag without a leave event, so the drop itself has to start the folding.
        QVERIFY(window.isCollapsePending());
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), window.collapsedRect(), 2000);
    }

    // The strip follows the option at once: edge, label side, reading
    // direction and rounded corners; "not shown" hides it, and the label
    // still brings up the main window afterwards.
    void followsThePositionSetting()
    {
        // Declared before the strip, so it is destroyed after it and the pointer handed over stays
        // valid throughout.
        QWidget mainWindow;
        mainWindow.resize(300, 200);
        BWDropTargetWindow window;
        window.setMainWindow(&mainWindow);
        // The setting is absent at this point, so the strip starts on the left with its right,
        // inner corners rounded.
        QVERIFY(window.styleSheet().contains(QLatin1String("border-top-right-radius")));

        setPosition(1);
        // Storing the setting does not reach the window by itself; this call makes it read the new
        // value.
        window.reloadSettings();
        const BWDropTargetWindow::Strip right = BWDropTargetWindow::stripGeometry(1, primaryScreen());
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), right.collapsed);
        QCOMPARE(window.label()->angle(), 270);
        QVERIFY(window.styleSheet().contains(QLatin1String("border-top-left-radius")));
        // The style of the former edge must be gone, not just joined by the new one.
        QVERIFY(!window.styleSheet().contains(QLatin1String("border-top-right-radius")));
        enter(&window);
        // The strip is left open here on purpose for the next steps: it is hidden while expanded
        // and must come back folded.
        QCOMPARE(window.geometry(), right.expanded);
        QCOMPARE(window.label()->geometry().left(), 0);

        setPosition(2);
        window.reloadSettings();
        QVERIFY(!window.isVisible());

        setPosition(0);
        window.reloadSettings();
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), BWDropTargetWindow::stripGeometry(0, primaryScreen()).collapsed);
        QCOMPARE(window.label()->angle(), 90);
        // Three again: going through several positions must not add further frames.
        QCOMPARE(window.dropFrames().size(), 3);

        QVERIFY(!mainWindow.isVisible());
        // The middle of the folded tab, which the label fills completely.
        QTest::mouseClick(window.label(), Qt::LeftButton, {}, QPoint(10, 60));
        QVERIFY(mainWindow.isVisible());
        // The window system activates a window in its own time, so this is polled where visibility
        // can be checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &mainWindow, 2000);
    }

    void look_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("left") << 0;
        QTest::newRow("right") << 1;
    }
    void look()
    {
        QFETCH(int, position);
        setPosition(position);
        BWDropTargetWindow window;
        const QString side = position == 0 ? QStringLiteral("left") : QStringLiteral("right");

        // Rendered with its transparency kept, since the checks below read alpha values.
        const QImage tab = WidgetTestSupport::renderTransparent(&window, QString());
        saveOnDesktop(tab, QStringLiteral("bwdroptargetwindow-%1-collapsed.png").arg(side));
        QCOMPARE(tab.size(), QSize(20, 120));
        // Dark on the screen-edge side, lighter inside.
        const int edge = position == 0 ? 1 : 18;
        // The tab's columns run from 0 to 19, so 1 and 18 lie one pixel in from either side.
        const int inner = position == 0 ? 18 : 1;
        // Row 5 is far enough down to miss the rounding of the corner.
        QCOMPARE_PIXEL(tab, edge, 5, QColor(0x26, 0x26, 0x26, 255), 10);
        QCOMPARE_PIXEL(tab, inner, 5, QColor(0x62, 0x62, 0x62, 255), 10);
        // The inner corners are rounded off, the edge corners are square.
        QVERIFY(tab.pixelColor(inner, 0).alpha() < 100);
        // Full opacity in the top row shows that the corner at the screen edge is not cut off.
        QCOMPARE(tab.pixelColor(edge, 0).alpha(), 255);
        const auto white = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
        // The name reads along the tab: its letters stand tall and narrow.
        QRect letters;
        // Joins every bright pixel into one bounding box. An empty rectangle adds nothing, so the
        // box starts at the first pixel found.
        for (int y = 0; y < tab.height(); ++y)
            for (int x = 0; x < tab.width(); ++x)
                if (white(tab.pixel(x, y)))
                    letters |= QRect(x, y, 1, 1);
        // Text that was not turned would be wider than tall. Without any bright pixel the box
        // stays empty and fails here too.
        QVERIFY2(letters.height() > 35 && letters.width() < 16,
                 qPrintable(QStringLiteral("%1 x %2").arg(letters.width()).arg(letters.height())));
        // The text must be centred along the tab of 120, give or take 4 pixels.
        QVERIFY(qAbs(letters.center().y() - 60) <= 4);

        enter(&window);
        const QImage open = WidgetTestSupport::renderTransparent(&window, QString());
        saveOnDesktop(open, QStringLiteral("bwdroptargetwindow-%1-expanded.png").arg(side));
        QCOMPARE(open.size(), QSize(200, 120));
        // The targets' dark translucent panels beside the tab.
        const int frameX = position == 0 ? 5 : 25;
        // The panels are 180 wide and start at 0 or 20, so this is column 175 of the first one,
        // near its right end. The alpha of 200 is compared as well, so an opaque panel would fail.
        QCOMPARE_PIXEL(open, frameX + 170, 5, QColor(20, 20, 20, 200), 4);
        // Covers the second frame, rows 40 to 79, from column 40 of the frame onwards; enough
        // bright pixels there mean that its caption is painted.
        QVERIFY(WidgetTestSupport::countPixels(open, QRect(frameX + 35, 40, 140, 40), white) > 20);
    }
};

TESSALY_TEST_MAIN(TestBWDropTargetWindow)
#include "tst_bwdroptargetwindow.moc"
