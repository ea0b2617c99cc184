/*
 * Tests the alert window with its built QML file and without it: flags and size, the published
 * title and message, dragging, and closing by its own button. Text is checked at two points, as
 * the value published to the view and as the text property of the item that shows it, so a failure
 * tells whether publishing or the QML file's use of the value went wrong. The log is captured as
 * well, because the message must stay out of it.
 */
#include "BWDeclarativeView.h"
#include "LogCapture.h"
#include "QuickViewTestSupport.h"
#include "TLAlertViewer.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QQuickItem>
#include <QUrl>

using namespace QuickViewTestSupport;

namespace {

QString shownText(TLAlertViewer *alert, const QString &objectName)
{
    // The marker differs from an empty text, which is a valid result in the rows with an empty
    // title or message.
    QQuickItem *item = findItem(alert->view(), objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no item>");
}

QString published(TLAlertViewer *alert, const QString &name)
{
    // Reads the value back from the view and not from an item, so it also works when no file was
    // loaded.
    return alert->view()->published(name).toString();
}

} // namespace

class TestTLAlertViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useBuiltQmlFolder(); }

    void buildsAFramelessWindowAboveTheOthers()
    {
        LogCapture log;
        TLAlertViewer alert;
        QVERIFY(alert.isWindow());
        QVERIFY(alert.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(alert.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // windowType() leaves out the hints, so this checks the plain window type beside the two
        // flags above.
        QCOMPARE(alert.windowType(), Qt::Window);
        QCOMPARE(alert.size(), QSize(300, 140));
        QCOMPARE(alert.centralWidget(), alert.view());
        QVERIFY(alert.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(alert.styleSheet(), QStringLiteral("background:transparent;"));
        QCOMPARE(alert.view()->styleSheet(), QStringLiteral("background:transparent"));
        QVERIFY(!alert.isVisible());

        QCOMPARE(alert.view()->published(QStringLiteral("QtWindow")).value<QObject *>(), static_cast<QObject *>(&alert));
        QCOMPARE(alert.view()->published(QStringLiteral("QtHandler")).value<QObject *>(), static_cast<QObject *>(&alert));
        QVERIFY(!alert.view()->published(QStringLiteral("qtWindowGotFocus")).isValid());
        QCOMPARE(published(&alert, QStringLiteral("qtAlertTitle")), QStringLiteral("Alert"));
        // The first message is a web address. Only its form is checked: it must parse strictly,
        // and the prefix test accepts both http and https.
        const QUrl placeholder(published(&alert, QStringLiteral("qtAlertMessage")), QUrl::StrictMode);
        QVERIFY(placeholder.isValid() && placeholder.scheme().startsWith(QStringLiteral("http")));

        QCOMPARE(alert.view()->status(), QQuickWidget::Ready);
        QVERIFY2(alert.view()->errors().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
        QVERIFY(alert.view()->source().toLocalFile().endsWith(QStringLiteral("/QML/AlertViewer.qml")));
    }

    void showsTitleAndMessage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("pairing") << QStringLiteral("Pairing with iPhone")
                                 << QStringLiteral("Enter the code 4711 on your device to pair it with Tessaly.");
        QTest::newRow("empty title") << QString() << QStringLiteral("Code 0815");
        QTest::newRow("empty message") << QStringLiteral("Sync") << QString();
    }
    void showsTitleAndMessage()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        LogCapture log;
        TLAlertViewer alert;
        // A first alert on the same window proves that the second one replaces both texts, even
        // with an empty string.
        alert.showAlertWithMessage(QStringLiteral("First"), QStringLiteral("Code 1234"));
        alert.showAlertWithMessage(title, message);
        layOut(&alert);
        QVERIFY(alert.isVisible());
        QCOMPARE(published(&alert, QStringLiteral("qtAlertTitle")), title);
        QCOMPARE(published(&alert, QStringLiteral("qtAlertMessage")), message);
        QCOMPARE(shownText(&alert, QStringLiteral("alertTitle")), title);
        QCOMPARE(shownText(&alert, QStringLiteral("alertMessage")), message);
        QCOMPARE(alert.size(), QSize(300, 140));
        QCOMPARE(alert.view()->rootObject()->size(), QSizeF(300, 140));
        // The message carries the pairing code: it stays out of the log.
        QVERIFY(!log.contains(QStringLiteral("Code 1234")));
        // Every text contains the empty string, so the row with the empty message has to be left
        // out here.
        if (!message.isEmpty())
            QVERIFY(!log.contains(message));
        // Warnings from a QML file name the file and the line, as in "Name.qml:12", so this filter
        // finds binding and type errors.
        QVERIFY2(log.lines().filter(QStringLiteral(".qml:")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    void withoutItsFileTheWindowStillShows()
    {
        // With no names nothing is copied, so the probe name may stay empty. The folder must be
        // set before the alert is built, since the constructor loads the file.
        ProbeFolder folder(QString(), {});
        LogCapture log;
        TLAlertViewer alert;
        QVERIFY(!alert.view()->rootObject());
        QCOMPARE(log.lines().filter(QStringLiteral("++++++++++++")).size(), 1);
        alert.showAlertWithMessage(QStringLiteral("Pairing"), QStringLiteral("Code 4711"));
        QVERIFY(alert.isVisible());
        QCOMPARE(alert.size(), QSize(300, 140));
        QCOMPARE(published(&alert, QStringLiteral("qtAlertMessage")), QStringLiteral("Code 4711"));
    }

    void dragsByThePointersOffset()
    {
        TLAlertViewer alert;
        alert.move(200, 150);
        // The pointer is given relative to the window, so each move shifts the window by the
        // distance from the grab point (40, 30). (40, 55) adds 25 to y, giving 175; (30, 25) then
        // takes 10 from x and 5 from y, giving (190, 170).
        alert.startMoveTrigger(40, 30);
        alert.moveTrigger(40, 30);
        QCOMPARE(alert.pos(), QPoint(200, 150));
        alert.moveTrigger(40, 55);
        QCOMPARE(alert.pos(), QPoint(200, 175));
        alert.moveTrigger(30, 25);
        QCOMPARE(alert.pos(), QPoint(190, 170));
        QCOMPARE(alert.size(), QSize(300, 140));
    }

    void closesFromItsOwnButtonAndLooksTheWay()
    {
        TLAlertViewer alert;
        alert.showAlertWithMessage(QStringLiteral("Pairing with iPhone"),
                                   QStringLiteral("Enter the code 4711 on your device to pair it with Tessaly."));
        layOut(&alert);
        const QImage image = grabView(alert.view(), QStringLiteral("alert-viewer.png"));
        QCOMPARE(image.size(), QSize(300, 140));
        // Rounded corners let the desktop through; the panel runs from the
        // dark bar's top colour to its bottom colour.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Both points lie at x = 5, near the left edge, 3 pixels from the top and close to the
        // bottom of the 140 pixel high panel. The tolerance of 10 leaves room for the colour
        // gradient.
        QCOMPARE_PIXEL(image, 5, 3, QColor(109, 119, 132), 10);
        QCOMPARE_PIXEL(image, 5, 137, QColor(49, 54, 58), 10);
        // The title is written in white near the top left.
        QVERIFY(WidgetTestSupport::countPixels(image, QRect(14, 10, 86, 16),
                                               [](QRgb pixel) { return qGray(pixel) > 240; })
                > 10);

        // clickItem() returns false for a missing or invisible button, so this check covers its
        // presence too.
        QVERIFY(clickItem(alert.view(), QStringLiteral("closeButton")));
        QVERIFY(!alert.isVisible());
    }
};

TESSALY_TEST_MAIN(TestTLAlertViewer)
#include "tst_tlalertviewer.moc"
