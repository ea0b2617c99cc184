/*
 * Moves items to a project, to Completed or to the Trash, and empties the Trash. A move changes
 * the flags or the project uid of the item's row in tlitems; the row itself stays where it is
 * until the Trash is emptied. The bulk methods collect the uids concerned, change the rows and
 * write the log rows for those uids within one transaction. Nothing here updates the tree, so its
 * counts have to be refreshed separately.
 */
#include "ProjectModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "ModelSql.h"

#include <QSqlQuery>

namespace {

const QString kItems = QStringLiteral("tlitems");

// The item lists' own conditions: Completed as getCompletedItemsUIDList
// reads it, and the Trash list as the item model shows it at any
// protection level (deleted subtasks included).
const QString kCompleted = QStringLiteral("completed_dt is not null and (deleted_flag=0 or deleted_flag is null)");
// Holds an "or" without brackets, so it has to be the whole condition of a statement. With an
// "and" appended, that part would bind to deleted_flag=1 alone.
const QString kTrash = QStringLiteral("super_uid='GLOBAL DELETED' or deleted_flag=1");

} // namespace

bool ProjectModel::moveTLItemToTLProject(const QString &itemUID, const QString &targetUID, bool clearSuperUID,
                                         bool undelete)
{
    return moveItem(m_database, itemUID, targetUID, clearSuperUID, undelete);
}

// The target uid picks what is changed. The undelete argument has an effect for a project target
// only; clearSuperUID applies to all three cases.
bool ProjectModel::moveItem(const QSqlDatabase &db, const QString &itemUID, const QString &targetUID,
                            bool clearSuperUID, bool undelete)
{
    if (itemUID.isEmpty() || targetUID.isEmpty()) {
        qCWarning(lcModels) << "An item move needs an item and a target:" << itemUID << targetUID;
        return false;
    }
    QString assignments;
    QVariantList values;
    if (targetUID == ProjectTreeUid::Trash) {
        // The project uid is left in place, so the row still tells where the item came from.
        assignments = QStringLiteral("deleted_flag=1");
    } else if (targetUID == ProjectTreeUid::Completed) {
        assignments = QStringLiteral("completed_dt=?");
        values << BWHelper::dateTimeToStoredString(Clock::nowUtc());
    } else {
        assignments = QStringLiteral("tlprojects_uid=?");
        values << targetUID;
        // Without this, an item flagged as deleted gets its new project but still meets the
        // condition of the Trash list.
        if (undelete)
            assignments += QStringLiteral(", deleted_flag=null, completed_dt=null");
    }
    if (clearSuperUID)
        assignments += QStringLiteral(", super_uid = null");
    values << itemUID;
    return BWDBHelper::runWithSyncLog(db, QStringLiteral("update tlitems set %1 where uid=?").arg(assignments),
                                      values, QStringLiteral("UPDATE"), kItems, itemUID,
                                      BWDBHelper::SyncLogRule::RowRequired);
}

// The work has to use the model's own connection, or its statements fall outside the transaction.
// If it returns false, the commit is not reached.
bool ProjectModel::changeAtOnce(const std::function<bool()> &work)
{
    DbTransaction transaction(m_database);
    if (!transaction.isActive())
        return false;
    return work() && transaction.commit();
}

namespace {

bool run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    return BWDBHelper::exec(query, statement);
}

} // namespace

bool ProjectModel::moveAllCompletedToTrash()
{
    return moveAllCompletedToTrashIn(m_database);
}

bool ProjectModel::moveAllCompletedToTrashIn(const QSqlDatabase &db)
{
    DbTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Read before the update: once deleted_flag is 1 the rows no longer match the condition, and
    // the log could not name them.
    const QStringList uids = ModelSql::texts(db, QStringLiteral("select uid from tlitems where ") + kCompleted);
    // Nothing to move counts as success, and with nothing written there is nothing to commit.
    if (uids.isEmpty())
        return true;
    qCDebug(lcModels) << "Moving" << uids.size() << "completed items to the Trash";
    if (!run(db, QStringLiteral("update tlitems set deleted_flag=1 where ") + kCompleted)
        || !ModelSql::writeSyncLogRows(db, QStringLiteral("UPDATE"), kItems, uids))
        return false;
    return transaction.commit();
}

bool ProjectModel::emptyTrash()
{
    return emptyTrashIn(m_database);
}

bool ProjectModel::emptyTrashIn(const QSqlDatabase &db)
{
    return emptyTrashAndTell(db, nullptr);
}

bool ProjectModel::emptyTrashAndTell(const QSqlDatabase &db, bool *beyondTrash)
{
    // Set to true first, so that a caller whose call ends early assumes other lists may have
    // changed.
    if (beyondTrash)
        *beyondTrash = true;
    bool emptied = true;
    {
        DbTransaction transaction(db);
        if (!transaction.isActive())
            return false;
        const QString select = QStringLiteral("select uid from tlitems where ") + kTrash;
        const QStringList uids = ModelSql::texts(db, select);
        if (beyondTrash) {
            // Undeleted rows show in other lists, and so do the rows below
            // the items (as rows whose parent is gone, once it is).
            const QString shownElsewhere = QStringLiteral(
                "select count(*) from tlitems where (deleted_flag=0 or deleted_flag is null)"
                " and (super_uid='GLOBAL DELETED' or super_uid in (") + select + QStringLiteral("))");
            // With item X in the Trash and its undeleted subtask Y, Y is counted, because it loses
            // its parent when X goes. If the count cannot be read, the list is empty, value(0) is
            // an empty text and the answer stays true.
            const QStringList found = ModelSql::texts(db, shownElsewhere);
            *beyondTrash = found.value(0) != QLatin1String("0");
        }
        if (!uids.isEmpty()) {
            qCDebug(lcModels) << "Deleting" << uids.size() << "items from the Trash";
            // The condition is evaluated anew in each statement, while the uids for the log were
            // read beforehand, as the rows are gone by the time it is written.
            const QString trashed = QStringLiteral(" in (") + select + QLatin1Char(')');
            // The item rows go last: the other statements find them by it.
            emptied = run(db, QStringLiteral("delete from tlitemcontext where itemuid") + trashed)
                && run(db, QStringLiteral("delete from tlattachments where itemuid") + trashed)
                && run(db, QStringLiteral("delete from tlitempredecessors where itemuid") + trashed
                           + QStringLiteral(" or predecessoruid") + trashed)
                && run(db, QStringLiteral("delete from tlitems where ") + kTrash)
                && ModelSql::writeSyncLogRows(db, QStringLiteral("DELETE"), kItems, uids) && transaction.commit();
        }
    }
    // Outside the transaction: neither backend compacts inside one.
    if (!run(db, QStringLiteral("vacuum")))
        qCWarning(lcModels) << "The database could not be compacted after emptying the Trash";
    // Reports the deletion alone: a failed compaction is logged but does not turn it into false.
    // An empty Trash gives true.
    return emptied;
}
