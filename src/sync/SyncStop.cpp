#include "SyncStop.h"

#include "FL1SyncController.h"
#include "Logging.h"

namespace {
// How often the applies are looked at while they end.
constexpr int kLookMs = 10;
} // namespace

SyncStop::SyncStop(QObject *parent, SyncActivity::Cause cause)
    : QObject(parent)
    , m_cause(cause)
{
    SyncActivity::hold(cause);
    m_look.setInterval(kLookMs);
    connect(&m_look, &QTimer::timeout, this, &SyncStop::look);
    // Told from the event loop even when nothing runs, once the receivers
    // are connected.
    QTimer::singleShot(0, this, &SyncStop::look);
}

SyncStop::~SyncStop()
{
    SyncActivity::release(m_cause);
}

void SyncStop::look()
{
    if (m_complete)
        return;
    if (FL1SyncController::backgroundAppliesRunning() > 0) {
        if (!m_look.isActive())
            m_look.start();
        return;
    }
    m_look.stop();
    m_complete = true;
    qCDebug(lcSync) << "every sync has stopped";
    Q_EMIT complete();
}
