#include "TLProjectDockWidget.h"

#include "ActionModel.h"
#include "BWMessageBox.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "TLProjectTreeWidget.h"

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
        _projectModel->removeRows(current.row(), 1, current.parent());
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
    for (const QString &item : itemUIDs)
        items->checkAndMarkAsDeleted(item);
    _projectModel->removeRows(index.row(), 1, index.parent());
    const QStringList subprojects = _projectModel->getSubprojectsUIDListForProjectUID(uid);
    for (const QString &subproject : subprojects) {
        const QStringList subItems = _projectModel->getTasksUIDListForProjectUID(subproject);
        for (const QString &item : subItems)
            items->checkAndMarkAsDeleted(item);
        _projectModel->markProjectAsDeleted(subproject);
    }
    if (transaction.isActive() && !transaction.commit()) {
        qCWarning(lcPanels) << "Deleting project" << uid << "was rolled back";
        // The tree shows what is stored again.
        _projectModel->reloadProjects();
    }
}

void TLProjectDockWidget::deleteContextSteps(const QModelIndex &index, const QString &uid)
{
    DbTransaction transaction(_database);
    _projectModel->removeRows(index.row(), 1, index.parent());
    _projectModel->removeContextAssignments(uid);
    const QStringList subcontexts = _projectModel->getSubcontextsUIDListForContextUID(uid);
    for (const QString &subcontext : subcontexts) {
        _projectModel->removeContextAssignments(subcontext);
        _projectModel->markContextAsDeleted(subcontext);
    }
    if (transaction.isActive() && !transaction.commit()) {
        qCWarning(lcPanels) << "Deleting context" << uid << "was rolled back";
        _projectModel->reloadContexts();
    }
}

void TLProjectDockWidget::trashCommand(const QString &title, const QString &text, const QString &acceptText,
                                       const std::function<void()> &work, const QString &shownUID)
{
    if (confirm(title, text, acceptText))
        work();
    if (currentIndexDBID() == shownUID)
        emit selectionNeedsRefresh(_projectTree->currentIndex());
}

void TLProjectDockWidget::moveAllCompletedToTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::moveAllCompletedToTrash()";
    trashCommand(QStringLiteral("Move all Completed items to Trash"),
                 QStringLiteral("Do you really want to move all Complted items to the Trash? This action cannot be "
                                "undone."),
                 QStringLiteral("Move to Trash"), [this] { _projectModel->moveAllCompletedToTrash(); },
                 ProjectTreeUid::Completed);
}

void TLProjectDockWidget::emptyTrash()
{
    qCDebug(lcPanels) << "void TLProjectDockWidget::emptyTrash()";
    trashCommand(QStringLiteral("Empty Trash"),
                 QStringLiteral("Do you really want to permanently delete all items from the Trash? This action "
                                "cannot be undone."),
                 QStringLiteral("Empty Trash"), [this] { _projectModel->emptyTrash(); }, ProjectTreeUid::Trash);
}
