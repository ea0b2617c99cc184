#include "BWCloudSyncController.h"

#include "BWDBHelper.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "SqliteConnection.h"
#include "SyncTables.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QThread>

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
    setProgress(_syncProgress + 2);
    if (_pulledTables.size() == _tablesRequested.size()) {
        setProgress(30);
        checkPulledTables();
    }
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
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    _pullCheckCancel = cancel;
    // The destructor and the end of the run stop the thread and wait for it.
    _pullCheck.reset(QThread::create([this, run, database, policy, documents, tables, cancel] {
        int refused = -1;
        const SyncApplyResult result =
            FL1SyncController::checkDocumentsOn(database, policy, documents, cancel.get(), &refused);
        const QString table = tables.value(refused);
        QMetaObject::invokeMethod(
            this, [this, run, result, table] { pulledTablesChecked(run, result, table); }, Qt::QueuedConnection);
    }));
    _pullCheck->start();
}

void BWCloudSyncController::pulledTablesChecked(quint64 run, const SyncApplyResult &result, const QString &table)
{
    if (run != _run || !_syncInProgress)
        return;
    if (_pullCheck) {
        _pullCheck->wait();
        _pullCheck.reset();
    }
    _pullCheckCancel.reset();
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
        setProgress(60);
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
    _syncController->applyDocumentsInBackground(documents, partnerKey(), _sentChanges.syncStartedAt);
}

void BWCloudSyncController::pulledChangesApplied(const SyncApplyResult &result)
{
    const Applying applying = std::exchange(_applying, Applying::Nothing);
    if (!_syncInProgress || applying == Applying::Nothing)
        return;
    if (applying == Applying::Attachment) {
        delete std::exchange(_pulledAttachment, nullptr);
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
    setProgress(60);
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
    if (_pullCheckCancel)
        _pullCheckCancel->store(true);
    _pullCheckCancel.reset();
    if (!_pullCheck)
        return;
    _pullCheck->wait();
    _pullCheck.reset();
}

void BWCloudSyncController::removePulledFiles()
{
    QList<QTemporaryFile *> files = _pulledTables.values();
    _pulledTables.clear();
    if (_pulledAttachment)
        files << std::exchange(_pulledAttachment, nullptr);
    QStringList paths;
    for (QTemporaryFile *file : std::as_const(files)) {
        file->setAutoRemove(false);
        paths << file->fileName();
        delete file;
    }
    if (paths.isEmpty())
        return;
    // Freeing a few gigabytes keeps the file system busy for a second: not
    // on the GUI thread.
    if (_fileRemoval)
        _fileRemoval->wait();
    _fileRemoval.reset(QThread::create([paths] {
        for (const QString &path : paths)
            QFile::remove(path);
    }));
    _fileRemoval->start();
}
