#include "PreferencesDialog.h"

#include "SecurityPage.h"

// The Security page: made with the dialog and kept in m_securityPage; it has
// no signals.
QWidget *PreferencesDialog::makeSecurityPage()
{
    m_securityPage = new SecurityPage(nullptr);
    return m_securityPage;
}
