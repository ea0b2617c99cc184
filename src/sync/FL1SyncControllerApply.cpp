#include "FL1SyncController.h"

#include "Logging.h"
#include "SyncApplyTransaction.h"
#include "SyncDocumentApplier.h"
#include "SyncDocumentReader.h"

#include <QSettings>
#include <QSqlError>

namespace {

constexpr qint64 kDefaultMaxDocumentBytes = 256 * 1024 * 1024;

SyncApplyResult failed(const QString &error)
{
    SyncApplyResult result;
    result.outcome = SyncApplyResult::DatabaseFailure;
    result.error = error;
    return result;
}

} // namespace

SyncApplyResult FL1SyncController::applyChangesFromSyncPartner(const QByteArray &document, const QString &partnerKey,
                                                               const QDateTime &syncStartedAt)
{
    SyncApplyResult result;
    SyncIncomingDocument incoming;
    if (!SyncDocumentReader::read(document, maxDocumentBytes(), &incoming, &result))
        return result;

    const bool decode = m_policy.decodesValuesOf(incoming.version);
    bool ok;
    {
        SyncApplyTransaction transaction(m_db);
        if (!transaction.isActive())
            return failed(QStringLiteral("The sync document could not be applied: %1").arg(m_db.lastError().text()));
        SyncDocumentApplier applier(m_db, decode);
        ok = applier.apply(incoming, transaction, &result);
        // Without the moment our own document was built, the partner has
        // not seen our changes: its sync record stays as it is.
        if (ok && syncStartedAt.isValid()) {
            ok = setLastSyncForSyncPartner(partnerKey, syncStartedAt);
            result.syncRecorded = ok;
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        qCWarning(lcSync) << "sync document from" << partnerKey << "rolled back:" << m_db.lastError().text();
        return failed(QStringLiteral("The database failed while the sync document was applied; nothing was kept."));
    }
    if (m_policy.isCloudService())
        m_serverSideAttachmentList << result.attachmentUids;
    qCDebug(lcSync) << "sync document from" << partnerKey << "applied:" << result.updated << "updated,"
                    << result.inserted << "inserted," << result.deleted << "deleted," << result.refused << "refused,"
                    << result.failed << "failed";
    return result;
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
    const qint64 cap = QSettings().value(QStringLiteral("syncMaxDocumentBytes"), kDefaultMaxDocumentBytes).toLongLong();
    return cap > 0 ? cap : kDefaultMaxDocumentBytes;
}
