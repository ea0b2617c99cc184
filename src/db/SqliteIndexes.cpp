#include "SqliteIndexes.h"

#include "BackgroundPools.h"
#include "DatabaseChangeMark.h"
#include "DatabaseSchema.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<int> g_running { 0 };
std::atomic<bool> g_quitting { false };
// The connection count (DatabaseChangeMark) of the last addition started:
// one per opened file.
std::atomic<quint64> g_startedFor { ~quint64(0) };

// Between attempts the window has the file to itself for this long.
constexpr int kPauseMs = 1000;
// Attempts end after this long; the next open of the file starts again.
constexpr qint64 kGiveUpMs = 120000;
// SQLite asks the handler below every so many steps of a statement (a few
// hundred µs).
constexpr int kStepsBetweenLooks = 2000;

bool stopped(quint64 opened)
{
    return g_quitting.load() || DatabaseChangeMark::connectionsOpened() != opened;
}

// A non-zero answer ends the statement, which then undoes what it wrote:
// the window waits for the file. While the window only reads, the
// statement pauses where it is.
int giveWay(void *data)
{
    const quint64 opened = *static_cast<const quint64 *>(data);
    const auto mustEnd = [opened] { return stopped(opened) || SqliteConnection::windowIsWaiting(); };
    SqliteConnection::pauseWhileWindowReads(mustEnd);
    return mustEnd() ? 1 : 0;
}

void pause(quint64 opened)
{
    for (int waited = 0; waited < kPauseMs && !stopped(opened); waited += 50)
        QThread::msleep(50);
}

void addIndexes(const QByteArray &path, const QList<QByteArray> &statements, quint64 opened)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        qCWarning(lcDb) << "no connection to add indexes to the database:" << (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return;
    }
    // A write lock held by someone else ends the attempt soon: it is tried
    // again after a pause.
    sqlite3_busy_timeout(db, 50);
    sqlite3_exec(db, "pragma synchronous=normal", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(db, kStepsBetweenLooks, giveWay, &opened);
    QElapsedTimer attempts;
    attempts.start();
    for (const QByteArray &statement : statements) {
        for (;;) {
            if (stopped(opened) || attempts.elapsed() > kGiveUpMs) {
                sqlite3_close(db);
                return;
            }
            QElapsedTimer took;
            took.start();
            const int done = sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr);
            if (done == SQLITE_OK) {
                qCDebug(lcDb) << "index added in" << took.elapsed() << "ms:" << statement;
                break;
            }
            if (done != SQLITE_INTERRUPT && done != SQLITE_BUSY && done != SQLITE_LOCKED) {
                qCWarning(lcDb) << "an index could not be added:" << sqlite3_errmsg(db) << statement;
                break;
            }
            pause(opened);
        }
    }
    sqlite3_close(db);
}

} // namespace

QStringList SqliteIndexes::missing(const QSqlDatabase &db)
{
    QStringList names;
    int count = 0;
    const DatabaseSchema::Index *indexes = DatabaseSchema::wideIndexes(&count);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select name from sqlite_master where type='index'")))
        return names;
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    for (int i = 0; i < count; ++i) {
        if (!present.contains(QLatin1String(indexes[i].name)))
            names << QLatin1String(indexes[i].name);
    }
    return names;
}

void SqliteIndexes::addMissing(const QSqlDatabase &db)
{
    if (!SqliteConnection::handleOf(db) || !SqliteConnection::reachableFromElsewhere(db))
        return;
    const QStringList names = missing(db);
    const quint64 opened = DatabaseChangeMark::connectionsOpened();
    if (names.isEmpty() || g_startedFor.exchange(opened) == opened)
        return;
    static const bool watchingQuit = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { g_quitting.store(true); });
        return true;
    }();
    Q_UNUSED(watchingQuit)
    int count = 0;
    const DatabaseSchema::Index *indexes = DatabaseSchema::wideIndexes(&count);
    QList<QByteArray> statements;
    for (int i = 0; i < count; ++i) {
        if (names.contains(QLatin1String(indexes[i].name)))
            statements << DatabaseSchema::indexStatement(indexes[i]).toUtf8();
    }
    const QByteArray path = db.databaseName().toUtf8();
    ++g_running;
    BackgroundPools::start(BackgroundPools::IndexBuild, [path, statements, opened] {
        addIndexes(path, statements, opened);
        --g_running;
    });
}

bool SqliteIndexes::isRunning()
{
    return g_running.load() > 0;
}
