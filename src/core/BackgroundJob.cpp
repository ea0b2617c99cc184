/*
 * Runs work on a pool and posts its outcome to the owner's event loop, unless the job is cancelled
 * or the owner is gone. The mutex orders delivery against the owner's destruction; the atomic flag
 * carries cancellation into running work.
 */
#include "BackgroundJob.h"

#include <QObject>

BackgroundJob::BackgroundJob(QObject *owner)
    : m_owner(owner)
{
}

std::shared_ptr<BackgroundJob> BackgroundJob::start(BackgroundPools::Kind kind, QObject *owner, Work work)
{
    auto job = std::make_shared<BackgroundJob>(owner);
    // Emitted while the owner is still an object: a delivery posted before
    // it goes is dropped with it, none is posted after.
    QObject::connect(owner, &QObject::destroyed, [weak = std::weak_ptr<BackgroundJob>(job)] {
        if (const std::shared_ptr<BackgroundJob> job = weak.lock()) {
            QMutexLocker locker(&job->m_mutex);
            job->m_owner = nullptr;
            job->m_cancelled.store(true);
        }
    });
    BackgroundPools::start(kind, [job, work = std::move(work)] {
        Outcome outcome = work(job->m_cancelled);
        job->deliver(std::move(outcome));
    });
    return job;
}

void BackgroundJob::cancel()
{
    m_cancelled.store(true);
}

void BackgroundJob::deliver(Outcome outcome)
{
    // Held until the outcome is posted, so the owner cannot finish being destroyed between the
    // check and the post.
    QMutexLocker locker(&m_mutex);
    if (!m_owner || !outcome || m_cancelled.load())
        return;
    QMetaObject::invokeMethod(
        m_owner,
        [job = shared_from_this(), outcome = std::move(outcome)] {
            // cancel() may come while the outcome still waits in the queue.
            if (!job->isCancelled())
                outcome();
        },
        Qt::QueuedConnection);
}
