#include "client/chat/TfChannels.h"

TfChannels* fChannels = nullptr;

TfChannels::TfChannels(QWidget* parent) : QWidget(parent) {}

TfChannels::~TfChannels()
{
    if (fChannels == this)
        fChannels = nullptr;
}

void TfChannels::ApplyLanguage()
{
    // Waits for the form's controls.
}
