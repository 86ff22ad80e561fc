#include "client/contacts/TfIgnoreInformation.h"

TfIgnoreInformation* fIgnoreInformation = nullptr;

TfIgnoreInformation::TfIgnoreInformation(QWidget* parent) : QDialog(parent) {}

TfIgnoreInformation::~TfIgnoreInformation()
{
    if (fIgnoreInformation == this)
        fIgnoreInformation = nullptr;
}

void TfIgnoreInformation::ApplyLanguage()
{
    // Waits for the form's controls.
}
