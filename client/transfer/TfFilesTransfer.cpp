#include "client/transfer/TfFilesTransfer.h"

TfFilesTransfer* fFilesTransfer = nullptr;

TfFilesTransfer::TfFilesTransfer(QWidget* parent) : QWidget(parent) {}

TfFilesTransfer::~TfFilesTransfer()
{
    if (fFilesTransfer == this)
        fFilesTransfer = nullptr;
}
