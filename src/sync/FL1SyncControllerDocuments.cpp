/*
 * Builds the documents that a sync partner receives: rows changed since its last sync, deletions
 * and, if wanted, a list of attachments. One writer is passed through helpers that each open an
 * element, stream a query's rows into it and close it again. Attachments with stored data are left
 * out of the change document; their uids are listed apart, and each is then fetched as a document
 * of its own. The first failed query or a stop request ends the reading, and the caller gets an
 * error instead of a partial text.
 */
#include "FL1SyncController.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "Logging.h"
#include "SyncDocumentWriter.h"
#include "SyncTables.h"

#include <QSqlError>
#include <QSqlQuery>

// Table names in these statements come from SyncTables only; keys, uids
// and times are bound.

namespace {

// The uids of the attachments whose data travels apart, one by one.
const QString kAttachmentsWithData =
    QStringLiteral("select uid from tlattachments where attachment is not null order by id");

} // namespace

SyncChangeDocument FL1SyncController::getChangesForSyncPartner(const QString &partnerKey,
                                                               bool withAttachmentList) const
{
    // Taken before anything is read: whatever is logged from now on is newer
    // than the moment that the partner's sync record will carry.
    return changeDocument(partnerKey, withAttachmentList, Clock::nowUtc(), nullptr);
}

// The start moment is only passed through to the result and selects nothing here. Callers must
// take it before the call: a row logged during the reading is then at or after that moment and is
// picked up next time, perhaps twice but not lost.
SyncChangeDocument FL1SyncController::changeDocument(const QString &partnerKey, bool withAttachmentList,
                                                     const QDateTime &startedAt, const std::atomic<bool> *stop) const
{
    SyncChangeDocument out;
    const QDateTime lastSync = getLastSyncDateForSyncPartner(partnerKey);
    // An invalid moment selects every row. Only the updates use it; deletions go by the real last
    // sync even when the policy wants all rows.
    const QDateTime changedSince = m_policy.selectsEveryRow(partnerKey) ? QDateTime() : lastSync;
    qCDebug(lcSync) << "changes for" << partnerKey << "since"
                    << (changedSince.isValid() ? BWHelper::dateTimeToStoredString(changedSince)
                                               : QStringLiteral("the start"));

    SyncDocumentWriter writer(m_policy, m_policy.writesDeclaration());
    writer.stopWhen(stop);
    QString error;
    bool ok = true;
    writer.beginElement(QStringLiteral("INSERT_UPDATE"));
    for (const QString &table : SyncTables::names()) {
        // Attachments with file data travel one by one, apart.
        const RowFilter filter =
            table == SyncTables::attachmentTable() ? RowFilter::WebLinksOnly : RowFilter::EveryRow;
        // Once a table fails or the stop is seen, ok stays false and the remaining tables are
        // skipped without a query. The loop runs on to its end, so the enclosing element is still
        // closed properly.
        ok = ok && !writer.stopped() && getUpdatesOnTableForSyncPartner(writer, table, changedSince, filter, &error);
    }
    writer.endElement();
    const int changed = writer.recordsWritten();
    writer.beginElement(QStringLiteral("DELETE"));
    for (const QString &table : SyncTables::names())
        ok = ok && !writer.stopped() && getDeletesOnTableForSyncPartner(writer, table, lastSync, &error);
    writer.endElement();
    // The writer's count runs through the whole document, so the difference gives the deletions:
    // 12 after the updates and 15 now means 3. It must be taken before the attachment list adds
    // its own records.
    const int deleted = writer.recordsWritten() - changed;
    if (m_policy.alwaysListsAttachments() || withAttachmentList) {
        writer.beginElement(QStringLiteral("ATTACHMENT_LIST"));
        ok = ok && !writer.stopped() && getLocalAttachmentList(writer, &error);
        writer.endElement();
    }
    // Read once, so that the error text and the log level below agree even if the flag is set
    // meanwhile.
    const bool stopped = writer.stopped();
    const QByteArray text = writer.finish();
    // A partial document would be recorded as a complete sync and the rows
    // left out would never reach the partner: nothing is sent instead.
    if (!ok || text.isEmpty()) {
        // The stop comes first because it also leaves ok false, but with no query error to report.
        out.error = stopped ? QStringLiteral("the sync document was no longer wanted")
            : !ok           ? error
                            : QStringLiteral("the sync document could not be written");
        if (stopped)
            qCDebug(lcSync) << "no change document for" << partnerKey << ":" << out.error;
        else
            qCWarning(lcSync) << "no change document for" << partnerKey << ":" << out.error;
        return out;
    }
    out.text = text;
    out.syncStartedAt = startedAt;
    qCDebug(lcSync) << "change document for" << partnerKey << ":" << changed << "rows," << deleted
                    << "deletions," << text.size() << "bytes";
    return out;
}

// An unknown uid is no failure: the query succeeds without rows and the two elements are still
// written. A failed query gives an empty array instead.
QByteArray FL1SyncController::getChangedAttachment(const QString &attachmentUid, bool withAttachmentData) const
{
    SyncDocumentWriter writer(m_policy, false);
    writer.beginElement(QStringLiteral("INSERT_UPDATE"));
    writer.beginElement(SyncTables::attachmentTable());
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QString error;
    const bool ok = run(query, QStringLiteral("select * from tlattachments where uid=? order by id"),
                        { attachmentUid }, &error);
    if (ok)
        writer.writeRowRecords(query, withAttachmentData);
    writer.endElement();
    writer.endElement();
    const QByteArray text = writer.finish();
    if (!ok) {
        qCWarning(lcSync) << "no attachment document for" << attachmentUid << ":" << error;
        return QByteArray();
    }
    return text;
}

