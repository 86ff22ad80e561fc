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

void TfChoseFiles::AddFile(const QString& path)
{
    Chosen.append(path);
}

void TfChoseFiles::AddFolder(const QString& path)
{
    Chosen.append(path);
}

void TfChoseFiles::btReadyClick()
{
    // Waits for peer-to-peer file transfer.
}
