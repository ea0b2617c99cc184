#include "MainWindow.h"

#include "ActionModel.h"
#include "BWCloudSyncController.h"
#include "BWDropTargetWindow.h"
#include "BWFirstRunWelcomeWindow.h"
#include "BWImportManager.h"
#include "BWPrintManager.h"
#include "BWTutorialManager.h"
#include "BWUpdateManager.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "QueuedItemChanges.h"
#include "RefusedWriteNotice.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDashboardWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "UndoRedoObject.h"
#include "WindowWriteQueue.h"

void MainWindow::createUIConnections()
{
    using Self = MainWindow;
    TLProjectTreeWidget *projectTree = projectPanel->projectTree();
    TLActionTreeWidget *itemTree = itemPanel->actionTree();
    TLProjectDashboardWidget *dashboard = itemPanel->dashboard();

    // A change shown at once and written later that the database refused:
    // the list that showed it may be gone by then.
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::refused, this, [this] { RefusedWriteNotice::tell(this); });
    // A move, deletion, completion, new item or link written there: the
    // dashboard shows it (the item list's panel reads its own list again).
    connect(QueuedItemChanges::notifier(), &QueuedItemChanges::done, this,
            [this](const QStringList &, QueuedItemChanges::Shown shown) {
                // Tiles show no item of the Trash.
                if (QueuedItemChanges::pending() == 0 && shown != QueuedItemChanges::Shown::TrashOnly)
                    rebuildShownDashboard();
            });
    // The sidebar's counts read when such a change was shown are from before
    // it, and whoever showed it (a field of a row, a tick) may be gone: once
    // the queue has written and holds nothing more, every count is read again.
    const auto countAfterQueue = [this] { countsAfterQueue = true; };
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::written, this, countAfterQueue);
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::refused, this, countAfterQueue);
    connect(WindowWriteQueue::notifier(), &WindowWriteQueue::busyChanged, this, [this](bool busy) {
        ProjectModel *projects = projectPanel->projectModel();
        if (!busy && std::exchange(countsAfterQueue, false) && projects)
            projects->recountAllItemsInBackground();
    });
    connect(attachmentsPreview, &TLAttachmentsPreview::openViewerForAttachment, this, &Self::openViewerForAttachment);
    connect(attachmentsPreview, &TLAttachmentsPreview::attachmentsChangedForUID, this, &Self::attachmentsChangedForUID);
    connect(detailsInspector, &TLCollectionDetailsInspector::projectStatusChanged, this, &Self::projectDataChanged);
    connect(projectPanel, &TLProjectDockWidget::undoableActionTriggered, this, &Self::gotNewUndoObject);
    connect(projectTree, &QAbstractItemView::clicked, this, qOverload<QModelIndex>(&Self::projectSelectionChanged));
    connect(projectTree, &QAbstractItemView::activated, this, qOverload<QModelIndex>(&Self::projectSelectionChanged));
    connect(projectPanel, &TLProjectDockWidget::selectionNeedsRefresh, this,
            qOverload<QModelIndex>(&Self::projectSelectionChanged));
    connect(projectPanel, &TLProjectDockWidget::itemListsChanged, itemPanel, &TLActionDockWidget::showChangesOfLists);
    connect(projectTree, &TLProjectTreeWidget::toggleQuicklook, this, &Self::togglePropsWindow);
    connect(projectTree, &TLProjectTreeWidget::emptyTrash, projectPanel, &TLProjectDockWidget::emptyTrash);
    connect(projectTree, &TLProjectTreeWidget::moveAllCompletedToTrash, projectPanel,
            &TLProjectDockWidget::moveAllCompletedToTrash);
    connect(projectTree, &TLProjectTreeWidget::delSelectedItem, projectPanel, &TLProjectDockWidget::delSelectedProject);
    connect(projectTree, &TLProjectTreeWidget::projectStatusChanged, this, &Self::projectDataChanged);
    connect(itemPanel, &TLActionDockWidget::itemSelectionChanged, this, qOverload<QModelIndex>(&Self::itemSelectionChanged));
    // The model shown now, and every model a later rebuild makes.
    joinItemModel(itemPanel->itemModel());
    connect(itemPanel, &TLActionDockWidget::itemModelChanged, this, &Self::joinItemModel);
    connect(itemTree, &TLActionTreeWidget::undoableActionTriggered, this, &Self::gotNewUndoObject);
    connect(itemTree, &QAbstractItemView::clicked, this, qOverload<QModelIndex>(&Self::itemSelectionChanged));
    connect(itemTree, &QAbstractItemView::activated, this, qOverload<QModelIndex>(&Self::itemSelectionChanged));
    connect(itemTree, &TLActionTreeWidget::toggleQuicklook, this, &Self::togglePropsWindow);
    connect(itemTree, &TLActionTreeWidget::itemCountInListChanged, this, &Self::itemCountInCurrentListChanged);
    connect(itemTree, &TLActionTreeWidget::itemCountForContextUIDChanged, this, &Self::itemCountForContextUIDChanged);
    connect(itemTree, &TLActionTreeWidget::contextModelInvalidated, this, &Self::reloadContexts);
    connect(itemTree, &TLActionTreeWidget::newItemAsAction, itemPanel, &TLActionDockWidget::addNewItemAsAction);
    connect(itemTree, &TLActionTreeWidget::newItemAsInformation, itemPanel, &TLActionDockWidget::addNewItemAsInformation);
    connect(itemTree, &TLActionTreeWidget::newItemAsDecision, itemPanel, &TLActionDockWidget::addNewItemAsDecision);
    connect(itemTree, &TLActionTreeWidget::itemEditorClosed, this, &Self::updateMenuEdit);
    connect(itemTree, &TLActionTreeWidget::goToProjectRequested, this, &Self::goToProject);
    connect(dashboard, &TLProjectDashboardWidget::selectionChanged, this, qOverload<QString>(&Self::itemSelectionChanged));
    connect(dashboard, &TLProjectDashboardWidget::toggleQuickLookRequested, this, &Self::togglePropsWindow);
    connect(dashboard, &TLProjectDashboardWidget::undoableActionTriggered, this, &Self::gotNewUndoObject);
    connect(itemPanel, &TLActionDockWidget::filterCompletedMenuStatusChanged, this, &Self::filterCompletedRefresh);
    connect(itemPanel, &TLActionDockWidget::filterTaskStructureMenuStatusChanged, this, &Self::filterTaskStructureRefresh);
    connect(itemPanel, &TLActionDockWidget::filterShareMenuStatusChanged, this, &Self::filterShareRefresh);
    connect(itemPanel, &TLActionDockWidget::itemCountInListChanged, this, &Self::itemCountInCurrentListChanged);
    connect(itemPanel, &TLActionDockWidget::itemCountForContextUIDChanged, this, &Self::itemCountForContextUIDChanged);
    connect(itemPanel, &TLActionDockWidget::itemDateChanged, this, &Self::updateAppBadge);
    connect(itemPanel, &TLActionDockWidget::emptyTrash, projectPanel, &TLProjectDockWidget::emptyTrash);
    connect(itemPanel, &TLActionDockWidget::moveAllCompletedToTrash, projectPanel,
            &TLProjectDockWidget::moveAllCompletedToTrash);
    connect(itemPanel, &TLActionDockWidget::shareTriggered, itemPanel, &TLActionDockWidget::sendCurrentListByEmail);
    connect(itemPanel, &TLActionDockWidget::previewTriggered, this, &Self::togglePropsWindow);
    connect(itemPanel, &TLActionDockWidget::deactivateFirstRun, this, &Self::disableFirstRun);
    connect(itemPanel, &TLActionDockWidget::rescheduleDisplayBarTypeChanged, this, &Self::updateMenuView);
    connect(itemPanel, &TLActionDockWidget::itemListNeedsReload, this, &Self::reloadCurrentProjectSelection);
    connect(itemPanel, &TLActionDockWidget::toggleCompletedTriggered, this, &Self::viewToggleCompletedButtonTriggered);
    connect(itemPanel, &TLActionDockWidget::toggleTaskStructureTriggered, this,
            &Self::viewToggleTaskStructureButtonTriggered);
    connect(itemPanel, &TLActionDockWidget::requestAuthenticationTriggered, this, &Self::viewAuthenticateTriggered);

    // Every model the project panel shows from now on goes to the details
    // window too (after a sync or a change of database).
    connect(projectPanel, &TLProjectDockWidget::projectModelChanged, this, &Self::followProjectModel);
    joinProjectModel(projectPanel->projectModel());
}

