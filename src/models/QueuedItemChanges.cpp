#include "QueuedItemChanges.h"

namespace {

// Only ever touched on the application's thread.
int g_pending = 0;

} // namespace

QueuedItemChanges *QueuedItemChanges::notifier()
{
    static QueuedItemChanges *const one = new QueuedItemChanges;
    return one;
}

int QueuedItemChanges::pending()
{
    return g_pending;
}

void QueuedItemChanges::posted()
{
    notifier();
    ++g_pending;
}

void QueuedItemChanges::finished(const QStringList &uids, Shown shown, bool written)
{
    --g_pending;
    emit notifier()->done(uids, shown, written);
}
