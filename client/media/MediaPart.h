#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include <memory>

#include "platform/GlobalKeyWatch.h"
#include "platform/ScreenSaverInhibit.h"
#include "client/parts/MediaLines.h"
#include "client/parts/Links.h"

struct TMessage;
class ClipboardWatch;
class QImage;
class hvDataGet;
class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QWidget;
class MediaPicture;
class WorkerThread;

class TfChatClient;

// The main form's members for voice, video and screen sharing. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class MediaPart : public hvLinks, public hvMediaLines {
public:
    // Keeps the display awake while a one-to-one call or a file transfer runs (conferences join
    // the rule when they are built), and lets it sleep again after.
    void UpdateKeepAwake() override;
    // The desktop's screen-saver inhibitor the rule above drives.
    hvScreenSaverInhibit KeepAwake;
    hvScreenSaverInhibit& KeepAwakeInhibitor() override { return KeepAwake; }
    void StopAllScreenSharing() override;
    // Shows the screen-request window of that user (a click on its notification).
    void ShowScreenRequestWindow(const QString& user) override;
    void UpdateClipboardViewer() override;
    // The conference speak button: ready when its area and the button are visible and enabled.
    bool SpeakButtonReady() const override;
    // True while a one-to-one call runs.
    bool CallActive() const override;
    // The call window's peer slot of a user, or -1 when no call with him runs.
    int FindCallPeerByName(const QString& name) const override;
    bool ProcessCallDatagram(const QByteArray& address4, const QByteArray& key, hvDataGet& data) override;
    // Opens the call window's outgoing call to a user with the call key; false when it cannot.
    bool StartOutgoingCall(const QString& name, const QByteArray& key) override;
    // Stops the conference's capture and playback and shows the call window.
    void PrepareCallWindow() override;
    // The server imposed call settings (command 92): the call settings dialog locks their controls,
    // a shown call window applies changed video settings, the microphone changed voice settings.
    void ApplyEnforcedCallSettings(bool videoChanged, bool audioChanged) override;
    // Shows the call microphone's peak level (0..128) in the call window.
    void ShowCallSoundLevel(int level);
    // Server command 74: call requests, answers, hang-ups and relayed call media.
    void HandleCallSignalling(hvDataGet& data);
    // A user went offline: his call ends without a hang-up.
    void EndCallWith(const QString& name) override;
    // The session ended: every call ends without a hang-up.
    void EndAllCalls() override;
    // The server gave an online user another name; his call follows him.
    void RenameCallPeer(const QString& oldName, const QString& newName) override;
    // Brings a screen viewer for the user forward; false when there is none.
    bool ShowScreenViewer(const QString& name) override;
    // Opens the viewer of a requested screen.
    void OpenScreenViewer(const QString& name) override;

    // ---- Conferences: protocol and state ----
    // Server command 99 (after its command byte).
    void HandleConference(hvDataGet& data);
    // Sub-kind 0: a new settings record, the rest of the packet.
    void ApplyConferenceSettings(const QByteArray& record);
    void btVideoConferenceConnectClick();
    void btVideoConferenceDisconnectClick();
    void LeaveConference(const QString& channel, bool tell) override;
    // The speak button (and the speaker hotkey): takes or gives up the tribune of the current channel.
    void btVideoConferenceStartRecordClick() override;
    void SetConferenceSpeaker(const QString& channel, const QString& user);
    // Tribune management: release the current speaker, or invite the member of the invite item.
    void miSpeakerClearClick();
    void InviteItemClick(int tag);
    // The device controller, every 30 ms while a conference is joined.
    void tmVideoConferenceDeviceControllerTimer();
    void tmVideoConferenceOnlySendDesktopTimer();
    void StopConferenceMedia() override;
    // For the own name whether the conference microphone is open, for another whether his audio plays.
    bool IsConferenceAudioActive(const QString& user) const override;
    bool OwnVoiceMuted() const override;
    // A channel has a conference when the settings switch conferences on and list it (any case).
    bool ChannelHasConference(const QString& channel) const;
    // Whether any joined channel's conference is joined.
    bool AnyConferenceJoined() const;
    // Whether the client holds the tribune in some joined channel.
    bool HoldsAnyTribune() const;
    // The joined channel that is the current chat window, or -1.
    int CurrentConferenceChannel() const;
    // The session ended: every conference is left without a word to the server.
    void ConferenceSessionEnded() override;
    // A session began: the connect button works again.
    void ConferenceSessionBegan() override;
    // Users: joining and leaving the current channel, going offline or taking another name.
    void ConferenceUserJoinedChannel(const QString& channel, const QString& user) override;
    void ConferenceUserLeftChannel(const QString& channel, const QString& user) override;
    void ConferenceUserGone(const QString& user) override;
    // The chat-window switch: the panel and the tile area follow the new current window.
    void ConferenceWindowSwitched() override;
    // After login, the tiles shown are built again.
    void RebuildConferenceTiles() override;
    // The microphone and the sound output saved in the settings become the conference's devices.
    void UseSavedConferenceDevices();

    bool ConferenceMicMuted = false;
    bool ConferenceCameraOff = false;
    QTimer* tmVideoConferenceDeviceController = nullptr;
    QTimer* tmVideoConferenceOnlySendDesktop = nullptr;

    // ---- Conferences: the speaker panel ----
    // Builds the panel, the tile area and the device menu once (they live on the chat area and the
    // user list's place of the main surface).
    void CreateConferenceControls() override;
    void CreateConferenceTimers() override;
    void UpdateConferencePanel() override;
    void UpdateSpeakButtonEnabled();
    // Whether the speak button is offered by the speak mode (2: only to channel managers).
    bool SpeakButtonOffered() const;
    void LayoutSpeakerPanel(const QString& channel);
    void ApplySpeakerPanelHeight();
    // The panel's height limits with speaker video, L and U.
    void SpeakerPanelLimits(int& lower, int& upper) const;
    void DrawConferenceSoundLevel(int level);
    void imSoundLevelClick();
    void imSoundLevelMouseEnter();
    void imSoundLevelMouseLeave();
    void imSoundLevelMouseDown(int button);
    void imSoundLevelMouseUp(int button);
    void sbVideoConferenceSpeakerMouseDown(int button, int y);
    void sbVideoConferenceSpeakerMouseMove(int y);
    void sbVideoConferenceSpeakerMouseUp(int button, int y);
    void btVideoConferenceConfigureDevicesClick();
    void btVideoConferenceSendDesktopClick();
    void miVideoConferenceSourceDesktopClick();
    void btVideoConferenceFullScreenClick();
    void imSpeakerFrameDblClick();
    void miVideoConferenceFullScreenClick();
    // The desktop is the speaker picture (the checked state of miVideoConferenceSourceDesktop).
    bool DesktopSourceChecked() const;
    // The chat views take the space below the speaker panel: height, then top.
    void FitChatViewsBelowSpeakerPanel();
    // The speaker panel's height while it is shown, else 0.
    int ShownSpeakerPanelHeight() const override;

    MediaPicture* sbVideoConferenceSpeaker = nullptr;
    MediaPicture* imSpeakerFrame = nullptr;
    MediaPicture* imSoundLevel = nullptr;
    QToolButton* btVideoConferenceConnect = nullptr;
    QToolButton* btVideoConferenceStartRecord = nullptr;
    QToolButton* btVideoConferenceDisconnect = nullptr;
    QToolButton* btVideoConferenceConfigureDevices = nullptr;
    QToolButton* btVideoConferenceSendDesktop = nullptr;
    QToolButton* btVideoConferenceFullScreen = nullptr;
    int SpeakerPanelHeight = 0;
    bool SpeakerDragActive = false;
    int SpeakerDragY = 0;
    int SpeakerDragHeight = 0;
    uint32_t SpeakerResizeTick = 0;
    // The tick of the last step of a height drag that moved the panel; pictures wait 10 ms after it.
    uint32_t SpeakerDragStepTick = 0;
    QList<int> SoundLevelPoints;
    bool SoundLevelHover = false;
    bool SoundLevelPressed = false;

    // ---- Conferences: pictures ----
    void QueueTileFrame(const QString& user, const QByteArray& jpeg);
    void QueueSpeakerFrame(const QString& channel, const QString& user, quint8 desktop, const QByteArray& cursor,
                           const QByteArray& jpeg);
    // The decoder's hand-back: a decoded picture (0x0 when empty or undecodable) with its marker.
    void ShowDecodedConferenceFrame(const QImage& picture, const QByteArray& key, quint8 byteValue, const QByteArray& extra);
    void ScaleSpeakerFrame(const QString& channel, const QString& user, quint8 byteValue, QImage picture);
    void DrawSpeakerFrame(QImage picture, const QByteArray& marker);
    bool TakeWaitingSpeakerFrame();
    void DropPendingSpeakerFrames();
    void ResetSpeakerFrame(const QString& user, int width, int height);
    void FreeConferenceRenderer() override;
    // Hands a picture to the decoder; its result comes back through ShowDecodedConferenceFrame.
    void StartConferenceDecode(const QByteArray& key, const QByteArray& jpeg, quint8 byteValue, const QByteArray& extra);
    // The newest speaker picture that came while the one before it of the same speaker was being
    // decoded: it is decoded next (an older one waiting is skipped), so the last picture a speaker
    // sends is always shown, however slowly his pictures come.
    struct sWaitingDecode {
        QByteArray marker;
        QByteArray jpeg;
        quint8 desktop = 0;
        QByteArray cursor;
    };
    sWaitingDecode WaitingSpeakerDecode;
    // The user and size last given to ResetSpeakerFrame.
    QString ShownSpeaker;
    int ShownSpeakerWidth = 0;
    int ShownSpeakerHeight = 0;
    // The scaler of speaker pictures and what waits for it.
    std::unique_ptr<WorkerThread> SpeakerScaler;
    QByteArray WaitingSpeakerMarker;
    QImage WaitingSpeakerPicture;
    QSize WaitingSpeakerTarget;
    quint8 WaitingSpeakerByte = 0;
    // The scaler's limit for smooth scaling of camera pictures.
    qint64 ConferenceScaleThreshold = 2240;

    // ---- Conferences: the device menu and the speaker hotkey ----
    void pmVideoConferencePopup();
    void FreeConferenceMenuItems() override;
    void VideoSourceItemClick(int tag);
    void AudioSourceItemClick(int tag);
    void AudioOutItemClick(int tag);
    void miSpeakerHotkeyOffClick(int tag);
    // The key dialog's key handler: any key closes it, a key other than Escape becomes the hotkey.
    bool HotkeyDialogShortCut(int virtualKey);
    void CreateConferenceMenu();
    QMenu* pmVideoConference = nullptr;
    QAction* miSpeakerClear = nullptr;
    QMenu* miSpeakerInvite = nullptr;
    QAction* miSpeakerSeparator = nullptr;
    QAction* miVideoConferenceFullScreen = nullptr;
    QAction* miVideoConferenceSourceDesktop = nullptr;
    QMenu* miVCVideoSourceList = nullptr;
    QMenu* miVCAudioSourceList = nullptr;
    QMenu* miVCAudioOutList = nullptr;
    QMenu* miSpeakerHotkey = nullptr;
    QAction* miSpeakerHotkeyItems[14] = {};
    // Beside the hotkey items where the desktop offers no way to see the key while another
    // program is in front: the key then works only in this program's windows.
    QAction* miSpeakerHotkeyFocusOnly = nullptr;
    // The speak key while another program is in front: watched while a conference is joined and
    // a key is set (FollowSpeakKey), made on first use.
    GlobalKeyWatch& SpeakKeyWatch();
    void FollowSpeakKey();
    // The watched key went down somewhere on the desktop.
    void SpeakKeyPressedOnDesktop();
    std::unique_ptr<GlobalKeyWatch> SpeakKeys;
    QStringList InviteNames;
    // Wave-input identifiers of the microphone items (item k at k - 2).
    int MicrophoneItemIds[50] = {};
    QList<QByteArray> SoundOutputDevices;

    // ---- Conferences: the tile area ----
    QScrollArea* sbVideoConferenceUL = nullptr;
    void sbVideoConferenceULResize() override;
    // Shows the tile area over the user list (same bounds, in front, fast search off) or hides it.
    void ShowConferenceTileArea(bool show);
    // The tiles cover the current channel's user list while its conference shows participant
    // pictures, whether this user has joined it or not; otherwise the list shows. With
    // onlyIfResized they are built again only when their shown size changed.
    void ShowTilesForCurrentChannel(bool onlyIfResized = false);
    // The tile area as a widget the main surface places.
    QWidget* ConferenceTileArea() const override;
    bool ConferenceTileAreaShown() const override;

    // ---- Screen sharing ----
    // Server command 101: desktop sharing between this user and another, either way round.
    void HandleScreenSharing(hvDataGet& data);
    // A user went offline: sharing to him and viewing his screen end.
    void ScreenSharingUserLeft(const QString& name) override;
    // The session ended: every sharing and every viewer ends, last first.
    void ScreenSharingSessionEnded() override;
    void ArrangeUserListVideo() override;
    // The clipboard as remote control sees it.
    ClipboardWatch& RemoteClipboard();
    // The timers of remote control, started when needed; each stops itself when done.
    void StartRemoteMouseUpCheck() override;
    void StartRemoteMouseCursor();
    void StartLayoutCheck();
    void tmRemoteCotrolMouseCursorTimer();
    void tmRemoteControlCheckForMouseUpTimer();
    void tmRemoteControlCheckForLangChangeTimer();
    bool RemoteMouseCursorRunning() const;

public:
    MediaPart();
    ~MediaPart();

private:
    // On Wayland the desktop source is the desktop's screen cast, held while the source is on:
    // turning it on asks the desktop (its dialog, or the profile's remembered choice), a cancelled
    // dialog or a cast that ends turns it off again.
    void holdDesktopCast(bool on);
    bool desktopCastWatched = false;
    // The user copied something: the peers of the shared screens get the text.
    void SendClipboardToScreenPeers();
    struct sScreenSharingState;
    sScreenSharingState& screenState();
    std::unique_ptr<sScreenSharingState> screenSharing;
};

