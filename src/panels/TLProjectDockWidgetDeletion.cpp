/*
 * Deletes the selected project or context from the tree, and runs the two bulk commands that move
 * completed items to the Trash and empty it. A node deletion first collects the affected UIDs,
 * then packs its database steps into one function that deleteNode wraps in a transaction and hands
 * to the item model. The bulk commands share trashCommand, which asks, checks that the database is
 * still the same one, and then hands over the write. Writes may finish later on the window's
 * queue, so the functions passed on capture values and guarded pointers instead of relying on this
 * widget staying alive.
 */
#include "TLProjectDockWidget.h"

#include "ActionModel.h"
#include "BWMessageBox.h"
#include "DatabaseChangeMark.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "TLProjectTreeWidget.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The last part of the question, by what the node still holds.
QString consequences(bool context, int openItems, int children)
{
    // With 3 items and no children the first text is chosen, with 0 items and 2 children the
    // second, and with 3 and 2 the last. The caller handles 0 and 0 before asking, because that
    // pair would fall through to the last text.
    if (children == 0 && openItems >= 1)
        return context ? QStringLiteral("This Context is still assigned to Items. The context assignments will also "
                                        "be removed. The items can still be accessed through their Project.")
                       : QStringLiteral("This Project still has items. All items in this project will also be "
                                        "deleted.");
    if (children >= 1 && openItems == 0)
        return context ? QStringLiteral("This Context contains Sub-Contexts that wil also be deleted.")
                       : QStringLiteral("This Project contains Sub-Projects that wil also be deleted.");
    return context ? QStringLiteral("This Context is still assigned to Items and has Sub-Contexts. The context "
                                    "assignments will be removed and Sub-Contexts deleted. The items can still be "
                                    "accessed through their Project.")
                   : QStringLiteral("This Project still has items and Sub-Projects. All items in this project and "
                                    "all Sub-Projects will also be deleted.");
}

} // namespace

// Blocks in the box's own event loop until it is answered. Only a result of 1 counts as consent;
// every other way of closing the box means no.
bool TLProjectDockWidget::confirm(const QString &title, const QString &text, const QString &acceptText)
{
    BWMessageBox box(this);
    box.setText(title);
    box.setInformativeText(text);
    box.setAcceptButtonText(acceptText);
    box.setRejectButtonText(QStringLiteral("Cancel"));
    return box.exec() == 1;
}

void TLProjectDockWidget::delSelectedProject()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::delSelectedProject()";
    // The current cell may lie in any column, while the child count and the later row removal work
    // on the first one.
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    if (!current.isValid())
        return;
    const QString type = ProjectRowText::type(current);
    const bool context = type == ProjectNodeType::Context;
    // Fixed lists and other kinds of node cannot be deleted here.
    if (!context && type != ProjectNodeType::Project)
        return;
    const QString uid = ProjectRowText::uid(current);
    const int openItems = ProjectRowText::number(current, ProjectColumn::Count);
    // Counts direct children only, which is enough to choose the question. The UIDs of the
    // subnodes are read separately, just before the deletion.
    const int children = _projectModel->rowCount(current);
    // Taken before anything changes.
    const QStringList itemUIDs = context ? QStringList() : _projectModel->getTasksUIDListForProjectUID(uid);

    if (openItems == 0 && children == 0) {
        // Nothing to ask: the node alone goes.
        const auto markNode = [context, uid](const QSqlDatabase &db) {
            // The kind and UID are captured by value, since the write may run after this function
            // has returned.
            return context ? ProjectModel::markContextAsDeletedIn(db, uid) : ProjectModel::markProjectAsDeletedIn(db, uid);
        };
        deleteNode(current, uid, context, {}, markNode);
        emit selectionNeedsRefresh(_projectTree->currentIndex());
        return;
    }

    const QString kind = context ? QStringLiteral("Context") : QStringLiteral("Project");
    const QString question = QStringLiteral("Do you really want to permanently delete the selected ") + kind
        + QStringLiteral("? ") + QStringLiteral("This action cannot be undone.<br><br>")
        + consequences(context, openItems, children);
    // The box runs an event loop: keep the node safely.
    const QPersistentModelIndex node(current);
    // The question must come first in this test: the persistent index turns invalid if the row
    // disappears while the box is open, so its validity means something only after the answer.
    if (!confirm(QStringLiteral("Delete ") + kind, question, QStringLiteral("Delete")) || !node.isValid())
        return;

    if (context)
        deleteContextSteps(node, uid);
    else
        deleteProjectSteps(node, uid, itemUIDs);
    // deleteNode returns no result, so the refresh and the recount also follow a refusal. For a
    // write that is still queued, the callback in deleteNode counts again once it is in.
    emit selectionNeedsRefresh(_projectTree->currentIndex());
    _projectModel->recountItemsForAllContexts();
}

