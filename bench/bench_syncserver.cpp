// The partner sync server on loopback, with a partner app played from a
// thread of its own, while a 5 ms timer on the GUI thread records the
// longest pause of the event loop (what the window would freeze for) and
// /proc/self/status the peak resident memory:
//   (a) a push of 480,000 minimal records, the partner leaving right after
//       "-PUSH SYNC";
//   (b) a push whose attachment list names 499,990 uids, with 10,000
//       attachments on this computer;
//   (c) a push of 250 MiB (25,000 items with 10 KiB notes), once in short
//       lines and once as one long line;
//   (d) "+GET SYNC" 80,000 times at once (1 MiB) on an empty database, the
//       partner reading its replies for ten seconds;
//   (e) "+GET SYNC" 30 times at once on 100,000 items, the partner reading
//       nothing for ten seconds, then the first three replies;
//   (f) a partner's first sync on 100,000 items, and (h) on 480,000;
//   (g) 200 MiB sent by the partner while its push of (a) is written;
//   (i) a full reset (DatabaseReset) while a push of 480,000 items is
//       written, once 100,000 of them are in ("--rows-at-reset N"): the
//       longest pause from the reset on until it is done.
// "--only a|b|...|i" runs one of them; "--postgres" runs d to h on
// PostgreSQL (the cluster of tests/support/pg-cluster.sh, its exports in
// the environment) instead of SQLite.
#include "BWDBHelper.h"
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BenchMemory.h"
#include "DatabaseReset.h"
#include "FL1SyncController.h"
#include "SyncPartnerApprovals.h"
#include "SyncServer.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

const QByteArray kPartner = QByteArrayLiteral("BENCH-PHONE");

QByteArray head()
{
    return "<!DOCTYPE SYNC>\n<SYNC Sender=\"PHONE\" Version=\"1.0\">\n";
}

QByteArray minimalRecords(int count)
{
    QByteArray doc = head() + "<INSERT_UPDATE>\n<tlitemprogress>\n";
    doc.reserve(qsizetype(count) * 24);
    for (int i = 0; i < count; ++i)
        doc += "<RECORD uid=\"r" + QByteArray::number(i) + "\"/>\n";
    return doc + "</tlitemprogress>\n</INSERT_UPDATE>\n</SYNC>\n";
}

// None of the listed uids is held here, and each looks like one that is:
// the same length and the same start as a uid of this computer's
// attachments, so that each is compared in full with the whole list.
QByteArray attachmentList(int count, const QString &like)
{
    const QByteArray stem = like.toUtf8().chopped(std::min<qsizetype>(like.size(), 7));
    QByteArray doc = head() + "<ATTACHMENT_LIST>\n<ATTACHMENT_UID_LIST>\n";
    doc.reserve(qsizetype(count) * (stem.size() + 30));
    for (int i = 0; i < count; ++i)
        doc += "<RECORD uid=\"" + stem + QByteArray::number(i).rightJustified(7, '#') + "\"/>\n";
    return doc + "</ATTACHMENT_UID_LIST>\n</ATTACHMENT_LIST>\n</SYNC>\n";
}

QByteArray namedItems(int count)
{
    QByteArray doc = head() + "<INSERT_UPDATE>\n<tlitems>\n";
    doc.reserve(qsizetype(count) * 48);
    for (int i = 0; i < count; ++i)
        doc += "<RECORD uid=\"pushed" + QByteArray::number(i) + "\" name=\"Pushed " + QByteArray::number(i) + "\"/>\n";
    return doc + "</tlitems>\n</INSERT_UPDATE>\n</SYNC>\n";
}

