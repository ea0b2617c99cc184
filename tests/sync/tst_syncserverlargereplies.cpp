#include "BWDBHelper.h"
#include "Clock.h"
#include "FL1SyncController.h"
#include "PartnerAppDouble.h"
#include "SyncFixture.h"
#include "SyncServer.h"
#include "SyncServerFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QFile>

using namespace SyncFixture;
using namespace SyncServerFixture;

namespace {

// Items whose change document (20 MB) takes a while to build.
constexpr int kManyItems = 20000;

// Items in one statement, each with a note of that many bytes.
bool manyItems(int count, int noteBytes)
{
    return BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name, comment) "
                                                 "with recursive n(i) as (select 1 union all select i + 1 from n "
                                                 "where i < ?) select 'many' || i, 'item ' || i, cast(? as text) "
                                                 "from n"),
                                  { count, QString(noteBytes, QLatin1Char('n')) });
}

// This process's resident memory (MiB).
qint64 residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

// Large replies to the partner: change documents and attachments are built
// off the GUI thread, and a partner that does not read holds nothing up.
class TestSyncServerLargeReplies : public ServedCase
{
    Q_OBJECT
private Q_SLOTS:
    // A partner's first sync on a large database: the document and the
    // attachment list are built off the GUI thread, the window goes on
    // meanwhile, and the partner gets the very document the engine builds.
    void largeFirstSync()
    {
        QVERIFY(manyItems(kManyItems, 1000));
        approve(QStringLiteral("P1"));
        QElapsedTimer built;
        built.start();
        const QByteArray expected = changesFor(QStringLiteral("P1"));
        const qint64 buildMs = built.elapsed();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        LoopProbe probe;
        phone.sendLine("+GET SYNC P1");
        QVERIFY(phone.waitUntil("\n-GET SYNC\n", 120000));
        // Built on the GUI thread, the document would hold it for its build,
        // timed above on the same machine at the same load.
        QVERIFY2(probe.longestGap() * 4 < buildMs,
                 qPrintable(probe.describe() + QStringLiteral(", the document takes %1 ms").arg(buildMs)));
        QCOMPARE(phone.takeAll(), expected);
        phone.sendLine("+GET ATTACHMENTS");
        QCOMPARE(phone.takeUntil("-GETNEXT ATTACHMENT\n"),
                 engine(Partner)->getChangedAttachment(QStringLiteral("a1")) + "-GETNEXT ATTACHMENT\n");
    }

    // An attachment of megabytes is built off the GUI thread as well, and
    // the partner gets the very document the engine builds.
    void largeAttachmentLeavesTheLoopRunning()
    {
        // 8 MiB of "Q", made by the database itself: seconds of building
        // on a busy machine.
        const int bytes = 8 * 1024 * 1024;
        const bool server = BWDBHelper::isPostgreSQL(BWDBHelper::masterDatabase());
        QVERIFY(BWDBHelper::runCommand(
            QStringLiteral("insert into tlattachments (uid, itemuid, link, attachment) values ('a3', 'i1', 'c.bin', %1)")
                .arg(server ? QStringLiteral("convert_to(repeat('Q', ?), 'UTF8')")
                            : QStringLiteral("printf('%.*c', ?, 'Q')")),
            { bytes }));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlattachments"), QStringLiteral("uid='a3' and length(attachment)=?"),
                                     { bytes }),
                 1);
        approve(QStringLiteral("P1"));
        QElapsedTimer built;
        built.start();
        const QByteArray expected = engine(Partner)->getChangedAttachment(QStringLiteral("a3"));
        const qint64 buildMs = built.elapsed();
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.sendLine("+GET SYNC P1");
        QVERIFY(!phone.takeUntil("\n-GET SYNC\n").isEmpty());
        LoopProbe probe;
        QByteArray sent;
        qint64 longestGap = 0;
        QString described;
        // Built on the GUI thread, the attachment held it for about its
        // whole build; the double's own reading shares that thread. The
        // pause is read before the double joins the tens of MiB it took.
        for (int i = 0; i < 3 && !sent.contains("uid=\"a3\""); ++i) {
            phone.sendLine("+GET ATTACHMENTS");
            QVERIFY(phone.waitUntil("-GETNEXT ATTACHMENT\n", 60000));
            longestGap = probe.longestGap();
            described = probe.describe();
            sent = phone.takeAll();
        }
        QCOMPARE(sent, expected + "-GETNEXT ATTACHMENT\n");
        QVERIFY2(longestGap * 2 < buildMs,
                 qPrintable(described + QStringLiteral(", the attachment takes %1 ms").arg(buildMs)));
    }

    // A partner that repeats its request and reads nothing: one document is
    // built, and until it has gone out nothing more is read from the
    // partner, so the window goes on and memory holds that one document
    // however many requests wait. Once the partner reads, its requests are
    // answered one after the other.
    void repeatedRequests()
    {
        // A document of a few MiB: more than the sockets between take.
        QVERIFY(manyItems(6000, 1000));
        approve(QStringLiteral("P1"));
        const QByteArray expected = changesFor(QStringLiteral("P1"));
        const qint64 documentMb = expected.size() / (1024 * 1024);
        // The requests, then more than the sockets between take.
        QByteArray burst = QByteArray("+GET SYNC P1\n").repeated(30);
        burst.reserve(burst.size() + 24 * 1024 * 1024);
        for (int i = 0; i < 24 * 1024; ++i)
            burst += QByteArray(1023, 'x') + '\n';
        PartnerAppDouble phone;
        QVERIFY(phone.connectTo(port()));
        phone.holdReplies(true);
        const qint64 residentBefore = residentMb();
        LoopProbe probe;
        phone.send(burst);
        QVERIFY(QTest::qWaitFor([&] { return phone.heldBytes() > 0; }, 120000));
        // The reply is held back: the partner's bytes stay unread, and the
        // window never waits.
        qint64 leastUnsent = phone.unsent();
        qint64 mostResident = residentMb();
        // Watched for a second (an absence check: nothing is read meanwhile).
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 1000) {
            QTest::qWait(20);
            leastUnsent = std::min(leastUnsent, phone.unsent());
            mostResident = std::max(mostResident, residentMb());
        }
        QVERIFY2(leastUnsent > 8 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes unsent").arg(leastUnsent)));
        QVERIFY2(mostResident - residentBefore < 4 * documentMb + 64,
                 qPrintable(QStringLiteral("%1 MiB more, a document is %2 MiB")
                                .arg(mostResident - residentBefore)
                                .arg(documentMb)));
        // A window that waited for the partner to read would stand still
        // for all the time the reply was held back.
        QVERIFY2(probe.longestGap() * 2 < probe.elapsed(), qPrintable(probe.describe()));

        phone.holdReplies(false);
        QByteArray received;
        QVERIFY(QTest::qWaitFor([&] { return (received += phone.takeAll()).size() > expected.size() + 100; },
                                120000));
        // The document with its end marker, then the next one.
        QCOMPARE(received.left(expected.size()), expected);
        QVERIFY(received.mid(expected.size()).startsWith(expected.left(100)));
    }
};

TESSALY_TEST_MAIN(TestSyncServerLargeReplies)
#include "tst_syncserverlargereplies.moc"
