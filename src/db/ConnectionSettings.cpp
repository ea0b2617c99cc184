/*
 * Copies a connection's settings into a plain value, from which a second connection, a comparison
 * key and a display name are made.
 */
#include "ConnectionSettings.h"

#include <QCoreApplication>
#include <QDir>

ConnectionSettings ConnectionSettings::of(const QSqlDatabase &db)
{
    // The values stand in the order the struct declares its fields; most are strings, so two
    // swapped ones would still compile.
    return { db.driverName(), db.databaseName(), db.hostName(), db.port(),
             db.userName(), db.password(), db.connectOptions() };
}

QSqlDatabase ConnectionSettings::addAs(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setDatabaseName(database);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(options);
    return db;
}

QString ConnectionSettings::databaseKey() const
{
    // User, password and options are left out: connections that differ only in these share a key.
    return driver + QLatin1Char('\n') + host + QLatin1Char('\n') + QString::number(port) + QLatin1Char('\n')
        + database;
}

QString ConnectionSettings::shownName() const
{
    if (driver == QLatin1String("QSQLITE"))
        return QDir::toNativeSeparators(database);
    return QCoreApplication::translate("ConnectionSettings", "the database %1 on %2")
        .arg(database, host.isEmpty() ? QStringLiteral("localhost") : host);
}
