#include "client/messages/TfSendMesChoseUsers.h"

TfSendMesChoseUsers* fSendMesChoseUsers = nullptr;

TfSendMesChoseUsers::TfSendMesChoseUsers(QWidget* parent) : QDialog(parent) {}

TfSendMesChoseUsers::~TfSendMesChoseUsers()
{
    if (fSendMesChoseUsers == this)
        fSendMesChoseUsers = nullptr;
}

void TfSendMesChoseUsers::ApplyLanguage()
{
    // Waits for the form's controls.
}
