/*
 * Checks the about dialog's fixed look, its layout once shown, and what its web link does. The
 * link is activated by emitting the label's signal: once with a UrlCatcher in place, which records
 * the address, and once without, where a message box has to appear over the dialog. Both helpers
 * are set up before the link is activated.
 */
#include "BWAboutDialog.h"
#include "MessageBoxWatch.h"
#include "TestMain.h"
#include "UrlCatcher.h"
#include "WidgetTestSupport.h"

#include <QBoxLayout>
#include <QLabel>

class TestBWAboutDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Properties set at construction are checked first; positions that depend on the layout and
    // the painted pixels follow after the dialog is shown.
    void showsTheVersionOnThePicture()
    {
        BWAboutDialog dialog;
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Tessaly"));
        QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(!dialog.isSizeGripEnabled());
        QVERIFY(!dialog.windowIcon().isNull());

        QCOMPARE(dialog.pictureLabel()->pixmap().size(), QSize(449, 144));
        QLabel *version = dialog.versionLabel();
        QCOMPARE(version->text(), QStringLiteral("1.0.0"));
        // The place is fixed in pixels on the picture, so it holds before any layout has run. The
        // pixel checks below sample inside this rectangle.
        QCOMPARE(version->geometry(), QRect(25, 60, 200, 20));
        QCOMPARE(version->styleSheet(), QStringLiteral("color: white"));

        for (QLabel *text : { dialog.copyrightLabel(), dialog.webLinkLabel() }) {
            QCOMPARE(text->font().family(), QStringLiteral("Arial"));
            QCOMPARE(text->font().pointSizeF(), 9.0);
        }
        QVERIFY(dialog.copyrightLabel()->text().contains(QLatin1String("All rights reserved")));

        dialog.show();
        // The layout and painting are settled only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The picture fills the width; the texts stand below it.
        QCOMPARE(dialog.pictureLabel()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(dialog.width(), 449);
        // The picture is 144 high, so the first text starts at least 5 pixels below it.
        QVERIFY(dialog.copyrightLabel()->geometry().top() >= 144 + 5);
        QVERIFY(dialog.copyrightLabel()->geometry().left() >= 21);
        QVERIFY(dialog.webLinkLabel()->geometry().top() > dialog.copyrightLabel()->geometry().bottom());

        const QImage shot = TestEnvironment::grab(&dialog, QStringLiteral("about-dialog"));
        // White version text on the blue picture; blue around it.
        const int white = WidgetTestSupport::countPixels(shot, QRect(25, 60, 60, 20), [](QRgb p) {
            // All three channels must be high, which leaves out the blue picture and the smoothed
            // edges of the letters.
            return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220;
        });
        QVERIFY2(white >= 10, qPrintable(QString::number(white)));
        // This point is inside the version label (x 25 to 224) but right of the area counted above
        // (x 25 to 84), so the label must let the picture show through.
        QVERIFY(shot.pixelColor(120, 70).blue() > shot.pixelColor(120, 70).red() + 40);
    }

    void theLinkOpensTheWebSite()
    {
        const QString site = QStringLiteral("https://www.brindleworks.com");
        UrlCatcher urls;
        BWAboutDialog dialog;
        const QString html = dialog.webLinkLabel()->text();
        QVERIFY(html.contains(QStringLiteral("For more information visit ")));
        // The visible text leaves out the scheme, while the link itself carries the full address.
        QVERIFY(html.contains(QStringLiteral("<a href=\"https://www.brindleworks.com\">www.brindleworks.com</a>")));
        QCOMPARE(dialog.webLinkLabel()->textFormat(), Qt::RichText);

        emit dialog.webLinkLabel()->linkActivated(site);
        // Comparing the whole list also rules out a second opening.
        QCOMPARE(urls.urls(), QList<QUrl>({ QUrl(site) }));
    }

    // No catcher: the offscreen platform opens no page, as a desktop
    // without a browser; the box says so over itself.
    void theLinkWithoutABrowserIsTold()
    {
        BWAboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Given one answer, for the one box expected.
        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        emit dialog.webLinkLabel()->linkActivated(QStringLiteral("https://www.brindleworks.com"));
        QVERIFY(boxes.waitForBoxes(1, 3000));
        const MessageBoxWatch::Seen notice = boxes.seen().first();
        QCOMPARE(notice.windowTitle, QStringLiteral("No Web Browser"));
        // The notice must name the address, so that the user can still reach the site by hand.
        QVERIFY2(notice.shownInformativeText.contains(QStringLiteral("https://www.brindleworks.com")),
                 qPrintable(notice.shownInformativeText));
        // The box must belong to this dialog and not to some other window or none.
        QCOMPARE(notice.parent.data(), &dialog);
    }
};

TESSALY_TEST_MAIN(TestBWAboutDialog)
#include "tst_bwaboutdialog.moc"
