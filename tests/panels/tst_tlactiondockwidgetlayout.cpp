/*
 * Tests the row of date segments in the action dock panel: the numbers, labels and badges it
 * shows, the date range behind each segment, and what choosing a segment loads. A test first fixes
 * the moment with Clock::pin, then writes the reviewTimeSelection setting, then composes the
 * panel, because the expected segments depend on both values. The expected numbers rest on one
 * small set of items placed around Wednesday 16 December 2026, so a changed item or date shifts
 * the results of several tests. Tests repeat per database backend, and the two that only read can
 * share a panel and a database.
 */
#include "ActionDockFixture.h"
#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "BWSearchField.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "LogCapture.h"
#include "StatementTrace.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSettings>
#include <QSignalSpy>


using namespace ActionDockFixture;

namespace {

// Local time with the seconds at zero. An expected end such as local(2026, 12, 16, 23, 59)
// therefore means exactly 23:59:00, and an end of 23:59:59 would fail the comparison.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// In these tests 0 means no strip, 1 the short strip of 8 segments, and 2 or another value such as
// 7 the long strip of 12. The value stays in QSettings after a test ends, so a test that depends
// on it has to write it before composing the panel.
void setReviewTimeSelection(int value)
{
    QSettings().setValue(QStringLiteral("reviewTimeSelection"), value);
}

// Review and completion moments go into the item fields as the string BWHelper makes of them, not
// as QDateTime values.
QString stored(const QDateTime &moment)
{
    return BWHelper::dateTimeToStoredString(moment);
}

// Open Inbox items reviewed around Wednesday 16 December 2026: two today
// (one completed, which the badges leave out), one tomorrow, one on
// Sunday 20th, one on Monday 28th, one last month, one undated; "Rose"
// and "Ruth" share a name start for the search.
bool fillReviewItems()
{
    const QString inbox = QStringLiteral("GLOBAL INBOX");
    // An invalid QVariant leaves its key out of the fields altogether, so "Umber" is created with
    // no review_dt entry rather than with an empty one.
    const auto item = [&](const char *uid, const char *name, const QVariant &review,
                          const QVariant &completed = QVariant()) {
        QVariantMap fields { { "name", name }, { "tlprojects_uid", inbox } };
        if (review.isValid())
            fields.insert(QStringLiteral("review_dt"), review);
        if (completed.isValid())
            fields.insert(QStringLiteral("completed_dt"), completed);
        return ItemFixture::item(QLatin1String(uid), fields);
    };
    // The times probe the edges of the ranges: 0:30 and 23:30 must both count as the 16th, and
    // 23:00 on the 20th must still fall in the week. The && chain stops at the first item that
    // fails, and init() then fails the test.
    return item("t1", "Rose", stored(local(2026, 12, 16, 0, 30)))
        && item("t2", "Tulip", stored(local(2026, 12, 16, 23, 30)))
        && item("t3", "Ruth", stored(local(2026, 12, 16, 12, 0)), stored(local(2026, 12, 16, 13, 0)))
        && item("w1", "Rowan", stored(local(2026, 12, 17, 9, 0)))
        && item("w2", "Sage", stored(local(2026, 12, 20, 23, 0)))
        && item("n1", "Nettle", stored(local(2026, 12, 28, 9, 0)))
        && item("o1", "Oak", stored(local(2026, 11, 30, 9, 0))) && item("u1", "Umber", QVariant());
}

} // namespace

// The panel pointer holds either the shared panel or one a test made with new; cleanup() hands
// both kinds to shared.release(). The helpers below read the strip segment by segment into lists,
// so that one comparison covers its whole content and its length.
class TestTLActionDockWidgetLayout : public QObject
{
    Q_OBJECT
    RecordingPanel *panel = nullptr;
    // Rows that only read share one panel, laid out again for each.
    SharedRows shared;

    // Call this only after pinning the clock and writing the setting, since the layout is composed
    // here. Passing false leaves the strip hidden, but its segments are still built and can be
    // read.
    void useSharedPanel()
    {
        panel = shared.panel();
        panel->composeAndSetLayout(false);
    }

