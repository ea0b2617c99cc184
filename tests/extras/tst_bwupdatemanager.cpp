/*
 * Checks when BWUpdateManager asks the service for the latest release and what it does with the
 * answer. Settings hold the frequency and the last check date; from these autocheckForUpdates()
 * decides whether a request goes out, while checkForUpdate() is the interactive way in.
 * CloudServiceDouble plays the server, and the box and URL recorders show what reached the user.
 * Replies arrive asynchronously, so a test waits on the manager's network object before it looks
 * at the results. Settings are reset before each test because the manager reads and writes them.
 */
#include "BWUpdateManager.h"
#include "Clock.h"
#include "CloudServiceDouble.h"
#include "MessageBoxWatch.h"
#include "RefusedAddressTrap.h"
#include "TestMain.h"
#include "UpdateCheckFixture.h"
#include "UrlCatcher.h"

#include <QNetworkAccessManager>
#include <QSettings>

namespace {

using Reply = CloudServiceDouble::Reply;
namespace F = UpdateCheckFixture;

const QString kPath = QStringLiteral("/cloud/check/latestversion.php");

} // namespace

// QTest::addColumn and QFETCH carry values through the meta-type system, which has to know these
// two types.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)
Q_DECLARE_METATYPE(MessageBoxWatch::Answer)

class TestBWUpdateManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        F::reset();
    }
    // Qt Test calls this after each data row, including failed ones, so a pinned clock does not
    // reach the next test.
    void cleanup()
    {
        Clock::unpin();
    }

    // The local date decides: at the pinned moment it is already the 11th in
    // Berlin while UTC still has the 10th.
    void scheduleAtStart_data()
    {
        QTest::addColumn<QVariant>("frequency");
        QTest::addColumn<QVariant>("lastCheckDate");
        QTest::addColumn<bool>("due");
        const QDate today = F::localToday();
        // An invalid QVariant means that the key is not written at all, so the manager meets a
        // setting that is absent and not one that is empty.
        const QVariant none;
        QTest::newRow("manually, never checked") << QVariant(0) << none << false;
        QTest::newRow("manually, checked long ago") << QVariant(0) << QVariant(today.addYears(-1)) << false;
        // A missing frequency behaves like 1, daily.
        QTest::newRow("daily by default, never checked") << none << none << true;
        QTest::newRow("daily by default, checked today") << none << QVariant(today) << false;
        QTest::newRow("daily, checked yesterday") << QVariant(1) << QVariant(today.addDays(-1)) << true;
        QTest::newRow("daily, checked today") << QVariant(1) << QVariant(today) << false;
        // Weekly becomes due on the seventh day: 6 days ago is too early, 7 days ago is enough.
        QTest::newRow("weekly, 6 days ago") << QVariant(2) << QVariant(today.addDays(-6)) << false;
        QTest::newRow("weekly, 7 days ago") << QVariant(2) << QVariant(today.addDays(-7)) << true;
        QTest::newRow("monthly, never checked") << QVariant(3) << none << true;
        QTest::newRow("monthly, a month ago") << QVariant(3) << QVariant(today.addMonths(-1)) << true;
        QTest::newRow("monthly, a day short of a month") << QVariant(3) << QVariant(today.addMonths(-1).addDays(1))
                                                         << false;
        // A frequency outside 0 to 3 makes the check due even though one was made today.
        QTest::newRow("unknown frequency, checked today") << QVariant(4) << QVariant(today) << true;
        // A date that cannot be read does not block the check; it is due as if none had been made.
        QTest::newRow("unreadable date") << QVariant(1) << QVariant(QStringLiteral("someday")) << true;
    }
    void scheduleAtStart()
    {
        QFETCH(QVariant, frequency);
        QFETCH(QVariant, lastCheckDate);
        QFETCH(bool, due);
        {
            // The inner scope destroys the QSettings object, which writes out pending changes
            // before the manager is created.
            QSettings settings;
            if (frequency.isValid())
                settings.setValue(QStringLiteral("updateCheckFrequency"), frequency);
            if (lastCheckDate.isValid())
                settings.setValue(QStringLiteral("lastUpdateCheckDate"), lastCheckDate);
        }
        CloudServiceDouble cloud;
        F::serve(cloud, Reply::ok("<release=1.0.0>"));
        MessageBoxWatch boxes;

        BWUpdateManager manager;
        QVERIFY(manager.isInteractive());
        manager.autocheckForUpdates();
        // Any frequency but Manually makes the manager silent.
        QCOMPARE(manager.isInteractive(), frequency == QVariant(0));
        // When no check is due, not even the network object may be created, and the test ends
        // here.
        if (!due) {
            QVERIFY(!manager.networkManager());
            QVERIFY(cloud.requests().isEmpty());
            return;
        }
        // The network object exists while a check is running and is gone once the answer has been
        // handled, as the last line of this test confirms.
        QVERIFY(F::waitForAnswer(manager.networkManager()));
        QCOMPARE(cloud.requests().size(), 1);
        const CloudServiceDouble::Request request = cloud.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kPath);
        QCOMPARE(request.query.toString(), QStringLiteral("PLATFORM=WINDOWS"));
        QVERIFY(request.body.isEmpty());
        // Silent: the same release tells nothing but is remembered.
        QCOMPARE(boxes.count(), 0);
        // Must be the local date. Storing the UTC date would give the 10th here, and a daily check
        // would be due again on the same local day.
        QCOMPARE(F::storedLastCheckDate(), F::localToday());
        QVERIFY(!manager.networkManager());
    }

    void monthsEndAtTheEndOfShortMonths_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("due");
        // A month is added by calendar, with the day cut back to the last one of a shorter month:
        // 31 Jan 2024 leads to 29 Feb, so the 28th is still too early. In 2023 it leads to 28 Feb,
        // and that day is due.
        QTest::newRow("31 Jan to 28 Feb of a leap year") << QDate(2024, 1, 31) << QDate(2024, 2, 28) << false;
        QTest::newRow("31 Jan to 29 Feb of a leap year") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << true;
        QTest::newRow("31 Jan to 28 Feb") << QDate(2023, 1, 31) << QDate(2023, 2, 28) << true;
        QTest::newRow("15 Dec to 14 Jan") << QDate(2023, 12, 15) << QDate(2024, 1, 14) << false;
        QTest::newRow("15 Dec to 15 Jan") << QDate(2023, 12, 15) << QDate(2024, 1, 15) << true;
    }
    void monthsEndAtTheEndOfShortMonths()
    {
        QFETCH(QDate, last);
        QFETCH(QDate, today);
        QFETCH(bool, due);
        // 3 is the monthly frequency. Today is passed in as an argument, so these rows do not
        // depend on the pinned clock.
        QCOMPARE(BWUpdateManager::isCheckDue(3, QVariant(last), today), due);
    }

    void replies_data()
    {
        // An empty title means that no box may appear, and the answer in that row then goes
        // unused. "recorded" says whether the check leaves its date in the settings, and an empty
        // "opened" means that no page is opened.
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<MessageBoxWatch::Answer>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("opened");

        const Reply newer = Reply::ok("<release=1.0.1><beta=1.1.0>");
        const QString page = F::productPage();
        const QString newerTitle = QStringLiteral("Newer release available");
        QTest::newRow("newer, Download") << newer << false << MessageBoxWatch::Accept << newerTitle << true << page;
        QTest::newRow("newer, Info") << newer << false << MessageBoxWatch::Info << newerTitle << true
                                     << page + QStringLiteral("?INFO");
        QTest::newRow("newer, Close") << newer << false << MessageBoxWatch::Reject << newerTitle << true
                                      << QString();
        QTest::newRow("newer, Escape") << newer << false << MessageBoxWatch::Escape << newerTitle << true
                                       << QString();
        // The last part has to be read to its end. The box must name 1.0.10, not 1.0.1.
        QTest::newRow("newer, two-digit part") << Reply::ok("<release=1.0.10>") << false << MessageBoxWatch::Reject
                                               << newerTitle << true << QString();
        QTest::newRow("same") << Reply::ok("<release=1.0.0>") << false << MessageBoxWatch::Accept << QString()
                              << true << QString();
        QTest::newRow("older") << Reply::ok("<release=0.9.8>") << false << MessageBoxWatch::Accept << QString()
                               << true << QString();
        // The beta number is higher than the installed release, but without a newer release it
        // brings up no box.
        QTest::newRow("newer beta, same release")
            << Reply::ok("<release=1.0.0><beta=1.1.0>") << false << MessageBoxWatch::Accept << QString() << true
            << QString();
        QTest::newRow("same, interactive") << Reply::ok("<release=1.0.0>") << true << MessageBoxWatch::Accept
                                           << QStringLiteral("Latest release installed") << true << QString();
        // From this row on the check yields no usable release. Even an interactive check then
        // shows no box, and no date is recorded, so a failed attempt does not count as a check.
        QTest::newRow("error page") << Reply::withStatus(500, "<html><body>Internal Server Error</body></html>") << true
                                    << MessageBoxWatch::Accept << QString() << false << QString();
        QTest::newRow("page without a release") << Reply::ok("<html><body>Maintenance</body></html>") << true
                                                << MessageBoxWatch::Accept << QString() << false << QString();
        // The status counts before the content: the body names a newer release, yet with a 503 it
        // is ignored.
        QTest::newRow("release on an error status") << Reply::withStatus(503, "<release=1.0.1>") << true
                                                    << MessageBoxWatch::Accept << QString() << false << QString();
        QTest::newRow("eight characters") << Reply::ok("<r=1.0.>") << true << MessageBoxWatch::Accept << QString()
                                          << false << QString();
        QTest::newRow("connection closed") << Reply::closeConnection() << true << MessageBoxWatch::Accept
                                           << QString() << false << QString();
        QTest::newRow("garbage") << Reply::garbage("\x7f\x01<release=1.0.1>") << true << MessageBoxWatch::Accept
                                 << QString() << false << QString();
        QTest::newRow("stalled") << Reply::stall() << true << MessageBoxWatch::Accept << QString() << false
                                 << QString();
        // Followed, it would find a newer release (see the test).
        QTest::newRow("redirected") << Reply::redirect(307, "/cloud/moved.php") << true << MessageBoxWatch::Accept
                                    << QString() << false << QString();
    }
    void replies()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, interactive);
        QFETCH(MessageBoxWatch::Answer, answer);
        QFETCH(QString, title);
        QFETCH(bool, recorded);
        QFETCH(QString, opened);

        F::Run run(reply, answer);
        // The redirect target offers a newer release, so following it would bring up a box and
        // leave a request on this path. The row expects neither.
        run.cloud.setReply(QStringLiteral("/cloud/moved.php"), Reply::ok("<release=1.0.1>"));
        BWUpdateManager manager;
        // The interactive check needs no settings. The silent one goes through the schedule, so
        // the frequency is set to daily, which is due because no earlier date is stored.
        if (interactive) {
            manager.checkForUpdate();
        } else {
            QSettings().setValue(QStringLiteral("updateCheckFrequency"), 1);
            manager.autocheckForUpdates();
        }
        QVERIFY(F::waitForAnswer(manager.networkManager()));
        QVERIFY(!run.cloud.requestsTo(kPath).isEmpty());

        QCOMPARE(run.boxes.count(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            // Looks for 1.0.10 because the shorter 1.0.1 is contained in it and would match both
            // replies.
            const QString release = reply.body.contains("1.0.10") ? QStringLiteral("1.0.10") : QStringLiteral("1.0.1");
            const MessageBoxWatch::Seen box = run.boxes.seen().first();
            QVERIFY2(F::boxMismatch(box, title, release).isEmpty(), qPrintable(F::boxMismatch(box, title, release)));
            QVERIFY(!box.parent);
            // The answer is remembered before the user is asked.
            QVERIFY(run.recordedBeforeBox);
        }
        // keysMismatch() returns a description of the difference and an empty text when the
        // settings are as expected, so the same call serves as condition and as message.
        QVERIFY2(F::keysMismatch(recorded).isEmpty(), qPrintable(F::keysMismatch(recorded)));
        QCOMPARE(run.urls.urls(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>({ QUrl(opened) }));
        QVERIFY(run.cloud.requestsTo(QStringLiteral("/cloud/moved.php")).isEmpty());
    }

    // The check at start sends nothing to a refused address, nor to the
    // default service in its place.
    void aRefusedServiceAddressChecksNothing()
    {
        RefusedAddressTrap trap;
        trap.useAddress(QStringLiteral("http://sync.example.org"));
        // Makes the check due, so that the silence below comes from the refused address and not
        // from the schedule.
        QSettings().setValue(QStringLiteral("updateCheckFrequency"), 1);
        BWUpdateManager manager;
        manager.autocheckForUpdates();
        // The refusal comes before any network object is created, so there is no answer to wait
        // for.
        QVERIFY(!manager.networkManager());
        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        // The refused check must not be recorded as done either.
        QVERIFY2(F::keysMismatch(false).isEmpty(), qPrintable(F::keysMismatch(false)));
    }
};

TESSALY_TEST_MAIN(TestBWUpdateManager)
#include "tst_bwupdatemanager.moc"
