#include "client/media/TfVideoConferenceFullScreen.h"

FORM_GLOBAL(TfVideoConferenceFullScreen, fVideoConferenceFullScreen);

TfVideoConferenceFullScreen::TfVideoConferenceFullScreen(QWidget* parent) : QWidget(parent) {}

TfVideoConferenceFullScreen::~TfVideoConferenceFullScreen()
{
    if (fVideoConferenceFullScreen == this)
        fVideoConferenceFullScreen = nullptr;
}

void TfVideoConferenceFullScreen::ApplyLanguage()
{
    // Waits for the form's controls.
}
