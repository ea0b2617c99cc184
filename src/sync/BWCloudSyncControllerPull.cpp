#include "BWCloudSyncController.h"

#include "BackgroundJob.h"
#include "BWDBHelper.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "SpoolFolder.h"
#include "SyncDocumentReader.h"
#include "SyncTables.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryFile>

// The eight tables come in as files written while they arrive, so a run
// holds no table in memory. Before the local changes go out, each file is
// read off the GUI thread as the applier will read it; once they are out,
// the files are written as one, also off the GUI thread, and removed.

namespace {

const QString kTableUpdatesPath = QStringLiteral("/cloud/getupdatelist.php");

using Columns = QHash<QString, QSet<QString>>; // small letters, by table

// Keeps nothing: refuses what the applier would refuse the whole document
// for (a table that is not synchronised, spelt exactly; an attribute that
// is no column of its table, nor "id"); the reader holds the limits.
class PulledTableCheck : public SyncDocumentSink
{
public:
    PulledTableCheck(const Columns &columns, const std::atomic<bool> &cancelled, SyncApplyResult *result)
        : m_columns(columns)
        , m_cancelled(cancelled)
        , m_result(result)
    {
    }

    bool beginDocument(const QString &) override { return goingOn(); }

    bool beginTable(SyncIncomingSection::Kind, const QString &table) override
    {
        m_table = table;
        const auto it = m_columns.constFind(table);
        m_known = it == m_columns.constEnd() ? nullptr : &it.value();
        if (m_known)
            return goingOn();
        m_result->outcome = SyncApplyResult::ForeignContent;
        m_result->error = QStringLiteral("it names the table \"%1\", which is not synchronised").arg(table);
        return false;
    }

    bool record(const SyncIncomingRecord &record) override
    {
        for (const auto &attribute : record.attributes) {
            const QString name = attribute.first.toLower();
            if (m_known->contains(name) || name == QLatin1String("id"))
                continue;
            m_result->outcome = SyncApplyResult::ForeignContent;
            m_result->error =
                QStringLiteral("it names the column \"%1\", which the table \"%2\" lacks").arg(attribute.first, m_table);
            return false;
        }
        return goingOn();
    }

    void attachmentUid(const QString &) override { }

private:
    bool goingOn()
    {
        if (!m_cancelled.load())
            return true;
        m_result->outcome = SyncApplyResult::Cancelled;
        m_result->error = QStringLiteral("stopped");
        return false;
    }

    const Columns &m_columns;
    const std::atomic<bool> &m_cancelled;
    SyncApplyResult *m_result;
    QString m_table;
    const QSet<QString> *m_known = nullptr;
};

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
    Columns columns;
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    for (const QString &table : SyncTables::names()) {
        const QSqlRecord record = db.record(table);
        if (record.isEmpty())
            continue;
        QSet<QString> names;
        for (int i = 0; i < record.count(); ++i)
            names.insert(record.fieldName(i).toLower());
        columns.insert(table, names);
    }
    QList<QPair<QString, QString>> files; // table, path
    for (const QString &table : std::as_const(_tablesRequested))
        files.append({ table, _pulledTables.value(table)->fileName() });
    SyncReadLimits limits = SyncReadLimits::fromSettings();
    limits.maxBytes = FL1SyncController::maxDocumentBytes();

    // Nobody waits for it: the end of the run tells it to stop.
    const quint64 run = _run;
    _pullCheck = BackgroundJob::start(this, [this, run, columns, files, limits](const std::atomic<bool> &cancelled)
                                                -> BackgroundJob::Outcome {
        SyncApplyResult result;
        QString refusedTable;
        for (const auto &[table, path] : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                result.outcome = SyncApplyResult::DatabaseFailure;
                result.error = file.errorString();
                refusedTable = table;
                break;
            }
            // One table in memory at a time.
            const QByteArray document = file.readAll();
            PulledTableCheck check(columns, cancelled, &result);
            if (!SyncDocumentReader::read(document, limits, &check, &result)) {
                refusedTable = table;
                break;
            }
        }
        return [this, run, result, refusedTable] { pulledTablesChecked(run, result, refusedTable); };
    });
}

void BWCloudSyncController::pulledTablesChecked(quint64 run, const SyncApplyResult &result, const QString &table)
{
    if (run != _run || !_syncInProgress || !_pullCheck)
        return;
    _pullCheck.reset();
    if (result.outcome == SyncApplyResult::DatabaseFailure) {
        // The file went missing under us: nothing the service did.
        failSyncWithCloud(PullFailed,
                          tr("The changes fetched from the cloud could not be read back from their file (%1).")
                              .arg(result.error),
                          QStringLiteral("pulled %1 not read back").arg(table));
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
