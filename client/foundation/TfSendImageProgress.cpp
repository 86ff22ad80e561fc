#include "client/foundation/TfSendImageProgress.h"

TfSendImageProgress* fSendImageProgress = nullptr;

TfSendImageProgress::TfSendImageProgress(QWidget* parent) : QDialog(parent) {}

TfSendImageProgress::~TfSendImageProgress()
{
    if (fSendImageProgress == this)
        fSendImageProgress = nullptr;
}
