/*
 * Checks how WindowPlacement computes a default window position, a first-run position and a
 * correction for a frame that may be out of reach. Two of the three checks are driven by tables
 * whose rows hold the input and the expected QRect; the test body fetches a row and compares once.
 * Screens are passed in as plain sizes and rectangles.
 */
#include "TestMain.h"
#include "WindowPlacement.h"

class tst_WindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs these slots by name: the one ending in _data fills the table, then its partner
    // runs once per row. Renaming one alone breaks the pair.
    void defaultGeometry_data();
    void defaultGeometry();
    void firstRunGeometry();
    void keptOnScreen_data();
    void keptOnScreen();
};

void tst_WindowPlacement::defaultGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("expected");
    // The rows agree with a size of max(1100, w / 2) by max(650, h / 2), centred, then raised by
    // 60 but no higher than y = 30. For a height of 1080, (1080 - 650) / 2 - 60 = 155; for 768, 59
    // - 60 = -1, so 30.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(410, 155, 1100, 650);
    QTest::newRow("1366x768") << QSize(1366, 768) << QRect(133, 30, 1100, 650);
    QTest::newRow("2560x1440") << QSize(2560, 1440) << QRect(640, 300, 1280, 720);
    // Narrower than 2200: the width stays 1100.
    QTest::newRow("2000x1200") << QSize(2000, 1200) << QRect(450, 215, 1100, 650);
    // Narrower than 1100: the left edge is negative.
    QTest::newRow("1024x768") << QSize(1024, 768) << QRect(-38, 30, 1100, 650);
    // Halves are truncated toward zero.
    QTest::newRow("2201x1301") << QSize(2201, 1301) << QRect(550, 265, 1100, 650);
    QTest::newRow("3841x2161") << QSize(3841, 2161) << QRect(960, 480, 1920, 1080);
}

void tst_WindowPlacement::defaultGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::defaultGeometry(screen), expected);
}

void tst_WindowPlacement::firstRunGeometry()
{
    // Margins of 120 at each side and 100 at top and bottom: 1920 - 240 = 1680 and 1080 - 200 =
    // 880.
    QCOMPARE(WindowPlacement::firstRunGeometry(QRect(0, 0, 1920, 1080)), QRect(120, 100, 1680, 880));
    // A second screen keeps its origin.
    QCOMPARE(WindowPlacement::firstRunGeometry(QRect(1920, -200, 1280, 1024)), QRect(2040, -100, 1040, 824));
}

void tst_WindowPlacement::keptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    const QRect hd(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << QList<QRect>{ hd } << QRect(100, 100, 800, 600);
    // 300 of the 800 columns still show, enough to leave the frame where it is.
    QTest::newRow("half off the left") << QRect(-500, 100, 800, 600) << QList<QRect>{ hd } << QRect(-500, 100, 800, 600);
    QTest::newRow("wider than the screen") << QRect(-38, 30, 1100, 650) << QList<QRect>{ QRect(0, 0, 1024, 768) }
                                           << QRect(-38, 30, 1100, 650);
    QTest::newRow("on the second screen") << QRect(2000, 50, 800, 600) << QList<QRect>{ hd, right }
                                          << QRect(2000, 50, 800, 600);
    // A screen that is gone: back to the first one, centred.
    QTest::newRow("screen unplugged") << QRect(2000, 50, 800, 600) << QList<QRect>{ hd } << QRect(560, 240, 800, 600);
    // Centring has no upward shift here, unlike defaultGeometry: (1080 - 650) / 2 = 215, not 155.
    QTest::newRow("far away") << QRect(-9000, -9000, 1100, 650) << QList<QRect>{ hd } << QRect(410, 215, 1100, 650);
    // Only a sliver shows: too little to take hold of.
    QTest::newRow("sliver at the right") << QRect(1900, 100, 800, 600) << QList<QRect>{ hd } << QRect(560, 240, 800, 600);
    QTest::newRow("sliver at the bottom") << QRect(100, 1060, 800, 600) << QList<QRect>{ hd } << QRect(560, 240, 800, 600);
    // Larger than the screen it goes back to: shrunk to it.
    QTest::newRow("too large") << QRect(5000, 0, 2560, 1440) << QList<QRect>{ QRect(0, 0, 1366, 768) }
                               << QRect(0, 0, 1366, 768);
    QTest::newRow("no screens") << QRect(5000, 0, 800, 600) << QList<QRect>{} << QRect(5000, 0, 800, 600);
}

void tst_WindowPlacement::keptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::keptOnScreen(frame, screens), expected);
}

// The class is declared in a .cpp file, so its moc output has to be included after it for Q_OBJECT
// to link.
TESSALY_TEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
