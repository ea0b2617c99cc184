#include "HeldWriteQueue.h"

#include "WindowWriteQueue.h"

void HeldWriteQueue::hold(const QSqlDatabase &window)
{
    QSemaphore *release = &m_release;
    WindowWriteQueue::post(
        window, QString(), [release](QSqlDatabase &) { return release->tryAcquire(1, 20000); }, nullptr, nullptr);
}

void HeldWriteQueue::release()
{
    m_release.release();
}
