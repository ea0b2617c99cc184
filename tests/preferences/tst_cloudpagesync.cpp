#include "BWCloudSyncController.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudPage.h"
#include "CloudPageFixture.h"
#include "CloudSyncRun.h"
#include "FL1SyncController.h"
#include "MessageBoxWatch.h"
#include "PreferencesTestSupport.h"
#include "RefusedAddressTrap.h"
#include "SecretStore.h"
#include "SpoolFolder.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTimeZone>

using namespace CloudPageFixture;
using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

// Cloud runs as the program wires them (the cloud client behind the Cloud
// Sync page of the Options dialog) when the service points elsewhere, the
// address changes under the login, a reply never ends, the pulled data
// cannot be taken, or the service cannot be reached.
namespace {

const QString kElsewhere = CloudServiceDouble::redirectPath();
const QString kError = QStringLiteral("Cloud Sync Error: ");

// Two items logged in March and May 2024.
bool twoItems()
{
    using namespace SyncFixture;
    return row(QStringLiteral("tlitems"), { { "uid", "i1" }, { "name", "First" }, { "priority", 1 } })
        && row(QStringLiteral("tlitems"), { { "uid", "i2" }, { "name", "Second" }, { "priority", 1 } })
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i1"), at(3, 1, 10))
        && logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("i2"), at(5, 1, 10));
}

QByteArray newItem()
{
    return document(insertUpdate(QStringLiteral("tlitems"), { { "uid", "cloud-item" }, { "name", "From the cloud" } }));
}

// Every key of the settings with its value.
QStringList settingsNow()
{
    QSettings settings;
    QStringList out;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        out << key + QLatin1Char('=') + settings.value(key).toString();
    return out;
}

// Files the cloud client spooled replies to, still in its folder or in
// the temporary folder.
QStringList spooledFiles()
{
    return QDir(SpoolFolder::path()).entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files)
        + QDir::temp().entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files);
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

} // namespace

