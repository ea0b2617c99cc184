#include "MainWindow.h"

#include "Logging.h"

// The daybreak timer, the badge and the list counts.
// Until they are built each slot only tells that it ran.

void MainWindow::setNextDaybreakTimer()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::dayBreakUpdate()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::updateAppBadge()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::itemCountInCurrentListChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(uid)
}

void MainWindow::itemCountForContextUIDChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(uid)
}