QByteArray largeNotes(int items, int noteBytes, bool oneLine)
{
    const QByteArray end = oneLine ? QByteArray() : QByteArray("\n");
    QByteArray doc = head() + "<INSERT_UPDATE>" + end + "<tlitems>" + end;
    doc.reserve(qsizetype(items) * (noteBytes + 80));
    const QByteArray note(noteBytes, 'n');
    for (int i = 0; i < items; ++i)
        doc += "<RECORD uid=\"large" + QByteArray::number(i) + "\" name=\"large " + QByteArray::number(i)
            + "\" comment=\"" + note + "\"/>" + end;
    doc += "</tlitems>" + end + "</INSERT_UPDATE>" + end + "</SYNC>";
    // The partner's document lines are joined without their ends: the
    // whole document is then one line.
    return doc + "\n";
}

// The partner app: asks for the changes, pushes the document in 1 MiB
// writes, and either leaves at once or waits for the reply.
struct PartnerRun
{
    std::atomic<qint64> pushStartedMs { -1 };
    std::atomic<qint64> pushSentMs { -1 };
    std::atomic<qint64> repliedMs { -1 };
    std::atomic<bool> failed { false };
};

// Written in 1 MiB pieces, never more than a few MiB ahead of the server.
void writeAll(QTcpSocket &socket, const QByteArray &bytes)
{
    constexpr qsizetype kPiece = 1024 * 1024;
    for (qsizetype at = 0; at < bytes.size() && socket.state() == QAbstractSocket::ConnectedState; at += kPiece) {
        socket.write(bytes.constData() + at, std::min(kPiece, bytes.size() - at));
        while (socket.bytesToWrite() > 4 * kPiece && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForBytesWritten(1000);
    }
}

void playPartner(quint16 port, const QByteArray &document, bool leaveAtOnce, const QElapsedTimer &clock,
                 PartnerRun *run, const QByteArray &afterPush = QByteArray())
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000)) {
        run->failed = true;
        return;
    }
    const auto readUntil = [&socket](const QByteArray &marker) {
        QByteArray got;
        QElapsedTimer waited;
        waited.start();
        while (!got.endsWith(marker) && waited.elapsed() < 600000) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(1000)
                && socket.state() != QAbstractSocket::ConnectedState)
                return false;
            got += socket.readAll();
        }
        return got.endsWith(marker);
    };
    socket.write("+GET SYNC " + kPartner + "\n");
    if (!readUntil("\n-GET SYNC\n")) {
        run->failed = true;
        return;
    }
    run->pushStartedMs = clock.elapsed();
    socket.write("+PUSH SYNC\n");
    writeAll(socket, document);
    socket.write("-PUSH SYNC\n");
    while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForBytesWritten(1000);
    run->pushSentMs = clock.elapsed();
    // Lines that match no command, while the push is written.
    writeAll(socket, afterPush);
    if (leaveAtOnce) {
        socket.abort();
        return;
    }
    if (!readUntil("-REQUEST ATTACHMENTS\n"))
        run->failed = true;
    run->repliedMs = clock.elapsed();
    socket.abort();
}

// The pauses of the event loop from start() on.
class LoopProbe
{
public:
    LoopProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_pauses.append({ now, now - m_last });
            m_last = now;
        });
    }
    void start(const QElapsedTimer &clock)
    {
        m_clock = clock;
        m_last = m_clock.elapsed();
        m_pauses.clear();
        m_timer.start();
    }
    // The longest pause that ended in [from, to).
    qint64 longest(qint64 from, qint64 to) const
    {
        qint64 longest = 0;
        for (const Pause &p : m_pauses) {
            if (p.end >= from && p.end < to)
                longest = std::max(longest, p.length);
        }
        return longest;
    }

