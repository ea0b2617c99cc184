/*
 * Writes the settings that lead DBHandler to a new SQLite or PostgreSQL database, then counts,
 * reads and blocks rows in the opened database for tests. A test calls openFresh first; the query
 * and trigger helpers then find the connection by the name "MASTER" in Qt's registry, so no handle
 * is passed around. Two file-level strings keep the last database name and error for failure
 * messages. Failures come back as return values, which the calling test has to check.
 */
#include "TestDatabase.h"

#include "DBHandler.h"
#include "DbTransaction.h"
#include "PgDatabaseSupply.h"
#include "SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Assigned only once a configuration has got its database, so after a failed PostgreSQL set-up it
// still names the previous one.
QString g_lastName;
QString g_lastError;

// SQLite files of tests live in memory-backed /dev/shm when there is one:
// every commit there costs no disk sync. The folder goes when the test ends.
struct SqliteFolder {
    QString path;
    SqliteFolder()
    {
        // A missing folder counts as not writable, so systems without /dev/shm fall through to the
        // normal temporary folder.
        const QString shm = QStringLiteral("/dev/shm");
        const QString base = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        path = base + QStringLiteral("/tessaly-test-%1-%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        QDir().mkpath(path);
    }
    ~SqliteFolder() { QDir(path).removeRecursively(); }
};

QString sqliteFolder()
{
    // Built on the first call, so a run that uses only PostgreSQL makes no folder; destroyed, with
    // its contents, at normal process exit.
    static SqliteFolder folder;
    return folder.path;
}

QString newSqliteName()
{
    return QStringLiteral("t_%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

void TestDatabase::addBackendData()
{
    // A value that matches neither backend name leaves the column without rows.
    const QByteArray only = qgetenv("TESSALY_TEST_BACKEND");
    QTest::addColumn<int>("backend");
    for (int backend : { int(SQLite), int(PostgreSQL) }) {
        const QString name = backendName(backend);
        if (only.isEmpty() || name == QLatin1String(only))
            QTest::newRow(qPrintable(name)) << backend;
    }
}

QString TestDatabase::backendName(int backend)
{
    return backend == PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

QString TestDatabase::pgHost() { return qEnvironmentVariable("TESSALY_TEST_PG_HOST"); }
int TestDatabase::pgPort() { return qEnvironmentVariableIntValue("TESSALY_TEST_PG_PORT"); }
QString TestDatabase::pgUser() { return qEnvironmentVariable("TESSALY_TEST_PG_USER"); }
QString TestDatabase::pgPassword() { return qEnvironmentVariable("TESSALY_TEST_PG_PASSWORD"); }
QString TestDatabase::lastError() { return g_lastError; }
QString TestDatabase::lastDatabaseName() { return g_lastName; }

bool TestDatabase::configureFresh(int backend, Content content)
{
    g_lastError.clear();
    QSettings settings;
    settings.clear();
    if (backend == PostgreSQL) {
        // Only PostgreSQL looks at content: it picks the template database to copy from. The
        // SQLite branch makes just a folder and a path either way.
        const QString templ = content == WithSchema ? QStringLiteral("tessaly_template")
                                                    : QStringLiteral("template0");
        const QString name = PgDatabaseSupply::instance().take(templ, &g_lastError);
        if (name.isEmpty())
            return false;
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 1);
        settings.setValue(QStringLiteral("prefDBServerAddress"),
                          QStringLiteral("%1:%2").arg(pgHost()).arg(pgPort()));
        settings.setValue(QStringLiteral("prefDBDatabaseName"), name);
        settings.setValue(QStringLiteral("prefDBLoginUser"), pgUser());
        // The settings key stays empty and the real password goes through SecretStore under the
        // same key name.
        settings.setValue(QStringLiteral("prefDBLoginPassword"), QString());
        SecretStore::write(QStringLiteral("prefDBLoginPassword"), pgPassword());
        g_lastName = name;
    } else {
        // The file name is fixed, so the random folder is what keeps two databases of one process
        // apart.
        const QString folder = sqliteFolder() + QLatin1Char('/') + newSqliteName();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/tessaly.tdb");
        settings.setValue(QStringLiteral("prefDBDatabaseSelection"), 0);
        settings.setValue(QStringLiteral("prefDBServerAddress"), path);
        settings.setValue(QStringLiteral("prefDBDatabaseName"), path);
        settings.setValue(QStringLiteral("prefDBLoginUser"), QStringLiteral("tl1"));
        settings.setValue(QStringLiteral("prefDBLoginPassword"), QString());
        g_lastName = path;
    }
    // Writes the keys out now instead of leaving it to the event loop or the destructor.
    settings.sync();
    return true;
}

void TestDatabase::refuseNextTransaction()
{
    DbTransaction::refuseNextBegin(QStringLiteral("MASTER"));
}

bool TestDatabase::openFresh(int backend)
{
    if (!configureFresh(backend))
        return false;
    DBHandler handler;
    if (!handler.openConnection()) {
        // configureFresh cleared the error and set the name, so this message belongs to the
        // database just configured.
        g_lastError = QStringLiteral("openConnection failed on ") + g_lastName;
        return false;
    }
    return true;
}

// Table and condition are pasted into the statement as they are; only the values are bound, in
// order, to its placeholders. With "uid = ?" and one value, the text ends in " where uid = ?".
int TestDatabase::count(const QString &table, const QString &where, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // -1 keeps a failed query apart from an empty table, which gives 0.
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList TestDatabase::column(const QString &statement, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MASTER")));
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // The error text takes the place of the rows, so a comparison with the expected list fails and
    // shows the driver's message. A query without rows gives an empty list instead.
    if (!q.exec())
        return { QStringLiteral("<error: %1>").arg(q.lastError().text()) };
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {

// Operation and table go into the statement text: only plain names.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// SQLite trigger names are unique per database, not per table, so the table is part of the name:
// "insert" on "items" gives refuse_insert_items. refuse and stopRefusing must be called with the
// same operation and table to meet on one trigger.
QString refusalTrigger(const QString &operation, const QString &table)
{
    return QStringLiteral("refuse_%1_%2").arg(operation, table);
}

} // namespace

bool TestDatabase::refuse(const QString &operation, const QString &table, const QString &condition)
{
    if (!plainName(operation) || !plainName(table))
        return false;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("MASTER"));
    QSqlQuery q(db);
    const QString trigger = refusalTrigger(operation, table);
    // PostgreSQL triggers call a function, which has to exist first; "or replace" lets later calls
    // define it again. The trigger itself has no such clause, so a second refuse for the same
    // operation and table returns false until stopRefusing has run. An error raised here also
    // leaves an open transaction unusable until it is rolled back.
    if (db.driverName() == QLatin1String("QPSQL")) {
        return q.exec(QStringLiteral("create or replace function tessaly_refuse() returns trigger as "
                                     "$$ begin raise exception 'refused'; end $$ language plpgsql"))
            && q.exec(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function tessaly_refuse()")
                          .arg(trigger, operation, table,
                               condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition)));
    }
    // SQLite takes the body inline. raise(abort) undoes the current statement but keeps an open
    // transaction alive, unlike PostgreSQL.
    return q.exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, 'refused'); end")
                      .arg(trigger, operation, table,
                           condition.isEmpty() ? QString() : QStringLiteral("for each row when %1").arg(condition)));
}

bool TestDatabase::stopRefusing(const QString &operation, const QString &table)
{
    if (!plainName(operation) || !plainName(table))
        return false;
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("MASTER"));
    QSqlQuery q(db);
    const QString trigger = refusalTrigger(operation, table);
    // PostgreSQL needs the table to find a trigger, while SQLite finds it by name alone. Because
    // of "if exists", dropping a trigger that was never set also succeeds.
    return q.exec(db.driverName() == QLatin1String("QPSQL")
                      ? QStringLiteral("drop trigger if exists %1 on %2").arg(trigger, table)
                      : QStringLiteral("drop trigger if exists %1").arg(trigger));
}
