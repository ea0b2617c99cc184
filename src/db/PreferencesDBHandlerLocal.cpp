/*
 * Opens a database file under one fixed connection name, either to fill it with tables and first
 * rows or to look for the items table. Each public call has a helper do the work, then drops the
 * connection. The split matters: Qt wants no QSqlDatabase handle left when a connection is
 * removed, and the helper's handle ends with its return.
 */
#include "PreferencesDBHandlerLocal.h"

#include "DBHandler.h"
#include "Logging.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

namespace {

const QString kSetup = QStringLiteral("SETUP");

void createOnSetupConnection(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSetup);
    db.setDatabaseName(path);
    if (!db.open()) {
        qCWarning(lcDb).noquote() << "DB open error:" << ('"' + db.lastError().text() + '"');
        return;
    }
    qCDebug(lcDb) << "DB connection opened.";
    if (db.driver() && db.driver()->hasFeature(QSqlDriver::LastInsertId))
        qCDebug(lcDb) << "LastInsertID supported.";
    else
        qCDebug(lcDb) << "LastInsertID not supported.";

    bool found = false;
    // A failed lookup stops here, so it is not mistaken for a file without tables.
    if (!DBHandler::findItemsTable(db, &found))
        return;
    if (found) {
        qCDebug(lcDb) << "Talliard tables found at DB connection";
        return;
    }
    qCDebug(lcDb) << "DB connection does not contain Talliard tables. Creating tables.\n\n";
    DBHandler handler;
    handler.createSQLiteTablesOnConnection(db);
    handler.preloadTablesOnConnection(db);
}

bool checkOnSetupConnection(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSetup);
    // Connect options only count when set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(path);
    if (!db.open()) {
        qCWarning(lcDb).noquote() << "DB open error:" << ('"' + db.lastError().text() + '"');
        return false;
    }
    bool found = false;
    return DBHandler::findItemsTable(db, &found) && found;
}

// An open file would stay locked and the name would stay taken.
void dropSetupConnection()
{
    // False keeps Qt from opening a connection that is closed, as after a failed open; this
    // temporary handle is gone before the removal below.
    QSqlDatabase::database(kSetup, false).close();
    QSqlDatabase::removeDatabase(kSetup);
}

} // namespace

PreferencesDBHandlerLocal::PreferencesDBHandlerLocal(QObject *parent)
    : QObject(parent)
{
}

PreferencesDBHandlerLocal::~PreferencesDBHandlerLocal() = default;

void PreferencesDBHandlerLocal::createDatabaseWithPath(const QString &path)
{
    qCDebug(lcDb) << "PreferencesDBHandlerLocal::createDatabaseWithPath" << path;
    createOnSetupConnection(path);
    dropSetupConnection();
}

bool PreferencesDBHandlerLocal::holdsItemsTable(const QString &path)
{
    // Held in a variable so that the connection is dropped whatever the answer.
    const bool found = checkOnSetupConnection(path);
    dropSetupConnection();
    return found;
}