private:
    struct Pause
    {
        qint64 end;
        qint64 length;
    };
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QList<Pause> m_pauses;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// One push, timed and probed; true when it ran as intended.
bool measure(SyncServer &server, const QString &name, const QByteArray &document, bool leaveAtOnce,
             const QByteArray &afterPush = QByteArray())
{
    BenchMemory::resetPeak();
    const qint64 residentMb = BenchMemory::statusMb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    PartnerRun run;
    LoopProbe probe;
    probe.start(clock);
    std::unique_ptr<QThread> partner(QThread::create(
        [&] { playPartner(server.serverPort(), document, leaveAtOnce, clock, &run, afterPush); }));
    partner->start();
    bool ok = waitFor([&] { return partner->isFinished(); }, 900000);
    const qint64 partnerDoneMs = clock.elapsed();
    // Until the server has let the connection go and no apply runs for it.
    ok = waitFor([&] {
        return !server.hasActiveConnection() && server.findChildren<FL1SyncController *>().isEmpty();
    }, 900000) && ok;
    const qint64 settledMs = clock.elapsed();
    waitFor([&clock, settledMs] { return clock.elapsed() > settledMs + 200; }, 1000);
    ok = ok && !run.failed;
    // The pause of building the changes for the partner's first sync comes
    // before the push and is told apart.
    QTextStream(stdout) << name << " (" << document.size() / (1024 * 1024) << " MiB): longest pause "
                        << probe.longest(run.pushStartedMs, clock.elapsed()) << " ms (serving the changes before: "
                        << probe.longest(0, run.pushStartedMs) << " ms); push sent in "
                        << run.pushSentMs - run.pushStartedMs << " ms"
                        << (leaveAtOnce ? QStringLiteral(", partner gone at %1 ms").arg(partnerDoneMs)
                                        : QStringLiteral(", replied %1 ms after the push")
                                              .arg(run.repliedMs - run.pushSentMs))
                        << ", all settled at " << settledMs << " ms; peak memory "
                        << BenchMemory::statusMb("VmHWM:") << " MB (" << residentMb << " MB before)"
                        << (ok ? "" : " (FAILED)") << Qt::endl;
    return ok;
}

// A partner that sends its requests at once, reads nothing for a while and
// then reads (and drops) its replies, counting them.
struct Requests
{
    QByteArray lines;
    int holdMs = 0;       // reads nothing this long
    int readMs = 0;       // then reads this long at most
    int wantReplies = 0;  // or until this many replies came
};

struct RequestsRun
{
    std::atomic<int> replies { 0 };
    std::atomic<qint64> firstReplyMs { -1 };
    std::atomic<qint64> bytes { 0 };
    std::atomic<bool> failed { false };
};

void playRequests(quint16 port, const Requests &script, const QElapsedTimer &clock, RequestsRun *run)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000)) {
        run->failed = true;
        return;
    }
    // Held: the socket takes a few KiB and TCP holds the server back.
    socket.setReadBufferSize(16 * 1024);
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
    writeAll(socket, script.lines);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < script.holdMs && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForBytesWritten(100);
    socket.setReadBufferSize(0);
    const QByteArray marker("\n-GET SYNC\n");
    QByteArray tail;
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < script.readMs && run->replies < script.wantReplies) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(200)
            && socket.state() != QAbstractSocket::ConnectedState)
            break;
        const QByteArray got = tail + socket.readAll();
        run->bytes += got.size() - tail.size();
        for (qsizetype at = got.indexOf(marker); at >= 0; at = got.indexOf(marker, at + marker.size())) {
            if (run->replies++ == 0)
                run->firstReplyMs = clock.elapsed();
        }
        tail = got.right(marker.size() - 1);
    }
    socket.abort();
}

bool measureRequests(SyncServer &server, const QString &name, const Requests &script)
{
    BenchMemory::resetPeak();
    const qint64 residentMb = BenchMemory::statusMb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    RequestsRun run;
    LoopProbe probe;
    probe.start(clock);
    std::unique_ptr<QThread> partner(
        QThread::create([&] { playRequests(server.serverPort(), script, clock, &run); }));
    partner->start();
    bool ok = waitFor([&] { return partner->isFinished(); }, 900000);
    ok = waitFor([&] { return !server.hasActiveConnection(); }, 60000) && ok && !run.failed;
    const qint64 settledMs = clock.elapsed();
    QTextStream(stdout) << name << ": longest pause " << probe.longest(0, clock.elapsed()) << " ms; peak memory "
                        << BenchMemory::statusMb("VmHWM:") << " MB (" << residentMb << " MB before); "
                        << run.replies << " replies (" << run.bytes / (1024 * 1024) << " MiB), the first at "
                        << run.firstReplyMs << " ms; all settled at " << settledMs << " ms"
                        << (ok ? "" : " (FAILED)") << Qt::endl;
    return ok;
}

