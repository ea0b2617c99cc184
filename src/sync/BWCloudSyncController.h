#pragma once

#include "ConnectionSettings.h"
#include "FL1SyncController.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class BackgroundJob;
class CloudEndpointFailure;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace CloudRequest {
struct Answer;
}

// Synchronises the database with the cloud service over HTTP. A run
// confirms the access token, pulls the cloud's changes table by table,
// posts the local changes, applies the pulled ones and then exchanges the
// attachments that only one side holds. Progress, failure and completion
// are reported by signals; a run ends either with cloudSyncCompleted() or
// with cloudSyncFailed(code), never both, and never with neither: every
// request has a deadline, and nothing follows a redirect. A run can be
// ended at once (stopRun: a logout, a reset; or the program quits): nothing
// more is sent or applied, nothing is recorded, and nothing waits for the
// threads that read or write its files.
class BWCloudSyncController : public QObject
{
    Q_OBJECT
public:
    enum FailureCode {
        NotLoggedIn = -1,        // no valid token or account e-mail (CloudAccount::state)
        TokenRefused = -2,       // the service said the token is not valid
        PullFailed = -3,         // the service answered a table request with an HTTP error
        PostFailed = -4,         // the service answered the post of the local changes with an HTTP error
        DatabaseFailed = -5,     // local changes could not be read, or pulled ones written
        AccountIncomplete = -6,  // no installation id
        AttachmentsIncomplete = -7, // some attachments were not exchanged (the rest of the run was)
        ServiceAddressRefused = -8, // the stored service address is refused (CloudEndpoint::refusal): nothing is sent
        ServiceUnreachable = -9, // no answer: the network failed
        TimedOut = -10,          // a request passed its deadline, or nothing came for the transfer time-out
        Redirected = -11,        // the service pointed a request elsewhere; nothing was sent there
        OtherService = -12,      // the token was issued by another service than the one in force: nothing is sent
        PullRefused = -13,       // the cloud sent data this program cannot take: nothing was changed
        ServiceError = -14,      // the service answered the token check with an HTTP error (not 401 or 403)
        AnswerNotUnderstood = -15, // the service answered, but not with an answer (empty, a web page, 204, 304, too large)
        NotStored = -16,         // what the service sent could not be stored on this computer (a full disk)
        Stopped = -17,           // the run was ended before it finished (a logout, a reset): nothing was recorded
        DatabaseSwitched = -18,  // a full push asked for on another database than the one now open: nothing was sent
    };
    Q_ENUM(FailureCode)

    // Why a run is ended before it finishes.
    enum class StopCause { LoggedOut, Reset, Switch };

    explicit BWCloudSyncController(QObject *parent = nullptr);
    ~BWCloudSyncController() override;

    bool isSyncInProgress() const { return _syncInProgress; }
    // The run's progress in percent, its fraction dropped.
    int syncProgress() const { return static_cast<int>(_syncProgress); }
    // Whether the last run wrote pulled rows (tables or attachments), also
    // when it then failed: the lists must be read again.
    bool wroteLocalChanges() const { return _wroteLocalChanges; }
    // A full push asked for waits for a run or a hold to end.
    bool isFullPushQueued() const { return _fullPushQueued; }

    // Replace Cloud's wipe was accepted: the cloud holds nothing of the
    // open database's items until a full push of them has been posted. The
    // database itself records that they are owed (the cloud's sync state
    // is dropped, as Push Modified does), so that whatever ends the push
    // early, the program's end included, the next sync with it sends every
    // row; a full push whose post is answered records its sync. False when
    // the database refused.
    bool recordCloudEmptied();
    // The full push asked for last ended before its post was answered
    // (failed, stopped, dropped at a logout, or refused for another
    // database): what the user is told of what the cloud may hold. Empty
    // when it was posted, or while it waits or runs.
    QString unfinishedFullPush() const;

