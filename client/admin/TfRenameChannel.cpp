#include "client/admin/TfRenameChannel.h"

TfRenameChannel* fRenameChannel = nullptr;

TfRenameChannel::TfRenameChannel(QWidget* parent) : QDialog(parent) {}

TfRenameChannel::~TfRenameChannel()
{
    if (fRenameChannel == this)
        fRenameChannel = nullptr;
}

void TfRenameChannel::ApplyLanguage()
{
    // Waits for the form's controls.
}
