#include "SqliteCheckpoint.h"

#include "BackgroundJob.h"
#include "Logging.h"

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<bool> g_running { false };
std::function<void()> g_beforeCopy; // tests only

// How long a whole copy waits for readers of the old log.
constexpr int kEmptyingWaitMs = 2000;

void copyLogBack(const QByteArray &path, int mode = SQLITE_CHECKPOINT_PASSIVE)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, mode == SQLITE_CHECKPOINT_PASSIVE ? 0 : kEmptyingWaitMs);
        // A connection finds the log on its first read.
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        // Passive copies what no reader still needs and waits for nobody.
        const int done = sqlite3_wal_checkpoint_v2(db, nullptr, mode, nullptr, nullptr);
        if (done != SQLITE_OK && done != SQLITE_BUSY)
            qCWarning(lcDb) << "the log was not copied back into the database:" << sqlite3_errmsg(db);
    } else {
        qCWarning(lcDb) << "no connection to copy the log back into the database:"
                        << (db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close(db);
}

} // namespace

void SqliteCheckpoint::request(const QString &path)
{
    if (path.isEmpty() || g_running.exchange(true))
        return;
    const QByteArray file = path.toUtf8();
    BackgroundPools::start(BackgroundPools::LogCopy, [file, beforeCopy = g_beforeCopy] {
        if (beforeCopy)
            beforeCopy();
        copyLogBack(file);
        g_running.store(false);
    });
}

void SqliteCheckpoint::setCopySeamForTests(std::function<void()> beforeCopy)
{
    g_beforeCopy = std::move(beforeCopy);
}

bool SqliteCheckpoint::isRunning()
{
    return g_running.load();
}

void SqliteCheckpoint::emptyLogThen(const QString &path, QObject *receiver, const std::function<void()> &then)
{
    const QByteArray file = path.toUtf8();
    // The copies' one thread runs a copy a commit asked for before this
    // first, never beside it (it would hold the log, and the wait for the
    // file would give up).
    BackgroundJob::start(BackgroundPools::LogCopy, receiver,
                         [file, then](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        copyLogBack(file, SQLITE_CHECKPOINT_TRUNCATE);
        return then;
    });
}
