#include "TLProjectDockWidget.h"

#include "ActionModel.h"
#include "BWMessageBox.h"
#include "DbTransaction.h"
#include "DroppedLinks.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"
#include "TLProjectTreeWidget.h"
#include "UidDragPayload.h"
#include "UndoRedoObject.h"
#include "VCardContextImport.h"
#include "VCardReader.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

void refuse(QDropEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void acceptAs(QDropEvent *event, Qt::DropAction action)
{
    event->setDropAction(action);
    event->accept();
}

} // namespace

void TLProjectDockWidget::addNewDropItem(QDropEvent *event)
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::addNewDropItem(QDropEvent*)";
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data)
        return;
    const QModelIndex target = _projectTree->indexAt(event->position().toPoint()).siblingAtColumn(0);
    const bool hasUrls = !data->urls().isEmpty();
    // The first kind of data present decides; outside every row nothing
    // happens and the event stays as the tree left it.
    if (data->hasFormat(UidDragPayload::ItemsFormat)) {
        if (target.isValid())
            dropItem(event, target);
    } else if (data->hasFormat(UidDragPayload::ProjectsFormat)) {
        if (target.isValid())
            dropFiling(event, target, UidDragPayload::ProjectsFormat);
    } else if (data->hasFormat(UidDragPayload::ContextsFormat)) {
        if (target.isValid())
            dropFiling(event, target, UidDragPayload::ContextsFormat);
    } else if (!hasUrls) {
        if (target.isValid() && VCardReader::isVCardDrop(data))
            dropVCard(event, target);
    } else if (target.isValid()) {
        dropUrls(event, target);
    }
}

void TLProjectDockWidget::moveRecorded(const QString &itemUID, const QString &oldListUID, const QString &targetUID,
                                       bool movedAlong)
{
    auto *record = new UndoRedoObject(UndoRedoObject::MovedToProject, itemUID, QStringLiteral("tlprojects_uid"),
                                      oldListUID, targetUID, this);
    record->setMovedAlong(movedAlong);
    emit undoableActionTriggered(record);
}

void TLProjectDockWidget::dropItem(QDropEvent *event, const QModelIndex &target)
{
    const QString itemUID = UidDragPayload::read(event->mimeData(), UidDragPayload::ItemsFormat);
    const QString targetUID = ProjectRowText::uid(target);
    const QString targetType = ProjectRowText::type(target);
    // Items are filed under projects and the fixed lists only, and only
    // items the item list's protection level (the one the user unlocked)
    // shows: the project model's level starts again at 0 with every new
    // model.
    if ((targetType != ProjectNodeType::Project && targetType != ProjectNodeType::FixedList)
        || !itemModel()->isItemShownAtProtectionLevel(itemUID)) {
        qCDebug(lcPanels) << "Refused the drop of item" << itemUID << "on" << targetUID;
        refuse(event);
        return;
    }
    const QString oldListUID = _projectModel->getProjectUIDForItemUID(itemUID);
    // Dragged out of Completed or the Trash: the item comes back to life.
    const QString shown = currentIndexDBID();
    const bool revive = shown == ProjectTreeUid::Completed || shown == ProjectTreeUid::Trash;
    // Subtasks follow, staying below the moved item and as they were. All
    // of it moves, or nothing.
    const QStringList subtasks = itemModel()->getSubtasksUIDListForTaskUID(itemUID);
    const QStringList moved = QStringList { itemUID } + subtasks;
    // The lists they count in before the move are counted again after it:
    // the list left, and their contexts, which lose them on the Trash or
    // Completed and get them back when they come back to life.
    const QStringList countedBefore = _projectModel->countedListsOfItems(moved);
    const auto moveAll = [itemUID, subtasks, targetUID, revive](const QSqlDatabase &db) {
        DbTransaction unit(db);
        if (!unit.isActive() || !ProjectModel::moveItem(db, itemUID, targetUID, true, revive))
            return false;
        for (const QString &subtask : subtasks) {
            if (!ProjectModel::moveItem(db, subtask, targetUID, false, false))
                return false;
        }
        return unit.commit();
    };
    // A row of many MB moves in the window's write queue; the lists follow
    // once it is in.
    const ActionModel::ItemWrite write = itemModel()->writeItems(moved, false, moveAll);
    if (write == ActionModel::ItemWrite::Refused) {
        event->ignore();
        RefusedWriteNotice::tell(this, tr("The item could not be moved."));
        return;
    }
    acceptAs(event, Qt::MoveAction);
    moveRecorded(itemUID, oldListUID, targetUID);
    for (const QString &subtask : subtasks)
        moveRecorded(subtask, oldListUID, targetUID, true);
    const QStringList changed = countedBefore + QStringList { targetUID, oldListUID };
    recountLists(changed);
    if (!subtasks.isEmpty())
        emit selectionNeedsRefresh(_projectTree->currentIndex());
    else if (write == ActionModel::ItemWrite::Stored)
        // A move written later is shown once it is in.
        emit itemListsChanged(changed);
}

