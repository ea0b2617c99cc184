/*
 * Moves the window from list to list and routes the edit commands to whatever has the focus. The
 * navigation commands find a row of the project tree, make it current and end in
 * projectSelectionChanged, which rebuilds the item panel and then brings the inspector, the
 * attachment preview and the menus in step. A uid passed along with the row opens another list
 * than the row's own. The edit commands serve text fields first; links are pasted, and items
 * deleted, only when a tree has the focus.
 */
#include "MainWindow.h"

#include "ActionModel.h"
#include "BWSearchField.h"
#include "EditCommandState.h"
#include "ItemColumn.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "ProjectModel.h"
#include "RefusedWriteNotice.h"
#include "TLActionDockWidget.h"
#include "TLActionTreeWidget.h"
#include "TLAttachmentsPreview.h"
#include "TLCollectionDetailsInspector.h"
#include "TLProjectDockWidget.h"
#include "TLProjectTreeWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// Fixed rows of the project tree: section, row.
constexpr int kFocus = 0;
constexpr int kArchive = 3;
// Rows count from zero within their section: Focus holds Inbox 0, the dashboard 1, Next Steps 2,
// Flagged 3 and Everything 4; Archive holds Completed 0 and Trash 1. When the model's order
// changes, these constants and the numbers in the goTo methods must follow.
constexpr int kNextStepsRow = 2;

const QString kReviewPrefix = QStringLiteral("INTERNAL REVIEW");
// Checked means the kind is hidden.
const char *const kKindFilters[] = { "&Filter Actions", "&Filter Information", "&Filter Decisions" };
}

void MainWindow::findItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    // Looked up by object name: if the field is renamed, the command does nothing and reports
    // nothing.
    if (auto *field = itemPanel->findChild<BWSearchField *>(QStringLiteral("searchField")))
        field->setFocus(Qt::OtherFocusReason);
}

void MainWindow::deselectItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    itemPanel->actionTree()->deselectCurrentIndex();
    // Delete, Duplicate and Deselect itself have nothing left to act on.
    updateMenuEdit();
}

// A cast of a null or unrelated focus widget gives null, so with the focus outside a text field
// nothing is cut. The two field classes are unrelated, so at most one branch runs.
void MainWindow::cut()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->cut();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->cut();
}

void MainWindow::copy()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->copy();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->copy();
}

void MainWindow::paste()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->paste();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->paste();
    if (!EditCommandState::isTree(focus))
        return;
    // Into an item list or the sidebar: links go into the list shown, as
    // dropped below its rows; the dashboard's tiles take none.
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!clipboard || clipboard->urls().isEmpty()
        || projectPanel->currentIndexDBID() == ProjectTreeUid::ProjectDashboard)
        return;
    // A copy: the clipboard's data goes when another program takes it.
    QMimeData links;
    links.setUrls(clipboard->urls());
    if (clipboard->hasFormat(QStringLiteral("text/plain")))
        links.setText(clipboard->text());
    // The data lives on this method's stack, so the pointer must not be used after the call
    // returns.
    itemPanel->pasteLinks(&links);
}

void MainWindow::duplicate()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    const QModelIndex current = itemPanel->actionTree()->currentIndex();
    ActionModel *items = itemPanel->itemModel();
    if (!current.isValid() || !items)
        return;
    // Read before the insertion, since an index may no longer be good once the model has changed;
    // the uid is still needed for the recount.
    const QString templateUID = current.siblingAtColumn(ItemColumn::Uid).data().toString();
    if (!items->appendRowAsSiblingUsingTemplate(1, QModelIndex(), templateUID)) {
        RefusedWriteNotice::tell(this, tr("The item could not be duplicated."));
        return;
    }
    // Recounts the list shown and the lists the original counts in, then refreshes the edit menu.
    itemCountInCurrentListChanged(templateUID);
}