void MainWindow::joinItemModel(ActionModel *model)
{
    // An open print window prints the list as it is read now (a queued
    // change read it again), not the one it was opened on, which is gone.
    if (printManager && printManager->isVisible())
        printManager->setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::layoutChanged, itemPanel->actionTree(),
                &TLActionTreeWidget::forceRefreshOfCurrentIndex, Qt::UniqueConnection);
}

void MainWindow::followProjectModel(ProjectModel *model)
{
    detailsInspector->setModel(model);
    joinProjectModel(model);
}

void MainWindow::joinProjectModel(ProjectModel *model)
{
    if (!model)
        return;
    connect(model, &ProjectModel::nameStored, this, &MainWindow::listNameStored, Qt::UniqueConnection);
}

void MainWindow::listNameStored()
{
    // The rows and tiles show lists and contexts by name.
    if (ActionModel *items = itemPanel->itemModel())
        items->forgetPaintValues();
    itemPanel->actionTree()->viewport()->update();
    rebuildShownDashboard();
}

// The quick drop window at the screen edge; it shows itself unless the
// options hide it.
void MainWindow::connectDropWindow()
{
    dropWindow = new BWDropTargetWindow(nullptr);
    dropWindow->setMainWindow(this);
    connect(dropWindow, &BWDropTargetWindow::newItemDropped, this,
            qOverload<QDropEvent *, QString>(&MainWindow::addNewDropItem));
}

