#include "CloudPage.h"

#include "BWCloudSyncController.h"
#include "BWDBHelper.h"
#include "BWMessageBox.h"
#include "CloudAccount.h"
#include "CloudEndpoint.h"
#include "CloudRequest.h"
#include "Logging.h"
#include "SyncActivity.h"
#include "SyncStop.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

const QString kResetPath = QStringLiteral("/cloud/resetsync.php");
const QLatin1String kStatusTag("<status=");

const QString kCompletedTitle = QStringLiteral("Application Sync Reset Completed");
const QString kFailedTitle = QStringLiteral("Application Sync Reset Failed");
const QString kUnfinishedTitle = QStringLiteral("Push to the Cloud Not Finished");
const QString kFailedText = QStringLiteral(
    "There has been an error resetting your Application's Cloud sync data. Please check your provided credentials.");
const QString kFromCloudText = QStringLiteral(
    "Your Application's sync status has been successfully reset. Please keep in mind that the next sync with this "
    "Application will re-transfer all data from the Cloud.");
const QString kToCloudText = QStringLiteral(
    "Your Application's sync status has been successfully reset. Please keep in mind that the next sync with this "
    "Application will re-transfer all data to the Cloud.");

// The question before each reset the cloud is asked for, in the order of
// Reset: the confirming button's text and what the reset does.
struct ResetQuestion
{
    const char *button;
    const char *text;
};

const ResetQuestion kResetQuestions[] = {
    { "Pull Everything",
      "This will cause all data to be re-transmitted from the Cloud to your device. \n\nData on your device and in "
      "the Cloud will be replaced with data from the Cloud. Data on your device and not in the Cloud will not be "
      "deleted. \n\nThis cannot be undone. Are you sure you want to do this?" },
    { "Replace Local",
      "This will cause all data on your device to be deleted and replaced with the data stored in the Cloud. "
      "\n\nThis action cannot be undone. Are you sure you want to do this?" },
    { "Replace Cloud",
      "This will cause all data from the cloud to be deleted and replaced with the data stored on this device. "
      "\n\nThe data will be pushed from the cloud to all other devices syncing with this account (existing items "
      "will be overwritten). Items created on other devices, that have not been synced to this device, are not "
      "modified. \n\nThis action cannot be undone. Are you sure you want to do this?" },
};

} // namespace

// A sync that went on during a reset would record what the reset undid,
// or write into the tables it empties.
void CloudPage::beginReset(const std::function<void()> &then)
{
    m_resetStop = new SyncStop(this);
    refreshLoginState();
    refreshLastSyncLabel();
    m_lastSyncLabel->setText(tr("Reset under way: stopping every sync first..."));
    connect(m_resetStop, &SyncStop::complete, this, [this, then] {
        m_lastSyncLabel->setText(tr("Reset under way..."));
        then();
    });
}

void CloudPage::endReset()
{
    if (!m_resetStop)
        return;
    // Syncs may start again once the stop has gone.
    std::exchange(m_resetStop, nullptr)->deleteLater();
    refreshLoginState();
    refreshLastSyncLabel();
}

bool CloudPage::confirmResync(const QString &button, const QString &text)
{
    if (refusedDuringSwitch() || refusedDuringReset())
        return false;
    QPointer<CloudPage> self(this);
    const int result =
        runMessageBox(QStringLiteral("Re-Sync with Cloud: ") + button, text, button, QStringLiteral("Cancel"));
    // A switch or another reset may have begun while the question was open.
    return self && result == 1 && !refusedDuringSwitch() && !refusedDuringReset();
}

void CloudPage::setDatabaseSwitchPending(bool pending)
{
    m_switchPending = pending;
    // "The database is being switched" no longer holds once it is done.
    if (!pending && std::exchange(m_lastSyncToldSwitch, false) && !isResetting())
        refreshLastSyncLabel();
}

