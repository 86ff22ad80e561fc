#include "client/messages/TfForum.h"

TfForum* fForum = nullptr;

TfForum::TfForum(QWidget* parent) : QWidget(parent) {}

TfForum::~TfForum()
{
    if (fForum == this)
        fForum = nullptr;
}

void TfForum::ApplyLanguage()
{
    // Waits for the form's controls.
}
