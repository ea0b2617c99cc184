#include "ActionModel.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "DbTransaction.h"
#include "ItemRowReader.h"
#include "Logging.h"
#include "ProjectColumn.h"
#include "WindowWriteQueue.h"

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

using Rule = BWDBHelper::SyncLogRule;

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
    const QString statement = QStringLiteral("update tlitems set %1 = ? where uid=?").arg(field);
    const auto write = [statement, stored, uid](const QSqlDatabase &db) {
        return BWDBHelper::runWithSyncLog(db, statement, { stored, uid }, kUpdate, kItems, uid, Rule::RowRequired);
    };
    // In a unit left to the queue the change goes with it.
    const bool later = !m_keptUnit && writesLater(index);
    if (m_keptUnit)
        runOrKeep(uid, write);
    else if (!later && !write(m_db)) {
        // The row shows what is stored, not the refused value nor an older copy.
        rereadRow(index);
        return false;
    }

    itemForIndex(index)->setData(column, shown);
    emit dataChanged(index, index);
    notifyRowChanged(index);
    emitLayoutChange();
    if (later) {
        QueuedWrites &queued = m_queuedWrites[uid];
        ++queued.count;
        queued.column = column;
        queued.shown = shown;
        WindowWriteQueue::post(m_db, uid, write, this, [this, uid](bool written) { queuedWriteDone(uid, written); });
    }
    return true;
}

void ActionModel::queuedWriteDone(const QString &uid, bool written)
{
    m_selfWritten.insert(uid);
    auto it = m_queuedWrites.find(uid);
    if (it == m_queuedWrites.end())
        return;
    it->refused = it->refused || !written;
    if (--it->count > 0)
        return;
    const QueuedWrites last = *it;
    m_queuedWrites.erase(it);
    // The row as stored once its last change is in: what a refusal left, or
    // the change where the list was read again before it was written.
    const QModelIndex row = indexForUID(uid);
    if (row.isValid() && (last.refused || itemForIndex(row)->data(last.column) != last.shown))
        rereadRow(row);
}

bool ActionModel::rereadRow(const QModelIndex &index)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    ActionTreeItem *item = itemForIndex(index);
    const QString uid = item->data(ItemColumn::Uid).toString();
    bool ok = false;
    QList<ItemRowReader::Row> rows = ItemRowReader::readAll(
        m_db,
        QStringLiteral("select ") + ItemColumn::selectList(QString(), ItemColumn::shownNote(m_db))
            + QStringLiteral(" from tlitems where uid=?"),
        { uid }, &ok);
    if (!ok)
        return false;
    if (rows.isEmpty()) {
        // Gone (a sync deleted it): the list shows what is stored, its
        // subtasks included. Not here: a reset inside a view's commit
        // leaves it holding indexes of freed rows.
        qCDebug(lcModels) << "Item no longer stored, the list is read again:" << uid;
        if (!m_reloadQueued) {
            m_reloadQueued = true;
            // Unless a re-read has come meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_reloadQueued)
                        reloadItems();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    item->setValues(std::move(rows.first()));
    m_paintCache.forget(uid);
    notifyRowChanged(index);
    return true;
}

bool ActionModel::runWatched(const std::function<bool()> &work)
{
    // Whether the work changed the tree, which then may show what was
    // rolled back.
    bool touched = false;
    const auto touch = [&touched] { touched = true; };
    const QList<QMetaObject::Connection> watches {
        connect(this, &QAbstractItemModel::dataChanged, this, touch),
        connect(this, &QAbstractItemModel::rowsInserted, this, touch),
        connect(this, &QAbstractItemModel::rowsRemoved, this, touch),
        connect(this, &QAbstractItemModel::modelReset, this, touch),
    };
    const bool done = work();
    for (const QMetaObject::Connection &watch : watches)
        disconnect(watch);
    if (!done && touched)
        reloadItems();
    return done;
}

bool ActionModel::changeAtOnce(const std::function<bool()> &work)
{
    return runWatched([&] {
        DbTransaction unit(m_db);
        return unit.isActive() && work() && unit.commit();
    });
}

bool ActionModel::itemIsStored(const QSqlDatabase &db, const QString &uid)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return BWDBHelper::exec(query, QStringLiteral("select 1 from tlitems where uid=?"), { uid }) && query.next();
}

bool ActionModel::changeStoredItem(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                                   const QString &uid)
{
    DbTransaction unit(db);
    if (!unit.isActive() || !BWDBHelper::runWithSyncLog(db, statement, values, kUpdate, kItems, uid, Rule::WhenChanged))
        return false;
    // Asked after the change, in the same transaction: a row that changed
    // is there, and one that did not may be missing.
    if (!itemIsStored(db, uid)) {
        qCDebug(lcModels) << "No such item stored:" << uid;
        return false;
    }
    return unit.commit();
}

