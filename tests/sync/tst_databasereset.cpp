#include "ActionModel.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "CloudEndpoint.h"
#include "CloudSyncRun.h"
#include "DatabaseReset.h"
#include "FL1SyncController.h"
#include "HeldWriteQueue.h"
#include "ItemColumn.h"
#include "ProjectColumn.h"
#include "QtPoolHold.h"
#include "SyncActivity.h"
#include "SyncFixture.h"
#include "SyncPartnerApprovals.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"
#include "WritePassHold.h"

#include <QSettings>

#include <optional>
#include <QSignalSpy>

using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;

namespace {

const QString kFixedLists = QStringLiteral("GLOBAL COMPLETED,GLOBAL DELETED,GLOBAL INBOX");

// The moments of a cloud run a reset can meet: a progress the run reports,
// or (0) its pulled rows being written.
constexpr int kWriting = 0;

QString projectUids()
{
    return TestDatabase::column(QStringLiteral("select uid from tlprojects order by uid")).join(QLatin1Char(','));
}

// Rows left in every table but the projects'.
int rowsLeft()
{
    int rows = 0;
    for (const char *table : { "tlitems", "tlcontexts", "tlitemcontext", "tlprojectcontext", "tlattachments",
                               "tlitempredecessors", "tlitemprogress", "tlreminders", "tlsync", "tlsynclog" })
        rows += TestDatabase::count(QLatin1String(table));
    return rows;
}

} // namespace

