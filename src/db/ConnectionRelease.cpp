#include "ConnectionRelease.h"

#include "BackgroundPools.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QSqlDatabase>

#include <sqlite3.h>

void ConnectionRelease::remove(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    sqlite3 *handle = nullptr;
    sqlite3_stmt *hold = nullptr;
    {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        handle = SqliteConnection::handleOf(db);
        // A statement Qt does not know of: its close then returns busy and
        // the connection stays open, unused by anyone but the pool below.
        if (handle && sqlite3_prepare_v2(handle, "select 1", -1, &hold, nullptr) != SQLITE_OK) {
            sqlite3_finalize(hold);
            hold = nullptr;
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!hold)
        return;
    BackgroundPools::start(BackgroundPools::ConnectionClose, [handle, hold] {
        sqlite3_finalize(hold);
        if (sqlite3_close(handle) != SQLITE_OK)
            qCWarning(lcDb) << "a connection let go of was not closed:" << sqlite3_errmsg(handle);
    });
}
