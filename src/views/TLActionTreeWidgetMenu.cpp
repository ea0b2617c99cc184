#include "TLActionTreeWidget.h"

#include "ActionModel.h"
#include "ItemListNotice.h"
#include "Logging.h"

#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

// The context menu and the painting of the list: rows, the empty-list
// notice and the drop highlight.

void TLActionTreeWidget::showContextMenu(const QPoint &point, bool useCurrent)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::showContextMenu(QPoint,bool)";
    if (_displayStyle == TLActionTreeDashboardStyle)
        return;
    QModelIndex row = rowAt(point);
    if (useCurrent) {
        row = currentIndex();
    } else if (row.isValid() && !isCurrentRow(row)) {
        setCurrentIndex(row);
        emit activated(row);
    }
    QMenu menu;
    fillContextMenu(&menu, row.isValid());
    menu.exec(viewport()->mapToGlobal(point));
}

void TLActionTreeWidget::fillContextMenu(QMenu *menu, bool onRow)
{
    if (onRow) {
        menu->addAction(tr("Edit"), this, qOverload<>(&TLActionTreeWidget::edit));
        menu->addSeparator();
        menu->addAction(tr("Go to Project"), this, &TLActionTreeWidget::gotoSelectedItemsProject);
        menu->addSeparator();
    }
    menu->addAction(tr("Add Action"), this, &TLActionTreeWidget::contextMenuAddAction);
    menu->addAction(tr("Add Information"), this, &TLActionTreeWidget::contextMenuAddInformation);
    menu->addAction(tr("Add Decision"), this, &TLActionTreeWidget::contextMenuAddDecision);
    if (onRow) {
        menu->addSeparator();
        menu->addAction(tr("Delete"), this, &TLActionTreeWidget::contextMenuDeleteSelectedItem);
    }
}

void TLActionTreeWidget::gotoSelectedItemsProject()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    emit goToProjectRequested(fieldText(current, QStringLiteral("tlprojects_uid")));
}

void TLActionTreeWidget::contextMenuAddAction()
{
    emit newItemAsAction();
}

void TLActionTreeWidget::contextMenuAddInformation()
{
    emit newItemAsInformation();
}

void TLActionTreeWidget::contextMenuAddDecision()
{
    emit newItemAsDecision();
}

void TLActionTreeWidget::paintEvent(QPaintEvent *event)
{
    // The base view's painting would add its own drop indicator.
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    drawTree(&painter, event->region());

    // No notice while no list is read (a new file's first list is on its
    // way): there is nothing to explain yet, and counting a list here
    // would read the file on the window's thread.
    const ActionModel *items = actionModel();
    if (items && items->rowCount() == 0 && !items->listUID().isEmpty() && _displayStyle == TLActionTreeListStyle)
        ItemListNotice::forList(items, _currentProjectUID).paint(&painter, viewport()->size());
    if (inDragOperation)
        paintDropHighlight(&painter);
}
