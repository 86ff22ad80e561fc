#include "client/extensions/TfCheckForUpdates.h"

TfCheckForUpdates* fCheckForUpdates = nullptr;

TfCheckForUpdates::TfCheckForUpdates(QWidget* parent) : QDialog(parent) {}

TfCheckForUpdates::~TfCheckForUpdates()
{
    if (fCheckForUpdates == this)
        fCheckForUpdates = nullptr;
}

void TfCheckForUpdates::ApplyLanguage()
{
    // Waits for the form's controls.
}
