/*
 * Waits for a SyncStop to complete, then has the window's pending writes waited for, and only then
 * sets the reached flag and emits reached().
 */
#include "DatabaseStandstill.h"

#include "Logging.h"
#include "SyncStop.h"
#include "WindowWriteQueue.h"

DatabaseStandstill::DatabaseStandstill(const WindowWait &waitForWindow, QObject *parent,
                                       SyncActivity::Cause cause)
    : QObject(parent)
    , m_stop(std::make_unique<SyncStop>(nullptr, cause))
    , m_waitForWindow(waitForWindow)
{
    if (!m_waitForWindow) {
        m_waitForWindow = [](QObject *receiver, const std::function<void()> &then) {
            WindowWriteQueue::whenDone(receiver, then);
            return false;
        };
    }
    connect(m_stop.get(), &SyncStop::complete, this, &DatabaseStandstill::syncsStopped);
}

DatabaseStandstill::~DatabaseStandstill() = default;

void DatabaseStandstill::syncsStopped()
{
    // A stopped apply no longer holds the file: the queue gets through.
    const auto reach = [this] {
        qCDebug(lcSync) << "every sync has stopped and the window's changes are written";
        m_reached = true;
        // Comes last because a receiver may destroy this object here: DatabaseReset does so when
        // its database is in memory.
        Q_EMIT reached();
    };
    // The wait is registered first in either case; the default one returns false, so isBusy()
    // decides.
    if (m_waitForWindow(this, reach) || WindowWriteQueue::isBusy())
        Q_EMIT savingChanges();
}
