#include "client/messages/TfChatInTip.h"

TfChatInTip* fChatInTip = nullptr;

TfChatInTip::TfChatInTip(QWidget* parent) : QWidget(parent) {}

TfChatInTip::~TfChatInTip()
{
    if (fChatInTip == this)
        fChatInTip = nullptr;
}

void TfChatInTip::ApplyLanguage()
{
    // Waits for the form's controls.
}