// A full reset as the window runs it, while a cloud run goes on: the run
// is ended and its apply waited for through the event loop before the
// tables are emptied, so that nothing it pulled comes back into them and
// no sync is recorded.
class TestDatabaseReset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendData(); }

    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        CloudEndpoint::setTransferTimeoutMs(0);
    }

    void resetDuringACloudRun_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("token confirmed") << 10;
        QTest::newRow("tables pulled") << 30;
        QTest::newRow("changes about to be posted") << 40;
        QTest::newRow("post answered") << 50;
        QTest::newRow("pulled rows being written") << kWriting;
        QTest::newRow("pulled rows written") << 60;
    }

    void resetDuringACloudRun()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(int, moment);
        // Written in a few short transactions.
        const int items = backend == TestDatabase::SQLite ? 8000 : 3000;
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"),
                       Reply::ok(itemsDocument(QStringLiteral("pulled"), items)));
        // An attachment the cloud holds keeps the run going after the
        // rows are written.
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlattachments"),
                       Reply::ok(document(attachmentList({ QStringLiteral("att1") }))));
        cloud.setReply(kPullPath, Reply::stall());
        QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "mine" }, { "name", "Local item" } }));
        QVERIFY(SyncFixture::logged(QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("mine"),
                                    SyncFixture::at(3, 1, 10)));
        SyncPartnerApprovals::approve(QStringLiteral("phone"));

        // While written, the write pass holds after its first committed
        // records until the reset has begun: the reset surely meets it.
        std::optional<WritePassHold> hold;
        if (moment == kWriting)
            hold.emplace();
        BWCloudSyncController controller;
        Recorder run(&controller);
        std::unique_ptr<DatabaseReset> reset;
        int writtenAtReset = -1;
        bool appliesAtReset = false;
        const auto startReset = [&] {
            if (reset)
                return;
            writtenAtReset = SyncFixture::itemsNamed(QStringLiteral("pulled"));
            reset = std::make_unique<DatabaseReset>(BWDBHelper::masterDatabase());
            appliesAtReset = FL1SyncController::backgroundAppliesRunning() > 0;
            // No sync starts while the reset runs.
            QVERIFY(SyncActivity::isHeld());
            controller.requestSyncWithCloud();
        };
        connect(&controller, &BWCloudSyncController::cloudSyncStatusUpdate, this, [&](int progress) {
            if (progress == moment)
                startReset();
        });
        controller.requestSyncWithCloud();
        if (moment == kWriting) {
            QVERIFY(hold->reached());
            startReset();
            QVERIFY2(writtenAtReset > 0 && writtenAtReset < items, qPrintable(QString::number(writtenAtReset)));
            // The window did not wait for the apply to end.
            QVERIFY(appliesAtReset);
            hold->letGo();
        }
        QVERIFY(QTest::qWaitFor([&] { return reset != nullptr; }, 60000));
        QSignalSpy finished(reset.get(), &DatabaseReset::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!SyncActivity::isHeld());

        // The run was stopped, the sync asked for meanwhile never started,
        // and nothing of the run came back or was recorded.
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.failures(), QList<int>({ int(BWCloudSyncController::Stopped),
                                              int(BWCloudSyncController::Stopped) }));
        QCOMPARE(run.started(), 1);
        QCOMPARE(run.completed(), 0);
        QVERIFY(!controller.isSyncInProgress());
        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 60000));
        QCOMPARE(projectUids(), kFixedLists);
        QCOMPARE(rowsLeft(), 0);
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QCOMPARE(SyncPartnerApprovals::approved(), QStringList());
        if (moment != kWriting && moment < 40)
            QVERIFY(cloud.requestsTo(kPostPath).isEmpty());
        QVERIFY(cloud.requestsTo(kPullPath).size() <= 1);
    }

    // Changes the window queued before the reset are written first and go
    // with everything else: the reset does not begin to empty the tables
    // while they wait, and nothing of them (a row, a sync-log row that the
    // next sync would send) is left after it.
    void resetWritesTheWindowsQueueFirst()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY(SyncFixture::row(QStringLiteral("tlprojects"), { { "uid", "P" }, { "name", "Project" } }));
        HeldWriteQueue queue;
        queue.hold(BWDBHelper::masterDatabase());
        ActionModel project(BWDBHelper::masterDatabase(), QStringLiteral("P"), ActionModelListMode, QString(),
                            QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 4, 0);
        // A task and its subtask as the window adds them while its queue
        // writes (on SQLite; the server's writes never wait in it), and an
        // Inbox item written in the queue.
        if (backend == TestDatabase::SQLite) {
            QVERIFY(project.addAtOnce([&] {
                const QString task =
                    project.appendRowAsSibling(0, QModelIndex(), 1, QStringLiteral("task"), QString());
                return !task.isEmpty() && project.appendRowAsChild(0, project.indexForUID(task));
            }));
            QCOMPARE(project.rowCount(), 1);
        }
        WindowWriteQueue::post(
            BWDBHelper::masterDatabase(), QStringLiteral("queued"),
            [](QSqlDatabase &db) {
                return BWDBHelper::runWithSyncLog(
                    db, QStringLiteral("insert into tlitems (uid, name, tlprojects_uid) values (?, ?, ?)"),
                    { QStringLiteral("queued"), QStringLiteral("Queued item"), ProjectTreeUid::Inbox },
                    QStringLiteral("INSERT"), QStringLiteral("tlitems"), QStringLiteral("queued"));
            },
            nullptr, nullptr);

        DatabaseReset reset(BWDBHelper::masterDatabase());
        QSignalSpy saving(&reset, &DatabaseReset::savingChanges);
        QSignalSpy emptying(&reset, &DatabaseReset::emptying);
        QSignalSpy finished(&reset, &DatabaseReset::finished);
        QVERIFY(saving.wait(10000));
        // An absence check: nothing tells when a reset that did not wait
        // for the held write would have begun to empty the tables.
        QTest::qWait(200);
        QCOMPARE(emptying.count(), 0);
        QVERIFY(SyncActivity::isHeld());
        queue.release();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(emptying.count(), 1);
        QVERIFY(WindowWriteQueue::isIdle());
        QCOMPARE(projectUids(), kFixedLists);
        QCOMPARE(rowsLeft(), 0);
    }

    // The tables are emptied on the program's own pool for sync work: Qt's
    // pool, which the window waits for as it paints, may be wholly busy.
    void resetLeavesQtsPoolAlone()
    {
        QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "mine" }, { "name", "Local item" } }));
        QtPoolHold qtPool;
        QVERIFY(qtPool.isHolding());
        DatabaseReset reset(BWDBHelper::masterDatabase());
        QSignalSpy finished(&reset, &DatabaseReset::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(rowsLeft(), 0);
    }

    // Once the reset is done syncs run again, and a full push asked for
    // during it follows.
    void syncsRunAgainAfterTheReset()
    {
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        QVERIFY(SyncFixture::row(QStringLiteral("tlitems"), { { "uid", "mine" }, { "name", "Local item" } }));
        BWCloudSyncController controller;
        Recorder run(&controller);
        DatabaseReset reset(BWDBHelper::masterDatabase());
        controller.requestFullPushSyncWithCloud();
        QCOMPARE(run.started(), 0);
        QSignalSpy finished(&reset, &DatabaseReset::finished);
        QVERIFY(finished.wait(60000));
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.completed(), 1);
        QCOMPARE(run.reports(), fullPushReports());
        controller.requestSyncWithCloud();
        QVERIFY(run.waitForEnd(2));
        QCOMPARE(run.completed(), 2);
        QCOMPARE(run.failures(), QList<int>());
    }
};

TESSALY_TEST_MAIN(TestDatabaseReset)
#include "tst_databasereset.moc"
