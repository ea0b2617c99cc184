#include "FL1SyncController.h"

#include "Logging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace {

bool reachableFromElsewhere(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || db.connectionName().isEmpty())
        return false;
    if (db.driverName() != QLatin1String("QSQLITE"))
        return true;
    const QString name = db.databaseName();
    return !name.isEmpty() && name != QLatin1String(":memory:") && !name.contains(QLatin1String("mode=memory"))
        && !name.startsWith(QLatin1String("file::memory:"));
}

SyncApplyResult applyOnOwnConnection(const QString &source, const SyncPolicy &policy,
                                     const QList<SyncDocumentSource> &documents, const QString &partnerKey,
                                     const QDateTime &syncStartedAt)
{
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("SYNC-APPLY-%1").arg(++serial);
    SyncApplyResult result;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
        if (!db.open()) {
            result.outcome = SyncApplyResult::DatabaseFailure;
            result.error = QStringLiteral("The sync document could not be applied: %1").arg(db.lastError().text());
        } else {
            if (db.driverName() == QLatin1String("QSQLITE")) {
                // The written pages stay in memory until the commit, so the
                // window's connection can read on until then.
                QSqlQuery pragma(db);
                pragma.exec(QStringLiteral("pragma cache_size=-65536"));
            }
            FL1SyncController engine(policy);
            engine.setDatabase(db);
            result = engine.applyDocumentsFromSyncPartner(documents, partnerKey, syncStartedAt);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

void FL1SyncController::applyChangesInBackground(const QByteArray &document, const QString &partnerKey,
                                                 const QDateTime &syncStartedAt)
{
    applyDocumentsInBackground({ SyncDocumentSource::fromBytes(document) }, partnerKey, syncStartedAt);
}

void FL1SyncController::cancelBackgroundApply()
{
    // Interim: a running apply goes on to its end.
}

void FL1SyncController::applyDocumentsInBackground(const QList<SyncDocumentSource> &documents,
                                                   const QString &partnerKey, const QDateTime &syncStartedAt)
{
    if (m_worker) {
        qCDebug(lcSync) << "a received document waits for the one before it";
        m_worker->wait();
    }
    if (!reachableFromElsewhere(m_db)) {
        const SyncApplyResult result = applyDocumentsFromSyncPartner(documents, partnerKey, syncStartedAt);
        QMetaObject::invokeMethod(this, [this, result] { Q_EMIT changesApplied(result); }, Qt::QueuedConnection);
        return;
    }
    const QString source = m_db.connectionName();
    const SyncPolicy policy = m_policy;
    m_worker.reset(QThread::create([this, source, policy, documents, partnerKey, syncStartedAt] {
        const SyncApplyResult result = applyOnOwnConnection(source, policy, documents, partnerKey, syncStartedAt);
        QThread *self = QThread::currentThread();
        QMetaObject::invokeMethod(this, [this, self, result] { deliverBackgroundResult(self, result); },
                                  Qt::QueuedConnection);
    }));
    m_worker->start();
}

void FL1SyncController::deliverBackgroundResult(QThread *worker, const SyncApplyResult &result)
{
    if (m_worker.get() == worker) {
        m_worker->wait();
        m_worker.reset();
    }
    if (result.isApplied() && m_policy.isCloudService())
        m_serverSideAttachmentList << result.attachmentUids;
    Q_EMIT changesApplied(result);
}
