/*
 * Runs a cloud sync as a chain of steps, each started by the signal or network reply that ended
 * the one before. startSyncWithCloud() first makes the checks that can refuse a run, then sends
 * the token check; its answer leads to the table requests or, for a full push, straight to
 * building the local changes, which are posted before anything pulled is applied. Receivers of the
 * progress signals may end the run from their slots, so the steps test _syncInProgress again
 * before going on. Completion, failure and a stop all call endRun() before they signal. A full
 * push that has to wait stays queued and starts from the event loop.
 */
#include "BWCloudSyncController.h"

#include "BackgroundJob.h"
#include "BWDBHelper.h"
#include "BWHelper.h"
#include "Clock.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "SyncActivity.h"
#include "SyncTables.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryFile>

#include <utility>

namespace {

const QString kConfirmTokenPath = QStringLiteral("/cloud/gettokenconfirmation.php");
const QString kPostUpdatesPath = QStringLiteral("/cloud/postupdatelist.php");

const QLatin1String kTokenConfirmed("<success>");
// How the service refuses a token in its answer (or by 401 or 403).
const QLatin1String kTokenRefused("<error=");

// What came instead of an answer to the token check, for the user.
QString notUnderstood(const CloudRequest::Answer &answer, const QString &text)
{
    const QString opening = BWCloudSyncController::tr("The cloud service's answer to the token check was not "
                                                      "understood");
    if (text.trimmed().isEmpty()) {
        if (answer.status != 200)
            return BWCloudSyncController::tr("%1: HTTP status %2 with no answer.").arg(opening).arg(answer.status);
        return BWCloudSyncController::tr("%1: it was empty.").arg(opening);
    }
    // Only the first 1024 characters are searched, which is enough to find the opening tag of a
    // page behind a comment or a declaration.
    const QString start = text.left(1024).trimmed();
    if (start.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)
        || start.contains(QLatin1String("<html"), Qt::CaseInsensitive))
        return BWCloudSyncController::tr("%1: it was a web page. A network that asks you to sign in first (in a "
                                         "hotel, say) answers so; sign in there and try again.")
            .arg(opening);
    // At most 40 characters are quoted, with unprintable ones such as line breaks turned into
    // spaces so that the message stays on one line. The ellipsis is added from the 41st character
    // on.
    QString shown = text.left(40);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char(' ');
    }
    // Both values go into one arg() call: with chained calls, a "%1" or "%2" inside the quoted
    // answer would itself be replaced.
    return BWCloudSyncController::tr("%1: it began \"%2\".")
        .arg(opening, shown.trimmed() + (text.size() > 40 ? QStringLiteral("…") : QString()));
}

} // namespace

BWCloudSyncController::BWCloudSyncController(QObject *parent)
    : QObject(parent)
{
    SyncActivity *activity = SyncActivity::notifier();
    // Any cause other than a switch is treated as a reset.
    connect(activity, &SyncActivity::stopRequested, this, [this](SyncActivity::Cause cause) {
        stopRun(cause == SyncActivity::Cause::Switch ? StopCause::Switch : StopCause::Reset);
    });
    connect(activity, &SyncActivity::resumed, this, &BWCloudSyncController::startQueuedFullPush);
}

// Quitting during a run: the window does not wait for the check, the
// apply or the files. The apply's worker and the pool end after the event
// loop, and the spool folder goes with the process.
BWCloudSyncController::~BWCloudSyncController()
{
    // Cancels the engine's background work before the engine is destroyed on the next line. No
    // signal is sent from here.
    endRun();
    _syncController.reset();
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
        // Asked for at the time of the call, so the reason fits the address now in the settings;
        // the general sentence stands in when there is no refusal to quote.
        const QString why = CloudEndpoint::refusal();
        return why.isEmpty() ? tr("The cloud service address in the settings is refused. Nothing was sent.") : why;
    }
    case ServiceUnreachable: return tr("Could not reach the cloud service. Nothing was changed; please try again later.");
    case ServiceError: return tr("The cloud service answered with an error. Nothing was changed; please try again later.");
    case AnswerNotUnderstood: return tr("The cloud service's answer was not understood. Nothing was changed.");
    case NotStored:
        return tr("What the cloud service sent could not be stored on this computer; the disk may be full. Nothing "
                  "was changed.");
    case TimedOut: return tr("The cloud service did not answer in time. Nothing was changed; please try again later.");
    case Redirected: return tr("The cloud service sent a request on to another address; nothing was sent there.");
    case OtherService:
        return tr("The cloud service address has changed since you logged in. Nothing was sent; log in to the new "
                  "service on the Cloud Sync page.");
    case PullRefused: return tr("The cloud service sent data this program cannot take. Nothing was changed.");
    case Stopped: return tr("The cloud sync was stopped before it finished; nothing of it was recorded.");
    case DatabaseSwitched:
        return tr("The push to the cloud was not made: another database was opened before it could start. "
                  "Nothing was sent.");
    default: return QString();
    }
}

