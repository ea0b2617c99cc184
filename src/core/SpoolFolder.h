#pragma once

#include <QString>

class QObject;
class QTemporaryFile;

// The folder in which this process keeps the files a sync spools (received
// documents, pulled tables, an apply's journal): made in the temporary
// folder on first use, readable by the user alone, and held by a lock file
// while the process runs. A crash leaves it behind; the next start removes
// it, and never the folder of a copy of the program that still runs.
class SpoolFolder
{
public:
    // The folder; empty when it cannot be made (files then go straight
    // into the temporary folder).
    static QString path();
    // A new private file in the folder (0600, named after the pattern with
    // its "XXXXXX" made unique), not opened yet. When the object goes, the
    // file is closed for the last time and removed on the thread pool,
    // never on the caller's thread: flushing or freeing a large file keeps
    // the file system busy for a while.
    static QTemporaryFile *newFile(const QString &pattern, QObject *parent = nullptr);
    // Lets go of a file of newFile() at once: the file object itself goes
    // on the thread pool, since even closing a large file just written can
    // take a while here.
    static void discard(QTemporaryFile *file);

    // Removes what copies of the program that no longer run left behind:
    // their folders (once their lock is free) and the spooled files that
    // older versions kept straight in the temporary folder and that nobody
    // changed for an hour. Returns how many folders and files went.
    static int sweepLeftovers();
    // Removes this process's folder with whatever is left in it; for the
    // end of the process, once no thread uses it any more.
    static void release();
};
