#pragma once

#include <QSemaphore>
#include <QSqlDatabase>

// Holds the window's write queue busy with a write of its own until
// release() (or 20 s), so that a test sees what the window does while
// earlier writes are still on their way.
class HeldWriteQueue
{
public:
    // Queues the holding write on a connection like window.
    void hold(const QSqlDatabase &window);
    void release();

private:
    QSemaphore m_release;
};
