#include "client/foundation/TfEditAccount.h"

TfEditAccount* fEditAccount = nullptr;

TfEditAccount::TfEditAccount(QWidget* parent) : QDialog(parent) {}

TfEditAccount::~TfEditAccount()
{
    if (fEditAccount == this)
        fEditAccount = nullptr;
}
