#include "SqliteCheckpoint.h"

#include "Logging.h"

#include <QThreadPool>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<bool> g_running { false };

void copyLogBack(const QByteArray &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // A connection finds the log on its first read.
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        // Passive: copies what no reader still needs and waits for nobody.
        const int done = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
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
    QThreadPool::globalInstance()->start([file] {
        copyLogBack(file);
        g_running.store(false);
    });
}

bool SqliteCheckpoint::isRunning()
{
    return g_running.load();
}
