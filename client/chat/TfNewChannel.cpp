#include "client/chat/TfNewChannel.h"

TfNewChannel* fNewChannel = nullptr;

TfNewChannel::TfNewChannel(QWidget* parent) : QDialog(parent) {}

TfNewChannel::~TfNewChannel()
{
    if (fNewChannel == this)
        fNewChannel = nullptr;
}

void TfNewChannel::ApplyLanguage()
{
    // Waits for the form's controls.
}