    // The user's reason for a failure code (empty for an unknown code).
    static QString failureReason(int code);
    // The same, with what is known of the last run that failed with that
    // code: the cause (the address a redirection named, the reason the
    // network gave, why pulled data was refused) and what was changed.
    QString failureText(int code) const;

public Q_SLOTS:
    // A run while one is in progress is ignored.
    void requestSyncWithCloud();
    // Sends every local row and pulls nothing, of the database open when it
    // is asked for. Asked for while a run is in progress (or a reset holds
    // the syncs), it starts when that run (or the reset) has ended: the
    // cloud may already have dropped this device's data for it. Another
    // database open by then gets nothing of it: the run fails with
    // DatabaseSwitched, naming both.
    void requestFullPushSyncWithCloud();
    // Ends the run under way at once: the requests still out are aborted,
    // what was fetched is not applied (an apply under way is cancelled),
    // no sync is recorded, and cloudSyncFailed(Stopped) tells of it. A
    // full push waiting for the run goes too after a logout
    // (unfinishedFullPush tells of it). Nothing else when no run is in
    // progress.
    void stopRun(StopCause cause);

Q_SIGNALS:
    void cloudSyncStarted();
    void cloudSyncStatusUpdate(int progress);
    void cloudSyncFailed(int code);
    void cloudSyncCompleted();

private Q_SLOTS:
    void replyOnConfirmTokenFinished(QNetworkReply *reply);
    void replyOnGetUpdatesForTableFinished(QNetworkReply *reply);
    void replyOnSendUpdatesFromLocalTablesFinished(QNetworkReply *reply);
    void replyOnPushAttachmentForUIDFinished(QNetworkReply *reply);
    void replyOnPullAttachmentForUIDFinished(QNetworkReply *reply);
    // Pulled documents have been written on the engine's own thread.
    void pulledChangesApplied(const SyncApplyResult &result);

private:
    // BWCloudSyncController.cpp: the run
    void startSyncWithCloud();
    void sendUpdatesFromLocalTables();
    void localChangesBuilt(const SyncChangeDocument &document);
    void completeSyncWithCloud();
    // Ends the run; `detail` is the cause the user is told beside the code.
    void failSyncWithCloud(int code, const QString &detail, const QString &logText = QString());
    // Ends the run for a request that brought no answer, by its cause;
    // `stepCode` names the step: PullFailed or PostFailed (an HTTP error
    // there fails that step; a pulled table that is too large is refused
    // data), ServiceError for the token check.
    void failOnAnswer(const CloudRequest::Answer &answer, int stepCode);
    // Lets go of everything the run holds, without a signal and without
    // waiting: what the run does on other threads is told to stop and
    // its files are removed on the thread pool.
    void endRun();
    // False, with the run ended, when the service address in force is no
    // longer the one the token was issued by: nothing may be sent.
    bool serviceUnchanged();
    // Lets go of every request still out; their replies are never read.
    void dropOutstandingRequests();
    void setProgress(float progress);
    // Reports the progress; false when a receiver ended the run meanwhile
    // (a logout or a reset in a slot): the step then goes no further.
    bool reportProgress(float progress);
    // Takes the reply off its manager's list; false for a reply of an
    // earlier run or phase (then it is just released).
    bool takeReply(QNetworkReply *reply, QList<QNetworkAccessManager *> &managers);
    QString partnerKey() const;
    // After a run has ended: the full push asked for while it ran.
    void startQueuedFullPush();
    // The full push asked for, on the database it was asked for only.
    void startFullPush();
    // A run that ends before it began: `code` with `detail` (the code's
    // reason when empty), and what a full push that ends so left.
    void refuseRun(int code, const QString &detail = QString());
    // Notes why a full push whose rows are owed ended early (whole
    // sentences) and returns the user's words for it: why, what the cloud
    // may hold (it was emptied for the push) and what comes of it.
    QString unfinishedPush(const QString &why);

    // BWCloudSyncControllerPull.cpp: the tables pulled and applied
    void getUpdatesForTable(const QString &table);
    // Puts the pulled documents through the engine's checking pass off the
    // GUI thread before anything is posted; goes on with the post when
    // they would be taken, ends the run when one is refused.
    void checkPulledTables();
    void pulledTablesChecked(quint64 run, const SyncApplyResult &result, const QString &table);
    // Writes the pulled tables as one off the GUI thread; when none were
    // pulled, goes on with the attachments.
    void applyPulledChanges();
    void applyInBackground(const QList<SyncDocumentSource> &documents);
    // Tells the check to stop; never waits for it.
    void stopPullCheck();
    // Lets go of the run's files; they are removed on the thread pool.
    void removePulledFiles();
    // The user's text for pulled data that is refused (of one table, or of
    // the tables written as one).
    static QString refusal(const QString &table, QString why);

    // BWCloudSyncControllerAttachments.cpp: the exchange
    void settleAttachmentLists();
    void pushAttachments();
    void pushNextAttachment();
    // False when the row cannot be read (nothing is sent).
    bool pushAttachmentForUID(const QString &uid);
    void pushAnswered(bool exchanged);
    void pullAttachments();
    void pullNextAttachment();
    void pullAttachmentForUID(const QString &uid);
    void pullAnswered(bool exchanged);
    void attachmentExchanged(bool exchanged);
    // A failure that ends the exchange: the next request would meet it too.
    static bool endsTheExchange(const CloudEndpointFailure &failure);

    int _syncMode = 1;
    bool _syncInProgress = false;
    bool _fullPushQueued = false;
    // The database open when the full push was asked for.
    ConnectionSettings _fullPushDatabase;
    // The full push asked for last has not been posted.
    bool _fullPushOwed = false;
    // How it ended, when it ended early.
    QString _fullPushEnd;
    // The database that records its rows as owed (recordCloudEmptied), by
    // its key; empty when none does.
    QString _owedRecordedIn;
    bool _wroteLocalChanges = false;
    float _syncProgress = 0;
    float _progressStep = 0;
    quint64 _run = 0;
    QString _cloudToken;
    QString _service; // the token's service, in force when the run started
    QString _deviceId;
    QString _cloudEmail;
    std::unique_ptr<FL1SyncController> _syncController;
    // The document posted in this run; its start is the sync recorded.
    SyncChangeDocument _sentChanges;
    int _lastFailureCode = 0;
    QString _lastFailureDetail;

    QList<QNetworkAccessManager *> _tokenRequestManagers;
    QList<QNetworkAccessManager *> _tableRequestManagers;
    QList<QNetworkAccessManager *> _postRequestManagers;
    // The pulled tables, each in a private file, by table name.
    QHash<QString, QTemporaryFile *> _pulledTables;
    QStringList _tablesRequested;
    std::shared_ptr<BackgroundJob> _pullCheck;
    QTemporaryFile *_pulledAttachment = nullptr;
    // What the document being written belongs to.
    enum class Applying { Nothing, Tables, Attachment };
    Applying _applying = Applying::Nothing;

    QStringList _serverSideAttachmentList;
    int _pullIndex = 0;
    QStringList _clientSideAttachmentList;
    int _pushIndex = 0;
    QList<QNetworkAccessManager *> _pushRequestManagers;
    QList<QNetworkAccessManager *> _pullRequestManagers;
    int _pushReplies = 0;
    int _pullReplies = 0;
    int _attachmentsMissed = 0;
};
