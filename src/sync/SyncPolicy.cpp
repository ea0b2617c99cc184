#include "SyncPolicy.h"

#include "SyncTables.h"

SyncPolicy SyncPolicy::partnerApp()
{
    return SyncPolicy(false);
}

SyncPolicy SyncPolicy::cloudService()
{
    return SyncPolicy(true);
}

QString SyncPolicy::version() const
{
    return m_cloud ? QStringLiteral("1.1") : QStringLiteral("1.0");
}

bool SyncPolicy::selectsEveryRow(const QString &partnerKey) const
{
    // The full-push key belongs to the cloud client; the partner app may
    // use any text as its id, that one included.
    return partnerKey.isEmpty() || (m_cloud && partnerKey == SyncTables::fullSyncKey());
}

bool SyncPolicy::decodesValuesOf(const QString &documentVersion) const
{
    // The partner app's documents are read as they stand, whatever they say.
    return m_cloud && documentVersion == QLatin1String("1.1");
}
