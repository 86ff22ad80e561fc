#include "client/media/MediaPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& MediaPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MediaPart::client() const { return static_cast<const TfChatClient&>(*this); }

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
