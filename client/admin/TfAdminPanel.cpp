#include "client/admin/TfAdminPanel.h"

TfAdminPanel* fAdminPanel = nullptr;

TfAdminPanel::TfAdminPanel(QWidget* parent) : QWidget(parent) {}

TfAdminPanel::~TfAdminPanel()
{
    if (fAdminPanel == this)
        fAdminPanel = nullptr;
}

void TfAdminPanel::ApplyLanguage()
{
    // Waits for the form's controls.
}
