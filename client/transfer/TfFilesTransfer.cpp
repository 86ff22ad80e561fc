#include "client/transfer/TfFilesTransfer.h"

TfFilesTransfer* fFilesTransfer = nullptr;

TfFilesTransfer::TfFilesTransfer(QWidget* parent) : QWidget(parent) {}

TfFilesTransfer::~TfFilesTransfer()
{
    if (fFilesTransfer == this)
        fFilesTransfer = nullptr;
}

void TfFilesTransfer::StartNotifier(bool)
{
    // Waits for the transfer notification program.
}

bool TfFilesTransfer::HasNoPeerConnection() const
{
    // Waits for the peer-to-peer transfer; until then there is never a peer connection.
    return true;
}

void TfFilesTransfer::ApplyLanguage()
{
    // Waits for the form's controls.
}

void TfFilesTransfer::PrepareSending(const QString&)
{
    // Waits for peer-to-peer file transfer.
}

void TfFilesTransfer::ShowChooseFiles()
{
    // Waits for peer-to-peer file transfer.
}
