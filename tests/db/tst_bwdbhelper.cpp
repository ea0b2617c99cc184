/*
 * Checks the database helpers against a real database: reading single values, running changes
 * together with their row in the sync log, nesting transactions, and waiting for queued writes.
 * The whole set runs once for each backend that TestDatabase offers, and init() opens a fresh
 * database before every test, so no test sees rows of another. Tests change data through
 * BWDBHelper and then read the tables back through TestDatabase to see what was really stored.
 * Some pin the clock, which cleanup() releases.
 */
#include "BWDBHelper.h"
#include "Clock.h"
#include "DbTransaction.h"
#include "HeldWriteQueue.h"
#include "LogCapture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WindowWriteQueue.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <thread>

class TestBWDBHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: QtTest repeats every test function for each row added here, and init() reads
    // the row with QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendData(); }
    void init()
    {
        QFETCH_GLOBAL(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
    }
    void cleanup() { Clock::unpin(); }

    void selectValue()
    {
        // A fresh database holds three projects, the fixed lists.
        QCOMPARE(BWDBHelper::selectValue(QStringLiteral("select count(*) from tlprojects")).toInt(), 3);
        // No matching row and, below, a statement that fails both give an invalid value, so a
        // caller cannot tell the two apart by the result.
        QVERIFY(!BWDBHelper::selectValue(QStringLiteral("select name from tlprojects where uid=?"),
                                         { QStringLiteral("nope") }).isValid());
        QVERIFY(!BWDBHelper::selectValue(QStringLiteral("select nothing from nowhere")).isValid());
        QCOMPARE(BWDBHelper::selectValue(QStringLiteral("select name from tlprojects where uid=?"),
                                         { QStringLiteral("GLOBAL DELETED") }).toString(),
                 QStringLiteral("Trash"));
    }

    // A change that matches no row is logged with its values; a note of
    // many MB among them shows by its beginning and size.
    void aLongValueIsLoggedByItsBeginning()
    {
        const QString note = QStringLiteral("Start of the note ") + QString(1 << 20, QLatin1Char('x'));
        LogCapture log;
        // With RowRequired an update that matches no row counts as a failure, although the
        // statement itself runs without error.
        QVERIFY(!BWDBHelper::runWithSyncLog(BWDBHelper::masterDatabase(),
                                            QStringLiteral("update tlitems set comment=? where uid=?"),
                                            { note, QStringLiteral("gone") }, QStringLiteral("UPDATE"),
                                            QStringLiteral("tlitems"), QStringLiteral("gone"),
                                            BWDBHelper::SyncLogRule::RowRequired));
        // value(0) gives an empty text when no such line was logged, so the next check fails
        // instead of reading past the end of the list.
        const QString line = log.lines().filter(QStringLiteral("No row matched")).value(0);
        QVERIFY2(line.contains(QStringLiteral("Start of the note x")), qPrintable(line.left(300)));
        // 18 characters of "Start of the note " and 1048576 times x make 1048594.
        QVERIFY(line.contains(QStringLiteral("(1048594 characters)")));
        QVERIFY(line.contains(QStringLiteral("gone")));
        QVERIFY(line.size() < 1000);
    }

    void runCommandWithSyncLogWritesOneRow()
    {
        // 13:05 in Berlin is 12:05 UTC.
        Clock::pin(QDateTime(QDate(2021, 3, 4), QTime(13, 5, 6, 789), QTimeZone("Europe/Berlin")));
        QVERIFY(BWDBHelper::runCommandWithSyncLog(
            QStringLiteral("insert into tlitems (uid, name) values (?, ?)"),
            { QStringLiteral("u1"), QStringLiteral("n") }, QStringLiteral("INSERT"),
            QStringLiteral("tlitems"), QStringLiteral("u1")));
        // The four columns are joined into one text, so one comparison covers them all and also
        // proves that there is only one row. The 789 milliseconds of the pinned time do not appear
        // in the log.
        QCOMPARE(TestDatabase::column(QStringLiteral(
                     "select changetype || '|' || tablename || '|' || uid || '|' || dts from tlsynclog")),
                 QStringList { QStringLiteral("INSERT|tlitems|u1|2021-03-04 12:05:06 +0000") });
    }

    void noLogRowWithoutAllThreeTexts_data()
    {
        QTest::addColumn<QString>("changeType");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("uid");
        QTest::newRow("no uid") << "UPDATE" << "tlitems" << "";
        QTest::newRow("no table") << "UPDATE" << "" << "u";
        QTest::newRow("no type") << "" << "tlitems" << "u";
    }
    void noLogRowWithoutAllThreeTexts()
    {
        QFETCH(QString, changeType);
        QFETCH(QString, table);
        QFETCH(QString, uid);
        // The change itself still runs and succeeds; only the log row is left out when one of the
        // texts is empty.
        QVERIFY(BWDBHelper::runCommandWithSyncLog(QStringLiteral("update tlitems set name='x'"), changeType,
                                                  table, uid));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 0);
    }

    void failedStatementLeavesNoLogRow()
    {
        // The log texts are complete here, so only the failure of the statement can keep the row
        // from being written.
        QVERIFY(!BWDBHelper::runCommandWithSyncLog(QStringLiteral("update nosuchtable set a=1"),
                                                   QStringLiteral("UPDATE"), QStringLiteral("tlitems"),
                                                   QStringLiteral("u")));
        QVERIFY(!BWDBHelper::runCommand(QStringLiteral("update nosuchtable set a=1")));
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsynclog")), 0);
    }

    void hostileTextIsStoredVerbatim()
    {
        // The apostrophe would end a quoted text and the rest would run as SQL if the values were
        // pasted into the statement. Bound as parameters they come back letter for letter, in the
        // log row as well.
        const QString evil = QStringLiteral("O'Brien'); drop table tlitems;--");
        QVERIFY(BWDBHelper::runCommandWithSyncLog(
            QStringLiteral("insert into tlitems (uid, name, comment) values (?, ?, ?)"), { evil, evil, evil },
            QStringLiteral("INSERT"), QStringLiteral("tlitems"), evil));
        QCOMPARE(TestDatabase::column(QStringLiteral("select name from tlitems where uid=?"), { evil }),
                 QStringList { evil });
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlsynclog")), QStringList { evil });
    }

    // A unit opened inside another is a savepoint of it: undone, it leaves
    // the outer work usable (on PostgreSQL a failed statement spoils the
    // whole transaction otherwise); kept, it still goes with the outer.
    void unitsNest_data()
    {
        QTest::addColumn<bool>("commitOuter");
        QTest::addColumn<QStringList>("stored");
        // o1 and o2 belong to the outer unit and i2 to the inner one that is kept; i1 is undone in
        // both cases.
        QTest::newRow("outer kept") << true << QStringList { "i2", "o1", "o2" };
        QTest::newRow("outer undone") << false << QStringList();
    }
    void unitsNest()
    {
        QFETCH(bool, commitOuter);
        QFETCH(QStringList, stored);
        const QSqlDatabase db = BWDBHelper::masterDatabase();
        const auto insert = [](const char *uid) {
            return BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid) values (?)"),
                                          { QString::fromLatin1(uid) });
        };
        {
            // The block ends the life of the outer unit before the table is read. Without a
            // commit() its destructor undoes the work, and the "outer undone" row relies on that.
            DbTransaction outer(db);
            QVERIFY(outer.isActive());
            QVERIFY(insert("o1"));
            {
                // This inner unit is never committed, so leaving its block takes back i1 and the
                // effect of the failed statement.
                DbTransaction inner(db);
                QVERIFY(inner.isActive());
                QVERIFY(insert("i1"));
                QVERIFY(!BWDBHelper::runCommand(QStringLiteral("insert into nosuchtable (a) values (1)")));
            }
            // Shows that the outer unit still accepts work after the inner one was undone.
            QVERIFY(insert("o2"));
            {
                DbTransaction inner(db);
                QVERIFY(insert("i2"));
                QVERIFY(inner.commit());
            }
            if (commitOuter)
                QVERIFY(outer.commit());
        }
        // Sorted by uid, so i2 comes before o1 although it was written last.
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitems order by uid")),
                 stored);
        // Both ended: the next unit is a transaction of its own again.
        DbTransaction next(db);
        QVERIFY(next.isActive());
        QVERIFY(insert("n1"));
        QVERIFY(next.commit());
        QVERIFY(TestDatabase::column(QStringLiteral("select uid from tlitems")).contains(QStringLiteral("n1")));
    }

    // A unit of work waits for the window's queued writes to its own
    // database only: a new file is made and written while they wait.
    void unitsWaitForQueuedWritesToTheirDatabaseOnly()
    {
        HeldWriteQueue queue;
        // Keeps the queue for the MASTER database busy until release() is called.
        queue.hold(BWDBHelper::masterDatabase());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            // The block lets go of the connection object and the unit that uses it before
            // removeDatabase(), which Qt requires to be called with no copy in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("OTHER"));
            other.setDatabaseName(dir.filePath(QStringLiteral("new.tdb")));
            QVERIFY(other.open());
            DbTransaction unit(other);
            QVERIFY(unit.isActive());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("create table notes (body text)")));
            QVERIFY(unit.commit());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("OTHER"));
        // The queue is still held, so the unit on the other file was made and committed without
        // waiting for it.
        QVERIFY(WindowWriteQueue::isBusy());

        // The window's own database: after them.
        std::thread releaser([&queue] {
            // The pause gives the main thread time to reach the unit below while the queue is
            // still held, so that it really has to wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            queue.release();
        });
        {
            DbTransaction unit(BWDBHelper::masterDatabase());
            // The constructor of the unit returns only once the queued writes are done; a busy
            // queue here would mean it had not waited.
            QVERIFY(!WindowWriteQueue::isBusy());
            QVERIFY(unit.commit());
        }
        // The thread uses the queue by reference, so it must have ended before the queue goes out
        // of scope.
        releaser.join();
    }

    void emptyTextForIntegerColumn()
    {
        const QSqlDatabase db = BWDBHelper::masterDatabase();
        // PostgreSQL refuses an empty text for an integer column, so integerValue() has to turn it
        // into something that the given database accepts.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, progresspercent) values (?, ?)"),
                                       { QStringLiteral("p"), BWDBHelper::integerValue(QString(), db) }));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlitems set progresspercent=? where uid=?"),
                                       { BWDBHelper::integerValue(QStringLiteral("40"), db), QStringLiteral("p") }));
        QCOMPARE(BWDBHelper::selectValue(QStringLiteral("select progresspercent from tlitems")).toInt(), 40);
    }
};

TESSALY_TEST_MAIN(TestBWDBHelper)
#include "tst_bwdbhelper.moc"