void MainWindow::connectProjectDashboard()
{
    TLProjectDashboardWidget *dashboard = itemPanel->dashboard();
    connect(dashboard, &TLProjectDashboardWidget::projectDashboardSettingsChanged, this,
            &MainWindow::loadProjectDashboardMenuFromSettings);
    connect(dashboard, &TLProjectDashboardWidget::goToProjectRequested, this, &MainWindow::goToProject);
}

// The update check and the cloud client are made here too, with the
// managers whose ends rebuild the lists.
void MainWindow::connectManagers()
{
    updateManager = new BWUpdateManager(nullptr);
    updateManager->autocheckForUpdates();
    connect(importManager, &BWImportManager::importCompleted, this, &MainWindow::reloadAfterSync);
    connect(tutorialManager, &BWTutorialManager::tutorialEntriesCreated, this, &MainWindow::reloadAfterSync);
    cloudSyncController = new BWCloudSyncController(nullptr);
    connect(cloudSyncController, &BWCloudSyncController::cloudSyncCompleted, this, &MainWindow::reloadAfterSync);
    connect(cloudSyncController, &BWCloudSyncController::cloudSyncFailed, this, &MainWindow::cloudSyncFailed);
}

void MainWindow::connectWelcomeWindow(BWFirstRunWelcomeWindow *window)
{
    if (!window)
        return;
    connect(window, &BWFirstRunWelcomeWindow::showTutorialRequested, this, &MainWindow::showTutorial);
    connect(window, &BWFirstRunWelcomeWindow::createTutorialRequested, this,
            qOverload<QWidget *>(&MainWindow::createTutorial));
    connect(window, &BWFirstRunWelcomeWindow::importRequested, this, &MainWindow::import);
    connect(window, &BWFirstRunWelcomeWindow::preferencesRequested, this, qOverload<int>(&MainWindow::preferences));
}