QString BWCloudSyncController::failureText(int code) const
{
    // The detail belongs to the last failure only. Asked about another code, this falls back to
    // the fixed text, so one run's cause is not shown for another.
    return code == _lastFailureCode && !_lastFailureDetail.isEmpty() ? _lastFailureDetail : failureReason(code);
}

void BWCloudSyncController::requestSyncWithCloud()
{
    if (_syncInProgress) {
        qCInfo(lcSync) << "cloud sync already in progress; request ignored";
        return;
    }
    // Mode 1 pulls, posts and applies; mode 0 is the full push, which skips the pull. The mode is
    // set only when no run is in progress, since the steps of a run read it right up to its end.
    _syncMode = 1;
    startSyncWithCloud();
}

void BWCloudSyncController::requestFullPushSyncWithCloud()
{
    // Taken now and not when the push starts, because the user may open another database while the
    // push waits; startFullPush() compares the two.
    _fullPushDatabase = ConnectionSettings::of(BWDBHelper::masterDatabase());
    _fullPushOwed = true;
    _fullPushEnd.clear();
    // A run in progress keeps its own mode: the request is only noted here and starts after the
    // run has ended or the hold is lifted.
    if (_syncInProgress || SyncActivity::isHeld()) {
        qCInfo(lcSync) << "cloud sync in progress or held; the full push follows it";
        _fullPushQueued = true;
        return;
    }
    startFullPush();
}

void BWCloudSyncController::startFullPush()
{
    // Cleared before anything can fail: unfinishedFullPush() gives no text while a push is queued,
    // and the refusal below signals at once.
    _fullPushQueued = false;
    _syncMode = 0;
    const ConnectionSettings open = ConnectionSettings::of(BWDBHelper::masterDatabase());
    if (open.databaseKey() != _fullPushDatabase.databaseKey()) {
        // The cloud was emptied for the rows of the database the user had
        // open then: those of another must not take their place.
        qCWarning(lcSync) << "full push not started: another database was opened since it was asked for";
        _lastFailureCode = DatabaseSwitched;
        _lastFailureDetail = unfinishedPush(tr("The push of %1 to the cloud was not made: %2 was opened before it "
                                               "could start.")
                                                .arg(_fullPushDatabase.shownName(), open.shownName()));
        emit cloudSyncFailed(DatabaseSwitched);
        return;
    }
    startSyncWithCloud();
}

bool BWCloudSyncController::recordCloudEmptied()
{
    const QSqlDatabase db = BWDBHelper::masterDatabase();
    FL1SyncController engine(SyncPolicy::cloudService());
    engine.setDatabase(db);
    // Emptied before the attempt, so that after a refusal by the database no earlier record is
    // taken for this one.
    _owedRecordedIn.clear();
    // The address comes from the account and not from _cloudEmail, which is only set when a run
    // starts.
    if (!engine.forgetLastSyncForSyncPartner(CloudAccount::partnerKey(CloudAccount::email()))) {
        qCWarning(lcSync) << "the cloud's sync state was not dropped: the database refused";
        return false;
    }
    _owedRecordedIn = ConnectionSettings::of(db).databaseKey();
    return true;
}

QString BWCloudSyncController::unfinishedFullPush() const
{
    // A push that waits or runs may still succeed, so its earlier end is not reported meanwhile.
    return _fullPushOwed && !_fullPushQueued && !_syncInProgress ? _fullPushEnd : QString();
}

