/*
 * Runs whole syncs of BWCloudSyncController against a CloudServiceDouble and checks how
 * attachments are exchanged once the tables are through. A test scripts the double's answers,
 * stores local attachment rows, requests a sync and waits on the Recorder for its end. It then
 * reads back the requests the double received, the reported progress and the database. The helpers
 * in the anonymous namespace build rows and answers and turn recorded requests back into plain
 * uids. Account, answers and rows have to be in place before the request, because the run picks
 * them up from there.
 */
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "Clock.h"
#include "CloudEndpoint.h"
#include "CloudSyncRun.h"
#include "FL1SyncController.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"

#include <QSettings>
#include <QTimeZone>

#include <algorithm>

using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;

namespace {

// Local attachment rows: "uid" holds data, "uid:link" has none.
bool attachments(const QStringList &rows)
{
    // A spec is split at the colon: "b1:link" gives the uid "b1" and leaves the attachment column
    // out of the insert, while "a1" gets data ending in its own uid, so the data of two rows can
    // be told apart.
    for (const QString &spec : rows) {
        const bool link = spec.endsWith(QLatin1String(":link"));
        const QString uid = spec.section(QLatin1Char(':'), 0, 0);
        QVariantMap fields{ { "uid", uid }, { "itemuid", "i1" }, { "link", "file:///" + uid + ".png" } };
        if (!link)
            fields.insert(QStringLiteral("attachment"), QByteArray("ZGF0YS0=") + uid.toUtf8());
        // Ends at the first row that cannot be written. Rows stored before it stay, so callers
        // wrap the call in QVERIFY and give up the test.
        if (!SyncFixture::row(QStringLiteral("tlattachments"), fields))
            return false;
    }
    return true;
}

// Collects the uids from the XML part of each push, in the order the requests came in. Only
// INSERT_UPDATE records of tlattachments count, so a push without such a record adds nothing and
// shows up as a missing uid.
QStringList pushedUids(const CloudServiceDouble &cloud)
{
    QStringList uids;
    for (const auto &request : cloud.requestsTo(kPushPath)) {
        const SyncFixture::Parsed parsed = SyncFixture::parse(formValue(request, QStringLiteral("xml")), true);
        for (const auto &record : parsed.records.value(QStringLiteral("INSERT_UPDATE/tlattachments")))
            uids << record.value(QStringLiteral("uid"));
    }
    return uids;
}

// The uid field travels encoded, and decodeSyncValue() undoes that so tests can compare plain
// uids. An empty uid is kept as an empty string and a repeated one is listed again, which the
// cases with "" and with a double "b1" depend on.
QStringList pulledUids(const CloudServiceDouble &cloud)
{
    QStringList uids;
    for (const auto &request : cloud.requestsTo(kPullPath))
        uids << FL1SyncController::decodeSyncValue(QString::fromUtf8(formValue(request, QStringLiteral("uid"))));
    return uids;
}

// What the cloud answers for a pulled attachment: its row with data.
QByteArray pulledRow(const QString &uid)
{
    // Link and data are the same for every uid but differ from what attachments() writes, so a
    // stored value shows whether it came from the cloud or was there before.
    return document(insertUpdate(QStringLiteral("tlattachments"),
                                 { { "uid", uid }, { "itemuid", "i1" }, { "link", "file:///cloud.png" },
                                   { "attachment", "Y2xvdWQ=" } }));
}

// A row that only has a link is left out, so a pulled uid appears here only after its data was
// stored, not merely because the row exists.
QStringList storedData()
{
    return TestDatabase::column(QStringLiteral(
        "select uid from tlattachments where attachment is not null order by uid"));
}

} // namespace

// Lets a scripted reply be a column of a test table; QTest::addColumn and QFETCH need the type to
// be known to the meta-type system.
Q_DECLARE_METATYPE(CloudServiceDouble::Reply)

