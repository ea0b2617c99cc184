/*
 * Loads and saves the dashboard's tile uids in QSettings, with read falling back to defaultTiles
 * until write has set the count key.
 */
#include "DashboardTileSettings.h"
#include "ProjectColumn.h"

#include <QSettings>

namespace {
const QString arrayKey = QStringLiteral("projectDashboardTiles");
const QString entryKey = QStringLiteral("dashboardTile");
const QString countKey = QStringLiteral("projectDashboardTileCount");
}

QStringList DashboardTileSettings::defaultTiles()
{
    return { ProjectTreeUid::Inbox, ProjectTreeUid::ReviewOverdue, ProjectTreeUid::ReviewToday,
             ProjectTreeUid::ReviewThisWeek };
}

bool DashboardTileSettings::isStored()
{
    return QSettings().contains(countKey);
}

QStringList DashboardTileSettings::read()
{
    QSettings settings;
    // Tests the same key as isStored, so the two agree on when the defaults apply; the count's
    // value itself is not used.
    if (!settings.contains(countKey))
        return defaultTiles();
    QStringList uids;
    const int size = settings.beginReadArray(arrayKey);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        uids.append(settings.value(entryKey).toString());
    }
    settings.endArray();
    return uids;
}

void DashboardTileSettings::write(const QStringList &uids)
{
    QSettings settings;
    // Opened without a size: the store counts the entries itself, and an
    // empty list leaves a size of 0.
    settings.beginWriteArray(arrayKey);
    for (int i = 0; i < uids.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(entryKey, uids.at(i));
    }
    // The array must be closed before the count is written, or the count key would land inside the
    // array's group, where isStored and read do not look.
    settings.endArray();
    settings.setValue(countKey, int(uids.size()));
}
