/*
 * Checks a notice panel that shows a text on the desktop and deletes itself after closing. One
 * test fixes the geometry for given screens without building a panel, others follow a panel from
 * showing to deletion, and the last renders one and samples its pixels. Panels on the heap are
 * held in a QPointer, which turns null on deletion, so one that stays behind fails its test. The
 * QTRY macros keep the event loop running, which the timed close and the deletion need.
 */
#include "TLDesktopInfoViewer.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

class TestTLDesktopInfoViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("topLeft");
        // The expected x agrees with (width - 680) / 2.3 cut towards zero, and y with (height -
        // 100) / 2; the screen's origin is added afterwards. For 1920 x 1080 that is 1240 / 2.3 =
        // 539 and 980 / 2 = 490. A width of 640 gives -40 / 2.3 = -17, so the panel overhangs the
        // screen.
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QPoint(539, 490);
        QTest::newRow("1366 x 768") << QRect(0, 0, 1366, 768) << QPoint(298, 334);
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << QPoint(260, 462);
        QTest::newRow("narrower than the panel") << QRect(0, 0, 640, 480) << QPoint(-17, 190);
        // A primary screen away from the desktop's origin keeps the notice.
        QTest::newRow("right of another screen") << QRect(1920, 0, 1280, 1024) << QPoint(2180, 462);
        QTest::newRow("left of and below") << QRect(-1366, 200, 1366, 768) << QPoint(-1068, 534);
    }
    void placement()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, topLeft);
        QCOMPARE(TLDesktopInfoViewer::placement(screen), QRect(topLeft, QSize(680, 100)));
    }

    void builtHiddenOnThePrimaryScreen()
    {
        QPointer<TLDesktopInfoViewer> panel = new TLDesktopInfoViewer(nullptr, QStringLiteral("Info Panel"));
        QVERIFY(!panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Info Panel"));
        const Qt::WindowFlags flags = panel->windowFlags();
        // Window types share bits with one another, so the type is compared whole under the mask,
        // while the hints are single flags.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::SplashScreen);
        QVERIFY(flags & Qt::FramelessWindowHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        // An empty text leaves the one given at construction in place.
        panel->showToFade(QString());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Info Panel"));
        QCOMPARE(panel->geometry(), TLDesktopInfoViewer::placement(QGuiApplication::primaryScreen()->geometry()));
        panel->fadeOut();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 2000);
    }

    // Shown at once, gone by itself after its time; a second notice
    // within that time does not hold it longer.
    void closesAfterItsTime()
    {
        QPointer<TLDesktopInfoViewer> panel = new TLDesktopInfoViewer(nullptr, QStringLiteral("Info Panel"));
        QElapsedTimer clock;
        clock.start();
        panel->showToFade(QStringLiteral("URL added to Inbox"));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("URL added to Inbox"));
        // The second call has to come late enough that a restarted time would be told apart from
        // the first one running out.
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 600, 2000);
        const qint64 again = clock.elapsed();
        panel->showToFade(QStringLiteral("URL added to Inbox for review today"));
        QCOMPARE(panel->text(), QStringLiteral("URL added to Inbox for review today"));
        QVERIFY(panel->isVisible());
        // The pointer is tested first, since the panel may already be deleted when the condition
        // is evaluated.
        QTRY_VERIFY_WITH_TIMEOUT(!panel || !panel->isVisible(), 5000);
        const qint64 shown = clock.elapsed();
        // With the second call at 600 ms, the close must fall between 1350 and 1950 ms; had that
        // call restarted the time, it would come at 1950 ms or later.
        QVERIFY2(shown >= 1350 && shown < again + 1350,
                 qPrintable(QStringLiteral("closed after %1 ms, shown again at %2 ms").arg(shown).arg(again)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 2000);
    }

    void urlAddedNotice_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("inbox") << "GLOBAL INBOX" << "URL added to Inbox";
        QTest::newRow("today") << "INTERNAL REVIEW TODAY" << "URL added to Inbox for review today";
        QTest::newRow("tomorrow") << "INTERNAL REVIEW TOMORROW" << "URL added to Inbox for review tomorrow";
    }
    void urlAddedNotice()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        QPointer<TLDesktopInfoViewer> panel = TLDesktopInfoViewer::showUrlAdded(target);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), text);
        QVERIFY(!panel->parent());
        panel->fadeOut();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 2000);
    }

    void look()
    {
        TLDesktopInfoViewer panel(nullptr, QStringLiteral("Info Panel"));
        // This panel lives on the stack, so closing it must not delete it.
        panel.setAttribute(Qt::WA_DeleteOnClose, false);
        panel.showToFade(QStringLiteral("URL added to Inbox for review tomorrow"));
        const QImage image = WidgetTestSupport::renderTransparent(&panel, QStringLiteral("tldesktopinfoviewer.png"));
        QCOMPARE(image.size(), QSize(680, 100));
        // The dark panel at alpha 180 inside its white inset border; the
        // corners are rounded off.
        QCOMPARE_PIXEL(image, 30, 50, QColor(0, 0, 0, 180), 4);
        QVERIFY(image.pixelColor(0, 0).alpha() < 60);
        // The middle of the top edge, away from the rounded corners.
        const QColor border = image.pixelColor(340, 0);
        QVERIFY2(border.alpha() > 200 && border.red() > 100, qPrintable(WidgetTestSupport::describe(image, { 340, 0 }, Qt::white)));
        // The panel's own black is translucent, so opaque, nearly white pixels in this inner area
        // come from the text.
        const int white = WidgetTestSupport::countPixels(image, QRect(100, 30, 480, 40), [](QRgb c) {
            return qAlpha(c) == 255 && qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
        });
        QVERIFY2(white > 300, qPrintable(QString::number(white)));
        panel.fadeOut();
    }
};

TESSALY_TEST_MAIN(TestTLDesktopInfoViewer)
#include "tst_tldesktopinfoviewer.moc"
