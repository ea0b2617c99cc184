#include "ActionModel.h"

#include "ActionTreeItem.h"
#include "BWDBHelper.h"
#include "BackgroundJob.h"
#include "ClonedConnection.h"
#include "Logging.h"
#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QSqlQuery>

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

// On a connection of its own to the database of the named one.
QString readNoteElsewhere(const QString &like, const QString &uid, bool *ok)
{
    ClonedConnection connection(like, QStringLiteral("NOTE"));
    if (!connection.isOpen()) {
        qCWarning(lcModels) << "a note cannot be read:" << connection.error();
        *ok = false;
        return QString();
    }
    return readNote(connection.database(), uid, ok);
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
    const QString connection = m_db.connectionName();
    BackgroundJob::start(receiver, [connection, uid, done](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        bool ok = false;
        const QString note = readNoteElsewhere(connection, uid, &ok);
        return [done, ok, note] { done(ok, note); };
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
    const QString connection = m_db.connectionName();
    // The application owns the job: whoever waits for done hears of it even
    // when a reload has replaced this list meanwhile.
    BackgroundJob::start(QCoreApplication::instance(),
                         [connection, uid, note, done](const std::atomic<bool> &) -> BackgroundJob::Outcome {
                             bool stored = false;
                             HeldNote held;
                             held.text = ActionTreeItem::heldNote(note, &held.size);
                             {
                                 ClonedConnection clone(connection, QStringLiteral("NOTE"));
                                 if (clone.isOpen())
                                     stored = storeNote(clone.database(), uid, note);
                                 else
                                     qCWarning(lcModels) << "a note cannot be written:" << clone.error();
                             }
                             return [stored, held, done] { done(stored, held); };
                         });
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
