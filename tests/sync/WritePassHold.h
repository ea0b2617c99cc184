#pragma once

#include "FL1SyncController.h"
#include "SyncApplyTransaction.h"
#include "TestEnvironment.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>

// Holds a background write pass after its first committed records until it
// is let go, so that a test surely acts while the pass writes. Going, it
// lets the pass go, waits for it to end and takes the hold away. A pass
// nobody lets go goes on by itself after a minute: a window that waited
// for it then fails its test (holding() is false) instead of hanging it.
class WritePassHold
{
public:
    explicit WritePassHold(int records = 500)
    {
        SyncApplyTransaction::setCommitSeamForTests(records, [this, records](int count) {
            if (count < records || m_held.exchange(true))
                return;
            m_holding = true;
            m_committed.release();
            m_goOn.tryAcquire(1, TestEnvironment::scaledMs(60000));
            m_holding = false;
        });
    }
    ~WritePassHold()
    {
        letGo();
        static_cast<void>(
            QTest::qWaitFor([] { return FL1SyncController::backgroundAppliesRunning() == 0; }, 60000));
        SyncApplyTransaction::setCommitSeamForTests(0, {});
    }
    WritePassHold(const WritePassHold &) = delete;
    WritePassHold &operator=(const WritePassHold &) = delete;

    // True once the pass has committed its first records and waits.
    bool reached() { return QTest::qWaitFor([this] { return m_committed.available() > 0; }, 60000); }
    // The pass waits now.
    bool holding() const { return m_holding; }
    void letGo() { m_goOn.release(10); }

private:
    QSemaphore m_committed;
    QSemaphore m_goOn;
    std::atomic<bool> m_held { false };
    std::atomic<bool> m_holding { false };
};
