#include "client/chat/TfChannelSettings.h"

TfChannelSettings* fChannelSettings = nullptr;

TfChannelSettings::TfChannelSettings(QWidget* parent) : QDialog(parent) {}

TfChannelSettings::~TfChannelSettings()
{
    if (fChannelSettings == this)
        fChannelSettings = nullptr;
}

void TfChannelSettings::ApplyLanguage()
{
    // Waits for the form's controls.
}
