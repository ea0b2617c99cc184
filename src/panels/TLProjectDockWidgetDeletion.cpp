#include "TLProjectDockWidget.h"

#include "ActionModel.h"
#include "BWMessageBox.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "TLProjectTreeWidget.h"

#include <algorithm>

namespace {

// The last part of the question, by what the node still holds.
QString consequences(bool context, int openItems, int children)
{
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

// Keeps the deletion when every step held; otherwise undoes all of it,
// reads the section again, so that the tree shows what is stored, and
// tells the user. A transaction that never began (the file stayed busy)
// ran no step: each would have been stored on its own.
void finishDeletion(DbTransaction &transaction, bool done, ProjectModel *projects, bool context, const QString &uid,
                    QWidget *near)
{
    if (done && transaction.commit())
        return;
    transaction.rollback();
    qCWarning(lcPanels) << "Deleting" << (context ? "context" : "project") << uid << "was rolled back";
    if (context)
        projects->reloadContexts();
    else
        projects->reloadProjects();
    RefusedWriteNotice::tell(near, context ? QObject::tr("The context could not be deleted.")
                                           : QObject::tr("The project could not be deleted."));
}

} // namespace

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
    const QModelIndex current = _projectTree->currentIndex().siblingAtColumn(0);
    if (!current.isValid())
        return;
    const QString type = ProjectRowText::type(current);
    const bool context = type == ProjectNodeType::Context;
    if (!context && type != ProjectNodeType::Project)
        return;
    const QString uid = ProjectRowText::uid(current);
    const int openItems = ProjectRowText::number(current, ProjectColumn::Count);
    const int children = _projectModel->rowCount(current);
    // Taken before anything changes.
    const QStringList itemUIDs = context ? QStringList() : _projectModel->getTasksUIDListForProjectUID(uid);

    if (openItems == 0 && children == 0) {
        DbTransaction transaction(_database);
        finishDeletion(transaction,
                       transaction.isActive() && _projectModel->removeRows(current.row(), 1, current.parent()),
                       _projectModel, context, uid, this);
        emit selectionNeedsRefresh(_projectTree->currentIndex());
        return;
    }

    const QString kind = context ? QStringLiteral("Context") : QStringLiteral("Project");
    const QString question = QStringLiteral("Do you really want to permanently delete the selected ") + kind
        + QStringLiteral("? ") + QStringLiteral("This action cannot be undone.<br><br>")
        + consequences(context, openItems, children);
    // The box runs an event loop: keep the node safely.
    const QPersistentModelIndex node(current);
    if (!confirm(QStringLiteral("Delete ") + kind, question, QStringLiteral("Delete")) || !node.isValid())
        return;

    if (context)
        deleteContextSteps(node, uid);
    else
        deleteProjectSteps(node, uid, itemUIDs);
    emit selectionNeedsRefresh(_projectTree->currentIndex());
    _projectModel->recountItemsForAllContexts();
}

void TLProjectDockWidget::deleteProjectSteps(const QModelIndex &index, const QString &uid,
                                             const QStringList &itemUIDs)
{
    ActionModel *items = itemModel();
    DbTransaction transaction(_database);
    // The first step that fails ends the work: the whole deletion is undone.
    const auto trashAll = [items](const QStringList &uids) {
        return std::all_of(uids.cbegin(), uids.cend(),
                           [items](const QString &item) { return items->checkAndMarkAsDeleted(item); });
    };
    bool done = transaction.isActive() && trashAll(itemUIDs)
        && _projectModel->removeRows(index.row(), 1, index.parent());
    if (done) {
        const QStringList subprojects = _projectModel->getSubprojectsUIDListForProjectUID(uid);
        for (const QString &subproject : subprojects) {
            done = trashAll(_projectModel->getTasksUIDListForProjectUID(subproject))
                && _projectModel->markProjectAsDeleted(subproject);
            if (!done)
                break;
        }
    }
    finishDeletion(transaction, done, _projectModel, false, uid, this);
}

void TLProjectDockWidget::deleteContextSteps(const QModelIndex &index, const QString &uid)
{
    DbTransaction transaction(_database);
    bool done = transaction.isActive() && _projectModel->removeRows(index.row(), 1, index.parent())
        && _projectModel->removeContextAssignments(uid);
    if (done) {
        const QStringList subcontexts = _projectModel->getSubcontextsUIDListForContextUID(uid);
        for (const QString &subcontext : subcontexts) {
            done = _projectModel->removeContextAssignments(subcontext)
                && _projectModel->markContextAsDeleted(subcontext);
            if (!done)
                break;
        }
    }
    finishDeletion(transaction, done, _projectModel, true, uid, this);
}

void TLProjectDockWidget::trashCommand(const QString &title, const QString &text, const QString &acceptText,
                                       const std::function<bool()> &work, const QString &shownUID)
{
    if (confirm(title, text, acceptText) && !work())
        RefusedWriteNotice::tell(this, tr("The items could not be changed."));
    if (currentIndexDBID() == shownUID)
        emit selectionNeedsRefresh(_projectTree->currentIndex());
}

void TLProjectDockWidget::moveAllCompletedToTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::moveAllCompletedToTrash()";
    trashCommand(QStringLiteral("Move all Completed items to Trash"),
                 QStringLiteral("Do you really want to move all Completed items to the Trash? This action cannot be "
                                "undone."),
                 QStringLiteral("Move to Trash"), [this] { return _projectModel->moveAllCompletedToTrash(); },
                 ProjectTreeUid::Completed);
}

void TLProjectDockWidget::emptyTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::emptyTrash()";
    trashCommand(QStringLiteral("Empty Trash"),
                 QStringLiteral("Do you really want to permanently delete all items from the Trash? This action "
                                "cannot be undone."),
                 QStringLiteral("Empty Trash"), [this] { return _projectModel->emptyTrash(); }, ProjectTreeUid::Trash);
}
