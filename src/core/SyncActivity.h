#pragma once

#include <QObject>

// Whether syncs may run. What must not meet a running sync (a reset of the
// database or of the sync state, a switch to another database) holds them:
// every sync under way ends at once and records nothing, and none starts
// until the last hold is released. The partner server and the cloud client
// follow the notifier; SyncStop holds them and tells when their background
// writers are done. GUI thread only.
class SyncActivity : public QObject
{
    Q_OBJECT
public:
    // Why syncs are held: the user is told which.
    enum class Cause { Reset, Switch };
    Q_ENUM(Cause)

    static SyncActivity *notifier();

    static void hold(Cause cause = Cause::Reset);
    static void release(Cause cause = Cause::Reset);
    static bool isHeld();
    static bool isHeldFor(Cause cause);

Q_SIGNALS:
    // The first hold: every sync ends now, for that cause.
    void stopRequested(SyncActivity::Cause cause);
    // The last hold went: syncs may start again.
    void resumed();

private:
    SyncActivity() = default;
    int m_holds = 0;
    int m_switchHolds = 0;
};
