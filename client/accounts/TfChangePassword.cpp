#include "client/accounts/TfChangePassword.h"

TfChangePassword* fChangePassword = nullptr;

TfChangePassword::TfChangePassword(QWidget* parent) : QDialog(parent) {}

TfChangePassword::~TfChangePassword()
{
    if (fChangePassword == this)
        fChangePassword = nullptr;
}
