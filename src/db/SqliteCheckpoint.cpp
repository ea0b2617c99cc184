#include "SqliteCheckpoint.h"

#include "BackgroundJob.h"
#include "Logging.h"

#include <QThreadPool>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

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
    QThreadPool::globalInstance()->start([file, beforeCopy = g_beforeCopy] {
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
    BackgroundJob::start(receiver, [file, then](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        // A copy a commit asked for holds the log meanwhile: its end is
        // waited for here rather than by a wait for the file that gives up.
        while (g_running.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        copyLogBack(file, SQLITE_CHECKPOINT_TRUNCATE);
        return then;
    });
}