void TLProjectDockWidget::recountLists(const QStringList &listUIDs)
{
    QStringList lists = listUIDs;
    lists.removeDuplicates();
    for (const QString &uid : std::as_const(lists))
        _projectModel->recountItemsForUID(uid);
}

void TLProjectDockWidget::dropFiling(QDropEvent *event, const QModelIndex &target, const QString &format)
{
    const bool contexts = format == UidDragPayload::ContextsFormat;
    const QString draggedUID = UidDragPayload::read(event->mimeData(), format);
    const QString targetUID = ProjectRowText::uid(target);
    // Only a node the tree shows may move: not a hidden, deleted or
    // unknown one.
    const QModelIndex dragged = _projectModel->indexForUID(draggedUID);
    const QString kind = contexts ? ProjectNodeType::Context : ProjectNodeType::Project;
    if (draggedUID.isEmpty() || !dragged.isValid() || ProjectRowText::type(dragged) != kind) {
        qCDebug(lcPanels) << "Refused to file unknown node" << draggedUID;
        refuse(event);
        return;
    }
    const QString text = event->mimeData()->text();
    // The model refuses the node itself, its descendants and nodes of
    // another kind as the new parent.
    const bool filed = contexts ? _projectModel->setSuperUIDForContextUID(target, text, draggedUID, targetUID)
                                : _projectModel->setSuperUIDForProjectUID(target, text, draggedUID, targetUID);
    if (!filed) {
        refuse(event);
        return;
    }
    acceptAs(event, Qt::MoveAction);
    projectListDidReload();
}

void TLProjectDockWidget::dropVCard(QDropEvent *event, const QModelIndex &target)
{
    const QString targetUID = ProjectRowText::uid(target);
    const bool underContext = ProjectRowText::type(target) == ProjectNodeType::Context && targetUID.size() >= 6;
    const VCardContextImport::Result result =
        VCardContextImport::importText(event->mimeData()->text(), underContext ? targetUID : QString());
    if (result.uids.isEmpty()) {
        // Nothing was made: the drag source is not told otherwise.
        refuse(event);
        return;
    }
    acceptAs(event, Qt::CopyAction);
    _projectModel->reloadContexts();
    if (!result.shortened.isEmpty())
        tellShortenedCards(result.shortened);
}

void TLProjectDockWidget::tellShortenedCards(const QStringList &cards)
{
    // Opened without waiting: the drop returns to the drag source first.
    auto *box = new BWMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(tr("Some values were too long"));
    QStringList lines;
    for (const QString &card : cards)
        lines << card.toHtmlEscaped();
    box->setInformativeText(tr("These cards had values longer than a context keeps. They were shortened, and "
                               "the whole text is in the context's notes:")
                            + QStringLiteral("<br><br>") + lines.join(QStringLiteral("<br>")));
    box->setAcceptButtonText(tr("Close"));
    box->open();
}

void TLProjectDockWidget::dropUrls(QDropEvent *event, const QModelIndex &target)
{
    const QString targetUID = ProjectRowText::uid(target);
    const QString targetType = ProjectRowText::type(target);
    const bool onContext = targetType == ProjectNodeType::Context;
    if (targetType != ProjectNodeType::Project && !onContext
        && !(targetType == ProjectNodeType::FixedList && targetUID == ProjectTreeUid::Inbox)) {
        refuse(event);
        return;
    }
    const QModelIndex current = _projectTree->currentIndex();
    // The item panel shows the target's list: the new rows join it.
    const bool shown = current.isValid() && current.siblingAtColumn(0) == target && _actionTree
        && qobject_cast<ActionModel *>(_actionTree->model());
    ActionModel *items = itemModel();
    const QString listUID = onContext ? ProjectTreeUid::Inbox : targetUID;

    const QList<QUrl> urls = event->mimeData()->urls();
    bool refused = false;
    QStringList made;
    for (const QUrl &url : urls) {
        const QString title = DroppedLinks::title(url, event->mimeData());
        for (const QString &link : DroppedLinks::links(url)) {
            // The item with its context link, or nothing to link or show.
            QString uid;
            const bool stored = items->addAtOnce([&] {
                uid = items->appendRowAsSibling(1, QModelIndex(), -1, title, link, QString(), listUID, shown);
                return !uid.isEmpty() && (!onContext || items->addContextToItem(targetUID, uid, QString()));
            });
            if (!stored) {
                refused = true;
                continue;
            }
            made << uid;
            if (shown) {
                const QModelIndex last = items->index(items->rowCount() - 1, 0);
                _actionTree->update(last);
                _actionTree->setCurrentIndex(last);
                _actionTree->viewport()->update();
            }
        }
        _projectTree->update(target);
    }
    if (refused)
        RefusedWriteNotice::tell(this, tr("Not every dropped link could be stored."));
    // A drop that made nothing announces nothing.
    if (made.isEmpty()) {
        refuse(event);
        return;
    }
    acceptAs(event, Qt::CopyAction);
    // A link on a context makes an Inbox item: both count it.
    const QStringList changed = _projectModel->countedListsOfItems(made) + QStringList { targetUID, listUID };
    recountLists(changed);
    if (!shown)
        emit itemListsChanged(changed);
}
