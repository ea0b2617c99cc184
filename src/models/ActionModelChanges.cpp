#include "ActionModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Logging.h"
#include "ProjectColumn.h"

#include <QSqlQuery>

namespace {

const QString kUpdate = QStringLiteral("UPDATE");
const QString kItems = QStringLiteral("tlitems");

// Qt 6 calls a QVariant holding a null QString or QDateTime "not null":
// ask the value itself.
bool isNullValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    default:
        return value.isNull();
    }
}

// Whether the statement ran and changed at least one row.
bool updateChangedRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    return BWDBHelper::exec(query, statement, values) && query.numRowsAffected() > 0;
}

} // namespace

bool ActionModel::setData(const QModelIndex &index, const QVariant &value, int /*role*/)
{
    if (!value.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int column = index.column();
    const QString field = fieldNameForColumn(column);
    const QString uid = uidAt(index.row(), index.parent());

    QVariant stored; // bound to the statement; invalid binds NULL
    QVariant shown;
    if (isNullValue(value)) {
        shown = QString();
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QString text = BWHelper::dateTimeToStoredString(value.toDateTime());
        if (text.isEmpty()) {
            qCWarning(lcModels) << "ActionModel::setData: no storable date-time for" << field << value;
            return false;
        }
        stored = shown = text;
    } else {
        const QString text = value.toString();
        shown = text;
        stored = ItemColumn::isIntegerColumn(column) ? BWDBHelper::integerValue(text, m_db) : QVariant(text);
    }

    // The field name comes from the fixed column map.
    if (!runCommand(QStringLiteral("update tlitems set %1 = ? where uid=?").arg(field), { stored, uid }))
        return false;

    itemForIndex(index)->setData(column, shown);
    addSyncLogEntry(kUpdate, kItems, uid);
    emit dataChanged(index, index);
    notifyRowChanged(index);
    emitLayoutChange();
    return true;
}

bool ActionModel::checkAndMarkAsDeleted(const QString &uid)
{
    // One conditional statement: an item already deleted keeps its time
    // and gets no sync-log row.
    QSqlQuery query(m_db);
    if (!BWDBHelper::exec(query,
                          QStringLiteral("update tlitems set deleted_flag=1, deleted_dt=? where uid=?"
                                         " and (deleted_flag is null or deleted_flag=0)"),
                          { nowStored(), uid }))
        return false;
    return query.numRowsAffected() <= 0 || addSyncLogEntry(kUpdate, kItems, uid);
}

void ActionModel::undeleteItem(const QString &uid)
{
    if (runCommand(QStringLiteral("update tlitems set deleted_flag=null, deleted_dt=null where uid=?"), { uid }))
        addSyncLogEntry(kUpdate, kItems, uid);
}

void ActionModel::checkAndMarkAsCompleted(const QString &uid)
{
    if (updateChangedRows(m_db, QStringLiteral("update tlitems set completed_dt=? where uid=? and completed_dt is null"),
                          { nowStored(), uid }))
        addSyncLogEntry(kUpdate, kItems, uid);
}

void ActionModel::uncompleteItem(const QString &uid)
{
    if (runCommand(QStringLiteral("update tlitems set completed_dt=null where uid=?"), { uid }))
        addSyncLogEntry(kUpdate, kItems, uid);
}

bool ActionModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || parent.column() > 0 || row + count > rowCount(parent))
        return false;
    ActionTreeItem *parentItem = itemForIndex(parent);
    QList<ActionTreeItem *> children;
    bool written = true;
    for (int r = row; r < row + count; ++r) {
        // Taking a row out of the list puts its item in the Trash; a row
        // whose write failed stays, and so do the rows after it.
        if (!checkAndMarkAsDeleted(uidAt(r, parent))) {
            written = false;
            break;
        }
        children << parentItem->child(r);
    }
    if (children.isEmpty())
        return false;
    count = int(children.size());
    if (parent.isValid())
        qCDebug(lcModels) << "removing from item...";
    else
        qCDebug(lcModels).nospace() << "removing item " << row << " from rootItem with "
                                    << m_rootItem->childCount() << " children...";
    beginRemoveRows(parent, row, row + count - 1);
    for (ActionTreeItem *child : std::as_const(children)) {
        parentItem->removeChild(child);
        retire(child);
    }
    endRemoveRows();
    return written;
}

namespace {

// Whether candidate is uid itself or lies below it, walking up the stored
// parents of candidate. Parent chains from peers may loop: each uid is
// looked at once.
bool isSelfOrDescendant(const QSqlDatabase &db, const QString &candidate, const QString &uid)
{
    QSet<QString> visited;
    QStringList frontier { candidate };
    while (!frontier.isEmpty()) {
        const QString current = frontier.takeFirst();
        if (current.isEmpty() || visited.contains(current))
            continue;
        if (current == uid)
            return true;
        visited.insert(current);
        QSqlQuery query(db);
        if (!BWDBHelper::exec(query, QStringLiteral("select super_uid from tlitems where uid=?"), { current }))
            return true; // cannot tell: refuse rather than risk a loop
        while (query.next())
            frontier << query.value(0).toString();
    }
    return false;
}

} // namespace

bool ActionModel::setSuperUIDForUID(const QString &superUID, const QString &uid)
{
    if (!superUID.isEmpty() && isSelfOrDescendant(m_db, superUID, uid)) {
        qCWarning(lcModels) << "ActionModel::setSuperUIDForUID: refused" << superUID << "as parent of" << uid;
        return false;
    }
    const bool ok = superUID.isEmpty()
        ? runCommand(QStringLiteral("update tlitems set super_uid=NULL where uid=?"), { uid })
        : runCommand(QStringLiteral("update tlitems set super_uid=? where uid=?"), { superUID, uid });
    if (!ok)
        return false;
    addSyncLogEntry(kUpdate, kItems, uid);
    reloadItems();
    emitLayoutChange();
    return true;
}

bool ActionModel::setSuperUIDForUID(const QModelIndex &superIndex, const QString &uid)
{
    const QString superUID = superIndex.isValid() ? uidAt(superIndex.row(), superIndex.parent()) : QString();
    return setSuperUIDForUID(superUID, uid);
}

bool ActionModel::setReviewDateForUID(const QDateTime &nextReview, const QString &uid)
{
    QVariant stored; // NULL clears the review date
    if (!nextReview.isNull() && nextReview.isValid()) {
        stored = BWHelper::dateTimeToStoredString(nextReview);
        if (stored.toString().isEmpty())
            return false;
    }
    if (!runCommand(QStringLiteral("update tlitems set review_dt=? where uid=?"), { stored, uid }))
        return false;
    addSyncLogEntry(kUpdate, kItems, uid);
    return true;
}

bool ActionModel::moveTLItemToTLProject(const QString &uid, const QString &targetUID)
{
    bool ok;
    if (targetUID == ProjectTreeUid::Trash)
        ok = runCommand(QStringLiteral("update tlitems set deleted_flag=1 where uid=?"), { uid });
    else if (targetUID == ProjectTreeUid::Completed)
        ok = runCommand(QStringLiteral("update tlitems set completed_dt=? where uid=?"), { nowStored(), uid });
    else
        ok = runCommand(QStringLiteral("update tlitems set tlprojects_uid=?, deleted_flag=null, completed_dt=null"
                                       " where uid=?"),
                        { targetUID, uid });
    if (ok)
        addSyncLogEntry(kUpdate, kItems, uid);
    return ok;
}
