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

QString TfSendMessages::FormatRecipients(int) const
{
    // Waits for the composer's recipient list; until then there are no recipients.
    return QString();
}