void TLProjectDockWidget::deleteProjectSteps(const QModelIndex &index, const QString &uid,
                                             const QStringList &itemUIDs)
{
    // Read before anything changes: the subprojects and every item below.
    const QStringList subprojects = _projectModel->getSubprojectsUIDListForProjectUID(uid);
    // Starts with the project's own items and appends those of each subproject: 2 own items and
    // subprojects with 3 and 1 give 6 UIDs to mark.
    QStringList trashed = itemUIDs;
    for (const QString &subproject : subprojects)
        trashed << _projectModel->getTasksUIDListForProjectUID(subproject);
    // Taken once, so that all items of this deletion carry the same time, even if the queue writes
    // them later.
    const QString now = ActionModel::nowStored();
    deleteNode(index, uid, false, trashed, [uid, subprojects, trashed, now](const QSqlDatabase &db) {
        if (!ActionModel::markAsDeletedIn(db, trashed, now) || !ProjectModel::markProjectAsDeletedIn(db, uid))
            return false;
        // Stops at the first subproject that fails, which makes the whole unit fail. An empty list
        // yields true, so a project without subprojects succeeds here.
        return std::all_of(subprojects.cbegin(), subprojects.cend(), [&db](const QString &subproject) {
            return ProjectModel::markProjectAsDeletedIn(db, subproject);
        });
    });
}

// Removes the context, its subcontexts and their assignments, but no items; that is why deleteNode
// gets an empty item list.
void TLProjectDockWidget::deleteContextSteps(const QModelIndex &index, const QString &uid)
{
    const QStringList subcontexts = _projectModel->getSubcontextsUIDListForContextUID(uid);
    deleteNode(index, uid, true, {}, [uid, subcontexts](const QSqlDatabase &db) {
        if (!ProjectModel::markContextAsDeletedIn(db, uid) || !ProjectModel::removeContextAssignmentsIn(db, uid))
            return false;
        return std::all_of(subcontexts.cbegin(), subcontexts.cend(), [&db](const QString &subcontext) {
            return ProjectModel::removeContextAssignmentsIn(db, subcontext)
                && ProjectModel::markContextAsDeletedIn(db, subcontext);
        });
    });
}

// Expects steps to return false on any failure, and to use only the connection it is given. The
// index is a plain one, so the project rows must not shift before the row is removed at the end.
void TLProjectDockWidget::deleteNode(const QModelIndex &index, const QString &uid, bool context,
                                     const QStringList &itemUIDs, const std::function<bool(const QSqlDatabase &)> &steps)
{
    // One unit: the first step that fails undoes the whole deletion.
    const auto work = [steps](const QSqlDatabase &db) {
        DbTransaction unit(db);
        // The order matters: no step runs without an open transaction, and nothing is committed
        // after a failed step.
        return unit.isActive() && steps(db) && unit.commit();
    };
    // Items of many MB, or a file the window's queue or another writer
    // holds, leave it to the window's queue: the row goes at once and comes
    // back if the database refuses it there (the queue tells the user).
    const QPointer<ProjectModel> projects(_projectModel);
    // The callback can arrive after the model has been destroyed; the guarded pointer is null then
    // and the reload is skipped.
    const auto showStored = [projects, context] {
        if (projects)
            projects->reloadOnceWritten(context);
    };
    // The contexts lose the items (or links) once the deletion is in.
    const auto written = [projects, showStored](bool stored) {
        if (!stored)
            showStored();
        else if (projects)
            projects->recountItemsForAllContexts();
    };
    // Only an immediate refusal keeps the row. A write that is stored or still waiting goes on to
    // the removal below.
    if (itemModel()->writeDeletion(itemUIDs, false, work, written) == ActionModel::ItemWrite::Refused) {
        qCWarning(lcPanels) << "Deleting" << (context ? "context" : "project") << uid << "was rolled back";
        showStored();
        RefusedWriteNotice::tell(this, context ? tr("The context could not be deleted.")
                                               : tr("The project could not be deleted."));
        return;
    }
    _projectModel->removeRowFromView(index.row(), index.parent());
}

