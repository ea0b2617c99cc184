#include "MainWindow.h"

#include "Logging.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

#include <QSqlDatabase>

// The partner sync server, the reloads after a sync, the database change
// and the preferences.
// Until they are built each slot only tells that it ran.

void MainWindow::registerBonjourService()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (!syncServer)
        qCDebug(lcMainWindow) << "No partner sync server in this build: nothing announced.";
}

void MainWindow::preferences(int page)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(page)
}

void MainWindow::preferences()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::showCloudSyncPreferences()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::resetAllTablesRequested()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::resetSyncWithPartnerRequested(QString partnerUID, QWidget *confirmDialogAttachedTo)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    Q_UNUSED(partnerUID)
    Q_UNUSED(confirmDialogAttachedTo)
}

void MainWindow::viewAuthenticateTriggered()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::databasePreferencesChanged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::newSyncConnection()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::closeSyncConnection()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

// A new project model at level 0 (the panel hands it on to the details
// window), the item panel back at level 0, and the Inbox shown.
void MainWindow::reloadAfterSync()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    auto *model = new ProjectModel(QSqlDatabase::database(QStringLiteral("MASTER")), QString(), QString(), 0);
    projectPanel->setProjectModel(model);
    const QModelIndex inbox = model->index(0, 0, model->index(0, 0));
    projectPanel->projectTree()->setCurrentIndex(inbox);
    itemPanel->setProtectionLevel(0, false);
    projectSelectionChanged(inbox);
}
