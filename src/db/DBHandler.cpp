#include "DBHandler.h"

#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "ConnectionRelease.h"
#include "DatabaseChangeMark.h"
#include "DatabaseSchema.h"
#include "DatabaseSettingsKeys.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "SecretStore.h"
#include "SqliteConnection.h"
#include "SqliteIndexes.h"
#include "SqliteMemory.h"
#include "SyncPartnerApprovals.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace DatabaseSettingsKeys;

void logLastInsertIdSupport(const QSqlDatabase &db)
{
    if (db.driver() && db.driver()->hasFeature(QSqlDriver::LastInsertId))
        qCDebug(lcDb) << "LastInsertID supported.";
    else
        qCDebug(lcDb) << "LastInsertID not supported.";
}

// "host" or "host:port"; a bare IPv6 address keeps its colons.
void applyServerAddress(QSqlDatabase &db, const QString &address)
{
    static const QRegularExpression hostPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
    const QRegularExpressionMatch m = hostPort.match(address);
    if (m.hasMatch()) {
        db.setHostName(m.captured(1));
        db.setPort(m.captured(2).toInt());
    } else {
        db.setHostName(address);
    }
}

} // namespace

DBHandler::DBHandler(QObject *parent)
    : QObject(parent)
{
}

DBHandler::~DBHandler() = default;

QString DBHandler::defaultDatabasePath(bool createFolder)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Documents/Tessaly");
    if (createFolder && !QDir(folder).exists())
        QDir().mkpath(folder);
    return folder + QStringLiteral("/tessaly.tdb");
}

QString DBHandler::escapeSQLQuotes(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool DBHandler::findItemsTable(QSqlDatabase db, bool *found)
{
    *found = false;
    const QString statement = BWDBHelper::isPostgreSQL(db)
        ? QStringLiteral("select * from pg_tables where tablename='tlitems'")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE name='tlitems'");
    qCDebug(lcDb) << statement;
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        qCWarning(lcDb) << "DB test query failed:" << q.lastError().text();
        return false;
    }
    while (q.next()) {
        qCDebug(lcDb) << q.value(0).toString();
        *found = true;
    }
    return true;
}

bool DBHandler::openConnection()
{
    const QString defaultPath = defaultDatabasePath(true);

    QSettings settings;
    const auto setDefault = [&settings](const char *key, const QVariant &value) {
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), value);
    };
    setDefault(kSelection, 0);
    setDefault(kServer, defaultPath);
    setDefault(kName, defaultPath);
    setDefault(kUser, QStringLiteral("tl1"));
    setDefault(kPassword, QString());
    // The password lives in the secret store, never in the settings file.
    SecretStore::migrateFromSettings(settings, QLatin1String(kPassword));
    settings.sync();

    const int selection = settings.value(QLatin1String(kSelection), 0).toInt();
    const QString server = settings.value(QLatin1String(kServer), defaultPath).toString();
    const QString name = settings.value(QLatin1String(kName), defaultPath).toString();
    const QString user = settings.value(QLatin1String(kUser), QStringLiteral("tl1")).toString();

    SqliteMemory::install();
    QSqlDatabase db;
    if (selection == 0 || selection == 1) {
        // The connection this one replaces (a switch) closes off this thread.
        ConnectionRelease::remove(QStringLiteral("MASTER"));
        db = QSqlDatabase::addDatabase(selection == 0 ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                       QStringLiteral("MASTER"));
    }
    DatabaseChangeMark::connectionOpened();

    if (db.isValid()) {
        applyServerAddress(db, server);
        db.setDatabaseName(name);
        db.setUserName(user);
        if (selection == 1)
            db.setPassword(SecretStore::read(QLatin1String(kPassword)));
    }
    if (!db.open()) {
        qCWarning(lcDb).noquote() << "DB open error:" << ('"' + db.lastError().text() + '"');
        return false;
    }

    if (selection == 0) {
        // SQLite's default page cache is 2 MB: large lists would read most
        // pages from the file again on every reload.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("pragma cache_size=-65536"));
        // A received document is written in the background meanwhile.
        SqliteConnection::useForWindow(db);
    }
    qCDebug(lcDb).noquote() << "DB connection opened to: "
                            << ('"' + db.hostName() + "\"/\"" + db.databaseName() + '"');
    logLastInsertIdSupport(db);

    bool found = false;
    if (!findItemsTable(db, &found)) {
        // Not a database we can read (for example some other file): leave it alone.
        db.close();
        return false;
    }
    if (found) {
        qCDebug(lcDb) << "Talliard tables found at DB connection";
        // A server database gets its tables from the administrator's
        // schema.sql; the fixed rows it may still lack come from here.
        if (selection == 1)
            preloadTablesOnConnection(db);
        // A file made by an older version gets the newer indexes, off the
        // window's thread.
        if (selection == 0)
            SqliteIndexes::addMissing(db);
        return true;
    }
    qCDebug(lcDb) << "DB connection does not contain Talliard tables. Creating tables.\n\n";
    if (selection == 0)
        createSQLiteTablesOnConnection(db);
    preloadTablesOnConnection(db);
    return true;
}

