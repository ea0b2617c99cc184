// A cloud sync run that pulls eight large tables from the cloud double (on
// a thread of its own, so that making the replies is not the program's
// work) into a fresh SQLite database: the peak resident memory of the
// process against what it held before the run, and the longest time the
// GUI thread's event loop went without turning (a 5 ms timer) while the
// run went on. Each reply is a document of new items with 256 KiB notes,
// just under the document cap. "--cap-mib N" sets the cap (and so each
// table's size; 256 by default), "--tables N" how many tables are large.
// "--values" makes each large table two items whose notes are values of
// about 120 MB as the document carries them (base64 of 90 MB of text).
#include "BenchEnvironment.h"
#include "BenchDatabase.h"
#include "BenchMemory.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudServiceDouble.h"
#include "SyncTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace {

const QString kToken = QStringLiteral("bench-token-0123456789");

QByteArray base64(const QByteArray &text)
{
    return text.toBase64();
}

// A document of `bytes` at most: new items of table number `table`, each
// with a note of 256 KiB; or (largeValues) two items with notes of 90 MB,
// 120 MB in base64.
CloudServiceDouble::Reply largeTable(int table, qint64 bytes, bool largeValues)
{
    const QByteArray prefix = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SYNC Version=\"1.1\"><INSERT_UPDATE><tlitems>\n";
    const QByteArray suffix = "</tlitems></INSERT_UPDATE></SYNC>\n";
    const QByteArray name = base64("Pulled item");
    const auto head = [table, name](qint64 i) {
        const QByteArray uid = "bench-" + QByteArray::number(table) + '-' + QByteArray::number(i).rightJustified(9, '0');
        return "<RECORD uid=\"" + base64(uid) + "\" name=\"" + name + "\" comment=\"";
    };
    const QByteArray tail = "\"/>\n";
    if (!largeValues) {
        const QByteArray note = base64(QByteArray(256 * 1024, 'n'));
        auto record = [head, note, tail](qint64 i) { return head(i) + note + tail; };
        const qint64 count = (bytes - prefix.size() - suffix.size()) / record(0).size();
        return CloudServiceDouble::Reply::stream(prefix, record, count, suffix);
    }
    // The two records are made a piece of 64 KiB at a time, so that the
    // double never holds a value: "bm5u" is "nnn" in base64. Line ends
    // after them fill the last piece.
    constexpr qint64 kPiece = 64 * 1024;
    constexpr qint64 kNote = 90 * 1000 * 1000 / 3 * 4;
    const QList<QByteArray> heads { head(0), head(1) };
    const qint64 record0 = heads[0].size() + kNote + tail.size();
    const qint64 records = record0 + heads[1].size() + kNote + tail.size();
    const qint64 count = (records + kPiece - 1) / kPiece;
    const QByteArray pattern = QByteArray("bm5u").repeated(kPiece / 4 + 1);
    auto piece = [heads, tail, pattern, record0, records](qint64 i) {
        QByteArray out;
        out.reserve(kPiece);
        qint64 at = i * kPiece;
        const qint64 end = at + kPiece;
        while (at < end) {
            if (at >= records) {
                out += QByteArray(end - at, '\n');
                break;
            }
            const qint64 inRecord = at < record0 ? at : at - record0;
            const qint64 recordEnd = at < record0 ? record0 : records;
            const QByteArray &h = heads[at < record0 ? 0 : 1];
            // The head, the note or the tail, as far as this piece goes.
            qint64 n = 0;
            if (inRecord < h.size()) {
                n = std::min(h.size() - inRecord, end - at);
                out += h.mid(inRecord, n);
            } else if (inRecord < h.size() + kNote) {
                const qint64 inNote = inRecord - h.size();
                n = std::min(kNote - inNote, end - at);
                out += pattern.mid(inNote % 4, n);
            } else {
                n = std::min(recordEnd - at, end - at);
                out += tail.mid(inRecord - h.size() - kNote, n);
            }
            at += n;
        }
        return out;
    };
    return CloudServiceDouble::Reply::stream(prefix, piece, count, suffix);
}

} // namespace

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    const int capMib = option(QStringLiteral("--cap-mib"), 256);
    const int largeTables = qBound(0, option(QStringLiteral("--tables"), 8), 8);
    const bool largeValues = args.contains(QStringLiteral("--values"));
    const qint64 cap = qint64(capMib) * 1024 * 1024;
    QTextStream out(stdout);

    if (!environment.isValid() || !BenchDatabase::openFreshSQLite()) {
        QTextStream(stderr) << "bench_cloudpull: no database\n";
        return 1;
    }

    // The service on a thread of its own.
    QThread serviceThread;
    QObject onServiceThread;
    onServiceThread.moveToThread(&serviceThread);
    serviceThread.start();
    CloudServiceDouble *cloud = nullptr;
    QMetaObject::invokeMethod(
        &onServiceThread,
        [&] {
            using Reply = CloudServiceDouble::Reply;
            cloud = new CloudServiceDouble;
            cloud->setReply(QStringLiteral("/cloud/gettokenconfirmation.php"), Reply::ok("<success>"));
            cloud->setReply(QStringLiteral("/cloud/postupdatelist.php"), Reply::ok("<success>"));
            cloud->setReply(QStringLiteral("/cloud/getupdatelist.php"),
                            Reply::ok("<?xml version=\"1.0\"?><SYNC Version=\"1.1\"></SYNC>"));
            for (int i = 0; i < largeTables; ++i)
                cloud->setReply(QStringLiteral("/cloud/getupdatelist.php"), QStringLiteral("TABLE"),
                                SyncTables::names().at(i), largeTable(i, cap - 1024, largeValues));
        },
        Qt::BlockingQueuedConnection);

    QSettings settings;
    settings.setValue(CloudEndpoint::settingsKey(), cloud->baseUrl().toString());
    settings.setValue(QStringLiteral("UUID"), QStringLiteral("{bench-device-0001}"));
    settings.setValue(CloudAccount::emailKey(), QStringLiteral("bench@example.org"));
    settings.setValue(QStringLiteral("syncMaxDocumentBytes"), cap);
    settings.sync();
    CloudAccount::setToken(kToken, CloudEndpoint::serviceInForce());

    BWCloudSyncController controller;
    QEventLoop loop;
    QObject::connect(&controller, &BWCloudSyncController::cloudSyncCompleted, &loop, &QEventLoop::quit);
    QObject::connect(&controller, &BWCloudSyncController::cloudSyncFailed, &loop, [&](int code) {
        out << "run failed with code " << code << ": " << controller.failureText(code) << "\n";
        loop.quit();
    });
    QElapsedTimer clock;
    QList<QPair<int, qint64>> steps; // progress, ms since the start
    QObject::connect(&controller, &BWCloudSyncController::cloudSyncStatusUpdate, &loop,
                     [&](int progress) { steps.append({ progress, clock.elapsed() }); });

    qint64 lastTick = 0;
    qint64 longestGap = 0;
    int gapAtProgress = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            gapAtProgress = controller.syncProgress();
        }
        lastTick = now;
    });

    const qint64 ownMb = BenchMemory::statusMb("VmHWM:");
    const qint64 residentMb = BenchMemory::statusMb("VmRSS:");
    BenchMemory::resetPeak();
    clock.start();
    tick.start();
    controller.requestSyncWithCloud();
    loop.exec();
    tick.stop();
    const qint64 took = clock.elapsed();
    const qint64 peakMb = BenchMemory::statusMb("VmHWM:");

    out << "bench_cloudpull: " << largeTables << " table(s) of " << capMib << " MiB (cap " << capMib
        << " MiB), " << (largeValues ? "two items with 120 MB notes (base64) each" : "items with 256 KiB notes")
        << ", SQLite\n";
    out << "  run: " << took << " ms; progress at ms:";
    for (const auto &[progress, at] : std::as_const(steps)) {
        if (progress == 30 || progress == 40 || progress == 50 || progress == 60 || progress == 65)
            out << " " << progress << "@" << at;
    }
    out << "\n";
    out << "  memory: " << residentMb << " MB resident before the run (peak so far " << ownMb
        << " MB), peak during the run " << peakMb << " MB; aim under " << (2 * cap) / (1024 * 1024)
        << " MB + the program's own size\n";
    out << "  longest event-loop gap: " << longestGap << " ms (at progress " << gapAtProgress << "); aim 200 ms\n";
    out << "  items written: ";
    out.flush();
    QSqlQuery count(BWDBHelper::masterDatabase());
    count.exec(QStringLiteral("select count(*) from tlitems where uid like 'bench-%'"));
    out << (count.next() ? count.value(0).toLongLong() : -1) << "\n";

    QMetaObject::invokeMethod(&onServiceThread, [&] { delete cloud; }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
    return 0;
}
