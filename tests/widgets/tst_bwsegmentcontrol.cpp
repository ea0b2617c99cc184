/*
 * Checks a row of abutting segments that can be selected by mouse, keyboard or code and that can
 * carry icons and menus. A helper fills and shows a bar, after which the tests send input and
 * compare the indices emitted with the selection the bar reports. A second class derived from the
 * bar runs through some of the same steps to show where it differs: narrower padding, a signal for
 * repeated clicks and no menu. The last tests compare painted pixels with a gradient computed
 * here.
 */
#include "BWSegmentControl.h"
#include "DialogDriver.h"
#include "QtSegmentControl.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

namespace {
using Bar = BWSegmentControl;

// The count has to come first, because texts for indices out of range are ignored. The resize
// comes after the texts, since the size hint is measured from them.
void fill(BWSegmentControl &bar, const QStringList &texts, BWSegmentControl::SelectionBehavior behavior)
{
    bar.setCount(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        bar.setSegmentText(i, texts.at(i));
    bar.setSelectionBehavior(behavior);
    bar.move(100, 100);
    bar.resize(bar.sizeHint());
    bar.show();
}

// In the bar's own coordinates, as the mouse helpers expect them.
QPoint centreOf(const BWSegmentControl &bar, int index)
{
    return bar.segmentRect(index).center();
}

// Flattens the spy into its integer arguments, so that a single comparison covers the number,
// order and values of the signals.
QList<int> emitted(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

// The segment gradient: white at the top, rgb(224, 228, 239) from the stop on.
QColor gradientAt(int y, int height, qreal stop)
{
    // The half samples the middle of the pixel row, and from the stop on t stays at 1. At height
    // 20, row 3 with stop 0.2 gives t = 0.875 and rgb(228, 231, 241); with stop 0.8 it gives
    // 0.21875 and rgb(248, 249, 252).
    const qreal t = qMin(1.0, (y + 0.5) / height / stop);
    return QColor(qRound(255 - 31 * t), qRound(255 - 27 * t), qRound(255 - 16 * t));
}

// A single colour makes it possible to recognise the icon in a grabbed image from one pixel.
QIcon solidIcon(const QColor &colour, const QSize &size)
{
    QPixmap pm(size);
    pm.fill(colour);
    return QIcon(pm);
}
}

class TestBWSegmentControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyBarHasNoSize()
    {
        Bar bar;
        QCOMPARE(bar.sizeHint(), QSize(0, 0));
        QCOMPARE(bar.count(), 0);
        QCOMPARE(bar.selectedSegment(), -1);
        QCOMPARE(bar.segmentAt(QPoint(0, 0)), -1);
        QCOMPARE(bar.focusPolicy(), Qt::TabFocus);
        QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // QWidget::setSizePolicy raises this flag. It has to be down although the policy is Fixed,
        // so that the policy does not count as one chosen by the owner.
        QVERIFY(!bar.testAttribute(Qt::WA_WState_OwnSizePolicy));
        // Indices out of range are ignored.
        bar.setSegmentText(0, QStringLiteral("x"));
        QCOMPARE(bar.segmentText(0), QString());
        QVERIFY(bar.segmentRect(3).isNull());
    }

    void segmentsAreMeasuredFromTheirText()
    {
        Bar bar;
        QtSegmentControl twin;
        // Both bars get the same calls, so a difference in size comes from the class. The cast
        // gives the list a single pointer type.
        for (BWSegmentControl *b : { &bar, static_cast<BWSegmentControl *>(&twin) }) {
            b->setCount(3);
            b->setSegmentText(0, QStringLiteral("Today"));
            b->setSegmentText(1, QStringLiteral("By Weeks"));
            b->setSegmentText(2, QStringLiteral("Someday"));
            b->setIconSize(QSize(30, 12));
            b->setSegmentIcon(2, solidIcon(Qt::red, QSize(30, 40)));
        }
        const QFontMetrics fm(bar.font());
        const QSize today = fm.size(0, QStringLiteral("Today"));
        // The padding is 27 for the plain bar and 20 for the derived one, while the height is the
        // same in both.
        QCOMPARE(bar.segmentSize(0), QSize(today.width() + 27, today.height() + 5));
        QCOMPARE(twin.segmentSize(0), QSize(today.width() + 20, today.height() + 5));
        // With an icon the height takes the icon's height for the icon size, plus 20.
        const QSize someday = fm.size(0, QStringLiteral("Someday"));
        // The icon is 40 high but is fitted into 30 x 12, so 12 is what counts. A text 14 high
        // gives 14 + 20 = 34, compared with 19 for a segment without an icon.
        QCOMPARE(bar.segmentSize(2), QSize(someday.width() + 27, qMax(someday.height(), 12) + 20));

        // Segments abut from x = 0; the size hint is their union.
        QCOMPARE(bar.segmentRect(0).topLeft(), QPoint(0, 0));
        const QSize hint = bar.sizeHint();
        // QRect::right() is the last column inside the segment, so + 1 is the first column of the
        // next one, with neither gap nor overlap.
        QCOMPARE(bar.segmentRect(1).left(), bar.segmentRect(0).right() + 1);
        QCOMPARE(bar.segmentRect(2).left(), bar.segmentRect(1).right() + 1);
        QCOMPARE(hint, QSize(bar.segmentRect(2).right() + 1, bar.segmentRect(2).height()));
        QCOMPARE(bar.segmentAt(bar.segmentRect(1).topLeft()), 1);

        // New segments get rectangles only with the next change of a text.
        bar.setCount(4);
        // A larger count alone does not lay out the bar, so the new segment has a null rectangle
        // and cannot be hit yet.
        QVERIFY(bar.segmentRect(3).isNull());
        bar.setSegmentText(3, QStringLiteral("Later"));
        bar.sizeHint();
        QCOMPARE(bar.segmentRect(3).left(), bar.segmentRect(2).right() + 1);
    }

    void selectOneClicks()
    {
        Bar bar;
        fill(bar, { "Today", "Tomorrow", "Someday" }, Bar::SelectOne);
        QSignalSpy spy(&bar, &Bar::segmentSelected);

        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 2));
        // Three clicks but two signals: clicking the selected segment again is not reported.
        QCOMPARE(emitted(spy), QList<int>({ 1, 2 }));
        QCOMPARE(bar.selectedSegment(), 2);
        QVERIFY(!bar.isSegmentSelected(1));
        QVERIFY(bar.isSegmentSelected(2));
        // Reads the selection through the property system, which works only while the property
        // keeps this name.
        QCOMPARE(bar.property("selectedSegment").toInt(), 2);
    }

    void selectAllToggles()
    {
        Bar bar;
        fill(bar, { "Archive completed", "Trash all completed items" }, Bar::SelectAll);
        QSignalSpy spy(&bar, &Bar::segmentSelected);

        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 0));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QVERIFY(bar.isSegmentSelected(0));
        QVERIFY(bar.isSegmentSelected(1));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 0));
        QVERIFY(!bar.isSegmentSelected(0));
        // Switching a segment off emits the same signal as switching it on, so a receiver has to
        // ask isSegmentSelected for the new state.
        QCOMPARE(emitted(spy), QList<int>({ 0, 1, 0 }));
        // The deselected segment is still the last selected one.
        QCOMPARE(bar.selectedSegment(), 0);
    }

    void selectNoneIgnoresTheUser()
    {
        Bar bar;
        fill(bar, { "Restore Item", "Empty Trash" }, Bar::SelectOne);
        // Selected before the spy is attached and before the behaviour changes, so there is a
        // selection that the change has to drop.
        bar.setSegmentSelected(1, true);
        QSignalSpy spy(&bar, &Bar::segmentSelected);

        bar.setSelectionBehavior(Bar::SelectNone);
        QCOMPARE(bar.selectedSegment(), -1);
        QVERIFY(!bar.isSegmentSelected(1));

        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 0));
        QTest::keyClick(&bar, Qt::Key_Space);
        QVERIFY(!bar.isSegmentSelected(0));
        QCOMPARE(spy.count(), 0);

        // SelectNone blocks clicks and keys only. Code can still select a segment, and that emits
        // as usual.
        bar.setSegmentSelected(0, true);
        QCOMPARE(emitted(spy), QList<int>({ 0 }));
        QVERIFY(bar.isSegmentSelected(0));
    }

    void releaseOnAnotherSegmentSelectsNothing()
    {
        Bar bar;
        fill(bar, { "Today", "Tomorrow", "Someday" }, Bar::SelectOne);
        QSignalSpy spy(&bar, &Bar::segmentSelected);
        using WidgetTestSupport::sendMouse;

        sendMouse(&bar, QEvent::MouseButtonPress, centreOf(bar, 0), Qt::LeftButton, Qt::LeftButton);
        // A move has no button of its own, so the third argument is NoButton while the last says
        // the left one is still held.
        sendMouse(&bar, QEvent::MouseMove, centreOf(bar, 1), Qt::NoButton, Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseButtonRelease, centreOf(bar, 1), Qt::LeftButton);
        // Press and release were on different segments, so neither of them is selected.
        QCOMPARE(spy.count(), 0);

        // Back on the first segment before the release: that is a click.
        sendMouse(&bar, QEvent::MouseButtonPress, centreOf(bar, 0), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseMove, centreOf(bar, 1), Qt::NoButton, Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseMove, centreOf(bar, 0), Qt::NoButton, Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseButtonRelease, centreOf(bar, 0), Qt::LeftButton);
        QCOMPARE(emitted(spy), QList<int>({ 0 }));

        // Outside every segment nothing happens.
        const QPoint outside(bar.width() + 5, 2);
        sendMouse(&bar, QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseButtonRelease, outside, Qt::LeftButton);
        // The one signal is left over from the click before; pressing beyond the right end added
        // none.
        QCOMPARE(spy.count(), 1);
    }

    void keysSkipDisabledSegments()
    {
        Bar bar;
        fill(bar, { "A", "B", "C", "D" }, Bar::SelectOne);
        bar.setSegmentEnabled(1, false);
        QSignalSpy spy(&bar, &Bar::segmentSelected);

        // The focus starts on segment 0.
        QTest::keyClick(&bar, Qt::Key_Right); // skips the disabled 1
        QTest::keyClick(&bar, Qt::Key_Space);
        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_Right); // stays at the end
        QTest::keyClick(&bar, Qt::Key_Space);
        QTest::keyClick(&bar, Qt::Key_Left);
        QTest::keyClick(&bar, Qt::Key_Left); // skips 1 again
        QTest::keyClick(&bar, Qt::Key_Left); // stays at the start
        QTest::keyClick(&bar, Qt::Key_Space);
        // Moving the focus emits nothing, only Space does. The path is 0 to 2, Space, 3, 3 again,
        // Space, 2, 0, 0 again, Space, which gives 2, 3, 0.
        QCOMPARE(emitted(spy), QList<int>({ 2, 3, 0 }));

        // A click on the disabled segment does nothing.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QCOMPARE(spy.count(), 3);
        QVERIFY(!bar.isSegmentSelected(1));

        // Other keys go on to the parent.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Sent as an event of our own rather than through keyClick, so that its accepted flag can
        // be read afterwards.
        QApplication::sendEvent(&bar, &other);
        QVERIFY(!other.isAccepted());
    }

    void menuOpensBesideTheArrow()
    {
        Bar bar;
        fill(bar, { "Today", "By Days", "Someday" }, Bar::SelectOne);
        // Created without a parent, because the bar takes it over and deletes it when it is
        // replaced or its segment goes away.
        auto *menu = new QMenu;
        for (const char *item : { "1 day", "2 days", "3 days", "4 days" })
            menu->addAction(QString::fromLatin1(item));
        bar.setSegmentMenu(1, menu);
        QCOMPARE(bar.segmentMenu(1), menu);

        // The press alone opens the menu, and it returns while the menu is still up, so the test
        // can inspect it right away.
        QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QCOMPARE(QApplication::activePopupWidget(), menu);
        const QRect r = bar.segmentRect(1);
        // The tip of the arrow is 5 pixels from the segment's right end at half its height. The
        // menu starts at that x and is centred on that y.
        const QPoint tip = bar.mapToGlobal(QPoint(r.right() + 1 - 5, r.height() / 2));
        QCOMPARE(menu->pos(), Bar::menuPosition(tip, menu->sizeHint().height(), bar.screen()->geometry()));
        QCOMPARE(menu->pos().x(), tip.x());
        // QRect::center rounds down. A height of 100 starts 50 above the tip and has its centre at
        // 49, one pixel above it; a height of 51 hits the tip exactly.
        QCOMPARE(menu->geometry().center().y(), tip.y() - (menu->height() % 2 ? 0 : 1));
        menu->close();

        // A disabled segment opens no menu.
        bar.setSegmentEnabled(1, false);
        QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(bar, 1));
        QVERIFY(!QApplication::activePopupWidget());
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(bar, 1));

        // The same menu is kept; another one replaces and deletes it.
        QPointer<QMenu> first = menu;
        // Setting the menu that is already there must not delete it, as replacing it would.
        bar.setSegmentMenu(1, menu);
        QVERIFY(first);
        bar.setSegmentMenu(1, new QMenu);
        QVERIFY(!first);
        QPointer<QMenu> second = bar.segmentMenu(1);
        // Segment 1 no longer exists with a count of 1, and its menu has to go with it at once,
        // not later in the event loop.
        bar.setCount(1);
        QVERIFY(!second);
    }

    void menuPosition_data()
    {
        QTest::addColumn<QPoint>("tip");
        QTest::addColumn<int>("menuHeight");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        // The menu is centred on the tip: 300 - 200 / 2 = 200.
        QTest::newRow("room on a full HD screen") << QPoint(500, 300) << 200 << QRect(0, 0, 1920, 1080) << QPoint(500, 200);
        // Half of 51 is 25.5, and 100 - 25.5 = 74.5 becomes 74.
        QTest::newRow("odd height rounds toward zero") << QPoint(40, 100) << 51 << QRect(0, 0, 800, 600) << QPoint(40, 74);
        // Centred, the menu would run from 900 to 1100. The screen ends at 1080, so it moves up to
        // 1080 - 200 = 880.
        QTest::newRow("pushed up at the bottom of 1920x1080") << QPoint(700, 1000) << 200 << QRect(0, 0, 1920, 1080) << QPoint(700, 880);
        QTest::newRow("pushed up at the bottom of 800x600") << QPoint(100, 590) << 100 << QRect(0, 0, 800, 600) << QPoint(100, 500);
        // From 500 to 600 it just touches the end of the screen and is left where it is.
        QTest::newRow("ends exactly at the bottom") << QPoint(100, 550) << 100 << QRect(0, 0, 800, 600) << QPoint(100, 500);
        // This screen starts at 1080 and ends at 1980, which is where a menu from 1820 with height
        // 160 ends too. Taking the screen's height of 900 as its bottom would push the menu up
        // wrongly.
        QTest::newRow("second screen below the first") << QPoint(300, 1900) << 160 << QRect(0, 1080, 1280, 900) << QPoint(300, 1820);
        // Only 10 columns are left to the right of the tip, and x stays the same all the same.
        QTest::newRow("x is never corrected") << QPoint(1270, 300) << 100 << QRect(0, 0, 1280, 1024) << QPoint(1270, 250);
    }
    void menuPosition()
    {
        QFETCH(QPoint, tip);
        QFETCH(int, menuHeight);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        // A static function of plain values, so screens of different sizes can be tried without
        // having them.
        QCOMPARE(Bar::menuPosition(tip, menuHeight, screen), expected);
    }

    void twinReportsRepeatsAndOpensNoMenu()
    {
        QtSegmentControl twin;
        fill(twin, { "One", "Two" }, Bar::SelectOne);
        twin.setSegmentMenu(0, new QMenu);
        twin.segmentMenu(0)->addAction(QStringLiteral("entry"));
        QSignalSpy selected(&twin, &QtSegmentControl::segmentSelected);
        QSignalSpy repeated(&twin, &QtSegmentControl::updateSelectedSegment);

        QTest::mouseClick(&twin, Qt::LeftButton, {}, centreOf(twin, 0));
        QVERIFY(!QApplication::activePopupWidget());
        // The second click on the selected segment comes out through updateSelectedSegment, where
        // the plain bar stays silent.
        QTest::mouseClick(&twin, Qt::LeftButton, {}, centreOf(twin, 0));
        QCOMPARE(emitted(selected), QList<int>({ 0 }));
        QCOMPARE(emitted(repeated), QList<int>({ 0 }));
    }

    void paintsTheCapsule()
    {
        Bar bar;
        fill(bar, { "Today", "Tomorrow", "By Days" }, Bar::SelectOne);
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("1 day"));
        bar.setSegmentMenu(2, menu);
        bar.setSegmentSelected(1, true);
        // Sized again because the menu was set after fill had taken the size hint.
        bar.resize(bar.sizeHint());
        const QImage image = TestEnvironment::grab(&bar, QStringLiteral("segmentcontrol"));
        const QColor window = bar.palette().color(QPalette::Window);
        const int H = bar.segmentRect(0).height();

        // Rounded left end: the corner is the window behind the bar.
        QCOMPARE_PIXEL(image, 0, 0, window, 2);
        const QRect first = bar.segmentRect(0);
        const QRect middle = bar.segmentRect(1);
        const QRect last = bar.segmentRect(2);
        // Unselected segments keep white longer (stop 0.8) than the selected one (0.2).
        for (int y : { 3, H / 2, H - 3 }) {
            // The points lie close to the segment borders, where the text does not cover the
            // gradient.
            QCOMPARE_PIXEL(image, first.right() - 3, y, gradientAt(y, H, 0.8), 3);
            QCOMPARE_PIXEL(image, middle.left() + 4, y, gradientAt(y, H, 0.2), 3);
        }
        // The menu arrow: a black triangle near the right end.
        const QColor arrow = image.pixelColor(last.right() + 1 - 9, H / 2);
        QVERIFY2(arrow.red() < 60 && arrow.green() < 60 && arrow.blue() < 60, qPrintable(arrow.name()));
        // The text in the widget's foreground colour.
        int darkest = 255;
        // Smoothing leaves few fully dark pixels, so the whole row at mid height is scanned and
        // its darkest pixel decides. The margins of 10 keep the outline out of it.
        for (int x = first.left() + 10; x < first.right() - 10; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, H / 2)));
        QVERIFY(darkest < 100);
    }

    void singleSegmentAndIcon()
    {
        Bar bar;
        fill(bar, { "Only" }, Bar::SelectOne);
        bar.setIconSize(QSize(30, 12));
        bar.setSegmentIcon(0, solidIcon(QColor(0, 160, 0), QSize(30, 12)));
        // The icon makes the segment taller than it was when fill sized the bar.
        bar.resize(bar.sizeHint());
        const QImage image = TestEnvironment::grab(&bar, QStringLiteral("segmentcontrol-single"));
        const QRect r = bar.segmentRect(0);
        // A plain rectangle without outline: the corner is the gradient.
        QCOMPARE_PIXEL(image, 0, 0, gradientAt(0, r.height(), 0.8), 3);
        QCOMPARE_PIXEL(image, 0, r.height() / 2, gradientAt(r.height() / 2, r.height(), 0.8), 3);
        // The icon is scaled into 30 x 12 below the centre.
        const QPointF c = QRectF(r).center();
        // The centre is taken as floating point and truncated after the offsets. In a segment of
        // 60 x 34 it is (30, 17), which puts the icon at (15, 19).
        const QRect iconRect(int(c.x() - 15), int(c.y() + 2), 30, 12);
        // The middle and the first corner together show that the icon fills its rectangle and does
        // not start later than expected.
        QCOMPARE_PIXEL(image, iconRect.center().x(), iconRect.center().y(), QColor(0, 160, 0), 2);
        QCOMPARE_PIXEL(image, iconRect.left(), iconRect.top(), QColor(0, 160, 0), 2);
    }
};

TESSALY_TEST_MAIN(TestBWSegmentControl)
#include "tst_bwsegmentcontrol.moc"
