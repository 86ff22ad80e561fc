#include "client/foundation/TfCustomDialog.h"

TfCustomDialog* fCustomDialog = nullptr;

TfCustomDialog::TfCustomDialog(QWidget* parent) : QDialog(parent) {}

TfCustomDialog::~TfCustomDialog()
{
    if (fCustomDialog == this)
        fCustomDialog = nullptr;
}
