#pragma once

#include "ConnectionSettings.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class BWCloudSyncController;
class SyncStop;
namespace CloudRequest {
struct Answer;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The "Cloud Sync" page of the Options dialog: the cloud account (sign up,
// login, logout and the account's web pages), the sync controls and the
// four re-sync buttons. Account and reset requests go to the cloud service
// as POST forms; the token is kept by CloudAccount (SecretStore) with the
// service that issued it, and the page counts as logged in by the same
// test as the sync client.
class CloudPage : public QWidget
{
    Q_OBJECT
public:
    explicit CloudPage(QWidget *parent = nullptr);
    ~CloudPage() override;

    // CloudPage.cpp: the page, its two status lines and the controller
    void refreshLoginState();
    void refreshLastSyncLabel();
    // The controller is not owned; its four signals drive the progress
    // display.
    void setCloudSyncController(BWCloudSyncController *controller);

    QLineEdit *emailEdit() const { return m_emailEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QLabel *accountStatusLabel() const { return m_accountStatusLabel; }
    QComboBox *autoSyncComboBox() const { return m_autoSyncComboBox; }
    QPushButton *syncNowButton() const { return m_syncNowButton; }
    QProgressBar *syncProgressBar() const { return m_syncProgressBar; }
    QLabel *lastSyncLabel() const { return m_lastSyncLabel; }
    QPushButton *logoutButton() const { return m_logoutButton; }
    QPushButton *manageAccountButton() const { return m_manageAccountButton; }
    QPushButton *pullEverythingButton() const { return m_pullEverythingButton; }
    QPushButton *replaceLocalButton() const { return m_replaceLocalButton; }
    QPushButton *pushModifiedButton() const { return m_pushModifiedButton; }
    QPushButton *replaceCloudButton() const { return m_replaceCloudButton; }
    // The access managers of the newest requests while they are out.
    QNetworkAccessManager *loginManager() const { return m_loginManager; }
    QNetworkAccessManager *signUpManager() const { return m_signUpManager; }
    QNetworkAccessManager *resetSyncManager() const { return m_resetSyncManager; }

    // The maker's web pages the account buttons open.
    static QUrl supportPageUrl();
    static QUrl accountPageUrl(const QString &email);
    static QUrl forgotPageUrl(const QString &email);

    // CloudPageResync.cpp
    // A reset confirmed by the user that acts on the database open then
    // (Replace Local, Replace Cloud with the push it starts, Push Modified)
    // is under way: another database must not be opened until it is done.
    // No other reset starts meanwhile, so it is released by that one.
    bool holdsDatabase() const { return m_holdsDatabase; }
    // A switch of the database waits or runs: resets are refused meanwhile.
    void setDatabaseSwitchPending(bool pending);
    // The program ends with nobody to answer a box (a termination signal):
    // a push of Replace Cloud that ends early is told in the last-sync line
    // only (the file records what it owes), and its box, if shown, closes,
    // so that the database is let go.
    void endUnattended();

Q_SIGNALS:
    // The reset that held the database is over (holdsDatabase() false).
    void databaseReleased();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget *confirmDialogAttachedTo);
    void syncNowWithCloudRequested();
    void fullPushSyncWithCloudRequested();

public Q_SLOTS:
    void updateCloudAutoSync(int index);
    void advancedSettingsPressed();
    void infoPressed();
    void signUpPressed();
    void logInPressed();
    void forgotPressed();
    void syncNowPressed();
    void logoutPressed();
    void manageAccountPressed();
    void replyLoginRequestFinished(QNetworkReply *reply);
    void replySignUpRequestFinished(QNetworkReply *reply);
    void cloudPullEverythingPressed();
    void cloudReplaceEverythingOnLocalDevicePressed();
    void cloudPushModifiedPressed();
    void cloudReplaceEverythingInCloudPressed();
    void cloudSyncStarted();
    void cloudSyncStatusUpdate(int progress);
    void cloudSyncFailed(int code);
    void cloudSyncCompleted();
    // Called by the receiver of resetAllTablesRequested once the local
    // reset is over (it runs in the background): the page then tells how
    // the reset went.
    void localResetFinished(bool replaced);

private:
    // The resets the cloud is asked for (the order of their questions).
    enum class Reset { PullEverything, ReplaceLocal, ReplaceCloud };
    enum class Outcome { Succeeded, Refused, Unreachable };

    // CloudPage.cpp
    // Why a stored login is not used: it belongs to another service.
    static QString otherServiceText();
    QWidget *buildAccountGroup();
    QWidget *buildSyncGroup();
    QWidget *buildAccessGroup();
    QWidget *buildResyncGroup();
    // The sync and re-sync buttons as the login, a reset under way and the
    // database held allow.
    void refreshSyncControls();
    // Runs a BWMessageBox attached to the page; the result as exec() gave
    // it. The caller checks that the page is still there.
    int runMessageBox(const QString &title, const QString &text, const QString &acceptText,
                      const QString &rejectText = QString());

    // CloudPageAccount.cpp
    // Only a 200 answer is one; else why not, for the user (empty for one).
    static QString whyNoAnswer(const CloudRequest::Answer &answer);
    // Tells why the stored service address is refused, if it is.
    bool serviceAddressRefused();
    bool credentialsAreAcceptable();
    void showAccountProblem(const QString &text);

    // CloudPageResync.cpp
    // Every sync ends before a reset and none starts until it is done;
    // `then` runs once the last one has stopped. The page says so
    // meanwhile and keeps the sync and re-sync buttons off.
    void beginReset(const std::function<void()> &then);
    void endReset();
    bool isResetting() const { return m_resetStop != nullptr; }
    bool confirmResync(const QString &button, const QString &text);
    // Tells that a reset cannot start while the database is switched;
    // false when none is switched.
    bool refusedDuringSwitch();
    // Tells that a reset cannot start while another one, or the push of
    // Replace Cloud, is under way; false when none is.
    bool refusedDuringReset();
    // The reset about to start acts on the database open now.
    void holdDatabase();
    void releaseDatabase();
    void tellThenRelease(const QString &title, const QString &text);
    // False, and the user told, when the database open now is not the one
    // the reset was confirmed on.
    bool onHeldDatabase(const QString &what);
    // The full push Replace Cloud asked for has ended (or never started);
    // one that ended early is told before the database is let go.
    void pushSettled();
    void tellUnfinishedPush(const QString &text);
    void confirmAndSendReset(Reset reset);
    // False when nothing was sent.
    bool sendResetRequest(Reset reset);
    void replyResetRequestFinished(Reset reset, QNetworkReply *reply);
    // Reads a reset reply and releases it and its manager; a request that
    // brought no answer tells why in *failure.
    Outcome takeResetOutcome(QNetworkReply *reply, QString *failure);
    void showResetResult(Reset reset, Outcome outcome, const QString &failure);
    void showLocalResetResult(bool replaced);

    QLineEdit *m_emailEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QLabel *m_accountStatusLabel = nullptr;
    QComboBox *m_autoSyncComboBox = nullptr;
    QPushButton *m_syncNowButton = nullptr;
    QProgressBar *m_syncProgressBar = nullptr;
    QLabel *m_lastSyncLabel = nullptr;
    QPointer<QNetworkAccessManager> m_loginManager;
    QPointer<QNetworkAccessManager> m_signUpManager;
    QPointer<QNetworkAccessManager> m_resetSyncManager;
    QPushButton *m_logoutButton = nullptr;
    QPushButton *m_manageAccountButton = nullptr;
    QPushButton *m_pullEverythingButton = nullptr;
    QPushButton *m_replaceLocalButton = nullptr;
    QPushButton *m_pushModifiedButton = nullptr;
    QPushButton *m_replaceCloudButton = nullptr;
    QPointer<BWCloudSyncController> m_cloudSyncController;
    SyncStop *m_resetStop = nullptr;
    bool m_awaitingLocalReset = false;
    bool m_awaitingPush = false;
    bool m_holdsDatabase = false;
    bool m_switchPending = false;
    bool m_unattended = false;
    // The last-sync line tells of a sync refused for a switch.
    bool m_lastSyncToldSwitch = false;
    // The database open when the user confirmed the reset under way.
    ConnectionSettings m_heldDatabase;
};
