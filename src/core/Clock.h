#pragma once

#include <QDateTime>

// The program's one source of "now". Tests pin it to a fixed moment so that
// uids, stored times, review ranges and timers become predictable.
class Clock
{
public:
    // Current moment in UTC.
    static QDateTime nowUtc();
    // Current moment in local time.
    static QDateTime now();
    static QDate today();

    // Pin the clock to a moment (any time spec); it stays there until moved.
    static void pin(const QDateTime &moment);
    // Move a pinned clock forward by the given number of milliseconds.
    static void advance(qint64 msecs);
    static void unpin();
    static bool isPinned();
};
