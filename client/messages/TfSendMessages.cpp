#include "client/messages/TfSendMessages.h"

TfSendMessages* fSendMessages = nullptr;

TfSendMessages::TfSendMessages(QWidget* parent) : QWidget(parent) {}

TfSendMessages::~TfSendMessages()
{
    if (fSendMessages == this)
        fSendMessages = nullptr;
}

void TfSendMessages::ApplyLanguage()
{
    // Waits for the form's controls.
}
