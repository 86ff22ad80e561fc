#include "client/transfer/TfChoseFiles.h"

TfChoseFiles* fChoseFiles = nullptr;

TfChoseFiles::TfChoseFiles(QWidget* parent) : QDialog(parent) {}

TfChoseFiles::~TfChoseFiles()
{
    if (fChoseFiles == this)
        fChoseFiles = nullptr;
}

void TfChoseFiles::ApplyLanguage()
{
    // Waits for the form's controls.
}
