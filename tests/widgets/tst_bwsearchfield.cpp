/*
 * Checks a search field whose right end shows a magnifier while it is empty and a clear button
 * once it holds text. Mouse events are sent at exact columns on both sides of each limit, so an
 * area that moves by one pixel is noticed. The field only reports a click on its right end through
 * a signal and leaves its text alone; emptying it is up to the owner. Apart from the size test the
 * field is 200 pixels wide, which the column numbers in the data rows depend on.
 */
#include "BWSearchField.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QSignalSpy>

using WidgetTestSupport::sendMouse;

class TestBWSearchField : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void asksForAMinimumSize()
    {
        BWSearchField field(nullptr);
        QCOMPARE(field.minimumSizeHint(), QSize(140, 23));
        // Smaller than the hint in both directions, to show that the hint is constant and does not
        // follow the current size.
        field.resize(20, 10);
        QCOMPARE(field.minimumSizeHint(), QSize(140, 23));
        QVERIFY(field.hasMouseTracking());
    }

    // fromRight is subtracted from the width of 200. The area starts at 19, which is column 181,
    // and 20 gives column 180, just outside.
    void releaseOverTheRightEndEmitsClearClicked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("emittedCount");
        // The signal comes for an empty field too, so a receiver cannot take it as a sign that
        // there was text.
        QTest::newRow("empty field, over the magnifier") << QString() << 10 << Qt::LeftButton << 1;
        QTest::newRow("text, over the clear button") << QStringLiteral("plan") << 10 << Qt::LeftButton << 1;
        QTest::newRow("last column") << QStringLiteral("plan") << 1 << Qt::LeftButton << 1;
        // The area does not look at which button was used, so a right click emits as well.
        QTest::newRow("right button") << QStringLiteral("plan") << 10 << Qt::RightButton << 1;
        QTest::newRow("first column of the area") << QStringLiteral("plan") << 19 << Qt::LeftButton << 1;
        QTest::newRow("just left of the area") << QStringLiteral("plan") << 20 << Qt::LeftButton << 0;
        QTest::newRow("over the text") << QStringLiteral("plan") << 100 << Qt::LeftButton << 0;
    }
    void releaseOverTheRightEndEmitsClearClicked()
    {
        QFETCH(QString, text);
        QFETCH(int, fromRight);
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, emittedCount);

        BWSearchField field(nullptr);
        field.resize(200, 23);
        field.show();
        // The text goes in before the spy is attached, so only signals from the mouse events are
        // counted.
        QTest::keyClicks(&field, text);
        QSignalSpy spy(&field, &BWSearchField::clearClicked);
        const QPoint at(field.width() - fromRight, 11);
        sendMouse(&field, QEvent::MouseButtonPress, at, button, button);
        sendMouse(&field, QEvent::MouseButtonRelease, at, button);
        QCOMPARE(spy.count(), emittedCount);
        // The field never clears itself.
        QCOMPARE(field.text(), text);
    }

    // The arrow covers columns 0 to 20 and 179 to 199, with the text cursor between them. At the
    // right end it starts two columns before the area that emits clearClicked.
    void cursorIsAnArrowAtBothEnds_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("shape");
        QTest::newRow("left edge") << 0 << int(Qt::ArrowCursor);
        QTest::newRow("x 20") << 20 << int(Qt::ArrowCursor);
        QTest::newRow("x 21") << 21 << int(Qt::IBeamCursor);
        QTest::newRow("middle") << 100 << int(Qt::IBeamCursor);
        QTest::newRow("w - 22") << 178 << int(Qt::IBeamCursor);
        QTest::newRow("w - 21") << 179 << int(Qt::ArrowCursor);
        QTest::newRow("icon") << 190 << int(Qt::ArrowCursor);
    }
    void cursorIsAnArrowAtBothEnds()
    {
        QFETCH(int, x);
        QFETCH(int, shape);
        BWSearchField field(nullptr);
        field.resize(200, 23);
        field.show();
        // Mouse tracking: a move without a button held changes the cursor.
        sendMouse(&field, QEvent::MouseMove, QPoint(x == 100 ? 10 : 100, 11));
        // The move before this one went elsewhere: to column 10 for the middle row, to column 100
        // for the others. An arrow at 20 or 179 therefore has to come from a change made by this
        // move.
        sendMouse(&field, QEvent::MouseMove, QPoint(x, 11));
        QCOMPARE(int(field.cursor().shape()), shape);
    }

    void paintsMagnifierOrClearButton()
    {
        BWSearchField field(nullptr);
        field.resize(200, 23);
        field.show();
        const int w = field.width();
        const int h = field.height();

        QImage image = TestEnvironment::grab(&field, QStringLiteral("searchfield-empty"));
        // The gradient shows in the two-pixel margin, with the blue line along the bottom.
        QCOMPARE_PIXEL(image, w / 2, 0, QColor(249, 251, 253), 3);
        QCOMPARE_PIXEL(image, w / 2, h - 1, QColor(160, 181, 213), 6);
        // The magnifier's ring and handle, in (w - 20, 5, 13, 13).
        QVERIFY(qGray(image.pixel(w - 20 + 5, 5 + 1)) < 170);
        QVERIFY(qGray(image.pixel(w - 10, 15)) < 170);
        // A bright centre tells a ring from a filled disc, which would pass the dark checks alone.
        QVERIFY(qGray(image.pixel(w - 20 + 5, 5 + 5)) > 200); // inside the ring

        // One character is enough to replace the magnifier with the clear button.
        QTest::keyClick(&field, Qt::Key_P);
        image = TestEnvironment::grab(&field, QStringLiteral("searchfield-text"));
        // The clear button in (w - 20, 4, 15, 15): a grey disc with a white cross.
        const QColor disc = image.pixelColor(w - 20 + 7, 4 + 2);
        // Grey is tested as red close to blue within a middle range, which tolerates smoothing at
        // the edge of the disc.
        QVERIFY2(qAbs(disc.red() - disc.blue()) < 20 && disc.red() > 130 && disc.red() < 190, qPrintable(disc.name()));
        QVERIFY(qGray(image.pixel(w - 20 + 7, 4 + 7)) > 235);

        // Emptying the field through the keyboard has to bring the magnifier back, with its ring
        // dark again and the place of the disc bright.
        QTest::keyClick(&field, Qt::Key_Backspace);
        image = TestEnvironment::grab(&field, QStringLiteral("searchfield-emptied"));
        QVERIFY(qGray(image.pixel(w - 20 + 5, 5 + 1)) < 170);
        QVERIFY(qGray(image.pixel(w - 20 + 7, 4 + 2)) > 200);
    }
};

TESSALY_TEST_MAIN(TestBWSearchField)
#include "tst_bwsearchfield.moc"
