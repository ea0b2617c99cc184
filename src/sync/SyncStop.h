#pragma once

#include "SyncActivity.h"

#include <QObject>
#include <QTimer>

// Ends every sync of the process and keeps new ones from starting while it
// lives (SyncActivity): partner exchanges end, a cloud run stops, and the
// background applies they ran are cancelled. complete() comes from the
// event loop once the last background apply has ended, so that what
// follows (a reset) meets no sync writing to the database. Nothing waits
// on the GUI thread: the applies are looked at between turns of the loop.
class SyncStop : public QObject
{
    Q_OBJECT
public:
    explicit SyncStop(QObject *parent = nullptr, SyncActivity::Cause cause = SyncActivity::Cause::Reset);
    // Syncs may start again, unless another stop is still in force.
    ~SyncStop() override;

    bool isComplete() const { return m_complete; }

Q_SIGNALS:
    void complete();

private:
    void look();

    SyncActivity::Cause m_cause;
    QTimer m_look;
    bool m_complete = false;
};
