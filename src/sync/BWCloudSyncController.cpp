#include "BWCloudSyncController.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "SyncDocumentReader.h"
#include "SyncTables.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <utility>

namespace {


const QString kConfirmTokenPath = QStringLiteral("/cloud/gettokenconfirmation.php");
const QString kTableUpdatesPath = QStringLiteral("/cloud/getupdatelist.php");
const QString kPostUpdatesPath = QStringLiteral("/cloud/postupdatelist.php");

const QLatin1String kTokenConfirmed("<success>");

} // namespace

BWCloudSyncController::BWCloudSyncController(QObject *parent)
    : QObject(parent)
{
}

BWCloudSyncController::~BWCloudSyncController()
{
    dropOutstandingRequests();
}

QString BWCloudSyncController::failureReason(int code)
{
    switch (code) {
    case NotLoggedIn: return tr("User not logged in.");
    case TokenRefused: return tr("Token invalid. Logout and Login again.");
    case PullFailed: return tr("The changes could not be fetched from the cloud. Nothing was changed; please try again later.");
    case PostFailed: return tr("Your changes could not be sent to the cloud. Nothing was changed; please try again later.");
    case DatabaseFailed: return tr("The database could not be read or written during the sync.");
    case AccountIncomplete: return tr("The cloud account is incomplete. Logout and Login again.");
    case AttachmentsIncomplete: return tr("Some attachments were not exchanged; they will be at the next sync.");
    case ServiceAddressRefused: {
        const QString why = CloudEndpoint::refusal();
        return why.isEmpty() ? tr("The cloud service address in the settings is refused. Nothing was sent.") : why;
    }
    default: return QString();
    }
}

void BWCloudSyncController::requestSyncWithCloud()
{
    if (_syncInProgress) {
        qCInfo(lcSync) << "cloud sync already in progress; request ignored";
        return;
    }
    _syncMode = 1;
    startSyncWithCloud();
}

void BWCloudSyncController::requestFullPushSyncWithCloud()
{
    if (_syncInProgress) {
        qCInfo(lcSync) << "cloud sync in progress; the full push follows it";
        _fullPushQueued = true;
        return;
    }
    _syncMode = 0;
    startSyncWithCloud();
}

void BWCloudSyncController::startQueuedFullPush()
{
    if (!_fullPushQueued)
        return;
    // From the event loop, once the receivers of the ended run are through.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_fullPushQueued || _syncInProgress)
                return;
            _fullPushQueued = false;
            _syncMode = 0;
            startSyncWithCloud();
        },
        Qt::QueuedConnection);
}

void BWCloudSyncController::startSyncWithCloud()
{
    // A refused address stops the run before anything is read or sent.
    if (!CloudEndpoint::refusal().isEmpty()) {
        qCWarning(lcSync) << "cloud sync: the service address is refused";
        emit cloudSyncFailed(ServiceAddressRefused);
        return;
    }
    // The account page decides "logged in" by the same test.
    _cloudToken = CloudAccount::token();
    _cloudEmail = CloudAccount::email();
    if (!CloudAccount::isLoggedIn(_cloudToken, _cloudEmail)) {
        qCInfo(lcSync) << "cloud sync: not logged in";
        emit cloudSyncFailed(NotLoggedIn);
        return;
    }
    // Checked before anything is sent: every later request needs it.
    _deviceId = CloudAccount::installationId();
    if (_deviceId.size() < CloudAccount::kShortestInstallationId) {
        qCWarning(lcSync) << "cloud sync: no installation id";
        emit cloudSyncFailed(AccountIncomplete);
        return;
    }

    dropOutstandingRequests();
    _syncInProgress = true;
    _syncProgress = 0;
    emit cloudSyncStarted();
    _syncController = std::make_unique<FL1SyncController>(SyncPolicy::cloudService());
    _syncController->setDatabase(BWDBHelper::masterDatabase());
    _sentChanges = SyncChangeDocument();
    _tableReplies.clear();
    _tableRequestsSent = 0;
    _serverSideAttachmentList.clear();
    _clientSideAttachmentList.clear();
    _attachmentsMissed = 0;
    setProgress(5);

    QNetworkAccessManager *manager =
        CloudRequest::get(this, kConfirmTokenPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } });
    connect(manager, &QNetworkAccessManager::finished, this, &BWCloudSyncController::replyOnConfirmTokenFinished);
    _tokenRequestManagers << manager;
}

void BWCloudSyncController::replyOnConfirmTokenFinished(QNetworkReply *reply)
{
    if (!takeReply(reply, _tokenRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply);
    const QString text = CloudEndpoint::answerText(answer.body);
    if (!answer.ok || !text.startsWith(kTokenConfirmed)) {
        failSyncWithCloud(TokenRefused, answer.ok ? QStringLiteral("token not confirmed") : answer.error);
        return;
    }
    setProgress(10);
    if (_syncMode == 1) {
        const QStringList tables = SyncTables::names();
        for (const QString &table : tables)
            getUpdatesForTable(table);
    } else {
        sendUpdatesFromLocalTables();
    }
}

void BWCloudSyncController::getUpdatesForTable(const QString &table)
{
    QNetworkAccessManager *manager = CloudRequest::get(this, kTableUpdatesPath,
                                                       { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() },
                                                         { QStringLiteral("TABLE"), table.toUtf8() },
                                                         { QStringLiteral("DEVICE"), _deviceId.toUtf8() } });
    connect(manager, &QNetworkAccessManager::finished, this,
            &BWCloudSyncController::replyOnGetUpdatesForTableFinished);
    _tableRequestManagers << manager;
    ++_tableRequestsSent;
}

