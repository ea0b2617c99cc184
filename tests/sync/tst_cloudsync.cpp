/*
 * Runs whole syncs of BWCloudSyncController against a CloudServiceDouble and checks what is sent,
 * what is changed here and which failure is reported. A normal run confirms the token, pulls eight
 * tables, posts the local changes and records the sync; a full push leaves the pulls out. The
 * tests script the double's replies, request a run, wait on a Recorder for its end and compare the
 * received requests, the progress, the settings and the database. Other tests overlap runs, switch
 * the database in mid-run or offer an account or address that must be turned down before anything
 * is sent. A Recorder counts the ends of all runs of its controller, so a second run is awaited
 * with waitForEnd(2).
 */
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudSyncRun.h"
#include "FL1SyncController.h"
#include "LogCapture.h"
#include "RefusedAddressTrap.h"
#include "SpoolFolder.h"
#include "SyncStop.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QDir>
#include <QSettings>

#include <QTimeZone>
#include <QTimer>

using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;
// Needed for the "reply" columns: QTest::addColumn and QFETCH only take types known to the
// meta-type system.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

namespace {

// First part of the key a sync is recorded under; the e-mail in capitals follows it. The port is
// not part of it, so two doubles on this host share one key.
const QString kHostKey = QStringLiteral("127.0.0.1:");

// Fixed so that recorded times can be compared as text. It is given in UTC; the settings hold the
// same moment as local time, one hour later.
QDateTime pinnedMoment()
{
    return QDateTime(QDate(2026, 12, 13), QTime(4, 52, 44), QTimeZone::utc());
}

// The items of a post (the only one when no index is given).
QStringList postedItems(const CloudServiceDouble &cloud, int index = -1)
{
    const auto posts = cloud.requestsTo(kPostPath);
    // Without an index exactly one post is expected. Any other number is returned as text such as
    // "posts: 2", so the caller's comparison fails with a message that tells why.
    if (index < 0 && posts.size() != 1)
        return { QStringLiteral("posts: %1").arg(posts.size()) };
    // Keeps at() within the list. The default of -1 passes this check and becomes 0 below, which
    // the check above has made a valid index.
    if (index >= posts.size())
        return { QStringLiteral("no post %1").arg(index) };
    const SyncFixture::Parsed parsed =
        SyncFixture::parse(formValue(posts.at(qMax(index, 0)), QStringLiteral("xml")), true);
    QStringList names;
    // Each item becomes "uid=name", such as "i2=Grüße", in the order of the document, so one
    // comparison covers the choice, the order and the text of the rows.
    for (const auto &record : parsed.records.value(QStringLiteral("INSERT_UPDATE/tlitems")))
        names << record.value(QStringLiteral("uid")) + QLatin1Char('=') + record.value(QStringLiteral("name"));
    return names;
}

} // namespace

class TestCloudSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fills the global data table, so all tests below run once for each backend listed there.
    void initTestCase_data() { TestDatabase::addBackendData(); }

    // Runs before each data row: the database is new, the clock stands still, and the transfer
    // timeout a test may have shortened is back at 0.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(pinnedMoment());
        CloudEndpoint::setTransferTimeoutMs(0);
    }

    void cleanup()
    {
        // Done here and not at the end of a test, because a failing check returns early and would
        // leave the pinned clock and the opened log categories to the tests after it.
        Clock::unpin();
        QLoggingCategory::setFilterRules(QString());
    }

    void fullRunReportsItsStepsAndRecordsTheSync_data()
    {
        QTest::addColumn<bool>("fullPush");
        QTest::newRow("sync") << false;
        QTest::newRow("full push") << true;
    }

    // Follows one successful run through all it leaves behind. Both modes use the same checks; a
    // full push differs in having no table requests, no spool files and its own list of reports.
    void fullRunReportsItsStepsAndRecordsTheSync()
    {
        QFETCH(bool, fullPush);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(twoLoggedItems());
        // Written exactly as the engine writes the rows for the key.
        const QString key = kHostKey + kEmail.toUpper();
        // Taken before the run, which records a sync under this key: asked afterwards, the engine
        // would select only what changed since then.
        const QByteArray expected = SyncFixture::engine(SyncFixture::Cloud)
                                        ->getChangesForSyncPartner(fullPush ? QStringLiteral("BW-FULL-SYNC-REQUEST") : key)
                                        .text;
        // Every line the sync layer can write is let through.
        QLoggingCategory::setFilterRules(QStringLiteral("tessaly.sync*=true"));
        LogCapture log;

        BWCloudSyncController controller;
        Recorder run(&controller);
        // The pulled tables wait in files only this user can read, in the
        // program's own folder (named once they are read back, before the
        // post).
        QStringList spooled;
        // Sender and receiver live in one thread, so this is called directly while the run stands
        // at 40, and the files are still there to be looked at.
        connect(&controller, &BWCloudSyncController::cloudSyncStatusUpdate, this, [&](int progress) {
            if (progress != 40)
                return;
            const QFileInfoList files =
                QDir(SpoolFolder::path()).entryInfoList({ QStringLiteral("TL_cloud_*") }, QDir::Files);
            // The permissions are kept as hex text, one entry per file, so the list shows both how
            // many files there were and how each could be read.
            for (const QFileInfo &file : files)
                spooled << QString::number(int(file.permissions()), 16);
            // A file in the system's temporary folder adds its name to the list, which then no
            // longer equals the eight expected permission values.
            spooled += QDir::temp().entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files);
        });
        if (fullPush)
            controller.requestFullPushSyncWithCloud();
        else
            controller.requestSyncWithCloud();
        // The run counts as in progress as soon as the request returns, before the event loop has
        // handled any reply.
        QVERIFY(controller.isSyncInProgress());
        QVERIFY(run.waitForEnd());
        // QFile reports the rights of the owner and of the current user as separate flags, so both
        // pairs belong to the expected value; group and others must have none.
        const QString privateFile = QString::number(int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                        | QFile::WriteUser), 16);
        // Eight files, one for each pulled table. A full push pulls nothing and so leaves the list
        // empty.
        QCOMPARE(spooled, fullPush ? QStringList() : QStringList(8, privateFile));
        // Polled, because the files may be removed slightly after the end of the run is reported.
        QTRY_VERIFY(QDir(SpoolFolder::path()).entryList({ QStringLiteral("TL_cloud_*") }, QDir::Files).isEmpty());

        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(run.started(), 1);
        QCOMPARE(run.completed(), 1);
        QCOMPARE(run.reports(), fullPush ? fullPushReports() : normalReports());
        QVERIFY(!controller.isSyncInProgress());
        // There are no attachments to exchange, so the progress stays at 65 in both modes and does
        // not reach 100.
        QCOMPARE(controller.syncProgress(), 65);

        QSettings settings;
        // Berlin's wall clock at the pinned moment, the day and the month
        // named in the system's language (German here, see CMakeLists.txt).
        QCOMPARE(settings.value(QStringLiteral("lastCloudSync")).toString(), QStringLiteral("So. Dez. 13 05:52:44 2026"));
        QCOMPARE(settings.value(QStringLiteral("lastCloudSyncDate")).toDate(), QDate(2026, 12, 13));

        const auto confirm = cloud.requestsTo(kConfirmPath);
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.first().method, QByteArray("GET"));
        QCOMPARE(confirm.first().query.queryItemValue(QStringLiteral("TOKEN"), QUrl::FullyDecoded), kToken);
        // "+" and "&" reach the service as themselves.
        QVERIFY(confirm.first().query.query(QUrl::FullyEncoded).contains(QLatin1String("%2B")));

        const auto tables = cloud.requestsTo(kTablePath);
        QStringList asked;
        for (const auto &request : tables) {
            QCOMPARE(request.query.queryItemValue(QStringLiteral("TOKEN"), QUrl::FullyDecoded), kToken);
            QCOMPARE(request.query.queryItemValue(QStringLiteral("DEVICE"), QUrl::FullyDecoded), kDevice);
            asked << request.query.queryItemValue(QStringLiteral("TABLE"));
        }
        // The table requests are out at the same time and may arrive in any order, so they are
        // sorted before the comparison.
        asked.sort();
        QCOMPARE(asked, fullPush ? QStringList()
                                 : QStringList({ "tlattachments", "tlcontexts", "tlitemcontext", "tlitempredecessors",
                                                 "tlitemprogress", "tlitems", "tlprojectcontext", "tlprojects" }));

        const auto posts = cloud.requestsTo(kPostPath);
        QCOMPARE(posts.size(), 1);
        const auto &post = posts.first();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(post.query.queryItemValue(QStringLiteral("TOKEN"), QUrl::FullyDecoded), kToken);
        QCOMPARE(formNames(post), QStringList({ "xml", "device" }));
        QCOMPARE(formValue(post, QStringLiteral("device")), kDevice.toUtf8());
        // Compared byte for byte with the engine's own output, so the controller must pass the
        // document on without changing it.
        QCOMPARE(formValue(post, QStringLiteral("xml")), expected);
        // The names hold markup characters and umlauts, so this also shows that they survive both
        // the XML and the form encoding.
        QCOMPARE(postedItems(cloud), QStringList({ "i1=?>>", "i2=Grüße" }));

        // Both record the moment before the rows were selected (a full push
        // once its post is answered: it applies nothing).
        QCOMPARE(syncRecordLines(), QStringList({ key + " 2026-12-13 04:52:44 +0000" }));

        // Neither the token nor the document reaches the log.
        const QString lines = log.lines().join(QLatin1Char('\n'));
        QVERIFY(!lines.contains(kToken));
        QVERIFY(!lines.contains(kDevice));
        // Shows that lines were captured at all; with an empty log the checks for token and device
        // would pass without proving anything.
        QVERIFY(lines.contains(kPostPath));
    }

    // An empty "lastSync" stands for no record at all, which sends both items. The last row has a
    // record too and still expects both, since a full push does not look at it.
    void postsWhatChangedSinceTheLastSync_data()
    {
        QTest::addColumn<bool>("fullPush");
        QTest::addColumn<QString>("lastSync");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("first sync") << false << QString() << QStringList({ "i1=?>>", "i2=Grüße" });
        QTest::newRow("after a sync") << false << SyncFixture::at(4, 1, 10) << QStringList({ "i2=Grüße" });
        QTest::newRow("full push after a sync") << true << SyncFixture::at(6, 1, 10)
                                                << QStringList({ "i1=?>>", "i2=Grüße" });
    }

    void postsWhatChangedSinceTheLastSync()
    {
        QFETCH(bool, fullPush);
        QFETCH(QString, lastSync);
        QFETCH(QStringList, posted);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(twoLoggedItems());
        // Uses the same key the controller builds from host and e-mail; under any other key the
        // record would not be found and the run would count as a first sync.
        if (!lastSync.isEmpty())
            QVERIFY(SyncFixture::synced(kHostKey + kEmail.toUpper(), lastSync));

        BWCloudSyncController controller;
        Recorder run(&controller);
        fullPush ? controller.requestFullPushSyncWithCloud() : controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(postedItems(cloud), posted);
    }

    // In the "failure" column 0 means the run must complete, -1 that it must end before any
    // request, and the other codes that it must end after the confirmation.
    void tokenIsConfirmedBeforeAnythingMoves_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("failure");
        // The service would say yes in this row and the next two, so the refusal can only come
        // from the check made here before sending.
        QTest::newRow("9 characters") << QStringLiteral("123456789") << Reply::ok("<success>") << -1;
        QTest::newRow("none") << QString() << Reply::ok("<success>") << -1;
        // Eleven characters would be long enough, so it is the space that makes this token
        // unusable.
        QTest::newRow("white space") << QStringLiteral("12345 67890") << Reply::ok("<success>") << -1;
        // The shortest token that is let through; the row with 9 characters marks the other side
        // of the limit.
        QTest::newRow("10 characters") << QStringLiteral("1234567890") << Reply::ok("<success>") << 0;
        QTest::newRow("success and more") << kToken << Reply::ok("<success> welcome") << 0;
        QTest::newRow("refused") << kToken << Reply::ok("<error=expired>") << -2;
        // The status counts before the body: "<success>" sent with 403 is still a refusal, and
        // with 502 it is an error page.
        QTest::newRow("refused with status") << kToken << Reply::withStatus(403, "<success>") << -2;
        // Not the service's word on the token: the cause is told instead.
        QTest::newRow("capitals") << kToken << Reply::ok("<SUCCESS>") << -15;
        QTest::newRow("no brackets") << kToken << Reply::ok("success") << -15;
        QTest::newRow("empty") << kToken << Reply::ok("") << -15;
        QTest::newRow("connection closed") << kToken << Reply::closeConnection() << -9;
        QTest::newRow("error page") << kToken << Reply::withStatus(502, "<success>") << -14;
    }

    void tokenIsConfirmedBeforeAnythingMoves()
    {
        QFETCH(QString, token);
        QFETCH(Reply, reply);
        QFETCH(int, failure);
        CloudServiceDouble cloud;
        logIn(cloud, kEmail, token);
        answerRun(cloud);
        // Comes after answerRun() so that this reply takes the place of the standing confirmation;
        // the other paths keep their good answers and would show any request sent too early.
        cloud.setReply(kConfirmPath, reply);

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        // Completed runs stop here, since all checks below describe a run that failed.
        if (failure == 0) {
            QCOMPARE(run.completed(), 1);
            QCOMPARE(run.failures(), QList<int>());
            return;
        }
        QCOMPARE(run.failures(), QList<int>({ failure }));
        QCOMPARE(run.completed(), 0);
        QVERIFY(!controller.isSyncInProgress());
        // With -1 the run never starts: there is no start signal and no progress. The other
        // failures come after the start and the first report of 5.
        QCOMPARE(run.started(), failure == -1 ? 0 : 1);
        QCOMPARE(run.reports(), failure == -1 ? QList<int>() : QList<int>({ 5 }));
        QVERIFY(cloud.requestsTo(kTablePath).isEmpty());
        QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        if (failure == -1)
            QVERIFY(cloud.requests().isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QVERIFY(!BWCloudSyncController::failureReason(failure).isEmpty());
    }

    // The e-mail is checked before the installation id. An address of 5 characters is too short to
    // count as logged in, and an id of 9 characters is refused like an empty one.
    void anIncompleteAccountSendsNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("failure");
        // The account page would show these accounts as logged out.
        QTest::newRow("e-mail of 5") << QStringLiteral("a@b.c") << kDevice << int(BWCloudSyncController::NotLoggedIn);
        QTest::newRow("no e-mail") << QString() << kDevice << int(BWCloudSyncController::NotLoggedIn);
        QTest::newRow("no installation id") << kEmail << QString() << int(BWCloudSyncController::AccountIncomplete);
        QTest::newRow("installation id of 9") << kEmail << QStringLiteral("123456789")
                                              << int(BWCloudSyncController::AccountIncomplete);
    }

    void anIncompleteAccountSendsNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, device);
        QFETCH(int, failure);
        CloudServiceDouble cloud;
        logIn(cloud, email);
        // Written after logIn(), so that the id of this row is the one in force when the run is
        // requested.
        QSettings().setValue(QStringLiteral("UUID"), device);
        // A bad installation id does not make the account logged out; it is the controller that
        // refuses to start a run with it.
        QCOMPARE(CloudAccount::isLoggedIn(), failure != int(BWCloudSyncController::NotLoggedIn));
        answerRun(cloud);
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>({ failure }));
        QCOMPARE(run.started(), 0);
        QVERIFY(!controller.isSyncInProgress());
        QVERIFY(cloud.requests().isEmpty());
    }

    // The codes tell the causes apart: an error status on a pull is PullFailed, a good status with
    // something other than a sync document is PullRefused, and bytes that are no HTTP count as
    // ServiceUnreachable, like a closed connection.
    void aFailedPullOrPostChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("failure");
        using C = BWCloudSyncController;
        // The body says success, but the status of 500 decides.
        QTest::newRow("post answered 500") << kPostPath << Reply::withStatus(500, "<success>") << int(C::PostFailed);
        QTest::newRow("post connection closed") << kPostPath << Reply::closeConnection() << int(C::ServiceUnreachable);
        QTest::newRow("post stalled") << kPostPath << Reply::stall() << int(C::TimedOut);
        QTest::newRow("pull stalled") << kTablePath << Reply::stall() << int(C::TimedOut);
        QTest::newRow("pull answered 500") << kTablePath << Reply::withStatus(500) << int(C::PullFailed);
        QTest::newRow("pull garbage") << kTablePath << Reply::garbage("\x01\x02 not http") << int(C::ServiceUnreachable);
        QTest::newRow("pull no document") << kTablePath << Reply::ok("<html>Service down</html>") << int(C::PullRefused);
    }

    void aFailedPullOrPostChangesNothing()
    {
        QFETCH(QString, path);
        QFETCH(Reply, reply);
        QFETCH(int, failure);
        // The stalled rows can end only through a timeout, so a short one is set, scaled to the
        // machine's speed.
        CloudEndpoint::setTransferTimeoutMs(TestEnvironment::scaledMs(400));
        CloudServiceDouble cloud;
        logIn(cloud);
        // Every table brings a new item, or fails to arrive; or the post fails.
        answerRun(cloud, document(insertUpdate(QStringLiteral("tlitems"),
                                               { { "uid", "cloud-item" }, { "name", "From the cloud" } })));
        // Replaces the answer for one path only. When the post fails, the pulled rows have
        // therefore already arrived and could wrongly be applied.
        cloud.setReply(path, reply);
        QVERIFY(twoLoggedItems());
        const QStringList before = SyncFixture::dump();

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>({ failure }));
        QCOMPARE(run.completed(), 0);
        QVERIFY(!controller.isSyncInProgress());
        // Holds for a failed post too: rows that were pulled before it must not be left in the
        // database.
        QCOMPARE(SyncFixture::dump(), before);
        // Without a record the next run selects the same changes again. A record left here would
        // make them count as sent although the service never took them.
        QCOMPARE(syncRecordLines(), QStringList());
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        if (path == kTablePath)
            QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        cloud.releaseStalled();

        // The next run sends the same changes again and takes the cloud's.
        CloudServiceDouble healthy;
        // Points the account at the second double. Its host is the same and so is the key, so a
        // record left by the failed run would show up as items missing from the next post.
        logIn(healthy);
        answerRun(healthy, document(insertUpdate(QStringLiteral("tlitems"),
                                                 { { "uid", "cloud-item" }, { "name", "From the cloud" } })));
        controller.requestSyncWithCloud();
        // The failed run was the first end, so this waits for the second.
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.completed(), 1);
        QCOMPARE(postedItems(healthy), QStringList({ "i1=?>>", "i2=Grüße" }));
        // Every table answer brought this same item, yet one row results: a repeated
        // insert-or-update of a uid does not add another.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid=?"), { QStringLiteral("cloud-item") }),
                 1);
    }

    void aRequestWhileARunIsInProgress_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("run completes") << false;
        QTest::newRow("run fails") << true;
    }

    // Another sync is ignored; a full push, which the cloud may already have
    // wiped this device's data for, follows the run however it ends.
    void aRequestWhileARunIsInProgress()
    {
        QFETCH(bool, firstFails);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(twoLoggedItems());
        // The stall holds the first run at its confirmation. The request that is sent again takes
        // the next queued reply, or the standing success when nothing else is queued.
        cloud.queueReply(kConfirmPath, Reply::stall());
        if (firstFails)
            cloud.queueReply(kConfirmPath, Reply::ok("<error=busy>"));
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        // Once the confirmation has reached the double, the run is surely under way, and the next
        // three requests meet a busy controller.
        QVERIFY(cloud.waitForRequests(1));
        // The plain sync is dropped. The two full pushes are merged into one that waits, which is
        // why only two starts are counted below.
        controller.requestSyncWithCloud();
        controller.requestFullPushSyncWithCloud();
        controller.requestFullPushSyncWithCloud();
        // Nothing has moved yet: a waiting full push gives neither a start signal nor a report
        // before its turn.
        QCOMPARE(run.started(), 1);
        QCOMPARE(run.reports(), QList<int>({ 5 }));
        // The stalled confirmation is sent again on a new connection.
        cloud.releaseStalled();
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.started(), 2);
        QCOMPARE(run.failures(), firstFails ? QList<int>({ -2 }) : QList<int>());
        QCOMPARE(run.completed(), firstFails ? 1 : 2);
        // A refused confirmation leaves just the 5 of the first run, and then come all steps of
        // the full push. The lists do not mix, so the second run starts only after the first has
        // ended.
        QCOMPARE(run.reports(), (firstFails ? QList<int>({ 5 }) : normalReports()) + fullPushReports());
        // The full push sends every row, and is the last post.
        QCOMPARE(cloud.requestsTo(kPostPath).size(), firstFails ? 1 : 2);
        // The index is that of the last post, the full push. It carries both items although a
        // completed first run has just recorded a sync.
        QCOMPARE(postedItems(cloud, cloud.requestsTo(kPostPath).size() - 1), QStringList({ "i1=?>>", "i2=Grüße" }));
        // No run is under way and no full push waits: none follows.
        QVERIFY(!controller.isSyncInProgress());
        QVERIFY(!controller.isFullPushQueued());
        QCOMPARE(run.started(), 2);
    }

    // A full push belongs to the database open when it was asked for: one
    // that waits for a switch to end sends nothing of the database opened
    // then. A run the switch ends, and one asked for during it, say so.
    void aSwitchKeepsAFullPushToItsDatabase()
    {
        QFETCH_GLOBAL(int, backend);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(twoLoggedItems());
        // Read before the switch, because afterwards masterDatabase() refers to the other database
        // and the old name is needed for the check of the message.
        const QString first = BWDBHelper::masterDatabase().databaseName();
        BWCloudSyncController controller;
        Recorder run(&controller);

        cloud.queueReply(kConfirmPath, Reply::stall());
        controller.requestSyncWithCloud();
        QVERIFY(cloud.waitForRequests(1));
        // Held by pointer so that the test decides when the switch ends: syncs are stopped from
        // here until reset() is called.
        auto switching = std::make_unique<SyncStop>(nullptr, SyncActivity::Cause::Switch);
        QVERIFY(run.waitForEnd(1));
        QCOMPARE(run.failures(), QList<int>({ BWCloudSyncController::Stopped }));
        // The same code has two texts, one for a run that was cut off and one for a run asked for
        // during the switch. The text is read after each end, before the next request can change
        // it.
        QVERIFY2(controller.failureText(BWCloudSyncController::Stopped).contains(QStringLiteral("database was switched")),
                 qPrintable(controller.failureText(BWCloudSyncController::Stopped)));
        // Such a request is refused with a failure, which the Recorder counts as an end, although
        // no run was started.
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd(2));
        QVERIFY2(controller.failureText(BWCloudSyncController::Stopped).contains(QStringLiteral("being switched")),
                 qPrintable(controller.failureText(BWCloudSyncController::Stopped)));

        // Unlike the plain sync, a full push waits for the switch to end and remembers the
        // database it was meant for.
        controller.requestFullPushSyncWithCloud();
        QVERIFY(controller.isFullPushQueued());
        // The switch opens another database, then lets syncs run again.
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // Gives the new database an item, so a push that wrongly went ahead would have something
        // to send.
        QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "other" }, { "name", "Other file" } }));
        switching.reset();
        QVERIFY(run.waitForEnd(3));
        // The waiting push is tried once the stop is lifted, finds another database open and is
        // given up. It does not stay queued, so the new database's rows are not sent later either.
        QCOMPARE(run.failures().last(), int(BWCloudSyncController::DatabaseSwitched));
        QVERIFY(!controller.isFullPushQueued());
        const QString told = controller.failureText(BWCloudSyncController::DatabaseSwitched);
        // Accepts the file name with native separators or as the database reports it, since the
        // two can differ between platforms.
        QVERIFY2(told.contains(QDir::toNativeSeparators(first)) || told.contains(first), qPrintable(told));
        // The push was refused before it began: nothing of it is out.
        QVERIFY(!controller.isSyncInProgress());
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&controller), 0);
        QCOMPARE(cloud.requestsTo(kPostPath).size(), 0);
        // Only the very first run ever started; the refused sync and the refused push gave no
        // start signal.
        QCOMPARE(run.started(), 1);
    }

    // With a length announced, the size could be refused from the header alone. Without one it has
    // to be noticed by counting what arrives, so both ways are tried.
    void anOversizedPullIsCutOff_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("no length, the body keeps coming") << false;
    }

    // Eight table pulls of far more than the cap: each is given up while it
    // arrives, the run fails, and nothing is applied or posted.
    void anOversizedPullIsCutOff()
    {
        QFETCH(bool, announced);
        // Each of the eight tables offers 32 MiB, 256 MiB together. The last check allows 8 * 32 /
        // 16 = 16 MiB to have gone out, far above the cap of 64 KiB per document, which leaves
        // room for what the sockets buffer.
        const qint64 offered = 32 * 1024 * 1024;
        // Has to be set before the run is requested. The offer of 32 MiB is 512 times this cap, so
        // no pull can slip under it.
        QSettings().setValue(QStringLiteral("syncMaxDocumentBytes"), 64 * 1024);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kTablePath, Reply::stream(offered, announced));
        QVERIFY(twoLoggedItems());
        const QStringList before = SyncFixture::dump();

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        // Given a longer limit than other runs, because large amounts of data may pass before the
        // pulls are cut off.
        QVERIFY(run.waitForEnd(1, 60000));
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::PullRefused) }));
        QCOMPARE(run.completed(), 0);
        QCOMPARE(SyncFixture::dump(), before);
        QCOMPARE(syncRecordLines(), QStringList());
        QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        // What the sockets take in before the client stops reading is all
        // that ever went out: a small part of what was offered.
        QVERIFY2(cloud.streamedBytes() < 8 * offered / 16, qPrintable(QString::number(cloud.streamedBytes())));
    }

    void repliesOfAnEarlierRunAreIgnored()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        // The first run fails on one table while the others are still out.
        cloud.setReply(kTablePath, Reply::stall());
        // The queued 500 goes to the first table request and the stall to those after it, so the
        // run fails while other requests are unanswered.
        cloud.queueReply(kTablePath, Reply::withStatus(500));
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>({ -3 }));
        // Kept so that the reports of the second run can be cut out of the common list.
        const QList<int> firstReports = run.reports();
        cloud.setReply(kTablePath, Reply::ok(document()));

        // The second run waits on its token while the first run's stalled
        // table request is let go: whatever comes of it must not count.
        cloud.queueReply(kConfirmPath, Reply::stall());
        // Requests of the first run may still come in: wait for the token's.
        const qsizetype confirms = cloud.requestsTo(kConfirmPath).size();
        controller.requestSyncWithCloud();
        // Waits for one more confirmation than before instead of a total number of requests, which
        // late table requests of the first run would also raise.
        QTRY_VERIFY_WITH_TIMEOUT(cloud.requestsTo(kConfirmPath).size() > confirms, 15000);
        cloud.releaseStalled();
        QVERIFY(run.waitForEnd(2));
        // The released requests must neither add a failure nor move the second run on, so its
        // reports are the plain list of a normal run.
        QCOMPARE(run.failures(), QList<int>({ -3 }));
        QCOMPARE(run.completed(), 1);
        QCOMPARE(run.reports().mid(firstReports.size()), normalReports());
        QCOMPARE(cloud.requestsTo(kPostPath).size(), 1);
    }

    void mixedCaseEmailsGiveTheSameCloudKey_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("mixed") << QStringLiteral("Ann.Lee@Example.org");
        QTest::newRow("capitals") << QStringLiteral("ANN.LEE@EXAMPLE.ORG");
        QTest::newRow("small") << QStringLiteral("ann.lee@example.org");
    }

    // The e-mail is put in capitals for the key, whatever way it was typed. If the key kept the
    // typed form, another spelling would find no record and count as a first sync, sending every
    // row again.
    void mixedCaseEmailsGiveTheSameCloudKey()
    {
        QFETCH(QString, email);
        CloudServiceDouble cloud;
        logIn(cloud, email);
        answerRun(cloud);
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(syncRecordLines(), QStringList({ "127.0.0.1:ANN.LEE@EXAMPLE.ORG 2026-12-13 04:52:44 +0000" }));
        QCOMPARE(CloudAccount::partnerKey(), QStringLiteral("127.0.0.1:ANN.LEE@EXAMPLE.ORG"));
    }

    void aRefusedServiceAddressSendsNothing_data() { RefusedAddressTrap::addAddressData(); }

    // A refused address is never swapped for the default service: the run
    // ends at once with its code and a reason that names the setting, and
    // nothing is sent anywhere or changed here.
    void aRefusedServiceAddressSendsNothing()
    {
        QFETCH(QString, address);
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(twoLoggedItems());
        // With a record in place, the comparison of the dumps also shows whether a refused run
        // touches the time of the last sync.
        QVERIFY(SyncFixture::synced(kHostKey + kEmail.toUpper(), SyncFixture::at(4, 1, 10)));
        RefusedAddressTrap trap;
        // Comes after logIn(), which sets the double's address; this one has to be in force when
        // the run is requested.
        trap.useAddress(address);
        const QStringList before = SyncFixture::dump();

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        controller.requestFullPushSyncWithCloud();
        // There is no waiting here: both requests must report their failure before they return.
        // The full push is refused as well and not kept for later.
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::ServiceAddressRefused),
                                              int(BWCloudSyncController::ServiceAddressRefused) }));
        QCOMPARE(run.started(), 0);
        QVERIFY(!controller.isSyncInProgress());
        const QString reason = BWCloudSyncController::failureReason(BWCloudSyncController::ServiceAddressRefused);
        QVERIFY2(reason.contains(QLatin1String("\"cloudServiceUrl\" is refused: ")), qPrintable(reason));
        // The reason names the setting, but must not repeat the word "secret" from a refused
        // address.
        QVERIFY2(!reason.contains(QLatin1String("secret")), qPrintable(reason));
        const QString arrived = trap.arrivals();
        // The trap describes what reached it, so a failure prints the request that should not have
        // been sent.
        QVERIFY2(arrived.isEmpty(), qPrintable(arrived));
        QVERIFY(cloud.requests().isEmpty());
        QCOMPARE(SyncFixture::dump(), before);
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSyncDate")));
    }

    void aTokenOfAnOlderVersionIsTakenForTheDefaultServiceOnly_data()
    {
        QTest::addColumn<bool>("defaultService");
        QTest::newRow("the default service in force") << true;
        QTest::newRow("another service in force") << false;
    }
    // An older version kept the token in the settings, and no service with
    // it: it moves to the store, and counts only for the default service,
    // to which it is bound from then on.
    void aTokenOfAnOlderVersionIsTakenForTheDefaultServiceOnly()
    {
        QFETCH(bool, defaultService);
        CloudServiceDouble cloud;
        // Logs in with an empty token, so that the only token to be found is the one put into the
        // settings below.
        logIn(cloud, kEmail, QString());
        QSettings settings;
        // Without the setting the default service is in force; in the other row the double's
        // address stays.
        if (defaultService)
            settings.remove(CloudEndpoint::settingsKey());
        settings.setValue(QStringLiteral("prefCloudToken"), kToken);
        settings.sync();
        // Asking for the token is what moves it, so this has to come before the check that the old
        // setting is empty.
        QCOMPARE(CloudAccount::token(), kToken);
        QCOMPARE(QSettings().value(QStringLiteral("prefCloudToken")).toString(), QString());
        // The token is handed out in both rows, but only with the default service in force does
        // the account count as logged in. Otherwise the token stays bound to no service.
        QCOMPARE(CloudAccount::isLoggedIn(), defaultService);
        QCOMPARE(CloudAccount::tokenService(),
                 defaultService ? CloudEndpoint::serviceId(CloudEndpoint::defaultBaseUrl()) : QString());

        // Bound: the double in force later does not get it either.
        cloud.useAsCloudService();
        // Both rows end alike: a token bound to the default service and one bound to none are
        // equally not for the double.
        QCOMPARE(CloudAccount::state(), CloudAccount::State::OtherService);
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        // Checked without waiting, since the refusal is reported before the request returns.
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::OtherService) }));
        // Refused before it began: nothing of it is out.
        QVERIFY(!controller.isSyncInProgress());
        QCOMPARE(CloudServiceDouble::repliesUnderWay(&controller), 0);
        QVERIFY(cloud.requests().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestCloudSync)
#include "tst_cloudsync.moc"
