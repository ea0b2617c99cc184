#include "PreferencesDialog.h"

#include "CloudPage.h"

// The Cloud Sync page: made with the dialog and kept in m_cloudPage; the
// main window hands it the cloud sync client (CloudPage::setCloudSyncController).
QWidget *PreferencesDialog::makeCloudPage()
{
    m_cloudPage = new CloudPage(nullptr);
    return m_cloudPage;
}

void PreferencesDialog::connectCloudPage()
{
    connect(m_cloudPage, &CloudPage::resetAllTablesRequested, this,
            &PreferencesDialog::defaultResetAllTablesRequested);
    connect(m_cloudPage, &CloudPage::resetSyncWithPartnerRequested, this,
            &PreferencesDialog::defaultResetSyncWithPartnerRequested);
    connect(m_cloudPage, &CloudPage::fullPushSyncWithCloudRequested, this,
            &PreferencesDialog::defaultFullPushSyncWithCloudRequested);
    connect(m_cloudPage, &CloudPage::syncNowWithCloudRequested, this,
            &PreferencesDialog::defaultSyncWithCloudRequested);
}