    BWDateSegmentControl *strip() const { return part<BWDateSegmentControl>(*panel, "dateStrip"); }
    // Titles are the numbers on the segments, such as "16" or the week "51"; segments without a
    // number give an empty string. The words, such as "Today", come from labels().
    QStringList titles() const
    {
        QStringList list;
        for (int s = 0; s < strip()->count(); ++s)
            list << strip()->segmentTitle(s);
        return list;
    }
    QStringList labels() const
    {
        QStringList list;
        for (int s = 0; s < strip()->count(); ++s)
            list << strip()->segmentText(s);
        return list;
    }
    // A segment without a count reads as -1 and a counted range with no items as 0, so the tests
    // can tell "not counted" from "nothing there".
    QList<int> badges() const
    {
        QList<int> list;
        for (int s = 0; s < strip()->count(); ++s)
            list << badgeNumber(strip()->segmentIcon(s));
        return list;
    }

private Q_SLOTS:
    // The backend rows are global data, so each test below runs once for every one of them and
    // reads its own with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void initTestCase() { useQmlBesideTests(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        Clock::pin(local(2026, 12, 16, 14, 37));
        // The clock is pinned before this early return, so shared rows start from the same moment
        // too. The strings name test slots and must follow them when they are renamed. A test
        // listed here must not write to the database, as later rows may read the same items.
        if (shared.keepDatabase(backend, { "stripNumbersLabelsAndBadges", "rangesOfTheSegments" }))
            return;
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(fillReviewItems());
    }
    void cleanup()
    {
        shared.release(panel);
        releaseReplacedModels();
        Clock::unpin();
    }
    void cleanupTestCase() { shared.reset(); }

    // The long strip has yesterday, today and the four days after it at 5 to 10; the short one has
    // only today and tomorrow at 5 and 6. The default segment is today, hence 6 or 5.
    void stripNumbersLabelsAndBadges_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("defaultSegment");

        const QStringList longLabels { "Everything", "Month", "Week", "Overdue", "Upcoming", "TUE", "Today", "THU",
                                       "FRI", "SAT", "SUN", "Someday" };
        QTest::newRow("long, a Wednesday")
            << 2 << local(2026, 12, 16, 14, 37)
            << QStringList { "", "12", "51", "", "", "15", "16", "17", "18", "19", "20", "" } << longLabels << 6;
        QTest::newRow("any other value is long")
            << 7 << local(2026, 12, 16, 14, 37)
            << QStringList { "", "12", "51", "", "", "15", "16", "17", "18", "19", "20", "" } << longLabels << 6;
        QTest::newRow("short, a Wednesday")
            << 1 << local(2026, 12, 16, 14, 37) << QStringList { "", "12", "51", "", "", "16", "17", "" }
            << QStringList { "Everything", "Month", "Week", "Overdue", "Upcoming", "Today", "THU", "Someday" } << 5;
        // Weeks are numbered from Monday, so Sunday the 13th still belongs to week 50, while
        // Wednesday the 16th is in 51.
        QTest::newRow("long, a Sunday")
            << 2 << local(2026, 12, 13, 8, 0)
            << QStringList { "", "12", "50", "", "", "12", "13", "14", "15", "16", "17", "" }
            << QStringList { "Everything", "Month", "Week", "Overdue", "Upcoming", "SAT", "Today", "MON", "TUE",
                             "WED", "THU", "Someday" }
            << 6;
        // Tomorrow is already "01" of the next year, but the month and week numbers still follow
        // today: 12 and 53.
        QTest::newRow("short, the turn of the year")
            << 1 << local(2026, 12, 31, 23, 50) << QStringList { "", "12", "53", "", "", "31", "01", "" }
            << QStringList { "Everything", "Month", "Week", "Overdue", "Upcoming", "Today", "FRI", "Someday" } << 5;
        QTest::newRow("long, a leap February")
            << 2 << local(2028, 2, 28, 9, 0)
            << QStringList { "", "02", "09", "", "", "27", "28", "29", "01", "02", "03", "" }
            << QStringList { "Everything", "Month", "Week", "Overdue", "Upcoming", "SUN", "Today", "TUE", "WED",
                             "THU", "FRI", "Someday" }
            << 6;
    }

    void stripNumbersLabelsAndBadges()
    {
        QFETCH(int, setting);
        QFETCH(QDateTime, now);
        Clock::pin(now);
        setReviewTimeSelection(setting);
        useSharedPanel();
        QTEST(titles(), "titles");
        QTEST(labels(), "labels");
        QTEST(strip()->defaultSegment(), "defaultSegment");
        // Built, counted, but hidden until a list asks for it.
        QVERIFY(!shown(*panel, "dateStrip"));
        // Everything, Overdue, Upcoming and Someday carry no badge, in both strips. The rows use
        // different dates, so the others are only checked for having been counted, with zero
        // allowed; exact numbers are compared in badgesCountOpenNextStepsPerRange().
        const QList<int> counted = badges();
        for (int s : { 0, 3, 4, int(counted.size()) - 1 })
            QCOMPARE(counted.at(s), -1);
        for (int s = 0; s < counted.size(); ++s) {
            if (s != 0 && s != 3 && s != 4 && s != counted.size() - 1)
                QVERIFY2(counted.at(s) >= 0, qPrintable(QString::number(s)));
        }
    }

    void badgesCountOpenNextStepsPerRange()
    {
        setReviewTimeSelection(2);
        panel = new RecordingPanel;
        panel->reloadItemsBySelection(kNextSteps, 0, 0, 0, 0);
        QVERIFY(shown(*panel, "dateStrip"));
        // Month: all but the undated one and November's; Week 13-20 Dec;
        // Tuesday 0; today 2 (the completed one left out); tomorrow 1;
        // Friday and Saturday 0; Sunday 1.
        QCOMPARE(badges(), QList<int>({ -1, 5, 4, -1, -1, 0, 2, 1, 0, 0, 1, -1 }));
        // No segment has been chosen yet, so the list shows the default one, today, without the
        // completed "Ruth".
        QCOMPARE(ItemFixture::treeText(*panel->itemModel()), QStringLiteral("t1,t2"));

        // A search narrows the counts as it narrows the list.
        QTest::keyClicks(part<BWSearchField>(*panel, "searchField"), QStringLiteral("ro"));
        panel->composeAndSetLayout(true);
        // "Rose" and "Ruth" part at the second letter, so "ro" finds "Rose" and "Rowan". While a
        // search is on, each counted segment is expected to show these 2 matches whatever its
        // dates: Tuesday goes from 0 to 2.
        QCOMPARE(badges(), QList<int>({ -1, 2, 2, -1, -1, 2, 2, 2, 2, 2, 2, -1 }));

        setReviewTimeSelection(1);
        panel->resetSearch(true);
        panel->composeAndSetLayout(true);
        QCOMPARE(badges(), QList<int>({ -1, 5, 4, -1, -1, 2, 1, -1 }));
        // The strip keeps its selection when it gets shorter.
        QCOMPARE(strip()->selectedSegment(), 6);
        QVERIFY(strip()->isSegmentSelected(6));
    }

    // Once the database has changed, the badges are counted on the thread
    // pool where another connection reaches the file, shown once back and
    // given again while nothing is written; a server counts them at once.
    // Counts back after another database was opened are dropped.
    void badgesOfANewDatabase()
    {
        QFETCH_GLOBAL(int, backend);
        const bool file = backend == TestDatabase::SQLite;
        setReviewTimeSelection(2);
        panel = new RecordingPanel;
        QSignalSpy counted(panel, &TLActionDockWidget::dateBadgesCounted);
        const QList<int> expected { -1, 5, 4, -1, -1, 0, 2, 1, 0, 0, 1, -1 };
        const QList<int> none(expected.size(), -1);
        panel->dbConnectionDidChange();
        panel->reloadItemsBySelection(kNextSteps, 0, 0, 0, 0);
        if (file) {
            // This has to come before the first QTRY_COMPARE, whose event loop gives the
            // background count its chance to come back.
            QCOMPARE(badges(), none);
            QTRY_COMPARE(counted.count(), 1);
            QCOMPARE(counted.at(0).at(0).toBool(), true);
        }
        QCOMPARE(badges(), expected);
        {
            LogCapture log;
            StatementTrace trace;
            panel->composeAndSetLayout(true);
            QCOMPARE(badges(), expected);
            // A server counts again on each layout, but a single statement supplies all the
            // badges. With a file the earlier counts are reused and no such statement may appear.
            QCOMPARE(log.lines().filter(QStringLiteral("select sum(")).size(), file ? 0 : 1);
        }
        QCOMPARE(counted.count(), file ? 1 : 0);
        if (!file)
            return;

        panel->dbConnectionDidChange();
        panel->composeAndSetLayout(true);
        // The database is replaced while the count started by the layout above is still to be
        // delivered. The signal then arrives with false and the badges stay at -1, instead of
        // showing 5, 4 and so on from the old items.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QTRY_COMPARE(counted.count(), 2);
        QCOMPARE(counted.at(1).at(0).toBool(), false);
        QCOMPARE(badges(), none);
    }

    // A null from or to means the range is open on that side. The review column is the date
    // expected from reviewDTSForDateSegment(), which keeps the time of day of now, here 14:37.
    void rangesOfTheSegments_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("segment");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("review");

        const QDateTime wed = local(2026, 12, 16, 14, 37);
        const QDateTime none;
        const QDateTime upcomingEnd = local(4000, 12, 31, 0, 0);
        const QDateTime somedayEnd = local(9999, 12, 31, 0, 0);
        for (int setting : { 2, 0 }) {
            // Without a strip the ranges are the long strip's, and the
            // review date is now for every segment.
            const auto review = [&](const QDateTime &dt) { return setting == 0 ? wed : dt; };
            const char *tag = setting == 0 ? "off" : "long";
            QTest::addRow("%s everything", tag) << setting << wed << 0 << none << none << review(none);
            QTest::addRow("%s month", tag) << setting << wed << 1 << local(2026, 12, 1, 0, 0)
                                         << local(2026, 12, 31, 23, 59) << review(local(2026, 12, 1, 14, 37));
            // The expected week runs over eight days, from the Sunday before its Monday to the
            // Sunday that ends it: 13 to 20 December. The review date is the Monday, the 14th.
            QTest::addRow("%s week", tag) << setting << wed << 2 << local(2026, 12, 13, 0, 0)
                                        << local(2026, 12, 20, 23, 59) << review(local(2026, 12, 14, 14, 37));
            QTest::addRow("%s overdue", tag)
                << setting << wed << 3 << none << local(2026, 12, 16, 0, 0) << review(local(2026, 12, 15, 14, 37));
            QTest::addRow("%s upcoming", tag) << setting << wed << 4 << local(2026, 12, 16, 0, 0) << upcomingEnd
                                            << review(local(2026, 12, 21, 14, 37));
            QTest::addRow("%s yesterday", tag) << setting << wed << 5 << local(2026, 12, 15, 0, 0)
                                             << local(2026, 12, 15, 23, 59) << review(local(2026, 12, 15, 14, 37));
            QTest::addRow("%s today", tag) << setting << wed << 6 << local(2026, 12, 16, 0, 0)
                                         << local(2026, 12, 16, 23, 59) << review(wed);
            QTest::addRow("%s in four days", tag) << setting << wed << 10 << local(2026, 12, 20, 0, 0)
                                                << local(2026, 12, 20, 23, 59) << review(local(2026, 12, 20, 14, 37));
            // Someday begins at the end of the day one month from now, 16 January 2027 at 23:59,
            // and gives no review date while a strip is in use.
            QTest::addRow("%s someday", tag)
                << setting << wed << 11 << local(2027, 1, 16, 23, 59) << somedayEnd << review(none);
            QTest::addRow("%s none selected", tag) << setting << wed << -1 << none << none << review(none);
            QTest::addRow("%s beyond the strip", tag) << setting << wed << 12 << none << none << review(none);
        }
        // The same index means another day in the short strip: 5 is today here but yesterday in
        // the long one.
        QTest::newRow("short today") << 1 << wed << 5 << local(2026, 12, 16, 0, 0) << local(2026, 12, 16, 23, 59)
                                     << wed;
        QTest::newRow("short tomorrow") << 1 << wed << 6 << local(2026, 12, 17, 0, 0) << local(2026, 12, 17, 23, 59)
                                        << local(2026, 12, 17, 14, 37);
        QTest::newRow("short someday") << 1 << wed << 7 << local(2027, 1, 16, 23, 59) << local(9999, 12, 31, 0, 0)
                                       << none;
        QTest::newRow("short has no 8") << 1 << wed << 8 << none << none << none;
        const QDateTime sun = local(2026, 12, 13, 8, 5);
        // A Sunday closes its week instead of opening the next, so the range reaches back to the
        // 6th and the review date is Monday the 7th.
        QTest::newRow("week of a Sunday") << 2 << sun << 2 << local(2026, 12, 6, 0, 0) << local(2026, 12, 13, 23, 59)
                                          << local(2026, 12, 7, 8, 5);
        const QDateTime leap = local(2028, 2, 10, 9, 0);
        QTest::newRow("leap month") << 2 << leap << 1 << local(2028, 2, 1, 0, 0) << local(2028, 2, 29, 23, 59)
                                    << local(2028, 2, 1, 9, 0);
        // February 2027 has no 31st, so one month on is cut to its last day, the 28th.
        QTest::newRow("someday a month on from January 31st")
            << 2 << local(2027, 1, 31, 10, 0) << 11 << local(2027, 2, 28, 23, 59) << local(9999, 12, 31, 0, 0)
            << QDateTime();
    }

    void rangesOfTheSegments()
    {
        QFETCH(int, setting);
        QFETCH(QDateTime, now);
        QFETCH(int, segment);
        Clock::pin(now);
        setReviewTimeSelection(setting);
        useSharedPanel();
        QTEST(panel->startDTSForSegment(segment), "from");
        QTEST(panel->endDTSForSegment(segment), "to");
        QTEST(panel->reviewDTSForDateSegment(segment), "review");
    }

    // 14 December 2026 is a Monday, so the loop covers a whole week in order. An invalid date must
    // give an empty name.
    void shortDayNames()
    {
        QStringList names;
        for (int day = 14; day <= 20; ++day)
            names << TLActionDockWidget::shortDayName(QDate(2026, 12, day));
        QCOMPARE(names, QStringList({ "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN" }));
        QCOMPARE(TLActionDockWidget::shortDayName(QDate()), QString());
    }

    void choosingASegmentRebuildsWithItsRange()
    {
        setReviewTimeSelection(2);
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        panel->reloadItemsBySelection(kNextSteps, 0, 0, 0, 0);
        // RecordingPanel keeps one entry per rebuild. The first comes from the reload above, and
        // each click below must add exactly one more.
        QCOMPARE(panel->requests.size(), 1);

        clickSegment(strip(), 7);
        QCOMPARE(panel->requests.size(), 2);
        QCOMPARE(panel->requests.last().listUID, kNextSteps);
        QCOMPARE(panel->requests.last().from, local(2026, 12, 17, 0, 0));
        QCOMPARE(panel->requests.last().to, local(2026, 12, 17, 23, 59));
        QCOMPARE(ItemFixture::treeText(*panel->itemModel()), QStringLiteral("w1"));

        // Choosing it again reloads again.
        clickSegment(strip(), 7);
        QCOMPARE(panel->requests.size(), 3);
        QCOMPARE(panel->requests.last().from, local(2026, 12, 17, 0, 0));

        // Someday: the later items and the undated one.
        clickSegment(strip(), 11);
        // The range starts on 16 January 2027 and the latest dated item is on 28 December, so only
        // the undated "Umber" is left.
        QCOMPARE(ItemFixture::treeText(*panel->itemModel()), QStringLiteral("u1"));
        clickSegment(strip(), 0);
        QVERIFY(panel->requests.last().from.isNull());
        QVERIFY(panel->requests.last().to.isNull());
        // Seven of the eight items: the completed "Ruth" stays out even when no dates limit the
        // list.
        QCOMPARE(ItemFixture::treeText(*panel->itemModel()).split(u',').size(), 7);
    }

    // isVisible() is true only when the parents are shown as well, so the panel has to be shown
    // before the strip's visibility means anything.
    void stripVisibilityFollowsTheCallAndTheSetting()
    {
        setReviewTimeSelection(1);
        panel = new RecordingPanel;
        QVERIFY(show(panel));
        panel->composeAndSetLayout(true);
        QVERIFY(strip()->isVisible());
        panel->composeAndSetLayout(false);
        QVERIFY(!strip()->isVisible());
        QCOMPARE(strip()->count(), 8);
        QVERIFY(badgeNumber(strip()->segmentIcon(5)) >= 0);

        // Off: hidden even when asked for, the segments left as they were.
        setReviewTimeSelection(0);
        panel->composeAndSetLayout(true);
        QVERIFY(!strip()->isVisible());
        QCOMPARE(strip()->count(), 8);
        // The fillers go with the strip: the filter bar is the top row.
        QTRY_COMPARE(part<QWidget>(*panel, "filterBar")->y(), 0);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated moc code has to be included below, after
// the full class definition.
TESSALY_TEST_MAIN(TestTLActionDockWidgetLayout)
#include "tst_tlactiondockwidgetlayout.moc"
