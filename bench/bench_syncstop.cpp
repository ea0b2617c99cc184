// Ending a cloud run without holding the window. The cloud double runs on
// a thread of its own (making the replies is not the program's work), the
// database is a fresh SQLite file, and a 5 ms timer on the GUI thread
// records the pauses of the event loop:
//   (reset) a full reset (DatabaseReset) some seconds into the apply of a
//       pull of many small items ("--items N", 250,000 by default;
//       "--reset-after-ms N", 4,200 by default): the longest pause from
//       the reset on until it is done, how long it took, and what it left;
//   (quit) the cloud client destroyed, as when the program quits, while a
//       run of eight pulls at the cap ("--cap-mib N", 256 by default) reads
//       the pulled tables back before the post, and again while it writes
//       them: how long the destructor held the GUI thread, the longest
//       pause in the second after, and how long until every spooled file
//       was gone and every background apply had ended.
// "--only reset|quit" runs one of them.
#include "BenchDatabase.h"
#include "BenchEnvironment.h"
#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BackgroundPools.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudServiceDouble.h"
#include "DatabaseReset.h"
#include "FL1SyncController.h"
#include "SpoolFolder.h"
#include "SyncTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

using Reply = CloudServiceDouble::Reply;

const QByteArray kPrefix = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SYNC Version=\"1.1\"><INSERT_UPDATE><tlitems>\n";
const QByteArray kSuffix = "</tlitems></INSERT_UPDATE></SYNC>\n";

// `count` new items of table number `table`, each with a note of that size.
Reply items(int table, qint64 count, int noteBytes)
{
    const QByteArray note = QByteArray(noteBytes, 'n').toBase64();
    const QByteArray name = QByteArray("Pulled item").toBase64();
    return Reply::stream(kPrefix,
                         [table, note, name](qint64 i) {
                             const QByteArray uid = "stop-" + QByteArray::number(table) + '-'
                                 + QByteArray::number(i).rightJustified(9, '0');
                             return "<RECORD uid=\"" + uid.toBase64() + "\" name=\"" + name + "\" comment=\"" + note
                                 + "\"/>\n";
                         },
                         count, kSuffix);
}

// As many items with 256 KiB notes as fit in `bytes`.
Reply itemsUpTo(int table, qint64 bytes)
{
    const qint64 record = 256 * 1024 * 4 / 3 + 120;
    return items(table, (bytes - kPrefix.size() - kSuffix.size()) / record, 256 * 1024);
}

// The pauses of the event loop.
class LoopProbe
{
public:
    explicit LoopProbe(const QElapsedTimer &clock)
        : m_clock(clock)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_pauses.append({ now, now - m_last });
            m_last = now;
        });
        m_last = m_clock.elapsed();
        m_timer.start();
    }
    // The longest pause that ended in [from, to).
    qint64 longest(qint64 from, qint64 to) const
    {
        qint64 longest = 0;
        for (const auto &[end, length] : m_pauses) {
            if (end >= from && end < to)
                longest = std::max(longest, length);
        }
        return longest;
    }

private:
    const QElapsedTimer &m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    QList<QPair<qint64, qint64>> m_pauses;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

qint64 count(const QString &table)
{
    return BWDBHelper::selectValue(QStringLiteral("select count(*) from ") + table).toLongLong();
}

int spooledFiles()
{
    return int(QDir(SpoolFolder::path()).entryList({ QStringLiteral("TL_*") }, QDir::Files).size());
}

// The service on a thread of its own, answering every table with an empty
// document unless told otherwise.
class Service
{
public:
    Service()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        onThread([this] {
            m_cloud = new CloudServiceDouble;
            m_cloud->setReply(QStringLiteral("/cloud/gettokenconfirmation.php"), Reply::ok("<success>"));
            m_cloud->setReply(QStringLiteral("/cloud/postupdatelist.php"), Reply::ok("<success>"));
            m_cloud->setReply(QStringLiteral("/cloud/getupdatelist.php"),
                              Reply::ok("<?xml version=\"1.0\"?><SYNC Version=\"1.1\"></SYNC>"));
        });
        QSettings settings;
        settings.setValue(CloudEndpoint::settingsKey(), m_cloud->baseUrl().toString());
        settings.setValue(QStringLiteral("UUID"), QStringLiteral("{bench-device-0001}"));
        settings.setValue(CloudAccount::emailKey(), QStringLiteral("bench@example.org"));
        settings.sync();
        CloudAccount::setToken(QStringLiteral("bench-token-0123456789"), CloudEndpoint::serviceInForce());
    }
    ~Service()
    {
        onThread([this] { delete m_cloud; });
        m_thread.quit();
        m_thread.wait();
    }
    void answerTable(int table, const Reply &reply)
    {
        onThread([this, table, reply] {
            m_cloud->setReply(QStringLiteral("/cloud/getupdatelist.php"), QStringLiteral("TABLE"),
                              SyncTables::names().at(table), reply);
        });
    }

private:
    void onThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    CloudServiceDouble *m_cloud = nullptr;
};

