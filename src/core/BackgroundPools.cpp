/*
 * Hands work to one QThreadPool for each kind, all built on first use from kShapes. At the
 * application's end a post routine sets g_ended and waits until the pools are idle; from then on
 * start() runs work inline on the calling thread.
 */
#include "BackgroundPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <climits>

namespace {

struct Shape
{
    const char *name; // at most 15 characters: the kernel's thread name
    int threads;
};

// Indexed by Kind, so the rows must stay in the enum's order. One thread makes a pool run its work
// one piece at a time.
constexpr std::array<Shape, BackgroundPools::KindCount> kShapes { {
    { "index build", 1 },
    { "log copy", 1 },
    { "db close", 1 },
    { "counts", 4 },
    { "long texts", 2 },
    { "frees", 1 },
    { "spool files", 1 },
    { "sync work", 2 },
    { "sync documents", 2 },
    { "list reads", 1 },
} };

std::atomic<bool> g_ended { false };

void waitAtTheEnd()
{
    // Set before the wait, so that work which a running job hands on runs inside that job and not
    // as new pool work.
    g_ended.store(true);
    BackgroundPools::waitForIdle();
}

struct Pools
{
    Pools()
    {
        for (int kind = 0; kind < BackgroundPools::KindCount; ++kind) {
            pools[kind] = new QThreadPool;
            pools[kind]->setObjectName(QString::fromLatin1(kShapes[kind].name));
            pools[kind]->setMaxThreadCount(kShapes[kind].threads);
        }
        qAddPostRoutine(waitAtTheEnd);
    }
    // Never deleted: a static's destructor would come after the wait.
    std::array<QThreadPool *, BackgroundPools::KindCount> pools {};
};

Pools &pools()
{
    static Pools made;
    return made;
}

} // namespace

void BackgroundPools::start(Kind kind, std::function<void()> work)
{
    QThreadPool *const threads = pool(kind);
    if (g_ended.load()) {
        work();
        return;
    }
    threads->start(std::move(work));
}

QThreadPool *BackgroundPools::pool(Kind kind)
{
    return pools().pools.at(kind);
}

bool BackgroundPools::waitForIdle(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        bool idle = true;
        for (QThreadPool *threads : pools().pools) {
            if (threads->waitForDone(0))
                continue;
            idle = false;
            // With msecs -1 the remaining time is -1 as well, which waitForDone() takes as no
            // limit.
            if (!threads->waitForDone(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
                return false;
        }
        // A pass that found every pool idle: nothing handed work on.
        if (idle)
            return true;
    }
}