void DBHandler::createSQLiteTablesOnConnection(QSqlDatabase db)
{
    qCDebug(lcDb) << "void DBHandler::createSQLiteTablesOnConnection(QSqlDatabase db)";
    // One transaction spares an SQLite file 49 separate syncs; a failing
    // statement does not end an SQLite transaction.
    DbTransaction transaction(db);
    for (const QString &statement : DatabaseSchema::sqliteStatements()) {
        QSqlQuery q(db);
        q.exec(statement);
        qCDebug(lcSql) << statement << q.lastError();
    }
    transaction.commit();
}

bool DBHandler::preloadTablesOnConnection(QSqlDatabase db)
{
    qCDebug(lcDb) << "bool DBHandler::preloadTablesOnConnection(QSqlDatabase db)";
    int count = 0;
    const DatabaseSchema::FixedRow *rows = DatabaseSchema::fixedRows(&count);
    bool all = true;
    for (int i = 0; i < count; ++i) {
        QSqlQuery look(db);
        const QString lookup = QStringLiteral("select name from tlprojects where id=?");
        qCDebug(lcSql) << lookup << rows[i].id;
        const bool looked = BWDBHelper::exec(look, lookup, { rows[i].id });
        if (looked && look.next())
            continue;
        look.finish();
        QSqlQuery insert(db);
        const QString statement = DatabaseSchema::fixedRowInsert(rows[i]);
        const bool inserted = looked && insert.exec(statement);
        qCDebug(lcDb) << statement << insert.lastError();
        all = all && inserted;
    }
    return all;
}

bool DBHandler::resetSyncWithPartner(QSqlDatabase db, const QString &syncPartnerUID,
                                     QWidget *confirmDialogAttachedTo)
{
    // First end what the partner is doing, so that nothing it still sends
    // brings its rows back after they are gone.
    SyncPartnerApprovals::endAccess(syncPartnerUID);
    QSqlQuery q(db);
    const bool ok = BWDBHelper::exec(q, QStringLiteral("delete from tlsync where syncpartner=?"),
                                     { syncPartnerUID });
    qCDebug(lcDb) << q.lastError();
    // An approval that outlived the reset would let the partner back in
    // without asking.
    if (ok)
        SyncPartnerApprovals::withdraw(syncPartnerUID);
    if (!confirmDialogAttachedTo)
        return ok;

    BWMessageBox box(confirmDialogAttachedTo);
    if (!ok) {
        box.setText(QStringLiteral("Application Sync Reset Failed"));
        box.setInformativeText(QStringLiteral(
            "There has been an error resetting your Application's Cloud sync data. Please check "
            "your provided credentials."));
    } else {
        box.setText(QStringLiteral("Application Sync Reset Completed"));
        box.setInformativeText(QStringLiteral(
            "Your Application's sync status has been successfully reset. Please keep in mind "
            "that the next sync with this Application will re-transfer all data to the Cloud."));
    }
    box.setAcceptButtonText(QStringLiteral("Close"));
    box.exec();
    return ok;
}

bool DBHandler::resetAllTables(QSqlDatabase db)
{
    if (!emptyAllTables(db))
        return false;
    SyncPartnerApprovals::withdrawAll();
    return true;
}

bool DBHandler::emptyAllTables(QSqlDatabase db)
{
    static const char *const tables[] = {
        "tlitempredecessors", "tlitemprogress", "tlprojectcontext", "tlitemcontext",
        "tlattachments",      "tlreminders",    "tlcontexts",       "tlitems",
        "tlprojects",         "tlsynclog",      "tlsync",
    };
    // All or nothing: a half-emptied database would be worse than none.
    DbTransaction transaction(db);
    bool ok = transaction.isActive();
    for (const char *table : tables) {
        if (!ok)
            break;
        QSqlQuery q(db);
        const QString statement = QStringLiteral("delete from ") + QLatin1String(table);
        ok = q.exec(statement);
        qCDebug(lcDb) << statement << q.lastError();
    }
    // The fixed lists go back in the same transaction: without them the
    // reset has failed, and the database stays as it was.
    ok = ok && preloadTablesOnConnection(db);
    if (!ok || !transaction.commit()) {
        transaction.rollback();
        qCWarning(lcDb) << "resetting all tables failed; the database is unchanged";
        return false;
    }
    // vacuum cannot run inside a transaction. On a server only these
    // tables: the server's own are not the program's to vacuum.
    QString statement = QStringLiteral("vacuum");
    if (BWDBHelper::isPostgreSQL(db)) {
        QStringList names;
        for (const char *table : tables)
            names << QLatin1String(table);
        statement += QLatin1Char(' ') + names.join(QStringLiteral(", "));
    }
    QSqlQuery vacuum(db);
    vacuum.exec(statement);
    qCDebug(lcDb) << statement << vacuum.lastError();
    return true;
}
