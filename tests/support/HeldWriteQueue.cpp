/*
 * Keeps the write queue busy with posted jobs that each wait for one permit of a semaphore.
 */
#include "HeldWriteQueue.h"

#include "WindowWriteQueue.h"

HeldWriteQueue::~HeldWriteQueue()
{
    if (m_held > 0)
        m_release->release(m_held);
}

void HeldWriteQueue::hold(const QSqlDatabase &window)
{
    // The job shares ownership, so the semaphore outlives this object if need be.
    const std::shared_ptr<QSemaphore> release = m_release;
    ++m_held;
    WindowWriteQueue::post(
        window, QString(), [release](QSqlDatabase &) { return release->tryAcquire(1, 20000); }, nullptr, nullptr);
}

void HeldWriteQueue::release()
{
    if (m_held > 0)
        --m_held;
    m_release->release();
}