// Gives the same two elements as getChangedAttachment, with no record inside and without asking
// the database.
QByteArray FL1SyncController::attachmentDocumentWithoutRow() const
{
    SyncDocumentWriter writer(m_policy, false);
    writer.beginElement(QStringLiteral("INSERT_UPDATE"));
    writer.beginElement(SyncTables::attachmentTable());
    writer.endElement();
    writer.endElement();
    return writer.finish();
}

// The partner key is used for the log alone; the list is the same for every partner. A failed
// query gives an empty list.
QStringList FL1SyncController::getAttachmentListForSyncPartner(const QString &partnerKey) const
{
    qCDebug(lcSync) << "attachment list for" << partnerKey;
    QStringList uids;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QString error;
    if (!run(query, kAttachmentsWithData, {}, &error))
        return uids;
    while (query.next()) {
        if (!query.isNull(0))
            uids << query.value(0).toString();
    }
    return uids;
}

QString FL1SyncController::getAttachmentBinary(const QString &attachmentUid) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    QString error;
    QString data;
    if (!run(query, QStringLiteral("select attachment from tlattachments where uid=? order by id"), { attachmentUid },
             &error)) {
        qCWarning(lcSync) << "attachment data not read:" << error;
        return data;
    }
    // Should several rows share the uid, each overwrites the one before, so the row with the
    // highest id counts. No row at all leaves the string null.
    while (query.next())
        data = encodeSyncValue(QString::fromUtf8(query.value(0).toByteArray()));
    return data;
}

// The element is written even if no row matches or the query fails, which keeps the writer's
// nesting balanced; the result tells the caller whether to go on.
bool FL1SyncController::getUpdatesOnTableForSyncPartner(SyncDocumentWriter &writer, const QString &table,
                                                        const QDateTime &changedSince, RowFilter filter,
                                                        QString *error) const
{
    writer.beginElement(table);
    QString statement = QStringLiteral("select tl.* from %1 tl").arg(table);
    QVariantList values;
    // The conditions are optional and independent. With a valid moment and the web link filter the
    // statement ends in "where tl.uid in (...) and tl.attachment is null order by tl.id", with the
    // table name and the moment bound in that order; with neither, there is no where clause.
    QStringList conditions;
    if (changedSince.isValid()) {
        // Every row with an insert or update logged at or after the moment,
        // once however often it changed; a row that is gone is not found.
        conditions << QStringLiteral(
            "tl.uid in (select asl.uid from tlsynclog asl where asl.tablename=? "
            "and (asl.changetype='UPDATE' or asl.changetype='INSERT') and asl.dts >= ?)");
        values << table << BWHelper::dateTimeToStoredString(changedSince);
    }
    if (filter == RowFilter::WebLinksOnly)
        conditions << QStringLiteral("tl.attachment is null");
    if (!conditions.isEmpty())
        statement += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    statement += QStringLiteral(" order by tl.id");

    QSqlQuery query(m_db);
    // Rows go to the writer one after another, so the driver need not keep those already passed.
    query.setForwardOnly(true);
    const bool ok = run(query, statement, values, error);
    if (ok)
        writer.writeRowRecords(query, true);
    writer.endElement();
    return ok;
}

bool FL1SyncController::getDeletesOnTableForSyncPartner(SyncDocumentWriter &writer, const QString &table,
                                                        const QDateTime &deletedSince, QString *error) const
{
    writer.beginElement(table);
    QString statement = QStringLiteral("select asl.uid from tlsynclog asl where asl.tablename=? "
                                       "and asl.changetype='DELETE'");
    QVariantList values { table };
    // Without a valid moment, every logged deletion of the table is sent.
    if (deletedSince.isValid()) {
        statement += QStringLiteral(" and asl.dts >= ?");
        values << BWHelper::dateTimeToStoredString(deletedSince);
    }
    // Each uid once, in the order of its first deletion.
    statement += QStringLiteral(" group by asl.uid order by min(asl.id)");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const bool ok = run(query, statement, values, error);
    if (ok)
        writer.writeUidRecords(query);
    writer.endElement();
    return ok;
}

// Uses the same statement as getAttachmentListForSyncPartner, but writes the uids into the
// document.
bool FL1SyncController::getLocalAttachmentList(SyncDocumentWriter &writer, QString *error) const
{
    writer.beginElement(QStringLiteral("ATTACHMENT_UID_LIST"));
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const bool ok = run(query, kAttachmentsWithData, {}, error);
    if (ok)
        writer.writeUidRecords(query);
    writer.endElement();
    return ok;
}

// Every query in these methods goes through here. The error pointer must not be null, and it is
// written only on failure, so a text from an earlier table is kept.
bool FL1SyncController::run(QSqlQuery &query, const QString &statement, const QVariantList &values,
                            QString *error) const
{
    // Checked first to give a clear text of its own instead of whatever the driver reports for a
    // closed connection.
    if (!m_db.isOpen()) {
        *error = QStringLiteral("the database is not open");
        return false;
    }
    if (BWDBHelper::exec(query, statement, values))
        return true;
    *error = query.lastError().text();
    return false;
}
