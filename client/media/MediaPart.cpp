#include "client/media/MediaPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& MediaPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MediaPart::client() const { return static_cast<const TfChatClient&>(*this); }

void MediaPart::UpdateKeepAwake()
{
    // Waits for calls, conferences and screen sharing.
}

void MediaPart::StopAllScreenSharing()
{
    // Waits for screen sharing.
}

void MediaPart::ShowScreenRequestWindow(const QString&)
{
    // Waits for screen sharing.
}

void MediaPart::UpdateClipboardViewer()
{
    // Waits for the remote-control clipboard link.
}

void MediaPart::FreeConferenceRenderer()
{
    // Waits for the conference renderer.
}

void MediaPart::WMDrawClipboard(TMessage&)
{
    // Waits for the remote-control clipboard link.
}

void MediaPart::WMChangeCBChain(TMessage&)
{
    // Waits for the remote-control clipboard link.
}

bool MediaPart::SpeakButtonReady() const
{
    return false;  // waits for the conference speaker area
}

void MediaPart::btVideoConferenceStartRecordClick()
{
    // waits for the conference speaker area
}

bool MediaPart::CallActive() const
{
    return false;  // waits for one-to-one calls
}

int MediaPart::FindCallPeerByName(const QString&) const
{
    return -1;  // waits for the call window
}

bool MediaPart::StartOutgoingCall(const QString&, const QByteArray&)
{
    return false;  // waits for the call window
}

void MediaPart::PrepareCallWindow()
{
    // waits for the call window
}

bool MediaPart::ShowScreenViewer(const QString&)
{
    return false;  // waits for the screen viewer
}

void MediaPart::OpenScreenViewer(const QString&)
{
    // waits for the screen viewer
}