QString BWCloudSyncController::unfinishedPush(const QString &why)
{
    const QString database = _fullPushDatabase.shownName();
    // The next sync makes up for the lost push only if the database that recorded the owed rows is
    // the one the push was for. With no record, or that of another database, the user has to open
    // it and replace the cloud again.
    const QString left = !_owedRecordedIn.isEmpty() && _owedRecordedIn == _fullPushDatabase.databaseKey()
        ? tr("The cloud may hold none or only part of the items of %1; the next sync with it sends them all.")
              .arg(database)
        : tr("The cloud may hold none or only part of the items of %1: open it and choose Replace Cloud again to "
             "send them all.")
              .arg(database);
    _fullPushEnd = why + QLatin1Char(' ') + left;
    return _fullPushEnd;
}

void BWCloudSyncController::refuseRun(int code, const QString &detail)
{
    _lastFailureCode = code;
    _lastFailureDetail = detail;
    // Only a full push with rows still owed gets the longer text. A normal sync that is refused
    // left nothing half done, and there is no run to end here, since the refusals come before
    // _syncInProgress is set.
    if (_syncMode == 0 && _fullPushOwed)
        _lastFailureDetail = unfinishedPush(detail.isEmpty() ? failureReason(code) : detail);
    emit cloudSyncFailed(code);
}

void BWCloudSyncController::stopRun(StopCause cause)
{
    // Logged out, nothing may go to the cloud later either.
    if (cause == StopCause::LoggedOut && std::exchange(_fullPushQueued, false))
        unfinishedPush(tr("The push to the cloud was not made because you logged out."));
    // Tested only after the queued push was dealt with, because a push can also wait for a hold
    // while no run is in progress.
    if (!_syncInProgress)
        return;
    // An apply that was cancelled keeps what it committed: the lists are
    // read again.
    if (_applying != Applying::Nothing)
        _wroteLocalChanges = true;
    // Comes after the test of _applying, which it resets, and before the signal, so that receivers
    // already find no run in progress.
    endRun();
    _lastFailureCode = Stopped;
    // Indexed by StopCause, so the order must match that enum. QT_TR_NOOP only marks the texts for
    // translation: the log gets them as they stand, the user gets them through tr().
    const char *const why[] = { QT_TR_NOOP("because you logged out"), QT_TR_NOOP("for a reset"),
                                QT_TR_NOOP("because the database was switched") };
    const QString because = tr(why[int(cause)]);
    qCInfo(lcSync).noquote() << "cloud sync stopped" << why[int(cause)];
    if (_syncMode == 0 && _fullPushOwed) {
        _lastFailureDetail = unfinishedPush(tr("The push to the cloud was stopped %1.").arg(because));
    } else if (_syncMode == 0) {
        // Its rows were posted and recorded.
        _lastFailureDetail = tr("The push to the cloud was stopped %1 after its items were sent; the attachments "
                                "left are exchanged at the next sync.")
                                 .arg(because);
    } else if (cause == StopCause::LoggedOut) {
        _lastFailureDetail = tr("The cloud sync was stopped because you logged out: nothing more was sent, and "
                                "nothing of it was recorded.");
    } else if (cause == StopCause::Switch) {
        _lastFailureDetail = tr("The cloud sync was stopped because the database was switched: nothing of it was "
                                "recorded. The next sync runs with the database open then.");
    } else {
        _lastFailureDetail = tr("The cloud sync was stopped for a reset: nothing of it was recorded.");
    }
    // A push still queued is not started here. It waits for SyncActivity to resume, or for the end
    // of a later run.
    emit cloudSyncFailed(Stopped);
}

void BWCloudSyncController::startQueuedFullPush()
{
    if (!_fullPushQueued)
        return;
    // From the event loop, once the receivers of the ended run are through.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because a run or a hold may have begun, or a logout dropped the push,
            // before the event loop came to this call. The flag stays set when it is too early, so
            // the next end of a run or hold tries again.
            if (!_fullPushQueued || _syncInProgress || SyncActivity::isHeld())
                return;
            startFullPush();
        },
        Qt::QueuedConnection);
}

