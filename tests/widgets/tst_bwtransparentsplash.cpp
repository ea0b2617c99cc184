/*
 * Checks a frameless splash window and a click-through hint overlay: where they place themselves
 * and what they paint. Placement is compared with fixed rectangles or with the class's own static
 * calculation; painting is rendered into an image, then compared with the source picture at chosen
 * points or searched for pixels of the text's colour. Each test builds its own widgets, so the
 * tests do not depend on their order; they share just the banner's path and the pixel sampler.
 */
#include "BWClickHereOverlay.h"
#include "BWTransparentSplash.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

namespace {
const QString banner = QStringLiteral(":/Pictorium Desktop/build/BWTessalyStartup2.png");

// A few fully opaque pixels of a picture, spread over it.
QList<QPoint> opaquePixels(const QImage &image, int wanted, int fromRow = 0)
{
    // Looks at every third row and every fifth column, row by row, so the result fills up from the
    // topmost opaque rows. It can hold fewer points than wanted, none for a picture that failed to
    // load, so callers check its size before they rely on it.
    QList<QPoint> found;
    for (int y = fromRow; y < image.height() && found.size() < wanted; y += 3)
        for (int x = 0; x < image.width() && found.size() < wanted; x += 5)
            if (qAlpha(image.pixel(x, y)) == 255)
                found << QPoint(x, y);
    return found;
}
}

