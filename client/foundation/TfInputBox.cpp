#include "client/foundation/TfInputBox.h"

TfInputBox* fInputBox = nullptr;

TfInputBox::TfInputBox(QWidget* parent) : QDialog(parent) {}

TfInputBox::~TfInputBox()
{
    if (fInputBox == this)
        fInputBox = nullptr;
}