void BWCloudSyncController::startSyncWithCloud()
{
    _lastFailureCode = 0;
    _lastFailureDetail.clear();
    // The checks go from the general to the particular: a hold, the service address, the login,
    // the installation id. Each one refuses the run before a request is made, so a refused run has
    // sent nothing.
    if (SyncActivity::isHeld()) {
        qCInfo(lcSync) << "cloud sync: not started during a reset or a switch";
        refuseRun(Stopped, SyncActivity::isHeldFor(SyncActivity::Cause::Switch)
                               ? tr("The database is being switched; the cloud sync did not start. Please try again "
                                    "when the switch is done.")
                               : tr("A reset is under way; the cloud sync did not start. Please try again when it is "
                                    "done."));
        return;
    }
    // A refused address stops the run before anything is read or sent.
    if (!CloudEndpoint::refusal().isEmpty()) {
        qCWarning(lcSync) << "cloud sync: the service address is refused";
        refuseRun(ServiceAddressRefused);
        return;
    }
    // The account page decides "logged in" by the same test.
    _cloudToken = CloudAccount::token();
    // Kept for the whole run: serviceUnchanged() compares the service in force with it before
    // requests go out.
    _service = _cloudToken.isEmpty() ? QString() : CloudAccount::tokenService();
    _cloudEmail = CloudAccount::email();
    switch (CloudAccount::state(_cloudToken, _service, _cloudEmail)) {
    case CloudAccount::State::LoggedOut:
        qCInfo(lcSync) << "cloud sync: not logged in";
        refuseRun(NotLoggedIn);
        return;
    case CloudAccount::State::OtherService:
        // The token must not reach a service that did not issue it, nor the
        // database a service the user has not logged in to.
        qCWarning(lcSync) << "cloud sync: the token was issued by another service than the one in force";
        refuseRun(OtherService, tr("The cloud service address has changed since you logged in (it is now %1). "
                                   "Nothing was sent; log in to the new service on the Cloud Sync page.")
                                    .arg(CloudEndpoint::baseUrl().toString()));
        return;
    case CloudAccount::State::LoggedIn:
        break;
    }
    // Checked before anything is sent: every later request needs it.
    _deviceId = CloudAccount::installationId();
    if (_deviceId.size() < CloudAccount::kShortestInstallationId) {
        qCWarning(lcSync) << "cloud sync: no installation id";
        refuseRun(AccountIncomplete);
        return;
    }

    // Clears whatever an earlier run may have left, so that none of its requests or files are
    // mixed with those of the new one.
    endRun();
    // Numbers the run, so that reportProgress() can tell it from one that a receiver started in
    // its place.
    ++_run;
    _syncInProgress = true;
    _wroteLocalChanges = false;
    _syncProgress = 0;
    emit cloudSyncStarted();
    // A receiver of the signal may already have stopped the run; then no engine is made and
    // nothing is requested.
    if (!_syncInProgress)
        return;
    // Each run has its own engine, which replaces that of the run before. Its results come back
    // through the two signals connected below.
    _syncController = std::make_unique<FL1SyncController>(SyncPolicy::cloudService());
    _syncController->setDatabase(BWDBHelper::masterDatabase());
    connect(_syncController.get(), &FL1SyncController::changesApplied, this,
            &BWCloudSyncController::pulledChangesApplied);
    connect(_syncController.get(), &FL1SyncController::changesReady, this,
            &BWCloudSyncController::localChangesBuilt);
    _sentChanges = SyncChangeDocument();
    _tablesRequested.clear();
    _serverSideAttachmentList.clear();
    _clientSideAttachmentList.clear();
    _attachmentsMissed = 0;
    if (!reportProgress(5))
        return;

    QNetworkAccessManager *manager =
        CloudRequest::get(this, kConfirmTokenPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } },
                          CloudRequest::Expect::Answer, CloudEndpoint::Deadline::Short);
    connect(manager, &QNetworkAccessManager::finished, this, &BWCloudSyncController::replyOnConfirmTokenFinished);
    // The list marks the request as still wanted: takeReply() accepts a reply only when its
    // manager is found there.
    _tokenRequestManagers << manager;
}

