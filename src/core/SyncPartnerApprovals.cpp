/*
 * Keeps the approved ids as one string list in QSettings and reads it afresh for each question, so
 * no copy in memory can go stale. A change is written and synced before approvalsChanged goes out,
 * so a listener that reads the list again finds the new state. Ending access is a signal alone and
 * leaves the stored list as it is.
 */
#include "SyncPartnerApprovals.h"

#include <QSettings>

SyncPartnerApprovals *SyncPartnerApprovals::notifier()
{
    // Lives until the end of the program; its signals carry no state.
    static SyncPartnerApprovals *const instance = new SyncPartnerApprovals;
    return instance;
}

QString SyncPartnerApprovals::settingsKey()
{
    return QStringLiteral("syncApprovedPartners");
}

QStringList SyncPartnerApprovals::approved()
{
    return QSettings().value(settingsKey()).toStringList();
}

bool SyncPartnerApprovals::isApproved(const QString &partnerId)
{
    return !partnerId.isEmpty() && approved().contains(partnerId);
}

void SyncPartnerApprovals::approve(const QString &partnerId)
{
    QStringList ids = approved();
    // An empty or already approved id ends here, with no write and no signal.
    if (partnerId.isEmpty() || ids.contains(partnerId))
        return;
    ids << partnerId;
    QSettings settings;
    settings.setValue(settingsKey(), ids);
    settings.sync();
    Q_EMIT notifier()->approvalsChanged();
}

void SyncPartnerApprovals::withdraw(const QString &partnerId)
{
    QStringList ids = approved();
    if (ids.removeAll(partnerId) > 0) {
        QSettings settings;
        // Withdrawing the last id removes the key instead of storing an empty list.
        if (ids.isEmpty())
            settings.remove(settingsKey());
        else
            settings.setValue(settingsKey(), ids);
        settings.sync();
    }
    Q_EMIT notifier()->approvalsChanged();
}

void SyncPartnerApprovals::withdrawAll()
{
    QSettings settings;
    settings.remove(settingsKey());
    settings.sync();
    Q_EMIT notifier()->approvalsChanged();
}

void SyncPartnerApprovals::endAccess(const QString &partnerId)
{
    Q_EMIT notifier()->accessEnded(partnerId);
}
