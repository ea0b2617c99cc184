#include "ActionModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "ItemColumn.h"
#include "QueuedItemChanges.h"
#include "SqliteConnection.h"
#include "UidChunks.h"
#include "WindowWriteQueue.h"

#include <QPointer>
#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

// Changes of items that would hold the window waiting on an SQLite file
// (a row holding a note of many MB is rewritten whole for one flag) are
// written in the window's write queue.

namespace {

// The stored size of a text or blob value in bytes, read from the row's
// header without loading the value; 0 for any other value.
qint64 storedBytes(sqlite3 *handle, const char *column, qint64 rowid)
{
    sqlite3_blob *blob = nullptr;
    qint64 bytes = 0;
    if (sqlite3_blob_open(handle, "main", "tlitems", column, rowid, 0, &blob) == SQLITE_OK)
        bytes = sqlite3_blob_bytes(blob);
    if (blob)
        sqlite3_blob_close(blob);
    return bytes;
}

} // namespace

bool ActionModel::mayWriteLater() const
{
    // PostgreSQL keeps a long note where it is and locks rows, not the
    // database. A unit of work under way stays one.
    return m_db.driverName() == QLatin1String("QSQLITE") && SqliteConnection::reachableFromElsewhere(m_db)
        && !DbTransaction::isOpenOn(m_db);
}

bool ActionModel::holdsLargeText(const ActionTreeItem *item)
{
    return item->noteSize() >= kRowRewriteWaitBytes
        || item->textSize(ItemColumn::Name) >= kRowRewriteWaitBytes;
}

bool ActionModel::writesLater(const QModelIndex &index) const
{
    return mayWriteLater()
        && (WindowWriteQueue::isBusy() || SqliteConnection::backgroundWriterOpen()
            || holdsLargeText(itemForIndex(index)));
}

bool ActionModel::rowsWriteLater(const QStringList &uids) const
{
    if (!mayWriteLater())
        return false;
    if (WindowWriteQueue::isBusy() || SqliteConnection::backgroundWriterOpen())
        return true;
    // The rows this list shows, in one walk.
    QSet<QString> unseen(uids.cbegin(), uids.cend());
    bool large = false;
    walkItems([&](const ActionTreeItem *item) {
        if (unseen.remove(item->data(ItemColumn::Uid).toString()))
            large = holdsLargeText(item);
        return large || unseen.isEmpty();
    });
    if (large || unseen.isEmpty())
        return large;
    // Items the list does not show (an undo brings one back, a project's
    // deletion takes its items along): their stored sizes.
    sqlite3 *handle = SqliteConnection::handleOf(m_db);
    if (!handle)
        return false;
    const QStringList unseenUIDs(unseen.cbegin(), unseen.cend());
    UidChunks::forEachRow(m_db, QStringLiteral("select rowid from tlitems where uid in (%1)"), unseenUIDs, 0,
                          [&](const QList<QString> &row) {
                              const qint64 rowid = row.value(0).toLongLong();
                              large = large || storedBytes(handle, "comment", rowid) >= kRowRewriteWaitBytes
                                  || storedBytes(handle, "name", rowid) >= kRowRewriteWaitBytes;
                          });
    return large;
}

ActionModel::ItemWrite ActionModel::writeItems(const QStringList &uids, bool rowsTakenOut,
                                               const std::function<bool(const QSqlDatabase &)> &work,
                                               const std::function<void(bool written)> &afterwards)
{
    if (!rowsWriteLater(uids))
        return work(m_db) ? ItemWrite::Stored : ItemWrite::Refused;
    postItems(uids, rowsTakenOut, work, afterwards);
    return ItemWrite::Queued;
}

ActionModel::ItemWrite ActionModel::writeDeletion(const QStringList &uids, bool rowsTakenOut,
                                                  const std::function<bool(const QSqlDatabase &)> &work,
                                                  const std::function<void(bool written)> &afterwards)
{
    // A list read before it is in (another list shown, a reload) would
    // show the rows again, to be ticked or edited while they go.
    QueuedItemChanges::beginDeleting(uids);
    const ItemWrite written = writeItems(uids, rowsTakenOut, work, [uids, afterwards](bool stored) {
        QueuedItemChanges::endDeleting(uids);
        if (afterwards)
            afterwards(stored);
    });
    if (written != ItemWrite::Queued)
        QueuedItemChanges::endDeleting(uids);
    return written;
}

