#include "client/messages/TfMessages.h"

TfMessages* fMessages = nullptr;

TfMessages::TfMessages(QWidget* parent) : QWidget(parent) {}

TfMessages::~TfMessages()
{
    if (fMessages == this)
        fMessages = nullptr;
}

void TfMessages::ShowMessageById(quint32)
{
    // Waits for the received-message list.
}

void TfMessages::ApplyLanguage()
{
    // Waits for the form's controls.
}

QString TfMessages::GetShownSenderName() const
{
    // Waits for the received-message list; until then no message is shown.
    return QString();
}
