/*
 * Edits, deletes and re-parents rows of the project and context tree, keeping the database, its
 * sync log and the shown tree in step. An edit or a move packs its statement into a closure that
 * needs nothing from the tree. When the model's connection would have to wait, the closure goes to
 * WindowWriteQueue and a callback brings the tree back in line with what was stored; otherwise it
 * runs at once, and a failure leaves the tree as it was. Deletes only set a flag and run directly
 * on the connection they are given. The tree is changed through row signals or by reloading a
 * whole section.
 */
#include "ProjectModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"
#include "ProjectTreeItem.h"
#include "WindowWriteQueue.h"

// One line per row of the tree; off by default
// (QT_LOGGING_RULES="tessaly.models.tree.debug=true").
Q_LOGGING_CATEGORY(lcModelTree, "tessaly.models.tree", QtInfoMsg)

namespace {

const QString kProjects = QStringLiteral("tlprojects");
const QString kContexts = QStringLiteral("tlcontexts");

// Relies on Category to TaskType being one unbroken run of columns. A column added between them
// would be editable through setData at once and have its value bound as an integer.
bool isIntegerColumn(int column)
{
    return column >= ProjectColumn::Category && column <= ProjectColumn::TaskType;
}

// The row with the uid in the subtree below the item, if any.
const ProjectTreeItem *findBelow(const ProjectTreeItem *item, const QString &uid)
{
    // A list of rows still to search replaces recursion. The starting item itself is not compared,
    // so a section's own uid is not found here; setSuperUID handles that target separately.
    QList<const ProjectTreeItem *> pending { item };
    while (!pending.isEmpty()) {
        const ProjectTreeItem *next = pending.takeLast();
        for (int r = 0; r < next->childCount(); ++r) {
            const ProjectTreeItem *child = next->child(r);
            if (child->text(ProjectColumn::Uid) == uid)
                return child;
            pending.append(child);
        }
    }
    return nullptr;
}

} // namespace

// Returns true once the new value is shown. For a queued write that is before it is stored, so
// callers that need the stored name wait for nameStored.
bool ProjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Q_UNUSED(role)
    if (!index.isValid() || index.model() != this)
        return false;
    ProjectTreeItem *item = itemForIndex(index);
    const int column = index.column();
    const QString text = value.toString();
    qCDebug(lcModels) << "TreeModel::setData:" << BWDBHelper::loggedValues({ text, item->data(column).toString() });
    const QString uid = item->text(ProjectColumn::Uid);
    const QString type = item->text(ProjectColumn::Type);

    QString table;
    QString statement;
    QVariant bound = ModelSql::nonNull(text);
    // The tree column that holds the new value.
    int nodeColumn = column;
    if (type == ProjectNodeType::Project) {
        // Type and uid are the row's identity and the count is no stored
        // column: only the name and the project's settings are edited.
        if (column != ProjectColumn::Name && !isIntegerColumn(column))
            return false;
        table = kProjects;
        // The field name comes from the model's fixed column map.
        statement = QStringLiteral("update tlprojects set %1=? where uid=?").arg(fieldNameForColumn(column));
        if (isIntegerColumn(column))
            bound = BWDBHelper::integerValue(bound, m_database);
    } else if (type == ProjectNodeType::Context) {
        // A context has only its subject to edit, whatever the column.
        table = kContexts;
        statement = QStringLiteral("update tlcontexts set subject=? where uid=?");
        // Asked to edit a context through its Status column, the code writes subject and changes
        // the Name cell, leaving Status alone.
        nodeColumn = ProjectColumn::Name;
    } else {
        return false;
    }
    // Captures copies and neither the item nor the index: a queued write may run after a reload
    // has deleted the item. The connection is a parameter so that the same closure serves the
    // queue and the direct call.
    const auto write = [statement, bound, uid, table](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(db, statement, { bound, uid }, QStringLiteral("UPDATE"), table, uid,
                                          BWDBHelper::SyncLogRule::RowRequired);
    };
    if (WindowWriteQueue::wouldWait(m_database)) {
        // Shown at once; a refusal shows the stored tree again (the queue's
        // notifier tells the window).
        const bool project = type == ProjectNodeType::Project;
        // The callback is handed flags and the uid for the same reason as the write: by then the
        // item may be gone. On refusal, reloading the section replaces the value that was shown
        // ahead of the write.
        const bool name = nodeColumn == ProjectColumn::Name;
        WindowWriteQueue::post(m_database, uid, write, this, [this, project, name, uid](bool written) {
            if (written && name)
                emit nameStored(uid);
            if (written)
                return;
            if (project)
                reloadProjects();
            else
                reloadContexts();
        });
    } else if (!write(m_database)) {
        // Nothing has been set in the tree yet on this path, so the row still shows its stored
        // value.
        return false;
    } else if (nodeColumn == ProjectColumn::Name) {
        emit nameStored(uid);
    }

    // The value goes to nodeColumn, while the first signal names the column that was edited. Where
    // the two differ, as for a context edited through another column, the row-wide signal that
    // follows is what refreshes the name.
    item->setData(nodeColumn, value);
    emit dataChanged(index, index);
    // The icon of column 0 follows the row's other values.
    if (column != ProjectColumn::Name)
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ProjectColumn::ColumnCount - 1));
    return true;
}

