#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class hvDataGet;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QToolButton;

// The one-to-one call window and its table of call peers. One instance, created at start-up in
// the fixed form order and kept until exit; the table and its timers work whether the window is
// shown or not. Every peer has a window of its own (TfVideoRemoteUser); closing it ends the call.
class TfVideo : public QWidget {
    Q_OBJECT
public:
    explicit TfVideo(QWidget* parent = nullptr);
    ~TfVideo() override;

    // Sets the texts of the controls from the loaded language file.
    void ApplyLanguage();

    // The table.
    void CreateCallPeer(const QByteArray& address, const QString& name, bool ringing);
    bool StartOutgoingCall(const QString& name, const QByteArray& ownKey);
    bool HandleCallRequest(const QString& name, const QByteArray& address, const QByteArray& key);
    // The callee answered (server command 74 sub-kind 1).
    void HandleCallAnswered(const QString& name, const QByteArray& key, const QByteArray& address);
    void HandleCallEnded(const QString& name);
    // The session ended: every call ends without a hang-up.
    void EndAllCalls();
    // The server renamed an online user.
    void HandleUserRenamed(const QString& oldName, const QString& newName);
    void AcceptCallClick(int slot);
    void RemoteWindowClose(int slot);
    void RemoteWindowActivate(int slot);
    int FindCallPeerByName(const QString& name) const;
    int FindCallPeerByAddress(const QByteArray& address) const;
    bool HasActiveCall() const;

    // The call a media datagram belongs to: the sender's 4 address bytes and the datagram's
    // 5-byte head (marker and the receiver's own key); -1 when no active call matches.
    int FindCallPeerByKey(const QByteArray& address4, const QByteArray& key5) const;
    // Plays one media record (reader standing on the kind byte) for the call in that slot.
    void ProcessCallMedia(hvDataGet& data, int slot);
    // Sends one built media datagram to every connected peer: straight to its address with its
    // key written in, or in one relay packet for the peers whose media go through the server.
    // Kind is the relay packet's key: 10 video, 11 voice.
    void SendToCallPeers(QByteArray& datagram, char kind);
    // Whether the next voice goes to a peer that has had none on its present path (he answered,
    // called again or turned to the relay since), so it has to begin a new encoder stream.
    bool VoiceStartsForAPeer() const;

    // Shows the window (the call is placed or answered) and starts the chosen sources.
    void ShowCallWindow();
    // Opens or closes the call microphone after the audio pause and the devices.
    void ApplyAudioSource();
    void btAudioPauseClick();
    void ShowSoundLevel(int level);

    void tmRinginTimer();
    void tmTurnToTransmittionOverServerTimer();
    // Every second: the local statistics line and each peer's, from the counters of the period.
    void tmStatisticsTimer();
    // Every 500 ms while the window is shown: a peer silent for 1.5 s loses its level gauge, one
    // without frames for 2.5 s gets the no-video picture.
    void tmNoSignalTimer();

    // Peer windows: all share one remembered place. PlaceRemoteWindow puts a new window there
    // (or, with none remembered, 640 x 480 centred and 290 pixels to the right) inside the work
    // area; the save timer remembers where the user moved the first one.
    void PlaceRemoteWindow(QWidget* window);
    static QRect FirstRemotePlacement(const QRect& workArea, const QRect* saved, double scale);
    void tmSaveRemoteUserPosTimer();
    // Pixels under a peer's picture: the level panel and volume bar, the statistics line, and
    // the gaps between them, by what the settings show.
    int RemotePanelsHeight(int slot) const;
    // Puts the panels under the picture, the statistics line centred, and sets the window's
    // smallest size (a 320 pixel wide picture, 134 high, above the panels).
    void ArrangeRemotePanels(int slot);
    // The peer window was resized: the picture takes the new width and what the panels leave.
    void RemoteWindowResize(int slot);
    // The statistics or volume switch changed: every peer window keeps its picture and fits its
    // height to the panels.
    void RelayoutRemoteWindows();
    void pmRemoteVideoPopup();
    void miVideoRemoteUsersShowStatisticsClick();
    void miVideoRemoteUsersShowVolumeClick();
    // The font of the local statistics line follows the room the buttons leave it; with almost
    // none the line goes.
    void pLocalStatisticsResize();

    bool AudioPaused = false;
    bool VideoPaused = false;

    // Controls.
    QLabel* LocalImage = nullptr;
    QToolButton* btAudioPause = nullptr;
    QProgressBar* cgSoundLevel = nullptr;
    QWidget* pButtons = nullptr;
    QWidget* pButtonsRight = nullptr;
    QWidget* pLocalStatistics = nullptr;
    QLabel* lbLocalStatistics = nullptr;
    QMenu* pmRemoteVideo = nullptr;
    QAction* miVideoRemoteUsersShowStatistics = nullptr;
    QAction* miVideoRemoteUsersShowVolume = nullptr;
    QMenu* pmRemoteAcceptCall = nullptr;
    QAction* miAcceptCallForbidVideo = nullptr;
    QAction* miAcceptCallForbidAudio = nullptr;
    QTimer tmRingin;
    QTimer tmTurnToTransmittionOverServer;
    QTimer tmStatistics;
    QTimer tmNoSignal;
    QTimer tmSaveRemoteUserPos;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRemoteWindow(int slot);
    void applyRelayMode(int slot);
    void tellNoSound(int slot);
    void freeSlotControls(int slot);
    void paintNoVideo(QLabel* image) const;
    QIcon icon(const QString& name) const;
    void layoutRemoteWindow(int slot, bool keepPictureHeight);
    void centreAcceptButton(int slot);
    void applyRemoteMinimum(int slot);
    uint32_t lastStatisticsTick = 0;
    // Set while the program itself sizes a peer window: its resize handling stays out.
    bool remoteSizing = false;
};

extern FormHolder<TfVideo> fVideo;
