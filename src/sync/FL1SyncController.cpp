/*
 * Keeps each partner's sync record in tlsync, where the success column tells two kinds of row
 * apart: 'YES' rows carry the time of the last successful sync, a 'PAIRED' row notes an exchange
 * with the partner app. Reading, setting and forgetting the time touch only 'YES' rows, while the
 * exchange queries ask for both kinds under one key. Every statement runs on m_db, so setDatabase
 * has to come before them.
 */
#include "FL1SyncController.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Logging.h"
#include "SyncDocumentWriter.h"

#include <QSqlQuery>

FL1SyncController::FL1SyncController(QObject *parent)
    : FL1SyncController(SyncPolicy::cloudService(), parent)
{
}

FL1SyncController::FL1SyncController(const SyncPolicy &policy, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
{
}

void FL1SyncController::setDatabase(const QSqlDatabase &db)
{
    m_db = db;
}

QDateTime FL1SyncController::getLastSyncDateForSyncPartner(const QString &partnerKey) const
{
    // max() passes over NULLs on both backends (a descending sort would put
    // them first on PostgreSQL).
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // An aggregate without grouping returns a row even when nothing matches, so a partner that
    // never synced shows up as a NULL value, not as a missing row.
    if (!BWDBHelper::exec(query,
                          QStringLiteral("select max(lastsync) from tlsync where syncpartner=? and success='YES'"),
                          { partnerKey })
        || !query.next() || query.isNull(0))
        return QDateTime();
    const QDateTime last = BWHelper::dateTimeFromStoredString(query.value(0).toString());
    return last.isValid() ? last.toUTC() : QDateTime();
}

bool FL1SyncController::setLastSyncForSyncPartner(const QString &partnerKey, const QDateTime &syncStartedAt)
{
    const QString at = BWHelper::dateTimeToStoredString(syncStartedAt);
    // Must stop before the update, which would otherwise overwrite every good time of the partner
    // with an empty one.
    if (at.isEmpty()) {
        qCWarning(lcSync) << "no sync recorded for" << partnerKey << ": no valid start time";
        return false;
    }
    // Every successful row of the partner moves, readable or not, so one
    // garbled row cannot turn each later sync into a first sync.
    QSqlQuery query(m_db);
    if (!BWDBHelper::exec(query,
                          QStringLiteral("update tlsync set lastsync=? where syncpartner=? and success='YES'"),
                          { at, partnerKey }))
        return false;
    // Two 'YES' rows both take the new time and the work is done; with none, this is the key's
    // first recorded sync and a row is inserted.
    if (query.numRowsAffected() > 0)
        return true;
    return BWDBHelper::exec(
        query, QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
        { partnerKey, at });
}

// The 'PAIRED' note stays, so hasPartnerExchangeRecord turns false now and true again once the
// next successful sync is recorded.
bool FL1SyncController::forgetLastSyncForSyncPartner(const QString &partnerKey)
{
    QSqlQuery query(m_db);
    return BWDBHelper::exec(query, QStringLiteral("delete from tlsync where syncpartner=? and success='YES'"),
                            { partnerKey });
}

namespace {
// Stored in the database: with another text here, notes already written would no longer be found.
const QString kPartnerExchangeNote = QStringLiteral("PAIRED");
}

bool FL1SyncController::notePartnerExchange(const QString &partnerKey, const QDateTime &at)
{
    const QString when = BWHelper::dateTimeToStoredString(at);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!BWDBHelper::exec(query, QStringLiteral("select count(*) from tlsync where syncpartner=? and success=?"),
                          { partnerKey, kPartnerExchangeNote })
        || !query.next())
        return false;
    // An existing note keeps its first time; the new one is dropped.
    if (query.value(0).toInt() > 0)
        return true;
    query.finish();
    return BWDBHelper::exec(query, QStringLiteral("insert into tlsync (syncpartner, lastsync, success) values (?, ?, ?)"),
                            { partnerKey, when, kPartnerExchangeNote });
}

// Counts kinds, not rows: three 'YES' rows and one 'PAIRED' give 2, three 'YES' rows alone give 1.
bool FL1SyncController::hasPartnerExchangeRecord(const QString &partnerKey) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    return BWDBHelper::exec(query,
                            QStringLiteral("select count(distinct success) from tlsync where syncpartner=? "
                                           "and (success='YES' or success=?)"),
                            { partnerKey, kPartnerExchangeNote })
        && query.next() && query.value(0).toInt() == 2;
}

QStringList FL1SyncController::partnersWithExchangeRecord() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QStringList keys;
    // A failed query gives the same empty list as having no such partner.
    if (!BWDBHelper::exec(query,
                          QStringLiteral("select syncpartner from tlsync where success='YES' or success=? "
                                         "group by syncpartner having count(distinct success) = 2 "
                                         "order by syncpartner"),
                          { kPartnerExchangeNote }))
        return keys;
    while (query.next())
        keys << query.value(0).toString();
    return keys;
}

QString FL1SyncController::encodeSyncValue(const QString &text)
{
    return SyncDocumentWriter::encodeValue(text);
}
