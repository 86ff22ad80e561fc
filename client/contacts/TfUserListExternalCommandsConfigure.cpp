#include "client/contacts/TfUserListExternalCommandsConfigure.h"

TfUserListExternalCommandsConfigure* fUserListExternalCommandsConfigure = nullptr;

TfUserListExternalCommandsConfigure::TfUserListExternalCommandsConfigure(QWidget* parent) : QDialog(parent) {}

TfUserListExternalCommandsConfigure::~TfUserListExternalCommandsConfigure()
{
    if (fUserListExternalCommandsConfigure == this)
        fUserListExternalCommandsConfigure = nullptr;
}

void TfUserListExternalCommandsConfigure::ApplyLanguage()
{
    // Waits for the form's controls.
}
