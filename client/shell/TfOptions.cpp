#include "client/shell/TfOptions.h"

TfOptions* fOptions = nullptr;

TfOptions::TfOptions(QWidget* parent) : QDialog(parent) {}

TfOptions::~TfOptions()
{
    if (fOptions == this)
        fOptions = nullptr;
}

void TfOptions::ApplyLanguage()
{
    // Waits for the form's controls.
}

void TfOptions::EnableAllSettings()
{
    // Waits for the options dialog's controls.
}
