#include "DatabaseStandstill.h"

#include "Logging.h"
#include "SyncStop.h"
#include "WindowWriteQueue.h"

DatabaseStandstill::DatabaseStandstill(QObject *parent)
    : QObject(parent)
    , m_stop(std::make_unique<SyncStop>())
{
    connect(m_stop.get(), &SyncStop::complete, this, &DatabaseStandstill::syncsStopped);
}

DatabaseStandstill::~DatabaseStandstill() = default;

void DatabaseStandstill::syncsStopped()
{
    // A stopped apply no longer holds the file: the queue gets through.
    if (WindowWriteQueue::isBusy())
        Q_EMIT savingChanges();
    WindowWriteQueue::whenDone(this, [this] {
        qCDebug(lcSync) << "every sync has stopped and the window's changes are written";
        m_reached = true;
        Q_EMIT reached();
    });
}
