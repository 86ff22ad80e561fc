#include "client/contacts/TfUserInfo.h"

TfUserInfo* fUserInfo = nullptr;

TfUserInfo::TfUserInfo(QWidget* parent) : QWidget(parent) {}

TfUserInfo::~TfUserInfo()
{
    if (fUserInfo == this)
        fUserInfo = nullptr;
}

void TfUserInfo::ApplyLanguage()
{
    // Waits for the form's controls.
}