void BWCloudSyncController::replyOnGetUpdatesForTableFinished(QNetworkReply *reply)
{
    if (!takeReply(reply, _tableRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply);
    if (!answer.ok) {
        failSyncWithCloud(PullFailed, answer.error);
        return;
    }
    // Read now, before anything is posted: a reply that is no document
    // ends the run while nothing has been sent or changed yet.
    SyncApplyResult refused;
    if (!SyncDocumentReader::check(answer.body, FL1SyncController::maxDocumentBytes(), &refused)) {
        failSyncWithCloud(PullFailed, QStringLiteral("table reply refused: %1").arg(refused.error));
        return;
    }
    _tableReplies << answer.body;
    setProgress(_syncProgress + 2);
    if (_tableReplies.size() == _tableRequestsSent) {
        setProgress(30);
        sendUpdatesFromLocalTables();
    }
}

void BWCloudSyncController::sendUpdatesFromLocalTables()
{
    const QString key = _syncMode == 1 ? partnerKey() : SyncTables::fullSyncKey();
    _sentChanges = _syncController->getChangesForSyncPartner(key, false);
    if (!_sentChanges.isValid()) {
        failSyncWithCloud(DatabaseFailed, _sentChanges.error);
        return;
    }
    setProgress(40);
    QNetworkAccessManager *manager = CloudRequest::post(
        this, kPostUpdatesPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } },
        { { QStringLiteral("xml"), _sentChanges.text }, { QStringLiteral("device"), _deviceId.toUtf8() } });
    connect(manager, &QNetworkAccessManager::finished, this,
            &BWCloudSyncController::replyOnSendUpdatesFromLocalTablesFinished);
    _postRequestManagers << manager;
}

void BWCloudSyncController::replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply *reply)
{
    if (!takeReply(reply, _postRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply);
    // Unposted changes must not be recorded as synced, and what was pulled
    // waits until our own changes are in the cloud.
    if (!answer.ok) {
        failSyncWithCloud(PostFailed, answer.error);
        return;
    }
    setProgress(50);
    applyPulledChanges();
}

void BWCloudSyncController::applyPulledChanges()
{
    if (_tableReplies.isEmpty()) {
        setProgress(60);
        settleAttachmentLists();
        return;
    }
    _applying = Applying::Table;
    applyInBackground(_tableReplies.takeFirst());
}

void BWCloudSyncController::applyInBackground(const QByteArray &document)
{
    connect(_syncController.get(), &FL1SyncController::changesApplied, this,
            &BWCloudSyncController::pulledChangesApplied, Qt::UniqueConnection);
    _syncController->applyChangesInBackground(document, partnerKey(), _sentChanges.syncStartedAt);
}

void BWCloudSyncController::pulledChangesApplied(const SyncApplyResult &result)
{
    const Applying applying = std::exchange(_applying, Applying::Nothing);
    if (!_syncInProgress || applying == Applying::Nothing)
        return;
    if (applying == Applying::Attachment) {
        if (!result.isApplied())
            qCWarning(lcSync) << "pulled attachment not applied:" << result.error;
        pullAnswered(result.isApplied());
        return;
    }
    if (!result.isApplied()) {
        failSyncWithCloud(DatabaseFailed, result.error);
        return;
    }
    applyPulledChanges();
}

void BWCloudSyncController::completeSyncWithCloud()
{
    if (_attachmentsMissed > 0) {
        failSyncWithCloud(AttachmentsIncomplete,
                          QStringLiteral("%1 attachment(s) not exchanged").arg(_attachmentsMissed));
        return;
    }
    dropOutstandingRequests();
    _syncInProgress = false;
    QSettings settings;
    settings.setValue(QStringLiteral("lastCloudSync"), BWHelper::textDateInSystemLanguage(Clock::now()));
    settings.setValue(QStringLiteral("lastCloudSyncDate"), Clock::today());
    settings.sync();
    qCInfo(lcSync) << "cloud sync completed";
    emit cloudSyncCompleted();
    startQueuedFullPush();
}

void BWCloudSyncController::failSyncWithCloud(int code, const QString &why)
{
    qCWarning(lcSync) << "cloud sync failed with code" << code << ":" << why;
    dropOutstandingRequests();
    _syncInProgress = false;
    emit cloudSyncFailed(code);
    startQueuedFullPush();
}

void BWCloudSyncController::dropOutstandingRequests()
{
    for (QList<QNetworkAccessManager *> *managers :
         { &_tokenRequestManagers, &_tableRequestManagers, &_postRequestManagers, &_pushRequestManagers,
           &_pullRequestManagers }) {
        for (QNetworkAccessManager *manager : std::as_const(*managers)) {
            // Deleting the manager aborts its replies; none reaches us.
            disconnect(manager, nullptr, this, nullptr);
            manager->deleteLater();
        }
        managers->clear();
    }
}

void BWCloudSyncController::setProgress(float progress)
{
    _syncProgress = progress;
    emit cloudSyncStatusUpdate(syncProgress());
}

bool BWCloudSyncController::takeReply(QNetworkReply *reply, QList<QNetworkAccessManager *> &managers)
{
    QNetworkAccessManager *manager = reply->manager();
    reply->deleteLater();
    if (!managers.removeOne(manager)) {
        qCDebug(lcSync) << "reply of an earlier cloud sync ignored:" << reply->url().path();
        return false;
    }
    manager->deleteLater();
    return true;
}

QString BWCloudSyncController::partnerKey() const
{
    return CloudAccount::partnerKey(_cloudEmail);
}
