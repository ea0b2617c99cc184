#pragma once

#include <QString>
#include <QStringList>

// The partner ids the user allowed to sync with this computer (settings key
// "syncApprovedPartners"). An approval lasts until the partner's sync state
// is reset: the reset withdraws it, so the next connection asks again.
class SyncPartnerApprovals
{
public:
    static QString settingsKey();

    static QStringList approved();
    static bool isApproved(const QString &partnerId);
    static void approve(const QString &partnerId);
    static void withdraw(const QString &partnerId);
    static void withdrawAll();
};