bool CloudPage::refusedDuringSwitch()
{
    if (!m_switchPending && !SyncActivity::isHeldFor(SyncActivity::Cause::Switch))
        return false;
    runMessageBox(QStringLiteral("Re-Sync with Cloud"),
                  tr("Another database is being opened. Nothing was sent to the cloud; please try again once the "
                     "switch is done."),
                  QStringLiteral("Close"));
    return true;
}

// One reset at a time, its push included: a second one's stop would end
// the push with the cloud half filled, and the first one's end would let
// go of the database while the second still needs it.
bool CloudPage::refusedDuringReset()
{
    if (!isResetting() && !m_holdsDatabase)
        return false;
    runMessageBox(QStringLiteral("Re-Sync with Cloud"),
                  tr("A reset, or the push to the cloud that follows Replace Cloud, is still under way. Nothing was "
                     "sent to the cloud; please try again once it is done."),
                  QStringLiteral("Close"));
    return true;
}

// The reset acts on the database the user saw when confirming it, never
// on one opened while the cloud answers. Only one reset holds it at a
// time (refusedDuringReset), so the one that took it lets it go.
void CloudPage::holdDatabase()
{
    Q_ASSERT(!m_holdsDatabase);
    m_heldDatabase = ConnectionSettings::of(BWDBHelper::masterDatabase());
    m_holdsDatabase = true;
    refreshSyncControls();
}

void CloudPage::releaseDatabase()
{
    if (!std::exchange(m_holdsDatabase, false))
        return;
    refreshSyncControls();
    Q_EMIT databaseReleased();
}

bool CloudPage::onHeldDatabase(const QString &what)
{
    const ConnectionSettings open = ConnectionSettings::of(BWDBHelper::masterDatabase());
    if (open.databaseKey() == m_heldDatabase.databaseKey())
        return true;
    qCWarning(lcPreferences) << "re-sync: another database was opened since it was confirmed";
    runMessageBox(kFailedTitle,
                  tr("%1 was not done on this computer: it was confirmed with %2 open, and %3 is open now. Nothing "
                     "was changed in either.")
                      .arg(what, m_heldDatabase.shownName(), open.shownName()),
                  QStringLiteral("Close"));
    return false;
}

void CloudPage::confirmAndSendReset(Reset reset)
{
    const ResetQuestion &question = kResetQuestions[int(reset)];
    if (!confirmResync(QString::fromUtf8(question.button), QString::fromUtf8(question.text)))
        return;
    // Pull Everything changes nothing here.
    if (reset != Reset::PullEverything)
        holdDatabase();
    if (!sendResetRequest(reset))
        releaseDatabase();
}

void CloudPage::cloudPullEverythingPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudPullEverythingPressed()";
    confirmAndSendReset(Reset::PullEverything);
}

void CloudPage::cloudReplaceEverythingOnLocalDevicePressed()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudReplaceEverythingOnLocalDevicePressed()";
    confirmAndSendReset(Reset::ReplaceLocal);
}

void CloudPage::cloudReplaceEverythingInCloudPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudReplaceEverythingInCloudPressed()";
    confirmAndSendReset(Reset::ReplaceCloud);
}

// Nothing goes to the cloud service: the local sync state kept for the
// cloud is dropped, so the next sync sends every local row.
void CloudPage::cloudPushModifiedPressed()
{
    qCDebug(lcPreferences) << "void CloudPage::cloudPushModifiedPressed()";
    const bool confirmed = confirmResync(
        QStringLiteral("Push Modified"),
        QStringLiteral("This will cause all data that has been created or modified on your device to be "
                       "re-transmitted to the Cloud.\n\nData on your device and in the Cloud will be replaced in the "
                       "Cloud with the version stored on your device and pushed on to all other devices. Data from "
                       "the Cloud that has not been modified on your device will remain unmodified on your device. "
                       "\n\nThis action cannot be undone. Are you sure you want to do this?"));
    if (!confirmed)
        return;
    const QString email = CloudAccount::email();
    if (email.size() < CloudAccount::kShortestEmail) {
        qCDebug(lcPreferences) << "push modified: no account e-mail stored";
        return;
    }
    const QString key = CloudAccount::partnerKey(email);
    holdDatabase();
    beginReset([this, key] {
        QPointer<CloudPage> self(this);
        if (onHeldDatabase(QStringLiteral("Push Modified")) && self)
            emit resetSyncWithPartnerRequested(key, this);
        if (!self)
            return;
        endReset();
        releaseDatabase();
    });
}

