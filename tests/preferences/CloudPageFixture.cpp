/*
 * Helpers for tests that check what the cloud page sends and how it leaves its controls. A test
 * waits for the network reply, then examines the request recorded by the service double and the
 * enabled state of the page. The wired dialog links the preferences signals to real database and
 * sync objects, so a request made in the dialog is carried out.
 */
#include "CloudPageFixture.h"

#include "BWDBHelper.h"
#include "CloudPage.h"
#include "DBHandler.h"
#include "DatabaseReset.h"

#include <QComboBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>

namespace CloudPageFixture {

const QString kLoginPath = QStringLiteral("/cloud/loginuser.php");
const QString kSignUpPath = QStringLiteral("/cloud/createuser.php");
const QString kResetPath = QStringLiteral("/cloud/resetsync.php");

bool waitForReply(QNetworkAccessManager *manager, int timeoutMs)
{
    if (!manager)
        return false;
    // The spy counts only signals emitted after this point, so call this before control returns to
    // the event loop. A reply delivered earlier is missed, and the wait then runs to its timeout
    // and returns false.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    return finished.wait(timeoutMs);
}

QStringList formLines(const CloudServiceDouble::Request &request)
{
    QStringList lines;
    // Repeated names stay separate lines. A body of "a=1%262" gives "a=1&2".
    const auto items = request.form().queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        lines << item.first + QLatin1Char('=') + item.second;
    return lines;
}

// Reports only the first difference, in the order method, path, query, content type. The content
// type must match exactly, so an added charset parameter counts as a mismatch.
QString postMismatch(const CloudServiceDouble::Request &request, const QString &path)
{
    if (request.method != "POST")
        return QStringLiteral("method %1").arg(QString::fromLatin1(request.method));
    if (request.path != path)
        return QStringLiteral("path %1").arg(request.path);
    if (!request.query.isEmpty())
        return QStringLiteral("a query: %1").arg(request.query.toString());
    if (request.header("Content-Type") != "application/x-www-form-urlencoded")
        return QStringLiteral("content type %1").arg(QString::fromLatin1(request.header("Content-Type")));
    return QString();
}

QStringList enabledAccountControls(const CloudPage &page)
{
    QStringList enabled;
    if (page.autoSyncComboBox()->isEnabled())
        enabled << QStringLiteral("auto-sync");
    // Keep this order in step with allAccountControls(), so that a test can compare the two lists
    // directly.
    for (QPushButton *button : { page.syncNowButton(), page.logoutButton(), page.pullEverythingButton(),
                                 page.replaceLocalButton(), page.pushModifiedButton(), page.replaceCloudButton() }) {
        if (button->isEnabled())
            enabled << button->text();
    }
    return enabled;
}

QStringList allAccountControls()
{
    return { "auto-sync", "Synchronize now", "Logout from Cloud", "Pull Everything", "Replace Local",
             "Push Modified", "Replace Cloud" };
}

// The handlers capture this object, and the controller is declared before the dialog so that it
// outlives it.
WiredDialog::WiredDialog()
{
    QObject::connect(&dialog, &PreferencesDialog::resetAllTablesRequested, &dialog, [this] {
        auto *reset = new DatabaseReset(BWDBHelper::masterDatabase(), &dialog);
        QObject::connect(reset, &DatabaseReset::finished, &dialog, [this, reset](bool emptied) {
            // Deletion is deferred because the reset object is still emitting its signal here. If
            // it never finishes, its parent dialog deletes it.
            reset->deleteLater();
            page()->localResetFinished(emptied);
        });
    });
    QObject::connect(&dialog, &PreferencesDialog::resetSyncWithPartnerRequested, &dialog,
                     [](const QString &uid, QWidget *attachTo) {
                         DBHandler().resetSyncWithPartner(BWDBHelper::masterDatabase(), uid, attachTo);
                     });
    QObject::connect(&dialog, &PreferencesDialog::syncNowWithCloudRequested, &controller,
                     &BWCloudSyncController::requestSyncWithCloud);
    QObject::connect(&dialog, &PreferencesDialog::fullPushSyncWithCloudRequested, &controller,
                     &BWCloudSyncController::requestFullPushSyncWithCloud);
    page()->setCloudSyncController(&controller);
}

} // namespace CloudPageFixture
