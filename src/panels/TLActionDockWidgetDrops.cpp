#include "TLActionDockWidget.h"

#include "ActionModel.h"
#include "BWDateSegmentControl.h"
#include "BWHelper.h"
#include "DroppedLinks.h"
#include "ItemColumn.h"
#include "ItemRowGeometry.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "RefusedWriteNotice.h"
#include "TLActionTreeWidget.h"
#include "UidDragPayload.h"

#include <QDropEvent>
#include <QMimeData>

// Drops on the item list, and URLs filed into a named list. Every change
// goes through the item model; a drop only decides which.

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kPlainText = QStringLiteral("text/plain");

void settle(QDropEvent *event, Qt::DropAction action, bool accepted)
{
    event->setDropAction(action);
    event->setAccepted(accepted);
}

QString uidOf(const QModelIndex &row)
{
    return row.siblingAtColumn(ItemColumn::Uid).data().toString();
}

} // namespace

QModelIndex TLActionDockWidget::rowUnderDrop(const QDropEvent *event) const
{
    const QModelIndex index = _actionTree->indexAt(event->position().toPoint());
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

void TLActionDockWidget::addNewDropItem(QDropEvent *event)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewDropItem(QDropEvent*)";
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data || !_actionModel)
        return;
    // The first kind of data present decides.
    if (data->hasFormat(UidDragPayload::ContextsFormat))
        dropContextOnItem(event);
    else if (data->hasFormat(UidDragPayload::ItemsFormat))
        dropItemInTree(event);
    else if (data->hasFormat(kUriList))
        dropUrls(event);
    else if (data->hasFormat(kPlainText))
        dropText(event);
}

void TLActionDockWidget::dropContextOnItem(QDropEvent *event)
{
    const QString contextUID = UidDragPayload::read(event->mimeData(), UidDragPayload::ContextsFormat);
    const QModelIndex row = rowUnderDrop(event);
    if (contextUID.isEmpty() || !row.isValid())
        return;
    // Shift alone makes the context responsible for the item.
    const QString role = event->modifiers() == Qt::ShiftModifier ? QStringLiteral("R") : QString();
    if (!_actionModel->addContextToItem(contextUID, uidOf(row), role)) {
        RefusedWriteNotice::tell(this);
        return;
    }
    _actionTree->update(row);
    settle(event, Qt::CopyAction, true);
    emit itemCountForContextUIDChanged(contextUID);
}

void TLActionDockWidget::dropItemInTree(QDropEvent *event)
{
    const QString itemUID = UidDragPayload::read(event->mimeData(), UidDragPayload::ItemsFormat);
    // Drag data may come from elsewhere: an item the current level hides
    // is neither copied nor moved.
    if (!_actionModel->isItemShownAtProtectionLevel(itemUID)) {
        qCDebug(lcPanels) << "Refused the drop of item" << itemUID;
        settle(event, Qt::IgnoreAction, false);
        return;
    }
    switch (event->dropAction()) {
    case Qt::CopyAction: {
        const QPersistentModelIndex anchor(_actionTree->currentIndex());
        if (!_actionModel->appendRowAsSiblingUsingTemplate(1, anchor, itemUID)) {
            event->ignore();
            RefusedWriteNotice::tell(this, tr("The item could not be copied."));
            return;
        }
        _actionTree->update(anchor);
        _actionTree->setCurrentIndex(anchor);
        settle(event, Qt::CopyAction, true);
        // The copy is filed and linked as its template: the lists it counts
        // in are the template's, shown or not.
        emit itemCountInListChanged(itemUID);
        return;
    }
    case Qt::MoveAction: {
        QModelIndex target = rowUnderDrop(event);
        if (!ItemRowGeometry::dropsAsSubtask(target, event->position().toPoint().x()))
            target = QModelIndex();
        const QString targetUID = target.isValid() ? uidOf(target) : QString();
        // Neither the item itself nor one of its own subtasks can take it.
        if (target.isValid() && !_actionModel->mayBeParentOf(targetUID, itemUID)) {
            settle(event, Qt::LinkAction, false);
            return;
        }
        if (!_actionModel->setSuperUIDForUID(targetUID, itemUID)) {
            settle(event, Qt::LinkAction, false);
            RefusedWriteNotice::tell(this);
            return;
        }
        settle(event, Qt::LinkAction, true);
        _actionTree->expandAll();
        return;
    }
    default:
        event->ignore();
        return;
    }
}

