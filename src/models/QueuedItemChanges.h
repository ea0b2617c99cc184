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

signals:
    // rowsTakenOut: the list took the items' rows out when it asked (a
    // deletion); written: whether the change is stored.
    void done(const QStringList &uids, bool rowsTakenOut, bool written);

private:
    QueuedItemChanges() = default;
};
