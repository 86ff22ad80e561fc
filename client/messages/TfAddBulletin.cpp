#include "client/messages/TfAddBulletin.h"

TfAddBulletin* fAddBulletin = nullptr;

TfAddBulletin::TfAddBulletin(QWidget* parent) : QWidget(parent) {}

TfAddBulletin::~TfAddBulletin()
{
    if (fAddBulletin == this)
        fAddBulletin = nullptr;
}

void TfAddBulletin::ApplyLanguage()
{
    // Waits for the form's controls.
}
