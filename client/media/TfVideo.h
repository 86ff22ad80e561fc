#pragma once
#include "client/foundation/dialogs/OnDemandForm.h"
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class hvDataGet;
class hvLinks;
class NotifierPresence;
class ScreenGrabber;
class QDBusConnection;
class QLabel;
class QMenu;
class QAction;
class QFrame;
class QMouseEvent;
class QProgressBar;
class QToolButton;
class CameraCapture;
class TVideoImage;
class cLocalFrameProcessThread;
class cLocalFrameScaleThread;
class cRemoteFrameProcessThread;
class cRemoteFrameScaleThread;

// The one-to-one call window and its table of call peers. One instance, built the first time it is
// used and kept until exit; the table and its timers work whether the window is shown or not. Every
// peer has a window of its own (TfVideoRemoteUser); closing it ends the call. The window shows the
// local picture (camera or desktop), the microphone's level and the buttons of the local side; its
// frame threads encode, send and show the pictures.
class TfVideo : public QWidget {
    Q_OBJECT
public:
    // Links: those of the main form the window works for, or nullptr when there is none (a window
    // without one touches no settings, sends nothing and tells no one).
    explicit TfVideo(hvLinks* links, QWidget* parent = nullptr);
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
    // The peer hung up (server command 74 sub-kind 2). A call of the user's that was never
    // answered was refused: the user is told so in the current chat window.
    void HandleHangUp(const QString& name);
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
    // Whether a call takes the local pictures and voice: one placed by the user or answered. A
    // call that only rings needs neither, and without any the camera, the desktop copies and the
    // microphone rest, though the window stays.
    bool CallNeedsLocalMedia() const;
    // Brings up a ringing call's window (its desktop notification was clicked).
    void OpenRingingWindow(int slot);
    // The desktop notification that stands for a ringing call, or nullptr.
    NotifierPresence* CallNotice(int slot) const;

    // The call a media datagram belongs to: the sender's 4 address bytes and the datagram's
    // 5-byte head (marker and the receiver's own key); -1 when no active call matches.
    int FindCallPeerByKey(QByteArrayView address4, QByteArrayView key5) const;
    // Plays one media datagram (the whole of it, head included, read where it lies) for the call
    // in that slot. Relayed: it came through the server, which says nothing about the direct path.
    void ProcessCallMedia(QByteArrayView datagram, int slot, bool relayed = false);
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

    // ---- The video side ----
    // After a change of video pause, desktop sending or camera: buttons, the desktop timer, and
    // the camera stopped and started again when it is to run.
    void ApplyVideoSource();
    // Shows each encoded frame decoded again in the local picture for three seconds, so the user
    // sees what a quality change does.
    void StartQualityPreview();
    void tmPreviewTimer();
    // Every 333 ms while the desktop is sent: a picture of the screen, when the encoder is free.
    void tmDesktopStreamingTimer();
    // The screen as the desktop source sends it (X11: the toolkit's copy of the screen).
    static QImage GrabDesktop();
    // A picture scaled down to what a peer takes, in its own shape.
    static QImage ScaledForCall(QImage picture);
    void btVideoPauseClick();
    void btConfigureClick();
    void btSendDesktopClick();
    void btChangeCameraClick();
    void btFullScreenClick();
    void pmLocalVideoPopup();
    void miRemoteVideoFullScreenClick();
    // The buttons left to right, each shown only where it has something to do.
    void ArrangeButtons();
    int ButtonBarHeight() const;
    // The local picture takes the shape of the local frames; the window follows its height.
    void FitLocalImageToAspect(int width, int height);
    void pLocalVideoResize();
    // The no-video picture: silver with a light border, the user icon in the middle.
    void PaintNoVideo(QImage& bitmap) const;
    void PaintNoVideo(TVideoImage* image) const;
    // A press on a video picture drags its window; a second one on the same point within 700 ms
    // opens the full-screen view.
    void VideoImageMouseDown(TVideoImage* image, QMouseEvent* event);
    // The call window's size rule: the picture keeps its aspect while the user drags an edge.
    // proposed is the outer size the user asks for; the result the size the window takes.
    QSize FormCanResize(QSize proposed);
    QSize RemoteWindowCanResize(int slot, QSize proposed);
    // A resize that changed only the width makes the pictures width-driven; only the height,
    // height-driven.
    void NoteResize(QSize oldSize, QSize newSize);
    // The peer's picture takes the shape of its frames (and the window its height).
    void FitRemoteImageToAspect(int slot, int width, int height);

    // The camera (one at a time): built from the settings and the format dialog's choice; 0 or
    // an error code, which callers ignore.
    int BuildCaptureGraph();
    void StopCaptureGraph();
    bool GraphRunning() const { return graphRunning_; }
    CameraCapture* CaptureGraph() const { return capture_.get(); }

    // The frame threads: the local two live while the window is shown, each peer's two with its
    // slot.
    void StartLocalFrameThreads();
    void StopLocalFrameThreads();
    // A local frame (camera or desktop) goes to the scaler when it is free and to the encoder;
    // false when the encoder was busy and the frame was dropped. Any thread.
    bool HandLocalFrameOver(const QImage& frame, bool desktop);
    // Where the local scaler draws now (the picture, the full-screen inset, or nowhere).
    void UpdateLocalFrameTarget();
    // Preview mode: the encoded frame decoded again, in the local picture.
    void ShowPreviewFrame(const QByteArray& jpeg);
    // The JPEG quality the settings give (10..80).
    int QualitySetting() const;
    void QueueRemoteFrameScale(int slot, const QImage& decoded, bool desktop);
    void ShowScaledRemoteFrame(int slot, const QImage& bitmap, int height, int width);
    // Sets the scaling thresholds from the processor's name.
    static void DetectCpuClass();
    // Sends one encoded frame to every connected peer: straight, cut in pieces, or through the
    // server, by its size and each peer's path.
    void SendVideoFrame(const QByteArray& jpeg, int32_t frameNumber, bool desktop);
    // A whole received frame of the peer in slot goes to its decoder, or is dropped while that
    // is busy.
    void TakeReceivedFrame(int slot, const QByteArray& jpeg, bool desktop);

