#include "MainWindow.h"

#include "ActionModel.h"
#include "DbTransaction.h"
#include "EditCommandState.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "QueuedItemChanges.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLProjectDockWidget.h"
#include "UndoRedoObject.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

// The undo and redo stacks of the item moves, deletions and completions
// made in the trees. A focused text field gets its own undo and redo.
// The history belongs to the database it was made in: a switch of the
// database or a full reset ends it, and while either is under way no step
// of it is applied.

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
    if (EditCommandState::isTree(focus) && !undoHistoryHeld() && !undoStack.isEmpty())
        replayStep(undoStack, redoStack, false);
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
    if (EditCommandState::isTree(focus) && !undoHistoryHeld() && !redoStack.isEmpty())
        replayStep(redoStack, undoStack, true);
    updateMenuEdit();
}

bool MainWindow::undoHistoryHeld() const
{
    // Until a switch has ended the window may still show rows of the file
    // it leaves, or hold models of the one it opens; a reset empties the
    // rows the records name.
    return isSwitchingDatabase() || !tableReset.isNull();
}

void MainWindow::endUndoHistory()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << undoStack.size() << redoStack.size();
    // The window owns the records; a step being replayed further up the
    // stack may still hold one.
    for (UndoRedoObject *record : std::as_const(undoStack))
        record->deleteLater();
    for (UndoRedoObject *record : std::as_const(redoStack))
        record->deleteLater();
    undoStack.clear();
    redoStack.clear();
    updateMenuEdit();
}

// The newest step of a stack: one record, with the records of the
// subtasks that moved along with it. Undo finds those above their item's
// record, redo below it (undo put them there in reverse).
QList<UndoRedoObject *> MainWindow::takeNewestStep(QList<UndoRedoObject *> &stack, bool forward)
{
    QList<UndoRedoObject *> step;
    if (forward) {
        step << stack.takeLast();
        while (!stack.isEmpty() && stack.last()->movedAlong())
            step << stack.takeLast();
        return step;
    }
    while (!stack.isEmpty()) {
        step << stack.takeLast();
        if (!step.last()->movedAlong())
            break;
    }
    return step;
}

namespace {

struct MoveReplay
{
    QString uid;
    QString target;
    bool clearSuperUID = false;
    // Undoing a drop on the Trash or on Completed brings the item back.
    QString leaving;
};

// A step of moves (an item with its subtasks) as one unit on db.
bool replayMoves(const QSqlDatabase &db, const QList<MoveReplay> &moves)
{
    DbTransaction unit(db);
    if (!unit.isActive())
        return false;
    for (const MoveReplay &move : moves) {
        if (!ProjectModel::moveItem(db, move.uid, move.target, move.clearSuperUID, false))
            return false;
        if (move.leaving == ProjectTreeUid::Trash && !ActionModel::undeleteIn(db, move.uid))
            return false;
        if (move.leaving == ProjectTreeUid::Completed && !ActionModel::uncompleteIn(db, move.uid))
            return false;
    }
    return unit.commit();
}

} // namespace

void MainWindow::replayStep(QList<UndoRedoObject *> &from, QList<UndoRedoObject *> &to, bool forward)
{
    const QList<UndoRedoObject *> step = takeNewestStep(from, forward);
    bool done = false;
    if (step.first()->type() == UndoRedoObject::MovedToProject) {
        // A move (with its subtasks) applies whole or not at all, and stays
        // where it was when the database refused it. One of a row of many
        // MB is written in the window's write queue.
        QList<MoveReplay> moves;
        QStringList uids;
        for (const UndoRedoObject *record : step) {
            const QString newValue = record->newValue().toString();
            const bool bringsBack = !forward && (newValue == ProjectTreeUid::Trash || newValue == ProjectTreeUid::Completed);
            moves.append({ record->uid(), forward ? newValue : record->oldValue().toString(), !record->movedAlong(),
                           bringsBack ? newValue : QString() });
            uids << record->uid();
        }
        ActionModel *items = itemPanel->itemModel();
        done = items
            && items->writeItems(uids, false, [moves](const QSqlDatabase &db) { return replayMoves(db, moves); })
                != ActionModel::ItemWrite::Refused;
    } else {
        done = true;
        for (UndoRedoObject *record : step) {
            if (!replayUndoRecord(record, forward)) {
                done = false;
                break;
            }
        }
    }
    if (!done) {
        for (auto it = step.crbegin(); it != step.crend(); ++it)
            from.append(*it);
        qCWarning(lcMainWindow) << "Undo step refused for" << step.last()->uid();
        showFailure(forward ? tr("Cannot Redo") : tr("Cannot Undo"),
                    forward ? tr("The change could not be made again.") : tr("The change could not be undone."),
                    tr("The item may have been changed or removed meanwhile. Nothing was changed."));
        return;
    }
    to.append(step);

    // What the lists show follows the change; one written later, once it
    // is in.
    if (QueuedItemChanges::pending() > 0) {
        itemPanel->reloadOnceQueuedChangesAreIn();
        return;
    }
    UndoRedoObject *head = forward ? step.first() : step.last();
    if (head->type() == UndoRedoObject::MovedToProject)
        recountAfterMove(head->oldValue().toString(), head->newValue().toString());
    else
        itemPanel->reloadWithFilterApplied(true);
    rebuildShownDashboard();
}

bool MainWindow::replayUndoRecord(UndoRedoObject *record, bool forward)
{
    const QString uid = record->uid();
    const QString oldValue = record->oldValue().toString();
    const QString newValue = record->newValue().toString();
    ActionModel *items = itemPanel->itemModel();
    switch (record->type()) {
    case UndoRedoObject::Deleted:
        return forward ? itemPanel->deleteItemWithUID(uid) : itemPanel->undoDeleteItemWithUID(uid);
    case UndoRedoObject::Completion: {
        // Completing again takes the current time, not the former one.
        const bool complete = !(forward ? newValue : oldValue).isEmpty();
        if (!items)
            return false;
        return complete ? items->checkAndMarkAsCompleted(uid) : items->uncompleteItem(uid);
    }
    default:
        qCDebug(lcMainWindow) << "Undo record of unknown type" << record->type() << "left alone";
        return true;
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
