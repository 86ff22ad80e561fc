#include "client/shell/TfChangeAddressWarningDialog.h"

TfChangeAddressWarningDialog* fChangeAddressWarningDialog = nullptr;

TfChangeAddressWarningDialog::TfChangeAddressWarningDialog(QWidget* parent) : QDialog(parent) {}

TfChangeAddressWarningDialog::~TfChangeAddressWarningDialog()
{
    if (fChangeAddressWarningDialog == this)
        fChangeAddressWarningDialog = nullptr;
}

void TfChangeAddressWarningDialog::ApplyLanguage()
{
    // Waits for the form's controls.
}
