#pragma once

#include <QString>
#include <QStringList>

// The files of the SQLite database in use: the file "MASTER" names and its
// companions ("-wal", "-shm", "-journal"). Nothing but SQLite may open
// them: on Linux a close() of any handle of a file drops every lock the
// process holds on it, SQLite's own included, and the next outside reader
// then deletes the "-wal" the program still writes into. A file chosen to
// read (an import, an attachment) or to write (an export, a PDF) is
// checked here first.
class DatabaseFiles
{
public:
    enum Kind { NotInUse, Database, Companion };

    // What the path names (the same file by device and inode, or, for a
    // file that does not exist yet, by its name in the same folder).
    static Kind kindOf(const QString &path);
    static bool isInUse(const QString &path) { return kindOf(path) != NotInUse; }

    // The database file in use and its companions, whether they exist or
    // not; empty without an SQLite file.
    static QStringList inUse();
};
