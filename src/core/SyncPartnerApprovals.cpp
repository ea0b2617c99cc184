#include "SyncPartnerApprovals.h"

#include <QSettings>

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
    if (partnerId.isEmpty() || ids.contains(partnerId))
        return;
    ids << partnerId;
    QSettings settings;
    settings.setValue(settingsKey(), ids);
    settings.sync();
}

void SyncPartnerApprovals::withdraw(const QString &partnerId)
{
    QStringList ids = approved();
    if (ids.removeAll(partnerId) == 0)
        return;
    QSettings settings;
    if (ids.isEmpty())
        settings.remove(settingsKey());
    else
        settings.setValue(settingsKey(), ids);
    settings.sync();
}

void SyncPartnerApprovals::withdrawAll()
{
    QSettings settings;
    settings.remove(settingsKey());
    settings.sync();
}
