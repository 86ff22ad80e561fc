#pragma once

class TfChatClient;

// The main form's members for voice, video and screen sharing. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class MediaPart {
protected:
    MediaPart() = default;
    ~MediaPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
