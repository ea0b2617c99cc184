#include "PreferencesDialog.h"

#include "PreferencePlaceholderPage.h"

// The Security page: made with the dialog and kept in m_securityPage; it has
// no signals. Not part of this build yet.
QWidget *PreferencesDialog::makeSecurityPage()
{
    return new PreferencePlaceholderPage(tr("Security"));
}
