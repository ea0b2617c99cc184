/*
 * Levels the attachments of both sides at the end of a sync run. settleAttachmentLists works out
 * the two differences, then the push chain walks one list and the pull chain the other, until
 * completeSyncWithCloud. Each chain has one request out at a time: the reply handler counts the
 * answer and starts the next, so a path that neither counts nor fails the run would stall it. A
 * pulled file also has to pass through applyInBackground and pulledChangesApplied before
 * pullAnswered moves the chain on.
 */
#include "BWCloudSyncController.h"

#include "CloudRequest.h"
#include "Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

// Attachments with file data travel one at a time, apart from the table
// changes: first every one only this database holds goes up, then every
// one only the cloud holds comes down. A failed exchange is retried by
// the next run, which finds the lists still apart; a service that cannot
// be reached, does not answer in time or points elsewhere ends the run at
// once, since every further request would meet the same.

namespace {

const QString kPushPath = QStringLiteral("/cloud/postlargeupdatelist.php");
const QString kPullPath = QStringLiteral("/cloud/getattachment.php");

// Every entry of `from` that is a non-empty entry of `other` goes.
QStringList without(const QStringList &from, const QStringList &other)
{
    QStringList kept;
    for (const QString &uid : from) {
        // An empty entry is kept even when the other list has one too: {"a", "", "b"} without
        // {"a", ""} gives {"", "b"}. Duplicates in `from` are kept as well.
        if (uid.isEmpty() || !other.contains(uid))
            kept << uid;
    }
    return kept;
}

} // namespace

void BWCloudSyncController::settleAttachmentLists()
{
    const QStringList server = _syncController->postProcessGetAttachmentList();
    const QStringList client = _syncController->getAttachmentListForSyncPartner(partnerKey());
    if (!reportProgress(65))
        return;
    _clientSideAttachmentList = without(client, server);
    _serverSideAttachmentList = without(server, client);
    const int exchanges = _clientSideAttachmentList.size() + _serverSideAttachmentList.size();
    // The rest of the bar is shared evenly: with _syncProgress at 65, three to push and two to
    // pull, each exchange adds 35 / 5 = 7. With nothing to exchange there is no division by zero,
    // and the run completes below.
    if (exchanges > 0)
        _progressStep = (100.0f - _syncProgress) / float(exchanges);
    if (!_clientSideAttachmentList.isEmpty())
        pushAttachments();
    else if (!_serverSideAttachmentList.isEmpty())
        pullAttachments();
    else
        completeSyncWithCloud();
}

void BWCloudSyncController::pushAttachments()
{
    _pushReplies = 0;
    _pushRequestManagers.clear();
    _pushIndex = 0;
    pushNextAttachment();
}

// Rows that cannot be read are counted as missed here, one after the
// other in a loop, so that a long run of them costs no stack.
void BWCloudSyncController::pushNextAttachment()
{
    // Asked again before each request, since the event loop runs between two exchanges and the
    // service settings may have changed meanwhile.
    if (!serviceUnchanged())
        return;
    while (_pushIndex < _clientSideAttachmentList.size()) {
        // The index moves on before the attempt, so no entry is tried twice. True means a request
        // is under way, and its reply handler re-enters this loop through pushAnswered.
        if (pushAttachmentForUID(_clientSideAttachmentList.at(_pushIndex++)))
            return;
        qCDebug(lcSync) << "attachment not pushed: its row could not be read";
        // The same counting as in pushAnswered, but without its call back into this method, which
        // would nest once per unreadable row.
        ++_pushReplies;
        attachmentExchanged(false);
    }
    if (!_serverSideAttachmentList.isEmpty())
        pullAttachments();
    else
        completeSyncWithCloud();
}

bool BWCloudSyncController::endsTheExchange(const CloudEndpointFailure &failure)
{
    // The callers ask this before they look at answer.ok, so the kind of a good answer has to land
    // in the default branch too. Other failures there cost only the one attachment.
    switch (failure.kind()) {
    case CloudEndpointFailure::NotSent:
    case CloudEndpointFailure::Unreachable:
    case CloudEndpointFailure::TimedOut:
    case CloudEndpointFailure::Redirected:
        return true;
    default:
        return false;
    }
}

