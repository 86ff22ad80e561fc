#include "client/admin/TfAddRestriction.h"

TfAddRestriction* fAddRestriction = nullptr;

TfAddRestriction::TfAddRestriction(QWidget* parent) : QDialog(parent) {}

TfAddRestriction::~TfAddRestriction()
{
    if (fAddRestriction == this)
        fAddRestriction = nullptr;
}

void TfAddRestriction::ApplyLanguage()
{
    // Waits for the form's controls.
}
