#pragma once

#include "FL1SyncController.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Synchronises the database with the cloud service over HTTP. A run
// confirms the access token, pulls the cloud's changes table by table,
// posts the local changes, applies the pulled ones and then exchanges the
// attachments that only one side holds. Progress, failure and completion
// are reported by signals; a run ends either with cloudSyncCompleted() or
// with cloudSyncFailed(code), never both, and never with neither.
class BWCloudSyncController : public QObject
{
    Q_OBJECT
public:
    enum FailureCode {
        NotLoggedIn = -1,        // no valid token or account e-mail (CloudAccount::isLoggedIn)
        TokenRefused = -2,       // the service did not confirm the token
        PullFailed = -3,         // a table could not be fetched, or its reply is no sync document
        PostFailed = -4,         // the local changes could not be posted
        DatabaseFailed = -5,     // local changes could not be read, or pulled ones written
        AccountIncomplete = -6,  // no installation id
        AttachmentsIncomplete = -7, // some attachments were not exchanged (the rest of the run was)
        ServiceAddressRefused = -8, // the stored service address is refused (CloudEndpoint::refusal): nothing is sent
    };
    Q_ENUM(FailureCode)

    explicit BWCloudSyncController(QObject *parent = nullptr);
    ~BWCloudSyncController() override;

    bool isSyncInProgress() const { return _syncInProgress; }
    // The run's progress in percent, its fraction dropped.
    int syncProgress() const { return static_cast<int>(_syncProgress); }

    // The user's reason for a failure code (empty for an unknown code).
    static QString failureReason(int code);

public Q_SLOTS:
    // A run while one is in progress is ignored.
    void requestSyncWithCloud();
    // Sends every local row and pulls nothing. Asked for while a run is in
    // progress, it starts when that run has ended: the cloud may already
    // have dropped this device's data for it.
    void requestFullPushSyncWithCloud();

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
    // A pulled document has been written on the engine's own thread.
    void pulledChangesApplied(const SyncApplyResult &result);

private:
    // BWCloudSyncController.cpp: the run
    void startSyncWithCloud();
    void getUpdatesForTable(const QString &table);
    void sendUpdatesFromLocalTables();
    // Writes the next pulled table reply off the GUI thread; when none is
    // left, goes on with the attachments.
    void applyPulledChanges();
    // Hands a pulled document to the engine's background writer.
    void applyInBackground(const QByteArray &document);
    void completeSyncWithCloud();
    void failSyncWithCloud(int code, const QString &why);
    // Lets go of every request still out; their replies are never read.
    void dropOutstandingRequests();
    void setProgress(float progress);
    // Takes the reply off its manager's list; false for a reply of an
    // earlier run or phase (then it is just released).
    bool takeReply(QNetworkReply *reply, QList<QNetworkAccessManager *> &managers);
    QString partnerKey() const;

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
    // After a run has ended: the full push asked for while it ran.
    void startQueuedFullPush();

    int _syncMode = 1;
    bool _syncInProgress = false;
    bool _fullPushQueued = false;
    float _syncProgress = 0;
    float _progressStep = 0;
    QString _cloudToken;
    QString _deviceId;
    QString _cloudEmail;
    std::unique_ptr<FL1SyncController> _syncController;
    // The document posted in this run; its start is the sync recorded.
    SyncChangeDocument _sentChanges;

    QList<QNetworkAccessManager *> _tokenRequestManagers;
    QList<QNetworkAccessManager *> _tableRequestManagers;
    QList<QNetworkAccessManager *> _postRequestManagers;
    int _tableRequestsSent = 0;
    QList<QByteArray> _tableReplies;
    // What the document being written belongs to.
    enum class Applying { Nothing, Table, Attachment };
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
