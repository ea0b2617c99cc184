#pragma once

#include <QStringList>

// The stored list of dashboard tiles: the list uids in tile order, kept in
// the settings array "projectDashboardTiles" (one "dashboardTile" per
// entry) with the count "projectDashboardTileCount" written after it. The
// dashboard and the main window's dashboard menu read and write it alike.
namespace DashboardTileSettings {

// Inbox, Overdue, Today and This Week.
QStringList defaultTiles();
// Whether a list was ever written. Only the presence of the count counts:
// an empty array after a count is an empty dashboard, not the defaults.
bool isStored();
// The stored uids in order (the array's own size says how many); the
// defaults when nothing was ever written.
QStringList read();
void write(const QStringList &uids);

}
