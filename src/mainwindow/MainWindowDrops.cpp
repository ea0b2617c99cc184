#include "MainWindow.h"

#include "Logging.h"

// Quick drops, and attachments opened in outside programs.
// Until they are built each slot only tells that it ran.

void MainWindow::addNewDropItem(QDropEvent *event, QString listUID)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(event)
    Q_UNUSED(listUID)
}

void MainWindow::addNewDropItem(QDropEvent *event)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(event)
}

void MainWindow::openViewerForAttachment(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(uid)
}

void MainWindow::attachmentsChangedForUID(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(uid)
}
