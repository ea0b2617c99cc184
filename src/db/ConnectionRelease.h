#pragma once

#include <QString>

// Lets go of a connection by its name without waiting for SQLite's close:
// it frees the connection's page cache (64 MB for the window's) and, as a
// file's last connection, copies the log back, which took seconds on a
// large file. Qt's close on the caller's thread finds the library's
// connection still in use by a statement of ours and leaves it open; the
// statement is finalized and the connection closed on the thread pool.
// Other connections (a server, another copy of the library) close at once.
class ConnectionRelease
{
public:
    // On the thread that used the connection, once nothing there reads it
    // any more; copies of it still held stop working at once, as after
    // QSqlDatabase::removeDatabase. A later connection of the same name
    // may open right after, on this or another file.
    static void remove(const QString &name);
};
