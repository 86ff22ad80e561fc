#include "client/foundation/TfInputPassword.h"

TfInputPassword* fInputPassword = nullptr;

TfInputPassword::TfInputPassword(QWidget* parent) : QDialog(parent) {}

TfInputPassword::~TfInputPassword()
{
    if (fInputPassword == this)
        fInputPassword = nullptr;
}
