/*
 * Tracks queued changes in a counter and a table of uids, and reports each finished one through a
 * single shared object. Each posted() needs one finished(), or pending() never returns to zero.
 * Each beginDeleting() likewise needs an endDeleting() with the same uids.
 */
#include "QueuedItemChanges.h"

#include <QHash>

namespace {

// Only ever touched on the application's thread.
int g_pending = 0;
// Items of queued deletions, by how many deletions name them.
QHash<QString, int> g_deleting;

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

bool QueuedItemChanges::anyBeingDeleted()
{
    return !g_deleting.isEmpty();
}

bool QueuedItemChanges::isBeingDeleted(const QString &uid)
{
    return g_deleting.contains(uid);
}

void QueuedItemChanges::beginDeleting(const QStringList &uids)
{
    for (const QString &uid : uids)
        ++g_deleting[uid];
}

void QueuedItemChanges::endDeleting(const QStringList &uids)
{
    for (const QString &uid : uids) {
        auto it = g_deleting.find(uid);
        // A uid named by two deletions goes from 2 to 1 here and stays listed until the second one
        // ends.
        if (it != g_deleting.end() && --it.value() <= 0)
            g_deleting.erase(it);
    }
}

void QueuedItemChanges::posted()
{
    notifier();
    ++g_pending;
}

void QueuedItemChanges::finished(const QStringList &uids, Shown shown, bool written)
{
    // Lowered before the signal, so a directly connected slot that reads pending() no longer
    // counts this change.
    --g_pending;
    emit notifier()->done(uids, shown, written);
}
