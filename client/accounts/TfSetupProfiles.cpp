#include "client/accounts/TfSetupProfiles.h"

TfSetupProfiles* fSetupProfiles = nullptr;

TfSetupProfiles::TfSetupProfiles(QWidget* parent) : QDialog(parent) {}

TfSetupProfiles::~TfSetupProfiles()
{
    if (fSetupProfiles == this)
        fSetupProfiles = nullptr;
}

void TfSetupProfiles::ApplyLanguage()
{
    // Waits for the form's controls.
}
