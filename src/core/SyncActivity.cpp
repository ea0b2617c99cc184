#include "SyncActivity.h"

#include "Logging.h"

SyncActivity *SyncActivity::notifier()
{
    // Lives until the end of the program.
    static SyncActivity *const instance = new SyncActivity;
    return instance;
}

void SyncActivity::hold()
{
    SyncActivity *activity = notifier();
    if (activity->m_holds++ > 0)
        return;
    qCInfo(lcCore) << "every sync stops and none starts until the reset is done";
    Q_EMIT activity->stopRequested();
}

void SyncActivity::release()
{
    SyncActivity *activity = notifier();
    if (activity->m_holds == 0 || --activity->m_holds > 0)
        return;
    qCInfo(lcCore) << "syncs may start again";
    Q_EMIT activity->resumed();
}

bool SyncActivity::isHeld()
{
    return notifier()->m_holds > 0;
}