void BWCloudSyncController::replyOnConfirmTokenFinished(QNetworkReply *reply)
{
    if (!takeReply(reply, _tokenRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply);
    // Only the service itself can say that the token is not valid: by its
    // answer, or by refusing the request as unauthorised. Anything else (an
    // error page, an empty answer, a network's sign-in page) says nothing
    // of the token.
    const int status = answer.failure.status();
    // A 401 or 403 refuses the token, while a 500, say, goes to failOnAnswer() and ends the run as
    // ServiceError. The first asks the user to log in again, the second to try later.
    if (answer.failure.kind() == CloudEndpointFailure::HttpError && (status == 401 || status == 403)) {
        failSyncWithCloud(TokenRefused, QString(), answer.failure.logText());
        return;
    }
    if (!answer.ok) {
        failOnAnswer(answer, ServiceError);
        return;
    }
    const QString text = CloudEndpoint::answerText(answer.body);
    if (!text.startsWith(kTokenConfirmed)) {
        // The refusal counts only with status 200. The same text under another status, or any
        // other text, ends as AnswerNotUnderstood and leaves the login out of question.
        if (answer.status == 200 && text.startsWith(kTokenRefused))
            failSyncWithCloud(TokenRefused, QString(), QStringLiteral("token refused"));
        else
            failSyncWithCloud(AnswerNotUnderstood, notUnderstood(answer, text),
                              QStringLiteral("token check: answer not understood (HTTP status %1)").arg(answer.status));
        return;
    }
    if (!reportProgress(10))
        return;
    if (_syncMode == 1) {
        const QStringList tables = SyncTables::names();
        for (const QString &table : tables) {
            // Tested for each table, so that no further one is requested once the run has ended
            // inside this loop.
            if (!_syncInProgress)
                return;
            getUpdatesForTable(table);
        }
    } else {
        sendUpdatesFromLocalTables();
    }
}

void BWCloudSyncController::sendUpdatesFromLocalTables()
{
    if (!serviceUnchanged())
        return;
    // A normal sync asks for what is owed to this account; the full push uses a key of its own
    // that covers every row. The result arrives in localChangesBuilt().
    const QString key = _syncMode == 1 ? partnerKey() : SyncTables::fullSyncKey();
    // Built off the GUI thread: a full push reads the whole database.
    _syncController->getChangesInBackground(key, false);
}

void BWCloudSyncController::localChangesBuilt(const SyncChangeDocument &document)
{
    // The event loop went on while the document was built, so the run may have ended or the
    // service address may have changed since.
    if (!serviceUnchanged())
        return;
    // Kept beyond the post, because the start time in it is what gets recorded as the last sync
    // once the service has answered.
    _sentChanges = document;
    if (!_sentChanges.isValid()) {
        failSyncWithCloud(DatabaseFailed, QString(), _sentChanges.error);
        return;
    }
    if (!reportProgress(40))
        return;
    QNetworkAccessManager *manager = CloudRequest::post(
        this, kPostUpdatesPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } },
        { { QStringLiteral("xml"), _sentChanges.text }, { QStringLiteral("device"), _deviceId.toUtf8() } },
        CloudRequest::Expect::Answer, CloudEndpoint::Deadline::Data);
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
        failOnAnswer(answer, PostFailed);
        return;
    }
    if (_syncMode == 0) {
        // The cloud holds every row now: the sync recorded is the push's,
        // so the next sync sends what changed since it began.
        _fullPushOwed = false;
        _owedRecordedIn.clear();
        // Records when the changes began to be collected, not when the answer came. If that was
        // 10:00 and the answer came at 10:03, a row edited at 10:02 is still sent by the next
        // sync. A failure here is only logged: the rows are in the cloud, and sending them again
        // is the price.
        if (!_syncController->setLastSyncForSyncPartner(partnerKey(), _sentChanges.syncStartedAt))
            qCWarning(lcSync) << "full push: its sync was not recorded; the next sync sends every row again";
    }
    // A full push takes this way too; having pulled no tables, it goes on to the attachments.
    if (reportProgress(50))
        applyPulledChanges();
}

void BWCloudSyncController::completeSyncWithCloud()
{
    if (!_syncInProgress)
        return;
    // Missed attachments are counted during the exchange and reported only here, so one failure
    // need not keep the others from being tried. Such a run ends as failed and leaves the stored
    // date of the last sync as it was.
    if (_attachmentsMissed > 0) {
        failSyncWithCloud(AttachmentsIncomplete, QString(),
                          QStringLiteral("%1 attachment(s) not exchanged").arg(_attachmentsMissed));
        return;
    }
    endRun();
    // Written before the signal, so that a receiver reading the settings finds the new date.
    QSettings settings;
    settings.setValue(QStringLiteral("lastCloudSync"), BWHelper::textDateInSystemLanguage(Clock::now()));
    settings.setValue(QStringLiteral("lastCloudSyncDate"), Clock::today());
    settings.sync();
    qCInfo(lcSync) << "cloud sync completed";
    emit cloudSyncCompleted();
    startQueuedFullPush();
}

