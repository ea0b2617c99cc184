#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Adds the indexes over several columns (DatabaseSchema::wideIndexes) to an
// SQLite file made before they existed. Making one reads every item, a
// second or more on a large file, and holds the file's write lock while it
// does: it runs on a thread of its own (BackgroundPools::IndexBuild), on a
// connection of its own, and gives way to the window (any of its writes
// that would wait ends the attempt, which starts again once the window has
// been quiet for a while). Another file opened, or the program ending,
// stops it; the next open of the file goes on with what is still missing.
class SqliteIndexes
{
public:
    // The names of the wide indexes the connection's file lacks.
    static QStringList missing(const QSqlDatabase &db);
    // Starts adding those the file lacks, unless nothing is missing or an
    // addition is under way; never waits.
    static void addMissing(const QSqlDatabase &db);
    // Whether an addition is under way.
    static bool isRunning();
};
