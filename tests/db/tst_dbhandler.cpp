/*
 * Checks how the program opens, creates, upgrades and resets its database, on SQLite and, where it
 * matters, on PostgreSQL. DBHandler reads the backend, address, name and login from QSettings and
 * opens the connection named MASTER; the tests write those settings themselves or through
 * TestDatabase, call open() and then look at the tables, indexes and fixed rows. Files that MASTER
 * does not use are inspected over a second connection named CHECK, which has to be dropped again
 * after each use. The settings, the secret store and the named connections are shared by the whole
 * process, so each test first sets up what it relies on.
 */
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "DBHandler.h"
#include "DatabaseSchema.h"
#include "DialogDriver.h"
#include "LogCapture.h"
#include "PreferencesDBHandlerLocal.h"
#include "SecretStore.h"
#include "SqliteConnection.h"
#include "SqliteIndexes.h"
#include "SyncPartnerApprovals.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Looks the connection up by name at each call, so it gives the one that is registered now, even
// after the database was opened again.
QSqlDatabase master()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

// On SQLite only names that start with tl are counted, which leaves out tables that SQLite keeps
// for itself. The result is -1 when the query fails, so an unusable connection is not taken for an
// empty database.
int tableCount(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(BWDBHelper::isPostgreSQL(db)
               ? QStringLiteral("select count(*) from pg_tables where schemaname='public'")
               : QStringLiteral("select count(*) from sqlite_master where type='table' and name like 'tl%'"));
    return q.next() ? q.value(0).toInt() : -1;
}

// "table rows" for each table a reset empties, and the projects.
QStringList tableCounts()
{
    // The table name is part of each entry, so a failed comparison shows which table changed.
    QStringList out;
    for (const char *t : { "tlitems", "tlprojects", "tlcontexts", "tlitemcontext", "tlprojectcontext",
                           "tlattachments", "tlitempredecessors", "tlitemprogress", "tlreminders", "tlsync",
                           "tlsynclog" })
        out << QStringLiteral("%1 %2").arg(QLatin1String(t)).arg(TestDatabase::count(QLatin1String(t)));
    return out;
}

// Leaves out the indexes the databases make by themselves for keys (_pkey on PostgreSQL,
// sqlite_autoindex on SQLite), so both backends give the same number. Like tableCount() it answers
// -1 when the query fails.
int indexCount(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(BWDBHelper::isPostgreSQL(db)
               ? QStringLiteral("select count(*) from pg_indexes where schemaname='public' "
                                "and indexname not like '%_pkey'")
               : QStringLiteral("select count(*) from sqlite_master where type='index' "
                                "and name not like 'sqlite_autoindex%'"));
    return q.next() ? q.value(0).toInt() : -1;
}

// The fixed rows as "id|uid|name|colorder|<any other column set?>".
QStringList fixedRows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // coalesce() gives the first value that is not null, so a null result means that every column
    // in the list is null. Text and number columns are in separate calls because PostgreSQL wants
    // one type within a coalesce().
    q.exec(QStringLiteral(
        "select id, uid, name, colorder, "
        "coalesce(super_uid, type, viewsettings, comment, delegatedto, task_owner, informonprogress, "
        "start_dt, end_dt, deleted_dt, publish_flag) is null and "
        "coalesce(deleted_flag, priority, flagged, category, task_type, task_priority, "
        "protectionlevel, status, runstatus) is null from tlprojects order by id"));
    QStringList out;
    while (q.next()) {
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toBool() ? QStringLiteral("nulls")
                                                                    : QStringLiteral("set"));
    }
    return out;
}

// In the order of their ids, as fixedRows() sorts them. The last field says that no other column
// was filled.
const QStringList kFixed = {
    QStringLiteral("-1|GLOBAL INBOX|Inbox|-1|nulls"),
    QStringLiteral("65534|GLOBAL COMPLETED|Completed|65534|nulls"),
    QStringLiteral("65535|GLOBAL DELETED|Trash|65535|nulls"),
};

// Gives an empty array when the file cannot be read, so a path without a file compares equal
// before and after as long as nothing readable appears there.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A connection of the test's own on a database file, to look inside it.
QSqlDatabase openCheckConnection(const QString &path, bool readOnly = true)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CHECK"));
    // Has to be set before open(). Read-only keeps a look at the file from creating or changing
    // it; a test that wants to write passes false.
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(path);
    db.open();
    return db;
}

