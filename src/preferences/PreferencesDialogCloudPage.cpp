#include "PreferencesDialog.h"

#include "PreferencePlaceholderPage.h"

// The Cloud Sync page: made with the dialog, kept in m_cloudPage, and its
// four signals go to the relays defaultResetAllTablesRequested,
// defaultResetSyncWithPartnerRequested, defaultFullPushSyncWithCloudRequested
// and defaultSyncWithCloudRequested. Not part of this build yet.
QWidget *PreferencesDialog::makeCloudPage()
{
    return new PreferencePlaceholderPage(tr("Cloud Sync"));
}

void PreferencesDialog::connectCloudPage()
{
}
