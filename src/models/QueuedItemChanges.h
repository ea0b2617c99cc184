#pragma once

#include <QObject>
#include <QStringList>

// Tells when a change of items that a list left to the window's write
// queue (ActionModel::writeItems, ActionModel::addAtOnce) is in. The list
// that asked may have been replaced meanwhile, so the one shown then learns
// of it here.
class QueuedItemChanges : public QObject
{
    Q_OBJECT
public:
    // What the list that asked showed of the change at once.
    enum class Shown {
        Nothing,
        RowsTakenOut, // a deletion
        RowsShowIt, // new items, changed links of items
        // Nothing, and no list but the Trash shows what changed (items
        // gone from the Trash, none of them in or above another list).
        TrashOnly,
    };
    Q_ENUM(Shown)

    // Made on the application's thread at its first use.
    static QueuedItemChanges *notifier();
    // Changes asked for whose done has not come yet: what the lists show
    // follows once it is none, not at each intermediate state.
    static int pending();

    // Items a queued deletion puts in the Trash, not written yet: a list
    // read meanwhile leaves them out, as the list that asked does
    // (ActionModel::writeDeletion).
    static bool anyBeingDeleted();
    static bool isBeingDeleted(const QString &uid);
    static void beginDeleting(const QStringList &uids);
    static void endDeleting(const QStringList &uids);

    // For the model: a change goes to the queue, and it is in.
    static void posted();
    static void finished(const QStringList &uids, Shown shown, bool written);

signals:
    // written: whether the change is stored.
    void done(const QStringList &uids, QueuedItemChanges::Shown shown, bool written);

private:
    QueuedItemChanges() = default;
};
