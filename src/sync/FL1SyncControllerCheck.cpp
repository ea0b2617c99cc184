#include "FL1SyncController.h"

#include "SyncDocumentApplier.h"
#include "SyncDocumentReader.h"

#include <QFile>
#include <QSqlError>

// The apply's checking pass on its own, for a caller that must know before
// it acts whether documents would be taken: the cloud client checks what it
// pulled before it posts the local changes, so that a refused pull sends
// nothing. The write pass checks again, since the database may change
// meanwhile.

namespace {

// A document's bytes: in memory, or its file mapped while it is read.
class MappedDocument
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
            result->outcome = SyncApplyResult::TooLarge;
            result->error = QStringLiteral("The sync document is larger than %1 bytes.").arg(maxBytes);
            return false;
        }
        if (m_file.size() == 0)
            return true;
        if (const uchar *mapped = m_file.map(0, m_file.size()))
            m_bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(m_file.size()));
        else
            m_bytes = m_file.readAll();
        return true;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_bytes;
};

SyncApplyResult check(const QSqlDatabase &db, const SyncPolicy &policy, const QList<SyncDocumentSource> &documents,
                      const std::atomic<bool> *cancel, int *refusedDocument)
{
    const SyncReadLimits limits = SyncReadLimits::fromSettings();
    SyncApplyResult result;
    // One checker for all of them, as the apply has: a loop may run
    // through several documents.
    SyncDocumentApplier checker(db, policy, nullptr, &result, cancel);
    for (int i = 0; i < documents.size(); ++i) {
        MappedDocument document;
        if (!document.open(documents.at(i), limits.maxBytes, &result)
            || !SyncDocumentReader::read(document.bytes(), limits, &checker, &result)) {
            if (refusedDocument)
                *refusedDocument = i;
            SyncApplyResult refused;
            refused.outcome = result.outcome;
            refused.error = result.error;
            return refused;
        }
    }
    return result;
}

} // namespace

SyncApplyResult FL1SyncController::checkDocumentsFromSyncPartner(const QList<SyncDocumentSource> &documents,
                                                                 const std::atomic<bool> *cancel,
                                                                 int *refusedDocument) const
{
    return check(m_db, m_policy, documents, cancel, refusedDocument);
}

SyncApplyResult FL1SyncController::checkDocumentsOn(const DatabaseSettings &database, const SyncPolicy &policy,
                                                    const QList<SyncDocumentSource> &documents,
                                                    const std::atomic<bool> *cancel, int *refusedDocument)
{
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("SYNC-CHECK-%1").arg(++serial);
    SyncApplyResult result;
    {
        QSqlDatabase db = database.addAs(name);
        if (db.open()) {
            result = check(db, policy, documents, cancel, refusedDocument);
        } else {
            result.outcome = SyncApplyResult::DatabaseFailure;
            result.error = QStringLiteral("The received changes could not be checked: %1").arg(db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
