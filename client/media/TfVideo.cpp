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

int TfVideo::FindCallPeerByKey(const QByteArray& address4, const QByteArray& key5)
{
    Q_UNUSED(address4);
    // Only call media heads (kind 18) name a call; the call slots wait for one-to-one calls,
    // so until then no datagram has a call.
    if (key5.size() != 5 || quint8(key5.at(0)) != 18)
        return -1;
    return -1;
}

void TfVideo::ProcessCallMedia(hvDataGet&, int)
{
    // Waits for the calls' audio and video playback.
}