void TLActionDockWidget::dropUrls(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPersistentModelIndex row(rowUnderDrop(event));
    if (!row.isValid()) {
        // Below the rows: new items of the list.
        if (!addDroppedLinks(data).isEmpty())
            settle(event, Qt::CopyAction, true);
        return;
    }
    // Links dropped on an item become its attachments.
    const QString rowUID = uidOf(row);
    bool attachedAny = false;
    bool refused = false;
    for (const QUrl &url : data->urls()) {
        bool attached = false;
        for (const QString &link : DroppedLinks::links(url)) {
            const bool stored = _actionModel->addAttachment(link, rowUID);
            attached = attached || stored;
            refused = refused || !stored;
        }
        if (!attached)
            continue;
        attachedAny = true;
        _actionTree->update(row);
        emit itemSelectionChanged(row);
    }
    if (refused)
        RefusedWriteNotice::tell(this, tr("Not every dropped link could be stored."));
    // A drop that made nothing announces nothing.
    if (!attachedAny)
        return;
    emit itemCountInListChanged(QString());
    emit deactivateFirstRun();
}

QStringList TLActionDockWidget::addDroppedLinks(const QMimeData *data)
{
    QStringList made;
    bool refused = false;
    for (const QUrl &url : data->urls()) {
        const QString title = DroppedLinks::title(url, data);
        const QString reviewDate = droppedLinkReviewDate();
        for (const QString &link : DroppedLinks::links(url)) {
            const QString uid = addDroppedLink(title, link, reviewDate);
            if (uid.isEmpty())
                refused = true;
            else
                made << uid;
        }
    }
    if (refused)
        RefusedWriteNotice::tell(this, tr("Not every dropped link could be stored."));
    if (made.isEmpty())
        return made;
    // Links on a review list or a context go to the Inbox, which the list
    // shown is not; every link is filed alike, so one of them names the
    // lists.
    emit itemCountInListChanged(made.last());
    emit deactivateFirstRun();
    return made;
}

bool TLActionDockWidget::pasteLinks(const QMimeData *data)
{
    qCDebug(lcPanels) << "bool TLActionDockWidget::pasteLinks(const QMimeData*)";
    // hasUrls() holds for an empty list too. The dashboard's tiles take no
    // new items.
    if (!data || data->urls().isEmpty() || !_actionModel || _currentListUID == ProjectTreeUid::ProjectDashboard)
        return false;
    return !addDroppedLinks(data).isEmpty();
}

QString TLActionDockWidget::addDroppedLink(const QString &title, const QString &link, const QString &reviewDate)
{
    // Review lists and contexts hold no items of their own: the item goes
    // to the Inbox with what makes the shown list take it in.
    const bool context = _isContextList == 1;
    QString uid;
    // The item with its tie, or nothing.
    const bool stored = _actionModel->addAtOnce([&] {
        if (_currentListUID == ProjectTreeUid::ReviewNextSteps)
            uid = _actionModel->appendRowAsSibling(1, QModelIndex(), -1, title, link, reviewDate,
                                                   ProjectTreeUid::Inbox);
        else if (_currentListUID == ProjectTreeUid::ReviewFlagged
                 || _currentListUID == ProjectTreeUid::ReviewEverything || context || !shownListNamesProject())
            uid = _actionModel->appendRowAsSibling(1, QModelIndex(), -1, title, link, QString(),
                                                   ProjectTreeUid::Inbox);
        else
            uid = _actionModel->appendRowAsSibling(1, QModelIndex(), -1, title, link);
        if (uid.isEmpty())
            return false;
        if (_currentListUID == ProjectTreeUid::ReviewFlagged)
            return _actionModel->setData(_actionModel->indexForUID(uid).siblingAtColumn(ItemColumn::Flagged), 1,
                                         Qt::EditRole);
        return !context || _actionModel->addContextToItem(_currentListUID, uid, QString());
    });
    // A refused insert made no row: nothing else may be touched.
    if (!stored)
        return QString();
    const QModelIndex made = _actionModel->indexForUID(uid);
    _actionTree->update(made);
    _actionTree->setCurrentIndex(made);
    repaint();
    if (context)
        emit itemCountForContextUIDChanged(_currentListUID);
    emit itemSelectionChanged(made);
    return uid;
}

