#include "TLActionTreeWidget.h"

#include "ActionModel.h"
#include "FontWeight.h"
#include "ItemRowGeometry.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ShownText.h"
#include "UidDragPayload.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// Dragging items out of the list, and judging what is dragged over it.

namespace {

constexpr QPainter::RenderHints kSmooth =
    QPainter::SmoothPixmapTransform | QPainter::Antialiasing | QPainter::TextAntialiasing;

// Lists whose rows are not where a dragged item would land.
bool takesNoMovedItems(const QString &listUID)
{
    static const QStringList lists { ProjectTreeUid::ReviewNextSteps, ProjectTreeUid::ReviewFlagged,
                                     ProjectTreeUid::ReviewEverything, ProjectTreeUid::Completed,
                                     ProjectTreeUid::Trash };
    return lists.contains(listUID);
}

// Review lists that keep an item dragged to another project.
bool keepsMovedItems(const QString &listUID)
{
    return listUID == ProjectTreeUid::ReviewNextSteps || listUID == ProjectTreeUid::ReviewFlagged
        || listUID == ProjectTreeUid::ReviewEverything;
}

} // namespace

void TLActionTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (_displayStyle == TLActionTreeDashboardStyle) {
        event->ignore();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    if (state() == QAbstractItemView::EditingState) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    if ((p - _pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // The pressed row: a first move from near its lower edge may already be
    // over the next one. A press on no row, or on a row gone since, drags
    // nothing.
    const QModelIndex row = _pressedRow.model() == model() ? QModelIndex(_pressedRow) : QModelIndex();
    if (!row.isValid()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // The drag runs its own event loop: keep what names the row safely.
    const QPointer<ActionModel> items = actionModel();
    const QPersistentModelIndex dragged(row);
    const QString sourceListUID = row.siblingAtColumn(3).data().toString();
    if (beginRowDrag(row) != Qt::MoveAction) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // Tidy the list only when it is still the one the drag started from.
    if (items && items == model() && dragged.isValid()) {
        if (keepsMovedItems(_currentProjectUID)) {
            items->reloadProjectNameForIndexFromDatabase(dragged);
        } else if (_currentProjectUID == sourceListUID) {
            // Its parents open again as the list's reset is told.
            items->reloadItems();
        } else {
            items->removeRowFromView(dragged.row(), dragged.parent());
        }
    }
    emit itemCountInListChanged(QString());
    deselectCurrentIndex();
    emit clicked(QModelIndex());
    event->accept();
}

Qt::DropAction TLActionTreeWidget::beginRowDrag(const QModelIndex &row)
{
    auto *data = new QMimeData;
    data->setText(row.siblingAtColumn(0).data().toString());
    data->setData(UidDragPayload::ItemsFormat, UidDragPayload::encode(row.siblingAtColumn(2).data().toString()));
    data->setData(UidDragPayload::ItemSourceFormat,
                  UidDragPayload::encode(row.siblingAtColumn(3).data().toString()));

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(composeDragIconForIndex(row));
    drag->setHotSpot(QPoint(80, 10));
    return execDrag(drag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

Qt::DropAction TLActionTreeWidget::execDrag(QDrag *drag, Qt::DropActions supportedActions,
                                            Qt::DropAction defaultAction)
{
    if (_dragRunner)
        return _dragRunner(drag);
    return drag->exec(supportedActions, defaultAction);
}

QPixmap TLActionTreeWidget::composeDragIconForIndex(const QModelIndex &index) const
{
    QPixmap pixmap(width(), 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(kSmooth);
    painter.setOpacity(0.5);

    const bool open = index.siblingAtColumn(7).data().toString().isEmpty();
    const QPixmap box(open ? QStringLiteral(":icons2/ActionCheckboxOff.png")
                           : QStringLiteral(":icons2/ActionCheckboxOn.png"));
    painter.drawPixmap(1, 1, box);

    painter.setPen(Qt::black);
    painter.setFont(FontWeight::arial(9, 75));
    painter.drawText(QRect(26, 2, width() - 26, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     ShownText::line(index.siblingAtColumn(0).data().toString()));
    return pixmap;
}

// --- drops ---

void TLActionTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    QAbstractItemView::dragEnterEvent(event);
    inDragOperation = true;
    dragTarget = rowAt(event->position().toPoint());
    // A new drag: its payload is checked afresh.
    _checkedDragUID.clear();
    _checkedDragUIDKnown = false;
    _checkedDragSubtasks.clear();
    checkEvent(event);
    // Qt sends no moves after a refused enter, and a drag started on a row
    // enters over that row: it may not land there, but the rows around may
    // take it. The moves still decide where it can be dropped.
    const QMimeData *data = event->mimeData();
    if (!event->isAccepted() && _displayStyle != TLActionTreeDashboardStyle && data
        && data->hasFormat(UidDragPayload::ItemsFormat)
        && isKnownItem(UidDragPayload::read(data, UidDragPayload::ItemsFormat).trimmed()))
        event->accept();
    viewport()->repaint();
}

void TLActionTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeView::dragMoveEvent(event);
    dragTarget = rowAt(event->position().toPoint());
    inDragOperation = true;
    checkEvent(event);
    viewport()->repaint();
}

void TLActionTreeWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    QAbstractItemView::dragLeaveEvent(event);
    inDragOperation = false;
    viewport()->repaint();
}

void TLActionTreeWidget::dropEvent(QDropEvent *event)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::dropEvent(QDropEvent*)";
    // Ends the base view's drag state; the item model takes no dropped data.
    QAbstractItemView::dropEvent(event);
    // A drop event brings the platform's default action; the receiver
    // starts from the one the last check chose.
    event->setDropAction(_checkedAction);
    inDragOperation = false;
    viewport()->repaint();
    emit newItemDropped(event);
}

void TLActionTreeWidget::decide(QDropEvent *event, Qt::DropAction action)
{
    _checkedAction = action;
    event->setDropAction(action);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        dragTarget = QPersistentModelIndex();
        return;
    }
    event->accept();
}

void TLActionTreeWidget::checkEvent(QDropEvent *event)
{
    if (_displayStyle == TLActionTreeDashboardStyle) {
        _checkedAction = Qt::IgnoreAction;
        event->ignore();
        return;
    }
    const QMimeData *data = event->mimeData();
    if (!data) {
        decide(event, Qt::IgnoreAction);
        return;
    }
    if (judgeItemDrag(event))
        return;
    const QPoint p = event->position().toPoint();
    const QModelIndex under = rowAt(p);
    const auto acceptOver = [&](Qt::DropAction action) {
        decide(event, action);
        if (inDragOperation && under.isValid())
            viewport()->repaint(visualRect(under));
    };
    if (data->hasFormat(UidDragPayload::ProjectsFormat))
        decide(event, Qt::IgnoreAction);
    else if (data->hasFormat(UidDragPayload::ContextsFormat))
        acceptOver(Qt::LinkAction);
    else if (data->hasFormat(QStringLiteral("text/uri-list")) && !data->urls().isEmpty())
        acceptOver(Qt::CopyAction);
    else if (data->hasFormat(QStringLiteral("text/plain")))
        acceptOver(Qt::CopyAction);
    else
        decide(event, Qt::IgnoreAction);
}

bool TLActionTreeWidget::judgeItemDrag(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasFormat(UidDragPayload::ItemsFormat))
        return false;
    const auto refuse = [&] {
        inDragOperation = false;
        decide(event, Qt::IgnoreAction);
        return true;
    };
    // Payloads from other programs may carry anything.
    const QString uid = UidDragPayload::read(data, UidDragPayload::ItemsFormat).trimmed();
    if (!isKnownItem(uid))
        return refuse();
    if (event->modifiers() == Qt::AltModifier) {
        decide(event, Qt::CopyAction);
        dragTarget = QPersistentModelIndex();
        return true;
    }
    if (_currentProjectLoadFlag != 0 || takesNoMovedItems(_currentProjectUID))
        return refuse();

    if (inDragOperation) {
        const QPoint p = event->position().toPoint();
        const QModelIndex under = rowAt(p);
        if (ItemRowGeometry::dropsAsSubtask(under, p.x()))
            dragTarget = under;
        else
            dragTarget = QPersistentModelIndex();
        if (dragTarget.isValid() && isItemOrSubtaskOf(uid, dragTarget))
            return refuse();
        if (under.isValid())
            viewport()->repaint(visualRect(under));
    }
    decide(event, Qt::MoveAction);
    return true;
}

bool TLActionTreeWidget::isKnownItem(const QString &uid)
{
    if (uid.isEmpty())
        return false;
    if (uid != _checkedDragUID) {
        const ActionModel *items = actionModel();
        _checkedDragUID = uid;
        // The row itself counts, not its name, which may be NULL.
        _checkedDragUIDKnown = items && items->isItemShownAtProtectionLevel(uid);
        _checkedDragSubtasks = _checkedDragUIDKnown ? items->getSubtasksUIDListForTaskUID(uid) : QStringList();
    }
    return _checkedDragUIDKnown;
}

bool TLActionTreeWidget::isItemOrSubtaskOf(const QString &uid, const QModelIndex &target)
{
    const QString targetUID = target.siblingAtColumn(2).data().toString();
    return targetUID == uid || _checkedDragSubtasks.contains(targetUID);
}

void TLActionTreeWidget::paintDropHighlight(QPainter *painter)
{
    painter->save();
    painter->setRenderHints(kSmooth);
    painter->setPen(QPen(QColor(88, 107, 218), 2));
    painter->setBrush(QColor(88, 107, 218, 25));
    if (!dragTarget.isValid()) {
        painter->drawRoundedRect(QRect(1, 1, width() - 4, height() - 4), 3, 3, Qt::AbsoluteSize);
    } else {
        const int indent = ItemRowGeometry::depthOf(dragTarget) * ItemRowGeometry::kIndentation;
        const QRect row = visualRect(dragTarget);
        painter->drawRoundedRect(QRect(indent + 5, row.top() + 2, viewport()->width() - 8 - indent, row.height() - 3),
                                 3, 3, Qt::AbsoluteSize);
    }
    painter->restore();
}
