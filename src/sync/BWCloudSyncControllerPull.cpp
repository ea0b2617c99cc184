#include "BWCloudSyncController.h"

#include "BackgroundJob.h"
#include "BWDBHelper.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "BackgroundJob.h"
#include "SqliteConnection.h"
#include "SpoolFolder.h"
#include "SyncTables.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

// The eight tables come in as files written while they arrive, so a run
// holds no table in memory. Before the local changes go out, the files are
// put through the engine's own checking pass off the GUI thread, so that
// whatever the apply would refuse them for (a loop, a value too wide for
// its column) stops the run before anything is sent; once the changes are
// out, the files are written as one, also off the GUI thread, and removed.

namespace {

const QString kTableUpdatesPath = QStringLiteral("/cloud/getupdatelist.php");

} // namespace

void BWCloudSyncController::getUpdatesForTable(const QString &table)
{
    if (!serviceUnchanged())
        return;
    QNetworkAccessManager *manager = CloudRequest::get(this, kTableUpdatesPath,
                                                       { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() },
                                                         { QStringLiteral("TABLE"), table.toUtf8() },
                                                         { QStringLiteral("DEVICE"), _deviceId.toUtf8() } },
                                                       CloudRequest::Expect::Document, CloudEndpoint::Deadline::Data);
    manager->setObjectName(table);
    connect(manager, &QNetworkAccessManager::finished, this,
            &BWCloudSyncController::replyOnGetUpdatesForTableFinished);
    _tableRequestManagers << manager;
    _tablesRequested << table;
}

void BWCloudSyncController::replyOnGetUpdatesForTableFinished(QNetworkReply *reply)
{
    const QString table = reply->manager()->objectName();
    if (!takeReply(reply, _tableRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply, this);
    if (!answer.ok) {
        failOnAnswer(answer, PullFailed);
        return;
    }
    delete _pulledTables.value(table);
    _pulledTables.insert(table, answer.file);
    if (!reportProgress(_syncProgress + 2))
        return;
    if (_pulledTables.size() == _tablesRequested.size() && reportProgress(30))
        checkPulledTables();
}

void BWCloudSyncController::checkPulledTables()
{
    QList<SyncDocumentSource> documents;
    for (const QString &table : std::as_const(_tablesRequested))
        documents << SyncDocumentSource::fromFile(_pulledTables.value(table)->fileName());
    const quint64 run = _run;
    const QSqlDatabase db = _syncController->database();
    if (!SqliteConnection::reachableFromElsewhere(db)) {
        // A database only this connection reaches is checked here.
        int refused = -1;
        const SyncApplyResult result = _syncController->checkDocumentsFromSyncPartner(documents, nullptr, &refused);
        const QString table = _tablesRequested.value(refused);
        QMetaObject::invokeMethod(
            this, [this, run, result, table] { pulledTablesChecked(run, result, table); }, Qt::QueuedConnection);
        return;
    }
    const FL1SyncController::DatabaseSettings database = FL1SyncController::DatabaseSettings::of(db);
    const SyncPolicy policy = _syncController->policy();
    const QStringList tables = _tablesRequested;
    // Nobody waits for it: the end of the run tells it to stop.
    _pullCheck = BackgroundJob::start(BackgroundPools::SyncWork, this, [this, run, database, policy, documents, tables](
                                                const std::atomic<bool> &cancelled) -> BackgroundJob::Outcome {
        int refused = -1;
        const SyncApplyResult result =
            FL1SyncController::checkDocumentsOn(database, policy, documents, &cancelled, &refused);
        const QString table = tables.value(refused);
        return [this, run, result, table] { pulledTablesChecked(run, result, table); };
    });
}

void BWCloudSyncController::pulledTablesChecked(quint64 run, const SyncApplyResult &result, const QString &table)
{
    if (run != _run || !_syncInProgress)
        return;
    _pullCheck.reset();
    if (result.outcome == SyncApplyResult::DatabaseFailure) {
        // A file that went missing under us, or a database that could not
        // be read: nothing the service did.
        failSyncWithCloud(DatabaseFailed,
                          tr("The changes fetched from the cloud could not be checked (%1).").arg(result.error),
                          QStringLiteral("pulled %1 not checked").arg(table));
        return;
    }
    if (!result.isApplied()) {
        failSyncWithCloud(PullRefused, refusal(table, result.error), QStringLiteral("pulled %1 refused").arg(table));
        return;
    }
    sendUpdatesFromLocalTables();
}

void BWCloudSyncController::applyPulledChanges()
{
    if (_pulledTables.isEmpty()) {
        if (reportProgress(60))
            settleAttachmentLists();
        return;
    }
    // In the order they were asked for: contexts and projects before the
    // items that name them.
    QList<SyncDocumentSource> documents;
    for (const QString &table : std::as_const(_tablesRequested))
        documents << SyncDocumentSource::fromFile(_pulledTables.value(table)->fileName());
    _applying = Applying::Tables;
    applyInBackground(documents);
}

void BWCloudSyncController::applyInBackground(const QList<SyncDocumentSource> &documents)
{
    if (!_syncInProgress)
        return;
    _syncController->applyDocumentsInBackground(documents, partnerKey(), _sentChanges.syncStartedAt);
}

void BWCloudSyncController::pulledChangesApplied(const SyncApplyResult &result)
{
    const Applying applying = std::exchange(_applying, Applying::Nothing);
    if (!_syncInProgress || applying == Applying::Nothing)
        return;
    if (applying == Applying::Attachment) {
        SpoolFolder::discard(std::exchange(_pulledAttachment, nullptr));
        if (result.isApplied())
            _wroteLocalChanges = true;
        else
            qCWarning(lcSync) << "pulled attachment not applied:" << result.error;
        pullAnswered(result.isApplied());
        return;
    }
    removePulledFiles();
    if (result.outcome == SyncApplyResult::DatabaseFailure || result.outcome == SyncApplyResult::Cancelled) {
        failSyncWithCloud(DatabaseFailed, QString(), result.error);
        return;
    }
    if (!result.isApplied()) {
        failSyncWithCloud(PullRefused, refusal(QString(), result.error), QStringLiteral("pulled tables refused"));
        return;
    }
    _wroteLocalChanges = true;
    if (reportProgress(60))
        settleAttachmentLists();
}

QString BWCloudSyncController::refusal(const QString &table, QString why)
{
    // The run says once what was changed.
    why.remove(QLatin1String(" Nothing of it was applied."));
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    if (table.isEmpty())
        return tr("The cloud service sent data this program cannot take: %1.").arg(why);
    return tr("The cloud service sent data this program cannot take (its reply for \"%1\"): %2.").arg(table, why);
}

void BWCloudSyncController::stopPullCheck()
{
    if (_pullCheck)
        std::exchange(_pullCheck, nullptr)->cancel();
}

// Spooled files: each is closed and removed on the thread pool (closing
// and freeing a few gigabytes keeps the file system busy for a second).
void BWCloudSyncController::removePulledFiles()
{
    for (QTemporaryFile *file : std::exchange(_pulledTables, {}))
        SpoolFolder::discard(file);
    SpoolFolder::discard(std::exchange(_pulledAttachment, nullptr));
}
