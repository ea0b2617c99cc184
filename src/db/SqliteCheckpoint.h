#pragma once

#include <QString>

// Copies an SQLite file's write-ahead log back into the file on Qt's
// thread pool, on a connection of its own, one file at a time. The
// window's commits hand this over rather than doing it themselves: a
// background writer's last commit may have left a hundred MB in the log.
class SqliteCheckpoint
{
public:
    // The log's length in pages from which a commit of the window asks.
    static constexpr int kWindowPages = 10000;

    // Starts a copy unless one is under way; never waits.
    static void request(const QString &path);
    // Whether a copy is under way.
    static bool isRunning();
};