void BWCloudSyncController::failSyncWithCloud(int code, const QString &detail, const QString &logText)
{
    // A run ends once: one that was stopped has been told already.
    if (!_syncInProgress)
        return;
    qCWarning(lcSync).noquote() << "cloud sync failed with code" << code << ":" << logText;
    // Ends the run before the texts are put together. _wroteLocalChanges and _syncMode outlive
    // this call, and the choice of text below depends on both.
    endRun();
    _lastFailureCode = code;
    _lastFailureDetail = detail;
    // What the run left behind, after the cause of a failed request. A
    // full push follows Replace Cloud's reset: the cloud was emptied for
    // it and may hold some of the items already.
    if (_syncMode == 0 && _fullPushOwed) {
        // Goes through unfinishedPush() so that the same words are kept for unfinishedFullPush(),
        // which can be asked after a later sync has replaced the last failure.
        _lastFailureDetail = unfinishedPush(detail.isEmpty() ? failureReason(code) : detail);
    } else if (_syncMode == 0 && code != AttachmentsIncomplete) {
        // Its rows were posted and recorded: only attachments are left.
        _lastFailureDetail = (detail.isEmpty() ? failureReason(code) : detail) + QLatin1Char(' ')
            + tr("The push's items were sent; the attachments left are exchanged at the next sync.");
    } else if (!detail.isEmpty() && code != OtherService) {
        // Reached only with a detail of its own; without one, failureText() falls back to the
        // fixed sentence for the code. Trying again later is not suggested after a redirect or
        // refused data.
        if (_wroteLocalChanges)
            _lastFailureDetail += QLatin1Char(' ')
                + tr("The cloud's changes were applied; the attachments left are exchanged at the next sync.");
        else if (code == Redirected || code == PullRefused)
            _lastFailureDetail += QLatin1Char(' ') + tr("Nothing was changed.");
        else
            _lastFailureDetail += QLatin1Char(' ') + tr("Nothing was changed; please try again later.");
    }
    emit cloudSyncFailed(code);
    // Follows the signal, so receivers learn of this failure before a waiting push starts and
    // clears its text.
    startQueuedFullPush();
}

void BWCloudSyncController::failOnAnswer(const CloudRequest::Answer &answer, int stepCode)
{
    const CloudEndpointFailure &failure = answer.failure;
    const QString text = failure.text();
    // A time-out, a redirect or a full disk keeps its own code in every step. Status errors depend
    // on the step: HTTP 500 becomes PullFailed for a table, PostFailed for the post and
    // ServiceError for the token check.
    switch (failure.kind()) {
    case CloudEndpointFailure::TimedOut:
        failSyncWithCloud(TimedOut, text, failure.logText());
        return;
    case CloudEndpointFailure::Redirected:
        failSyncWithCloud(Redirected, text, failure.logText());
        return;
    case CloudEndpointFailure::NotKept:
        // Nothing the service did wrong: this computer could not keep it.
        failSyncWithCloud(NotStored, text, failure.logText());
        return;
    case CloudEndpointFailure::TooLarge:
        // Too much data for a table is the cloud's data being refused. In the other steps it falls
        // through: the post fails as PostFailed, the token check as AnswerNotUnderstood.
        if (stepCode == PullFailed) {
            failSyncWithCloud(PullRefused, refusal(QString(), text), failure.logText());
            return;
        }
        Q_FALLTHROUGH();
    case CloudEndpointFailure::HttpError:
    case CloudEndpointFailure::UnexpectedStatus:
        if (stepCode == PullFailed)
            failSyncWithCloud(PullFailed, tr("The changes could not be fetched from the cloud. %1").arg(text),
                              failure.logText());
        else if (stepCode == PostFailed)
            failSyncWithCloud(PostFailed, tr("Your changes could not be sent to the cloud. %1").arg(text),
                              failure.logText());
        else if (failure.kind() == CloudEndpointFailure::HttpError)
            failSyncWithCloud(ServiceError, text, failure.logText());
        else
            failSyncWithCloud(AnswerNotUnderstood, text, failure.logText());
        return;
    // These kinds share the code after the switch. There is no default, so a compiler that checks
    // enum switches can point out a kind added later.
    case CloudEndpointFailure::None:
    case CloudEndpointFailure::NotSent:
    case CloudEndpointFailure::Unreachable:
        break;
    }
    failSyncWithCloud(ServiceUnreachable, text, failure.logText());
}

