#include "BWCloudSyncController.h"
#include "Clock.h"
#include "CloudEndpoint.h"
#include "CloudSyncRun.h"
#include "FL1SyncController.h"
#include "SpoolFolder.h"
#include "SyncFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WritePassHold.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>

#include <optional>

using namespace CloudSyncRun;
using Reply = CloudServiceDouble::Reply;

// Large pulled tables, written off the GUI thread: the window goes on
// meanwhile, and a quit ends the run without waiting for them.
class TestCloudSyncLargePull : public QObject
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
    }

    void cleanup() { Clock::unpin(); }

    // A large pulled table is written off the GUI thread: the event loop
    // (the window) goes on meanwhile, and its reads see the items as they
    // were or as they are after, never a part of the table.
    void aLargePullLeavesTheLoopRunning()
    {
        QFETCH_GLOBAL(int, backend);
        // About a second of writing on either backend.
        const int rows = backend == TestDatabase::SQLite ? 20000 : 6000;
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.queueReply(kTablePath, Reply::ok(itemsDocument(QStringLiteral("bulk"), rows)));
        QVERIFY(twoLoggedItems());

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longestGap = 0;
        QSet<QString> counts;
        QTimer tick;
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, this, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            counts << TestDatabase::column(QStringLiteral("select count(*) from tlitems")).join(QLatin1Char(','));
        });
        BWCloudSyncController controller;
        Recorder run(&controller);
        controller.requestSyncWithCloud();
        clock.start();
        tick.start();
        QVERIFY(run.waitForEnd(1, 120000));
        const qint64 running = clock.elapsed();
        tick.stop();

        QCOMPARE(run.failures(), QList<int>());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name like 'bulk %'")), rows);
        QVERIFY(counts.contains(QStringLiteral("2")));
        // The document's short transactions show as they are committed.
        for (const QString &count : std::as_const(counts))
            QVERIFY2(count.toInt() >= 2 && count.toInt() <= rows + 2, qPrintable(count));
        QVERIFY2(longestGap * 4 < running,
                 qPrintable(QStringLiteral("longest pause %1 ms of %2 ms").arg(longestGap).arg(running)));
    }

    void quittingDuringARun_data()
    {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("pulled tables being checked") << false;
        QTest::newRow("pulled rows being written") << true;
    }

    // The program quits during a run: the client goes without waiting for
    // the check or the apply, nothing more is sent, nothing is recorded,
    // and every file the run spooled goes.
    void quittingDuringARun()
    {
        QFETCH_GLOBAL(int, backend);
        QFETCH(bool, whileWriting);
        const int rows = backend == TestDatabase::SQLite ? 20000 : 6000;
        CloudServiceDouble cloud;
        logIn(cloud);
        answerRun(cloud);
        cloud.setReply(kTablePath, QStringLiteral("TABLE"), QStringLiteral("tlitems"),
                       Reply::ok(itemsDocument(QStringLiteral("pulled"), rows)));
        // While written, the write pass holds after its first committed
        // records until the client is gone: the quit surely comes then.
        std::optional<WritePassHold> hold;
        if (whileWriting)
            hold.emplace();
        auto controller = std::make_unique<BWCloudSyncController>();
        Recorder run(controller.get());
        qsizetype sentAtQuit = -1;
        bool applyingAtQuit = false;
        int pulledAtQuit = -1;
        const auto quit = [&] {
            sentAtQuit = cloud.requests().size();
            pulledAtQuit = SyncFixture::itemsNamed(QStringLiteral("pulled"));
            controller.reset();
            applyingAtQuit = FL1SyncController::backgroundAppliesRunning() > 0;
        };
        if (!whileWriting) {
            // Every table is in and the check starts right after this
            // report; the quit comes before the check can end.
            connect(controller.get(), &BWCloudSyncController::cloudSyncStatusUpdate, this, [&](int progress) {
                if (progress == 30)
                    QMetaObject::invokeMethod(this, quit, Qt::QueuedConnection);
            });
        }
        controller->requestSyncWithCloud();
        if (whileWriting) {
            QVERIFY(hold->reached());
            quit();
            // The window did not wait for the apply to end.
            QVERIFY(applyingAtQuit);
            hold->letGo();
        }
        QVERIFY(QTest::qWaitFor([&] { return sentAtQuit >= 0; }, 60000));

        QVERIFY(QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 60000));
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(SpoolFolder::path()).entryList({ QStringLiteral("TL_*") }, QDir::Files | QDir::Hidden),
            QStringList(), 30000);
        QCOMPARE(cloud.requests().size(), sentAtQuit);
        QCOMPARE(cloud.requestsTo(kPostPath).size(), whileWriting ? 1 : 0);
        QVERIFY(SyncFixture::itemsNamed(QStringLiteral("pulled")) < rows);
        // Nothing more is written once the client is gone.
        QCOMPARE(SyncFixture::itemsNamed(QStringLiteral("pulled")), pulledAtQuit);
        QCOMPARE(syncRecordLines(), QStringList());
        QVERIFY(!QSettings().contains(QStringLiteral("lastCloudSync")));
        QCOMPARE(run.completed(), 0);
    }
};

TESSALY_TEST_MAIN(TestCloudSyncLargePull)
#include "tst_cloudsynclargepull.moc"
