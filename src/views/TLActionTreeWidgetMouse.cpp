/*
 * Decides what a mouse press, release or double click in the item list means from where in the row
 * it falls. A press is offered to pressOnMarks, then pressOnFlagOrLabel, then pressElsewhere, and
 * the first region that holds the point ends the search. The press also stores its position and
 * row, from which mouseMoveEvent starts a drag. _slowClick links a press to its release: it is set
 * only by a press on the row that is already current, and lets the release open the editor.
 */
#include "TLActionTreeWidget.h"

#include "ActionModel.h"
#include "Logging.h"
#include "TLActionDetailsViewDelegate.h"

#include <QMouseEvent>

// Clicks on the parts the row delegate paints. Every region is measured
// from the row's visual rectangle, so a subtask's regions move right with
// its indentation; edges belong to their region.

namespace {

// A band of pixel columns, both ends included.
bool inColumns(const QPoint &p, int from, int to)
{
    return p.x() >= from && p.x() <= to;
}

// The band of the check box column that releases and double clicks test,
// in viewport coordinates (not moved by the indentation).
bool inCheckBand(const QPoint &p)
{
    return inColumns(p, 9, 32);
}

} // namespace

void TLActionTreeWidget::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::mousePressEvent(QMouseEvent*)";
    const QPoint p = event->position().toPoint();
    _pressPosition = p;
    // Cleared on each press, so that a release after a press on a mark, a border or another row
    // does not open the editor.
    _slowClick = false;

    const QModelIndex row = rowAt(p);
    _pressedRow = row;
    if (!row.isValid()) {
        deselectCurrentIndex();
        emit clicked(QModelIndex());
        event->accept();
        return;
    }
    // The menu comes from the context-menu request.
    if ((event->buttons() & Qt::RightButton) || event->modifiers() == Qt::MetaModifier) {
        event->ignore();
        return;
    }
    const QRect rect = visualRect(row);
    // The order matters: the band at the start of pressElsewhere spans the full row height and
    // would otherwise swallow presses on the check box and the priority.
    if (pressOnMarks(event, row, rect) || pressOnFlagOrLabel(event, row, rect))
        return;
    pressElsewhere(event, row, rect);
}

bool TLActionTreeWidget::pressOnMarks(QMouseEvent *event, const QModelIndex &row, const QRect &rect)
{
    const QPoint p = event->position().toPoint();
    const int x = rect.left();
    const int y = rect.top();
    const QPersistentModelIndex pressed(row);

    if (QRect(x + 13, y + 10, 20, 18).contains(p)) {
        selectRow(row);
        event->ignore();
        if (pressed.isValid())
            toggleCompletedForIndex(pressed);
        return true;
    }
    if (QRect(x + 17, y + 29, 16, 14).contains(p)) {
        selectRow(row);
        event->ignore();
        // Selecting the row may have changed the list. If the row is gone, the press is still used
        // up, but nothing is written.
        if (!pressed.isValid())
            return true;
        bool isNumber = false;
        int priority = fieldText(pressed, QStringLiteral("priority"), Qt::EditRole).toInt(&isNumber);
        // Empty or non-numeric text starts the cycle at 0.
        if (!isNumber)
            priority = 0;
        // The left button steps 0, 1, 2, 3 and back to 0; another button steps 0, 3, 2, 1 and back
        // to 0.
        if (event->button() == Qt::LeftButton)
            priority = priority >= 3 ? 0 : priority + 1;
        else
            priority = priority <= 0 ? 3 : priority - 1;
        setField(pressed, QStringLiteral("priority"), priority);
        update(pressed);
        return true;
    }
    if (QRect(x + 12, y + rect.height() - 16, 23, 14).contains(p)) {
        selectRow(row);
        event->ignore();
        if (!pressed.isValid())
            return true;
        // With x at 0, columns 12 to 19 give 0, 21 to 26 give 1 and 27 to 34 give 2, since the
        // outer rectangle ends at 34. Column 20 is a gap: kind stays -1 and the stored type is
        // kept.
        int kind = -1;
        if (inColumns(p, x + 12, x + 19))
            kind = 0;
        else if (inColumns(p, x + 21, x + 26))
            kind = 1;
        else if (inColumns(p, x + 27, x + 44))
            kind = 2;
        if (kind >= 0)
            setField(pressed, QStringLiteral("task_type"), kind);
        update(pressed);
        return true;
    }
    return false;
}

