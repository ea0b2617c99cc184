#pragma once

#include <QSemaphore>
#include <QSqlDatabase>

#include <memory>

// Holds the window's write queue busy with a write of its own until
// release() (or 20 s), so that a test sees what the window does while
// earlier writes are still on their way. Released when it goes, so that a
// failed test leaves no write waiting on it.
class HeldWriteQueue
{
public:
    ~HeldWriteQueue();
    // Queues the holding write on a connection like window.
    void hold(const QSqlDatabase &window);
    void release();

private:
    std::shared_ptr<QSemaphore> m_release = std::make_shared<QSemaphore>();
    int m_held = 0;
};