class TestBWTransparentSplash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void centredGeometry_data()
    {
        QTest::addColumn<QSize>("splash");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("expected");
        // Hides the path of the same name above. The size is the one
        // showCenteredUsesPictureOrOwnSize() expects of the picture itself.
        const QSize banner(521, 209);
        // Across, half the free width is used: (1920 - 521) / 2 = 699. Down, the free height is
        // 871, its half 435, and a third of that half is taken off again: 435 - 145 = 290, a
        // little above the middle.
        QTest::newRow("1920x1080") << banner << QRect(0, 0, 1920, 1080) << QRect(699, 290, 521, 209);
        QTest::newRow("1024x600") << banner << QRect(0, 0, 1024, 600) << QRect(251, 130, 521, 209);
        QTest::newRow("800x400, centred exactly") << banner << QRect(0, 0, 800, 400) << QRect(139, 95, 521, 209);
        // These two rows hold the limit between the rules. A free height of 202 has the half 101
        // and gives 101 - 33 = 68; 201 has the half 100, which stays as it is.
        QTest::newRow("free height 202") << banner << QRect(0, 0, 800, 411) << QRect(139, 68, 521, 209);
        QTest::newRow("free height 201") << banner << QRect(0, 0, 800, 410) << QRect(139, 100, 521, 209);
        // The screen's own origin is added: 1920 + (1280 - 521) / 2 = 2299.
        QTest::newRow("second screen to the right") << banner << QRect(1920, 0, 1280, 1024) << QRect(2299, 272, 521, 209);
        // Negative free space is halved too, (500 - 600) / 2 = -50, so the splash sticks out
        // equally on both sides.
        QTest::newRow("larger than the screen") << QSize(600, 400) << QRect(0, 0, 500, 300) << QRect(-50, -50, 600, 400);
    }
    void centredGeometry()
    {
        QFETCH(QSize, splash);
        QFETCH(QRect, screen);
        QFETCH(QRect, expected);
        QCOMPARE(BWTransparentSplash::centeredGeometry(splash, screen), expected);
    }

    void showCenteredUsesPictureOrOwnSize()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        BWTransparentSplash splash;
        QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.message(), QString());
        QCOMPARE(splash.messageColour(), QColor(Qt::white));
        QCOMPARE(splash.messageAlignment(), 0);

        // With no picture set, showCentered() has to keep the size given here; once there is a
        // picture, its size wins over the 300 x 100.
        splash.resize(300, 100);
        splash.showCentered();
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.geometry(), BWTransparentSplash::centeredGeometry(QSize(300, 100), screen));

        splash.setPixmap(QPixmap(banner));
        splash.showCentered();
        QCOMPARE(splash.geometry(), BWTransparentSplash::centeredGeometry(QSize(521, 209), screen));
    }

    void messageUnderThePicture()
    {
        BWTransparentSplash splash;
        splash.setPixmap(QPixmap(banner));
        splash.showCentered();
        splash.showMessage(QStringLiteral("Opening the database ..."), Qt::AlignLeft | Qt::AlignBottom, Qt::white);
        QCOMPARE(splash.message(), QStringLiteral("Opening the database ..."));
        QCOMPARE(splash.messageAlignment(), int(Qt::AlignLeft | Qt::AlignBottom));

        const QImage image = WidgetTestSupport::renderTransparent(&splash, QStringLiteral("splash"));
        const QImage picture(banner);
        for (const QPoint &p : { QPoint(100, 30), QPoint(400, 60), QPoint(20, 150) })
            QCOMPARE_PIXEL(image, p.x(), p.y(), picture.pixelColor(p), 2);
        // White italic text in (15, 180, w - 20, 20), where the banner has none.
        const QRect line(15, 180, 285, 20);
        // The pair of counts proves that the white comes from the message: more than 10 bright
        // pixels in the rendered splash, none in the same area of the bare picture.
        QVERIFY(WidgetTestSupport::countPixels(image, line, [](QRgb c) { return qGray(c) > 240; }) > 10);
        QCOMPARE(WidgetTestSupport::countPixels(picture.convertToFormat(QImage::Format_ARGB32), line,
                                                [](QRgb c) { return qGray(c) > 240; }),
                 0);
        // The row above it is the picture's own.
        QVERIFY_IMAGE_NEAR(image.copy(15, 178, 285, 1), picture.copy(15, 178, 285, 1));
    }

    void messageWithoutPictureUsesTheLabelsLook()
    {
        BWTransparentSplash splash;
        splash.resize(300, 80);
        splash.showMessage(QStringLiteral("Loading"), Qt::AlignLeft | Qt::AlignBottom, Qt::white);
        const QImage image = WidgetTestSupport::renderTransparent(&splash, QStringLiteral("splash-nopicture"));
        // The label's own dark pen near the bottom, in (15, h - 36, w - 20, 20), not white.
        const auto ink = [](QRgb c) { return qAlpha(c) > 200 && qGray(c) < 100; };
        const QRect line(15, 80 - 36, 280, 20);
        const int inside = WidgetTestSupport::countPixels(image, line, ink);
        QVERIFY(inside > 10);
        // Equal counts for the whole image and for the line mean that no dark pixel lies outside
        // the line's rectangle.
        QCOMPARE(WidgetTestSupport::countPixels(image, image.rect(), ink), inside);
    }

    void overlayPaintsTheHint()
    {
        QWidget window;
        window.resize(600, 500);
        auto *overlay = new BWClickHereOverlay(&window);
        overlay->setGeometry(0, 0, 600, 500);
        QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The top edge follows the overlay's height: 500 - 400 = 100. At a height of 300 further
        // down it becomes -100.
        QCOMPARE(BWClickHereOverlay::hintRect(overlay->size()), QRect(47, 100, 400, 200));

        const QImage hint(BWClickHereOverlay::hintPicturePath());
        QCOMPARE(hint.size(), QSize(400, 200));
        const QList<QPoint> ink = opaquePixels(hint, 12);
        QVERIFY(ink.size() >= 6);

        QImage image = WidgetTestSupport::renderTransparent(overlay, QStringLiteral("clickhere-overlay"));
        for (const QPoint &p : ink)
            QCOMPARE_PIXEL(image, 47 + p.x(), 100 + p.y(), hint.pixelColor(p), 2);
        // Both points lie outside the hint, which covers x 47 to 446 and y 100 to 299, so the
        // overlay must leave them fully transparent.
        QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(image.pixel(500, 450)), 0);

        // Less than 400 pixels high: the picture starts above the top and is cut.
        overlay->resize(600, 300);
        image = WidgetTestSupport::renderTransparent(overlay, QStringLiteral("clickhere-overlay-low"));
        // With the top at -100, the first 100 rows of the picture are cut off. Sampling from row
        // 120 gives points that are still visible: row 120 lands on row 20.
        const QList<QPoint> arrow = opaquePixels(hint, 6, 120);
        QCOMPARE(arrow.size(), 6);
        for (const QPoint &p : arrow)
            QCOMPARE_PIXEL(image, 47 + p.x(), p.y() - 100, hint.pixelColor(p), 2);
    }

    void clicksPassThroughTheOverlay()
    {
        QWidget window;
        window.resize(400, 300);
        auto *button = new QPushButton(QStringLiteral("Add Action"), &window);
        button->setGeometry(60, 200, 120, 30);
        auto *overlay = new BWClickHereOverlay(&window);
        overlay->setGeometry(window.rect());
        overlay->raise();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The click goes to the window, not to the button, so that Qt itself looks for the widget
        // under the point. Sent straight to the button, it would arrive even if the overlay
        // blocked the mouse.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        QCOMPARE(clicked.count(), 1);
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp file.
TESSALY_TEST_MAIN(TestBWTransparentSplash)
#include "tst_bwtransparentsplash.moc"
