#include "MainWindow.h"

#include "Logging.h"

// Kind filters, sort order, the reschedule bar and the completed and
// structure toggles.
// Until they are built each slot only tells that it ran.

void MainWindow::viewToggleAIDFilter()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::setItemSorting(int order)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(order)
}

void MainWindow::viewChangeSortToFlagged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeSortToPrioritized()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeSortToMostRecent()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeSortToDueNext()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewChangeSortToAlphabetically()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewToggleRescheduleBarTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewToggleCompletedButtonTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewToggleCompletedTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::filterCompletedRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewToggleTaskStructureButtonTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::viewToggleTaskStructureTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::filterTaskStructureRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::filterShareRefresh()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::reviewSettingsChanged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}
