#include "ActionModel.h"

#include "ActionTreeItem.h"
#include "BWDBHelper.h"
#include "BackgroundJob.h"
#include "ClonedConnection.h"
#include "ConnectionSettings.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "WindowWriteQueue.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <memory>
#include <utility>

// Whole notes: a list holds only the beginning of a long note, and whoever
// needs all of it reads it here.

namespace {

QString readNote(const QSqlDatabase &db, const QString &uid, bool *ok)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    *ok = BWDBHelper::exec(query, QStringLiteral("select comment from tlitems where uid=?"), { uid })
        && query.next();
    return *ok ? query.value(0).toString() : QString();
}

bool storeNote(const QSqlDatabase &db, const QString &uid, const QString &note)
{
    return BWDBHelper::runWithSyncLog(db, QStringLiteral("update tlitems set comment = ? where uid=?"), { note, uid },
                                      QStringLiteral("UPDATE"), QStringLiteral("tlitems"), uid,
                                      BWDBHelper::SyncLogRule::RowRequired);
}

} // namespace

QString ActionModel::wholeNote(const QString &uid, bool *ok) const
{
    bool read = false;
    const QString note = readNote(m_db, uid, &read);
    if (ok)
        *ok = read;
    return note;
}

QString ActionModel::wholeNote(const QModelIndex &index, bool *ok) const
{
    if (ok)
        *ok = true;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QString();
    const ActionTreeItem *item = itemForIndex(index);
    if (!item->noteIsShortened())
        return item->data(ItemColumn::Comment).toString();
    return wholeNote(item->data(ItemColumn::Uid).toString(), ok);
}

void ActionModel::readWholeNote(QObject *receiver, const QString &uid, const NoteReceiver &done) const
{
    // A database in memory is reached by this connection alone.
    if (!SqliteConnection::reachableFromElsewhere(m_db)) {
        bool ok = false;
        const QString note = readNote(m_db, uid, &ok);
        QMetaObject::invokeMethod(receiver, [done, ok, note] { done(ok, note); }, Qt::QueuedConnection);
        return;
    }
    // Once the changes asked for before are written, so that it has them;
    // on a connection of its own on the thread pool, so that the window's
    // later changes do not wait for a note of many MB to be read.
    const ConnectionSettings database = ConnectionSettings::of(m_db);
    WindowWriteQueue::afterQueuedWrites(receiver, [receiver, database, uid, done] {
        BackgroundJob::start(BackgroundPools::LongTexts, receiver,
                             [database, uid, done](const std::atomic<bool> &) -> BackgroundJob::Outcome {
            bool ok = false;
            QString note;
            {
                ClonedConnection connection(database, QStringLiteral("NOTE"));
                if (connection.isOpen())
                    note = readNote(connection.database(), uid, &ok);
                else
                    qCWarning(lcModels) << "a note cannot be read:" << connection.error();
            }
            return [done, ok, note] { done(ok, note); };
        });
    });
}

void ActionModel::writeWholeNote(const QString &uid, const QString &note, const NoteWritten &done)
{
    if (!SqliteConnection::reachableFromElsewhere(m_db)) {
        HeldNote held;
        held.text = ActionTreeItem::heldNote(note, &held.size);
        done(storeNote(m_db, uid, note), held);
        return;
    }
    // In the window's queue, after every change asked for before it and
    // before any asked for later. The application hears of it: whoever
    // waits for done hears of it even when a reload has replaced this list
    // meanwhile.
    const auto held = std::make_shared<HeldNote>();
    WindowWriteQueue::run(
        m_db,
        [uid, note, held](QSqlDatabase &db) {
            held->text = ActionTreeItem::heldNote(note, &held->size);
            return storeNote(db, uid, note);
        },
        QCoreApplication::instance(), [held, done](bool stored) { done(stored, *held); });
}

void ActionModel::takeStoredNote(const QString &uid, const HeldNote &held)
{
    const QModelIndex row = indexForUID(uid);
    if (!row.isValid())
        return;
    const QModelIndex cell = row.siblingAtColumn(ItemColumn::Comment);
    itemForIndex(cell)->setHeldNote(held.text, held.size);
    emit dataChanged(cell, cell);
    notifyRowChanged(cell);
    emitLayoutChange();
}
