#include "client/contacts/TfIgnore.h"

TfIgnore* fIgnore = nullptr;

TfIgnore::TfIgnore(QWidget* parent) : QDialog(parent) {}

TfIgnore::~TfIgnore()
{
    if (fIgnore == this)
        fIgnore = nullptr;
}

void TfIgnore::ApplyLanguage()
{
    // Waits for the form's controls.
}
