#include "BackgroundPools.h"
#include "QtPoolHold.h"
#include "SqliteCheckpoint.h"
#include "SqliteConnection.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>

#include <atomic>

namespace {

// 12,000 pages: past the log's length from which the window asks for a copy.
constexpr int kLogBytes = 12000 * 4096;

} // namespace

// Who copies the write-ahead log back into the file: never the window's
// commit on its own thread; the pool once no background writer is at work.
class TestSqliteCheckpoint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_window;

    qint64 fileSize() const { return QFileInfo(m_path).size(); }

    bool windowWrites()
    {
        QSqlQuery q(m_window);
        return q.exec(QStringLiteral("insert into t(v) values (x'00')"));
    }

    // A large write in one transaction on a connection of its own, which
    // leaves its log where it is.
    static bool writeLargeLog(QSqlDatabase db)
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("pragma wal_autocheckpoint=0"))
            && q.exec(QStringLiteral("insert into t(v) values (zeroblob(%1))").arg(kLogBytes));
    }

    // The same from a connection outside Qt that ends at once: its last
    // commit's log stays for whoever copies it back.
    bool leaveLargeLogFromElsewhere() const
    {
        sqlite3 *other = nullptr;
        if (sqlite3_open(QFile::encodeName(m_path).constData(), &other) != SQLITE_OK)
            return false;
        sqlite3_wal_autocheckpoint(other, 0);
        const int written = sqlite3_exec(
            other, QStringLiteral("insert into t(v) values (zeroblob(%1))").arg(kLogBytes).toUtf8(), nullptr, nullptr,
            nullptr);
        sqlite3_close(other);
        return written == SQLITE_OK;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("c.db"));
        m_window = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("WINDOW"));
        m_window.setDatabaseName(m_path);
        QVERIFY(m_window.open());
        QVERIFY(SqliteConnection::useForWindow(m_window));
        QSqlQuery q(m_window);
        QVERIFY2(q.exec(QStringLiteral("create table t(id integer primary key, v blob)")), qPrintable(q.lastError().text()));
    }

    // While a background writer writes it copies its own log between its
    // transactions; a copy beside it would only slow it down.
    void aWritersLogIsLeftToTheWriter()
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("WRITER"));
        writer.setDatabaseName(m_path);
        QVERIFY(writer.open());
        SqliteConnection::useForBackgroundWriter(writer);
        QVERIFY(writeLargeLog(writer));
        const qint64 before = fileSize();
        QVERIFY(windowWrites());
        // A commit asks for a copy as it ends: none runs, and none ran.
        QVERIFY(!SqliteCheckpoint::isRunning());
        QCOMPARE(fileSize(), before);
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("WRITER"));
    }

    void theWindowLeavesALargeLogToThePool()
    {
        // Past the time a writer's last commit keeps the window from asking.
        QTest::qWait(2100);
        QVERIFY(leaveLargeLogFromElsewhere());
        const qint64 before = fileSize();
        QVERIFY(before < kLogBytes);
        // The copy waits on the pool until the test lets it go, however
        // fast the machine is.
        QSemaphore copying;
        QSemaphore goOn;
        std::atomic<QThread *> copiedOn { nullptr };
        SqliteCheckpoint::setCopySeamForTests([&copying, &goOn, &copiedOn] {
            copiedOn = QThread::currentThread();
            copying.release();
            goOn.tryAcquire(1, 60000);
        });
        const auto letGo = qScopeGuard([&goOn] {
            goOn.release();
            static_cast<void>(QTest::qWaitFor([] { return !SqliteCheckpoint::isRunning(); }, 60000));
            SqliteCheckpoint::setCopySeamForTests({});
        });
        QVERIFY(windowWrites());
        // The commit has returned without copying the log itself, and left
        // the copy to the pool.
        QVERIFY(fileSize() < 2 * kLogBytes);
        QVERIFY(copying.tryAcquire(1, 20000));
        QVERIFY(SqliteCheckpoint::isRunning());
        // On the program's own thread for it, never on Qt's pool, which the
        // window waits for as it paints.
        QVERIFY(BackgroundPools::pool(BackgroundPools::LogCopy)->contains(copiedOn.load()));
        goOn.release();
        QTRY_VERIFY_WITH_TIMEOUT(fileSize() >= 2 * kLogBytes, 20000);
        QTRY_VERIFY(!SqliteCheckpoint::isRunning());
        // What the window reads afterwards is all there.
        QSqlQuery q(m_window);
        QVERIFY(q.exec(QStringLiteral("select count(*), sum(length(v)) from t")) && q.next());
        QCOMPARE(q.value(1).toLongLong(), 2LL * kLogBytes + 2);
    }

    // Before the window closes a file it empties the log on the pool:
    // closing the last connection then has nothing left to copy back. Qt's
    // pool, which the window waits for as it paints, may be busy meanwhile.
    void aLogIsEmptiedBeforeTheFileCloses()
    {
        QVERIFY(leaveLargeLogFromElsewhere());
        QtPoolHold qtPool;
        QVERIFY(qtPool.isHolding());
        const QString log = m_path + QStringLiteral("-wal");
        QVERIFY(QFileInfo(log).size() >= kLogBytes);
        QObject receiver;
        bool done = false;
        SqliteCheckpoint::emptyLogThen(m_path, &receiver, [&done] { done = true; });
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QCOMPARE(QFileInfo(log).size(), 0);
        QSqlQuery q(m_window);
        QVERIFY(q.exec(QStringLiteral("select count(*) from t where length(v) = %1").arg(kLogBytes)) && q.next());
        QVERIFY(q.value(0).toInt() >= 1);
    }
};

TESSALY_TEST_MAIN(TestSqliteCheckpoint)
#include "tst_sqlitecheckpoint.moc"
