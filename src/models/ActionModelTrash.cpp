#include "ActionModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "Logging.h"

// Putting items in the Trash and taking them out, through writeItems.

namespace {

// The moment is the one the user deleted at, taken before the write waits.
bool markOneAsDeleted(const QSqlDatabase &db, const QString &uid, const QString &now)
{
    // One conditional statement: an item already deleted keeps its time
    // and gets no sync-log row.
    return ActionModel::changeStoredItem(db,
                                         QStringLiteral("update tlitems set deleted_flag=1, deleted_dt=? where uid=?"
                                                        " and (deleted_flag is null or deleted_flag=0)"),
                                         { now, uid }, uid);
}

bool markAllAsDeleted(const QSqlDatabase &db, const QStringList &uids, const QString &now)
{
    DbTransaction unit(db);
    if (!unit.isActive())
        return false;
    for (const QString &uid : uids) {
        if (!markOneAsDeleted(db, uid, now))
            return false;
    }
    return unit.commit();
}

} // namespace

bool ActionModel::markAsDeletedIn(const QSqlDatabase &db, const QStringList &uids, const QString &now)
{
    return markAllAsDeleted(db, uids, now);
}

bool ActionModel::undeleteIn(const QSqlDatabase &db, const QString &uid)
{
    return BWDBHelper::runWithSyncLog(db,
                                      QStringLiteral("update tlitems set deleted_flag=null, deleted_dt=null where uid=?"),
                                      { uid }, QStringLiteral("UPDATE"), QStringLiteral("tlitems"), uid,
                                      BWDBHelper::SyncLogRule::RowRequired);
}

bool ActionModel::checkAndMarkAsDeleted(const QString &uid)
{
    const QString now = nowStored();
    return writeDeletion({ uid }, false, [uid, now](const QSqlDatabase &db) { return markOneAsDeleted(db, uid, now); })
        != ItemWrite::Refused;
}

bool ActionModel::markAsDeleted(const QStringList &uids)
{
    return markAsDeleted(uids, false);
}

bool ActionModel::markAsDeleted(const QStringList &uids, bool rowsTakenOut)
{
    const QString now = nowStored();
    const auto mark = [uids, now](const QSqlDatabase &db) { return markAllAsDeleted(db, uids, now); };
    return writeDeletion(uids, rowsTakenOut, mark) != ItemWrite::Refused;
}

bool ActionModel::undeleteItem(const QString &uid)
{
    return writeItems({ uid }, false, [uid](const QSqlDatabase &db) { return undeleteIn(db, uid); }) != ItemWrite::Refused;
}

bool ActionModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || parent.column() > 0 || row + count > rowCount(parent))
        return false;
    ActionTreeItem *parentItem = itemForIndex(parent);
    QList<ActionTreeItem *> children;
    // Taking rows out of the list puts their items in the Trash, all of
    // them or, when the database refuses one, none: the rows stay (or, for
    // a change written later, come back when it is refused).
    QStringList uids;
    for (int r = row; r < row + count; ++r) {
        uids << uidAt(r, parent);
        children << parentItem->child(r);
    }
    if (!markAsDeleted(uids, true))
        return false;
    count = int(children.size());
    if (parent.isValid())
        qCDebug(lcModels) << "removing from item...";
    else
        qCDebug(lcModels).nospace() << "removing item " << row << " from rootItem with "
                                    << m_rootItem->childCount() << " children...";
    beginRemoveRows(parent, row, row + count - 1);
    for (ActionTreeItem *child : std::as_const(children))
        parentItem->removeChild(child);
    endRemoveRows();
    return true;
}
