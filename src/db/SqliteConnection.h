#pragma once

#include <QSqlDatabase>

#include <atomic>
#include <functional>

struct sqlite3;

// How connections share an SQLite file while a received sync document is
// written in the background: write-ahead logging, so that reading never
// waits for the writer, and waits for a busy file that let the window's
// writes in between the writer's short transactions (SQLite's own wait
// sleeps in growing steps and lets whoever looks first in).
class SqliteConnection
{
public:
    // The window's longest wait for a busy file before a write fails.
    static constexpr int kWindowWaitMs = 5000;
    // A background writer waits longer: the window may run a long import.
    static constexpr int kWriterWaitMs = 60000;

    // The SQLite library's own handle of an open SQLite connection, else null.
    static sqlite3 *handleOf(const QSqlDatabase &db);

    // Whether another connection can reach the same data: a server, or an
    // SQLite file (not a database in memory).
    static bool reachableFromElsewhere(const QSqlDatabase &db);

    // The window's connection to a file: write-ahead logging, and a wait
    // that looks again every millisecond and lets a background writer know
    // that the window waits, until its transaction ends. False when the
    // file keeps its old journal.
    static bool useForWindow(QSqlDatabase db);
    // Runs `write` with its commits synced to the disk at once, on a
    // connection that otherwise syncs only at checkpoints: a power cut
    // keeps what it wrote. Returns what `write` returned.
    static bool writeDurably(QSqlDatabase db, const std::function<bool()> &write);
    // A background writer's connection to a file: write-ahead logging and
    // a wait for the window's transactions of up to kWriterWaitMs. Its
    // commits go to the disk as the window's do: a commit of the window
    // then never has to carry the writer's.
    static void useForBackgroundWriter(QSqlDatabase db);
    // Whether the window's connection waits for the file, or got it and has
    // not ended its transaction yet: a writer that has just committed then
    // pauses for it.
    static bool windowIsWaiting();
    // Whether a background writer's connection is open: it may hold the
    // file for as long as one large value takes to write.
    static bool backgroundWriterOpen();

    // Whether the window's connection ran a statement in the last
    // kWindowQuietMs: it reads the file (a list, a row), and a background
    // reader beside it takes the disk and the processor from it.
    static bool windowIsReading();
    static constexpr int kWindowQuietMs = 100;
    // Called from a background statement's progress handler: waits while
    // the window reads, until it has been quiet for kWindowQuietMs, stop()
    // says so, or kLongestGiveWayMs have passed (a window that never stops
    // reading still lets the statement go on, a step at a time).
    static void pauseWhileWindowReads(const std::function<bool()> &stop = {});
    static constexpr int kLongestGiveWayMs = 2000;
    // A background reader's connection to a file (counts, the whole file
    // read): its statements pause while the window reads, and are
    // interrupted once *stop (if given) is true.
    static void useForBackgroundReader(QSqlDatabase db, const std::atomic<bool> *stop = nullptr);
};
