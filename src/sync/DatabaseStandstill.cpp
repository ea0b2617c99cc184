#include "DatabaseStandstill.h"

#include "Logging.h"
#include "SyncStop.h"
#include "WindowWriteQueue.h"

DatabaseStandstill::DatabaseStandstill(const WindowWait &waitForWindow, QObject *parent)
    : QObject(parent)
    , m_stop(std::make_unique<SyncStop>())
    , m_waitForWindow(waitForWindow)
{
    connect(m_stop.get(), &SyncStop::complete, this, &DatabaseStandstill::syncsStopped);
}

DatabaseStandstill::~DatabaseStandstill() = default;

void DatabaseStandstill::syncsStopped()
{
    // A stopped apply no longer holds the file: the queue gets through.
    const auto reach = [this] {
        qCDebug(lcSync) << "every sync has stopped and the window's changes are written";
        m_reached = true;
        Q_EMIT reached();
    };
    const bool onTheirWay = m_waitForWindow ? m_waitForWindow(this, reach) : false;
    if (!m_waitForWindow)
        WindowWriteQueue::whenDone(this, reach);
    if (onTheirWay || WindowWriteQueue::isBusy())
        Q_EMIT savingChanges();
}
