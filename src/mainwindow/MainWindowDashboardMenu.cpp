/*
 * Switches the dashboard's tiles on and off from the menu. A row of kTiles pairs a command key
 * with the uid of its list, and the saved uid list is the state behind the check marks. The view
 * slots pass fixed positions in kTiles to toggleProjectDashboard, so the order of the table and
 * the numbers in the slots must change together. A toggle saves the list first and then rebuilds
 * the dashboard when its row is the current one.
 */
#include "MainWindow.h"

#include "DashboardTileSettings.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

#include <QAction>

// The seven tile commands and the saved tile list they switch.

namespace {

struct TileCommand
{
    const char *key;
    // The address, not the text: the string is read only when a command runs, so the table does
    // not depend on it being constructed first.
    const QString *uid;
};

// By order number.
const TileCommand kTiles[] = {
    { "Tiles/&Inbox", &ProjectTreeUid::Inbox },
    { "Tiles/&Overdue", &ProjectTreeUid::ReviewOverdue },
    { "Tiles/&Today", &ProjectTreeUid::ReviewToday },
    { "Tiles/&This Week", &ProjectTreeUid::ReviewThisWeek },
    { "Tiles/&Flagged", &ProjectTreeUid::ReviewFlagged },
    { "Tiles/&Someday", &ProjectTreeUid::ReviewSomeday },
    { "Tiles/&Everything", &ProjectTreeUid::ReviewEverything },
};

constexpr int kTileCount = int(std::size(kTiles));

} // namespace

void MainWindow::enableDashboardTileCommands(bool enabled)
{
    for (const TileCommand &tile : kTiles)
        setCommandEnabled(tile.key, enabled);
}

void MainWindow::loadProjectDashboardMenuFromSettings()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // Without a saved list this reads the default tiles; entries of other
    // lists and projects check nothing.
    const QStringList saved = DashboardTileSettings::read();
    for (const TileCommand &tile : kTiles)
        setCommandChecked(tile.key, saved.contains(*tile.uid));
}

void MainWindow::toggleProjectDashboard(int tile)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << tile;
    // Positions 0 to 6 pass; 7 equals the count and would read past the table.
    if (tile < 0 || tile >= kTileCount)
        return;
    QStringList saved = DashboardTileSettings::read();
    const QString uid = *kTiles[tile].uid;
    // removeAll drops duplicates too, so one toggle is enough to switch a tile off. A tile
    // switched on goes to the end: from Inbox, Today, toggling 0 twice gives first Today, then
    // Today, Inbox.
    if (saved.contains(uid))
        saved.removeAll(uid);
    else
        saved.append(uid);
    DashboardTileSettings::write(saved);

    // The list is already saved here, so without a current row only the rebuild is left out.
    const QModelIndex current = projectPanel->projectTree()->currentIndex();
    if (!current.isValid())
        return;
    // A dashboard on show is rebuilt now; otherwise it reads the list when
    // it is next shown.
    if (current.sibling(current.row(), ProjectColumn::Uid).data().toString() == ProjectTreeUid::ProjectDashboard)
        itemPanel->reloadItemsBySelection(ProjectTreeUid::ProjectDashboard, false, false, 0, 0);
}

void MainWindow::viewChangeProjectDashboardInbox()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(0);
}

void MainWindow::viewChangeProjectDashboardOverdue()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(1);
}

void MainWindow::viewChangeProjectDashboardToday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(2);
}

void MainWindow::viewChangeProjectDashboardThisWeek()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(3);
}

void MainWindow::viewChangeProjectDashboardFlagged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(4);
}

void MainWindow::viewChangeProjectDashboardSomeday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(5);
}

void MainWindow::viewChangeProjectDashboardEverything()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    toggleProjectDashboard(6);
}
