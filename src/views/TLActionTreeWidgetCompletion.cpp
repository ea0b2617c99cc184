/*
 * Turns requests to complete, reopen or delete an item into writes through the model, asking first
 * when open or undeleted subtasks exist. Completing goes through completeItemAtIndex, which
 * recurses with completeShownSubtasks over the rows in the tree; after a prompt, a second pass by
 * UID reaches descendants that have no row. Prompts run an event loop, so the model and the row
 * are held by QPointer and persistent index and tested again afterwards. An undo step is announced
 * only once its write has succeeded.
 */
#include "TLActionTreeWidget.h"

#include "ActionModel.h"
#include "BWMessageBox.h"
#include "Clock.h"
#include "Logging.h"
#include "RefusedWriteNotice.h"
#include "UndoRedoObject.h"

#include <QPointer>

// Completing, reopening and deleting items, with the subtask prompts.

namespace {

const QString kCompletedField = QStringLiteral("completed_dt");
const QString kUidField = QStringLiteral("uid");

// A bare date (10 characters) or less is no completion moment.
bool isCompletedText(const QString &text)
{
    // Only the length is tested and the text is not parsed: "2024-05-01" has 10 characters and
    // counts as open, "2024-05-01 09:30:00" has 19 and counts as completed. Empty text is open
    // too.
    return text.size() >= 11;
}

} // namespace

void TLActionTreeWidget::announceUndo(int type, const QString &uid, const QString &field, const QVariant &oldValue,
                                      const QVariant &newValue)
{
    emit undoableActionTriggered(new UndoRedoObject(type, uid, field, oldValue, newValue, this));
}

bool TLActionTreeWidget::askAboutSubtasks(const QString &title, const QString &text, const QString &acceptText)
{
    auto *box = new BWMessageBox(this);
    box->setText(title);
    box->setInformativeText(text);
    box->setAcceptButtonText(acceptText);
    box->setRejectButtonText(QStringLiteral("Cancel"));
    // Any result other than 1 counts as a refusal, so the callers complete or delete nothing
    // without consent.
    const int result = box->exec();
    box->deleteLater();
    return result == 1;
}

void TLActionTreeWidget::toggleCompletedForIndex(const QModelIndex &index)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::toggleCompletedForIndex(QModelIndex*)";
    QPointer<ActionModel> items = actionModel();
    if (!items || !index.isValid() || index.model() != items)
        return;
    // The prompt runs an event loop: the list may be rebuilt meanwhile.
    const QPersistentModelIndex row(index.siblingAtColumn(0));
    // Both texts are read before the prompt and the write: the row may be gone afterwards, and the
    // undo step needs the old moment.
    const QString completed = fieldText(row, kCompletedField, Qt::EditRole);
    const QString uid = fieldText(row, kUidField, Qt::EditRole);

    if (!isCompletedText(completed)) {
        // Hidden subtasks count here as well, since the model is asked by UID and not by the rows
        // shown.
        if (items->hasOpenSubtasks(uid)) {
            const bool autoComplete = askAboutSubtasks(
                QStringLiteral("Open subtasks found"),
                QStringLiteral("There are still open subtasks for the task you want to complete.<br><br>Click "
                               "'Auto-Complete' to automatically mark all open subtasks as completed. This action "
                               "cannot be undone."),
                QStringLiteral("Auto-Complete"));
            if (autoComplete && items && row.isValid()) {
                // The shown rows go first because each stored change among them announces its own
                // undo step; the pass by UID below announces none.
                completeItemAtIndex(row, true);
                // Hidden descendants too; those already completed keep their moment.
                const QStringList subtasks = items->getSubtasksUIDListForTaskUID(uid);
                bool completed = true;
                // The call stands left of the && so that a refusal does not skip the rest: with
                // three subtasks and the first refused, the other two are still tried, and a
                // single notice follows.
                for (const QString &subtask : subtasks)
                    completed = items->checkAndMarkAsCompleted(subtask) && completed;
                if (!completed)
                    RefusedWriteNotice::tell(this);
                if (!subtasks.isEmpty())
                    emit itemListNeedsReload();
            }
        } else {
            completeItemAtIndex(row, false);
        }
    } else {
        // Only a stored change can be undone.
        if (setField(row, kCompletedField, QVariant(QDateTime())))
            announceUndo(UndoRedoObject::Completion, uid, kCompletedField, completed, QString());
    }
    if (row.isValid())
        update(row);
    emit itemCountInListChanged(uid);
}

