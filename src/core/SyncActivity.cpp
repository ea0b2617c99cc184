/*
 * Counts holds on one shared object and signals only the changes between free and held. Each
 * hold() needs a release() with the same cause, since switch holds are also counted apart.
 */
#include "SyncActivity.h"

#include "Logging.h"

SyncActivity *SyncActivity::notifier()
{
    // Lives until the end of the program.
    static SyncActivity *const instance = new SyncActivity;
    return instance;
}

void SyncActivity::hold(Cause cause)
{
    SyncActivity *activity = notifier();
    if (cause == Cause::Switch)
        ++activity->m_switchHolds;
    // A further hold, even for another cause, emits nothing; the count is raised before the
    // signal, so slots already see isHeld() true.
    if (activity->m_holds++ > 0)
        return;
    qCInfo(lcCore) << "every sync stops and none starts until the" << (cause == Cause::Switch ? "switch" : "reset")
                   << "is done";
    Q_EMIT activity->stopRequested(cause);
}

void SyncActivity::release(Cause cause)
{
    SyncActivity *activity = notifier();
    // A release without a hold is ignored, which keeps the count from going negative.
    if (activity->m_holds == 0)
        return;
    if (cause == Cause::Switch && activity->m_switchHolds > 0)
        --activity->m_switchHolds;
    if (--activity->m_holds > 0)
        return;
    qCInfo(lcCore) << "syncs may start again";
    Q_EMIT activity->resumed();
}

bool SyncActivity::isHeld()
{
    return notifier()->m_holds > 0;
}

bool SyncActivity::isHeldFor(Cause cause)
{
    SyncActivity *activity = notifier();
    // Reset holds are the remainder: 2 holds with 1 for a switch leave 1 for a reset.
    return cause == Cause::Switch ? activity->m_switchHolds > 0 : activity->m_holds > activity->m_switchHolds;
}
