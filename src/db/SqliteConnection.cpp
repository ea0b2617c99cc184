#include "SqliteConnection.h"

#include "Logging.h"
#include "SqliteCheckpoint.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The window's connection found the file busy and has not written since;
// when it last looked (steady clock, µs). A flag not renewed for a second
// is old: the window gave up or is done.
std::atomic<bool> g_windowWaits { false };
std::atomic<qint64> g_windowWaitedAt { 0 };
constexpr qint64 kStaleUs = 1000000;

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// One wait: called again and again while the file stays busy (count 0 at
// its start); a non-zero answer tries again.
struct Wait
{
    Clock::time_point started;
};

int waitForWindow(void *, int count)
{
    static thread_local Wait wait;
    if (count == 0)
        wait.started = Clock::now();
    g_windowWaitedAt.store(nowUs(), std::memory_order_relaxed);
    g_windowWaits.store(true);
    if (Clock::now() - wait.started >= std::chrono::milliseconds(SqliteConnection::kWindowWaitMs)) {
        g_windowWaits.store(false);
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// The window's transaction has ended: whatever it waited for is done.
int windowCommitted(void *)
{
    g_windowWaits.store(false);
    return 0;
}

void windowRolledBack(void *)
{
    g_windowWaits.store(false);
}

// When the window's connection last ran a statement (steady clock, µs):
// its progress handler marks it every so many of SQLite's steps (a few
// tens of µs).
std::atomic<qint64> g_windowReadAt { 0 };
constexpr int kWindowStepsBetweenMarks = 1000;
// A background reader looks as often.
constexpr int kReaderStepsBetweenLooks = 2000;

int windowReads(void *)
{
    g_windowReadAt.store(nowUs(), std::memory_order_relaxed);
    return 0;
}

int giveWayToWindow(void *stop)
{
    const auto *flag = static_cast<const std::atomic<bool> *>(stop);
    const auto stopped = [flag] { return flag && flag->load(); };
    SqliteConnection::pauseWhileWindowReads(stopped);
    return stopped() ? 1 : 0;
}

// When a background writer last committed (steady clock, µs). While one
// writes it copies its log back itself, between its own transactions: a
// copy beside it would only slow its next one down.
std::atomic<qint64> g_writerCommittedAt { 0 };
constexpr qint64 kWriterQuietUs = 2000000;

int writerCommits(void *)
{
    g_writerCommittedAt.store(nowUs(), std::memory_order_relaxed);
    return 0;
}

// Background writers' connections that are open: SQLite lets go of a
// function's data when its connection closes.
std::atomic<int> g_openWriters { 0 };

void writerClosed(void *)
{
    --g_openWriters;
}

void noCall(sqlite3_context *, int, sqlite3_value **) {}

int windowLogGrew(void *, sqlite3 *handle, const char *name, int pages)
{
    if (pages >= SqliteCheckpoint::kWindowPages
        && nowUs() - g_writerCommittedAt.load(std::memory_order_relaxed) >= kWriterQuietUs)
        SqliteCheckpoint::request(QString::fromUtf8(sqlite3_db_filename(handle, name)));
    return SQLITE_OK;
}

int waitForWriter(void *, int count)
{
    static thread_local Wait wait;
    if (count == 0)
        wait.started = Clock::now();
    if (Clock::now() - wait.started >= std::chrono::milliseconds(SqliteConnection::kWriterWaitMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

bool useWriteAheadLog(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("pragma journal_mode=wal")) && query.next()
        && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return true;
    qCWarning(lcDb) << "the database keeps its journal; a background writer will hold up reading:"
                    << query.lastError().text();
    return false;
}

// Whether Qt's driver calls the SQLite library this program calls. A second
// copy (a driver built with its own) keeps its own table of open files:
// its close() of a file drops the locks this copy holds on it, and a
// handle of one copy means nothing to the other.
bool driverSharesOurLibrary(const QSqlDriver *driver)
{
#ifdef Q_OS_UNIX
    static const bool shared = [driver] {
        // The driver's virtual table lies in the library that holds its code.
        Dl_info where {};
        if (!dladdr(*reinterpret_cast<void *const *>(driver), &where) || !where.dli_fname)
            return true;
        void *library = dlopen(where.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return true;
        const void *theirs = dlsym(library, "sqlite3_open_v2");
        dlclose(library);
        const bool same = theirs == reinterpret_cast<const void *>(&sqlite3_open_v2);
        if (!same)
            qCWarning(lcDb) << "Qt's SQLite driver" << where.dli_fname
                            << "has a SQLite library of its own; its connections are read through Qt only";
        return same;
    }();
    return shared;
#else
    Q_UNUSED(driver)
    return true;
#endif
}

} // namespace

sqlite3 *SqliteConnection::handleOf(const QSqlDatabase &db)
{
    // Only Qt's SQLite driver is asked which library it calls: the answer
    // is kept for the process, and another driver holds no SQLite library.
    if (!db.isOpen() || !db.driver() || db.driverName() != QLatin1String("QSQLITE")
        || !driverSharesOurLibrary(db.driver()))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool SqliteConnection::reachableFromElsewhere(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || db.connectionName().isEmpty())
        return false;
    if (db.driverName() != QLatin1String("QSQLITE"))
        return true;
    const QString name = db.databaseName();
    return !name.isEmpty() && name != QLatin1String(":memory:") && !name.contains(QLatin1String("mode=memory"))
        && !name.startsWith(QLatin1String("file::memory:"));
}

bool SqliteConnection::useForWindow(QSqlDatabase db)
{
    sqlite3 *handle = handleOf(db);
    if (!handle || !reachableFromElsewhere(db))
        return false;
    sqlite3_busy_handler(handle, waitForWindow, nullptr);
    sqlite3_commit_hook(handle, windowCommitted, nullptr);
    sqlite3_rollback_hook(handle, windowRolledBack, nullptr);
    sqlite3_progress_handler(handle, kWindowStepsBetweenMarks, windowReads, nullptr);
    if (!useWriteAheadLog(db))
        return false;
    // The log is copied back into the file once a commit of the window
    // leaves it past 40 MB, on the thread pool: a background writer's last
    // commit may have left a hundred MB there that the window would copy.
    sqlite3_wal_hook(handle, windowLogGrew, nullptr);
    QSqlQuery query(db);
    // Synced at checkpoints only, as the background writer: syncing the
    // log at each of the window's commits also flushed every page a
    // running apply had written to it (150-250 ms an edit). A crash of the
    // program loses nothing; a power cut may lose the last commits, never
    // the file's soundness.
    query.exec(QStringLiteral("pragma synchronous=normal"));
    return true;
}

bool SqliteConnection::writeDurably(QSqlDatabase db, const std::function<bool()> &write)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return write();
    // The level cannot change inside a transaction.
    if (!sqlite3_get_autocommit(handle))
        qCWarning(lcDb) << "a durable write inside a transaction: it reaches the disk at a checkpoint only";
    static const char *const levels[] = { "off", "normal", "full", "extra" };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    int old = 1;
    if (query.exec(QStringLiteral("pragma synchronous")) && query.next())
        old = qBound(0, query.value(0).toInt(), 3);
    query.finish();
    query.exec(QStringLiteral("pragma synchronous=full"));
    const bool written = write();
    query.exec(QStringLiteral("pragma synchronous=") + QLatin1String(levels[old]));
    return written;
}

void SqliteConnection::useForBackgroundWriter(QSqlDatabase db)
{
    sqlite3 *handle = handleOf(db);
    if (!handle || !reachableFromElsewhere(db))
        return;
    sqlite3_busy_handler(handle, waitForWriter, nullptr);
    sqlite3_commit_hook(handle, writerCommits, nullptr);
    // Counted down by SQLite when the connection closes, or at once when
    // the function cannot be made.
    ++g_openWriters;
    sqlite3_create_function_v2(handle, "tessaly_background_writer", 0, SQLITE_UTF8, nullptr, noCall, nullptr, nullptr,
                               writerClosed);
    if (useWriteAheadLog(db)) {
        // Synced at checkpoints only: a crash keeps the file sound, and
        // what it loses was not recorded as synced. This writer copies
        // its log back into the file itself, every 32 MB, on its own
        // thread.
        QSqlQuery query(db);
        query.exec(QStringLiteral("pragma synchronous=normal"));
        query.exec(QStringLiteral("pragma wal_autocheckpoint=8000"));
    }
}

bool SqliteConnection::windowIsWaiting()
{
    return g_windowWaits.load() && nowUs() - g_windowWaitedAt.load(std::memory_order_relaxed) < kStaleUs;
}

bool SqliteConnection::backgroundWriterOpen()
{
    return g_openWriters.load() > 0;
}

bool SqliteConnection::windowIsReading()
{
    return nowUs() - g_windowReadAt.load(std::memory_order_relaxed) < qint64(kWindowQuietMs) * 1000;
}

void SqliteConnection::pauseWhileWindowReads(const std::function<bool()> &stop)
{
    const qint64 until = nowUs() + qint64(kLongestGiveWayMs) * 1000;
    while (windowIsReading() && nowUs() < until && !(stop && stop()))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void SqliteConnection::useForBackgroundReader(QSqlDatabase db, const std::atomic<bool> *stop)
{
    if (sqlite3 *handle = handleOf(db))
        sqlite3_progress_handler(handle, kReaderStepsBetweenLooks, giveWayToWindow,
                                 const_cast<std::atomic<bool> *>(stop));
}