void TLActionTreeWidget::completeItemAtIndex(QModelIndex itemindex, bool recursive)
{
    if (!itemindex.isValid() || itemindex.model() != model())
        return;
    const QPersistentModelIndex row(itemindex.siblingAtColumn(0));
    const QString uid = fieldText(row, kUidField);
    const QDateTime now = Clock::now();
    // The item is written before its subtasks. That write may take the row out of the list, so the
    // persistent index is tested again before the recursion. A refused write announces no undo
    // step, but the subtasks are still tried.
    if (setField(row, kCompletedField, now))
        announceUndo(UndoRedoObject::Completion, uid, kCompletedField, QString(), now);
    if (recursive && row.isValid())
        completeShownSubtasks(row);
}

void TLActionTreeWidget::completeShownSubtasks(const QModelIndex &row)
{
    QAbstractItemModel *items = model();
    if (!items || !items->hasChildren(row))
        return;
    const QPersistentModelIndex parent(row);
    // The parent and the row count are read again on each turn, because completing a child may
    // change the list under the loop.
    for (int i = 0; parent.isValid() && i < items->rowCount(parent); ++i) {
        const QModelIndex child = items->index(i, 0, parent);
        if (!child.isValid())
            continue;
        // A subtask completed earlier keeps its moment; its own subtasks
        // may still be open.
        if (isCompletedText(fieldText(child, kCompletedField, Qt::EditRole)))
            completeShownSubtasks(child);
        else
            completeItemAtIndex(child, true);
    }
}

void TLActionTreeWidget::delSelectedItem()
{
    qCDebug(lcViews) << "void TLActionTreeWidget::delSelectedItem()";
    QPointer<ActionModel> items = actionModel();
    const QModelIndex current = currentIndex();
    if (!items || !current.isValid())
        return;
    // Kept as text because the index is of no use once the row is removed, and the list may change
    // during the prompt.
    const QString uid = current.siblingAtColumn(2).data().toString();

    // An item without undeleted subtasks goes without a question and leaves an undo step; the
    // deletion after the prompt leaves none.
    if (!items->hasUndeletedSubtasks(uid)) {
        // A deletion the database refused leaves the row and no undo step.
        if (!items->removeRows(current.row(), 1, current.parent())) {
            items->rereadRow(current);
            RefusedWriteNotice::tell(this, tr("The item could not be deleted."));
            return;
        }
        announceUndo(UndoRedoObject::Deleted, uid, QStringLiteral("deleted_flag"), QString(),
                     QStringLiteral("1"));
        emit itemCountInListChanged(uid);
        // The row that took its place is current now: the window shows it
        // (the attachment preview would show the deleted item otherwise).
        emit clicked(currentIndex());
        return;
    }
    const bool autoDelete = askAboutSubtasks(
        QStringLiteral("Undeleted subtasks found"),
        QStringLiteral("There are still undeleted subtasks for the task you want to delete.<br><br>Click "
                       "'Auto-Delete' to automatically delete all open subtasks. This action cannot be undone."),
        QStringLiteral("Auto-Delete"));
    // The model may have gone while the prompt was open, so the QPointer is tested again before
    // its use.
    if (!autoDelete || !items)
        return;
    // The item with its subtasks, or nothing.
    if (!items->markAsDeleted(items->getSubtasksUIDListForTaskUID(uid) << uid)) {
        RefusedWriteNotice::tell(this, tr("The item could not be deleted."));
        return;
    }
    // The deletion went by UID and not by row, so the list has to be read again to drop the rows.
    emit itemListNeedsReload();
    emit itemCountInListChanged(uid);
}

void TLActionTreeWidget::contextMenuDeleteSelectedItem()
{
    delSelectedItem();
}