// Callers must have let go of their own copies of the connection and its queries before, which is
// why they use them inside a block of their own. The false keeps the lookup from opening the
// connection again just to close it.
void dropCheckConnection()
{
    QSqlDatabase::database(QStringLiteral("CHECK"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("CHECK"));
}

// The handler is gone on return, but the connection stays registered under its name, so master()
// can use it afterwards.
bool open()
{
    DBHandler handler;
    return handler.openConnection();
}

// Steps the window's statement that calls it until the time it was given
// has passed, and notes on the way whether the index build had ended.
struct WindowRead
{
    // Started by the test just before the statement runs.
    QElapsedTimer clock;
    // How many milliseconds the statement is to keep reading.
    qint64 forMs = 0;
    // One call for each step of the statement, so it shows that the statement really worked and
    // did not just wait.
    int calls = 0;
    bool lookedOften = false;
    bool builtMeanwhile = false;
};

// An SQL function that answers 1 while the time lasts and 0 afterwards, so a recursive query with
// it as its condition runs for that long. The WindowRead comes in as the user data given at
// registration and has to outlive the statement.
void windowGoesOn(sqlite3_context *context, int, sqlite3_value **)
{
    auto *read = static_cast<WindowRead *>(sqlite3_user_data(context));
    if (++read->calls > 1000)
        read->lookedOften = true;
    if (!SqliteIndexes::isRunning())
        read->builtMeanwhile = true;
    sqlite3_result_int(context, read->clock.elapsed() < read->forMs ? 1 : 0);
}

} // namespace

