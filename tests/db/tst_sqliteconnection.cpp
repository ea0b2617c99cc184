#include "BWDBHelper.h"
#include "SqliteConnection.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <memory>

namespace {

// Steps the statement that calls it until the time it was given has
// passed, and notes on the way whether the background count was done.
struct WindowRead
{
    QElapsedTimer clock;
    qint64 forMs = 0;
    const std::atomic<bool> *countDone = nullptr;
    bool countDoneMeanwhile = false;
    // A busy machine may leave the window's thread unscheduled for longer
    // than the window counts as quiet: the reader may then go on, and may
    // end within a moment of the window's return.
    qint64 lastStepMs = 0;
    qint64 quietEndedMs = -1;
};

void goOn(sqlite3_context *context, int, sqlite3_value **)
{
    auto *read = static_cast<WindowRead *>(sqlite3_user_data(context));
    const qint64 now = read->clock.elapsed();
    if (now - read->lastStepMs >= SqliteConnection::kWindowQuietMs / 2)
        read->quietEndedMs = now;
    read->lastStepMs = now;
    const bool afterQuiet = read->quietEndedMs >= 0 && now - read->quietEndedMs < 100;
    if (read->countDone->load() && !afterQuiet)
        read->countDoneMeanwhile = true;
    sqlite3_result_int(context, now < read->forMs ? 1 : 0);
}

// Some million steps of SQLite: a few tens of ms when nothing holds it up.
const char *const kLongCount =
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 400000) select count(*) from c";

} // namespace

// A session that starts on the server and then moves to a file (the
// Storage page) still reaches SQLite's own handle for the file: whether
// Qt's driver shares our SQLite library is asked of the SQLite driver only.
class TestSqliteConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFileAfterTheServerIsSetUpAsAtStart()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        QCOMPARE(SqliteConnection::handleOf(BWDBHelper::masterDatabase()), nullptr);

        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        QSqlDatabase db = BWDBHelper::masterDatabase();
        QVERIFY(SqliteConnection::handleOf(db));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("pragma journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }

    // What must survive a power cut is synced at its own commit, on a
    // window's connection that otherwise syncs at checkpoints only; the
    // connection then goes back to its own level.
    void aDurableWriteIsSyncedAtItsCommit()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            QSqlDatabase window = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("WINDOW"));
            window.setDatabaseName(folder.filePath(QStringLiteral("durable.db")));
            QVERIFY(window.open());
            QVERIFY(SqliteConnection::useForWindow(window));
            const auto level = [&window] {
                QSqlQuery query(window);
                return query.exec(QStringLiteral("pragma synchronous")) && query.next() ? query.value(0).toInt() : -1;
            };
            const int normal = 1;
            const int full = 2;
            QCOMPARE(level(), normal);
            QSqlQuery create(window);
            QVERIFY(create.exec(QStringLiteral("create table t (x integer)")));
            int levelAtWrite = -1;
            for (const bool succeeds : { true, false }) {
                const bool written = SqliteConnection::writeDurably(window, [&] {
                    levelAtWrite = level();
                    QSqlQuery insert(window);
                    return insert.exec(succeeds ? QStringLiteral("insert into t values (1)")
                                                : QStringLiteral("insert into missing values (1)"));
                });
                QCOMPARE(written, succeeds);
                QCOMPARE(levelAtWrite, full);
                QCOMPARE(level(), normal);
            }
            QSqlQuery count(window);
            QVERIFY(count.exec(QStringLiteral("select count(*) from t")) && count.next());
            QCOMPARE(count.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("WINDOW"));
    }

    // A count on a background reader's connection pauses while the
    // window's connection reads (a list, a row): it takes neither the disk
    // nor the processor from it, and goes on once the window is quiet.
    void aBackgroundReaderPausesWhileTheWindowReads()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("read.db"));
        {
            QSqlDatabase window = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("WINDOW"));
            window.setDatabaseName(file);
            QVERIFY(window.open());
            QVERIFY(SqliteConnection::useForWindow(window));
            QVERIFY(!SqliteConnection::windowIsReading());

            std::atomic<bool> countDone { false };
            std::unique_ptr<QThread> reader(QThread::create([&file, &countDone] {
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("READER"));
                    db.setDatabaseName(file);
                    if (db.open()) {
                        SqliteConnection::useForBackgroundReader(db);
                        for (int waited = 0; !SqliteConnection::windowIsReading() && waited < 20000; ++waited)
                            QThread::msleep(1);
                        QSqlQuery query(db);
                        query.exec(QLatin1String(kLongCount));
                    }
                }
                QSqlDatabase::removeDatabase(QStringLiteral("READER"));
                countDone = true;
            }));
            reader->start();
            const auto joined = qScopeGuard([&reader] { reader->wait(60000); });

            WindowRead read;
            read.forMs = 600;
            read.countDone = &countDone;
            read.clock.start();
            sqlite3 *handle = SqliteConnection::handleOf(window);
            QCOMPARE(sqlite3_create_function(handle, "go_on", 0, SQLITE_UTF8, &read, goOn, nullptr, nullptr),
                     SQLITE_OK);
            QSqlQuery query(window);
            QVERIFY(query.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                                              "where go_on()) select count(*) from c")));
            QVERIFY(read.clock.elapsed() >= read.forMs);
            QVERIFY(!read.countDoneMeanwhile);
            QVERIFY(!countDone.load() || read.quietEndedMs >= 0);
            QVERIFY(reader->wait(20000));
            QVERIFY(countDone.load());
            query.finish();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("WINDOW"));
    }

    // A background reader given a stop flag ends its statement soon after
    // the flag is set (an Exit while a list is read ahead), with an error,
    // rather than running to its end.
    void aBackgroundReaderStopsWhenTold()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("stop.db"));
        std::atomic<bool> stop { false };
        std::atomic<bool> started { false };
        std::atomic<bool> done { false };
        QString error;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("STOPPED"));
                db.setDatabaseName(file);
                if (db.open()) {
                    SqliteConnection::useForBackgroundReader(db, &stop);
                    QSqlQuery query(db);
                    started = true;
                    // Days of steps, were it not stopped.
                    if (!query.exec(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 "
                                                   "from c where x < 1000000000000) select count(*) from c")))
                        error = query.lastError().text();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("STOPPED"));
            done = true;
        }));
        reader->start();
        const auto joined = qScopeGuard([&] {
            stop = true;
            reader->wait(60000);
        });
        QTRY_VERIFY(started.load());
        QVERIFY(!done.load());
        stop = true;
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
        QVERIFY2(error.contains(QLatin1String("interrupt")), qPrintable(error));
    }
};

TESSALY_TEST_MAIN(TestSqliteConnection)
#include "tst_sqliteconnection.moc"