void MainWindow::deleteItem()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->del();
    if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        // The selection when there is one, else the character after the cursor.
        QTextCursor cursor = text->textCursor();
        cursor.deleteChar();
        // textCursor() hands out a copy, so it is set back to keep the field's own cursor in step
        // with the deletion.
        text->setTextCursor(cursor);
    }
    // Items go only while an item tree has the focus, so Delete pressed in a text field does not
    // remove the selected item.
    if (auto *tree = qobject_cast<TLActionTreeWidget *>(focus)) {
        if (tree->currentIndex().isValid())
            tree->delSelectedItem();
    }
    updateMenuEdit();
}

void MainWindow::goToProject(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    // Everything and Flagged have rows of their own, so they are tested before the prefix: a uid
    // that matches there opens under the Next Steps row. A uid the model does not know leaves the
    // selection unchanged.
    if (uid == ProjectTreeUid::Inbox) {
        goToInbox();
    } else if (uid == ProjectTreeUid::ReviewEverything) {
        goToReviewEverything();
    } else if (uid == ProjectTreeUid::ReviewFlagged) {
        goToReviewFlagged();
    } else if (uid.startsWith(kReviewPrefix)) {
        // The other review lists are segments of Next Steps.
        selectFixedRow(kFocus, kNextStepsRow, uid);
    } else if (ProjectModel *model = projectPanel->projectModel()) {
        const QModelIndex index = model->indexForUID(uid);
        if (!index.isValid())
            return;
        projectPanel->projectTree()->setCurrentIndex(index);
        projectSelectionChanged(index);
    }
}

// The tree highlights the fixed row while uidOverride, when not empty, decides which list opens.
// Section 0, row 2 with ReviewToday highlights Next Steps and lists Today.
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
    selectFixedRow(kFocus, kNextStepsRow);
}

void MainWindow::goToReviewNextStepsToday()
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    selectFixedRow(kFocus, kNextStepsRow, ProjectTreeUid::ReviewToday);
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
    // This is a full switch, not a light refresh: the search, the kind filters and the item
    // selection are reset as for a newly chosen row.
    projectSelectionChanged(projectPanel->projectTree()->currentIndex());
}

void MainWindow::projectSelectionChanged(QModelIndex index)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO;
    projectSelectionChanged(index, QString());
}

// Switches the item panel to the list of the node (or of the uid given)
// with every kind shown, and brings the rest of the window in step.
void MainWindow::projectSelectionChanged(QModelIndex index, QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    // Has to come before the reload below, while the tree still shows the old list.
    itemPanel->actionTree()->prepareModelChange();
    itemPanel->resetSearch(false);
    const QModelIndex typeCell = index.sibling(index.row(), ProjectColumn::Type);
    const bool isContext = typeCell.data().toString() == ProjectNodeType::Context;
    for (const char *key : kKindFilters)
        setCommandChecked(key, false);
    // A uid given wins over the row's own. An invalid index without a uid gives an empty listUID,
    // since sibling() and data() on it yield nothing.
    const QString listUID = uid.isEmpty() ? index.sibling(index.row(), ProjectColumn::Uid).data().toString() : uid;
    // Built once, in the stored order; setItemSorting then only checks the
    // order's command, since the panel holds that order already.
    itemPanel->reloadItemsBySelection(listUID, 0, isContext ? 1 : 0, 0, storedItemSortOrder());
    setItemSorting(-1);
    // Follows the row, not listUID: with Today opened under Next Steps, the inspector gets the
    // Next Steps row.
    detailsInspector->loadItemFromIndex(index);
    // The item selected before belongs to the old list, so the preview is given an invalid index
    // and the edit menu is updated for no selection.
    itemSelectionChanged(QModelIndex());
    enableDashboardTileCommands(listUID == ProjectTreeUid::ProjectDashboard);
    updateMenuProject();
}

void MainWindow::itemSelectionChanged(QModelIndex index)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << index;
    attachmentsPreview->loadItemFromIndex(index);
    updateMenuEdit();
}

// Differs from the index overload only in how the preview finds the item; both must refresh the
// edit menu, whose commands depend on the selection.
void MainWindow::itemSelectionChanged(QString uid)
{
    qCDebug(lcMainWindow) << Q_FUNC_INFO << uid;
    attachmentsPreview->loadItemFromUID(uid);
    updateMenuEdit();
}
