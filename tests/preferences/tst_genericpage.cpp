/*
 * Qt Test cases for GenericPage, a preferences page whose combo boxes and proxy check box are
 * backed by QSettings. Most tests take the same path: put a value in the settings or leave them
 * empty, build the page, look up a control by its settings key, then compare what it shows, what
 * is stored and which signals went out. The settings and the system proxy switch are shared by the
 * whole process, so init() resets both before a test runs. Stored values must be in place before
 * the page is constructed, and signal spies can only be attached afterwards.
 */
#include "GenericPage.h"
#include "PreferencesTestSupport.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QSignalSpy>

namespace {

// The page gives each combo box its settings key as object name, so one string serves for both the
// widget and the stored value. The search goes through nested children and gives null when no
// combo box has that name.
QComboBox *choice(const GenericPage &page, const QString &key)
{
    return page.findChild<QComboBox *>(key);
}

QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Call this before building the page, as the tests check what a newly built page shows. sync()
// pushes the value to permanent storage at once.
void store(const QString &key, int value)
{
    QSettings s;
    s.setValue(key, value);
    s.sync();
}

// Counts of the page's three signals, in their order.
struct SignalCounts
{
    // The spies attach to a finished page, so signals sent from within its constructor are not
    // counted.
    explicit SignalCounts(GenericPage *page)
        : review(page, &GenericPage::reviewSettingsChanged)
        , icon(page, &GenericPage::iconSettingsChanged)
        , dropFrame(page, &GenericPage::dropFrameSettingsChanged)
    {
    }
    // The casts keep the braces legal where count() returns a type wider than int, because brace
    // initialisation refuses narrowing.
    QList<int> counts() const { return { int(review.count()), int(icon.count()), int(dropFrame.count()) }; }
    QSignalSpy review;
    QSignalSpy icon;
    QSignalSpy dropFrame;
};

// The position is the hour of the day, and the position is what gets stored: 0 is "12 AM", 12 is
// "12 PM" and 17 is "05 PM".
const QStringList kHours = {
    "12 AM", "01 AM", "02 AM", "03 AM", "04 AM", "05 AM", "06 AM", "07 AM", "08 AM", "09 AM", "10 AM", "11 AM",
    "12 PM", "01 PM", "02 PM", "03 PM", "04 PM", "05 PM", "06 PM", "07 PM", "08 PM", "09 PM", "10 PM", "11 PM",
};
// The stored value is the position and not the minute itself; the minute is five times the
// position, so 9 stands for "45".
const QStringList kMinutes = { "00", "05", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55" };

} // namespace

class TestGenericPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the keys or the proxy state left by the one before.
    void init()
    {
        PreferencesTestSupport::clearSettings();
        QNetworkProxyFactory::setUseSystemConfiguration(false);
    }

