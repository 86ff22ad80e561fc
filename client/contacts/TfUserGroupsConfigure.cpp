#include "client/contacts/TfUserGroupsConfigure.h"

TfUserGroupsConfigure* fUserGroupsConfigure = nullptr;

TfUserGroupsConfigure::TfUserGroupsConfigure(QWidget* parent) : QDialog(parent) {}

TfUserGroupsConfigure::~TfUserGroupsConfigure()
{
    if (fUserGroupsConfigure == this)
        fUserGroupsConfigure = nullptr;
}

void TfUserGroupsConfigure::ApplyLanguage()
{
    // Waits for the form's controls.
}