ActionModel::ItemWrite ActionModel::writeManyItems(const std::function<bool(const QSqlDatabase &)> &work,
                                                   const std::function<void(bool written)> &afterwards,
                                                   const std::function<bool()> &trashOnly)
{
    if (!mayWriteLater())
        return work(m_db) ? ItemWrite::Stored : ItemWrite::Refused;
    postItems({}, false, work, afterwards, trashOnly);
    return ItemWrite::Queued;
}

void ActionModel::postItems(const QStringList &uids, bool rowsTakenOut,
                            const std::function<bool(const QSqlDatabase &)> &work,
                            const std::function<void(bool written)> &afterwards,
                            const std::function<bool()> &trashOnly)
{
    const QStringList told = uids.size() > kToldItems ? QStringList() : uids;
    // Without names the lists cannot tell which rows went: they read anew.
    const QueuedItemChanges::Shown shown = rowsTakenOut && !told.isEmpty() ? QueuedItemChanges::Shown::RowsTakenOut
                                                                           : QueuedItemChanges::Shown::Nothing;
    QueuedItemChanges::posted();
    WindowWriteQueue::post(m_db, told.isEmpty() ? QString() : told.last(),
                           [work](QSqlDatabase &db) { return work(db); }, QueuedItemChanges::notifier(),
                           [told, shown, afterwards, trashOnly](bool written) {
                               if (afterwards)
                                   afterwards(written);
                               const bool onlyTrash = written && told.isEmpty() && trashOnly && trashOnly();
                               QueuedItemChanges::finished(told, onlyTrash ? QueuedItemChanges::Shown::TrashOnly : shown,
                                                           written);
                           });
}

bool ActionModel::writeWouldWait() const
{
    return WindowWriteQueue::wouldWait(m_db);
}

bool ActionModel::runOrKeep(const QString &uid, const Write &write, bool mayGoAlone)
{
    if (!m_keptUnit) {
        if (!mayGoAlone || !writeWouldWait())
            return write(m_db);
        // Whether the list still shows the item is read again once it is in.
        postItemUnit({ uid }, { write }, QueuedItemChanges::Shown::Nothing);
        return true;
    }
    if (!m_keptUnit->uids.contains(uid))
        m_keptUnit->uids << uid;
    m_keptUnit->writes << write;
    return true;
}

void ActionModel::postItemUnit(const QStringList &uids, const QList<Write> &writes, QueuedItemChanges::Shown shown)
{
    QueuedItemChanges::posted();
    const QPointer<ActionModel> self(this);
    WindowWriteQueue::post(
        m_db, uids.last(),
        [writes](QSqlDatabase &db) {
            DbTransaction whole(db);
            if (!whole.isActive())
                return false;
            for (const Write &write : writes) {
                if (!write(db))
                    return false;
            }
            return whole.commit();
        },
        QueuedItemChanges::notifier(),
        [self, uids, shown](bool written) {
            // The painter may have read the links before they were stored.
            // The row shows what was written: the queue's word of the write
            // (which names the last uid) needs no reading of it.
            if (self) {
                self->m_selfWritten.insert(uids.last());
                for (const QString &uid : uids) {
                    self->m_paintCache.forget(uid);
                    const QModelIndex row = self->indexForUID(uid);
                    if (row.isValid())
                        self->notifyRowChanged(row);
                }
            }
            QueuedItemChanges::finished(uids, shown, written);
        });
}

bool ActionModel::addAtOnce(const std::function<bool()> &work, bool large)
{
    // Inside a unit left to the queue, the work is part of it.
    if (m_keptUnit)
        return work();
    if (!writeWouldWait() && !(large && mayWriteLater()))
        return changeAtOnce(work);
    m_keptUnit = std::make_unique<KeptUnit>();
    const bool done = runWatched(work);
    const std::unique_ptr<KeptUnit> unit = std::move(m_keptUnit);
    if (done && !unit->writes.isEmpty())
        postItemUnit(unit->uids, unit->writes, QueuedItemChanges::Shown::RowsShowIt);
    return done;
}
