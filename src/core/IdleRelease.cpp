#include "IdleRelease.h"

#include "BackgroundPools.h"

#include <QMutex>
#include <QThread>

#include <deque>
#include <utility>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct Handover
{
    std::function<bool()> step;
    qint64 weight = 0;
    long thread = 0; // the kernel's id of the thread that handed it over
};

struct Queue
{
    QMutex mutex;
    std::deque<Handover> waiting;
    qint64 held = 0; // the weight of every hand-over not freed yet
    bool draining = false;
};

Q_GLOBAL_STATIC(Queue, queue)

long currentThreadId()
{
#ifdef Q_OS_LINUX
    return long(gettid());
#else
    return 0;
#endif
}

// The kernel's word on the thread: running or waiting for a processor (R)
// or for the disk (D) is busy; only a thread waiting for something to
// happen (S) leaves the allocator alone. A thread gone, or a system where
// this cannot be read, counts as asleep.
bool threadSleeps(long thread)
{
#ifdef Q_OS_LINUX
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", thread);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char stat[512];
    const ssize_t size = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (size <= 0)
        return true;
    stat[size] = '\0';
    // "tid (name) S ...": the name may hold spaces and parentheses.
    const char *nameEnd = std::strrchr(stat, ')');
    return !nameEnd || nameEnd[1] != ' ' || nameEnd[2] == 'S';
#else
    Q_UNUSED(thread);
    return true;
#endif
}

// The thread went on without sleeping and handed over more than the bound:
// what it let go of first is freed beside it rather than piling up (the
// heap grew by a whole list each time).
bool overHeldLimit()
{
    QMutexLocker locker(&queue->mutex);
    return queue->held > IdleRelease::heldLimit;
}

void drain()
{
    for (;;) {
        Handover handover;
        {
            QMutexLocker locker(&queue->mutex);
            if (queue->waiting.empty()) {
                queue->draining = false;
                return;
            }
            handover = std::move(queue->waiting.front());
            queue->waiting.pop_front();
        }
        // Run on the thread that handed it over (the pools have gone with
        // the application), there is nothing to wait for.
        const bool own = handover.thread == currentThreadId();
        do {
            while (!own && !threadSleeps(handover.thread) && !overHeldLimit())
                QThread::msleep(2);
        } while (handover.step());
        QMutexLocker locker(&queue->mutex);
        queue->held -= handover.weight;
    }
}

} // namespace

void IdleRelease::start(std::function<bool()> step, qint64 weight)
{
    if (queue.isDestroyed()) {
        // Past the application's end: nothing is left to give way to.
        while (step()) {
        }
        return;
    }
    {
        QMutexLocker locker(&queue->mutex);
        queue->waiting.push_back({ std::move(step), weight, currentThreadId() });
        queue->held += weight;
        if (std::exchange(queue->draining, true))
            return;
    }
    // Never Qt's global pool: the window's paints wait for that one.
    BackgroundPools::start(BackgroundPools::ListFrees, drain);
}