QString TLActionDockWidget::droppedLinkReviewDate() const
{
    // A dropped link is dated as a new item is, by the date strip's table.
    QDateTime review;
    if (!newItemReviewDate(&review) || !review.isValid())
        return QString();
    return BWHelper::dateTimeToStoredString(review);
}

void TLActionDockWidget::dropText(QDropEvent *event)
{
    // Text from other programs often ends in a line break, which a title
    // would keep as an empty line.
    const QString text = event->mimeData()->text().trimmed();
    if (text.isEmpty()) {
        settle(event, Qt::IgnoreAction, false);
        return;
    }
    const QPersistentModelIndex anchor(_actionTree->currentIndex());
    // On a review list, a context, Trash or Completed the text is filed
    // like a new item there, so that it does not vanish from every list.
    bool elsewhere = false;
    const QPersistentModelIndex row =
        makeFiledItem([&] { return _actionModel->appendRowAsSibling(1, anchor, 1, text); }, &elsewhere);
    if (!row.isValid()) {
        event->ignore();
        return;
    }
    settle(event, Qt::CopyAction, true);
    emit itemCountInListChanged(elsewhere ? uidOf(row) : QString());
    emit deactivateFirstRun();
}

QStringList TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *event, QString uid)
{
    return addURLsDroppedOnProject(event, uid, QString(), QString());
}

QStringList TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *event, QString uid, QString nextReview)
{
    return addURLsDroppedOnProject(event, uid, nextReview, QString());
}

QStringList TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *event, QString uid, QString nextReview,
                                                        QString contextUID)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addURLsDroppedOnProject(QDropEvent*,QString,QString,QString)";
    const QMimeData *data = event ? event->mimeData() : nullptr;
    if (!data)
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !_actionModel) {
        settle(event, Qt::CopyAction, false);
        return {};
    }
    QStringList madeUIDs;
    bool refused = false;
    for (const QUrl &url : urls) {
        const QString title = DroppedLinks::title(url, data);
        for (const QString &link : DroppedLinks::links(url)) {
            if (uid == _currentListUID) {
                // The list is shown: the new row joins it, the selection stays.
                const QPersistentModelIndex current(_actionTree->currentIndex());
                QString made;
                _actionModel->addAtOnce([&] {
                    made = _actionModel->appendRowAsSibling(1, QModelIndex(), -1, title, link, nextReview, uid);
                    return !made.isEmpty();
                });
                if (made.isEmpty()) {
                    refused = true;
                    continue;
                }
                madeUIDs << made;
                _actionTree->setCurrentIndex(current);
                emit itemSelectionChanged(current);
                repaint();
                continue;
            }
            // The item with its context link, or nothing to count or link.
            QString made;
            const bool stored = _actionModel->addAtOnce([&] {
                made = _actionModel->appendRowToCollection(uid, title, link, nextReview);
                return !made.isEmpty()
                    && (contextUID.isEmpty() || _actionModel->addContextToItem(contextUID, made, QString()));
            });
            if (!stored) {
                refused = true;
                continue;
            }
            madeUIDs << made;
            emit itemCountForContextUIDChanged(uid);
            if (!contextUID.isEmpty())
                emit itemCountForContextUIDChanged(contextUID);
        }
    }
    if (refused)
        RefusedWriteNotice::tell(this, tr("Not every dropped link could be stored."));
    // Nothing made: the drag source is told so, and nothing follows.
    if (madeUIDs.isEmpty()) {
        settle(event, Qt::IgnoreAction, false);
        return {};
    }
    settle(event, Qt::CopyAction, true);
    emit itemCountInListChanged(QString());
    emit deactivateFirstRun();
    if (uid != _currentListUID)
        showChangesOfLists(contextUID.isEmpty() ? QStringList { uid } : QStringList { uid, contextUID });
    return madeUIDs;
}
