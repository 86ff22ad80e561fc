#include "client/messages/TfSendMesChoseUsers.h"

TfSendMesChoseUsers* fSendMesChoseUsers = nullptr;

TfSendMesChoseUsers::TfSendMesChoseUsers(QWidget* parent) : QDialog(parent) {}

TfSendMesChoseUsers::~TfSendMesChoseUsers()
{
    if (fSendMesChoseUsers == this)
        fSendMesChoseUsers = nullptr;
}
