#include "ActionModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "QueuedItemChanges.h"
#include "SqliteConnection.h"
#include "WindowWriteQueue.h"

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

bool ActionModel::rowsWriteLater(const QStringList &uids) const
{
    if (m_db.driverName() != QLatin1String("QSQLITE") || !SqliteConnection::reachableFromElsewhere(m_db)
        || DbTransaction::isOpenOn(m_db))
        return false;
    if (WindowWriteQueue::isBusy() || SqliteConnection::backgroundWriterOpen())
        return true;
    sqlite3 *handle = SqliteConnection::handleOf(m_db);
    for (const QString &uid : uids) {
        const QModelIndex row = indexForUID(uid);
        if (row.isValid() && writesLater(row))
            return true;
        // Not in this list (an undo brings it back): the stored sizes.
        if (row.isValid() || !handle)
            continue;
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!BWDBHelper::exec(query, QStringLiteral("select rowid from tlitems where uid=?"), { uid }))
            continue;
        while (query.next()) {
            const qint64 rowid = query.value(0).toLongLong();
            if (storedBytes(handle, "comment", rowid) >= kRowRewriteWaitBytes
                || storedBytes(handle, "name", rowid) >= kRowRewriteWaitBytes)
                return true;
        }
    }
    return false;
}

ActionModel::ItemWrite ActionModel::writeItems(const QStringList &uids, bool rowsTakenOut,
                                               const std::function<bool(const QSqlDatabase &)> &work)
{
    if (!rowsWriteLater(uids))
        return work(m_db) ? ItemWrite::Stored : ItemWrite::Refused;
    const QString told = uids.isEmpty() ? QString() : uids.last();
    QueuedItemChanges::posted();
    WindowWriteQueue::post(m_db, told, [work](QSqlDatabase &db) { return work(db); }, QueuedItemChanges::notifier(),
                           [uids, rowsTakenOut](bool written) {
                               QueuedItemChanges::finished(uids, rowsTakenOut, written);
                           });
    return ItemWrite::Queued;
}