class TestCloudPageSync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2026, 12, 13), QTime(4, 52, 44), QTimeZone::utc()));
        CloudEndpoint::setTransferTimeoutMs(0);
        QVERIFY(twoItems());
    }

    void cleanup() { Clock::unpin(); }

    void noRequestFollowsARedirect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fullPush");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target"); // http, https (another host) or same (this one)
        QTest::newRow("token, 307 to another http host") << kConfirmPath << false << 307 << "http";
        QTest::newRow("token, 301 to another https host") << kConfirmPath << false << 301 << "https";
        QTest::newRow("token, 307 to the same host") << kConfirmPath << false << 307 << "same";
        QTest::newRow("tables, 301 to another http host") << kTablePath << false << 301 << "http";
        QTest::newRow("tables, 307 to another https host") << kTablePath << false << 307 << "https";
        QTest::newRow("post, 301 to the same host") << kPostPath << false << 301 << "same";
        QTest::newRow("full push, 307 to another http host") << kPostPath << true << 307 << "http";
        QTest::newRow("full push, 301 to another https host") << kPostPath << true << 301 << "https";
        QTest::newRow("full push token, 307 to the same host") << kConfirmPath << true << 307 << "same";
    }
    // The redirected request is a failure that names where it pointed;
    // nothing reaches that address, nothing is applied or recorded.
    void noRequestFollowsARedirect()
    {
        QFETCH(QString, path);
        QFETCH(bool, fullPush);
        QFETCH(int, status);
        QFETCH(QString, target);
        CloudServiceDouble cloud;
        CloudServiceDouble other; // stands for another host
        logIn(cloud);
        answerRun(cloud, newItem());
        const QByteArray location = cloud.redirectLocation(target, other);
        const QString named = cloud.shownRedirect(target, other);
        cloud.setReply(path, Reply::redirect(status, location));
        const QStringList before = SyncFixture::dump();
        const QStringList settingsBefore = settingsNow();

        WiredDialog wired;
        Recorder run(&wired.controller);
        if (fullPush)
            Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        else
            wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Redirected) }));
        const QString shown = wired.page()->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service sent the request on to another address, ")
                                  + named + QStringLiteral(" (HTTP status ") + QString::number(status)),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("\"cloudServiceUrl\"")), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("TOKEN")), qPrintable(shown));
        QTest::qWait(100);
        QCOMPARE(other.connectionCount(), 0);
        QCOMPARE(cloud.requestsTo(kElsewhere).size(), 0);
        // The eight tables are asked for together: some may be dropped unsent.
        if (path == kTablePath)
            QVERIFY(!cloud.requestsTo(path).isEmpty());
        else
            QCOMPARE(cloud.requestsTo(path).size(), 1);
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(settingsNow(), settingsBefore);
        QCOMPARE(CloudAccount::token(), kToken);
    }

    void aTokenGoesOnlyToTheServiceThatIssuedIt_data()
    {
        QTest::addColumn<QString>("address"); // "other": a second double on this machine
        QTest::addColumn<bool>("olderVersion"); // the token was stored with no service
        QTest::newRow("a host name that begins like the service's")
            << "https://cloud.brindleworks.com.evil.example" << false;
        QTest::newRow("another service on this machine") << "other" << false;
        QTest::newRow("a token an older version kept, another service") << "other" << true;
    }
    // Nothing is sent anywhere (neither the token nor the database for the
    // new host's empty sync record); the page shows the login as not in
    // force. A login to the new service stores the new pair.
    void aTokenGoesOnlyToTheServiceThatIssuedIt()
    {
        QFETCH(QString, address);
        QFETCH(bool, olderVersion);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        const QString oldKey = CloudAccount::partnerKey();
        QVERIFY(SyncFixture::synced(oldKey, SyncFixture::at(4, 1, 10)));
        CloudServiceDouble other;
        answerRun(other, newItem());
        other.setReply(kLoginPath, Reply::ok("<token=new-service-token-1>"));
        RefusedAddressTrap trap; // catches what would leave this machine
        if (olderVersion) {
            CloudAccount::clearToken();
            QVERIFY(SecretStore::write(CloudAccount::tokenKey(), kToken));
        }
        if (address == QLatin1String("other"))
            other.useAsCloudService();
        else
            trap.useAddress(address);
        const QString inForce = CloudEndpoint::baseUrl().toString();
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        CloudPage *page = wired.page();
        QCOMPARE(CloudAccount::state(), CloudAccount::State::OtherService);
        QCOMPARE(enabledAccountControls(*page), QStringList());
        QVERIFY2(page->accountStatusLabel()->text().contains(inForce), qPrintable(page->accountStatusLabel()->text()));
        Recorder run(&wired.controller);
        wired.page()->syncNowPressed();
        Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        MessageBoxWatch boxes({ MessageBoxWatch::Accept, MessageBoxWatch::Accept });
        page->cloudPullEverythingPressed();
        QVERIFY(boxes.waitForBoxes(2));

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::OtherService),
                                              int(BWCloudSyncController::OtherService) }));
        QCOMPARE(run.started(), 0);
        const QString shown = page->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + QStringLiteral("The cloud service address has changed since you logged in")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(inForce), qPrintable(shown));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Application Sync Reset Failed"));
        QCOMPARE(boxes.seen().at(1).informativeText, page->accountStatusLabel()->text());
        const QString arrived = trap.arrivals();
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        QVERIFY(cloud.requests().isEmpty());
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(SyncFixture::dump(), before);
        if (address != QLatin1String("other"))
            return;

        // A login to the service in force: the new pair is stored, and the
        // next run goes there with the new token.
        page->emailEdit()->setText(kEmail);
        page->passwordEdit()->setText(QStringLiteral("secret-2"));
        PreferencesTestSupport::pushButton(page, "Login")->click();
        QVERIFY(waitForReply(page->loginManager()));
        QCOMPARE(CloudAccount::token(), QStringLiteral("new-service-token-1"));
        QCOMPARE(CloudAccount::tokenService(), CloudEndpoint::serviceId(other.baseUrl()));
        QCOMPARE(enabledAccountControls(*page), allAccountControls());
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd(3));
        QCOMPARE(run.completed(), 1);
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(other.requestsTo(kConfirmPath).first().query.queryItemValue(QStringLiteral("TOKEN")),
                 QStringLiteral("new-service-token-1"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("cloud-item") }),
                 1);

        // And back: the new service's token does not go to the old one.
        cloud.useAsCloudService();
        page->syncNowButton()->click();
        QVERIFY(run.waitForEnd(4));
        QCOMPARE(run.failures().last(), int(BWCloudSyncController::OtherService));
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(enabledAccountControls(*page), QStringList());
    }

    void everyRunEndsByItsDeadline_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("token check") << kConfirmPath << "cloudShortRequestDeadlineMs";
        QTest::newRow("a table") << kTablePath << "cloudDataRequestDeadlineMs";
        QTest::newRow("the post") << kPostPath << "cloudDataRequestDeadlineMs";
    }
    // A reply that trickles one byte at a time never meets the transfer
    // time-out: the request's own deadline ends the run, and the full push
    // asked for meanwhile follows.
    void everyRunEndsByItsDeadline()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        const int deadline = TestEnvironment::scaledMs(1500);
        QSettings settings;
        settings.setValue(QStringLiteral("cloudShortRequestDeadlineMs"), key.contains(QLatin1String("Short")) ? deadline : 60000);
        settings.setValue(QStringLiteral("cloudDataRequestDeadlineMs"), key.contains(QLatin1String("Data")) ? deadline : 60000);
        settings.sync();
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, newItem());
        cloud.queueReply(path, Reply::trickle("<success>" + QByteArray(400, ' '), 50));
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        Recorder run(&wired.controller);
        QString shownAtFailure;
        connect(&wired.controller, &BWCloudSyncController::cloudSyncFailed, this,
                [&] { shownAtFailure = wired.page()->lastSyncLabel()->text(); });
        QElapsedTimer clock;
        clock.start();
        wired.page()->syncNowButton()->click();
        QVERIFY(cloud.waitForRequests(1));
        Q_EMIT wired.dialog.fullPushSyncWithCloudRequested();
        QVERIFY(run.waitForEnd(1, deadline + TestEnvironment::scaledMs(5000)));
        const qint64 took = clock.elapsed();

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::TimedOut) }));
        QVERIFY2(took >= deadline && took < deadline + TestEnvironment::scaledMs(2000),
                 qPrintable(QStringLiteral("%1 ms").arg(took)));
        QCOMPARE(shownAtFailure, kError + QStringLiteral("The cloud service did not answer in time: the request was "
                                                         "given up after %1 s (setting \"%2\"). Nothing was "
                                                         "changed; please try again later.")
                                              .arg(seconds(deadline), key));
        QCOMPARE(SyncFixture::dump(), before);

        // The full push asked for during the run starts once it has ended.
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.started(), 2);
        QCOMPARE(run.completed(), 1);
        QCOMPARE(run.reports().mid(run.reports().lastIndexOf(5)), fullPushReports());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
    }

    void aPullIsAppliedWholeOrNotAtAll_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a column that does not exist")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p9" }, { "nosuchcolumn", "x" } }))
            << " (its reply for \"tlprojects\"): it names the column \"nosuchcolumn\", which the table \"tlprojects\" "
               "lacks.";
        QTest::newRow("a table that is not synchronised")
            << "tlitemcontext" << document(insertUpdate(QStringLiteral("tlsecrets"), { { "uid", "s1" } }))
            << " (its reply for \"tlitemcontext\"): it names the table \"tlsecrets\", which is not synchronised.";
        QTest::newRow("no document") << "tlprojects" << QByteArray("<html>Service down</html>")
                                     << " (its reply for \"tlprojects\"): The document is not a sync document";
        QTest::newRow("over the size cap")
            << "tlprojects"
            << document(insertUpdate(QStringLiteral("tlprojects"), { { "uid", "p9" }, { "comment", QString(8000, 'c') } }))
            << ": The cloud service sent more than 4096 bytes.";
    }
    // Contexts and items the cloud sends are fine, one table is not: no
    // table is written, no sync recorded, nothing posted, and the page
    // says why and that nothing was changed.
    void aPullIsAppliedWholeOrNotAtAll()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        QSettings().setValue(QStringLiteral("syncMaxDocumentBytes"), 4096);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlcontexts"),
                       Reply::ok(document(insertUpdate(QStringLiteral("tlcontexts"),
                                                       { { "uid", "c9" }, { "subject", "From the cloud" } }))));
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"), Reply::ok(newItem()));
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), table, Reply::ok(reply));
        const QStringList before = SyncFixture::dump();

        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());

        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::PullRefused) }));
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        const QString shown = wired.page()->lastSyncLabel()->text();
        const QString opening = kError + QStringLiteral("The cloud service sent data this program cannot take");
        QVERIFY2(shown.startsWith(opening + reason), qPrintable(shown));
        QVERIFY2(shown.endsWith(QLatin1String(" Nothing was changed.")), qPrintable(shown));
        QTRY_COMPARE(spooledFiles(), QStringList());
        QVERIFY(!wired.controller.wroteLocalChanges());
    }

    void failuresTellTheirCause_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<Reply>("reply"); // of the token check
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("cause");
        QTest::newRow("nothing listens") << false << Reply() << int(BWCloudSyncController::ServiceUnreachable)
                                         << "Could not reach the cloud service: the connection was refused.";
        QTest::newRow("stalled") << true << Reply::stall() << int(BWCloudSyncController::TimedOut)
                                 << "The cloud service stopped answering: nothing came for";
        QTest::newRow("closed") << true << Reply::closeConnection() << int(BWCloudSyncController::ServiceUnreachable)
                                << "Could not reach the cloud service: the service closed the connection";
        QTest::newRow("error page") << true << Reply::withStatus(500, "<success>")
                                    << int(BWCloudSyncController::ServiceUnreachable)
                                    << "The cloud service answered with an error (HTTP status 500).";
        QTest::newRow("refused") << true << Reply::ok("<error=token>") << int(BWCloudSyncController::TokenRefused)
                                 << "Token invalid. Logout and Login again.";
        QTest::newRow("unauthorised") << true << Reply::withStatus(401) << int(BWCloudSyncController::TokenRefused)
                                      << "Token invalid. Logout and Login again.";
    }
    // "Token invalid" only when the service says so.
    void failuresTellTheirCause()
    {
        QFETCH(bool, listening);
        QFETCH(Reply, reply);
        QFETCH(int, code);
        QFETCH(QString, cause);
        CloudEndpoint::setTransferTimeoutMs(TestEnvironment::scaledMs(400));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kConfirmPath, reply);
        if (!listening) {
            // A port nothing listens on any more.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            QUrl url = cloud.baseUrl();
            url.setPort(closed.serverPort());
            closed.close();
            QSettings().setValue(CloudEndpoint::settingsKey(), url.toString());
            CloudAccount::setToken(kToken, CloudEndpoint::serviceId(url));
        }

        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        QVERIFY(run.waitForEnd());
        cloud.releaseStalled();
        QCOMPARE(run.failures(), QList<int>({ code }));
        const QString shown = wired.page()->lastSyncLabel()->text();
        QVERIFY2(shown.startsWith(kError + cause), qPrintable(shown));
        if (code != BWCloudSyncController::TokenRefused)
            QVERIFY2(!shown.contains(QLatin1String("Token invalid")), qPrintable(shown));
        QVERIFY(cloud.requestsTo(kTablePath).isEmpty());
    }

    void logoutStopsTheRun_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("tables arriving") << "pull";
        QTest::newRow("changes posted") << "post";
        QTest::newRow("pulled rows being written") << "apply";
    }
    // Logging out ends the run at once: nothing more is sent, what it
    // fetched is not applied (no more of it), no sync is recorded, and the
    // page says so.
    void logoutStopsTheRun()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(QString, moment);
        const int items = backend == TestDatabase::SQLite ? 20000 : 6000;
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud, newItem());
        if (moment == QLatin1String("pull"))
            cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"), Reply::stall());
        else if (moment == QLatin1String("post"))
            cloud.setReply(kPostPath, Reply::stall());
        else
            cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"),
                           Reply::ok(itemsDocument(QStringLiteral("pulled"), items)));
        WiredDialog wired;
        Recorder run(&wired.controller);
        wired.page()->syncNowButton()->click();
        if (moment == QLatin1String("pull"))
            QVERIFY(QTest::qWaitFor([&] { return cloud.requestsTo(kTablePath).size() == 8; }, 15000));
        else if (moment == QLatin1String("post"))
            QVERIFY(QTest::qWaitFor([&] { return !cloud.requestsTo(kPostPath).isEmpty(); }, 15000));
        else
            QVERIFY(QTest::qWaitFor([] { return SyncFixture::itemsNamed(QStringLiteral("pulled")) > 0; }, 60000));
        QVERIFY(wired.controller.isSyncInProgress());

        MessageBoxWatch boxes({ MessageBoxWatch::Accept });
        wired.page()->logoutButton()->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Stopped) }));
        QVERIFY(!wired.controller.isSyncInProgress());
        QCOMPARE(CloudAccount::token(), QString());
        QCOMPARE(wired.page()->lastSyncLabel()->text(),
                 kError
                     + QStringLiteral("The cloud sync was stopped because you logged out: nothing more was sent, and "
                                      "nothing of it was recorded."));
        const qsizetype sent = cloud.requests().size();

        cloud.releaseStalled();
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 60000));
        QTest::qWait(100);
        QCOMPARE(cloud.requests().size(), sent);
        QCOMPARE(cloud.requestsTo(kPostPath).size(), moment == QLatin1String("pull") ? 0 : 1);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"),
                                     { QStringLiteral("cloud-item") }),
                 0);
        QVERIFY(SyncFixture::itemsNamed(QStringLiteral("pulled")) < items);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 0);
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QTRY_COMPARE(spooledFiles(), QStringList());
        QCOMPARE(run.started(), 1);
    }
};

TESSALY_TEST_MAIN(TestCloudPageSync)
#include "tst_cloudpagesync.moc"
