/*
 * Drives a BWDateSegmentControl with synthetic mouse, key and drag events, then checks its
 * signals, its geometry and the pixels it paints. Test functions build their own strip, mostly
 * through fill(), so no selection or drag state passes from one to the next. Pointer positions and
 * sample points are derived from segmentRect(), which keeps them valid when fonts change the
 * segment widths. Drag tests must send an enter event before moves or a drop, because Qt routes
 * those to the widget that accepted the enter. The last test paints a BWDateSegmentFiller and
 * holds it to the same gradient as an unselected segment.
 */
#include "BWDateSegmentControl.h"
#include "BWDateSegmentFiller.h"
#include "BWTagLabel.h"
#include "FontWeight.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>

using Strip = BWDateSegmentControl;
using WidgetTestSupport::sendMouse;

namespace {
const QString itemFormat = QStringLiteral("fernlight/tlitems_id");

// The strip as the item panel sets it up: five review ranges with counts.
void fill(Strip &strip)
{
    strip.setSelectionBehavior(Strip::SelectOne);
    strip.setIconSize(QSize(30, 10));
    // The loop below runs to titles.size(), so titles, texts and this count have to stay equal.
    // Valid indexes are 0 to 3; the tests use 7 and 9 as out-of-range ones.
    strip.setCount(4);
    strip.setDefaultSegment(1);
    // The label is never shown. It only renders a badge pixmap, which the QIcon keeps after the
    // label goes out of scope.
    BWTagLabel badge(nullptr);
    badge.setTagStyle(2);
    const QStringList titles = { "14", "15", "16", "" };
    const QStringList texts = { "Today", "Tomorrow", "Friday", "Someday" };
    for (int i = 0; i < titles.size(); ++i) {
        strip.setSegmentTitle(i, titles.at(i));
        strip.setSegmentText(i, texts.at(i));
    }
    strip.setSegmentIcon(0, QIcon(badge.badgePixmap(3, 0)));
    // The extra 60 pixels belong to no segment. Tests that aim at width() - 5 rely on this gap to
    // hit the strip but miss the segments.
    strip.resize(strip.sizeHint() + QSize(60, 0)); // room right of the segments
    strip.show();
}

QPoint centreOf(const Strip &strip, int index)
{
    return strip.segmentRect(index).center();
}

// Both selection signals, in the order they come.
struct SignalLog
{
    QStringList entries;
    explicit SignalLog(Strip *strip)
    {
        // Both lambdas hold this log's address and have no context object, so the log must stay
        // where it is, and the strip must not emit once the log is gone.
        QObject::connect(strip, &Strip::segmentSelected, [this](int i) { entries << QStringLiteral("selected %1").arg(i); });
        QObject::connect(strip, &Strip::updateSelectedSegment,
                         [this](int i) { entries << QStringLiteral("update %1").arg(i); });
    }
};

// The caller owns the returned object. The id travels as UTF-8 bytes, so a receiver has to decode
// it with fromUtf8().
QMimeData *itemData(const QString &uid)
{
    auto *data = new QMimeData;
    data->setData(itemFormat, uid.toUtf8());
    return data;
}

// Sends one move and returns whether the strip accepted it. The drop action is read after
// delivery, so it shows what the handler chose. QApplication passes a move on to the current drag
// target only, hence an accepted enter event has to come first.
bool dragMove(Strip *strip, const QMimeData *data, const QPoint &at, Qt::DropAction *action = nullptr)
{
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    if (action)
        *action = move.dropAction();
    return move.isAccepted();
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Clamping keeps each channel between its two end colours. Halfway between 81 and 147, for
    // instance, gives 114.
    t = qBound(0.0, t, 1.0);
    return QColor(qRound(a.red() + (b.red() - a.red()) * t), qRound(a.green() + (b.green() - a.green()) * t),
                  qRound(a.blue() + (b.blue() - a.blue()) * t));
}

// Expected gradient colour of pixel row y, sampled at the row's centre, hence the 0.5. Row 1 of 63
// gives t = 1.5 / 63 = 0.024 and the colour (108, 117, 130).
QColor unselectedAt(int y, int height)
{
    return mix(QColor(109, 119, 132), QColor(49, 54, 58), (y + 0.5) / height);
}

// Tells white paint from background. The lightest colour of the unselected gradient, (109, 119,
// 132), has a grey value of about 117, far below the threshold.
bool bright(const QImage &image, const QPoint &at)
{
    return qGray(image.pixel(at)) > 225;
}
}

class TestBWDateSegmentControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segmentSizes()
    {
        Strip strip;
        QCOMPARE(strip.sizeHint(), QSize(0, 0));
        QVERIFY(strip.acceptDrops());
        strip.setIconSize(QSize(30, 10));
        strip.setCount(5);
        // A segment with no title and no icon has this base size. Setting the icon size alone adds
        // no width.
        QCOMPARE(strip.segmentSize(0), QSize(24, 63));

        const QSize title = QFontMetrics(FontWeight::arial(38, 50)).size(0, QStringLiteral("28"));
        strip.setSegmentTitle(1, QStringLiteral("28"));
        QCOMPARE(strip.segmentSize(1), title + QSize(0, 5));
        strip.setSegmentText(1, QStringLiteral("Today"));
        // The label adds 25 pixels of width beside a title and leaves the height alone. Without a
        // title it adds nothing, as segment 3 shows below.
        QCOMPARE(strip.segmentSize(1), title + QSize(25, 5));

        BWTagLabel badge(nullptr);
        badge.setTagStyle(2);
        strip.setSegmentIcon(2, QIcon(badge.badgePixmap(4, 0)));
        // An icon widens an otherwise empty segment by 16 pixels, from 24 to 40, although the icon
        // size is 30 wide.
        QCOMPARE(strip.segmentSize(2), QSize(24 + 16, 63));
        // A text without a title makes no room of its own.
        strip.setSegmentText(3, QStringLiteral("Someday"));
        QCOMPARE(strip.segmentSize(3), QSize(24, 63));

        // QRect::right() is the last column inside the rectangle, so this equality means the
        // segments touch with neither gap nor overlap. The same + 1 turns the last segment's right
        // edge into the total width.
        QCOMPARE(strip.segmentRect(1).left(), strip.segmentRect(0).right() + 1);
        const QSize hint = strip.sizeHint();
        QCOMPARE(hint.width(), strip.segmentRect(4).right() + 1);
        // The strip is as tall as its tallest segment: either the 63 pixels of an untitled one or
        // the title height plus 5.
        QCOMPARE(hint.height(), qMax(63, title.height() + 5));
        QCOMPARE(strip.segmentTitle(1), QStringLiteral("28"));
        // An index past the end yields an empty string, so callers need no range check before
        // asking for a title.
        QCOMPARE(strip.segmentTitle(9), QString());
    }

    void clicksSelectAndRepeatsAreReported()
    {
        Strip strip;
        fill(strip);
        SignalLog log(&strip);

        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 1));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 2));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 2));
        // A click on the segment that is already selected emits updateSelectedSegment in place of
        // segmentSelected. The first click reports "selected 1" although fill() made 1 the default
        // segment, so being the default does not count as being selected.
        QCOMPARE(log.entries, QStringList({ "selected 1", "selected 2", "update 2" }));
        QVERIFY(!strip.isSegmentSelected(1));
        QCOMPARE(strip.selectedSegment(), 2);

        // From code: without notify nothing is emitted.
        strip.setSegmentSelected(0, true, false);
        QVERIFY(strip.isSegmentSelected(0));
        QVERIFY(!strip.isSegmentSelected(2));
        strip.setSegmentSelected(0, true, false);
        // Index 7 does not exist. The call is ignored even with notify set: it neither emits nor
        // disturbs the selection of segment 0.
        strip.setSegmentSelected(7, true, true);
        QCOMPARE(log.entries.size(), 3);
        // Segment 0 is already selected, so with notify on this counts as a repeat and logs an
        // update, the fourth entry.
        strip.setSegmentSelected(0, true, true);
        QCOMPARE(log.entries.last(), QStringLiteral("update 0"));

        // A press and release beside the segments select nothing.
        const QPoint outside(strip.width() - 5, 10);
        QCOMPARE(strip.segmentAt(outside), -1);
        sendMouse(&strip, QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&strip, QEvent::MouseButtonRelease, outside, Qt::LeftButton);
        QCOMPARE(log.entries.size(), 4);

        // Keys: Right moves the focus (on segment 0 from the last press), Space clicks.
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 3));
        // The click on segment 3 takes the focus there. Left moves it to 2 without logging
        // anything, and Space then selects 2. The check skips the four entries logged earlier.
        QTest::keyClick(&strip, Qt::Key_Left);
        QTest::keyClick(&strip, Qt::Key_Space);
        QCOMPARE(log.entries.mid(4), QStringList({ "selected 3", "selected 2" }));
    }

    void selectAllAndSwitchingBack()
    {
        Strip strip;
        fill(strip);
        strip.setSelectionBehavior(Strip::SelectAll);
        SignalLog log(&strip);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 0));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 1));
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 1));
        // In SelectAll mode a click toggles its own segment and leaves the others alone. The third
        // click turns segment 1 off, yet it is still reported as "selected 1", so a listener has
        // to ask isSegmentSelected() for the actual state.
        QCOMPARE(log.entries, QStringList({ "selected 0", "selected 1", "selected 1" }));
        QVERIFY(strip.isSegmentSelected(0));
        QVERIFY(!strip.isSegmentSelected(1));

        // Back to SelectOne: the last selected segment is asked for again.
        strip.setSelectionBehavior(Strip::SelectOne);
        // The third click already left this same text at the end of the log. That the switch emits
        // once more shows in the total of four entries checked at the end.
        QCOMPARE(log.entries.last(), QStringLiteral("selected 1"));
        QVERIFY(strip.isSegmentSelected(1));
        QVERIFY(!strip.isSegmentSelected(0));

        strip.setSelectionBehavior(Strip::SelectNone);
        QCOMPARE(strip.selectedSegment(), -1);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, centreOf(strip, 2));
        // Three clicks and the switch back to SelectOne make four entries. Clearing the selection
        // with SelectNone and clicking in that mode add none.
        QCOMPARE(log.entries.size(), 4);
    }

    void itemDropsOnASegment()
    {
        Strip strip;
        fill(strip);
        QList<int> dropped;
        QStringList uids;
        // The payload is copied out inside the slot, because the event, built on the stack further
        // down, must not be used after its delivery.
        connect(&strip, &Strip::itemDroppedOnSegment, this, [&](QDropEvent *event, int index) {
            dropped << index;
            uids << QString::fromUtf8(event->mimeData()->data(itemFormat));
        });
        std::unique_ptr<QMimeData> data(itemData(QStringLiteral("2024-05-01 10:00:00 123 +0000/host")));

        QDragEnterEvent enter(centreOf(strip, 2), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&strip, &enter);
        QVERIFY(enter.isAccepted());
        // The source offers both move and copy; the strip has to settle on move.
        QCOMPARE(enter.dropAction(), Qt::MoveAction);

        Qt::DropAction action = Qt::IgnoreAction;
        QVERIFY(dragMove(&strip, data.get(), centreOf(strip, 2), &action));
        QCOMPARE(action, Qt::MoveAction);
        const QRect r = strip.segmentRect(2);
        QImage image = TestEnvironment::grab(&strip, QStringLiteral("datestrip-dragover"));
        // Two probes close to the segment's top and right edges, clear of the title in the middle,
        // show that the drag mark runs along both sides.
        QVERIFY(bright(image, QPoint(r.center().x(), r.top() + 2)));
        QVERIFY(bright(image, QPoint(r.right() - 2, r.center().y() - 12)));

        // Over the empty part of the strip the drag is refused and nothing is marked.
        QVERIFY(!dragMove(&strip, data.get(), QPoint(strip.width() - 5, 20), &action));
        QCOMPARE(action, Qt::IgnoreAction);
        image = TestEnvironment::grab(&strip, QStringLiteral("datestrip-dragbeside"));
        QVERIFY(!bright(image, QPoint(r.center().x(), r.top() + 2)));

        // Moving back over a segment accepts the drag again after the refusal, so the drop that
        // follows lands on segment 1.
        QVERIFY(dragMove(&strip, data.get(), centreOf(strip, 1)));
        QDropEvent drop(centreOf(strip, 1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &drop);
        QCOMPARE(dropped, QList<int>({ 1 }));
        QCOMPARE(uids, QStringList({ QStringLiteral("2024-05-01 10:00:00 123 +0000/host") }));
        // The mark is gone at the next repaint.
        const QRect one = strip.segmentRect(1);
        image = TestEnvironment::grab(&strip, QStringLiteral("datestrip-afterdrop"));
        QVERIFY(!bright(image, QPoint(one.center().x(), one.top() + 2)));

        // A drop beside the segments reports -1.
        QDragEnterEvent again(QPoint(strip.width() - 5, 20), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &again);
        QDropEvent beside(QPoint(strip.width() - 5, 20), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &beside);
        QCOMPARE(dropped, QList<int>({ 1, -1 }));
    }

    void otherFormatsAreRefusedAtTheFirstMove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("urls") << "urls";
        QTest::newRow("text") << "text";
        QTest::newRow("project uid") << "project";
    }
    void otherFormatsAreRefusedAtTheFirstMove()
    {
        QFETCH(QString, kind);
        Strip strip;
        fill(strip);
        QMimeData data;
        if (kind == QLatin1String("urls"))
            data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")) });
        else if (kind == QLatin1String("text"))
            data.setText(QStringLiteral("buy milk"));
        else
            data.setData(QStringLiteral("fernlight/tlprojects_uid"), "P1");

        QDragEnterEvent enter(centreOf(strip, 0), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &enter);
        // The enter event is accepted whatever the data holds. The format decides only at the
        // move, where the action falls back to IgnoreAction.
        QVERIFY(enter.isAccepted());
        Qt::DropAction action = Qt::MoveAction;
        QVERIFY(!dragMove(&strip, &data, centreOf(strip, 0), &action));
        QCOMPARE(action, Qt::IgnoreAction);
        // The segment under the pointer is still marked.
        const QRect r = strip.segmentRect(0);
        QImage image = TestEnvironment::grab(&strip, QStringLiteral("datestrip-otherformat-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(bright(image, QPoint(r.center().x(), r.top() + 2)));

        // Leaving has to clear the mark, because no drop follows to do it.
        QDragLeaveEvent leave;
        QApplication::sendEvent(&strip, &leave);
        image = TestEnvironment::grab(&strip, QStringLiteral("datestrip-dragleft-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(!bright(image, QPoint(r.center().x(), r.top() + 2)));
    }

    void paintsSegmentsBadgesAndMarks()
    {
        Strip strip;
        fill(strip);
        // Segment 2 is selected and segment 1 is the default, so the two looks can be checked
        // apart from each other.
        strip.setSegmentSelected(2, true, false);
        const QImage image = TestEnvironment::grab(&strip, QStringLiteral("datestrip"));
        const QRect today = strip.segmentRect(0);
        const QRect tomorrow = strip.segmentRect(1);
        const QRect friday = strip.segmentRect(2);
        const QRect someday = strip.segmentRect(3);
        const int H = today.height();
        QCOMPARE(someday.height(), 63);

        // Unselected: the blue-grey gradient; selected: flat dark.
        QCOMPARE_PIXEL(image, tomorrow.right() - 3, 1, unselectedAt(1, H), 3);
        QCOMPARE_PIXEL(image, tomorrow.right() - 3, 30, unselectedAt(30, tomorrow.height()), 3);
        QCOMPARE_PIXEL(image, friday.right() - 3, 1, QColor(39, 43, 36), 2);
        QCOMPARE_PIXEL(image, friday.right() - 3, 30, QColor(39, 43, 36), 2);
        // Separator column at each segment's left edge, and at the last one's right edge.
        QCOMPARE_PIXEL(image, friday.left(), 30, mix(QColor(81, 81, 81), QColor(147, 147, 147), 30.5 / friday.height()), 3);
        QCOMPARE_PIXEL(image, someday.right(), 30, mix(QColor(81, 81, 81), QColor(147, 147, 147), 30.5 / 63), 3);
        // The shadow band ends black on the bottom row.
        QCOMPARE_PIXEL(image, tomorrow.right() - 3, tomorrow.bottom(), QColor(0, 0, 0), 3);

        // The default segment's white bar 7 pixels above its bottom.
        QCOMPARE_PIXEL(image, tomorrow.right() - 6, tomorrow.bottom() - 7, QColor(Qt::white), 0);
        QCOMPARE_PIXEL(image, tomorrow.left() + 7, tomorrow.bottom() - 6, QColor(Qt::white), 0);
        QVERIFY(!bright(image, QPoint(friday.right() - 6, friday.bottom() - 7)));

        // The count badge in the top right corner of "Today".
        const QPoint badge(today.right() - 28 - 3, 4);
        QCOMPARE_PIXEL(image, badge.x() + 3, badge.y() + 7, QColor(222, 8, 20), 2);
        QCOMPARE_PIXEL(image, badge.x() + 24, badge.y() + 11, QColor(222, 8, 20), 2);

        // Titles are white; the label runs upward along the left edge.
        const auto whiteIn = [&image](const QRect &area) {
            return WidgetTestSupport::countPixels(image, area, [](QRgb c) { return qGray(c) > 225; });
        };
        // The area starts 25 pixels in to leave out the label, so these white pixels come from the
        // title alone. For "Today" it ends about where the badge begins, which keeps the badge's
        // digits out of the count.
        QVERIFY(whiteIn(QRect(tomorrow.left() + 25, 8, tomorrow.width() - 30, 45)) > 50);
        QVERIFY(whiteIn(QRect(today.left() + 20, 8, today.width() - 50, 45)) > 50);
        QVERIFY(whiteIn(QRect(tomorrow.left() + 2, 5, 14, 48)) > 10);
        // This segment has an empty title, but its label is painted all the same.
        QVERIFY(whiteIn(QRect(someday.left() + 4, 5, 14, 48)) > 10);
        QCOMPARE(whiteIn(QRect(tomorrow.right() - 8, 2, 6, 20)), 0);
    }

    // A count of five or more digits widens the badge (the item panel
    // paints them with the same badge painter): the strip shows it at its
    // own width, every digit as wide as drawn, not squeezed into the badge
    // of four digits.
    void wideCountShowsWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("four digits") << 9999;
        QTest::newRow("six digits") << 100000;
        QTest::newRow("seven digits") << 1234567;
    }

    void wideCountShowsWhole()
    {
        QFETCH(int, count);
        Strip strip;
        fill(strip);
        BWTagLabel painter(nullptr);
        painter.setTagStyle(2);
        const QPixmap badge = painter.badgePixmap(count, 0);
        strip.setSegmentIcon(0, QIcon(badge));
        const QImage image = TestEnvironment::grab(
            &strip, QStringLiteral("datestrip-count-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        const QRect today = strip.segmentRect(0);
        const QColor body(222, 8, 20);
        // The red body across the badge's middle row, digits included.
        const int middle = today.top() + 4 + 7;
        int left = -1;
        int right = -1;
        for (int x = today.left(); x <= today.right(); ++x) {
            if (WidgetTestSupport::colourNear(image.pixelColor(x, middle), body, 40)) {
                // left keeps the first red column and right moves on to the last, so white digits
                // in between do not split the badge. Red at 70 to 75 and 80 to 90 gives 70 and 90,
                // a width of 21.
                left = left < 0 ? x : left;
                right = x;
            }
        }
        QVERIFY2(left >= 0, "no badge");
        QVERIFY2(right >= today.right() - 6, qPrintable(QStringLiteral("badge ends at %1").arg(right)));
        QVERIFY2(right - left + 1 >= badge.width() - 2,
                 qPrintable(QStringLiteral("badge %1 px of %2").arg(right - left + 1).arg(badge.width())));
        // The white digits, all of them, as wide as the font draws them.
        int firstDigit = right;
        int lastDigit = left;
        for (int y = today.top() + 4 + 3; y <= today.top() + 4 + 10; ++y) {
            for (int x = left; x <= right; ++x) {
                // The badge's red has a grey value of about 83, so this threshold picks up only
                // the digits.
                if (qGray(image.pixel(x, y)) > 200) {
                    firstDigit = qMin(firstDigit, x);
                    lastDigit = qMax(lastDigit, x);
                }
            }
        }
        const int advance = QFontMetrics(painter.badgeFont()).horizontalAdvance(QString::number(count));
        // Drawn digits are a little narrower than their advance, which includes the space around
        // them, so four fifths is enough. An advance of 42 asks for 33 pixels.
        QVERIFY2(lastDigit - firstDigit + 1 >= advance * 4 / 5,
                 qPrintable(QStringLiteral("digits %1 px of %2").arg(lastDigit - firstDigit + 1).arg(advance)));
    }

    void fillerPaintsTheBackgroundOnly()
    {
        BWDateSegmentFiller filler(nullptr);
        filler.resize(120, 63);
        filler.show();
        const QImage image = TestEnvironment::grab(&filler, QStringLiteral("datestrip-filler"));
        for (int y : { 1, 30, 50 }) {
            QCOMPARE_PIXEL(image, 60, y, unselectedAt(y, 63), 3);
            QCOMPARE_PIXEL(image, 0, y, unselectedAt(y, 63), 3); // no separator
        }
        QCOMPARE_PIXEL(image, 60, 62, QColor(0, 0, 0), 3);

        // A partial repaint draws the same picture as a full one.
        QImage partial(filler.size(), QImage::Format_ARGB32_Premultiplied);
        partial.fill(Qt::transparent);
        // render() puts the region's top left corner at the target offset, so the offset has to
        // repeat the region's x of 40. With 0 the strip would land 40 columns too far left and
        // part would compare the wrong pixels.
        filler.render(&partial, QPoint(40, 0), QRegion(40, 0, 50, 63), QWidget::DrawChildren);
        const QRect part(40, 0, 50, 63);
        QVERIFY_IMAGE_NEAR(partial.copy(part), image.copy(part));
    }
};

TESSALY_TEST_MAIN(TestBWDateSegmentControl)
#include "tst_bwdatesegmentcontrol.moc"
