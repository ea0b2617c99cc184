#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The partner ids the user allowed to sync with this computer (settings key
// "syncApprovedPartners"). An approval lasts until the partner's sync state
// is reset: the reset ends what the partner may still be doing and then
// withdraws the approval, so the next connection asks again.
//
// The one instance (notifier()) tells the partner server and the windows
// that list approvals; the resets of DBHandler go through it.
class SyncPartnerApprovals : public QObject
{
    Q_OBJECT
public:
    static SyncPartnerApprovals *notifier();

    static QString settingsKey();

    static QStringList approved();
    static bool isApproved(const QString &partnerId);
    static void approve(const QString &partnerId);
    static void withdraw(const QString &partnerId);
    static void withdrawAll();

    // Ends at once every open exchange of the partner: called before its
    // sync state is deleted, so that nothing the partner still sends is
    // written or recorded afterwards. (A full reset ends every sync through
    // SyncActivity.)
    static void endAccess(const QString &partnerId);

Q_SIGNALS:
    void accessEnded(const QString &partnerId);
    // An id was approved or withdrawn (also one that only had a sync
    // record of its own).
    void approvalsChanged();

private:
    SyncPartnerApprovals() = default;
};
