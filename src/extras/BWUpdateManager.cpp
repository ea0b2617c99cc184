/*
 * Decides whether an update check is due, sends it, and passes an answered release on to the
 * notice. autocheckForUpdates() applies the stored frequency and date, then calls
 * checkForUpdate(), which sends without looking at either. The reply arrives later in the finished
 * slot, which records the check and so sets when the next one falls due.
 */
#include "BWUpdateManager.h"

#include "Clock.h"
#include "CloudEndpoint.h"
#include "Logging.h"
#include "UpdateCheckReply.h"
#include "UpdateCheckSettings.h"
#include "UpdateNotice.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

BWUpdateManager::BWUpdateManager(QObject *parent)
    : QObject(parent)
{
}

BWUpdateManager::~BWUpdateManager() = default;

// Counts calendar days, not hours: weekly with a last check on 1 March is due from 8 March on.
bool BWUpdateManager::isCheckDue(int frequency, const QVariant &lastCheckDate, const QDate &today)
{
    if (!lastCheckDate.isValid())
        return true;
    const QDate last = lastCheckDate.toDate();
    if (!last.isValid())
        return true;
    switch (frequency) {
    case UpdateCheckSettings::Daily:
        return today >= last.addDays(1);
    case UpdateCheckSettings::Weekly:
        return today >= last.addDays(7);
    case UpdateCheckSettings::Monthly:
        // addMonths() settles on the last day of a shorter month, so a check on 31 January is due
        // again at the end of February.
        return today >= last.addMonths(1);
    default:
        // Any other value counts as due, Manually included, which is why autocheckForUpdates()
        // returns on it beforehand.
        return true;
    }
}

void BWUpdateManager::autocheckForUpdates()
{
    qCDebug(lcExtras) << "void BWUpdateManager::autocheckForUpdates()";
    const int frequency = UpdateCheckSettings::frequency();
    if (frequency == UpdateCheckSettings::Manually)
        return;
    // Set before the due test, so the manager stays non-interactive even if no request is sent.
    m_interactive = false;
    const QVariant last = QSettings().value(UpdateCheckSettings::lastCheckDateKey());
    if (isCheckDue(frequency, last, Clock::today()))
        checkForUpdate();
}

void BWUpdateManager::checkForUpdate()
{
    qCDebug(lcExtras) << "void BWUpdateManager::checkForUpdate()";
    const QString refused = CloudEndpoint::refusal();
    if (!refused.isEmpty()) {
        // The check at start asks nobody; the Update page tells the user.
        qCWarning(lcExtras).noquote() << "No update check:" << refused;
        return;
    }
    m_networkManager = UpdateCheckReply::send(this);
    connect(m_networkManager.data(), &QNetworkAccessManager::finished, this,
            &BWUpdateManager::replyCheckForUpdateRequestFinished);
}

void BWUpdateManager::replyCheckForUpdateRequestFinished(QNetworkReply *reply)
{
    qCDebug(lcExtras) << "void BWUpdateManager::replyCheckForUpdateRequestFinished(QNetworkReply *reply)";
    // Only the manager still on record is cleared; a late reply from an earlier check leaves a
    // newer one's pointer alone.
    if (reply->manager() == m_networkManager)
        m_networkManager = nullptr;
    const UpdateCheckReply answer = UpdateCheckReply::take(reply);
    if (answer.failure().isFailure())
        qCInfo(lcExtras).noquote() << "No update check:" << answer.failure().logText();
    // Without a release to compare, nothing is known: the next start asks again.
    if (answer.hasReleaseVersion()) {
        // Reached only with a release version, so a failed check leaves the stored date as it was.
        UpdateCheckSettings::recordCheck();
        UpdateNotice::tell(nullptr, answer, m_interactive);
    }
}