// The work function may run on the queue's thread, so it should touch nothing but its connection
// and its output flag. The shown UID names the list that the command changes.
void TLProjectDockWidget::trashCommand(const QString &title, const QString &text, const QString &acceptText,
                                       const std::function<bool(const QSqlDatabase &, bool *beyondTrash)> &work,
                                       const QString &shownUID)
{
    // The box runs an event loop: a switch may open another file under
    // it, which the question was not about.
    const quint64 opened = DatabaseChangeMark::connectionsOpened();
    const bool confirmed = confirm(title, text, acceptText);
    // Comparing the counter before and after the question reveals a switch: 4 before and 5 after
    // means the consent was for another database. A cancelled question needs no such notice.
    if (confirmed && opened != DatabaseChangeMark::connectionsOpened()) {
        auto *box = new BWMessageBox(BWMessageBox::windowOver(this));
        box->setObjectName(QStringLiteral("notCarriedOut"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(tr("Not Done"));
        box->setText(tr("Nothing was changed."));
        box->setInformativeText(
            tr("%1 was not carried out: another database was opened while the question was open.").arg(title));
        box->setAcceptButtonText(tr("OK"));
        // Opened without blocking, so the box lives on the heap and deletes itself when closed.
        box->open();
    } else if (confirmed) {
        // Many items, and a compaction: on SQLite the window's queue writes
        // it, and the lists follow once it is in (a refusal is told then).
        const QPointer<TLProjectDockWidget> self(this);
        // Shared by both ways of failing: a refusal right away, and one reported later through the
        // written callback.
        const auto tellRefused = [self] {
            if (self)
                RefusedWriteNotice::tell(self, tr("The items could not be changed."));
        };
        const auto written = [tellRefused](bool stored) {
            if (!stored)
                tellRefused();
        };
        // Set on the queue's thread, read once the queue tells it is in.
        const auto beyondTrash = std::make_shared<std::atomic<bool>>(true);
        // The flag starts as true in both places, so work that never runs or leaves it unset
        // counts as reaching beyond the Trash. Shared ownership keeps it alive until both
        // functions are gone.
        const auto write = [work, beyondTrash](const QSqlDatabase &db) {
            bool beyond = true;
            const bool done = work(db, &beyond);
            beyondTrash->store(beyond);
            return done;
        };
        // The last argument answers true only if the work reported that it stayed within the
        // Trash.
        if (itemModel()->writeManyItems(write, written, [beyondTrash] { return !beyondTrash->load(); })
            == ActionModel::ItemWrite::Refused)
            tellRefused();
    }
    // Stands outside the branches, so it also runs after a cancelled question. Other lists on show
    // are not refreshed from here.
    if (currentIndexDBID() == shownUID)
        emit selectionNeedsRefresh(_projectTree->currentIndex());
}

void TLProjectDockWidget::moveAllCompletedToTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::moveAllCompletedToTrash()";
    trashCommand(QStringLiteral("Move all Completed items to Trash"),
                 QStringLiteral("Do you really want to move all Completed items to the Trash? This action cannot be "
                                "undone."),
                 QStringLiteral("Move to Trash"),
                 [](const QSqlDatabase &db, bool *beyondTrash) {
                     *beyondTrash = true;
                     // Completed items lie outside the Trash, so the flag is set to true whatever
                     // the move returns.
                     return ProjectModel::moveAllCompletedToTrashIn(db);
                 },
                 ProjectTreeUid::Completed);
}

// Unlike the move of completed items, this lets the model decide, while it deletes, whether
// anything beyond the Trash was touched.
void TLProjectDockWidget::emptyTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::emptyTrash()";
    trashCommand(QStringLiteral("Empty Trash"),
                 QStringLiteral("Do you really want to permanently delete all items from the Trash? This action "
                                "cannot be undone."),
                 QStringLiteral("Empty Trash"),
                 [](const QSqlDatabase &db, bool *beyondTrash) { return ProjectModel::emptyTrashAndTell(db, beyondTrash); },
                 ProjectTreeUid::Trash);
}
