#include "PreferencesDialog.h"

#include "PreferencePlaceholderPage.h"

// The Update page belongs to the page stack alone and has no signals. Not
// part of this build yet.
QWidget *PreferencesDialog::makeUpdatePage()
{
    return new PreferencePlaceholderPage(tr("Update"));
}
