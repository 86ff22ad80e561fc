#include "client/chat/TfInviteToChannel.h"

TfInviteToChannel* fInviteToChannel = nullptr;

TfInviteToChannel::TfInviteToChannel(QWidget* parent) : QDialog(parent) {}

TfInviteToChannel::~TfInviteToChannel()
{
    if (fInviteToChannel == this)
        fInviteToChannel = nullptr;
}

void TfInviteToChannel::ApplyLanguage()
{
    // Waits for the form's controls.
}