class TestCloudAttachments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fills the global data table, so every test and every one of its rows runs once for each
    // backend listed there; init() fetches the value.
    void initTestCase_data() { TestDatabase::addBackendData(); }

    // Runs before each data row, not just once per test function, so no row sees attachments of
    // the one before. It also takes back the short transfer timeout that
    // aFailedExchangeIsReported() sets.
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        Clock::pin(QDateTime(QDate(2026, 12, 13), QTime(4, 52, 44), QTimeZone::utc()));
        CloudEndpoint::setTransferTimeoutMs(0);
    }

    void cleanup() { Clock::unpin(); }

    // "tail" holds the last progress reports. The attachments share the 35 points between 65 and
    // 100: two exchanges take 17.5 each, which is reported as 82 and then 100.
    void onlyOneSideIsExchanged_data()
    {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("cloudList");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<QStringList>("pulled");
        QTest::addColumn<QList<int>>("tail");
        // The order of the cloud's list does not matter, and with nothing to exchange the run ends
        // on 65 without ever reporting 100.
        QTest::newRow("both alike") << QStringList({ "a1", "a2" }) << QStringList({ "a2", "a1" }) << QStringList()
                                    << QStringList() << QList<int>({ 60, 65 });
        QTest::newRow("one push") << QStringList({ "a1", "a2" }) << QStringList({ "a2" }) << QStringList({ "a1" })
                                  << QStringList() << QList<int>({ 65, 100 });
        QTest::newRow("only pulls") << QStringList() << QStringList({ "b1", "b2" }) << QStringList()
                                    << QStringList({ "b1", "b2" }) << QList<int>({ 65, 82, 100 });
        // Three shares of 35 / 3 points are cut to whole numbers: 76, 88 and finally 99. A
        // finished run therefore need not end on 100.
        QTest::newRow("three exchanges") << QStringList({ "a1", "a2", "a3" }) << QStringList({ "a3", "b1" })
                                         << QStringList({ "a1", "a2" }) << QStringList({ "b1" })
                                         << QList<int>({ 65, 76, 88, 99 });
        // A uid listed twice is pulled twice and counts as two exchanges; the list is not cleared
        // of duplicates.
        QTest::newRow("listed twice") << QStringList() << QStringList({ "b1", "b1" }) << QStringList()
                                      << QStringList({ "b1", "b1" }) << QList<int>({ 65, 82, 100 });
        // A local row without data counts as missing, so "b1" is pulled although its row exists.
        // The empty uid in the cloud's list is asked for as well and takes its share of the
        // progress.
        QTest::newRow("link without data") << QStringList({ "b1:link" }) << QStringList({ "b1", "" })
                                           << QStringList() << QStringList({ "b1", "" })
                                           << QList<int>({ 65, 82, 100 });
    }

    void onlyOneSideIsExchanged()
    {
        QFETCH(QStringList, local);
        QFETCH(QStringList, cloudList);
        QFETCH(QStringList, pushed);
        QFETCH(QStringList, pulled);
        QFETCH(QList<int>, tail);
        CloudServiceDouble cloud;
        logIn(cloud);
        // Only the attachments table lists what the cloud holds.
        answerRun(cloud);
        cloud.queueReply(kTablePath, Reply::ok(document(attachmentList(cloudList))));
        // Queues one answer per expected pull, in the expected order. For the empty uid the answer
        // names "b-empty", so the row that arrives still has a uid to be stored under.
        for (const QString &uid : pulled)
            cloud.queueReply(kPullPath, Reply::ok(pulledRow(uid.isEmpty() ? QStringLiteral("b-empty") : uid)));
        QVERIFY(attachments(local));

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(run.completed(), 1);
        // Only the end of the list is compared; the earlier steps are the same for each row and
        // are checked in full elsewhere.
        QCOMPARE(run.reports().mid(run.reports().size() - tail.size()), tail);
        QCOMPARE(controller.syncProgress(), tail.last());
        QCOMPARE(pushedUids(cloud), pushed);
        QCOMPARE(pulledUids(cloud), pulled);
        // The empty uid is passed over because its answer carried another uid, so there is no row
        // with an empty one to look for.
        for (const QString &uid : pulled) {
            if (!uid.isEmpty())
                QVERIFY(storedData().contains(uid));
        }
    }

    // Looks at one push and one pull field by field: the row goes out as XML, its data in a form
    // field beside it, and a pull sends just the uid and the device.
    void pushAndPullCarryTheirFields()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.queueReply(kTablePath, Reply::ok(document(attachmentList({ "b1" }))));
        cloud.setReply(kPullPath, Reply::ok(pulledRow(QStringLiteral("b1"))));
        QVERIFY(attachments({ "a1" }));

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);

        const auto pushes = cloud.requestsTo(kPushPath);
        // The size is checked before first() is called: a failing QCOMPARE leaves the test, so
        // first() never meets an empty list.
        QCOMPARE(pushes.size(), 1);
        const auto &push = pushes.first();
        QCOMPARE(push.method, QByteArray("POST"));
        QCOMPARE(push.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(push.query.queryItemValue(QStringLiteral("TOKEN"), QUrl::FullyDecoded), kToken);
        QCOMPARE(formNames(push), QStringList({ "device", "xml", "attachment" }));
        QCOMPARE(formValue(push, QStringLiteral("device")), kDevice.toUtf8());
        // The stored base64 text, base64-encoded once more.
        QCOMPARE(formValue(push, QStringLiteral("attachment")), QByteArray("ZGF0YS0=a1").toBase64());
        // From here on this local hides the helper function document(), so answers built with it
        // have to be queued further up.
        const SyncFixture::Parsed document = SyncFixture::parse(formValue(push, QStringLiteral("xml")), true);
        QVERIFY2(document.wellFormed, qPrintable(document.error));
        QCOMPARE(document.rootAttributes.value(QStringLiteral("Version")), QStringLiteral("1.1"));
        const auto rows = document.find(QStringLiteral("INSERT_UPDATE"), QStringLiteral("tlattachments"),
                                        QStringLiteral("a1"));
        QCOMPARE(rows.size(), 1);
        // The XML holds only the marker "#file" in place of the data, which is in the form's
        // "attachment" field.
        QCOMPARE(rows.first().value(QStringLiteral("attachment")), QStringLiteral("#file"));

        const auto pulls = cloud.requestsTo(kPullPath);
        QCOMPARE(pulls.size(), 1);
        const auto &pull = pulls.first();
        QCOMPARE(pull.method, QByteArray("POST"));
        QCOMPARE(pull.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(pull.query.queryItemValue(QStringLiteral("TOKEN"), QUrl::FullyDecoded), kToken);
        QCOMPARE(formNames(pull), QStringList({ "uid", "device" }));
        QCOMPARE(formValue(pull, QStringLiteral("uid")), QByteArray("YjE="));
        QCOMPARE(formValue(pull, QStringLiteral("device")), kDevice.toUtf8());
        // The text is stored just as the answer's row held it, with no decoding on the way into
        // the table.
        QCOMPARE(TestDatabase::column(QStringLiteral("select attachment from tlattachments where uid=?"),
                                      { QStringLiteral("b1") }),
                 QStringList({ "Y2xvdWQ=" }));
    }

    void aFullPushSendsEveryAttachmentAndPullsNone()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        // The table answer lists a1 and b1, yet it must have no effect: a full push asks for no
        // table, so a1 is sent although the cloud has it and b1 is not pulled. "l1" has no data to
        // send.
        answerRun(cloud, document(attachmentList({ "a1", "b1" })));
        QVERIFY(attachments({ "a1", "a2", "l1:link" }));
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestFullPushSyncWithCloud();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(run.reports(), QList<int>({ 5, 10, 40, 50, 60, 65, 82, 100 }));
        QVERIFY(cloud.requestsTo(kTablePath).isEmpty());
        QCOMPARE(pushedUids(cloud), QStringList({ "a1", "a2" }));
        QVERIFY(cloud.requestsTo(kPullPath).isEmpty());
    }

    // Two kinds of failure: AttachmentsIncomplete lets the remaining attachments go on, TimedOut
    // and Redirected end the run at the attachment they hit.
    void aFailedExchangeIsReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("failure");
        using C = BWCloudSyncController;
        QTest::newRow("push answered 500") << kPushPath << Reply::withStatus(500) << int(C::AttachmentsIncomplete);
        QTest::newRow("pull answered 503") << kPullPath << Reply::withStatus(503) << int(C::AttachmentsIncomplete);
        QTest::newRow("pull no document") << kPullPath << Reply::ok("<error=unknown uid>")
                                          << int(C::AttachmentsIncomplete);
        // Every further request would meet the same: the run ends there.
        QTest::newRow("push stalled") << kPushPath << Reply::stall() << int(C::TimedOut);
        QTest::newRow("pull redirected") << kPullPath << Reply::redirect(307, "/cloud/elsewhere.php")
                                         << int(C::Redirected);
    }

    // An attachment the service refuses waits for the next run while the
    // others are exchanged; a service that does not answer in time or
    // points elsewhere ends the exchange. The table changes stay applied.
    void aFailedExchangeIsReported()
    {
        QFETCH(QString, path);
        QFETCH(Reply, reply);
        QFETCH(int, failure);
        // A stalled reply never arrives, so the run can end only through this timeout. It is kept
        // short and scaled to the machine's speed.
        CloudEndpoint::setTransferTimeoutMs(TestEnvironment::scaledMs(400));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.queueReply(kTablePath, Reply::ok(document(attachmentList({ "b1", "b2" }))));
        cloud.setReply(kPullPath, Reply::ok(pulledRow(QStringLiteral("b2"))));
        // A queued reply is used once and before the standing one, so only the first request on
        // this path fails: a1 for a push, b1 for a pull.
        cloud.queueReply(path, reply);
        QVERIFY(attachments({ "a1", "a2" }));

        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        cloud.releaseStalled();
        QCOMPARE(run.failures(), QList<int>({ failure }));
        if (failure == BWCloudSyncController::AttachmentsIncomplete) {
            QCOMPARE(pushedUids(cloud), QStringList({ "a1", "a2" }));
            QCOMPARE(pulledUids(cloud), QStringList({ "b1", "b2" }));
            // Four exchanges take 8.75 points each: 73, 82, 91, 100. A failed one moves the
            // progress on like any other, so 100 does not mean success.
            QCOMPARE(run.reports().mid(run.reports().size() - 5), QList<int>({ 65, 73, 82, 91, 100 }));
            // The standing answer holds b2 whichever uid was asked for, so b2 is the one row that
            // is sure to be stored.
            QVERIFY(storedData().contains(QStringLiteral("b2")));
        } else {
            // Pushes go before pulls. A stalled push therefore stops after a1 with no pull sent,
            // while a redirected pull comes after both pushes and keeps b2 from being asked for.
            QCOMPARE(pushedUids(cloud), path == kPushPath ? QStringList({ "a1" }) : QStringList({ "a1", "a2" }));
            QCOMPARE(pulledUids(cloud), path == kPushPath ? QStringList() : QStringList({ "b1" }));
            QVERIFY(!controller.failureText(failure).contains(QLatin1String("Nothing was changed")));
            // The run is over with nothing of it out: an answer is never
            // taken further to the address it names.
            QCOMPARE(CloudServiceDouble::repliesUnderWay(&controller), 0);
            QCOMPARE(cloud.requestsTo(QStringLiteral("/cloud/elsewhere.php")).size(), 0);
        }
        // The run counts as failed and leaves no "last sync" for display, although the record in
        // tlsync was written with the table changes.
        QCOMPARE(run.completed(), 0);
        QVERIFY(!controller.isSyncInProgress());
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        // The table changes themselves went through.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 1);
        QVERIFY(controller.wroteLocalChanges());
    }

    // Rows that cannot be read when their turn to be pushed comes are
    // counted as missed one after the other: a long run of them takes no
    // more stack than one (each report comes from the same depth).
    void unreadableRowsCostNoStack()
    {
        const int rows = 300;
        QStringList uids;
        for (int i = 0; i < rows; ++i)
            uids << QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(attachments(uids));
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);

        BWCloudSyncController controller;
        Recorder run(&controller);
        bool unreadable = false;
        QList<quintptr> depths;
        // The first report of 65 takes the second branch and renames the table; every later report
        // takes the first and notes its stack position. If the rename fails, the flag stays false
        // and the test fails below.
        connect(&controller, &BWCloudSyncController::cloudSyncStatusUpdate, this, [&](int progress) {
            // The frame itself, not a local: AddressSanitizer may keep
            // locals on a stack of its own.
            if (unreadable)
                depths << quintptr(__builtin_frame_address(0));
            // The lists are settled: from now on no row can be read.
            else if (progress == 65)
                unreadable = BWDBHelper::runCommand(QStringLiteral("alter table tlattachments rename to away"));
        });
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd());
        // The table gets its name back before the checks, since a failing check would leave the
        // test with the table still renamed.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("alter table away rename to tlattachments")));
        QVERIFY(unreadable);
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::AttachmentsIncomplete) }));
        QVERIFY(cloud.requestsTo(kPushPath).isEmpty());
        // One report per row, even where the whole number repeats: 35 points over 300 rows are far
        // less than one each. This also guarantees a non-empty list for minmax_element.
        QCOMPARE(depths.size(), rows);
        const auto [lowest, highest] = std::minmax_element(depths.cbegin(), depths.cend());
        // If each row were handled inside the call for the one before, 299 nested steps would have
        // to fit into 512 bytes, less than two bytes each, so such nesting cannot go unnoticed.
        QVERIFY2(*highest - *lowest < 512, qPrintable(QString::number(*highest - *lowest)));
    }
};

TESSALY_TEST_MAIN(TestCloudAttachments)
#include "tst_cloudattachments.moc"