// A fresh database of the backend, filled by the generator.
bool freshDatabase(bool postgres, const BenchDatabaseSpec &spec)
{
    if (postgres) {
        if (!TestDatabase::openFresh(TestDatabase::PostgreSQL)) {
            QTextStream(stderr) << "bench_syncserver: no PostgreSQL database: " << TestDatabase::lastError() << '\n';
            return false;
        }
    } else if (!BenchDatabase::openFreshSQLite()) {
        QTextStream(stderr) << "bench_syncserver: no SQLite database\n";
        return false;
    }
    QElapsedTimer filling;
    filling.start();
    if (!BenchDatabase::fill(spec)) {
        QTextStream(stderr) << "bench_syncserver: could not fill the database\n";
        return false;
    }
    QTextStream(stdout) << (postgres ? "PostgreSQL" : "SQLite") << " database: " << BenchDatabase::summary()
                        << " (filled in " << filling.elapsed() << " ms)" << Qt::endl;
    return true;
}

// The generator's usual database with that many items; none at all for 0.
BenchDatabaseSpec withItems(int items)
{
    BenchDatabaseSpec spec;
    spec.items = items;
    if (items == 0)
        spec.projects = spec.contexts = 0;
    return spec;
}

// A full reset once `rowsAtReset` rows of the push are in; true when the
// reset emptied the tables.
bool measureReset(SyncServer &server, const QByteArray &document, int rowsAtReset)
{
    QElapsedTimer clock;
    clock.start();
    PartnerRun run;
    LoopProbe probe;
    probe.start(clock);
    const qint64 firstId = BWDBHelper::selectValue(QStringLiteral("select max(id) from tlitems")).toLongLong();
    std::unique_ptr<QThread> partner(
        QThread::create([&] { playPartner(server.serverPort(), document, false, clock, &run); }));
    partner->start();
    const auto written = [firstId] {
        return BWDBHelper::selectValue(QStringLiteral("select max(id) from tlitems")).toLongLong() - firstId;
    };
    bool ok = waitFor([&] { return written() >= rowsAtReset; }, 900000);
    const qint64 rows = written();
    const qint64 resetAt = clock.elapsed();
    bool finished = false;
    bool emptied = false;
    DatabaseReset reset(BWDBHelper::masterDatabase());
    QObject::connect(&reset, &DatabaseReset::finished, [&](bool result) {
        finished = true;
        emptied = result;
    });
    ok = waitFor([&] { return finished; }, 900000) && emptied && ok;
    const qint64 doneAt = clock.elapsed();
    waitFor([&] { return partner->isFinished(); }, 60000);
    const qint64 left = BWDBHelper::selectValue(QStringLiteral("select count(*) from tlitems")).toLongLong();
    QTextStream(stdout) << "(i) full reset with " << rows << " rows of the push written: longest pause "
                        << probe.longest(resetAt, doneAt + 1) << " ms, done after " << doneAt - resetAt << " ms; "
                        << left << " items left" << (ok ? "" : " (FAILED)") << Qt::endl;
    return ok && left == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false"));
    if (!environment.isValid()) {
        QTextStream(stderr) << "bench_syncserver: no private environment\n";
        return 1;
    }
    const QStringList args = app.arguments();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString which = only >= 0 && only + 1 < args.size() ? args.at(only + 1) : QString();
    const auto runs = [&which](const char *part) { return which.isEmpty() || which == QLatin1String(part); };
    const bool postgres = args.contains(QStringLiteral("--postgres"));

    SyncServer server;
    if (!server.start(QHostAddress::LocalHost)) {
        QTextStream(stderr) << "bench_syncserver: the server does not listen\n";
        return 1;
    }
    // Opening a fresh database starts the settings afresh: the partner is
    // approved after it.
    const auto useDatabase = [&server] {
        server.setDatabase(BWDBHelper::masterDatabase());
        SyncPartnerApprovals::approve(QString::fromLatin1(kPartner));
    };
    bool ok = true;

    if (runs("a") || runs("b") || runs("c") || runs("g")) {
        // 10,000 items with an attachment each that holds data.
        BenchDatabaseSpec spec;
        spec.projects = 50;
        spec.contexts = 20;
        spec.items = 10000;
        spec.maxLinksPerItem = 0;
        spec.attachmentsPerItem = 1;
        spec.attachmentBytes = 64;
        if (!freshDatabase(postgres, spec))
            return 1;
        useDatabase();
    }
    if (runs("a"))
        ok = measure(server, QStringLiteral("(a) 480,000 records, partner leaves at once"), minimalRecords(480000),
                     true)
            && ok;
    if (runs("b"))
        ok = measure(server, QStringLiteral("(b) attachment list of 499,990 uids, 10,000 attachments here"),
                     attachmentList(499990, BWDBHelper::selectValue(QStringLiteral("select max(uid) from tlattachments"))
                                                .toString()),
                     false)
            && ok;
    if (runs("c")) {
        ok = measure(server, QStringLiteral("(c) 250 MiB in short lines"), largeNotes(25000, 10 * 1024, false),
                     false)
            && ok;
        ok = measure(server, QStringLiteral("(c) 250 MiB as one line"), largeNotes(25000, 10 * 1024, true), false)
            && ok;
    }
    if (runs("g")) {
        QByteArray more;
        more.reserve(200 * 1024 * 1024);
        for (int i = 0; i < 200 * 1024; ++i)
            more += QByteArray(1023, 'x') + '\n';
        ok = measure(server, QStringLiteral("(g) 480,000 records, then 200 MiB more while they are written"),
                     minimalRecords(480000), false, more)
            && ok;
    }
    if (runs("d")) {
        if (!freshDatabase(postgres, withItems(0)))
            return 1;
        useDatabase();
        Requests script;
        script.lines = QByteArray("+GET SYNC " + kPartner + "\n").repeated(1024 * 1024 / (kPartner.size() + 11));
        script.readMs = 10000;
        script.wantReplies = 1 << 30;
        ok = measureRequests(server, QStringLiteral("(d) \"+GET SYNC\" %1 times, empty database")
                                         .arg(script.lines.count('\n')),
                             script)
            && ok;
    }
    if (runs("e") || runs("f")) {
        if (!freshDatabase(postgres, withItems(100000)))
            return 1;
        useDatabase();
    }
    if (runs("e")) {
        Requests script;
        script.lines = QByteArray("+GET SYNC " + kPartner + "\n").repeated(30);
        script.holdMs = 10000;
        script.readMs = 600000;
        script.wantReplies = 3;
        ok = measureRequests(server, QStringLiteral("(e) \"+GET SYNC\" 30 times, 100,000 items"), script) && ok;
    }
    if (runs("f")) {
        Requests script;
        script.lines = "+GET SYNC " + kPartner + "\n";
        script.readMs = 600000;
        script.wantReplies = 1;
        ok = measureRequests(server, QStringLiteral("(f) first sync, 100,000 items"), script) && ok;
    }
    if (runs("h")) {
        if (!freshDatabase(postgres, withItems(480000)))
            return 1;
        useDatabase();
        Requests script;
        script.lines = "+GET SYNC " + kPartner + "\n";
        script.readMs = 600000;
        script.wantReplies = 1;
        ok = measureRequests(server, QStringLiteral("(h) first sync, 480,000 items"), script) && ok;
    }
    if (runs("i")) {
        if (!freshDatabase(postgres, withItems(10000)))
            return 1;
        useDatabase();
        const qsizetype at = args.indexOf(QStringLiteral("--rows-at-reset"));
        const int rows = at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 100000;
        ok = measureReset(server, namedItems(480000), rows) && ok;
    }
    return ok ? 0 : 1;
}