    void layoutOfGroupsAndRows()
    {
        GenericPage page;
        QStringList groups;
        // Direct children come back in the order they were added to the page, so the comparison
        // below also fixes the order of the groups.
        for (QGroupBox *group : page.findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly)) {
            auto *grid = group->findChild<QGridLayout *>();
            QVERIFY(grid);
            QCOMPARE(grid->columnMinimumWidth(0), 160);
            QCOMPARE(grid->columnStretch(1), 100);
            QStringList labels;
            for (int row = 0; row < grid->rowCount(); ++row) {
                auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
                QVERIFY(label);
                // Only the AlignRight bit is tested, so a vertical alignment combined with it does
                // not matter.
                QVERIFY(grid->itemAtPosition(row, 0)->alignment() & Qt::AlignRight);
                labels << label->text();
            }
            // Each group is folded into one string of its title and row labels, so a single
            // comparison covers titles, labels and their order.
            groups << group->title() + QStringLiteral(": ") + labels.join(QStringLiteral(" | "));
        }
        QCOMPARE(groups, QStringList({
                             "Item List: Sort Order: | Schedule Next Review Bar: | Next Review at:",
                             "Review Next Steps: Date Selection Bar:",
                             "Dock Icon: Dock Icon:",
                             "Drop Frame: Show Drop Frame: | Time for Review Today: | Time for Review Tomorrow:",
                             "Network Access: Proxy Server:",
                         }));
        // Hour and minute sit side by side in one cell.
        auto *grid = page.findChild<QGroupBox *>()->findChild<QGridLayout *>();
        // Row 2 of the first group is "Next Review at:". layout() gives null unless the cell holds
        // a nested layout, which is how the two boxes share it.
        QLayout *fixedTime = grid->itemAtPosition(2, 1)->layout();
        QVERIFY(fixedTime);
        QCOMPARE(fixedTime->itemAt(0)->widget(), choice(page, "rescheduleToHour"));
        QCOMPARE(fixedTime->itemAt(1)->widget(), choice(page, "rescheduleToMinute"));
    }

    void entriesOfEachChoice_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        // The order matters as much as the wording: a choice is stored as its index, so moving an
        // entry would change the meaning of values already saved.
        QTest::newRow("sort order") << "itemSortOrder"
                                    << QStringList { "Flagged", "Prioritized", "Most Recent Entries", "Due Next",
                                                     "Alphabetically" };
        QTest::newRow("review bar") << "rescheduleReview"
                                    << QStringList { "Off", "On (fixed time)", "On (time popup selection)" };
        QTest::newRow("hour") << "rescheduleToHour" << kHours;
        QTest::newRow("minute") << "rescheduleToMinute" << kMinutes;
        QTest::newRow("date bar") << "reviewTimeSelection" << QStringList { "Off", "Short (2 days)", "Long (6 days)" };
        QTest::newRow("badge") << "appIconBadge"
                               << QStringList { "None", "Next Review Today", "Next Review Overdue", "Items in Inbox" };
        QTest::newRow("drop frame") << "dropFramePosition" << QStringList { "Show Left", "Show Right", "Don't show" };
        QTest::newRow("today offset") << "dropFrameTimeOffsetToday"
                                      << QStringList { "Immediately", "+1 hour", "+2 hours", "+3 hours", "+4 hours" };
        QTest::newRow("tomorrow offset") << "dropFrameTimeOffsetTomorrow"
                                         << QStringList { "Time of drop", "+1 hour", "+2 hours", "+3 hours",
                                                          "+4 hours" };
    }
    void entriesOfEachChoice()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        GenericPage page;
        QComboBox *box = choice(page, key);
        QVERIFY(box);
        QCOMPARE(entries(box), expected);
    }

    void emptyStoreShowsDefaultsAndWritesNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("sort order") << "itemSortOrder" << "Flagged" << true;
        // This default is index 2, not the fixed time at index 1, which is why the hour and minute
        // rows below expect disabled boxes.
        QTest::newRow("review bar") << "rescheduleReview" << "On (time popup selection)" << true;
        QTest::newRow("hour") << "rescheduleToHour" << "10 AM" << false;
        QTest::newRow("minute") << "rescheduleToMinute" << "00" << false;
        QTest::newRow("date bar") << "reviewTimeSelection" << "Long (6 days)" << true;
        QTest::newRow("badge") << "appIconBadge" << "Next Review Today" << true;
        QTest::newRow("drop frame") << "dropFramePosition" << "Show Left" << true;
        QTest::newRow("today offset") << "dropFrameTimeOffsetToday" << "Immediately" << true;
        QTest::newRow("tomorrow offset") << "dropFrameTimeOffsetTomorrow" << "Time of drop" << true;
    }
    void emptyStoreShowsDefaultsAndWritesNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        GenericPage page;
        SignalCounts spies(&page);
        QCOMPARE(choice(page, key)->currentText(), shown);
        QCOMPARE(choice(page, key)->isEnabled(), enabled);
        QVERIFY(!page.findChild<QCheckBox *>("networkUseSystemProxy")->isChecked());
        // Showing a default must not store it; the store stays empty until the user changes
        // something.
        QCOMPARE(QSettings().allKeys(), QStringList());
        QCOMPARE(spies.counts(), QList<int>({ 0, 0, 0 }));
    }

    void storedValuesAreShown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sort order") << "itemSortOrder" << 3 << "Due Next";
        QTest::newRow("review bar off") << "rescheduleReview" << 0 << "Off";
        QTest::newRow("hour") << "rescheduleToHour" << 17 << "05 PM";
        QTest::newRow("minute") << "rescheduleToMinute" << 9 << "45";
        QTest::newRow("date bar") << "reviewTimeSelection" << 1 << "Short (2 days)";
        QTest::newRow("badge") << "appIconBadge" << 3 << "Items in Inbox";
        QTest::newRow("drop frame") << "dropFramePosition" << 2 << "Don't show";
        QTest::newRow("today offset") << "dropFrameTimeOffsetToday" << 4 << "+4 hours";
        QTest::newRow("tomorrow offset") << "dropFrameTimeOffsetTomorrow" << 1 << "+1 hour";
        // There are five entries, 0 to 4, so 5 selects nothing. The two rows below do the same
        // with -1 and with 24, one past the last hour.
        QTest::newRow("sort order past the entries") << "itemSortOrder" << 5 << "";
        QTest::newRow("badge below the entries") << "appIconBadge" << -1 << "";
        QTest::newRow("hour past the entries") << "rescheduleToHour" << 24 << "";
    }
    void storedValuesAreShown()
    {
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        store(key, stored);
        GenericPage page;
        QCOMPARE(choice(page, key)->currentText(), shown);
        // Within the range the stored number is the index itself; a value outside it leaves the
        // box without a selection, which QComboBox reports as -1.
        QCOMPARE(choice(page, key)->currentIndex(), shown.isEmpty() ? -1 : stored);
        // Building wrote nothing back, even for a value it cannot show.
        QCOMPARE(QSettings().allKeys(), QStringList({ key }));
        QCOMPARE(QSettings().value(key).toInt(), stored);
    }

    void fixedReviewTimeFollowsTheStoredBar_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off") << 0 << false;
        QTest::newRow("fixed time") << 1 << true;
        QTest::newRow("time popup") << 2 << false;
        // Only the value 1 enables the fixed time, so an unknown value counts as not fixed.
        QTest::newRow("past the entries") << 7 << false;
    }
    void fixedReviewTimeFollowsTheStoredBar()
    {
        QFETCH(int, stored);
        QFETCH(bool, enabled);
        store("rescheduleReview", stored);
        GenericPage page;
        QCOMPARE(choice(page, "rescheduleToHour")->isEnabled(), enabled);
        QCOMPARE(choice(page, "rescheduleToMinute")->isEnabled(), enabled);
    }

    void choosingAnEntryStoresItsIndexAndSignals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("signalCounts"); // review, icon, drop frame
        const QList<int> review { 1, 0, 0 }, icon { 0, 1, 0 }, dropFrame { 0, 0, 1 };
        // Each row picks an entry other than the default, since choosing the entry already shown
        // would send no signal.
        QTest::newRow("sort order") << "itemSortOrder" << "Alphabetically" << 4 << review;
        QTest::newRow("review bar") << "rescheduleReview" << "Off" << 0 << review;
        QTest::newRow("hour") << "rescheduleToHour" << "05 PM" << 17 << review;
        // Index 0 has to be stored like any other: without the key the page would fall back to "10
        // AM".
        QTest::newRow("midnight") << "rescheduleToHour" << "12 AM" << 0 << review;
        QTest::newRow("minute") << "rescheduleToMinute" << "45" << 9 << review;
        QTest::newRow("date bar") << "reviewTimeSelection" << "Off" << 0 << review;
        QTest::newRow("badge") << "appIconBadge" << "Items in Inbox" << 3 << icon;
        QTest::newRow("drop frame") << "dropFramePosition" << "Show Right" << 1 << dropFrame;
        QTest::newRow("today offset") << "dropFrameTimeOffsetToday" << "+2 hours" << 2 << dropFrame;
        QTest::newRow("tomorrow offset") << "dropFrameTimeOffsetTomorrow" << "+3 hours" << 3 << dropFrame;
    }
    void choosingAnEntryStoresItsIndexAndSignals()
    {
        QFETCH(QString, key);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        QFETCH(QList<int>, signalCounts);
        GenericPage page;
        SignalCounts spies(&page);
        QComboBox *box = choice(page, key);
        // findText() gives -1 for an unknown entry, and passing that on would clear the selection
        // instead of choosing something.
        const int index = box->findText(entry);
        QVERIFY(index >= 0);

        // The key is on the disk when the signal goes out.
        QString lineWhenSignalled;
        // Page and test live in the same thread, so this runs inside the setCurrentIndex() call
        // below and reads the settings file at the very moment of the signal.
        const auto remember = [&] { lineWhenSignalled = PreferencesTestSupport::settingsFileLine(key); };
        // All three signals share the one lambda, so the row's key is read whichever of them is
        // sent.
        connect(&page, &GenericPage::reviewSettingsChanged, this, remember);
        connect(&page, &GenericPage::iconSettingsChanged, this, remember);
        connect(&page, &GenericPage::dropFrameSettingsChanged, this, remember);

        // Setting the index from code sends currentIndexChanged but not activated, so the page has
        // to react to the former. This also works for the hour and minute boxes while they are
        // disabled.
        box->setCurrentIndex(index);
        QCOMPARE(spies.counts(), signalCounts);
        QCOMPARE(QSettings().value(key).toInt(), stored);
        // Only the changed key is written; the other controls' defaults stay out of the store.
        QCOMPARE(QSettings().allKeys(), QStringList({ key }));
        // For the first row the expected line is "itemSortOrder=4".
        QCOMPARE(lineWhenSignalled, key + QLatin1Char('=') + QString::number(stored));
    }

    void choosingTheCurrentEntryWritesNothing()
    {
        // Two cases are covered: the badge is already at its stored index 2, and the sort order is
        // at its default 0 with no key stored. Neither may send a signal, and the second may not
        // create a key.
        store("appIconBadge", 2);
        GenericPage page;
        SignalCounts spies(&page);
        choice(page, "appIconBadge")->setCurrentIndex(2);
        choice(page, "itemSortOrder")->setCurrentIndex(0);
        QCOMPARE(spies.counts(), QList<int>({ 0, 0, 0 }));
        QCOMPARE(QSettings().allKeys(), QStringList({ "appIconBadge" }));
    }

    void reviewBarSwitchesTheFixedTimeAfterSignalling()
    {
        GenericPage page;
        QComboBox *bar = choice(page, "rescheduleReview");
        QComboBox *hour = choice(page, "rescheduleToHour");
        QComboBox *minute = choice(page, "rescheduleToMinute");
        // Collects the state of the hour box as a receiver sees it during the signal. The page
        // starts with the bar at index 2 and the box disabled, so switching to the fixed time
        // records false, and switching to "Off" records true.
        QList<bool> enabledWhenSignalled;
        connect(&page, &GenericPage::reviewSettingsChanged, this,
                [&] { enabledWhenSignalled << hour->isEnabled(); });

        bar->setCurrentIndex(bar->findText("On (fixed time)"));
        QCOMPARE(QSettings().value("rescheduleReview").toInt(), 1);
        QVERIFY(hour->isEnabled() && minute->isEnabled());
        bar->setCurrentIndex(bar->findText("Off"));
        QCOMPARE(QSettings().value("rescheduleReview").toInt(), 0);
        QVERIFY(!hour->isEnabled() && !minute->isEnabled());
        // The receivers saw the state of before: the signal goes out first.
        QCOMPARE(enabledWhenSignalled, QList<bool>({ false, true }));
    }

    void proxyCheckBoxSwitchesTheSystemProxyAtOnce()
    {
        GenericPage page;
        SignalCounts spies(&page);
        auto *proxy = page.findChild<QCheckBox *>("networkUseSystemProxy");
        QCOMPARE(proxy->text(), QStringLiteral("Use system wide Proxy Server"));

        // The switch must take effect and reach the settings file within this call, as nothing in
        // between runs an event loop. The file holds 1 or 0, whereas a bool handed to QSettings
        // would be written as true or false.
        proxy->setChecked(true);
        QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
        QCOMPARE(PreferencesTestSupport::settingsFileLine("networkUseSystemProxy"), QStringLiteral("networkUseSystemProxy=1"));
        proxy->setChecked(false);
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        QCOMPARE(PreferencesTestSupport::settingsFileLine("networkUseSystemProxy"), QStringLiteral("networkUseSystemProxy=0"));
        // The proxy choice is applied directly and is not announced through any of the page's
        // three signals.
        QCOMPARE(spies.counts(), QList<int>({ 0, 0, 0 }));
    }

    void storedProxyChoiceIsShown_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("off") << 0 << false;
        QTest::newRow("on") << 1 << true;
        // The stored number is read as a truth value, so anything but 0 checks the box.
        QTest::newRow("any other value is on") << 5 << true;
    }
    void storedProxyChoiceIsShown()
    {
        QFETCH(int, stored);
        QFETCH(bool, checked);
        store("networkUseSystemProxy", stored);
        GenericPage page;
        QCOMPARE(page.findChild<QCheckBox *>("networkUseSystemProxy")->isChecked(), checked);
        // Showing the choice changes nothing by itself.
        QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
        // The number stays as it was: a stored 5 is shown as checked but not rewritten to 1.
        QCOMPARE(QSettings().value("networkUseSystemProxy").toInt(), stored);
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the generated moc code must be included here,
// after the class definition.
TESSALY_TEST_MAIN(TestGenericPage)
#include "tst_genericpage.moc"
