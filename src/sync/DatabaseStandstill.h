#pragma once

#include "SyncActivity.h"

#include <QObject>

#include <functional>
#include <memory>

class SyncStop;

// What must happen before the window's database is replaced or emptied:
// every sync ends (SyncStop), and the changes the window has queued are
// written to the database they were made for. Nothing waits on the GUI
// thread: the window goes on meanwhile, and what it queues meanwhile is
// written first as well. No sync starts while this lives.
class DatabaseStandstill : public QObject
{
    Q_OBJECT
public:
    // Changes of the window on their way besides its queue (a text
    // window's save being put together): then once they are written, from
    // the event loop, unless receiver has gone; true when any were on
    // their way. By default the queue alone is waited for.
    using WindowWait = std::function<bool(QObject *receiver, const std::function<void()> &then)>;

    explicit DatabaseStandstill(const WindowWait &waitForWindow = {}, QObject *parent = nullptr,
                                SyncActivity::Cause cause = SyncActivity::Cause::Reset);
    ~DatabaseStandstill() override;

    bool isReached() const { return m_reached; }

Q_SIGNALS:
    // Every sync has ended; the window's queued changes are still being
    // written.
    void savingChanges();
    // From the event loop, once: nothing but the window writes any more,
    // and nothing it queued is left.
    void reached();

private:
    void syncsStopped();

    std::unique_ptr<SyncStop> m_stop;
    WindowWait m_waitForWindow;
    bool m_reached = false;
};
