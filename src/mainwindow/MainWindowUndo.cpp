#include "MainWindow.h"

#include "ActionModel.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"
#include "UndoRedoObject.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

// The undo and redo stacks of the item moves, deletions and completions
// made in the trees. A focused text field gets its own undo and redo.

namespace {

// The trees whose changes the stacks hold.
bool isTree(QWidget *widget)
{
    return qobject_cast<TLActionTreeWidget *>(widget) || qobject_cast<TLProjectTreeWidget *>(widget);
}

} // namespace

void MainWindow::gotNewUndoObject(UndoRedoObject *record)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    if (!record)
        return;
    // The window keeps the record: the view that made it may go first (a
    // dashboard tile's tree goes with every rebuild of the dashboard).
    record->setParent(this);
    undoStack.append(record);
    updateMenuEdit();
}

void MainWindow::undo()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->undo();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->undo();
    if (isTree(focus) && !undoStack.isEmpty()) {
        UndoRedoObject *record = undoStack.last();
        replayUndoRecord(record, false);
        redoStack.append(record);
        undoStack.removeLast();
        rebuildShownDashboard();
    }
    updateMenuEdit();
}

void MainWindow::redo()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->redo();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->redo();
    if (isTree(focus) && !redoStack.isEmpty()) {
        UndoRedoObject *record = redoStack.last();
        replayUndoRecord(record, true);
        undoStack.append(record);
        redoStack.removeLast();
        rebuildShownDashboard();
    }
    updateMenuEdit();
}

void MainWindow::replayUndoRecord(UndoRedoObject *record, bool forward)
{
    const QString uid = record->uid();
    const QString oldValue = record->oldValue().toString();
    const QString newValue = record->newValue().toString();
    ActionModel *items = itemPanel->itemModel();
    switch (record->type()) {
    case UndoRedoObject::Deleted:
        if (forward)
            itemPanel->deleteItemWithUID(uid);
        else
            itemPanel->undoDeleteItemWithUID(uid);
        itemPanel->reloadWithFilterApplied(true);
        break;
    case UndoRedoObject::Completion: {
        // Completing again takes the current time, not the former one.
        const bool complete = !(forward ? newValue : oldValue).isEmpty();
        if (items) {
            if (complete)
                items->checkAndMarkAsCompleted(uid);
            else
                items->uncompleteItem(uid);
        }
        itemPanel->reloadWithFilterApplied(true);
        break;
    }
    case UndoRedoObject::MovedToProject: {
        ProjectModel *projects = projectPanel->projectModel();
        if (!projects)
            break;
        projects->moveTLItemToTLProject(uid, forward ? newValue : oldValue, true, false);
        // A drop on the Trash or on Completed deleted or completed the item
        // and left its project as it was: undoing it brings the item back.
        if (!forward && items) {
            if (newValue == ProjectTreeUid::Trash)
                items->undeleteItem(uid);
            else if (newValue == ProjectTreeUid::Completed)
                items->uncompleteItem(uid);
        }
        recountAfterMove(oldValue, newValue);
        break;
    }
    default:
        qCDebug(lcMainWindow) << "Undo record of unknown type" << record->type() << "left alone";
        break;
    }
}

void MainWindow::recountAfterMove(const QString &oldListUID, const QString &newListUID)
{
    ProjectModel *projects = projectPanel->projectModel();
    for (const QString &listUID : { oldListUID, newListUID }) {
        const QModelIndex index = projects->indexForUID(listUID);
        if (index.isValid())
            projects->recountItemsForIndex(index);
    }
    const QString shown = itemPanel->actionTree()->currentProjectUID();
    // Next Steps gathers the items of every project.
    if (shown == oldListUID || shown == newListUID
        || projectPanel->currentIndexDBID() == ProjectTreeUid::ReviewNextSteps)
        itemPanel->reloadWithFilterApplied(true);
}

void MainWindow::rebuildShownDashboard()
{
    if (projectPanel->currentIndexDBID() == ProjectTreeUid::ProjectDashboard)
        reloadCurrentProjectSelection();
}