bool TLActionTreeWidget::pressOnFlagOrLabel(QMouseEvent *event, const QModelIndex &row, const QRect &rect)
{
    const QPoint p = event->position().toPoint();
    const int x = rect.left();
    const int y = rect.top();
    const int w = rect.width();
    const int flag = fieldText(row, QStringLiteral("flagged")).toInt();
    const QPersistentModelIndex pressed(row);

    // The target is smaller while no flag is set: 10 lines high here against 22 for a set flag. In
    // a row 400 wide at left 0, both span columns 361 to 382.
    if (flag < 1 && QRect(x + w - 39, y + 3, 22, 10).contains(p)) {
        if (!isCurrentRow(row)) {
            prepareModelChange();
            setCurrentIndex(row);
            emit clicked(QModelIndex());
        }
        event->ignore();
        setField(pressed, QStringLiteral("flagged"), 1);
        update(pressed);
        return true;
    }
    if (flag >= 1 && QRect(x + w - 39, y + 3, 22, 22).contains(p)) {
        selectRow(row);
        setField(pressed, QStringLiteral("flagged"), 0);
        update(pressed);
        event->ignore();
        return true;
    }
    // Leads to the project without selecting the row or changing the item.
    if (QRect(x + w - 155, y + 3, 110, 18).contains(p)) {
        event->ignore();
        emit goToProjectRequested(fieldText(row, QStringLiteral("tlprojects_uid")));
        return true;
    }
    return false;
}

void TLActionTreeWidget::pressElsewhere(QMouseEvent *event, const QModelIndex &row, const QRect &rect)
{
    const QPoint p = event->position().toPoint();
    const int x = rect.left();
    const int y = rect.top();
    const int h = rect.height();

    if (QRect(x + 9, y, 24, h).contains(p)) {
        prepareModelChange();
        if (!isCurrentRow(row)) {
            setCurrentIndex(row);
            emit clicked(row);
        }
        event->ignore();
        return;
    }
    // The left border starts at the viewport's edge, so it includes the indentation: with x at 20
    // it covers columns 0 to 28, and the band tested above begins at 29.
    const bool leftBorder = QRect(0, y, x + 9, h).contains(p);
    const bool rightBorder = QRect(x + rect.width() - 7, y, 8, h).contains(p);
    if (leftBorder || rightBorder) {
        prepareModelChange();
        setCurrentIndex(QModelIndex());
        event->ignore();
        // The current index is cleared before the reload, and row is not used after it, as a
        // reload may leave it stale.
        if (ActionModel *items = actionModel())
            items->reload();
        _delegate->setState(TLActionDetailsViewDelegate::IdleState);
        emit clicked(QModelIndex());
        return;
    }
    if (isCurrentRow(row)) {
        // A second, slow click on the current row opens the editor at its release.
        _slowClick = true;
        QTreeView::mousePressEvent(event);
        return;
    }
    setCurrentIndex(row);
    emit clicked(row);
    event->accept();
}

void TLActionTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::mouseReleaseEvent(QMouseEvent*)";
    const QPoint p = event->position().toPoint();
    _pressPosition = p;
    // With the button up there is no row left to drag.
    _pressedRow = QPersistentModelIndex();
    const QModelIndex row = rowAt(p);
    if (_displayStyle == TLActionTreeDashboardStyle) {
        emit clicked(row);
        event->ignore();
        return;
    }
    if (!row.isValid() || inCheckBand(p) || currentIndex().row() != row.row() || !_slowClick) {
        event->ignore();
        return;
    }
    // A slow second click is reported as a double click, so receivers need not tell the two apart.
    emit doubleClicked(row);
    edit(row);
    event->accept();
}

void TLActionTreeWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    qCDebug(lcViews) << "void TLActionTreeWidget::mouseDoubleClickEvent(QMouseEvent*)";
    if (_displayStyle == TLActionTreeDashboardStyle) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    _pressPosition = p;
    const QModelIndex row = rowAt(p);
    // Qt sends a double click in place of the second press, so the position and the row are stored
    // here too, for a drag that may follow.
    _pressedRow = row;
    if (row.isValid() && inCheckBand(p)) {
        // A quick second press on the check box or the priority acts again.
        mousePressEvent(event);
        return;
    }
    emit doubleClicked(row);
    edit(row);
    event->accept();
}
