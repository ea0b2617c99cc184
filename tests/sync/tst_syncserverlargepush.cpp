#include "BWDBHelper.h"
#include "Clock.h"
#include "DBHandler.h"
#include "DatabaseReset.h"
#include "FL1SyncController.h"
#include "PartnerAppDouble.h"
#include "SyncFixture.h"
#include "SyncServer.h"
#include "SyncServerFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestMain.h"
#include "WritePassHold.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>

#include <sys/socket.h>

using namespace SyncFixture;
using namespace SyncServerFixture;

namespace {

// Rows of a push that a WritePassHold holds after its first records.
constexpr int kHeldRows = 2000;
constexpr int kHeldRecords = 500;

// The server's connections take no more than about this much before the
// server reads it (the system doubles it for its own book-keeping).
bool limitReceiveBuffers(SyncServer &server, int bytes)
{
    return ::setsockopt(int(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

// The partner's unsent bytes stopped moving: nothing took any for half a
// second.
bool cameToRest(const PartnerAppDouble &phone)
{
    qint64 last = -1;
    QElapsedTimer unchanged;
    return QTest::qWaitFor(
        [&] {
            const qint64 now = phone.unsent();
            if (now != last || !unchanged.isValid()) {
                last = now;
                unchanged.start();
            }
            return unchanged.elapsed() >= 500;
        },
        TestEnvironment::scaledMs(60000));
}

// An approved partner's exchange up to its pushed document.
bool startPush(PartnerAppDouble &phone, const QByteArray &pushed)
{
    phone.sendLine("+GET SYNC P1");
    if (phone.takeUntil("\n-GET SYNC\n").isEmpty())
        return false;
    phone.sendLine("+PUSH SYNC");
    phone.send(pushed);
    phone.sendLine("-PUSH SYNC");
    return true;
}

} // namespace

// Pushed documents while the partner server writes them: the window goes
// on, the partner's further bytes wait, and a reset or the partner leaving
// ends the push without waiting for it.
class TestSyncServerLargePush : public ServedCase
{
    Q_OBJECT
private Q_SLOTS:
    // A large pushed document is received and written without holding the
    // window: the event loop goes on, the window reads and writes the
    // database meanwhile, and lines the partner sends in the meantime are
    // answered after the document's own reply.
    void largePushLeavesTheLoopRunning()
    {
        QFETCH_GLOBAL(int, backend);
        // Several seconds of writing on either backend.
        const int rows = backend == TestDatabase::SQLite ? 120000 : 30000;
        approve(QStringLiteral("P1"));
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.send(bulkItems(rows, 200));

        // The window reads its lists meanwhile and sees the document's
        // short transactions as they are committed, never finds the
        // database locked, and writes a row now and then.
        int reads = 0;
        int writes = 0;
        QStringList refusedWrites;
        QSet<int> counts;
        LoopProbe probe;
        probe.onTick([&] {
            ++reads;
            // All items, as a list reads them (SQLite counts them on an
            // index): "i1", the rows written meanwhile and the bulk ones.
            const QStringList all = TestDatabase::column(QStringLiteral("select count(*) from tlitems"));
            counts << (all.size() == 1 ? all.first().toInt() - 1 - writes : -1);
            if (probe.ticks() % 40 == 0) {
                const QString uid = QStringLiteral("window%1").arg(++writes);
                if (!BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name) values (?, ?)"),
                                            { uid, QStringLiteral("written meanwhile") }))
                    refusedWrites << uid;
            }
        });
        phone.send("-PUSH SYNC\n+GET ATTACHMENTS\n");
        const QByteArray replies = phone.takeUntil("-GETNEXT ATTACHMENT\n", 300000);
        const qint64 applying = probe.elapsed();
        // Read now: the checks below hold the event loop themselves.
        const qint64 longestGap = probe.longestGap();
        const QString described = probe.describe();
        probe.onTick(nullptr);
        QVERIFY(replies.startsWith("-REQUEST ATTACHMENTS\n<"));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name like 'bulk %'")), rows);
        QVERIFY2(applying > 2000, qPrintable(QStringLiteral("applied in %1 ms").arg(applying)));
        QVERIFY(reads > 10);
        // The document's short transactions show as they are committed.
        for (const int count : std::as_const(counts))
            QVERIFY2(count >= 0 && count <= rows, qPrintable(QString::number(count)));
        QVERIFY(writes > 0);
        QVERIFY2(refusedWrites.isEmpty(), qPrintable(refusedWrites.join(QLatin1Char(' '))));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name='written meanwhile'")), writes);
        // Held to the run's own length: a busy machine stretches both.
        QVERIFY2(longestGap * 4 < applying, qPrintable(described));
    }

    // While a pushed document is written, nothing more is read from the
    // partner: what it sends meanwhile waits in the sockets, not here.
    void bytesWaitWhileApplying()
    {
        // What the sockets between take is known: on loopback the system
        // lets a receive buffer grow to tens of MiB, as much as the partner
        // sends here.
        QVERIFY(limitReceiveBuffers(*m_server, 256 * 1024));
        approve(QStringLiteral("P1"));
        // The write pass holds after its first records until the partner's
        // further bytes have come to rest.
        WritePassHold hold(kHeldRecords);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        phone.sendLine("+PUSH SYNC");
        phone.send(bulkItems(kHeldRows, 200));
        phone.sendLine("-PUSH SYNC");
        QVERIFY(hold.reached());
        QVERIFY(m_server->isApplyingPush());
        QByteArray more;
        more.reserve(24 * 1024 * 1024);
        for (int i = 0; i < 24 * 1024; ++i)
            more += QByteArray(1023, 'x') + '\n';
        phone.send(more);
        QVERIFY(cameToRest(phone));
        const qint64 unsent = phone.unsent();
        QVERIFY(hold.holding());
        QVERIFY(m_server->isApplyingPush());
        QVERIFY2(unsent > 8 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes unsent").arg(unsent)));
        // Then they are read, and the exchange goes on.
        hold.letGo();
        QCOMPARE(phone.takeUntil("-REQUEST ATTACHMENTS\n", 120000), QByteArray("-REQUEST ATTACHMENTS\n"));
        QVERIFY(QTest::qWaitFor([&] { return phone.unsent() == 0; }, 60000));
        phone.sendLine("+GET ATTACHMENTS");
        QVERIFY(!phone.takeUntil("-GETNEXT ATTACHMENT\n").isEmpty());
    }

    // A reset while the partner's push is written: the window does not wait
    // for it, and the push is not recorded (what it committed stays, as
    // after a crash).
    void withdrawalDuringApply()
    {
        approve(QStringLiteral("P1"));
        // The write pass holds after its first records until the reset is
        // done: a window that waited for the push would wait for the hold.
        WritePassHold hold(kHeldRecords);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        QVERIFY(startPush(phone, bulkItems(kHeldRows, 200)));
        QVERIFY(hold.reached());
        QVERIFY(m_server->isApplyingPush());

        QVERIFY(DBHandler().resetSyncWithPartner(BWDBHelper::masterDatabase(), QStringLiteral("P1"), nullptr));
        QVERIFY(!m_server->hasActiveConnection());
        QVERIFY(phone.waitForClosed());
        // The window did not wait for the push.
        QVERIFY(hold.holding());
        hold.letGo();
        QVERIFY(QTest::qWaitFor([this] { return m_server->findChildren<FL1SyncController *>().isEmpty(); }, 120000));
        QCOMPARE(phone.takeAll(), QByteArray());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P1'")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("name like 'bulk %'")), kHeldRecords);
        QCOMPARE(danglingReferences(), QStringList());
    }

    // A full reset while a push that deleted a row is written: the window
    // does not wait for the cancelled push, the tables are emptied once it
    // has ended, and nothing the push wrote or undoes comes back into them.
    void fullResetDuringApply()
    {
        approve(QStringLiteral("P1"));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name) values (?, ?)"),
                                       { QStringLiteral("old"), QStringLiteral("Deleted by the phone") }));
        WritePassHold hold(kHeldRecords);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        QByteArray pushed = bulkItems(kHeldRows, 200);
        pushed.replace("<INSERT_UPDATE>", "<DELETE>\n<tlitems>\n<RECORD uid=\"old\"/>\n</tlitems>\n</DELETE>\n<INSERT_UPDATE>");
        QVERIFY(startPush(phone, pushed));
        QVERIFY(hold.reached());
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("uid='old'")), 0);
        QVERIFY(m_server->isApplyingPush());

        DatabaseReset reset(BWDBHelper::masterDatabase());
        QSignalSpy finished(&reset, &DatabaseReset::finished);
        // Ended at once; the push's apply ends in the background.
        QVERIFY(!m_server->hasActiveConnection());
        QVERIFY(FL1SyncController::backgroundAppliesRunning() > 0);
        QVERIFY(phone.waitForClosed());
        // The window did not wait for the push, and the tables are not
        // emptied while it may still write.
        QVERIFY(hold.holding());
        QCOMPARE(finished.count(), 0);
        hold.letGo();
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(FL1SyncController::backgroundAppliesRunning(), 0);
        QVERIFY(QTest::qWaitFor([this] { return m_server->findChildren<FL1SyncController *>().isEmpty(); }, 120000));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems"), QStringLiteral("1=1")), 0);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("1=1")), 0);
    }

    // A partner that pushes a document and leaves while it is written: the
    // server lets it go at once, without waiting for the push, which is
    // cancelled and not recorded.
    void partnerLeavingDuringApply()
    {
        approve(QStringLiteral("P1"));
        WritePassHold hold(kHeldRecords);
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        QVERIFY(startPush(phone, bulkItems(kHeldRows, 200)));
        QVERIFY(hold.reached());
        QVERIFY(m_server->isApplyingPush());
        phone.abort();
        QVERIFY(QTest::qWaitFor([this] { return !m_server->hasActiveConnection(); }, 5000));
        QVERIFY(hold.holding());
        QVERIFY(FL1SyncController::backgroundAppliesRunning() > 0);
        hold.letGo();
        QVERIFY(QTest::qWaitFor([this] { return m_server->findChildren<FL1SyncController *>().isEmpty(); }, 120000));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync"), QStringLiteral("syncpartner='P1'")), 0);
    }
};

TESSALY_TEST_MAIN(TestSyncServerLargePush)
#include "tst_syncserverlargepush.moc"