namespace {

// The row stays in its table and the loading statements leave it out by its flag. Rows below it
// are not touched and go on naming it as their parent.
bool markDeletedIn(const QSqlDatabase &db, const QString &table, const QString &uid)
{
    // The table is one of the two names above.
    return BWDBHelper::runWithSyncLog(db, QStringLiteral("update %1 set deleted_flag=1 where uid=?").arg(table), { uid },
                                      QStringLiteral("UPDATE"), table, uid, BWDBHelper::SyncLogRule::RowRequired);
}

} // namespace

// Changes the database alone and leaves the tree as it is, so it can run on a connection other
// than the model's. The caller has to take the row out of the view or reload.
bool ProjectModel::markProjectAsDeletedIn(const QSqlDatabase &db, const QString &uid)
{
    return markDeletedIn(db, kProjects, uid);
}

bool ProjectModel::markContextAsDeletedIn(const QSqlDatabase &db, const QString &uid)
{
    return markDeletedIn(db, kContexts, uid);
}

// Removes one row per call; a count of 2 is refused as a whole rather than done in part.
bool ProjectModel::removeRows(int position, int count, const QModelIndex &parent)
{
    // Section rows sit under the invalid index and cannot go.
    if (!parent.isValid() || parent.model() != this || count != 1)
        return false;
    ProjectTreeItem *parentItem = itemForIndex(parent);
    ProjectTreeItem *item = parentItem->child(position);
    if (!item)
        return false;
    // Read now because removeRowFromView deletes the item at the end.
    const QString uid = item->text(ProjectColumn::Uid);
    const QString type = item->text(ProjectColumn::Type);
    qCDebug(lcModels) << "TreeModel::removeRows (" << type << "): delete uid" << uid << "from parent"
                      << parent.row() << parent.column();
    QString table;
    if (type == ProjectNodeType::Project)
        table = kProjects;
    else if (type == ProjectNodeType::Context)
        table = kContexts;
    else
        return false;
    // The order matters: the row leaves the view only after the database has marked it, so a
    // failed write keeps it visible.
    return markDeletedIn(m_database, table, uid) && removeRowFromView(position, parent);
}

// Deletes the links one at a time so that each has its own sync log entry. A failure does not stop
// the loop, so false can mean that some links are gone and others remain.
bool ProjectModel::removeContextAssignmentsIn(const QSqlDatabase &db, const QString &contextUID)
{
    bool allDeleted = true;
    // Item links first, then project links; table names from this list.
    for (const QString &table : { QStringLiteral("tlitemcontext"), QStringLiteral("tlprojectcontext") }) {
        // The uids are collected before the first delete, so the loop does not read from a table
        // while changing it.
        const QStringList links =
            ModelSql::texts(db, QStringLiteral("select uid from %1 where contextuid=?").arg(table), { contextUID });
        for (const QString &link : links) {
            if (link.isEmpty())
                continue;
            if (!BWDBHelper::runWithSyncLog(db, QStringLiteral("delete from %1 where uid=?").arg(table), { link },
                                            QStringLiteral("DELETE"), table, link))
                allDeleted = false;
        }
    }
    return allDeleted;
}

