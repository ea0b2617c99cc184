#pragma once

#include <QSqlDatabase>
#include <QString>

// A text that changes whenever the database behind a connection may have
// changed: a write through the connection itself, a commit by any other
// connection or process, or a new connection under the same name. Equal
// marks mean nothing was written in between. Only SQLite can tell; on
// other backends the mark is empty, which never equals anything.
class DatabaseChangeMark
{
public:
    static QString read(const QSqlDatabase &db);
    // DBHandler calls this each time it opens a connection.
    static void connectionOpened();
    // How many times it has: work asked for on one database and done later
    // compares it to see whether the database changed hands meanwhile.
    static quint64 connectionsOpened();
};
