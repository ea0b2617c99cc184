#include "MainWindow.h"

#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

namespace {
// Fixed rows of the project tree: section, row.
constexpr int kFocus = 0;
constexpr int kArchive = 3;
}

void MainWindow::findItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::deselectItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::cut()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::copy()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::paste()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::duplicate()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::deleteItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::goToProject(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
}

void MainWindow::selectFixedRow(int section, int row, const QString &uidOverride)
{
    ProjectModel *model = projectPanel->projectModel();
    if (!model)
        return;
    const QModelIndex index = model->index(row, 0, model->index(section, 0));
    projectPanel->projectTree()->setCurrentIndex(index);
    projectSelectionChanged(index, uidOverride);
}

void MainWindow::goToInbox()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 0);
}

void MainWindow::goToProjectDashboard()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 1);
}

void MainWindow::goToReviewNextSteps()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 2);
}

void MainWindow::goToReviewNextStepsToday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 2, QStringLiteral("INTERNAL REVIEW TODAY"));
}

void MainWindow::goToReviewFlagged()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 3);
}

void MainWindow::goToReviewEverything()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, 4);
}

void MainWindow::goToCompleted()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kArchive, 0);
}

void MainWindow::goToTrash()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kArchive, 1);
}

void MainWindow::reloadCurrentProjectSelection()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
}

void MainWindow::projectSelectionChanged(QModelIndex index)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    projectSelectionChanged(index, QString());
}

// Switches the item panel to the list of the node (or of the uid given);
// the filter, sort and command steps join with the view commands.
void MainWindow::projectSelectionChanged(QModelIndex index, QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    itemPanel->actionTree()->prepareModelChange();
    itemPanel->resetSearch(false);
    const QModelIndex typeCell = index.sibling(index.row(), ProjectColumn::Type);
    const bool isContext = typeCell.data().toString() == ProjectNodeType::Context;
    const QString listUID = uid.isEmpty() ? index.sibling(index.row(), ProjectColumn::Uid).data().toString() : uid;
    itemPanel->reloadItemsBySelection(listUID, 0, isContext ? 1 : 0, 0, 0);
    setItemSorting(-1);
    detailsInspector->loadItemFromIndex(index);
    itemSelectionChanged(QModelIndex());
    updateMenuProject();
}

void MainWindow::itemSelectionChanged(QModelIndex index)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << index;
}

void MainWindow::itemSelectionChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
}
