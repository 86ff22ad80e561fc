#include "client/media/TfVideoCallsFullScreen.h"

FORM_GLOBAL(TfVideoCallsFullScreen, fVideoCallsFullScreen);

TfVideoCallsFullScreen::TfVideoCallsFullScreen(QWidget* parent) : QWidget(parent) {}

TfVideoCallsFullScreen::~TfVideoCallsFullScreen()
{
    if (fVideoCallsFullScreen == this)
        fVideoCallsFullScreen = nullptr;
}

void TfVideoCallsFullScreen::ApplyLanguage()
{
    // Waits for the form's controls.
}