// There is no common init() or cleanup() here, so a test begins with the settings and the
// connection that the one before it left behind.
class TestDBHandler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartWithEmptySettings()
    {
        // With no keys at all the handler has to fill in every default itself, which the
        // comparisons below go through one by one.
        QSettings().clear();
        const QString expected = QDir::homePath() + QStringLiteral("/Documents/Tessaly/tessaly.tdb");
        QVERIFY(!QFile::exists(expected));
        QVERIFY(open());

        const QSettings s;
        QCOMPARE(s.value(QStringLiteral("prefDBDatabaseSelection")).toInt(), 0);
        QCOMPARE(s.value(QStringLiteral("prefDBServerAddress")).toString(), expected);
        QCOMPARE(s.value(QStringLiteral("prefDBDatabaseName")).toString(), expected);
        QCOMPARE(s.value(QStringLiteral("prefDBLoginUser")).toString(), QStringLiteral("tl1"));
        // An empty value and a missing key read the same, so contains() is needed to show that the
        // key was written.
        QVERIFY(s.contains(QStringLiteral("prefDBLoginPassword")));
        QCOMPARE(s.value(QStringLiteral("prefDBLoginPassword")).toString(), QString());

        QVERIFY(QFile::exists(expected));
        // The 11 tables and 39 indexes are the full schema; a table or index added to it changes
        // these numbers here and in the other tests that count them.
        QCOMPARE(tableCount(master()), 11);
        QCOMPARE(indexCount(master()), 39);
        QCOMPARE(fixedRows(master()), kFixed);
        QCOMPARE(DBHandler::defaultDatabasePath(false), expected);
    }

    void defaultPathWithoutFlagCreatesNothing()
    {
        // An earlier test may have made the folder, so it has to go before its absence can prove
        // anything.
        QDir(QDir::homePath() + QStringLiteral("/Documents")).removeRecursively();
        const QString path = DBHandler::defaultDatabasePath(false);
        QCOMPARE(path, QDir::homePath() + QStringLiteral("/Documents/Tessaly/tessaly.tdb"));
        QVERIFY(!QDir(QDir::homePath() + QStringLiteral("/Documents/Tessaly")).exists());
        // Called for its effect only: with true it makes the folder that the path lies in.
        DBHandler::defaultDatabasePath(true);
        QVERIFY(QDir(QDir::homePath() + QStringLiteral("/Documents/Tessaly")).exists());
    }

    void freshDatabase_data() { TestDatabase::addBackendData(); }
    void freshDatabase()
    {
        QFETCH(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QCOMPARE(tableCount(master()), 11);
        QCOMPARE(indexCount(master()), 39);
        QCOMPARE(fixedRows(master()), kFixed);

        // A bare item gets its column defaults.
        QVERIFY(BWDBHelper::runCommand(
            QStringLiteral("insert into tlitems (uid, tlprojects_uid, name) values (?, ?, ?)"),
            { QStringLiteral("u1"), QStringLiteral("GLOBAL INBOX"), QStringLiteral("n") }));
        // Joining null with || gives null, so the coalesce() ends in the word 'null' to keep the
        // text readable. Any date that had a default would show up in its place.
        QCOMPARE(TestDatabase::column(QStringLiteral(
                     "select priority || '/' || flagged || '/' || coalesce(start_dt, end_dt, review_dt, "
                     "completed_dt, created_dt, deleted_dt, 'null') from tlitems")),
                 QStringList { QStringLiteral("1/0/null") });

        if (backend == TestDatabase::SQLite) {
            QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlprojects (uid, name) values (?, ?)"),
                                           { QStringLiteral("p1"), QStringLiteral("P") }));
            // SQLite numbers a new row above the highest id in the table, and the fixed lists
            // already take 65535. A new project therefore cannot get the id of one of them.
            QVERIFY(BWDBHelper::selectValue(QStringLiteral("select id from tlprojects where uid=?"),
                                            { QStringLiteral("p1") }).toInt() > 65535);
        }
    }

    // Reading goes on while a received document is written on another
    // connection: the file logs ahead.
    void sqliteFileLogsAhead()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        QCOMPARE(TestDatabase::column(QStringLiteral("pragma journal_mode")), QStringList { QStringLiteral("wal") });
    }

    void secondOpenChangesNothing_data() { TestDatabase::addBackendData(); }
    void secondOpenChangesNothing()
    {
        QFETCH(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name) values ('a', 'x')")));
        // The file holds what its write-ahead log held once that is copied back.
        const auto settled = [] {
            QSqlQuery checkpoint(master());
            // Copies the log into the database file and cuts the log to nothing, so the hash of
            // the file alone covers all the data.
            checkpoint.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
            // Ends the statement so that it does not stay active on the connection while the file
            // is read.
            checkpoint.finish();
            return fileHash(TestDatabase::lastDatabaseName());
        };
        const QByteArray before = backend == TestDatabase::SQLite ? settled() : QByteArray();
        LogCapture log;
        QVERIFY(open());
        // Shows that the handler recognised the existing tables and did not take the way of a new
        // database.
        QVERIFY(log.contains(QStringLiteral("Talliard tables found at DB connection")));
        QCOMPARE(tableCount(master()), 11);
        QCOMPARE(fixedRows(master()), kFixed);
        QCOMPARE(TestDatabase::count(QStringLiteral("tlitems")), 1);
        // There is no local file to compare on PostgreSQL; the counts above have to do there.
        if (backend == TestDatabase::SQLite)
            QCOMPARE(settled(), before);
    }

    // A file made before the indexes over several columns existed gets
    // them when it is opened, on the thread pool; what it held stays.
    void olderFileGetsTheWideIndexes()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        // In the order in which missing() reports them, since lists are compared entry by entry.
        const QStringList wide = { QStringLiteral("tlitems_super_uid"), QStringLiteral("tlitems_project_open"),
                                   QStringLiteral("tlitems_uid_open"), QStringLiteral("tlitemcontext_item_context"),
                                   QStringLiteral("tlitems_repeating") };
        QCOMPARE(SqliteIndexes::missing(master()), QStringList());
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlitems (uid, name, super_uid) values ('a', 'x', 'p')")));
        // Dropping them turns the fresh file into one that looks as if it was made before they
        // existed.
        for (const QString &name : wide)
            QVERIFY(QSqlQuery(master()).exec(QStringLiteral("drop index ") + name));
        QCOMPARE(SqliteIndexes::missing(master()), wide);

        QVERIFY(open());
        // The build runs on another thread, so the test keeps the event loop going and asks again
        // until it has ended.
        QTRY_VERIFY(!SqliteIndexes::isRunning());
        QCOMPARE(SqliteIndexes::missing(master()), QStringList());
        QCOMPARE(indexCount(master()), 39);
        QCOMPARE(TestDatabase::column(QStringLiteral("select uid from tlitems where super_uid='p'")),
                 QStringList { QStringLiteral("a") });
        // Each as the schema makes it.
        int count = 0;
        // Gives a plain array and writes its length to count; the comparison with the list above
        // notices an index added to the schema but not to this test.
        const DatabaseSchema::Index *indexes = DatabaseSchema::wideIndexes(&count);
        QCOMPARE(count, int(wide.size()));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(TestDatabase::column(QStringLiteral("select group_concat(name, ', ') from pragma_index_info('%1')")
                                              .arg(QLatin1String(indexes[i].name))),
                     QStringList { QLatin1String(indexes[i].columns) });
            // Only some indexes cover part of the table. For those SQLite keeps the text of the
            // create statement, which must end with the condition from the schema.
            if (indexes[i].where) {
                const QStringList sql = TestDatabase::column(
                    QStringLiteral("select sql from sqlite_master where name='%1'").arg(QLatin1String(indexes[i].name)));
                QVERIFY2(sql.value(0).endsWith(QLatin1String(indexes[i].where)), qPrintable(sql.value(0)));
            }
        }
    }

    // While the window's connection reads the file (a list, a row) the
    // index build pauses where it is: the disk and the processor stay the
    // window's. It goes on once the window is quiet.
    void theIndexBuildPausesWhileTheWindowReads()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::SQLite), qPrintable(TestDatabase::lastError()));
        // 30000 items make the build long enough to be still at work when the read below begins;
        // on an empty table it would be over at once.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral(
            "with recursive c(x) as (select 1 union all select x + 1 from c where x < 30000) "
            "insert into tlitems (uid, name, super_uid, tlprojects_uid) select 'i' || x, 'Item', 'p', 'q' from c")));
        int count = 0;
        const DatabaseSchema::Index *indexes = DatabaseSchema::wideIndexes(&count);
        for (int i = 0; i < count; ++i)
            QVERIFY(QSqlQuery(master()).exec(QStringLiteral("drop index ") + QLatin1String(indexes[i].name)));

        // Opening finds the indexes missing and starts the build in the background.
        QVERIFY(open());
        WindowRead read;
        read.forMs = 600;
        read.clock.start();
        // Registered on the SQLite handle of the window's own connection, as only statements on
        // that connection count as the window reading. It is not marked deterministic, so SQLite
        // calls it for every row and does not reuse one answer.
        QCOMPARE(sqlite3_create_function(SqliteConnection::handleOf(master()), "go_on", 0, SQLITE_UTF8, &read,
                                         windowGoesOn, nullptr, nullptr),
                 SQLITE_OK);
        QSqlQuery query(master());
        // One single statement that keeps stepping for the 600 ms: each row asks go_on() whether
        // there is to be another.
        QVERIFY(query.exec(QStringLiteral(
            "with recursive c(x) as (select 1 union all select x + 1 from c where go_on()) select count(*) from c")));
        QVERIFY(read.clock.elapsed() >= read.forMs);
        QVERIFY(read.lookedOften);
        // Seen from inside the read: at no call had the build come to its end.
        QVERIFY(!read.builtMeanwhile);
        // The build still has work left after the read, so it was really held back and had not
        // failed or finished early.
        QVERIFY(SqliteIndexes::isRunning());
        // Ends the read, so that the window counts as quiet and the build can go on.
        query.finish();
        // The whole build may still lie ahead, so it gets 20 seconds instead of the five that
        // QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(!SqliteIndexes::isRunning(), 20000);
        QCOMPARE(SqliteIndexes::missing(master()), QStringList());
    }

    void existingKeysAreNeverOverwritten()
    {
        QSettings s;
        s.clear();
        const QString path = QDir::tempPath() + QStringLiteral("/keys/tessaly.tdb");
        QDir().mkpath(QDir::tempPath() + QStringLiteral("/keys"));
        s.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        // An empty value is still an existing key. The handler must tell it from a missing one and
        // leave it empty, also when it could offer a default.
        s.setValue(QStringLiteral("prefDBServerAddress"), QString());
        s.setValue(QStringLiteral("prefDBDatabaseName"), path);
        s.setValue(QStringLiteral("prefDBLoginUser"), QString());
        s.sync();
        QVERIFY(open());
        QCOMPARE(s.value(QStringLiteral("prefDBServerAddress")).toString(), QString());
        QCOMPARE(s.value(QStringLiteral("prefDBLoginUser")).toString(), QString());
        QCOMPARE(s.value(QStringLiteral("prefDBDatabaseName")).toString(), path);
        // The one key that was not set beforehand; it is added while the others stay.
        QVERIFY(s.contains(QStringLiteral("prefDBLoginPassword")));
        // The file is made at the path from the settings and not at the default one.
        QVERIFY(QFile::exists(path));
    }

    void otherSelectionKeepsEarlierMaster_data() { TestDatabase::addBackendData(); }
    void otherSelectionKeepsEarlierMaster()
    {
        QFETCH(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        QSettings s;
        // 0 stands for the SQLite file and 1 for the PostgreSQL server in these tests; 2 is
        // neither.
        s.setValue(QStringLiteral("prefDBDatabaseSelection"), 2);
        s.sync();
        LogCapture log;
        QVERIFY(!open());
        QVERIFY(log.contains(QStringLiteral("DB open error:")));
        // The connection from the earlier open still answers with the three fixed projects, so the
        // failed attempt did not close or replace it.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")), 3);
    }

    void nonDatabaseFileIsLeftAlone()
    {
        QVERIFY(TestDatabase::configureFresh(TestDatabase::SQLite));
        const QString path = TestDatabase::lastDatabaseName();
        {
            // The block closes the file, so that all of it is on disk before the hash is taken.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 200 lines of 34 bytes, 6800 in all. The file must not be empty, since SQLite takes
            // an empty file for a new database and would fill it.
            f.write(QByteArray("This is a letter, not a database.\n").repeated(200));
        }
        const QByteArray before = fileHash(path);
        QVERIFY(!open());
        QCOMPARE(fileHash(path), before);

        // Creating a database at a chosen path has to spare a foreign file just as opening does.
        PreferencesDBHandlerLocal local;
        local.createDatabaseWithPath(path);
        QCOMPARE(fileHash(path), before);
    }

    void missingFolderFails()
    {
        QVERIFY(TestDatabase::configureFresh(TestDatabase::SQLite));
        QSettings s;
        // SQLite makes a missing file but not a missing folder, so the open has to fail.
        s.setValue(QStringLiteral("prefDBDatabaseName"), QDir::tempPath() + QStringLiteral("/no/such/folder/x.tdb"));
        s.sync();
        LogCapture log;
        QVERIFY(!open());
        QVERIFY(log.contains(QStringLiteral("DB open error:")));
    }

    void unreachableServer()
    {
        QSettings s;
        s.clear();
        s.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
        // A port on the local machine where no server is expected, so the attempt fails without
        // needing a network.
        s.setValue(QStringLiteral("prefDBServerAddress"), QStringLiteral("127.0.0.1:1"));
        s.setValue(QStringLiteral("prefDBDatabaseName"), QStringLiteral("nothing"));
        s.sync();
        LogCapture log;
        QVERIFY(!open());
        QVERIFY(log.contains(QStringLiteral("DB open error:")));
    }

    void passwordComesFromSecretStoreAndIsNeverLogged()
    {
        QVERIFY2(TestDatabase::configureFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        // An older version kept the password in the settings file.
        SecretStore::remove(QStringLiteral("prefDBLoginPassword"));
        QSettings s;
        // Put where the older version had it, with the store emptied first, so that the password
        // can only reach the store by being moved.
        s.setValue(QStringLiteral("prefDBLoginPassword"), TestDatabase::pgPassword());
        s.sync();
        LogCapture log;
        QVERIFY(open());
        // After opening, the key in the settings is empty and the store holds the password. Since
        // the open succeeded, the moved password was also the one used.
        QCOMPARE(s.value(QStringLiteral("prefDBLoginPassword")).toString(), QString());
        QCOMPARE(SecretStore::read(QStringLiteral("prefDBLoginPassword")), TestDatabase::pgPassword());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(TestDatabase::pgPassword()), qPrintable(line));

        // Proves that the store is what counts from now on: with another password there the server
        // must refuse the login.
        SecretStore::write(QStringLiteral("prefDBLoginPassword"), QStringLiteral("wrong"));
        log.clear();
        QVERIFY(!open());
        QVERIFY(log.contains(QStringLiteral("DB open error:")));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QStringLiteral("wrong\"")), qPrintable(line));
    }

    void postgresGetsNoTablesFromTheProgram()
    {
        QVERIFY2(TestDatabase::configureFresh(TestDatabase::PostgreSQL, TestDatabase::Empty),
                 qPrintable(TestDatabase::lastError()));
        // The result does not matter here, only that no table was made on the empty server
        // database.
        open();
        QCOMPARE(tableCount(master()), 0);
    }

    void postgresInsertsOnlyMissingFixedRows()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        // The comment marks the row; it would be lost if the handler wrote the Inbox anew instead
        // of leaving it alone.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("update tlprojects set comment='kept' where id=-1")));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("delete from tlprojects where id=65534")));
        QVERIFY(open());
        // Three again: the deleted list is back and the other two were not added a second time.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects")), 3);
        QCOMPARE(TestDatabase::column(QStringLiteral("select comment from tlprojects where id=-1")),
                 QStringList { QStringLiteral("kept") });
        QCOMPARE(TestDatabase::count(QStringLiteral("tlprojects"), QStringLiteral("uid=?"),
                                     { QStringLiteral("GLOBAL COMPLETED") }), 1);
    }

    // New projects are numbered above the fixed lists' ids, so the server
    // never refuses one as a duplicate of Trash or Completed.
    void newProjectsMissTheFixedIds()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlprojects (uid, name) values (?, ?)"),
                                       { QStringLiteral("p"), QStringLiteral("P") }));
        QVERIFY(TestDatabase::column(QStringLiteral("select id from tlprojects where uid=?"), { QStringLiteral("p") })
                    .value(0)
                    .toInt()
                > 65535);
    }

    // Writers cut outside text to the widths the program knows; the server
    // enforces its own, so the two must agree for every column.
    void columnWidthsAreTheServers()
    {
        QVERIFY2(TestDatabase::openFresh(TestDatabase::PostgreSQL), qPrintable(TestDatabase::lastError()));
        QSqlQuery q(master());
        // The length is null for columns that are not limited text; -1 takes its place, which is
        // also what columnWidth() gives for a column without a limit.
        QVERIFY(q.exec(QStringLiteral("select table_name, column_name, coalesce(character_maximum_length, -1) "
                                      "from information_schema.columns where table_schema='public'")));
        int varchars = 0;
        while (q.next()) {
            const QString table = q.value(0).toString();
            // The schema may hold tables that the program does not know, and those have no width
            // to compare.
            if (!DatabaseSchema::tableNames().contains(table))
                continue;
            const QString column = q.value(1).toString();
            const int width = q.value(2).toInt();
            // Date-times, durations and single letters have other types on
            // SQLite; the program writes them in forms that fit.
            if (DatabaseSchema::columnWidth(table, column) < 0 && width > 0)
                continue;
            // Table and column are part of both texts, so a mismatch names the column and not just
            // two numbers.
            QCOMPARE(table + QLatin1Char('.') + column + QLatin1Char(' ')
                         + QString::number(DatabaseSchema::columnWidth(table, column)),
                     table + QLatin1Char('.') + column + QLatin1Char(' ') + QString::number(width));
            varchars += width > 0 ? 1 : 0;
        }
        // Without this the test would pass if the query gave no rows and nothing was compared.
        QVERIFY(varchars > 50);
        QCOMPARE(DatabaseSchema::columnWidth(QStringLiteral("tlcontexts"), QStringLiteral("name")), -1);
        QCOMPARE(DatabaseSchema::columnWidth(QStringLiteral("tlcontexts"), QStringLiteral("location_name")), 400);
    }

    void resetAllTables_data() { TestDatabase::addBackendData(); }
    void resetAllTables()
    {
        QFETCH(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // One row for each of the 11 tables, so a table that the reset forgets shows up as not
        // empty.
        const QStringList inserts = {
            QStringLiteral("insert into tlitems (uid, name) values ('i', 'n')"),
            QStringLiteral("insert into tlprojects (uid, name) values ('p', 'n')"),
            QStringLiteral("insert into tlcontexts (uid, subject) values ('c', 's')"),
            QStringLiteral("insert into tlitemcontext (uid, itemuid, contextuid) values ('l', 'i', 'c')"),
            QStringLiteral("insert into tlprojectcontext (uid, projectuid, contextuid) values ('l', 'p', 'c')"),
            QStringLiteral("insert into tlattachments (uid, itemuid) values ('a', 'i')"),
            QStringLiteral("insert into tlitempredecessors (uid) values ('x')"),
            QStringLiteral("insert into tlitemprogress (uid) values ('x')"),
            QStringLiteral("insert into tlreminders (uid) values ('x')"),
            QStringLiteral("insert into tlsync (syncpartner) values ('x')"),
            QStringLiteral("insert into tlsynclog (uid) values ('x')"),
        };
        for (const QString &s : inserts)
            QVERIFY2(BWDBHelper::runCommand(s), qPrintable(s));
        SyncPartnerApprovals::approve(QStringLiteral("phone"));

        // A database that refuses part of the wipe, or the fixed lists put
        // back after it, keeps everything, and so do the approvals.
        for (const char *operation : { "delete", "insert" }) {
            // Makes the database turn down this operation on tlprojects. With "delete" the wipe
            // itself fails; with "insert" the wipe works but the fixed lists cannot be put back.
            QVERIFY(TestDatabase::refuse(QLatin1String(operation), QStringLiteral("tlprojects")));
            const QStringList before = tableCounts();
            // The reset has to be one transaction: tables emptied before the refusal must come
            // back, as the unchanged counts show.
            QVERIFY2(!DBHandler().resetAllTables(master()), operation);
            QCOMPARE(tableCounts(), before);
            QCOMPARE(SyncPartnerApprovals::approved(), QStringList { QStringLiteral("phone") });
            // Lifted before the next round, so that each round meets one refusal only, and the
            // reset after the loop meets none.
            QVERIFY(TestDatabase::stopRefusing(QLatin1String(operation), QStringLiteral("tlprojects")));
        }

        QVERIFY(DBHandler().resetAllTables(master()));
        // tlprojects is not in this list because it is not left empty; its three fixed rows are
        // checked below.
        for (const char *t : { "tlitems", "tlcontexts", "tlitemcontext", "tlprojectcontext", "tlattachments",
                                  "tlitempredecessors", "tlitemprogress", "tlreminders", "tlsync", "tlsynclog" })
            QCOMPARE(TestDatabase::count(QLatin1String(t)), 0);
        QCOMPARE(fixedRows(master()), kFixed);
        QCOMPARE(tableCount(master()), 11);
        // With every sync state gone, every partner is asked about again.
        QCOMPARE(SyncPartnerApprovals::approved(), QStringList());
    }

    void resetSyncWithPartner_data() { TestDatabase::addBackendData(); }
    void resetSyncWithPartner()
    {
        QFETCH(int, backend);
        QVERIFY2(TestDatabase::openFresh(backend), qPrintable(TestDatabase::lastError()));
        // The apostrophe would break the statement if the name were pasted into it.
        const QString key = QStringLiteral("Bob's phone");
        // The key is there twice, so all of its rows have to go. "Bob" is the beginning of the key
        // and must stay, which shows that the whole name is compared.
        for (const QString &p : { key, key, QStringLiteral("Bob"), QStringLiteral("cloud") })
            QVERIFY(BWDBHelper::runCommand(QStringLiteral("insert into tlsync (syncpartner, lastsync) values (?, ?)"),
                                           { p, QStringLiteral("2020-01-01 00:00:00 +0000") }));
        SyncPartnerApprovals::approve(key);
        SyncPartnerApprovals::approve(QStringLiteral("Bob"));
        QWidget window;
        QString title, text;
        // Has to be set up before the call, because the reset shows a modal box and does not
        // return until it is answered. The texts are copied out while the box still exists.
        auto answered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *box = qobject_cast<BWMessageBox *>(w);
            QVERIFY(box);
            title = box->text();
            text = box->informativeText();
            box->acceptButton()->click();
        });
        QVERIFY(DBHandler().resetSyncWithPartner(master(), key, &window));
        // Tells that a box really came up; otherwise the texts below would just be empty.
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Application Sync Reset Completed"));
        QVERIFY(text.startsWith(QStringLiteral("Your Application's sync status has been successfully reset.")));
        QCOMPARE(TestDatabase::column(QStringLiteral("select syncpartner from tlsync order by syncpartner")),
                 (QStringList { QStringLiteral("Bob"), QStringLiteral("cloud") }));
        // The approval goes with the sync state; another partner's stays.
        QCOMPARE(SyncPartnerApprovals::approved(), QStringList { QStringLiteral("Bob") });

        // No widget: nothing is shown, the rows still go.
        const int topLevels = QApplication::topLevelWidgets().size();
        DBHandler().resetSyncWithPartner(master(), QStringLiteral("Bob"), nullptr);
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
        // Only the row of "cloud" is left.
        QCOMPARE(TestDatabase::count(QStringLiteral("tlsync")), 1);

        // A failing delete says so, and withdraws nothing.
        SyncPartnerApprovals::approve(key);
        // With the table gone the delete fails on either backend.
        QVERIFY(BWDBHelper::runCommand(QStringLiteral("drop table tlsync")));
        answered = DialogDriver::answerNextModal([&](QWidget *w) {
            auto *box = qobject_cast<BWMessageBox *>(w);
            QVERIFY(box);
            title = box->text();
            box->acceptButton()->click();
        });
        QVERIFY(!DBHandler().resetSyncWithPartner(master(), key, &window));
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Application Sync Reset Failed"));
        // The approval is withdrawn only after the rows are really gone, so a failure leaves both
        // as they were.
        QVERIFY(SyncPartnerApprovals::isApproved(key));
    }

    void createDatabaseWithPath()
    {
        QVERIFY(TestDatabase::openFresh(TestDatabase::SQLite));
        const QString masterName = master().databaseName();
        const QString path = QDir::tempPath() + QStringLiteral("/created/new.tdb");
        QDir().mkpath(QDir::tempPath() + QStringLiteral("/created"));
        PreferencesDBHandlerLocal().createDatabaseWithPath(path);
        // SETUP is the connection used while the file is made; it must not stay registered, or it
        // would keep the file open and the name taken.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("SETUP")));
        {
            // Opened for writing because a row is added below. The block ends before the
            // connection is dropped, so no copy of it is left in use.
            const QSqlDatabase made = openCheckConnection(path, false);
            QCOMPARE(tableCount(made), 11);
            QCOMPARE(indexCount(made), 39);
            QCOMPARE(fixedRows(made), kFixed);
            // This row marks the file: if the second call made the database anew, it would be
            // gone.
            QVERIFY(QSqlQuery(made).exec(QStringLiteral("insert into tlitems (uid, name) values ('keep', 'me')")));
        }
        dropCheckConnection();
        // Making another file must not turn the running program over to it.
        QCOMPARE(master().databaseName(), masterName);

        // An existing database stays as it is.
        const QByteArray before = fileHash(path);
        PreferencesDBHandlerLocal().createDatabaseWithPath(path);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("SETUP")));
        QCOMPARE(fileHash(path), before);
        {
            // The query holds the only copy of the connection here, so the end of the block frees
            // both.
            QSqlQuery q(openCheckConnection(path));
            QVERIFY(q.exec(QStringLiteral("select count(*) from tlitems")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        dropCheckConnection();
    }

    void holdsItemsTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("expected");
        QTest::newRow("complete database") << "complete" << true;
        QTest::newRow("database without the items table") << "other tables" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("folder") << "folder" << false;
    }
    void holdsItemsTable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, expected);
        // The hash gives each kind a file name of its own without the blanks some of them contain.
        const QString path = QDir::tempPath() + QStringLiteral("/check-") + QString::number(qHash(kind)) + QStringLiteral(".tdb");
        // Clears away a file left by an earlier run, which matters most for the kind that must be
        // missing.
        QFile::remove(path);
        if (kind == QLatin1String("complete")) {
            PreferencesDBHandlerLocal().createDatabaseWithPath(path);
        } else if (kind == QLatin1String("other tables")) {
            {
                QSqlDatabase db = openCheckConnection(path, false);
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table notes (body text)")));
            }
            dropCheckConnection();
        } else if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("This is a letter, not a database.\n").repeated(200));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        }
        // Empty for the missing file and the folder, as neither can be read; for the other kinds
        // it is the hash of the content.
        const QByteArray before = fileHash(path);

        // The items table is what decides: a valid SQLite file with other tables is turned down
        // just like a text file.
        QCOMPARE(PreferencesDBHandlerLocal::holdsItemsTable(path), expected);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("SETUP")));
        // Asking must not create anything; a plain SQLite open would leave a new file at the
        // missing path.
        QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("missing"));
        QCOMPARE(fileHash(path), before);
        // QFile::remove() at the start of the test does not delete folders, so this one is taken
        // away here.
        if (kind == QLatin1String("folder"))
            QDir(path).removeRecursively();
    }
};

TESSALY_TEST_MAIN(TestDBHandler)
#include "tst_dbhandler.moc"