bool ActionModel::checkAndMarkAsCompleted(const QString &uid)
{
    const QString now = nowStored();
    const auto complete = [uid, now](const QSqlDatabase &db) {
        return changeStoredItem(db,
                                QStringLiteral("update tlitems set completed_dt=? where uid=? and completed_dt is null"),
                                { now, uid }, uid);
    };
    return writeItems({ uid }, false, complete) != ItemWrite::Refused;
}

bool ActionModel::uncompleteIn(const QSqlDatabase &db, const QString &uid)
{
    return BWDBHelper::runWithSyncLog(db, QStringLiteral("update tlitems set completed_dt=null where uid=?"), { uid },
                                      kUpdate, kItems, uid, Rule::RowRequired);
}

bool ActionModel::uncompleteItem(const QString &uid)
{
    return writeItems({ uid }, false, [uid](const QSqlDatabase &db) { return uncompleteIn(db, uid); })
        != ItemWrite::Refused;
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

bool ActionModel::mayBeParentOf(const QString &superUID, const QString &uid) const
{
    return superUID.isEmpty() || !isSelfOrDescendant(m_db, superUID, uid);
}

bool ActionModel::setSuperUIDForUID(const QString &superUID, const QString &uid)
{
    if (!mayBeParentOf(superUID, uid)) {
        qCWarning(lcModels) << "ActionModel::setSuperUIDForUID: refused" << superUID << "as parent of" << uid;
        return false;
    }
    // Neither the item nor a new parent may be gone.
    const auto move = [superUID, uid](const QSqlDatabase &db) {
        return superUID.isEmpty()
            ? BWDBHelper::runWithSyncLog(db, QStringLiteral("update tlitems set super_uid=NULL where uid=?"), { uid },
                                         kUpdate, kItems, uid, Rule::RowRequired)
            : BWDBHelper::runWithSyncLog(db,
                                         QStringLiteral("update tlitems set super_uid=? where uid=?"
                                                        " and exists (select 1 from tlitems p where p.uid=?)"),
                                         { superUID, uid, superUID }, kUpdate, kItems, uid, Rule::RowRequired);
    };
    const ItemWrite written = writeItems({ uid }, false, move);
    if (written == ItemWrite::Refused)
        return false;
    // One written later: the list is read again once it is in.
    if (written == ItemWrite::Stored) {
        reloadItems();
        emitLayoutChange();
    }
    return true;
}

bool ActionModel::setSuperUIDForUID(const QModelIndex &superIndex, const QString &uid)
{
    const QString superUID = superIndex.isValid() ? uidAt(superIndex.row(), superIndex.parent()) : QString();
    return setSuperUIDForUID(superUID, uid);
}

bool ActionModel::setReviewDateIn(const QSqlDatabase &db, const QDateTime &nextReview, const QString &uid)
{
    QVariant stored; // NULL clears the review date
    if (!nextReview.isNull() && nextReview.isValid()) {
        stored = BWHelper::dateTimeToStoredString(nextReview);
        if (stored.toString().isEmpty())
            return false;
    }
    return BWDBHelper::runWithSyncLog(db, QStringLiteral("update tlitems set review_dt=? where uid=?"),
                                      { stored, uid }, kUpdate, kItems, uid, Rule::RowRequired);
}

bool ActionModel::setReviewDateForUID(const QDateTime &nextReview, const QString &uid)
{
    const auto write = [nextReview, uid](const QSqlDatabase &db) { return setReviewDateIn(db, nextReview, uid); };
    return writeItems({ uid }, false, write) != ItemWrite::Refused;
}

bool ActionModel::moveTLItemToTLProject(const QString &uid, const QString &targetUID)
{
    if (targetUID == ProjectTreeUid::Trash)
        return BWDBHelper::runWithSyncLog(m_db, QStringLiteral("update tlitems set deleted_flag=1 where uid=?"), { uid },
                                          kUpdate, kItems, uid, Rule::RowRequired);
    if (targetUID == ProjectTreeUid::Completed)
        return BWDBHelper::runWithSyncLog(m_db, QStringLiteral("update tlitems set completed_dt=? where uid=?"),
                                          { nowStored(), uid }, kUpdate, kItems, uid, Rule::RowRequired);
    return BWDBHelper::runWithSyncLog(
        m_db, QStringLiteral("update tlitems set tlprojects_uid=?, deleted_flag=null, completed_dt=null where uid=?"),
        { targetUID, uid }, kUpdate, kItems, uid, Rule::RowRequired);
}
