#pragma once

#include <QObject>
#include <QStringList>

// Tells when a change of items that a list left to the window's write
// queue (ActionModel::writeItems) is in. The list that asked may have been
// replaced meanwhile, so the one shown then learns of it here.
class QueuedItemChanges : public QObject
{
    Q_OBJECT
public:
    // Made on the application's thread at its first use.
    static QueuedItemChanges *notifier();
    // Changes asked for whose done has not come yet: what the lists show
    // follows once it is none, not at each intermediate state.
    static int pending();

    // For writeItems: a change goes to the queue, and it is in.
    static void posted();
    static void finished(const QStringList &uids, bool rowsTakenOut, bool written);

signals:
    // rowsTakenOut: the list took the items' rows out when it asked (a
    // deletion); written: whether the change is stored.
    void done(const QStringList &uids, bool rowsTakenOut, bool written);

private:
    QueuedItemChanges() = default;
};
