#pragma once

#include <QSemaphore>

#include <memory>

// Keeps Qt's global thread pool wholly busy (one thread, waiting) from its
// making until release() or its end, as a paint of the window would find
// it if the program's work sat there: whatever needs that pool meanwhile
// waits. No widget may paint meanwhile (Qt's raster engine waits for that
// pool too).
class QtPoolHold
{
public:
    QtPoolHold();
    ~QtPoolHold();
    QtPoolHold(const QtPoolHold &) = delete;
    QtPoolHold &operator=(const QtPoolHold &) = delete;

    // Whether the pool's one thread is held.
    bool isHolding() const;
    void release();

private:
    std::shared_ptr<QSemaphore> m_goOn;
    int m_threads = 0;
    bool m_holding = false;
};
