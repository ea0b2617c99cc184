/*
 * Passes requests from the preference pages on to whoever listens to the dialog. Apart from
 * createDatabaseWithPath, which does its work on the spot, each slot logs its signature and emits
 * a signal of the dialog, so that a listener need not know the pages. The slots keep no state and
 * check nothing.
 */
#include "PreferencesDialog.h"

#include "Logging.h"
#include "PreferencesDBHandlerLocal.h"

// The Storage page writes its keys only after this has returned (the
// connection is direct), so the file is complete before anything names it.
void PreferencesDialog::createDatabaseWithPath(QString path)
{
    qCDebug(lcPreferences) << "void PreferencesDialog::createDatabaseWithPath(QString path)";
    // The handler lives for this one call and is gone before the emit in the Storage page returns.
    PreferencesDBHandlerLocal handler;
    handler.createDatabaseWithPath(path);
}

void PreferencesDialog::defaultDatabaseChanged()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultDatabaseChanged()";
    Q_EMIT databasePreferencesChanged();
}

void PreferencesDialog::defaultReviewSettingsChanged()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultReviewSettingsChanged()";
    Q_EMIT reviewSettingsChanged();
}

void PreferencesDialog::defaultIconSettingsChanged()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultIconSettingsChanged()";
    Q_EMIT iconSettingsChanged();
}

void PreferencesDialog::defaultDropFrameSettingsChanged()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultDropFrameSettingsChanged()";
    Q_EMIT dropFrameSettingsChanged();
}

void PreferencesDialog::defaultResetAllTablesRequested()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultResetAllTablesRequested()";
    Q_EMIT resetAllTablesRequested();
}

void PreferencesDialog::defaultResetSyncWithPartnerRequested(QString syncPartnerUID,
                                                             QWidget *confirmDialogAttachedTo)
{
    qCDebug(lcPreferences)
        << "void PreferencesDialog::defaultResetSyncWithPartnerRequested(QString syncPartnerUID, QWidget *confirmDialogAttachedTo)";
    // Both arguments go on unchanged; the widget pointer is not dereferenced here, so a null one
    // is passed along as well.
    Q_EMIT resetSyncWithPartnerRequested(syncPartnerUID, confirmDialogAttachedTo);
}

void PreferencesDialog::defaultFullPushSyncWithCloudRequested()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultFullPushSyncWithCloudRequested()";
    Q_EMIT fullPushSyncWithCloudRequested();
}

// Connected to the cloud page's syncNowWithCloudRequested and emits the dialog's signal of that
// same name; only the slot between them lacks the "Now".
void PreferencesDialog::defaultSyncWithCloudRequested()
{
    qCDebug(lcPreferences) << "void PreferencesDialog::defaultSyncWithCloudRequested()";
    Q_EMIT syncNowWithCloudRequested();
}