bool measureReset(qint64 itemCount, int resetAfterMs)
{
    QTextStream out(stdout);
    Service service;
    service.answerTable(SyncTables::names().indexOf(QStringLiteral("tlitems")), items(2, itemCount, 40));
    BWCloudSyncController controller;
    QElapsedTimer clock;
    clock.start();
    LoopProbe probe(clock);
    qint64 applyAt = -1;
    QObject::connect(&controller, &BWCloudSyncController::cloudSyncStatusUpdate, [&](int progress) {
        if (progress == 50)
            applyAt = clock.elapsed();
    });
    controller.requestSyncWithCloud();
    if (!waitFor([&] { return applyAt >= 0 || !controller.isSyncInProgress(); }, 900000) || applyAt < 0) {
        out << "(reset) the run never got to its apply\n";
        return false;
    }
    waitFor([&] { return clock.elapsed() >= applyAt + resetAfterMs; }, resetAfterMs + 1000);
    const qint64 written = count(QStringLiteral("tlitems"));
    const qint64 resetAt = clock.elapsed();
    bool emptied = false;
    bool finished = false;
    DatabaseReset reset(BWDBHelper::masterDatabase());
    const qint64 returnedAt = clock.elapsed();
    qint64 emptyingAt = -1;
    QObject::connect(&reset, &DatabaseReset::emptying, [&] { emptyingAt = clock.elapsed(); });
    QObject::connect(&reset, &DatabaseReset::finished, [&](bool ok) {
        emptied = ok;
        finished = true;
    });
    const bool done = waitFor([&] { return finished; }, 900000);
    const qint64 doneAt = clock.elapsed();
    waitFor([&] { return clock.elapsed() > doneAt + 200; }, 1000);
    out << "(reset) " << itemCount << " items pulled, reset " << resetAfterMs << " ms into the apply with " << written
        << " written: the call returned in " << returnedAt - resetAt << " ms, every sync stopped after "
        << emptyingAt - resetAt << " ms, emptied after " << doneAt - resetAt << " ms; longest event-loop pause "
        << probe.longest(resetAt, doneAt + 200) << " ms; left: " << count(QStringLiteral("tlitems")) << " items, "
        << count(QStringLiteral("tlsync")) << " sync records, " << count(QStringLiteral("tlprojects"))
        << " projects" << (done && emptied ? "" : " (FAILED)") << Qt::endl;
    return done && emptied;
}

// `progress`: the moment of the run; `afterMs`: how long after it.
bool measureQuit(qint64 cap, const QString &name, int progress, int afterMs)
{
    QTextStream out(stdout);
    Service service;
    for (int table = 0; table < 8; ++table)
        service.answerTable(table, itemsUpTo(table, cap - 1024));
    auto controller = std::make_unique<BWCloudSyncController>();
    QElapsedTimer clock;
    clock.start();
    LoopProbe probe(clock);
    qint64 reachedAt = -1;
    QObject::connect(controller.get(), &BWCloudSyncController::cloudSyncStatusUpdate, [&](int reported) {
        if (reported == progress && reachedAt < 0)
            reachedAt = clock.elapsed();
    });
    controller->requestSyncWithCloud();
    if (!waitFor([&] { return reachedAt >= 0 || !controller->isSyncInProgress(); }, 1800000) || reachedAt < 0) {
        out << "(quit) the run never got to " << progress << "\n";
        return false;
    }
    waitFor([&] { return clock.elapsed() >= reachedAt + afterMs; }, afterMs + 1000);
    const int files = spooledFiles();
    const bool applying = FL1SyncController::backgroundAppliesRunning() > 0;
    const qint64 quitAt = clock.elapsed();
    controller.reset();
    const qint64 goneAt = clock.elapsed();
    waitFor([&] { return clock.elapsed() > goneAt + 1000; }, 2000);
    const qint64 pause = probe.longest(quitAt, clock.elapsed());
    waitFor([] { return spooledFiles() == 0; }, 600000);
    const qint64 filesGoneAt = clock.elapsed();
    BackgroundPools::waitForIdle();
    waitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 600000);
    const qint64 settledAt = clock.elapsed();
    out << "(quit) " << name << " (" << files << " spooled files" << (applying ? ", an apply running" : "")
        << "): the destructor took " << goneAt - quitAt << " ms, longest event-loop pause in the second after "
        << pause << " ms; files gone after " << filesGoneAt - quitAt << " ms, everything ended after "
        << settledAt - quitAt << " ms; " << count(QStringLiteral("tlsync")) << " sync records" << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    BenchEnvironment::prepareApplication(app);
    QLoggingCategory::setFilterRules(QStringLiteral("tessaly.*.debug=false\ntessaly.*.info=false"));
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, qint64 fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toLongLong() : fallback;
    };
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const QString which = only >= 0 && only + 1 < args.size() ? args.at(only + 1) : QString();
    const auto runs = [&which](const char *part) { return which.isEmpty() || which == QLatin1String(part); };
    if (!environment.isValid() || !BenchDatabase::openFreshSQLite()) {
        QTextStream(stderr) << "bench_syncstop: no database\n";
        return 1;
    }
    const qint64 cap = option(QStringLiteral("--cap-mib"), 256) * 1024 * 1024;
    QSettings().setValue(QStringLiteral("syncMaxDocumentBytes"), cap);
    bool ok = true;
    if (runs("reset"))
        ok = measureReset(option(QStringLiteral("--items"), 250000), int(option(QStringLiteral("--reset-after-ms"), 4200)))
            && ok;
    if (runs("quit")) {
        ok = measureQuit(cap, QStringLiteral("while the pulled tables are read back"), 30, 300) && ok;
        ok = measureQuit(cap, QStringLiteral("while the pulled tables are written"), 50, 2000) && ok;
    }
    return ok ? 0 : 1;
}
