#include "client/admin/TfProcessAccountActivation.h"

TfProcessAccountActivation* fProcessAccountActivation = nullptr;

TfProcessAccountActivation::TfProcessAccountActivation(QWidget* parent) : QDialog(parent) {}

TfProcessAccountActivation::~TfProcessAccountActivation()
{
    if (fProcessAccountActivation == this)
        fProcessAccountActivation = nullptr;
}

void TfProcessAccountActivation::ApplyLanguage()
{
    // Waits for the form's controls.
}
