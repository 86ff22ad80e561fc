#include "client/transfer/TfChoseFiles.h"

TfChoseFiles* fChoseFiles = nullptr;

TfChoseFiles::TfChoseFiles(QWidget* parent) : QDialog(parent) {}

TfChoseFiles::~TfChoseFiles()
{
    if (fChoseFiles == this)
        fChoseFiles = nullptr;
}
