#include "client/accounts/TfUserPhotoAdvanced.h"

TfUserPhotoAdvanced* fUserPhotoAdvanced = nullptr;

TfUserPhotoAdvanced::TfUserPhotoAdvanced(QWidget* parent) : QDialog(parent) {}

TfUserPhotoAdvanced::~TfUserPhotoAdvanced()
{
    if (fUserPhotoAdvanced == this)
        fUserPhotoAdvanced = nullptr;
}

void TfUserPhotoAdvanced::ApplyLanguage()
{
    // Waits for the form's controls.
}
