#pragma once

#include <QByteArray>
#include <QString>

#include "platform/ScreenSaverInhibit.h"

struct TMessage;
class hvDataGet;

class TfChatClient;

// The main form's members for voice, video and screen sharing. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class MediaPart {
public:
    // Keeps the display awake while a one-to-one call or a file transfer runs (conferences join
    // the rule when they are built), and lets it sleep again after.
    void UpdateKeepAwake();
    // The desktop's screen-saver inhibitor the rule above drives.
    hvScreenSaverInhibit KeepAwake;
    void StopAllScreenSharing();
    // Shows the screen-request window of that user (a click on its notification).
    void ShowScreenRequestWindow(const QString& user);
    void UpdateClipboardViewer();
    void FreeConferenceRenderer();
    void WMDrawClipboard(TMessage& message);
    void WMChangeCBChain(TMessage& message);
    // The conference speak button: ready when its area and the button are visible and enabled.
    bool SpeakButtonReady() const;
    void btVideoConferenceStartRecordClick();
    // True while a one-to-one call runs.
    bool CallActive() const;
    // The call window's peer slot of a user, or -1 when no call with him runs.
    int FindCallPeerByName(const QString& name) const;
    // Opens the call window's outgoing call to a user with the call key; false when it cannot.
    bool StartOutgoingCall(const QString& name, const QByteArray& key);
    // Stops the conference's capture and playback and shows the call window.
    void PrepareCallWindow();
    // Shows the call microphone's peak level (0..128) in the call window.
    void ShowCallSoundLevel(int level);
    // Server command 74: call requests, answers, hang-ups and relayed call media.
    void HandleCallSignalling(hvDataGet& data);
    // A user went offline: his call ends without a hang-up.
    void EndCallWith(const QString& name);
    // The session ended: every call ends without a hang-up.
    void EndAllCalls();
    // The server gave an online user another name; his call follows him.
    void RenameCallPeer(const QString& oldName, const QString& newName);
    // Brings a screen viewer for the user forward; false when there is none.
    bool ShowScreenViewer(const QString& name);
    // Opens the viewer of a requested screen.
    void OpenScreenViewer(const QString& name);

protected:
    MediaPart() = default;
    ~MediaPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
