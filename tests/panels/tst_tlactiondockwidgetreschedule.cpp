/*
 * Checks how the panel gives items a new review date: from the reschedule bar and its menus, and
 * by a drop on the date strip. Settings are written first, then the panel is built, a list is
 * loaded and an item made current, and the choice is triggered. The results are read from the
 * stored UTC text, the sync log, the change signal and the list requests the panel recorded. A
 * pinned clock makes the expected dates exact, and pinning it again plays a later choice or a
 * daybreak.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWSegmentControl.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UidDragPayload.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>

using namespace ActionDockFixture;

namespace {

// Builds wall-clock times in the machine's zone. Expected values are written this way and turned
// into UTC just for the comparison, so the tests do not depend on the zone.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// What the database holds for a local moment: its UTC text.
QString utcText(const QDateTime &moment)
{
    // A cleared date is stored as null, and ItemFixture::stored() reports it with this same text.
    // Someday rows expect it by passing a null QDateTime.
    if (moment.isNull())
        return QStringLiteral("<null>");
    // In a zone one hour ahead of UTC, 15:00 on 17 December gives "2026-12-17 14:00:00 +0000".
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// The Inbox holds Ivy (i) and Juniper (j), due today, and Willow (w), due
// tomorrow; Plan (p) holds Alpha (a) without a review date.
bool fillItems()
{
    // With the clock at 14:37 Ivy's 09:00 is past and Juniper's 16:00 is still to come, yet both
    // count for Today, since ranges go by the day.
    const auto review = [](const QDateTime &moment) { return BWHelper::dateTimeToStoredString(moment); };
    return ItemFixture::project(QStringLiteral("p"), QStringLiteral("Plan"))
        && ItemFixture::item(QStringLiteral("a"), { { "name", "Alpha" }, { "tlprojects_uid", "p" } })
        && ItemFixture::item(QStringLiteral("i"), { { "name", "Ivy" }, { "tlprojects_uid", kInbox },
                                                    { "review_dt", review(local(2026, 12, 16, 9, 0)) } })
        && ItemFixture::item(QStringLiteral("j"), { { "name", "Juniper" }, { "tlprojects_uid", kInbox },
                                                    { "review_dt", review(local(2026, 12, 16, 16, 0)) } })
        && ItemFixture::item(QStringLiteral("w"), { { "name", "Willow" }, { "tlprojects_uid", kInbox },
                                                    { "review_dt", review(local(2026, 12, 17, 9, 0)) } });
}

// Used before makePanel(), so that the panel finds the value when it is built.
void setSetting(const char *key, const QVariant &value)
{
    QSettings().setValue(QLatin1String(key), value);
}

// The labels in menu order, which the tests compare with the list of hours or with the first and
// last entries.
QStringList texts(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list << action->text();
    return list;
}

// The order is relied on: the three menu entries follow each other as bar segments 4, 5 and 6 do,
// so choice - DaysEntry + 4 is the segment. The values travel through an int column.
enum Choice { Segment, HourEntry, DaysEntry, WeeksEntry, MonthsEntry };

} // namespace

// The panel is not made in init(), because many tests have to write settings first; each makes it
// with makePanel().
class TestTLActionDockWidgetReschedule : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;

    // Looked up at each call instead of being kept, so the pointer cannot outlive a panel that
    // makePanel() replaced.
    BWSegmentControl *bar() const { return part<BWSegmentControl>(*panel, "rescheduleSegments"); }
    BWDateSegmentControl *strip() const { return part<BWDateSegmentControl>(*panel, "dateStrip"); }
    // Deleting first is harmless when there is no panel yet, as the pointer starts as null and
    // cleanup() resets it.
    void makePanel()
    {
        delete panel;
        panel = new RecordingPanel;
    }
    // An empty uid leaves the current item as the reload left it, which the test without a current
    // item checks to be none.
    void showInbox(const QString &current)
    {
        panel->reloadItemsBySelection(kInbox, 0, 0, 7, 0);
        if (!current.isEmpty())
            panel->actionTree()->setCurrentIndex(panel->itemModel()->indexForUID(current));
    }
    // The bar works like a row of buttons: after a choice the tests expect an empty list, or the
    // same segment could not be chosen again by selecting it.
    QList<int> selectedSegments() const
    {
        QList<int> list;
        for (int s = 0; s < bar()->count(); ++s) {
            if (bar()->isSegmentSelected(s))
                list << s;
        }
        return list;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    // The settings are emptied for each data row, so a key that a test does not write has its
    // default and no value leaks from the row before.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QSettings().clear();
        // A Wednesday afternoon.
        Clock::pin(local(2026, 12, 16, 14, 37));
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillItems());
    }
    // The replaced models are released after the panel that used them is gone, and the clock is
    // freed last.
    void cleanup()
    {
        delete panel;
        panel = nullptr;
        releaseReplacedModels();
        Clock::unpin();
    }

    // The setting decides about the hour menus on the first four segments. The menus for days,
    // weeks and months are expected in all three rows, even with the bar switched off.
    void barReadsTheDaysAndHoldsTheMenus_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("hourMenus");
        QTest::newRow("time popup selection") << 2 << true;
        QTest::newRow("fixed time") << 1 << false;
        QTest::newRow("off") << 0 << false;
    }
    void barReadsTheDaysAndHoldsTheMenus()
    {
        QFETCH(int, setting);
        QFETCH(bool, hourMenus);
        setSetting("rescheduleReview", setting);
        makePanel();

        QStringList segments;
        for (int s = 0; s < bar()->count(); ++s)
            segments << bar()->segmentText(s);
        // From Wednesday the 16th the third and fourth segments are two and three days ahead, so
        // they read Friday and Saturday.
        QCOMPARE(segments, QStringList({ "Today", "Tomorrow", "Friday", "Saturday", "By Days", "By Weeks",
                                         "By Months", "Someday" }));
        QCOMPARE(bar()->selectionBehavior(), BWSegmentControl::SelectOne);
        QCOMPARE(bar()->iconSize(), QSize(30, 10));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("rescheduleCaption"))->text(),
                 QStringLiteral("Schedule Next Review"));

        const QStringList hours { "12 AM", "01 AM", "02 AM", "03 AM", "04 AM", "05 AM", "06 AM", "07 AM",
                                  "08 AM", "09 AM", "10 AM", "11 AM", "12 PM", "01 PM", "02 PM", "03 PM",
                                  "04 PM", "05 PM", "06 PM", "07 PM", "08 PM", "09 PM", "10 PM", "11 PM" };
        // Segments 0 to 3 are single days and get the 24 hours. Either all four have a menu or
        // none has, depending on the row.
        for (int segment = 0; segment < 4; ++segment) {
            const QMenu *menu = bar()->segmentMenu(segment);
            QCOMPARE(menu != nullptr, hourMenus);
            if (!menu)
                continue;
            QCOMPARE(texts(menu), hours);
            // Each entry carries "segment:hour" as its data: 03 PM in the menu of Tomorrow is
            // "1:15". This is how one handler can tell both the day and the hour.
            for (int hour = 0; hour < 24; ++hour)
                QCOMPARE(menu->actions().at(hour)->data().toString(), QStringLiteral("%1:%2").arg(segment).arg(hour));
        }
        // Someday clears the date, so there is nothing to pick from a menu and a click acts at
        // once.
        QVERIFY(!bar()->segmentMenu(7));

        const QMenu *days = bar()->segmentMenu(4);
        QVERIFY(days);
        QCOMPARE(days->actions().size(), 14);
        // The number is padded to two digits, the singular is used for 1, and just the day entries
        // name the weekday.
        QCOMPARE(texts(days).mid(0, 2), QStringList({ "+01 Day - Thu 12/17/26", "+02 Days - Fri 12/18/26" }));
        QCOMPARE(texts(days).last(), QStringLiteral("+14 Days - Wed 12/30/26"));
        const QMenu *weeks = bar()->segmentMenu(5);
        QVERIFY(weeks);
        QCOMPARE(weeks->actions().size(), 14);
        QCOMPARE(texts(weeks).mid(0, 2), QStringList({ "+01 Week - 12/23/26", "+02 Weeks - 12/30/26" }));
        // 14 weeks are 98 days, which leads from 16 December to 24 March of the next year.
        QCOMPARE(texts(weeks).last(), QStringLiteral("+14 Weeks - 3/24/27"));
        const QMenu *months = bar()->segmentMenu(6);
        QVERIFY(months);
        QCOMPARE(months->actions().size(), 12);
        QCOMPARE(texts(months).mid(0, 2), QStringList({ "+01 Month - 1/16/27", "+02 Months - 2/16/27" }));
        QCOMPARE(texts(months).last(), QStringLiteral("+12 Months - 12/16/27"));
        // Entry i stands at position i - 1, as the menus begin with +01. The data keeps the full
        // moment with 14:37; the minutes are dropped when an entry is chosen, not when the menu is
        // built.
        for (int i = 1; i <= 14; ++i) {
            QCOMPARE(days->actions().at(i - 1)->data().toDateTime(), local(2026, 12, 16, 14, 37).addDays(i));
            QCOMPARE(weeks->actions().at(i - 1)->data().toDateTime(), local(2026, 12, 16, 14, 37).addDays(7 * i));
        }
        // The third entry is three calendar months ahead on the same day of the month, not a fixed
        // number of days.
        QCOMPARE(months->actions().at(2)->data().toDateTime(), local(2027, 3, 16, 14, 37));
    }

    // 14 December 2026 is a Monday, so the seven days cover the week in order. An invalid date
    // gives an empty name.
    void longDayNames()
    {
        QStringList names;
        for (int day = 14; day <= 20; ++day)
            names << TLActionDockWidget::longDayName(QDate(2026, 12, day));
        QCOMPARE(names, QStringList({ "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" }));
        QCOMPARE(TLActionDockWidget::longDayName(QDate()), QString());
    }

    // The meaning of index depends on choice: the segment itself for Segment, segment * 100 + hour
    // for HourEntry, and the number in the label, from 1, for the entries of the other menus. A
    // null expected date means the stored date is cleared.
    void choosingWritesTheReviewDate_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QVariant>("hour");
        QTest::addColumn<QVariant>("minuteStep");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("index");
        QTest::addColumn<QDateTime>("chosenAt");
        QTest::addColumn<QDateTime>("expected");

        // An invalid QVariant: the test then leaves the setting unwritten and the default applies.
        const QVariant unset;
        // The moment at which the panel and its menus are made. chosenAt can be later, which shows
        // what is taken from the menu and what from the clock.
        const QDateTime built = local(2026, 12, 16, 14, 37);
        // Segments with menus are selected from the keyboard.
        QTest::newRow("Today") << 2 << unset << unset << int(Segment) << 0 << built << built;
        QTest::newRow("Tomorrow") << 2 << unset << unset << int(Segment) << 1 << built << built.addDays(1);
        QTest::newRow("Friday") << 2 << unset << unset << int(Segment) << 2 << built << built.addDays(2);
        QTest::newRow("Saturday") << 2 << unset << unset << int(Segment) << 3 << built << built.addDays(3);
        // Selected as segments, without opening the menu, the last groups have a step of their
        // own: 7 days, 14 days and one month. The time of day stays 14:37.
        QTest::newRow("By Days") << 2 << unset << unset << int(Segment) << 4 << built << built.addDays(7);
        QTest::newRow("By Weeks") << 2 << unset << unset << int(Segment) << 5 << built << built.addDays(14);
        QTest::newRow("By Months") << 2 << unset << unset << int(Segment) << 6 << built << local(2027, 1, 16, 14, 37);
        QTest::newRow("Someday") << 2 << unset << unset << int(Segment) << 7 << built << QDateTime();
        // 115 is segment 1, hour 15, so Tomorrow at 15:00. The hour entries set full hours.
        QTest::newRow("03 PM of Tomorrow") << 2 << unset << unset << int(HourEntry) << 115 << built
                                           << local(2026, 12, 17, 15, 0);
        // Midnight of today lies before the pinned time and is still written as chosen; it is not
        // moved on to the next day.
        QTest::newRow("12 AM of Today") << 2 << unset << unset << int(HourEntry) << 0 << built
                                        << local(2026, 12, 16, 0, 0);
        // 323 is segment 3, hour 23: Saturday the 19th at 23:00.
        QTest::newRow("11 PM of Saturday") << 2 << unset << unset << int(HourEntry) << 323 << built
                                           << local(2026, 12, 19, 23, 0);
        // Under the fixed setting the time comes from two further settings; without them it is
        // 10:00 and not the clock's 14:37.
        QTest::newRow("fixed, defaults") << 1 << unset << unset << int(Segment) << 1 << built
                                         << local(2026, 12, 17, 10, 0);
        // The minute is stored as a step of five: 11 * 5 = 55.
        QTest::newRow("fixed, minute step 11") << 1 << QVariant(10) << QVariant(11) << int(Segment) << 1 << built
                                               << local(2026, 12, 17, 10, 55);
        // Hour 8 and step 6 give 08:30, put on the day one month ahead.
        QTest::newRow("fixed, By Months") << 1 << QVariant(8) << QVariant(6) << int(Segment) << 6 << built
                                          << local(2027, 1, 16, 8, 30);
        // The fixed time does not turn Someday into a date: it stays null.
        QTest::newRow("fixed, Someday") << 1 << QVariant(10) << QVariant(0) << int(Segment) << 7 << built
                                        << QDateTime();
        // Values beyond the range are brought to its end: hour 31 becomes 23, and step 40 becomes
        // 11, which is minute 55.
        QTest::newRow("fixed, above the range") << 1 << QVariant(31) << QVariant(40) << int(Segment) << 0 << built
                                                << local(2026, 12, 16, 23, 55);
        // Negative values become 0, so -3 and -1 give midnight.
        QTest::newRow("fixed, below the range") << 1 << QVariant(-3) << QVariant(-1) << int(Segment) << 0 << built
                                                << local(2026, 12, 16, 0, 0);
        // Entries of the day menu do not use the fixed time: 10:00 is set, but the result is
        // 14:00, the current hour without its minutes.
        QTest::newRow("fixed, +03 Days keeps the hour") << 1 << QVariant(10) << QVariant(0) << int(DaysEntry) << 3
                                                        << built << local(2026, 12, 19, 14, 0);
        // The menu was built at 14:37 and the entry chosen at 16:10. The day comes from the entry,
        // the hour from the time of choosing, so 16:00 is written.
        QTest::newRow("+03 Days at a later hour") << 2 << unset << unset << int(DaysEntry) << 3
                                                  << local(2026, 12, 16, 16, 10) << local(2026, 12, 19, 16, 0);
        QTest::newRow("+14 Weeks") << 2 << unset << unset << int(WeeksEntry) << 14 << built
                                   << local(2027, 3, 24, 14, 0);
        QTest::newRow("+12 Months") << 2 << unset << unset << int(MonthsEntry) << 12 << built
                                    << local(2027, 12, 16, 14, 0);
    }
    // Makes one choice on Ivy and checks everything that goes with it: one write, one sync log
    // row, one signal, a reload and an empty selection on the bar.
    void choosingWritesTheReviewDate()
    {
        QFETCH(int, setting);
        QFETCH(QVariant, hour);
        QFETCH(QVariant, minuteStep);
        QFETCH(int, choice);
        QFETCH(int, index);
        QFETCH(QDateTime, chosenAt);
        QFETCH(QDateTime, expected);
        setSetting("rescheduleReview", setting);
        if (hour.isValid())
            setSetting("rescheduleToHour", hour);
        if (minuteStep.isValid())
            setSetting("rescheduleToMinute", minuteStep);
        makePanel();
        showInbox(QStringLiteral("i"));
        // Taken after the list is loaded, so that the requests and log rows of the setup are not
        // counted as effects of the choice.
        const int rebuilds = panel->requests.size();
        const int logRows = ItemFixture::syncLogRows();
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);

        // Pinned after makePanel(), so the menus keep the dates of the earlier moment.
        Clock::pin(chosenAt);
        switch (Choice(choice)) {
        case Segment:
            bar()->setSegmentSelected(index, true);
            break;
        case HourEntry: {
            // The fixed setting has no hour menus: make them as the popup setting would.
            panel->setRescheduleDisplayBarType(2);
            panel->dayBreakUpdate();
            // Undoes the coding of the index: 115 / 100 is the menu of Tomorrow and 115 % 100 the
            // entry at position 15, where position and hour agree.
            bar()->segmentMenu(index / 100)->actions().at(index % 100)->trigger();
            break;
        }
        case DaysEntry:
        case WeeksEntry:
        case MonthsEntry:
            // DaysEntry maps to segment 4, WeeksEntry to 5 and MonthsEntry to 6. The index is the
            // number in the label, so +03 Days is at position 2.
            bar()->segmentMenu(choice - DaysEntry + 4)->actions().at(index - 1)->trigger();
            break;
        }

        QCOMPARE(ItemFixture::stored(QStringLiteral("i"), QStringLiteral("review_dt")), utcText(expected));
        // Exactly one row: a second would mean that the same change is sent twice to other
        // devices.
        QCOMPARE(ItemFixture::syncLogRows(), logRows + 1);
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("i")).last(), QStringLiteral("UPDATE tlitems"));
        QCOMPARE(dated.count(), 1);
        // At least one reload is asked for; the exact number is left open here, unlike in the drop
        // test.
        QVERIFY(panel->requests.size() > rebuilds);
        QCOMPARE(selectedSegments(), QList<int>());
        // The others keep their dates.
        QCOMPARE(ItemFixture::stored(QStringLiteral("j"), QStringLiteral("review_dt")),
                 utcText(local(2026, 12, 16, 16, 0)));
    }

    // Segments with a menu must not act on the press itself, or the item would get a date before
    // an hour is picked.
    void mousePressOpensTheMenuAndSelectsNothing()
    {
        makePanel();
        // The press goes to a position in the widget and opens a popup, so the panel has to be
        // laid out and visible.
        QVERIFY(show(panel));
        showInbox(QStringLiteral("j"));
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);

        const QPoint tomorrow = bar()->segmentRect(1).center();
        QTest::mousePress(bar(), Qt::LeftButton, {}, tomorrow);
        // Polled, because the popup may come up only after events have been processed.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(bar()->segmentMenu(1)));
        QCOMPARE(selectedSegments(), QList<int>());
        // Position 15 is 03 PM, as the list starts with 12 AM at 0.
        bar()->segmentMenu(1)->actions().at(15)->trigger();
        // Triggering an action from code does not close its menu, and an open popup would take the
        // click that follows.
        bar()->segmentMenu(1)->close();
        QCOMPARE(ItemFixture::stored(QStringLiteral("j"), QStringLiteral("review_dt")),
                 utcText(local(2026, 12, 17, 15, 0)));

        // Someday has no menu: a click reschedules at once.
        showInbox(QStringLiteral("j"));
        clickSegment(bar(), 7);
        QCOMPARE(ItemFixture::stored(QStringLiteral("j"), QStringLiteral("review_dt")), QStringLiteral("<null>"));
        // One signal for each of the two choices; opening the menu sent none.
        QCOMPARE(dated.count(), 2);
        QCOMPARE(selectedSegments(), QList<int>());
    }

    void withoutCurrentItemNothingIsWritten()
    {
        makePanel();
        showInbox(QString());
        // The precondition of this test: had the reload made an item current, the choices below
        // would rightly write to it.
        QVERIFY(!panel->actionTree()->currentIndex().isValid());
        const int rebuilds = panel->requests.size();
        const int logRows = ItemFixture::syncLogRows();
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);

        // Goes through all segments, the ones with menus too, as selecting from the keyboard
        // would. Each selection has to be cleared again even though there was nothing to
        // reschedule.
        for (int segment = 0; segment < bar()->count(); ++segment)
            bar()->setSegmentSelected(segment, true);
        // One entry of each kind that has a path of its own: an hour, a day and a month.
        bar()->segmentMenu(1)->actions().at(9)->trigger();
        bar()->segmentMenu(4)->actions().at(0)->trigger();
        bar()->segmentMenu(6)->actions().at(0)->trigger();

        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QCOMPARE(dated.count(), 0);
        QCOMPARE(panel->requests.size(), rebuilds);
        QCOMPARE(selectedSegments(), QList<int>());
    }

    // A new date can take an item out of the range on display. The list then has to lose it and
    // the numbers on the strip have to be counted again, while the chosen range stays.
    void reschedulingOutOfTheShownRangeRecountsTheStrip()
    {
        setSetting("rescheduleReview", 1);
        makePanel();
        panel->reloadItemsBySelection(kNextSteps, 0, 0, 7, 0);
        // The next steps open on Today, which is segment 6 of the strip. Segment 7 is tomorrow and
        // counts Willow.
        QCOMPARE(strip()->selectedSegment(), 6);
        QCOMPARE(shownTree(*panel), QStringLiteral("i,j"));
        QCOMPARE(badgeNumber(strip()->segmentIcon(6)), 2);
        QCOMPARE(badgeNumber(strip()->segmentIcon(7)), 1);

        panel->actionTree()->setCurrentIndex(panel->itemModel()->indexForUID(QStringLiteral("i")));
        // Tomorrow at the fixed default of 10:00, which puts Ivy outside the range from 16
        // December on display.
        bar()->setSegmentSelected(1, true);
        QCOMPARE(ItemFixture::stored(QStringLiteral("i"), QStringLiteral("review_dt")),
                 utcText(local(2026, 12, 17, 10, 0)));
        QCOMPARE(shownTree(*panel), QStringLiteral("j"));
        // The reload still asks from the start of the 16th: rescheduling an item does not move the
        // range along with it.
        QCOMPARE(panel->requests.last().from, local(2026, 12, 16, 0, 0));
        // Ivy moves from one number to the other: 2 and 1 have become 1 and 2.
        QCOMPARE(badgeNumber(strip()->segmentIcon(6)), 1);
        QCOMPARE(badgeNumber(strip()->segmentIcon(7)), 2);
        QVERIFY(shown(*panel, "dateStrip"));
    }

    // What a segment number means depends on the strip: Someday is 11 on the long one and 7 on the
    // short one, tomorrow is 6 on the short one. A drop keeps the current time of day and changes
    // the day.
    void dropSetsTheSegmentsReviewDate_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime now = local(2026, 12, 16, 14, 37);
        QTest::newRow("long, Saturday") << 2 << 9 << now.addDays(3);
        // Everything names no day, so a drop there clears the date just as Someday does.
        QTest::newRow("long, Everything") << 2 << 0 << QDateTime();
        QTest::newRow("long, Someday") << 2 << 11 << QDateTime();
        // Overdue is given the day before, the latest day that counts as overdue.
        QTest::newRow("long, Overdue") << 2 << 3 << now.addDays(-1);
        // Week gives the Monday of the current week, the 14th, even though that is already past on
        // this Wednesday.
        QTest::newRow("long, Week") << 2 << 2 << local(2026, 12, 14, 14, 37);
        QTest::newRow("short, tomorrow") << 1 << 6 << now.addDays(1);
        QTest::newRow("short, Someday") << 1 << 7 << QDateTime();
        // Without a strip the segment number has no meaning, and the item gets the present moment
        // even for 11.
        QTest::newRow("no strip, any segment") << 0 << 11 << now;
    }
    void dropSetsTheSegmentsReviewDate()
    {
        QFETCH(int, strip);
        QFETCH(int, segment);
        QFETCH(QDateTime, expected);
        setSetting("reviewTimeSelection", strip);
        makePanel();
        showInbox(QStringLiteral("w"));
        const int rebuilds = panel->requests.size();
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);

        QMimeData data;
        // Alpha is in Plan while the Inbox is on display: the drop works by uid and does not need
        // the item to be in the shown list.
        data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(QStringLiteral("a")));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts as a copy and not accepted, so that the move and the acceptance found below can
        // have been set by the panel alone.
        event.setDropAction(Qt::CopyAction);
        event.setAccepted(false);
        panel->moveDropItemToDateSegment(&event, segment);

        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::MoveAction);
        QCOMPARE(ItemFixture::stored(QStringLiteral("a"), QStringLiteral("review_dt")), utcText(expected));
        QCOMPARE(ItemFixture::syncLog(QStringLiteral("a")), QStringList({ "UPDATE tlitems" }));
        QCOMPARE(dated.count(), 1);
        // One drop costs exactly one reload.
        QCOMPARE(panel->requests.size(), rebuilds + 1);
        // Willow was current before; after the reload no item is, so a following choice on the bar
        // cannot hit the wrong one.
        QVERIFY(!panel->actionTree()->currentIndex().isValid());
    }

    // Drag data may name any uid: an item the level hides, or none, is not
    // touched, and a write that fails is no move.
    void dropOutOfReachIsRefused_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("no such item") << "nope";
        QTest::newRow("above the level") << "s";
        QTest::newRow("write refused") << "a";
    }
    void dropOutOfReachIsRefused()
    {
        QFETCH(QString, uid);
        // Level 5 is above what the test's session may see. The item is added for every row, but
        // just one row drops it.
        QVERIFY(ItemFixture::item(QStringLiteral("s"), { { "name", "Secret" }, { "tlprojects_uid", "p" },
                                                         { "protectionlevel", 5 } }));
        // Set last, as the items have to be in the table before updates to it begin to fail.
        if (QTest::currentDataTag() == QLatin1String("write refused"))
            QVERIFY(ItemFixture::refuseUpdates(QStringLiteral("tlitems")));
        makePanel();
        showInbox(QStringLiteral("w"));
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);
        // Read before the drop, so it also serves the uid that does not exist: whatever the
        // fixture reports for it must be the same afterwards.
        const QString before = ItemFixture::stored(uid, QStringLiteral("review_dt"));

        QMimeData data;
        data.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(uid));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        event.setAccepted(false);
        panel->moveDropItemToDateSegment(&event, 9);

        QVERIFY(!event.isAccepted());
        // The event came in as a move, so the panel has to change the action itself. A drag source
        // that is told of a move may treat the item as gone from its old place.
        QVERIFY(event.dropAction() != Qt::MoveAction);
        QCOMPARE(ItemFixture::stored(uid, QStringLiteral("review_dt")), before);
        QCOMPARE(ItemFixture::syncLogRows(uid), 0);
        QCOMPARE(dated.count(), 0);
    }

    // Sends the events to the strip widget, so its hit test and its connection to the panel are
    // covered as well, where the tests above call the panel directly.
    void dropOnTheShownStrip()
    {
        makePanel();
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kNextSteps, 0, 0, 7, 0);
        QCOMPARE(shownTree(*panel), QStringLiteral("i,j"));
        QSignalSpy dated(panel, &TLActionDockWidget::itemDateChanged);
        const int logRows = ItemFixture::syncLogRows();

        // A drop is preceded by an enter event, as in a real drag. The drop event starts as not
        // accepted, so the result tells what the strip and panel decided.
        const auto drop = [this](const QMimeData *data, const QPoint &at) {
            QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip(), &enter);
            QDropEvent event(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            event.setAccepted(false);
            QApplication::sendEvent(strip(), &event);
            return event.isAccepted();
        };

        // Refused: outside every segment, and data that names no item.
        QMimeData item;
        item.setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(QStringLiteral("i")));
        // The position three pixels right of the last segment belongs to none of them.
        const QRect last = strip()->segmentRect(strip()->count() - 1);
        QVERIFY(!drop(&item, QPoint(last.right() + 3, last.center().y())));
        QMimeData links;
        links.setUrls({ QUrl(QStringLiteral("https://example.org")) });
        // The text is a valid uid on purpose: plain text must not pass for an item, as only the
        // item format names one.
        links.setText(QStringLiteral("i"));
        QVERIFY(!drop(&links, strip()->segmentRect(9).center()));
        QCOMPARE(ItemFixture::syncLogRows(), logRows);
        QCOMPARE(dated.count(), 0);

        // Ivy moves from today to Saturday and leaves the Today range.
        QVERIFY(drop(&item, strip()->segmentRect(9).center()));
        // Three days on at the clock's 14:37; Ivy's former 09:00 is not kept.
        QCOMPARE(ItemFixture::stored(QStringLiteral("i"), QStringLiteral("review_dt")),
                 utcText(local(2026, 12, 19, 14, 37)));
        QCOMPARE(dated.count(), 1);
        QCOMPARE(shownTree(*panel), QStringLiteral("j"));
        QCOMPARE(badgeNumber(strip()->segmentIcon(6)), 1);
        // Saturday had no item before, so its number goes from none to 1 while Today drops to 1.
        QCOMPARE(badgeNumber(strip()->segmentIcon(9)), 1);
    }

    // Each row crosses midnight, from 23:59 to one second past, and names the range expected
    // afterwards. A null from means there is no lower bound.
    void daybreakRecomputesTheSelectedRange_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::newRow("Today") << QStringLiteral("INTERNAL REVIEW TODAY") << local(2026, 12, 16, 23, 59)
                               << local(2026, 12, 17, 0, 0, 1) << local(2026, 12, 17, 0, 0)
                               << local(2026, 12, 17, 23, 59);
        // 20 December is a Sunday. On Monday the 21st the range moves on to the new week, and runs
        // from the Sunday before it at 00:00 to the next Sunday at 23:59.
        QTest::newRow("This Week after its Sunday")
            << QStringLiteral("INTERNAL REVIEW THIS WEEK") << local(2026, 12, 20, 23, 59)
            << local(2026, 12, 21, 0, 0, 1) << local(2026, 12, 20, 0, 0) << local(2026, 12, 27, 23, 59);
        QTest::newRow("Overdue") << QStringLiteral("INTERNAL REVIEW OVERDUE") << local(2026, 12, 16, 23, 59)
                                 << local(2026, 12, 17, 0, 0, 1) << QDateTime() << local(2026, 12, 17, 0, 0);
        // Someday begins where one month from the new day ends, 17 January at 23:59, and has the
        // last day of the year 9999 as its upper end.
        QTest::newRow("Someday") << QStringLiteral("INTERNAL REVIEW SOMEDAY") << local(2026, 12, 16, 23, 59)
                                 << local(2026, 12, 17, 0, 0, 1) << local(2027, 1, 17, 23, 59)
                                 << local(9999, 12, 31, 0, 0);
    }
    void daybreakRecomputesTheSelectedRange()
    {
        QFETCH(QString, list);
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        makePanel();
        Clock::pin(before);
        panel->reloadItemsBySelection(list, 0, 0, 7, 0);
        // A copy, as further requests are added to the list while the old range is still needed
        // for comparison.
        const ItemListRequest old = panel->requests.last();
        // The first rebuild runs under the review list's own uid.
        QCOMPARE(old.listUID, list);

        Clock::pin(after);
        // The plain form changes no range and rebuilds nothing.
        int rebuilds = panel->requests.size();
        panel->dayBreakUpdate();
        QCOMPARE(panel->requests.size(), rebuilds);
        // Forces a reload without a daybreak, which shows that the range kept in the panel is
        // still the one of the day before.
        panel->reloadWithFilterApplied(true);
        QCOMPARE(panel->requests.last().from, old.from);
        QCOMPARE(panel->requests.last().to, old.to);

        rebuilds = panel->requests.size();
        // With true the range is worked out again from the clock, followed by a single reload. It
        // now runs under the uid of the next steps, not the one of the review list first selected.
        panel->dayBreakUpdate(true);
        QCOMPARE(panel->requests.size(), rebuilds + 1);
        QCOMPARE(panel->requests.last().listUID, kNextSteps);
        QCOMPARE(panel->requests.last().from, from);
        QCOMPARE(panel->requests.last().to, to);
        QVERIFY(shown(*panel, "dateStrip"));
    }

    void daybreakRenamesTheDaysAndRebuildsTheMenus()
    {
        makePanel();
        QVERIFY(show(panel));
        showInbox(QString());
        // QPointer turns null when its object is deleted, so the checks below tell whether the old
        // menus were really freed and not just replaced.
        const QPointer<QMenu> oldHours = bar()->segmentMenu(0);
        const QPointer<QMenu> oldDays = bar()->segmentMenu(4);
        const int rebuilds = panel->requests.size();

        // One second into Thursday: two and three days ahead are now Saturday and Sunday.
        Clock::pin(local(2026, 12, 17, 0, 0, 1));
        panel->dayBreakUpdate(true);
        QCOMPARE(bar()->segmentText(0), QStringLiteral("Today"));
        QCOMPARE(bar()->segmentText(1), QStringLiteral("Tomorrow"));
        QCOMPARE(bar()->segmentText(2), QStringLiteral("Saturday"));
        QCOMPARE(bar()->segmentText(3), QStringLiteral("Sunday"));
        QVERIFY(!oldHours);
        QVERIFY(!oldDays);
        // The entries count from the new day, so the first one is Friday the 18th.
        QCOMPARE(bar()->segmentMenu(4)->actions().first()->text(), QStringLiteral("+01 Day - Fri 12/18/26"));
        QCOMPARE(bar()->segmentMenu(3)->actions().first()->data().toString(), QStringLiteral("3:0"));
        // Outside the next steps nothing is rebuilt and the strip stays hidden.
        QCOMPARE(panel->requests.size(), rebuilds);
        QVERIFY(!shown(*panel, "dateStrip"));

        // A new bar type takes effect at the daybreak update.
        panel->setRescheduleDisplayBarType(1);
        // Until then the old menus stay in place, so a setter call alone does not change the bar.
        QVERIFY(bar()->segmentMenu(0));
        panel->dayBreakUpdate(true);
        for (int segment = 0; segment < 4; ++segment)
            QVERIFY(!bar()->segmentMenu(segment));
        // The menus for days, weeks and months are kept by the fixed type.
        for (int segment = 4; segment < 7; ++segment)
            QVERIFY(bar()->segmentMenu(segment));
        // The setter changed the bar's type but not the stored setting, which is still unset. The
        // date therefore keeps the clock's time of day, one second past midnight, rather than
        // taking the fixed 10:00.
        showInbox(QStringLiteral("i"));
        clickSegment(bar(), 1);
        QCOMPARE(ItemFixture::stored(QStringLiteral("i"), QStringLiteral("review_dt")),
                 utcText(local(2026, 12, 18, 0, 0, 1)));
        QCOMPARE(selectedSegments(), QList<int>());

        // Type 0 hides the bar and type 2 brings it back with its 24 hours, so a panel can change
        // type in either direction without being built again.
        panel->setRescheduleDisplayBarType(0);
        panel->dayBreakUpdate(true);
        QVERIFY(!shown(*panel, "rescheduleBar"));
        panel->setRescheduleDisplayBarType(2);
        panel->dayBreakUpdate(true);
        QVERIFY(shown(*panel, "rescheduleBar"));
        QCOMPARE(bar()->segmentMenu(2)->actions().size(), 24);
    }
};

// As the class with Q_OBJECT is defined in this source file, the moc output is included after it.
TESSALY_TEST_MAIN(TestTLActionDockWidgetReschedule)
#include "tst_tlactiondockwidgetreschedule.moc"
