#include "client/media/TfVideo.h"

TfVideo* fVideo = nullptr;

TfVideo::TfVideo(QWidget* parent) : QWidget(parent) {}

TfVideo::~TfVideo()
{
    if (fVideo == this)
        fVideo = nullptr;
}

void TfVideo::ApplyLanguage()
{
    // Waits for the form's controls.
}
