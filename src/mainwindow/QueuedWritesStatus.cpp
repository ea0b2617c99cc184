/*
 * A label driven by the write queue's busy signal through a single-shot timer, which showNow can
 * cut short.
 */
#include "QueuedWritesStatus.h"

#include "WindowWriteQueue.h"

QueuedWritesStatus::QueuedWritesStatus(QWidget *parent)
    : QLabel(tr("Saving changes…"), parent)
{
    setObjectName(QStringLiteral("queuedWritesStatus"));
    m_delay.setSingleShot(true);
    m_delay.setInterval(kShowAfterMs);
    connect(&m_delay, &QTimer::timeout, this, &QWidget::show);
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::busyChanged, this, &QueuedWritesStatus::follow);
    hide();
    // The queue may be busy already, and busyChanged tells only of later changes.
    follow(WindowWriteQueue::isBusy());
}

void QueuedWritesStatus::showNow()
{
    if (!WindowWriteQueue::isBusy())
        return;
    m_delay.stop();
    show();
}

void QueuedWritesStatus::follow(bool busy)
{
    if (busy) {
        // A repeated busy signal must not restart the wait.
        if (!isVisible() && !m_delay.isActive())
            m_delay.start();
        return;
    }
    m_delay.stop();
    hide();
}
