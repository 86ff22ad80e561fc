#pragma once

// What the other parts, the windows and the handlers ask of voice, video and screen sharing:
// the server's imposed call settings, the session's and the users' comings and goings, starting a call or a screen viewer, the conference controls the main
// surface lays out, the main window's clipboard and closing hooks, keeping the display awake.
// The media part implements it; code that needs nothing more includes this header and not the
// media part's, so a change inside the media part rebuilds the media folder and its tests, not
// its callers.

#include <QByteArray>
#include <QString>

struct TMessage;
class hvDataGet;
class hvScreenSaverInhibit;
class QWidget;

class hvMediaLines {
public:
    // The server imposed call settings (command 92): the call settings dialog locks their controls,
    // a shown call window applies changed video settings, the microphone changed voice settings.
    virtual void ApplyEnforcedCallSettings(bool videoChanged, bool audioChanged) = 0;

    // ---- The session and the users ----
    // A session began: the conference connect button works again.
    virtual void ConferenceSessionBegan() = 0;
    // The session ended: every call ends without a hang-up.
    virtual void EndAllCalls() = 0;
    // The session ended: every sharing and every viewer ends, last first.
    virtual void ScreenSharingSessionEnded() = 0;
    // The session ended: every conference is left without a word to the server.
    virtual void ConferenceSessionEnded() = 0;
    // A user went offline: his call ends without a hang-up.
    virtual void EndCallWith(const QString& name) = 0;
    // A user went offline: sharing to him and viewing his screen end.
    virtual void ScreenSharingUserLeft(const QString& name) = 0;
    // The server gave an online user another name; his call follows him.
    virtual void RenameCallPeer(const QString& oldName, const QString& newName) = 0;
    // Conference users: joining and leaving a channel, going offline or taking another name.
    virtual void ConferenceUserJoinedChannel(const QString& channel, const QString& user) = 0;
    virtual void ConferenceUserLeftChannel(const QString& channel, const QString& user) = 0;
    virtual void ConferenceUserGone(const QString& user) = 0;

    // ---- Calls ----
    // True while a one-to-one call runs.
    virtual bool CallActive() const = 0;
    // The call window's peer slot of a user, or -1 when no call with him runs.
    virtual int FindCallPeerByName(const QString& name) const = 0;
    // A datagram of call media came on the UDP media socket from that address (4 bytes, text
    // order), its 5-byte call key read: the call window's peer with that address and key takes
    // the rest. Without a call window there is no call for it to belong to: false.
    virtual bool ProcessCallDatagram(const QByteArray& address4, const QByteArray& key, hvDataGet& data) = 0;
    // Stops the conference's capture and playback and shows the call window.
    virtual void PrepareCallWindow() = 0;
    // Opens the call window's outgoing call to a user with the call key; false when it cannot.
    virtual bool StartOutgoingCall(const QString& name, const QByteArray& key) = 0;
    // Keeps the display awake while a one-to-one call or a file transfer runs, and lets it sleep
    // again after.
    virtual void UpdateKeepAwake() = 0;
    // The desktop's screen-saver inhibitor the rule above drives.
    virtual hvScreenSaverInhibit& KeepAwakeInhibitor() = 0;

    // ---- Screen sharing ----
    // Brings a screen viewer for the user forward; false when there is none.
    virtual bool ShowScreenViewer(const QString& name) = 0;
    // Opens the viewer of a requested screen.
    virtual void OpenScreenViewer(const QString& name) = 0;
    // Shows the screen-request window of that user (a click on its notification).
    virtual void ShowScreenRequestWindow(const QString& user) = 0;
    virtual void StopAllScreenSharing() = 0;
    // Watches the clipboard while a screen is shared either way, for remote control's clipboard.
    virtual void UpdateClipboardViewer() = 0;

    // ---- Conferences ----
    virtual void LeaveConference(const QString& channel, bool tell) = 0;
    // The chat-window switch: the panel and the tile area follow the new current window.
    virtual void ConferenceWindowSwitched() = 0;
    // After login, the tiles shown are built again.
    virtual void RebuildConferenceTiles() = 0;
    // The conference speak button: ready when its area and the button are visible and enabled.
    virtual bool SpeakButtonReady() const = 0;
    // The speak button (and the speaker hotkey): takes or gives up the tribune of the current channel.
    virtual void btVideoConferenceStartRecordClick() = 0;
    // Builds the speaker panel, the tile area and the device menu once (they live on the chat
    // area and the user list's place of the main surface), when the conference first needs them.
    virtual void CreateConferenceControls() = 0;
    // The conference's timers, made with the main surface: the tribune and the session's end
    // run them with or without the panel.
    virtual void CreateConferenceTimers() = 0;
    virtual void UpdateConferencePanel() = 0;
    // The height of the speaker panel while it is shown, else 0: the chat views take the space
    // below it.
    virtual int ShownSpeakerPanelHeight() const = 0;
    // The tile area (over the user list while shown) and whether it is shown.
    virtual QWidget* ConferenceTileArea() const = 0;
    virtual bool ConferenceTileAreaShown() const = 0;
    // Whether a user's sound is heard in the conference now.
    virtual bool IsConferenceAudioActive(const QString& user) const = 0;
    // Whether the user has silenced their own voice where it would go: the conference microphone
    // switched off while a conference is joined, or the call's audio paused while a call runs.
    // Nothing tells the client whether another user's microphone is off.
    virtual bool OwnVoiceMuted() const = 0;
    virtual void sbVideoConferenceULResize() = 0;
    // The main window closes: the conference's pictures, menus and devices are let go.
    virtual void FreeConferenceRenderer() = 0;
    virtual void FreeConferenceMenuItems() = 0;
    virtual void StopConferenceMedia() = 0;
    // The video tiles over the user list follow its new size.
    virtual void ArrangeUserListVideo() = 0;
    // Remote control watches for the mouse button going up (the timer stops itself when done).
    virtual void StartRemoteMouseUpCheck() = 0;

protected:
    ~hvMediaLines() = default;
};

// What links.mediaLines() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvMediaLines& MediaLinesOf(const hvLinks& links);
