#include "MainWindow.h"

#include "Logging.h"

// Enabled and checked states of the commands; the tables of the edit, view
// and project commands join here.
// Until they are built each slot only tells that it ran.

void MainWindow::updateMenuProject()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::updateMenuEdit()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::updateMenuView()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::projectDataChanged(QModelIndex topLeft, QModelIndex bottomRight)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(topLeft)
    Q_UNUSED(bottomRight)
}