// Can be called at any time, also with no run in progress, and changes neither the failure texts
// nor _wroteLocalChanges. Callers that report an end set the texts and signal afterwards.
void BWCloudSyncController::endRun()
{
    dropOutstandingRequests();
    stopPullCheck();
    // The engine is told to cancel but not deleted, because this can run inside a slot of its own
    // signals, as when localChangesBuilt() fails the run. It goes at the next start or with the
    // controller.
    if (_syncController) {
        _syncController->cancelBackgroundChanges();
        _syncController->cancelBackgroundApply();
    }
    _applying = Applying::Nothing;
    removePulledFiles();
    _syncInProgress = false;
}

bool BWCloudSyncController::serviceUnchanged()
{
    // Every request of a run is sent after this: none once it has ended.
    if (!_syncInProgress)
        return false;
    if (CloudEndpoint::serviceInForce() == _service)
        return true;
    qCWarning(lcSync) << "cloud sync: the service address changed during the run";
    // Ends the run and tells the user, so a caller that gets false has only to return.
    failSyncWithCloud(OtherService,
                      tr("The cloud service address has changed since you logged in (it is now %1). Nothing more "
                         "was sent; log in to the new service on the Cloud Sync page.")
                          .arg(CloudEndpoint::baseUrl().toString()));
    return false;
}

void BWCloudSyncController::dropOutstandingRequests()
{
    for (QList<QNetworkAccessManager *> *managers :
         { &_tokenRequestManagers, &_tableRequestManagers, &_postRequestManagers, &_pushRequestManagers,
           &_pullRequestManagers }) {
        for (QNetworkAccessManager *manager : std::as_const(*managers)) {
            // Nothing more goes out now: a post on its way is cut off here,
            // not when the manager is deleted. None of it reaches us.
            disconnect(manager, nullptr, this, nullptr);
            // Replies are children of their manager, which is how they are found. abort() emits
            // finished at once, so the slots had to be disconnected first or they would run for a
            // request being dropped.
            const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>();
            for (QNetworkReply *reply : replies)
                reply->abort();
            manager->deleteLater();
        }
        managers->clear();
    }
}

void BWCloudSyncController::setProgress(float progress)
{
    // Stored before the signal, so that a receiver calling syncProgress() reads the value it was
    // just sent.
    _syncProgress = progress;
    emit cloudSyncStatusUpdate(syncProgress());
}

bool BWCloudSyncController::reportProgress(float progress)
{
    // The number is needed beside the flag: if a receiver stops run 7 and starts run 8,
    // _syncInProgress is true again, but 8 differs from 7 and the step of the old run goes no
    // further.
    const quint64 run = _run;
    setProgress(progress);
    return _syncInProgress && _run == run;
}

bool BWCloudSyncController::takeReply(QNetworkReply *reply, QList<QNetworkAccessManager *> &managers)
{
    QNetworkAccessManager *manager = reply->manager();
    // Released whether or not the reply is wanted. Deletion waits for the event loop, so the
    // caller can still read the reply after this returns.
    reply->deleteLater();
    if (!managers.removeOne(manager)) {
        qCDebug(lcSync) << "reply of an earlier cloud sync ignored:" << reply->url().path();
        return false;
    }
    // Each request has its own manager, which is done with once its reply is in. Taken off the
    // list, it is no longer reached by dropOutstandingRequests() and has to be released here.
    manager->deleteLater();
    return true;
}

QString BWCloudSyncController::partnerKey() const
{
    // Uses the address noted at the start of the run, so a sync is recorded for the account it
    // began with even if the settings change meanwhile.
    return CloudAccount::partnerKey(_cloudEmail);
}