bool CloudPage::sendResetRequest(Reset reset)
{
    const QString refused = CloudEndpoint::refusal();
    if (!refused.isEmpty()) {
        runMessageBox(kFailedTitle, refused, QStringLiteral("Close"));
        return false;
    }
    switch (CloudAccount::state()) {
    case CloudAccount::State::LoggedOut:
        qCDebug(lcPreferences) << "re-sync: not logged in";
        return false;
    case CloudAccount::State::OtherService:
        // The token goes only to the service that issued it.
        runMessageBox(kFailedTitle, otherServiceText(), QStringLiteral("Close"));
        return false;
    case CloudAccount::State::LoggedIn:
        break;
    }
    const QString device = CloudAccount::installationId();
    if (device.size() < CloudAccount::kShortestInstallationId) {
        qCDebug(lcPreferences) << "re-sync: no installation id";
        return false;
    }
    CloudRequest::Fields form{ { QStringLiteral("TOKEN"), CloudAccount::token().toUtf8() },
                               { QStringLiteral("DEVICE"), device.toUtf8() } };
    if (reset == Reset::ReplaceCloud)
        form.append(qMakePair(QStringLiteral("WIPE"), QByteArrayLiteral("YES")));
    beginReset([this, reset, form] {
        m_resetSyncManager = CloudRequest::post(this, kResetPath, {}, form, CloudRequest::Expect::Answer,
                                                CloudEndpoint::Deadline::Short);
        connect(m_resetSyncManager.data(), &QNetworkAccessManager::finished, this,
                [this, reset](QNetworkReply *reply) { replyResetRequestFinished(reset, reply); });
    });
    return true;
}

CloudPage::Outcome CloudPage::takeResetOutcome(QNetworkReply *reply, QString *failure)
{
    const CloudRequest::Answer answer = CloudRequest::take(reply);
    // Only a real answer counts: an error page must never empty the database.
    *failure = whyNoAnswer(answer);
    if (!failure->isEmpty()) {
        qCInfo(lcPreferences).noquote() << "re-sync request failed:" << answer.failure.logText();
        return Outcome::Unreachable;
    }
    const QString text = CloudEndpoint::answerText(answer.body);
    if (text.size() >= CloudEndpoint::kShortestAnswer && text.startsWith(kStatusTag))
        return Outcome::Succeeded;
    qCInfo(lcPreferences) << "re-sync refused by the cloud service";
    return Outcome::Refused;
}

// The result box runs its own event loop; it opens once the access manager
// is through with the reply.
void CloudPage::replyResetRequestFinished(Reset reset, QNetworkReply *reply)
{
    qCDebug(lcPreferences) << "void CloudPage::replyResetRequestFinished(Reset reset, QNetworkReply *reply)"
                           << int(reset);
    QString failure;
    const Outcome outcome = takeResetOutcome(reply, &failure);
    // From the service's answer on the cloud holds nothing of this file's
    // items until the push has sent them: the file records that they are
    // owed before anything else can end the program.
    if (outcome == Outcome::Succeeded && reset == Reset::ReplaceCloud && m_cloudSyncController
        && ConnectionSettings::of(BWDBHelper::masterDatabase()).databaseKey() == m_heldDatabase.databaseKey())
        m_cloudSyncController->recordCloudEmptied();
    QTimer::singleShot(0, this, [this, reset, outcome, failure] { showResetResult(reset, outcome, failure); });
}

