/*
 * Clears the global pointer on destruction, but only if it names this dialog.
 */
#include "client/chat/TfAddLink.h"

TfAddLink* fAddLink = nullptr;

TfAddLink::TfAddLink(QWidget* parent) : QDialog(parent) {}

TfAddLink::~TfAddLink()
{
    if (fAddLink == this)
        fAddLink = nullptr;
}

void TfAddLink::ApplyLanguage()
{
    // Waits for the form's controls.
}
