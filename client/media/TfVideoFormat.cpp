#include "client/media/TfVideoFormat.h"

FORM_GLOBAL(TfVideoFormat, fVideoFormat);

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