    bool AudioPaused = false;
    bool VideoPaused = false;
    bool SendingDesktop = false;
    // No local picture: video paused or no camera, and the desktop not sent.
    bool NoLocalVideo = true;
    bool PreviewMode = false;
    uint32_t PreviewStart = 0;
    // One flag for the call window and every peer window: the last drag changed only the width.
    bool WidthDriven = false;

    std::unique_ptr<cLocalFrameProcessThread> LocalFrameProcessThread;
    std::unique_ptr<cLocalFrameScaleThread> LocalFrameScaleThread;
    std::array<std::unique_ptr<cRemoteFrameProcessThread>, 32> RemoteFrameProcessThreads;
    std::array<std::unique_ptr<cRemoteFrameScaleThread>, 32> RemoteFrameScaleThreads;

    // Controls.
    QWidget* pLocalVideo = nullptr;
    TVideoImage* LocalImage = nullptr;
    QLabel* lbPreview = nullptr;
    QWidget* pSoundLevel = nullptr;
    QToolButton* btVideoPause = nullptr;
    QToolButton* btAudioPause = nullptr;
    QToolButton* btConfigure = nullptr;
    QToolButton* btSendDesktop = nullptr;
    QToolButton* btChangeCamera = nullptr;
    QToolButton* btFullScreen = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QProgressBar* cgSoundLevel = nullptr;
    QWidget* pButtons = nullptr;
    QWidget* pButtonsRight = nullptr;
    QWidget* pLocalStatistics = nullptr;
    QLabel* lbLocalStatistics = nullptr;
    QMenu* pmLocalVideo = nullptr;
    QAction* miLocalVideoFullScreen = nullptr;
    QAction* miChangeCamera = nullptr;
    QAction* miSendDesktop = nullptr;
    QAction* miConfigure = nullptr;
    QAction* miAudioPause = nullptr;
    QAction* miVideoPause = nullptr;
    QMenu* pmRemoteVideo = nullptr;
    QAction* miRemoteVideoFullScreen = nullptr;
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
    QTimer tmPreview;
    QTimer tmDesktopStreaming;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The main form's links, or nullptr when the window works for none.
    hvLinks* const links_;

    void buildLocalSide();
    void formShow();
    void stopLocalSide();
    void setButtonImage(QToolButton* button, int image);
    void setLocalImageHeight(int height);
    void rememberPlace();
    void buildRemoteWindow(int slot);
    void applyRelayMode(int slot);
    void tellNoSound(int slot);
    void freeSlotControls(int slot);
    // The local sources follow whether a call needs them (while the window is shown).
    void followCallNeed();
    void showCallNotice(int slot);
    void endCallNotice(int slot);
    QIcon icon(const QString& name) const;
    void layoutRemoteWindow(int slot, bool keepPictureHeight);
    void centreAcceptButton(int slot);
    void applyRemoteMinimum(int slot);
    uint32_t lastStatisticsTick = 0;
    // The camera and what its frames need off the user-interface thread: the frame-rate divisor
    // and skip counter, and the local threads (guarded while the camera thread offers to them).
    std::unique_ptr<CameraCapture> capture_;
    bool graphRunning_ = false;
    std::mutex localThreadsLock_;
    int frameRateDivisor_ = 0;
    int skipCounter_ = 0;
    // Set while the program itself sizes the call window: its size rule stays out.
    bool localSizing_ = false;
    // The last press on a video picture, for the double press.
    QPoint lastPressPoint_;
    uint32_t lastPressTick_ = 0;
    bool lastPressValid_ = false;
    QSize lastLocalSize_;
    // The last picture shown, stretched while the window is resized (refreshed at most every
    // 200 ms).
    QImage resizeCopy_;
    QElapsedTimer resizeCopyAge_;
    // Set while the program itself sizes a peer window: its resize handling stays out.
    bool remoteSizing = false;
    // Whether the sources were last applied for a call that needs them.
    bool localMediaForCall_ = false;
    // On Wayland, where no program may copy the screen, the desktop sent is the desktop's screen
    // cast (ScreenCastShare, shared with screen sharing and the conference), held while the
    // desktop is sent: turning it on asks the desktop (its dialog, or the profile's remembered
    // choice); a cancelled dialog, a failed cast or the desktop ending it turns it off again. The
    // frames are read from the cast's stream by a grabber of the portal way.
    void holdDesktopCast(bool on);
    void desktopCastEnded();
    bool desktopCastHeld_ = false;
    bool desktopCastWatched_ = false;
    std::unique_ptr<ScreenGrabber> desktopGrabber_;
    QImage desktopScreen_;
    // The desktop notifications of ringing calls, by slot.
    std::array<QPointer<NotifierPresence>, 32> callNotices_;
};

namespace testseams {

// The message bus on which a ringing call's desktop notification is shown, in place of the
// session bus (tests serve a notification service on a bus of their own). Empty: the session
// bus, where the session has one.
using CallNotificationBusSeam = std::function<QDBusConnection()>;
void SetCallNotificationBusSeam(CallNotificationBusSeam seam);

}  // namespace testseams

extern FormHolder<TfVideo> fVideo;
