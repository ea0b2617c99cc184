#include "PreferencesDBHandlerLocal.h"

#include "DBHandler.h"
#include "Logging.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

PreferencesDBHandlerLocal::PreferencesDBHandlerLocal(QObject *parent)
    : QObject(parent)
{
}

PreferencesDBHandlerLocal::~PreferencesDBHandlerLocal() = default;

void PreferencesDBHandlerLocal::createDatabaseWithPath(const QString &path)
{
    qCDebug(lcDb) << "PreferencesDBHandlerLocal::createDatabaseWithPath" << path;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("SETUP"));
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
    if (!DBHandler::findItemsTable(db, &found)) {
        db.close();
        return;
    }
    if (found) {
        qCDebug(lcDb) << "Talliard tables found at DB connection";
        return;
    }
    qCDebug(lcDb) << "DB connection does not contain Talliard tables. Creating tables.\n\n";
    DBHandler handler;
    handler.createSQLiteTablesOnConnection(db);
    handler.preloadTablesOnConnection(db);
}
