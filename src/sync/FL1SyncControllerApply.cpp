#include "FL1SyncController.h"

#include "Logging.h"
#include "SyncApplyTransaction.h"
#include "SyncDocumentApplier.h"
#include "SyncDocumentReader.h"

#include <QFile>
#include <QSqlError>

SyncApplyResult FL1SyncController::applyChangesFromSyncPartner(const QByteArray &document, const QString &partnerKey,
                                                               const QDateTime &syncStartedAt)
{
    SyncApplyResult result;
    const SyncReadLimits limits = SyncReadLimits::fromSettings();
    bool ok;
    {
        SyncApplyTransaction transaction(m_db);
        if (!transaction.isActive()) {
            result.outcome = SyncApplyResult::DatabaseFailure;
            result.error = QStringLiteral("The sync document could not be applied: %1").arg(m_db.lastError().text());
            return result;
        }
        // Records are written as they are read; a document refused on the
        // way is rolled back whole, so nothing of it is ever kept.
        SyncDocumentApplier applier(m_db, m_policy, transaction, &result);
        ok = SyncDocumentReader::read(document, limits, &applier, &result);
        // Without the moment our own document was built, the partner has
        // not seen our changes: its sync record stays as it is.
        if (ok && syncStartedAt.isValid()) {
            ok = setLastSyncForSyncPartner(partnerKey, syncStartedAt);
            result.syncRecorded = ok;
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        SyncApplyResult refused;
        refused.outcome = result.isApplied() ? SyncApplyResult::DatabaseFailure : result.outcome;
        refused.error = result.isApplied() || result.outcome == SyncApplyResult::DatabaseFailure
            ? QStringLiteral("The database failed while the sync document was applied; nothing was kept.")
            : result.error;
        if (refused.outcome == SyncApplyResult::DatabaseFailure)
            qCWarning(lcSync) << "sync document from" << partnerKey << "rolled back:" << m_db.lastError().text();
        return refused;
    }
    if (m_policy.isCloudService())
        m_serverSideAttachmentList << result.attachmentUids;
    qCDebug(lcSync) << "sync document from" << partnerKey << "applied:" << result.updated << "updated,"
                    << result.inserted << "inserted," << result.deleted << "deleted," << result.refused << "refused,"
                    << result.failed << "failed";
    return result;
}

SyncApplyResult FL1SyncController::applyDocumentsFromSyncPartner(const QList<SyncDocumentSource> &documents,
                                                                 const QString &partnerKey,
                                                                 const QDateTime &syncStartedAt)
{
    // Interim: one document after the other; only the last records the sync.
    SyncApplyResult total;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        QByteArray bytes = documents.at(i).bytes;
        if (documents.at(i).isFile()) {
            QFile file(documents.at(i).filePath);
            if (!file.open(QIODevice::ReadOnly)) {
                total.outcome = SyncApplyResult::DatabaseFailure;
                total.error = QStringLiteral("A received document could not be read: %1").arg(file.errorString());
                return total;
            }
            bytes = file.readAll();
        }
        const bool last = i + 1 == documents.size();
        const SyncApplyResult one = applyChangesFromSyncPartner(bytes, partnerKey, last ? syncStartedAt : QDateTime());
        if (!one.isApplied())
            return one;
        total.updated += one.updated;
        total.inserted += one.inserted;
        total.deleted += one.deleted;
        total.refused += one.refused;
        total.failed += one.failed;
        total.attachmentUids << one.attachmentUids;
        total.syncRecorded = one.syncRecorded;
    }
    if (documents.isEmpty() && syncStartedAt.isValid())
        total.syncRecorded = setLastSyncForSyncPartner(partnerKey, syncStartedAt);
    return total;
}

QStringList FL1SyncController::postProcessGetAttachmentList() const
{
    return m_serverSideAttachmentList;
}

QString FL1SyncController::decodeSyncValue(const QString &value)
{
    // Characters outside the alphabet are passed over; the text ends at the
    // first zero byte.
    QByteArray bytes = QByteArray::fromBase64(value.toLatin1());
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

qint64 FL1SyncController::maxDocumentBytes()
{
    return SyncReadLimits::fromSettings().maxBytes;
}
