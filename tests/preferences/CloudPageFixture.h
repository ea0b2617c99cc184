#pragma once

#include "BWCloudSyncController.h"
#include "CloudServiceDouble.h"
#include "PreferencesDialog.h"

#include <QString>
#include <QStringList>

class CloudPage;
class QNetworkAccessManager;

// What the Cloud Sync page tests share.
namespace CloudPageFixture {

extern const QString kLoginPath;
extern const QString kSignUpPath;
extern const QString kResetPath;

// Waits until the access manager has delivered its reply and the page's
// handler has returned.
bool waitForReply(QNetworkAccessManager *manager, int timeoutMs = 15000);

// A request's form as "NAME=value" lines, values decoded.
QStringList formLines(const CloudServiceDouble::Request &request);
// Empty when the request is a POST form to `path` with no query; else what
// differs.
QString postMismatch(const CloudServiceDouble::Request &request, const QString &path);

// The controls that follow the login state, by caption, that are enabled.
QStringList enabledAccountControls(const CloudPage &page);
// All seven of them.
QStringList allAccountControls();

// The dialog wired as the main window wires it: a full reset through
// DatabaseReset on "MASTER" (its end told to the page), a partner's reset
// to the database handler, sync requests to the cloud sync client.
struct WiredDialog
{
    WiredDialog();
    CloudPage *page() const { return dialog.cloudPage(); }

    BWCloudSyncController controller;
    PreferencesDialog dialog;
};

} // namespace CloudPageFixture
