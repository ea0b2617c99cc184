#pragma once

#include <QObject>

// Whether syncs may run. What must not meet a running sync (a reset of the
// database or of the sync state) holds them: every sync under way ends at
// once and records nothing, and none starts until the last hold is
// released. The partner server and the cloud client follow the notifier;
// SyncStop holds them and tells when their background writers are done.
// GUI thread only.
class SyncActivity : public QObject
{
    Q_OBJECT
public:
    static SyncActivity *notifier();

    static void hold();
    static void release();
    static bool isHeld();

Q_SIGNALS:
    // The first hold: every sync ends now.
    void stopRequested();
    // The last hold went: syncs may start again.
    void resumed();

private:
    SyncActivity() = default;
    int m_holds = 0;
};
