/*
 * Stores a small set of projects, contexts and items in the SQLite test database, then opens the
 * main window at full screen size for each data row and saves a picture of it. The data must be
 * stored before a window is built, since the lists are filled from it. Each picture is taken once
 * the expected list is current and has rows, and one of its pixels is then sampled to confirm that
 * the ribbon painted its theme colours.
 */
#include "BWHelper.h"
#include "Clock.h"
#include "ItemFixture.h"
#include "MainWindowFixture.h"
#include "RibbonBar.h"
#include "RibbonTheme.h"
#include "TLActionDockWidget.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include <QScreen>

using namespace MainWindowFixture;

// The whole window as a user sees it on a 1920 x 1080 screen.
class tst_MainWindowScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void window_data();
    void window();
};

namespace {

// Days are counted from Clock::now() in local time, so the dates move with the clock: stored(-1,
// 9) is yesterday at 09:00 in the text form the database holds.
QString stored(int daysFromNow, int hour)
{
    const QDate day = Clock::now().toLocalTime().date().addDays(daysFromNow);
    return BWHelper::dateTimeToStoredString(QDateTime(day, QTime(hour, 0)));
}

bool fill()
{
    using namespace ItemFixture;
    bool ok = project(QStringLiteral("p-home"), QStringLiteral("Home"))
        && project(QStringLiteral("p-club"), QStringLiteral("Rowing Club"))
        && project(QStringLiteral("p-work"), QStringLiteral("Quarterly Report"))
        && context(QStringLiteral("c-anna"), QStringLiteral("Anna"))
        && context(QStringLiteral("c-phone"), QStringLiteral("Phone"));
    struct Row { const char *uid, *name, *project; int type, priority, days, flagged; };
    const Row rows[] = {
        { "i1", "Call the plumber about the kitchen tap", "GLOBAL INBOX", 0, 2, 0, 1 },
        { "i2", "Book flights for the spring trip", "GLOBAL INBOX", 0, 1, 1, 0 },
        { "i3", "Ideas for the club newsletter", "GLOBAL INBOX", 1, 0, -99, 0 },
        { "i4", "Choose the new team jersey colour", "GLOBAL INBOX", 2, 1, 3, 0 },
        { "i5", "Renew the car insurance", "GLOBAL INBOX", 0, 3, 0, 1 },
        { "n1", "Draft the report outline", "p-work", 0, 2, 0, 0 },
        { "n2", "Collect the sales figures from Anna", "p-work", 0, 1, 0, 1 },
        { "n3", "Order new oars", "p-club", 0, 0, 2, 0 },
        { "n4", "Pay the membership fee", "p-club", 0, 1, -1, 0 },
        { "n5", "Clean the gutters", "p-home", 0, 0, 5, 0 },
    };
    for (const Row &r : rows) {
        QVariantMap fields{ { QStringLiteral("name"), QString::fromUtf8(r.name) },
                            { QStringLiteral("tlprojects_uid"), QString::fromLatin1(r.project) },
                            { QStringLiteral("task_type"), r.type },
                            { QStringLiteral("priority"), r.priority },
                            { QStringLiteral("flagged"), r.flagged } };
        // A days value of -99 leaves review_dt out, so i3 has no such date, while n4 with -1 gets
        // yesterday at 09:00.
        if (r.days > -99)
            fields.insert(QStringLiteral("review_dt"), stored(r.days, 9));
        // Once an insert has failed, the && skips the remaining ones and fill() returns false.
        ok = ok && item(QString::fromLatin1(r.uid), fields);
    }
    return ok && link(QStringLiteral("n2"), QStringLiteral("c-anna"), QStringLiteral("R"))
        && link(QStringLiteral("i1"), QStringLiteral("c-phone"), QString());
}

} // namespace

void tst_MainWindowScreenshots::initTestCase()
{
    QVERIFY(openDatabase(TestDatabase::SQLite));
    QVERIFY(fill());
}

void tst_MainWindowScreenshots::window_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("shown");
    QTest::newRow("inbox") << QStringLiteral("inbox") << QStringLiteral("GLOBAL INBOX");
    QTest::newRow("next-steps") << QStringLiteral("next-steps") << QStringLiteral("INTERNAL REVIEW NEXT STEPS");
}

void tst_MainWindowScreenshots::window()
{
    QFETCH(QString, list);
    QFETCH(QString, shown);
    auto window = build();
    // The picture's size is checked against the same numbers at the end, so another screen size
    // fails here, before anything is grabbed.
    QCOMPARE(window->screen()->size(), QSize(1920, 1080));
    window->setGeometry(window->screen()->geometry());
    QVERIFY(show(window.get()));
    // The inbox row makes no jump: it relies on a newly built window opening on the Inbox, which
    // the comparison below confirms.
    if (list == QLatin1String("next-steps"))
        window->goToReviewNextSteps();
    QCOMPARE(window->actionPanel()->currentListUID(), shown);
    // The list's rows are in; the grab paints the window as it is now.
    QTRY_VERIFY(!shownUids(*window).isEmpty());
    const QImage shot = TestEnvironment::grab(window.get(), QStringLiteral("mainwindow-%1.png").arg(list));
    // The image is measured in device pixels. At a ratio of 2 it would be 3840 x 2160, which
    // divides back to 1920 x 1080.
    QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(1920, 1080));

    // The ribbon paints its theme: the page area below the tabs.
    const Ribbon::RibbonTheme &theme = Ribbon::RibbonTheme::forOptionStyle(0);
    Ribbon::RibbonBar *bar = window->ribbonBar();
    // The point lies near the ribbon's lower right corner and is mapped to window coordinates
    // because the grab covers the whole window.
    const QPoint inPage = bar->mapTo(window.get(), QPoint(bar->width() - 4, bar->height() - 6));
    const QColor page = shot.pixelColor(inPage);
    // The sampled point may show either page colour, so being near one of them is enough. A
    // failure prints the colour that was found.
    QVERIFY2(WidgetTestSupport::colourNear(page, theme.pageBottom, 40)
                 || WidgetTestSupport::colourNear(page, theme.pageMiddle, 40),
             qPrintable(page.name()));
}

TESSALY_TEST_MAIN(tst_MainWindowScreenshots)
#include "tst_mainwindowscreenshots.moc"
