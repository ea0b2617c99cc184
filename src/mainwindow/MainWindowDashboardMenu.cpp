#include "MainWindow.h"

#include "Logging.h"

// The dashboard tile commands and the saved tile list.
// Until they are built each slot only tells that it ran.

void MainWindow::loadProjectDashboardMenuFromSettings()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::toggleProjectDashboard(int tile)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(tile)
}

void MainWindow::viewChangeProjectDashboardInbox()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardOverdue()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardToday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardThisWeek()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardFlagged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardSomeday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeProjectDashboardEverything()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}
