#include "PreferencesDialog.h"

#include "UpdatePage.h"

// The Update page belongs to the page stack alone and has no signals.
QWidget *PreferencesDialog::makeUpdatePage()
{
    return new UpdatePage(nullptr);
}
