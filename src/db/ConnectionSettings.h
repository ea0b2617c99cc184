#pragma once

#include <QSqlDatabase>
#include <QString>

// What another thread needs to open a connection of its own to the database
// of a connection, taken on that connection's thread. Work that runs later
// keeps these rather than the connection's name: "MASTER" may name another
// database by then.
struct ConnectionSettings
{
    QString driver;
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;

    static ConnectionSettings of(const QSqlDatabase &db);
    // A connection named name with these settings, not yet open; it
    // belongs to the calling thread.
    QSqlDatabase addAs(const QString &name) const;
    // Names the database they reach (driver, server and database or file),
    // alike for every connection made from the same settings.
    QString databaseKey() const;
    // The database as the user knows it: the file, or the database and
    // its server.
    QString shownName() const;
};