void CloudPage::showResetResult(Reset reset, Outcome outcome, const QString &failure)
{
    if (outcome != Outcome::Succeeded) {
        endReset();
        tellThenRelease(kFailedTitle, outcome == Outcome::Unreachable ? failure : kFailedText);
        return;
    }
    // The local database is empty before the box tells of the reset: the
    // box comes when the receiver says the reset is over.
    if (reset == Reset::ReplaceLocal) {
        QPointer<CloudPage> self(this);
        if (!onHeldDatabase(QStringLiteral("Replace Local"))) {
            if (self) {
                endReset();
                releaseDatabase();
            }
            return;
        }
        m_awaitingLocalReset = true;
        emit resetAllTablesRequested();
        return;
    }
    endReset();
    if (reset != Reset::ReplaceCloud) {
        runMessageBox(kCompletedTitle, kFromCloudText, QStringLiteral("Close"));
        return;
    }
    QPointer<CloudPage> self(this);
    runMessageBox(kCompletedTitle, kToCloudText, QStringLiteral("Close"));
    // The full push starts once the box is closed, whichever way, from the
    // database the reset was confirmed on; the database stays held until
    // the push has ended.
    if (!self)
        return;
    if (!onHeldDatabase(QStringLiteral("Replace Cloud")) || !self) {
        if (self)
            releaseDatabase();
        return;
    }
    m_awaitingPush = true;
    emit fullPushSyncWithCloudRequested();
    if (self)
        pushSettled();
}

void CloudPage::pushSettled()
{
    if (!m_awaitingPush)
        return;
    if (m_cloudSyncController
        && (m_cloudSyncController->isSyncInProgress() || m_cloudSyncController->isFullPushQueued()))
        return;
    m_awaitingPush = false;
    const QString unfinished = m_cloudSyncController ? m_cloudSyncController->unfinishedFullPush() : QString();
    if (unfinished.isEmpty()) {
        releaseDatabase();
        return;
    }
    // A push dropped before it ran (a logout) has told nothing yet.
    if (!m_lastSyncLabel->text().endsWith(unfinished)) {
        m_lastSyncLabel->setText(tr("Cloud Sync Error: ") + unfinished);
        m_lastSyncLabel->setStyleSheet(QStringLiteral("color: red"));
    }
    // Told before a switch or an Exit waiting for the push goes on; the box
    // runs its own event loop, not inside the controller's signal.
    QTimer::singleShot(0, this, [this, unfinished] { tellUnfinishedPush(unfinished); });
}

void CloudPage::tellUnfinishedPush(const QString &text)
{
    if (m_unattended)
        releaseDatabase();
    else
        tellThenRelease(kUnfinishedTitle, text);
}

void CloudPage::endUnattended()
{
    m_unattended = true;
    const QList<BWMessageBox *> boxes = findChildren<BWMessageBox *>();
    for (BWMessageBox *box : boxes) {
        if (box->text() == kUnfinishedTitle)
            box->reject();
    }
}

void CloudPage::localResetFinished(bool replaced)
{
    qCDebug(lcPreferences) << "void CloudPage::localResetFinished(bool replaced)" << replaced;
    if (!std::exchange(m_awaitingLocalReset, false))
        return;
    // The box runs its own event loop: not inside the receiver's call.
    QTimer::singleShot(0, this, [this, replaced] { showLocalResetResult(replaced); });
}

// A database that refused the wipe is told instead of a success.
void CloudPage::showLocalResetResult(bool replaced)
{
    endReset();
    if (!replaced) {
        tellThenRelease(kFailedTitle,
                        tr("The cloud has reset this device's sync state, but the data on this computer could not "
                           "be replaced: the database refused to delete it. Nothing was changed on this computer."));
        return;
    }
    tellThenRelease(kCompletedTitle, kFromCloudText);
}

// A switch or an Exit waiting for the reset goes on once the user has read
// how it went: released before, Exit would close the box with the window.
void CloudPage::tellThenRelease(const QString &title, const QString &text)
{
    QPointer<CloudPage> self(this);
    runMessageBox(title, text, QStringLiteral("Close"));
    if (self)
        releaseDatabase();
}
