#include "client/media/TfVideoFormat.h"

TfVideoFormat* fVideoFormat = nullptr;

TfVideoFormat::TfVideoFormat(QWidget* parent) : QDialog(parent) {}

TfVideoFormat::~TfVideoFormat()
{
    if (fVideoFormat == this)
        fVideoFormat = nullptr;
}

void TfVideoFormat::ApplyLanguage()
{
    // Waits for the form's controls.
}
