#pragma once

#include <QString>

#include <functional>

class QObject;

// Copies an SQLite file's write-ahead log back into the file on a thread
// of its own (BackgroundPools::LogCopy), on a connection of its own, one
// copy at a time, in the order asked. The window's commits hand this over
// rather than doing it themselves: a background writer's last commit may
// have left a hundred MB in the log.
class SqliteCheckpoint
{
public:
    // The log's length in pages from which a commit of the window asks.
    static constexpr int kWindowPages = 10000;

    // Starts a copy unless one is under way; never waits.
    static void request(const QString &path);
    // Whether a copy is under way.
    static bool isRunning();
    // Copies the whole log back and empties it on that thread, for a
    // file the window is about to close (the last connection to close
    // copies the log back, seconds for a large one); then comes on
    // receiver's thread once done, whether it could or not.
    static void emptyLogThen(const QString &path, QObject *receiver, const std::function<void()> &then);

    // Tests: beforeCopy is called on that thread as a copy a commit asked for
    // begins, before it copies anything (isRunning() is true meanwhile).
    // Set while no copy runs.
    static void setCopySeamForTests(std::function<void()> beforeCopy);
};
