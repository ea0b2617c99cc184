#pragma once

#include "BackgroundPools.h"

#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

// Work on one of the program's pools (BackgroundPools) whose outcome is
// handed back on the thread of an owner object. Nobody waits for it there:
// cancel() tells the work to stop early and drops its outcome, and an owner
// that goes drops it too. The application waits for the pools when it
// ends, after its event loop has returned.
class BackgroundJob : public std::enable_shared_from_this<BackgroundJob>
{
public:
    // Runs on the owner's thread, from its event loop.
    using Outcome = std::function<void()>;
    using Work = std::function<Outcome(const std::atomic<bool> &cancelled)>;

    static std::shared_ptr<BackgroundJob> start(BackgroundPools::Kind kind, QObject *owner, Work work);

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    explicit BackgroundJob(QObject *owner);

private:
    void deliver(Outcome outcome);

    QMutex m_mutex;
    QObject *m_owner; // null once the owner is gone
    std::atomic<bool> m_cancelled { false };
};