// Files a row under another one of its section, or at the top level when the target is the section
// row itself. True means stored and reloaded, or merely queued.
bool ProjectModel::setSuperUID(bool contexts, const QString &uid, const QString &targetUID)
{
    const QString table = contexts ? kContexts : kProjects;
    const ProjectTreeItem *section = contexts ? m_contextsItem : m_projectsItem;
    const bool toTopLevel = targetUID == section->text(ProjectColumn::Uid);
    if (!toTopLevel) {
        // Only a row of the same section can take the dropped row, and
        // never the row itself or one below it.
        if (!findBelow(section, targetUID)) {
            qCDebug(lcModels) << "Not a" << (contexts ? "context" : "project") << "to file under:" << targetUID;
            return false;
        }
        // With B below A, filing A under B would make each the ancestor of the other, a loop that
        // no walk from the top level reaches. The check goes by the table and not by the rows
        // shown.
        if (isSameOrSuper(table, uid, targetUID)) {
            qCDebug(lcModels) << "Refused to file" << uid << "under itself or its descendant" << targetUID;
            return false;
        }
    }
    // The section's uid is not stored as a parent. readSectionRows takes NULL as top level for
    // projects and contexts alike.
    const QVariant superValue = toTopLevel ? ModelSql::nullText() : QVariant(targetUID);
    const auto write = [table, superValue, uid](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(db, QStringLiteral("update %1 set super_uid=? where uid=?").arg(table),
                                          { superValue, uid }, QStringLiteral("UPDATE"), table, uid,
                                          BWDBHelper::SyncLogRule::RowRequired);
    };
    const auto showStored = [this, contexts] {
        if (contexts)
            reloadContexts();
        else
            reloadProjects();
    };
    // Unlike setData, this does not change the tree ahead of the write: the row keeps its old
    // place until the callback reloads the section.
    if (WindowWriteQueue::wouldWait(m_database)) {
        // The section is read again once the move is in (or refused: the
        // queue's notifier tells the window).
        WindowWriteQueue::post(m_database, uid, write, this, [this, contexts](bool) { reloadOnceWritten(contexts); });
        return true;
    }
    if (!write(m_database))
        return false;
    // Replaces the section's rows, so indexes and item pointers into it that were taken before the
    // move are no longer valid.
    showStored();
    return true;
}

bool ProjectModel::setSuperUIDForProjectUID(const QModelIndex &target, const QString &text,
                                            const QString &projectUID, const QString &targetUID)
{
    Q_UNUSED(target)
    Q_UNUSED(text)
    return setSuperUID(false, projectUID, targetUID);
}

bool ProjectModel::setSuperUIDForContextUID(const QModelIndex &target, const QString &text,
                                            const QString &contextUID, const QString &targetUID)
{
    Q_UNUSED(target)
    Q_UNUSED(text)
    printModel(m_rootItem, 0);
    // After a queued move the second printout can still show the old tree, since the reload waits
    // for the write.
    const bool moved = setSuperUID(true, contextUID, targetUID);
    if (moved)
        printModel(m_rootItem, 0);
    return moved;
}

// Prints depth first with one plus sign per level. A list of pairs replaces recursion, so a deep
// tree does not use up the call stack.
void ProjectModel::printModel(const ProjectTreeItem *item, int depth) const
{
    if (!lcModelTree().isDebugEnabled())
        return;
    if (depth == 0)
        qCDebug(lcModelTree) << "ProjectModel::printModel()";
    QList<QPair<const ProjectTreeItem *, int>> pending { { item, depth } };
    while (!pending.isEmpty()) {
        const auto [row, level] = pending.takeLast();
        qCDebug(lcModelTree) << QString(level, QLatin1Char('+')) << row->text(ProjectColumn::Name);
        // Children are added last to first because the list is taken from its end. For children a
        // and b, b goes in before a, so a and everything below it is printed before b.
        for (int r = row->childCount() - 1; r >= 0; --r)
            pending.append({ row->child(r), level + 1 });
    }
}

// Changes the view only; the caller has already dealt with the database.
bool ProjectModel::removeRowFromView(int row, const QModelIndex &parent)
{
    ProjectTreeItem *parentItem = itemForIndex(parent);
    ProjectTreeItem *item = parentItem->child(row);
    if (!item)
        return false;
    beginRemoveRows(parent, row, row);
    parentItem->removeChild(item);
    endRemoveRows();
    // Deleted after endRemoveRows, when the model has finished telling its views and persistent
    // indexes that the row is gone.
    delete item;
    return true;
}
