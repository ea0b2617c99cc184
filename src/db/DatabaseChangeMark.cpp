/*
 * Builds the mark from a process-wide count of opened connections and two SQLite counters read in
 * one query.
 */
#include "DatabaseChangeMark.h"

#include <QAtomicInteger>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint64> g_connections { 0 };

} // namespace

void DatabaseChangeMark::connectionOpened()
{
    g_connections.fetchAndAddOrdered(1);
}

quint64 DatabaseChangeMark::connectionsOpened()
{
    return g_connections.loadAcquire();
}

QString DatabaseChangeMark::read(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return QString();
    // total_changes counts this connection's own writes (committed or
    // not); data_version moves with every commit of another connection.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select total_changes(), (select data_version from pragma_data_version)"))
        || !query.next())
        return QString();
    // A new connection counts its own writes from zero again, so the open count must be part of
    // the mark: MASTER/1/5/2 and MASTER/2/5/2 differ though both counters agree.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(db.connectionName())
        .arg(g_connections.loadAcquire())
        .arg(query.value(0).toLongLong())
        .arg(query.value(1).toLongLong());
}
