#include "client/shell/TfProxySetup.h"

TfProxySetup* fProxySetup = nullptr;

TfProxySetup::TfProxySetup(QWidget* parent) : QDialog(parent) {}

TfProxySetup::~TfProxySetup()
{
    if (fProxySetup == this)
        fProxySetup = nullptr;
}

void TfProxySetup::ApplyLanguage()
{
    // Waits for the form's controls.
}
