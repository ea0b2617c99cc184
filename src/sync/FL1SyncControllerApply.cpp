#include "FL1SyncController.h"

#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncApplyTransaction.h"
#include "SyncDocumentApplier.h"
#include "SyncDocumentReader.h"

#include <QFile>

#include <optional>

namespace {

// A document's bytes: in memory, or a private file mapped while it is read
// (its pages come and go as the reader passes).
class DocumentBytes
{
public:
    bool open(const SyncDocumentSource &source, qint64 maxBytes, SyncApplyResult *result)
    {
        if (!source.isFile()) {
            m_bytes = source.bytes;
            return true;
        }
        m_file.setFileName(source.filePath);
        if (!m_file.open(QIODevice::ReadOnly)) {
            result->outcome = SyncApplyResult::DatabaseFailure;
            result->error = QStringLiteral("A received document could not be read: %1").arg(m_file.errorString());
            return false;
        }
        if (m_file.size() > maxBytes) {
            qCWarning(lcSync) << "sync document of" << m_file.size() << "bytes refused; the limit is" << maxBytes;
            result->outcome = SyncApplyResult::TooLarge;
            result->error = QStringLiteral("The sync document is larger than %1 bytes.").arg(maxBytes);
            return false;
        }
        if (m_file.size() == 0)
            return true;
        const uchar *mapped = m_file.map(0, m_file.size());
        if (mapped) {
            m_bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(m_file.size()));
        } else {
            m_bytes = m_file.readAll();
        }
        return true;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_bytes;
};

// Reads each document into the sink; false with the outcome set.
bool readAll(const QList<SyncDocumentSource> &documents, const SyncReadLimits &limits, SyncDocumentSink *sink,
             SyncApplyResult *result)
{
    for (const SyncDocumentSource &source : documents) {
        DocumentBytes document;
        if (!document.open(source, limits.maxBytes, result)
            || !SyncDocumentReader::read(document.bytes(), limits, sink, result))
            return false;
    }
    return true;
}

SyncApplyResult refusal(SyncApplyResult::Outcome outcome, const QString &error)
{
    SyncApplyResult refused;
    refused.outcome = outcome;
    refused.error = error;
    return refused;
}

} // namespace

SyncApplyResult FL1SyncController::applyChangesFromSyncPartner(const QByteArray &document, const QString &partnerKey,
                                                               const QDateTime &syncStartedAt)
{
    return applyDocumentsFromSyncPartner({ SyncDocumentSource::fromBytes(document) }, partnerKey, syncStartedAt);
}

SyncApplyResult FL1SyncController::applyDocumentsFromSyncPartner(const QList<SyncDocumentSource> &documents,
                                                                 const QString &partnerKey,
                                                                 const QDateTime &syncStartedAt)
{
    const SyncApplyResult result =
        applyDocuments(documents, partnerKey, syncStartedAt, SyncReadLimits::fromSettings(), nullptr);
    if (result.isApplied() && m_policy.isCloudService())
        m_serverSideAttachmentList << result.attachmentUids;
    return result;
}

SyncApplyResult FL1SyncController::applyDocuments(const QList<SyncDocumentSource> &documents,
                                                  const QString &partnerKey, const QDateTime &syncStartedAt,
                                                  const SyncReadLimits &limits, const std::atomic<bool> *cancel)
{
    {
        // Everything the writing does but the writing, so that a refused
        // record anywhere leaves the database untouched.
        SyncApplyResult checked;
        SyncDocumentApplier checker(m_db, m_policy, nullptr, &checked, cancel);
        if (!readAll(documents, limits, &checker, &checked))
            return refusal(checked.outcome, checked.error);
    }

    // One write pass at a time in the process (the cloud client's, the
    // partner server's), so that a full reset can wait for it to end.
    std::optional<SyncApplyTransaction::WriterLock> lock;
    if (SqliteConnection::reachableFromElsewhere(m_db)) {
        lock.emplace(cancel);
        if (!lock->isLocked())
            return refusal(SyncApplyResult::Cancelled,
                           QStringLiteral("The sync was stopped before the received changes were written."));
    }
    SyncApplyResult result;
    SyncApplyTransaction writer(m_db, cancel);
    bool ok;
    {
        SyncDocumentApplier applier(m_db, m_policy, &writer, &result, cancel);
        ok = readAll(documents, limits, &applier, &result);
    }
    // Without the moment our own document was built, the partner has not
    // seen our changes: its sync record stays as it is.
    if (ok) {
        ok = writer.finish([&] {
            return !syncStartedAt.isValid() || setLastSyncForSyncPartner(partnerKey, syncStartedAt);
        });
        if (!ok) {
            result.outcome = writer.cancelled() ? SyncApplyResult::Cancelled : SyncApplyResult::DatabaseFailure;
            result.error = writer.error();
        }
    }
    if (!ok) {
        // What the committed transactions wrote stays, as after a crash:
        // undoing it could take back what the user changed meanwhile. With
        // no sync recorded, the partner sends it all again.
        writer.stop();
        qCWarning(lcSync).noquote() << "sync documents from" << partnerKey << "not applied whole:" << result.error;
        SyncApplyResult stopped = refusal(result.outcome, result.error);
        stopped.error = result.outcome == SyncApplyResult::DatabaseFailure
            ? QStringLiteral("The database failed while the received changes were written (%1). Those written "
                             "before stay; the sync was not recorded, so they all come again with the next sync.")
                  .arg(result.error)
            : QStringLiteral("The sync was stopped before the received changes were all written. Those written "
                             "before stay; the sync was not recorded, so they all come again with the next sync.");
        return stopped;
    }
    result.syncRecorded = syncStartedAt.isValid();
    qCDebug(lcSync) << "sync documents from" << partnerKey << "applied:" << result.updated << "updated,"
                    << result.inserted << "inserted," << result.deleted << "deleted," << result.refused
                    << "passed over";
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
    return SyncReadLimits::fromSettings().maxBytes;
}