bool BWCloudSyncController::pushAttachmentForUID(const QString &uid)
{
    const QByteArray document = _syncController->getChangedAttachment(uid, false);
    // No request has been made at this point, so no finished signal will follow; the caller has to
    // count the row itself.
    if (document.isEmpty())
        return false;
    const QString data = _syncController->getAttachmentBinary(uid);
    QNetworkAccessManager *manager = CloudRequest::post(
        this, kPushPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } },
        { { QStringLiteral("device"), _deviceId.toUtf8() },
          { QStringLiteral("xml"), document },
          { QStringLiteral("attachment"), data.toUtf8() } },
        CloudRequest::Expect::Answer, CloudEndpoint::Deadline::Data);
    connect(manager, &QNetworkAccessManager::finished, this,
            &BWCloudSyncController::replyOnPushAttachmentForUIDFinished);
    _pushRequestManagers << manager;
    return true;
}

void BWCloudSyncController::replyOnPushAttachmentForUIDFinished(QNetworkReply *reply)
{
    // A reply that takeReply turns down is neither counted nor allowed to start the next push.
    if (!takeReply(reply, _pushRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply);
    // This must come before the plain failure case, which would count one miss and go on to the
    // next request.
    if (endsTheExchange(answer.failure)) {
        failOnAnswer(answer, AttachmentsIncomplete);
        return;
    }
    if (!answer.ok)
        qCWarning(lcSync).noquote() << "attachment not pushed:" << answer.failure.logText();
    pushAnswered(answer.ok);
}

void BWCloudSyncController::pushAnswered(bool exchanged)
{
    ++_pushReplies;
    attachmentExchanged(exchanged);
    pushNextAttachment();
}

void BWCloudSyncController::pullAttachments()
{
    _pullReplies = 0;
    _pullRequestManagers.clear();
    _pullIndex = 0;
    pullNextAttachment();
}

void BWCloudSyncController::pullNextAttachment()
{
    if (!serviceUnchanged())
        return;
    if (_pullIndex < _serverSideAttachmentList.size())
        pullAttachmentForUID(_serverSideAttachmentList.at(_pullIndex++));
}

void BWCloudSyncController::pullAttachmentForUID(const QString &uid)
{
    QNetworkAccessManager *manager = CloudRequest::post(
        this, kPullPath, { { QStringLiteral("TOKEN"), _cloudToken.toUtf8() } },
        { { QStringLiteral("uid"), FL1SyncController::encodeSyncValue(uid).toUtf8() },
          { QStringLiteral("device"), _deviceId.toUtf8() } },
        CloudRequest::Expect::Document, CloudEndpoint::Deadline::Data);
    // The manager carries the uid as its object name, as the table requests carry their table.
    manager->setObjectName(uid);
    connect(manager, &QNetworkAccessManager::finished, this,
            &BWCloudSyncController::replyOnPullAttachmentForUIDFinished);
    _pullRequestManagers << manager;
}

void BWCloudSyncController::replyOnPullAttachmentForUIDFinished(QNetworkReply *reply)
{
    if (!takeReply(reply, _pullRequestManagers))
        return;
    const CloudRequest::Answer answer = CloudRequest::read(reply, this);
    if (endsTheExchange(answer.failure)) {
        failOnAnswer(answer, AttachmentsIncomplete);
        return;
    }
    // The service answered but this attachment did not come, so it counts as missed and the chain
    // goes on.
    if (!answer.ok) {
        qCWarning(lcSync).noquote() << "attachment not pulled:" << answer.failure.logText();
        pullAnswered(false);
        return;
    }
    // The member keeps the temporary file alive while the background apply reads it by name;
    // pulledChangesApplied discards it afterwards. _applying has to be set before the apply
    // starts, because it tells that method whether an attachment or the tables were written.
    _pulledAttachment = answer.file;
    _applying = Applying::Attachment;
    // pullAnswered is not called here but once the apply has ended, so the next download waits for
    // it and only one attachment file is held at a time.
    applyInBackground({ SyncDocumentSource::fromFile(answer.file->fileName()) });
}

void BWCloudSyncController::pullAnswered(bool exchanged)
{
    // Counts downloads that failed as well as those applied or refused. With three entries, the
    // first two answers each start another pull and the third completes the run.
    ++_pullReplies;
    attachmentExchanged(exchanged);
    if (_pullReplies < _serverSideAttachmentList.size())
        pullNextAttachment();
    else
        completeSyncWithCloud();
}

void BWCloudSyncController::attachmentExchanged(bool exchanged)
{
    // A miss moves the bar as far as a success does, so it still reaches its end when some
    // attachments fail.
    if (!exchanged)
        ++_attachmentsMissed;
    setProgress(_syncProgress + _progressStep);
}
