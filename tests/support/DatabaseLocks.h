#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// The locks a process holds on the database file and its "-shm", read
// from /proc/locks, and what an outside reader (the sqlite3 command) does
// to the files beside it. SQLite holds one lock on each while a connection
// is open in write-ahead-log mode; a process that lost them lets the next
// outside reader delete the "-wal" it still writes into.
namespace DatabaseLocks {

// Locks the process holds on the file (by inode); -1 when it is missing.
int heldOn(const QString &path, qint64 pid = -1);
// Whether the process holds at least one lock on the database and one on
// its "-shm".
bool held(const QString &databasePath, qint64 pid = -1);
// "database 1, -shm 1" for failure messages.
QString describe(const QString &databasePath, qint64 pid = -1);
// Whether what describe() gave has a lock on each file. More than one is
// as sound: the program's other connections (on the thread pool) share the
// same locks, and one taking its own for a moment adds a range.
bool describesHeld(const QString &described);

// Runs `sqlite3 <file> <statement>` and gives its output; empty and
// *ok false when the command is missing (scripts/setup.sh installs it) or
// failed.
QString readFromOutside(const QString &databasePath, const QString &statement, bool *ok = nullptr);

// Shows the dialog the folder, in the list and in the detail view, and
// waits until it listed and painted every file there (icons, types).
// False when the folder's files did not show.
bool showFolder(QFileDialog *dialog, const QString &folder);

} // namespace DatabaseLocks
