#include "client/media/TfVideo.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/ChatLines.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/FormFacts.h"
#include "client/media/MediaPart.h"
#include "client/protocol/Connection.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSoundPart.h"
#include "client/parts/ApplicationState.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "client/media/hvWaveIn.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "notify/NotifierPresence.h"
#include "platform/DirectSoundOut.h"
#include "platform/SessionBus.h"
#include "platform/TaskbarFlash.h"
#include "platform/TickCount.h"
#include "platform/PlainText.h"
#include "platform/ScreenCapture.h"
#include "client/language/LangString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDBusConnection>
#include <QMoveEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Built on first use while the main form stands, and gone before it: it works for that form.
FORM_GLOBAL_OF_MAIN_FORM(TfVideo, fVideo);
std::array<sVoiceVideoRemoteUsers, kCallPeerCount> CallPeers;

namespace {

// Clients of this version and older cannot take relayed media.
constexpr int kNewestDirectOnlyVersion = 510;
// Without media from the peer for this long after the answer, relay mode 1 turns to the server.
constexpr uint32_t kRelayFallbackMs = 3500;

double remoteScale(const hvLinks* links)
{
    return links ? links->formFacts().ScreenScale : 1.0;
}

int scaledPixels(const hvLinks* links, int pixels)
{
    return int(std::trunc(pixels * remoteScale(links)));
}

// Exactly one modal window is open: a call window that comes up meanwhile stays minimised, so it
// does not cover the question the user has to answer first.
bool oneModalWindowOpen()
{
    int modal = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            ++modal;
    return modal == 1;
}

// A peer's window: closing it (or Esc) ends the call; activating it stops the ringing.
class TfVideoRemoteUser : public QWidget {
public:
    explicit TfVideoRemoteUser(int slot) : QWidget(nullptr), Tag(slot)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    const int Tag;
    // Set when the call window itself takes the window down at exit: no call logic runs then.
    bool Detached = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!Detached && fVideo.Made())
            fVideo->RemoteWindowClose(Tag);
        event->accept();
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Detached && fVideo.Made())
            fVideo->RemoteWindowActivate(Tag);
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange)
            return;
        // While a modal window waits for an answer, a restore from the taskbar is refused.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && oneModalWindowOpen())
            setWindowState(windowState() | Qt::WindowMinimized);
    }
    bool event(QEvent* event) override
    {
        // An activation while a modal window is open is handled, then the window goes back down.
        if (event->type() == QEvent::WindowActivate && oneModalWindowOpen()) {
            const bool handled = QWidget::event(event);
            showMinimized();
            return handled;
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!Detached && fVideo.Made()) {
            fVideo->NoteResize(event->oldSize(), event->size());
            fVideo->RemoteWindowResize(Tag);
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

bool relayablePeer(const QString& name)
{
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(name));
    return user && user->ClientVersion > kNewestDirectOnlyVersion;
}

testseams::CallNotificationBusSeam& callNotificationBusSeam()
{
    static testseams::CallNotificationBusSeam seam;
    return seam;
}

// The bus of the desktop's notification service, when the desktop has one.
bool callNotificationBus(QDBusConnection& bus)
{
    if (callNotificationBusSeam())
        bus = callNotificationBusSeam()();
    else if (SessionBusAvailable())
        bus = QDBusConnection::sessionBus();
    else
        return false;
    return NotifierPresence::NotificationServiceOn(bus);
}

QString incomingCallText(const QString& name)
{
    return ReplaceFirst(LangString(QStringLiteral("Voice"), 4), QStringLiteral("%NAME%"), name);
}

}  // namespace

void testseams::SetCallNotificationBusSeam(CallNotificationBusSeam seam)
{
    callNotificationBusSeam() = std::move(seam);
}

TfVideo::TfVideo(hvLinks* links, QWidget* parent) : QWidget(parent), links_(links)
{
    setObjectName(QStringLiteral("fVideo"));
    setWindowFlag(Qt::Window);
    buildLocalSide();

    pmRemoteVideo = new QMenu(this);
    pmRemoteVideo->setObjectName(QStringLiteral("pmRemoteVideo"));
    miRemoteVideoFullScreen = pmRemoteVideo->addAction(QString());
    miRemoteVideoFullScreen->setObjectName(QStringLiteral("miRemoteVideoFullScreen"));
    pmRemoteVideo->setDefaultAction(miRemoteVideoFullScreen);
    connect(miRemoteVideoFullScreen, &QAction::triggered, this, [this] { miRemoteVideoFullScreenClick(); });
    miVideoRemoteUsersShowStatistics = pmRemoteVideo->addAction(QString());
    miVideoRemoteUsersShowStatistics->setObjectName(QStringLiteral("miVideoRemoteUsersShowStatistics"));
    miVideoRemoteUsersShowStatistics->setCheckable(true);
    connect(miVideoRemoteUsersShowStatistics, &QAction::triggered, this, [this] { miVideoRemoteUsersShowStatisticsClick(); });
    miVideoRemoteUsersShowVolume = pmRemoteVideo->addAction(QString());
    miVideoRemoteUsersShowVolume->setObjectName(QStringLiteral("miVideoRemoteUsersShowVolume"));
    miVideoRemoteUsersShowVolume->setCheckable(true);
    connect(miVideoRemoteUsersShowVolume, &QAction::triggered, this, [this] { miVideoRemoteUsersShowVolumeClick(); });

    pmRemoteAcceptCall = new QMenu(this);
    pmRemoteAcceptCall->setObjectName(QStringLiteral("pmRemoteAcceptCall"));
    miAcceptCallForbidVideo = pmRemoteAcceptCall->addAction(QString());
    miAcceptCallForbidVideo->setObjectName(QStringLiteral("miAcceptCallForbidVideo"));
    miAcceptCallForbidVideo->setCheckable(true);
    miAcceptCallForbidAudio = pmRemoteAcceptCall->addAction(QString());
    miAcceptCallForbidAudio->setObjectName(QStringLiteral("miAcceptCallForbidAudio"));
    miAcceptCallForbidAudio->setCheckable(true);

    tmRingin.setInterval(1500);
    connect(&tmRingin, &QTimer::timeout, this, [this] { tmRinginTimer(); });
    tmTurnToTransmittionOverServer.setInterval(100);
    connect(&tmTurnToTransmittionOverServer, &QTimer::timeout, this, [this] { tmTurnToTransmittionOverServerTimer(); });
    // The statistics run for the whole life of the window, shown or not.
    tmStatistics.setInterval(1000);
    connect(&tmStatistics, &QTimer::timeout, this, [this] { tmStatisticsTimer(); });
    tmStatistics.start();
    tmNoSignal.setInterval(500);
    connect(&tmNoSignal, &QTimer::timeout, this, [this] { tmNoSignalTimer(); });
    tmSaveRemoteUserPos.setInterval(2000);
    connect(&tmSaveRemoteUserPos, &QTimer::timeout, this, [this] { tmSaveRemoteUserPosTimer(); });
    tmPreview.setInterval(250);
    connect(&tmPreview, &QTimer::timeout, this, [this] { tmPreviewTimer(); });
    tmDesktopStreaming.setInterval(333);
    connect(&tmDesktopStreaming, &QTimer::timeout, this, [this] { tmDesktopStreamingTimer(); });
    DetectCpuClass();
    connect(&CallSoundOut, &hvDirectSoundOut::LevelChanged, this, [](int slot, int level) {
        if (slot < 0 || slot >= kCallPeerCount)
            return;
        sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
        if (peer.inUse && peer.levelGauge)
            peer.levelGauge->setValue(level);
    });
}

TfVideo::~TfVideo()
{
    // The program ends: the camera and the frame threads stop first (none waits for this
    // thread), then the peer windows go without any call logic, and the audio devices are
    // released while the application still exists.
    stopLocalSide();
    // A ringing call's notification goes with the program.
    for (QPointer<NotifierPresence>& notice : callNotices_)
        if (NotifierPresence* n = notice.data()) {
            notice = nullptr;
            n->End([] {});
            delete n;
        }
    for (int i = 0; i < kCallPeerCount; ++i) {
        RemoteFrameProcessThreads[size_t(i)].reset();
        RemoteFrameScaleThreads[size_t(i)].reset();
    }
    for (int i = 0; i < kCallPeerCount; ++i) {
        sVoiceVideoRemoteUsers& peer = CallPeers[size_t(i)];
        if (auto* w = static_cast<TfVideoRemoteUser*>(peer.window)) {
            w->Detached = true;
            delete w;
        }
        peer = sVoiceVideoRemoteUsers();
    }
    // Every call's state goes with the window, the voice decoders' included: a window made
    // afterwards starts its first call with fresh ones.
    CallWaveIn.Close();
    CallSoundOut.CloseAll();
    CallSoundOut.ReleaseDevice();
    CallSpeexDecoders.CloseAll();
    if (fVideo == this)
        fVideo = nullptr;
}

void TfVideo::ApplyLanguage()
{
    const QString voice = QStringLiteral("Voice");
    btAudioPause->setToolTip(PlainHint(LangString(voice, 29)));
    miAcceptCallForbidVideo->setText(LangString(voice, 35));
    miAcceptCallForbidAudio->setText(LangString(voice, 36));
    miVideoRemoteUsersShowVolume->setText(LangString(voice, 23));
    miVideoRemoteUsersShowStatistics->setText(LangString(voice, 24));
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (peer.acceptButton)
            peer.acceptButton->setToolTip(PlainHint(LangString(QStringLiteral("Buttons"), 15)));
}

QIcon TfVideo::icon(const QString& name) const
{
    // The graphic packs are loaded early in the start-up; a window made without them keeps
    // plain buttons.
    if (MainGraphics.ProgramFolder.isEmpty())
        return QIcon();
    const QImage image = MainGraphics.GetIcon(QStringLiteral("VideoConference"), name);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// ---- The table ---------------------------------------------------------------------------------

int TfVideo::FindCallPeerByName(const QString& name) const
{
    for (int i = 0; i < kCallPeerCount; ++i)
        if (CallPeers[size_t(i)].inUse && CallPeers[size_t(i)].name == name)
            return i;
    return -1;
}

int TfVideo::FindCallPeerByAddress(const QByteArray& address) const
{
    for (int i = 0; i < kCallPeerCount; ++i)
        if (CallPeers[size_t(i)].inUse && CallPeers[size_t(i)].address == address)
            return i;
    return -1;
}

bool TfVideo::HasActiveCall() const
{
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (peer.inUse)
            return true;
    return false;
}

bool TfVideo::CallNeedsLocalMedia() const
{
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (peer.inUse && peer.accepted)
            return true;
    return false;
}

void TfVideo::followCallNeed()
{
    // A shown window applied its sources when it was shown; after that they change only when a
    // call comes to need them or the last one that did ends (each application restarts the
    // camera).
    if (!isVisible() || CallNeedsLocalMedia() == localMediaForCall_)
        return;
    ApplyVideoSource();
    ApplyAudioSource();
}

void TfVideo::CreateCallPeer(const QByteArray& address, const QString& name, bool ringing)
{
    int slot = -1;
    for (int i = 0; i < kCallPeerCount; ++i)
        if (!CallPeers[size_t(i)].inUse) {
            slot = i;
            break;
        }
    if (slot < 0)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer = sVoiceVideoRemoteUsers();
    peer.inUse = true;
    peer.ringing = ringing;
    peer.accepted = !ringing;
    if (ringing)
        tmRingin.start();
    peer.noSignalShown = true;
    peer.address = address;
    peer.name = name;
    peer.audioInfo = QStringLiteral("no audio");
    peer.frameNumber = -1;
    // Each new peer window is placed at the shared remembered place again.
    WindowPlaces[wpVideoRemote].Placed = false;
    buildRemoteWindow(slot);
    // The peer's decoder and scaler live as long as the call.
    RemoteFrameProcessThreads[size_t(slot)] = std::make_unique<cRemoteFrameProcessThread>(slot);
    RemoteFrameScaleThreads[size_t(slot)] = std::make_unique<cRemoteFrameScaleThread>(slot);
    RemoteFrameScaleThreads[size_t(slot)]->threshold = CallScaleThreshold;
    if (fVideoCallsFullScreen.IsVisible())
        fVideoCallsFullScreen->Arrange();
    if (links_)
        links_->mediaPart().UpdateKeepAwake();
    followCallNeed();
}

void TfVideo::buildRemoteWindow(int slot)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    auto* w = new TfVideoRemoteUser(slot);
    w->setObjectName(QStringLiteral("fRemoteUser%1").arg(slot));
    w->setWindowTitle(PlainTitle(peer.name));
    const double s = remoteScale(links_);
    peer.window = w;
    // The controls are placed by hand (ArrangeRemotePanels): the picture keeps the frame's shape
    // and the panels stand at fixed gaps under it.
    peer.videoImage = new TVideoImage(slot, w);
    peer.videoImage->setObjectName(QStringLiteral("VideoImage"));
    peer.videoImage->setContextMenuPolicy(Qt::NoContextMenu);
    peer.videoImage->OnMouseDown = [this](TVideoImage* image, QMouseEvent* event) { VideoImageMouseDown(image, event); };
    peer.levelPanel = new QFrame(w);
    peer.levelPanel->setObjectName(QStringLiteral("LevelPanel"));
    static_cast<QFrame*>(peer.levelPanel)->setFrameShape(QFrame::Box);
    peer.levelPanel->setFixedHeight(int(std::trunc(14 * s)));
    auto* levelRow = new QVBoxLayout(peer.levelPanel);
    levelRow->setContentsMargins(0, 0, 0, 0);
    peer.levelGauge = new QProgressBar(peer.levelPanel);
    peer.levelGauge->setObjectName(QStringLiteral("LevelGauge"));
    peer.levelGauge->setRange(0, 128);
    peer.levelGauge->setTextVisible(false);
    peer.levelGauge->hide();
    levelRow->addWidget(peer.levelGauge);
    peer.volumeBar = new QSlider(Qt::Horizontal, w);
    peer.volumeBar->setObjectName(QStringLiteral("VolumeBar"));
    peer.volumeBar->setRange(0, 100);
    peer.volumeBar->setTickInterval(10);
    peer.volumeBar->setTickPosition(QSlider::TicksBothSides);
    peer.volumeBar->setValue(100);
    peer.volumeBar->setFixedHeight(35);
    connect(peer.volumeBar, &QSlider::valueChanged, this, [slot](int v) { CallSoundOut.SetVolume(slot, v); });
    peer.statisticsLabel = new QLabel(w);
    peer.statisticsLabel->setTextFormat(Qt::PlainText);
    peer.statisticsLabel->setObjectName(QStringLiteral("StatisticsLabel"));
    if (peer.ringing) {
        // The answer button stands over the picture until the call is answered.
        peer.videoImage->hide();
        miAcceptCallForbidVideo->setChecked(false);
        miAcceptCallForbidAudio->setChecked(false);
        peer.acceptButton = new QToolButton(w);
        peer.acceptButton->setObjectName(QStringLiteral("AcceptButton"));
        peer.acceptButton->setFixedSize(160, 120);
        // The pack's icon is drawn small; the answer button shows it at its own 80 x 80.
        const QIcon accept = icon(QStringLiteral("AcceptCall"));
        if (!accept.isNull())
            peer.acceptButton->setIcon(QIcon(accept.pixmap(accept.availableSizes().value(0, QSize(32, 32)))
                                                 .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        peer.acceptButton->setIconSize(QSize(80, 80));
        peer.acceptButton->setPopupMode(QToolButton::MenuButtonPopup);
        peer.acceptButton->setMenu(pmRemoteAcceptCall);
        peer.acceptButton->setToolTip(PlainHint(LangString(QStringLiteral("Buttons"), 15)));
        if (peer.acceptButton->icon().isNull())
            peer.acceptButton->setText(LangString(QStringLiteral("Voice"), 21));
        connect(peer.acceptButton, &QToolButton::clicked, this, [this, slot] { AcceptCallClick(slot); });
        auto* caption = new QLabel(ReplaceFirst(LangString(QStringLiteral("Voice"), 4), QStringLiteral("%NAME%"), peer.name), w);
        caption->setTextFormat(Qt::PlainText);
        caption->setObjectName(QStringLiteral("lbIncoming"));
        caption->setAlignment(Qt::AlignCenter);
        // The caption goes with the button when the call is answered.
        connect(peer.acceptButton, &QObject::destroyed, caption, &QObject::deleteLater);
        peer.acceptButton->setFocus();
    }
    // One line high; the width follows the text (ArrangeRemotePanels).
    peer.statisticsLabel->setFixedHeight(peer.statisticsLabel->fontMetrics().height());
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
        pmRemoteVideoPopup();
        pmRemoteVideo->popup(w->mapToGlobal(at));
    });
    remoteSizing = true;
    w->resize(640, 480);
    remoteSizing = false;
    RemoteWindowResize(slot);
}

bool TfVideo::StartOutgoingCall(const QString& name, const QByteArray& ownKey)
{
    if (FindCallPeerByName(name) >= 0)
        return false;
    CreateCallPeer(QByteArray(), name, false);
    const int slot = FindCallPeerByName(name);
    if (slot < 0)
        return false;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.ownKey = ownKey;
    if (peer.window) {
        PlaceRemoteWindow(peer.window);
        peer.window->show();
    }
    if (isVisible() && !AudioPaused && !CallWaveIn.IsOpen())
        tellNoSound(slot);
    return true;
}

bool TfVideo::HandleCallRequest(const QString& name, const QByteArray& address, const QByteArray& key)
{
    int slot = FindCallPeerByAddress(address);
    if (slot >= 0) {
        // The same caller again (he restarted, or the request repeats): the slot is his.
        sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
        peer.name = name;
        peer.peerKey = key;
        // A caller who started again decodes from the start again, and his voice comes from a
        // new encoder: this side's decoder for him starts afresh too.
        peer.voiceSent = false;
        CallSpeexDecoders.Close(slot);
        if (peer.window)
            peer.window->setWindowTitle(PlainTitle(name));
        if (peer.accepted && links_)
            links_->serverLink().SendPacket(214, ByteToBin(1) + PackStringW8(name) + PackStringA8(peer.ownKey));
        return true;
    }
    CreateCallPeer(address, name, true);
    slot = FindCallPeerByAddress(address);
    if (slot < 0)
        return false;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.ownKey = RandomBytes4();
    peer.peerKey = key;
    if (QWidget* w = peer.window) {
        PlaceRemoteWindow(w);
        if (links_ && links_->mainSettings().Values().RequestOnTop) {
            // The call comes up over everything: a program minimised to the taskbar comes back.
            Application.Restore();
            w->showNormal();
            w->raise();
            w->activateWindow();
        } else {
            // The call waits in the taskbar and asks for attention there: it takes neither the
            // screen nor the keyboard from what the user is doing.
            w->setAttribute(Qt::WA_ShowWithoutActivating);
            w->showMinimized();
            taskbarflash::Start(w);
            // A desktop without a taskbar shows no button: where it has a notification service,
            // a notification stands for the call as well, and its click brings the window up.
            showCallNotice(slot);
        }
    }
    return true;
}

void TfVideo::showCallNotice(int slot)
{
    QDBusConnection bus{QString()};
    if (!callNotificationBus(bus))
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (!peer.window)
        return;
    endCallNotice(slot);
    auto* notice = new NotifierPresence(
        *peer.window, [this, slot] { OpenRingingWindow(slot); }, [] {});
    notice->setParent(this);
    notice->SetText(incomingCallText(peer.name));
    callNotices_[size_t(slot)] = notice;
    notice->Start(NotifierPresence::DesktopNotification, bus);
}

void TfVideo::endCallNotice(int slot)
{
    NotifierPresence* notice = callNotices_[size_t(slot)].data();
    callNotices_[size_t(slot)] = nullptr;
    if (notice)
        notice->End([notice] { notice->deleteLater(); });
}

NotifierPresence* TfVideo::CallNotice(int slot) const
{
    return slot >= 0 && slot < kCallPeerCount ? callNotices_[size_t(slot)].data() : nullptr;
}

void TfVideo::OpenRingingWindow(int slot)
{
    if (slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse)
        return;
    QWidget* w = CallPeers[size_t(slot)].window;
    if (!w)
        return;
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    w->showNormal();
    w->raise();
    w->activateWindow();
    // The user answered the notification: the window stands for the call from now on.
    endCallNotice(slot);
}

void TfVideo::applyRelayMode(int slot)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    switch (sServerOptions.VideoRelayMode) {
    case 1:
        peer.acceptTick = GetTickCount();
        tmTurnToTransmittionOverServer.start();
        break;
    case 2:
        if (relayablePeer(peer.name))
            peer.relay = true;
        break;
    default:
        break;
    }
}

void TfVideo::AcceptCallClick(int slot)
{
    if (slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse || !links_)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (peer.accepted)
        return;
    // Without the media socket the call cannot be answered (the user has been told why): it
    // keeps ringing, so that he can answer again once the port is free, or refuse it.
    if (!links_->connection().OpenUdpSocket())
        return;
    if (peer.acceptButton) {
        // The button is in its own click: it goes once the click is over, and is hidden now.
        peer.acceptButton->hide();
        peer.acceptButton->deleteLater();
        peer.acceptButton = nullptr;
        if (peer.window)
            if (auto* caption = peer.window->findChild<QLabel*>(QStringLiteral("lbIncoming")))
                caption->hide();
    }
    if (miAcceptCallForbidAudio->isChecked()) {
        AudioPaused = true;
        if (isVisible())
            ApplyAudioSource();
    }
    if (miAcceptCallForbidVideo->isChecked()) {
        VideoPaused = true;
        if (isVisible())
            ApplyVideoSource();
    }
    // Conference media yield to the call: the conference's microphone must not hear it.
    if (!isVisible()) {
        links_->mediaPart().StopConferenceMedia();
        ShowCallWindow();
    }
    peer.ringing = false;
    peer.accepted = true;
    endCallNotice(slot);
    links_->serverLink().SendPacket(214, ByteToBin(1) + PackStringW8(peer.name) + PackStringA8(peer.ownKey));
    applyRelayMode(slot);
    followCallNeed();
    if (peer.videoImage) {
        // The no-video picture stands where the answer button was until frames come.
        peer.videoImage->show();
        layoutRemoteWindow(slot, false);
    }
}

void TfVideo::HandleCallAnswered(const QString& name, const QByteArray& key, const QByteArray& address)
{
    const int slot = FindCallPeerByName(name);
    if (slot < 0)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.address = address;
    peer.peerKey = key;
    peer.voiceSent = false;
    applyRelayMode(slot);
}

void TfVideo::HandleCallEnded(const QString& name)
{
    const int slot = FindCallPeerByName(name);
    if (slot < 0)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.endedRemotely = true;
    if (peer.window)
        peer.window->close();
}

void TfVideo::HandleHangUp(const QString& name)
{
    const int slot = FindCallPeerByName(name);
    if (slot < 0)
        return;
    // The user's own call that no answer reached: the peer refused it.
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    const bool refused = peer.accepted && peer.address.isEmpty();
    HandleCallEnded(name);
    if (!refused || !links_)
        return;
    QString window = links_->chatLines().CurrentChatWindowName();
    if (window.isEmpty())
        window = QStringLiteral(";sys");
    links_->chatLines().AddSystemLine(ReplaceFirst(LangString(QStringLiteral("Voice"), 42), QStringLiteral("%NAME%"), name),
                                      window, true, true, QStringLiteral("system"));
}

void TfVideo::EndAllCalls()
{
    for (int i = 0; i < kCallPeerCount; ++i) {
        sVoiceVideoRemoteUsers& peer = CallPeers[size_t(i)];
        if (!peer.inUse)
            continue;
        peer.endedRemotely = true;
        if (peer.window)
            peer.window->close();
    }
}

void TfVideo::HandleUserRenamed(const QString& oldName, const QString& newName)
{
    const int slot = FindCallPeerByName(oldName);
    if (slot < 0)
        return;
    CallPeers[size_t(slot)].name = newName;
    if (QWidget* w = CallPeers[size_t(slot)].window)
        w->setWindowTitle(PlainTitle(newName));
    if (NotifierPresence* notice = CallNotice(slot))
        notice->SetText(incomingCallText(newName));
}

void TfVideo::freeSlotControls(int slot)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    // The controls are the window's children and go with it.
    peer.videoImage = nullptr;
    peer.levelGauge = nullptr;
    peer.volumeBar = nullptr;
    peer.acceptButton = nullptr;
    peer.levelPanel = nullptr;
    peer.statisticsLabel = nullptr;
    peer.window = nullptr;
}

void TfVideo::RemoteWindowClose(int slot)
{
    if (slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.inUse = false;
    endCallNotice(slot);
    hvLinks* c = links_;
    if (c && !HasActiveCall())
        c->connection().CloseUdpSocket();
    if (c && !peer.endedRemotely)
        c->serverLink().SendPacket(214, ByteToBin(2) + PackStringW8(peer.name));
    if (c)
        c->sounds().PlaySoundFile(QString());
    if (!isVisible())
        tmRingin.stop();
    peer.address.clear();
    peer.frameBuffer.clear();
    peer.name.clear();
    peer.audioInfo.clear();
    peer.ownKey.clear();
    peer.peerKey.clear();
    // The slot's decoder and scaler end: a frame in work finishes off this thread, and what it
    // hands back is ignored.
    RemoteFrameProcessThreads[size_t(slot)].reset();
    RemoteFrameScaleThreads[size_t(slot)].reset();
    freeSlotControls(slot);
    CallSoundOut.CloseSlot(slot);
    if (!CallSoundOut.AnySlotOpen())
        CallSoundOut.ReleaseDevice();
    CallSpeexDecoders.Close(slot);
    if (fVideoCallsFullScreen.IsVisible())
        fVideoCallsFullScreen->Arrange();
    if (c)
        c->mediaPart().UpdateKeepAwake();
    // No call left that needs them: the camera (or the desktop copies) and the microphone rest.
    followCallNeed();
}

void TfVideo::RemoteWindowActivate(int slot)
{
    if (slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    // The user has the ringing window in front of him: its notification has done its work. (A
    // window that stays minimised was not seen, whatever activated it.)
    if (peer.window && !peer.window->isMinimized())
        endCallNotice(slot);
    if (!peer.ringing)
        return;
    peer.ringing = false;
    if (links_)
        links_->sounds().PlaySoundFile(QString());
}

void TfVideo::tmRinginTimer()
{
    bool any = false;
    for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!peer.inUse || !peer.ringing)
            continue;
        any = true;
        hvLinks* c = links_;
        if (!c)
            continue;
        const QString ip = IPv4OfBin6(peer.address);
        // The caller's own ring waits while his MP3 still plays from the last ring; the common
        // ring plays whatever else sounds.
        if (c->userLists().UserSoundName(peer.name, ip, 6).isEmpty()) {
            c->sounds().PlayEventSound(EventSound::RingIn, QString());
            continue;
        }
        if (c->shellSoundPart().Mp3Playing)
            continue;
        if (!c->sounds().PlayUserSound(peer.name, ip, 6))
            c->sounds().PlayEventSound(EventSound::RingIn, QString());
    }
    // Nothing rings any more (answered, noticed or ended): the timer rests until the next call.
    if (!any)
        tmRingin.stop();
}

void TfVideo::tmTurnToTransmittionOverServerTimer()
{
    if (sServerOptions.VideoRelayMode != 1) {
        tmTurnToTransmittionOverServer.stop();
        return;
    }
    const uint32_t now = GetTickCount();
    bool keep = false;
    for (sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!peer.inUse || peer.acceptTick == 0 || peer.acceptTick > now)
            continue;
        if (now - peer.acceptTick > kRelayFallbackMs) {
            if (relayablePeer(peer.name)) {
                peer.relay = true;
                // Nothing went through straight: the peer hears the voice from its first
                // relayed buffer on.
                peer.voiceSent = false;
            }
            peer.acceptTick = 0;
        }
        keep = true;
    }
    if (!keep)
        tmTurnToTransmittionOverServer.stop();
}

// ---- Media ---------------------------------------------------------------------------------------

int TfVideo::FindCallPeerByKey(QByteArrayView address4, QByteArrayView key5) const
{
    if (key5.size() != 5 || quint8(key5.at(0)) != quint8(callmedia::kMediaMarker) || address4.size() != 4)
        return -1;
    // The key the peer was given and the address the server named make the call; the source
    // port is not looked at, since between two networks it is seldom the one the peer bound.
    const QByteArrayView key = key5.sliced(1, 4);
    for (int i = 0; i < kCallPeerCount; ++i) {
        const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(i)];
        if (peer.inUse && peer.ownKey == key && peer.address.startsWith(address4))
            return i;
    }
    return -1;
}

void TfVideo::tellNoSound(int slot)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (peer.soundFailureShown || !links_)
        return;
    peer.soundFailureShown = true;
    const QString text = ReplaceFirst(LangString(QStringLiteral("Voice"), 40), QStringLiteral("%NAME%"), peer.name);
    links_->chatLines().AddSystemLine(text, QStringLiteral(";sys"), false, true, QStringLiteral("error"));
}

void TfVideo::ProcessCallMedia(QByteArrayView datagram, int slot, bool relayed)
{
    if (slot < 0 || slot >= kCallPeerCount)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    // One reader checks every field, in the received bytes themselves.
    const callmedia::Datagram d = callmedia::Parse(datagram);
    const int kind = d.kind;
    if (kind != callmedia::kKindVideo && kind != callmedia::kKindPcm && kind != callmedia::kKindSpeex)
        return;
    if (!peer.inUse || !peer.accepted)
        return;
    // Media that came straight show the direct path works: the relay fallback is no longer
    // pending. Media the peer relays (he turned to the server first) show nothing of the sort,
    // and taking them so would leave this side sending into a dead path for the whole call.
    if (!relayed)
        peer.acceptTick = 0;
    const int n = d.payloadBytes;
    if (kind == callmedia::kKindVideo) {
        peer.videoBytesReceived += n;
        const bool desktop = d.flags & callmedia::kDesktop;
        if (d.flags & callmedia::kWholeFrame) {
            ++peer.framesReceived;
            // The frame's bytes are copied out of the datagram only for a decoder that takes them.
            const cRemoteFrameProcessThread* decoder = RemoteFrameProcessThreads[size_t(slot)].get();
            if (decoder && !decoder->Busy())
                TakeReceivedFrame(slot, d.body.toByteArray(), desktop);
        } else if (d.offset == 0) {
            peer.frameNumber = d.frameNumber;
            peer.frameBuffer = d.body.toByteArray();
        } else if (d.frameNumber == peer.frameNumber && d.offset == peer.frameBuffer.size() &&
                   peer.frameBuffer.size() + d.body.size() <= callmedia::kLargestPiecedFrame) {
            peer.frameBuffer += d.body;
            if (d.flags & callmedia::kLastPiece) {
                ++peer.framesReceived;
                // A decoder still busy drops the frame; the buffer then waits for the next
                // first piece.
                if (!RemoteFrameProcessThreads[size_t(slot)] || RemoteFrameProcessThreads[size_t(slot)]->Busy())
                    return;
                TakeReceivedFrame(slot, peer.frameBuffer, desktop);
                peer.frameBuffer.clear();
                peer.frameNumber = -1;
            }
        } else {
            // A piece that does not continue the frame, or would make it larger than any frame
            // sent in pieces: the frame is lost.
            peer.frameBuffer.clear();
            peer.frameNumber = -1;
        }
        return;
    }
    if (!d.valid)
        return;
    QByteArray pcm;
    if (kind == callmedia::kKindPcm) {
        const int halfBytes = callmedia::PcmMsToBytes(d.durationMs, d.sampleRate, d.bits);
        CallSoundOut.PrepareSlot(slot, d.sampleRate, 0, halfBytes, d.bits);
        peer.audioBytesReceived += n;
        peer.audioInfo = QString::number(d.durationMs) + QStringLiteral("ms");
        peer.lastAudioTick = GetTickCount();
        pcm = d.body.toByteArray();
    } else {
        CallSoundOut.PrepareSlot(slot, d.sampleRate, 0, d.pcmBytes, d.bits);
        peer.audioBytesReceived += n;
        peer.audioInfo = QString::number(qint64(d.pcmBytes) * 1000 / (d.bits / 8) / d.sampleRate) + QStringLiteral("ms");
        peer.lastAudioTick = GetTickCount();
        // Every chunk goes through the decoder, also one that finds both halves waiting and is
        // dropped below: a decoder that skips a chunk carries on from a state the sender's
        // encoder left long ago, and its next halves come out too loud or too soft.
        if (!CallSpeexDecoders.Decode(slot, d.body, pcm, d.frameSize, d.pcmBytes))
            return;
    }
    CallSoundOut.QueueChunk(slot, pcm, d.sampleRate, d.bits, 0);
    if (CallSoundOut.Failed())
        tellNoSound(slot);
    if (peer.levelGauge && peer.levelGauge->isHidden())
        peer.levelGauge->show();
}

bool TfVideo::VoiceStartsForAPeer() const
{
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (CallPeerTakesMedia(peer) && !peer.voiceSent)
            return true;
    return false;
}

void TfVideo::SendToCallPeers(QByteArray& datagram, char kind)
{
    hvLinks* c = links_;
    if (!c || datagram.size() < 5)
        return;
    const bool voice = kind != callmedia::kKindVideo;
    QList<callmedia::RelayPeer> relayed;
    for (sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!CallPeerTakesMedia(peer))
            continue;
        if (voice)
            peer.voiceSent = true;
        if (peer.relay) {
            relayed.append({peer.name, peer.peerKey});
            continue;
        }
        callmedia::WriteKey(datagram, peer.peerKey);
        c->connection().SendDatagram(datagram, peer.address, false);
    }
    if (relayed.isEmpty())
        return;
    QByteArray payload = callmedia::BuildRelayRequest(relayed, datagram);
    if (payload.isEmpty())
        return;
    const int subKind = kind == callmedia::kKindVideo ? 10 : 11;
    c->connection().CancelQueuedCallFrames(subKind);
    c->serverLink().SendCancellablePacket(214, payload, ByteToBin(subKind));
}

// ---- The window -----------------------------------------------------------------------------------

void TfVideo::ShowCallWindow()
{
    if (isVisible())
        return;
    formShow();
}

void TfVideo::ApplyAudioSource()
{
    setButtonImage(btAudioPause, AudioPaused ? 8 : 7);
    cgSoundLevel->setValue(0);
    // The format dialog's list says whether there is a microphone (and set its device).
    const bool haveInput = fVideoFormat.Get() ? fVideoFormat->cbWaveInDevice->isEnabled() && fVideoFormat->cbWaveInDevice->count() > 0
                                        : !AudioInputDevices(CallWaveIn.Backend).isEmpty();
    const bool needed = CallNeedsLocalMedia();
    if (AudioPaused || !haveInput || !needed) {
        CallWaveIn.Close();
    } else {
        if (links_) {
            const sMainSettingsRecord& s = links_->mainSettings().Values();
            CallWaveIn.Delay = s.Delay;
            CallWaveIn.Compression = s.Compression >= 0 && s.Compression <= 3 ? s.Compression : 1;
            CallPreprocess.Enabled = s.AudioPreprocessEnabled;
            CallPreprocess.Wanted = {s.EchoCancellation, s.Denoise, s.AGC, s.VAD, s.Dereverb};
        }
        CallWaveIn.SampleRate = 32000;
        CallWaveIn.Bits = 16;
        CallWaveIn.CalcBufferLength();
        CallWaveIn.Open();
    }
    // No microphone, or one that does not open: the call goes on without outgoing voice, and
    // the user is told once per call rather than left wondering.
    if (!AudioPaused && needed && !CallWaveIn.IsOpen())
        for (int i = 0; i < kCallPeerCount; ++i)
            if (CallPeers[size_t(i)].inUse)
                tellNoSound(i);
}

void TfVideo::btAudioPauseClick()
{
    AudioPaused = !AudioPaused;
    ApplyAudioSource();
}

void TfVideo::ShowSoundLevel(int level)
{
    cgSoundLevel->setValue(qBound(0, level, 128));
    cgSoundLevel->show();
}

void TfVideo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tmNoSignal.start();
}

void TfVideo::closeEvent(QCloseEvent* event)
{
    // Calls stay up; their peers get no video or voice until the window is shown again.
    AudioPaused = false;
    VideoPaused = false;
    tmRingin.stop();
    tmNoSignal.stop();
    if (fVideoFormat.IsVisible())
        fVideoFormat->close();
    stopLocalSide();
    event->accept();
}

// ---- Statistics and the no-signal watch ----------------------------------------------------------

void TfVideo::tmStatisticsTimer()
{
    const uint32_t now = GetTickCount();
    uint32_t period = lastStatisticsTick == 0 ? 1000 : now - lastStatisticsTick;
    lastStatisticsTick = now;
    if (period == 0)
        period = 1000;
    const double seconds = period / 1000.0;
    int connected = 0;
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (peer.inUse && peer.accepted && peer.address.size() == 6)
            ++connected;
    const QString noVideo = QStringLiteral("No video");
    qint64 total = 0;
    QString localVideo = noVideo;
    if (cLocalFrameProcessThread* encoder = LocalFrameProcessThread.get()) {
        if (encoder->frameWidth > 0 && encoder->frameHeight > 0 && encoder->bytes > 0 && !VideoPaused) {
            const qint64 fps = qint64(encoder->frames / seconds);
            const qint64 rate = qint64(encoder->bytes / seconds);
            localVideo = QString::number(encoder->frameWidth) + QLatin1Char('x') + QString::number(encoder->frameHeight) +
                         QLatin1Char('@') + QString::number(fps);
            total = rate;
        }
        encoder->frames = 0;
        encoder->bytes = 0;
    }
    const qint64 audioRate = qint64(CallWaveIn.BytesProduced / seconds);
    CallWaveIn.BytesProduced = 0;
    total += audioRate;
    QString audio = AudioPaused ? QStringLiteral(", no audio")
                                : QStringLiteral(", ") +
                                      QString::number(links_ ? links_->mainSettings().Values().Delay : CallWaveIn.Delay) +
                                      QStringLiteral("ms");
    QString bracket = QStringLiteral(" (") + FormatBitrate(qint32(qMin<qint64>(total, INT32_MAX)));
    if (connected >= 2)
        bracket += QStringLiteral(" x") + QString::number(connected);
    lbLocalStatistics->setText(localVideo + audio + bracket + QLatin1Char(')'));
    pLocalStatisticsResize();

    for (sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!peer.inUse)
            continue;
        const qint64 fps = qint64(peer.framesReceived / seconds);
        const qint64 videoRate = qint64(peer.videoBytesReceived / seconds);
        const qint64 peerAudioRate = qint64(peer.audioBytesReceived / seconds);
        const QString video = peer.frameWidth == 0 || fps == 0
                                  ? noVideo
                                  : QString::number(peer.frameWidth) + QLatin1Char('x') +
                                        QString::number(peer.frameHeight) + QLatin1Char('@') + QString::number(fps);
        const QString peerAudio = peerAudioRate == 0 ? QStringLiteral("no audio") : peer.audioInfo;
        if (peer.statisticsLabel)
            peer.statisticsLabel->setText(video + QStringLiteral(", ") + peerAudio + QStringLiteral(" (") +
                                          FormatBitrate(qint32(qMin<qint64>(videoRate + peerAudioRate, INT32_MAX))) +
                                          QLatin1Char(')'));
        // The line sizes itself to the new text and stays centred.
        if (peer.statisticsLabel && peer.statisticsLabel->isVisible())
            ArrangeRemotePanels(int(&peer - CallPeers.data()));
        peer.framesReceived = 0;
        peer.videoBytesReceived = 0;
        peer.audioBytesReceived = 0;
    }
}

void TfVideo::tmNoSignalTimer()
{
    const uint32_t now = GetTickCount();
    for (sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!peer.inUse)
            continue;
        // A tick from before the counter wrapped counts as now.
        if (qint32(peer.lastFrameTick - now) > 0)
            peer.lastFrameTick = now;
        if (qint32(peer.lastAudioTick - now) > 0)
            peer.lastAudioTick = now;
        if (now - peer.lastFrameTick > 2500 && !peer.noSignalShown) {
            peer.noSignalShown = true;
            PaintNoVideo(peer.videoImage);
        }
        if (now - peer.lastAudioTick > 1500 && peer.levelGauge)
            peer.levelGauge->hide();
    }
}

// ---- Peer window placement ----------------------------------------------------------------------

namespace {

// Where a peer window goes with nothing remembered: 640 x 480 (scaled from 150 % on) centred in
// the work area, then 290 pixels (likewise scaled) to the right, so it stands beside the call
// window rather than on it.
TRect defaultRemoteRect(const QRect& workArea, double scale)
{
    const double s = scale >= 1.5 ? scale : 1.0;
    TRect inner;
    inner.Right = int(std::trunc(640 * s));
    inner.Bottom = int(std::trunc(480 * s));
    TRect r = CentreRect(RectFromQRect(workArea), inner);
    const int shift = int(std::trunc(290 * s));
    r.Left += shift;
    r.Right += shift;
    return r;
}

}  // namespace

QRect TfVideo::FirstRemotePlacement(const QRect& workArea, const QRect* saved, double scale)
{
    TRect r = saved ? RectFromQRect(*saved) : defaultRemoteRect(workArea, scale);
    FitRectIntoArea(r, RectFromQRect(workArea));
    return RectToQRect(r);
}

void TfVideo::PlaceRemoteWindow(QWidget* window)
{
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    // Before the stored places are read the system places the window, and nothing is saved.
    if (!window || !place.Loaded)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (place.NoSavedPlace) {
        // The default place becomes the remembered one.
        const TRect stored = defaultRemoteRect(area, links_ ? links_->formFacts().ScreenScale : 1.0);
        place.Left = stored.Left;
        place.Top = stored.Top;
        place.Right = stored.Right;
        place.Bottom = stored.Bottom;
        place.NoSavedPlace = false;
    }
    const QRect saved = RectToQRect(TRect{place.Left, place.Top, place.Right, place.Bottom});
    remoteSizing = true;
    window->setGeometry(FirstRemotePlacement(area, &saved, 1.0));
    remoteSizing = false;
    layoutRemoteWindow(static_cast<TfVideoRemoteUser*>(window)->Tag, false);
    place.Placed = true;
    tmSaveRemoteUserPos.start();
}

void TfVideo::tmSaveRemoteUserPosTimer()
{
    QWidget* window = nullptr;
    for (const sVoiceVideoRemoteUsers& peer : CallPeers)
        if (peer.inUse && peer.window) {
            window = peer.window;
            break;
        }
    if (!window) {
        tmSaveRemoteUserPos.stop();
        return;
    }
    sWindowPlace& place = WindowPlaces[wpVideoRemote];
    if (!place.Placed)
        return;
    const TRect r = RectFromQRect(window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                                 : window->geometry());
    if (r.Right <= r.Left || (place.Left == r.Left && place.Top == r.Top && place.Right == r.Right && place.Bottom == r.Bottom))
        return;
    place.Left = r.Left;
    place.Top = r.Top;
    place.Right = r.Right;
    place.Bottom = r.Bottom;
    if (links_)
        links_->shellSettingsPart().ScheduleSaveWindowPositions();
}

// ---- Peer window layout --------------------------------------------------------------------------

int TfVideo::RemotePanelsHeight(int slot) const
{
    if (slot < 0 || slot >= kCallPeerCount || !links_)
        return 0;
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    const bool volume = links_->mainSettings().Values().RemoteUsersVolume && peer.levelPanel && peer.volumeBar;
    const bool statistics = links_->mainSettings().Values().RemoteUsersStatistics && peer.statisticsLabel;
    const int panel = volume ? peer.levelPanel->height() : 0;
    const int bar = volume ? peer.volumeBar->height() : 0;
    const int label = statistics ? peer.statisticsLabel->height() : 0;
    if (volume && statistics)
        return panel + bar + label + scaledPixels(links_, 28);
    if (volume)
        return panel + bar + scaledPixels(links_, 21);
    if (statistics)
        return label + scaledPixels(links_, 14);
    return 0;
}

void TfVideo::ArrangeRemotePanels(int slot)
{
    if (slot < 0 || slot >= kCallPeerCount)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (!peer.window || !peer.videoImage)
        return;
    const bool volume = links_ && links_->mainSettings().Values().RemoteUsersVolume;
    const bool statistics = links_ && links_->mainSettings().Values().RemoteUsersStatistics;
    const int gap = scaledPixels(links_, 7);
    int y = peer.videoImage->height();
    if (volume && peer.levelPanel && peer.volumeBar) {
        const int width = qMax(0, peer.videoImage->width() - scaledPixels(links_, 14));
        peer.levelPanel->setGeometry(gap, y + gap, width, peer.levelPanel->height());
        peer.volumeBar->setGeometry(gap, peer.levelPanel->geometry().bottom() + 1 + gap, width, peer.volumeBar->height());
        y = peer.volumeBar->geometry().bottom() + 1 + gap;
        peer.levelPanel->show();
        peer.volumeBar->show();
    } else {
        if (peer.levelPanel)
            peer.levelPanel->hide();
        if (peer.volumeBar)
            peer.volumeBar->hide();
    }
    if (peer.statisticsLabel) {
        if (statistics) {
            peer.statisticsLabel->adjustSize();
            peer.statisticsLabel->move((peer.window->width() - peer.statisticsLabel->width()) / 2, y + gap);
            peer.statisticsLabel->show();
        } else {
            peer.statisticsLabel->hide();
        }
    }
    applyRemoteMinimum(slot);
}

void TfVideo::applyRemoteMinimum(int slot)
{
    QWidget* w = CallPeers[size_t(slot)].window;
    if (!w)
        return;
    // The smallest window still shows a 320 pixel wide picture, 134 high, above the panels. A
    // window that grows to it here is laid out by the caller.
    const bool sizing = remoteSizing;
    remoteSizing = true;
    w->setMinimumSize(320, RemotePanelsHeight(slot) + 134);
    remoteSizing = sizing;
}

void TfVideo::centreAcceptButton(int slot)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (!peer.acceptButton || !peer.videoImage)
        return;
    const QRect picture = peer.videoImage->geometry();
    QToolButton* button = peer.acceptButton;
    button->move(picture.x() + (picture.width() - button->width()) / 2,
                 picture.y() + (picture.height() - button->height()) / 2);
    if (auto* caption = peer.window->findChild<QLabel*>(QStringLiteral("lbIncoming"))) {
        caption->adjustSize();
        caption->move((peer.window->width() - caption->width()) / 2, qMax(0, button->y() - caption->height() - 4));
    }
}

void TfVideo::layoutRemoteWindow(int slot, bool keepPictureHeight)
{
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    QWidget* w = peer.window;
    if (!w || !peer.videoImage)
        return;
    applyRemoteMinimum(slot);
    const int p = RemotePanelsHeight(slot);
    const int width = qMax(0, w->width());
    int pictureHeight = peer.videoImage->height();
    if (!keepPictureHeight) {
        if (peer.noSignalShown || peer.frameWidth <= 0 || peer.frameHeight <= 0) {
            pictureHeight = qMax(0, w->height() - p);
        } else {
            // The picture keeps the frames' shape: its height follows its width.
            const double a = ShownFrameAspect(peer.frameWidth, peer.frameHeight, 0);
            pictureHeight = int(std::trunc(width / a + 0.5));
        }
    }
    const bool resized = width != peer.videoImage->width() || pictureHeight != peer.videoImage->height();
    // A picture that shows a frame follows the resize with the last one, stretched fast.
    const QImage shown = !peer.noSignalShown && resized ? peer.videoImage->Picture() : QImage();
    peer.videoImage->setGeometry(0, 0, width, pictureHeight);
    ArrangeRemotePanels(slot);
    if (w->height() != pictureHeight + p) {
        remoteSizing = true;
        w->resize(w->width(), pictureHeight + p);
        remoteSizing = false;
    }
    if (!peer.videoImage->isHidden()) {
        if (peer.noSignalShown) {
            PaintNoVideo(peer.videoImage);
        } else if (!shown.isNull() && width > 0 && pictureHeight > 0) {
            QImage stretched;
            StretchBitmap(shown, stretched, width, pictureHeight, 0);
            peer.videoImage->SetPicture(stretched);
        }
    }
    centreAcceptButton(slot);
}

void TfVideo::RemoteWindowResize(int slot)
{
    if (remoteSizing || slot < 0 || slot >= kCallPeerCount)
        return;
    QWidget* w = CallPeers[size_t(slot)].window;
    if (!w || w->width() == 0 || w->height() == 0 || !CallPeers[size_t(slot)].videoImage)
        return;
    // The size rule: with frames showing, the picture keeps their shape.
    const QSize f = w->frameGeometry().size() - w->size();
    const QSize allowed = RemoteWindowCanResize(slot, w->size() + f) - f;
    if (allowed != w->size()) {
        remoteSizing = true;
        w->resize(allowed);
        remoteSizing = false;
    }
    layoutRemoteWindow(slot, false);
}

void TfVideo::NoteResize(QSize oldSize, QSize newSize)
{
    if (!oldSize.isValid())
        return;
    const bool width = oldSize.width() != newSize.width();
    const bool height = oldSize.height() != newSize.height();
    if (width && !height)
        WidthDriven = true;
    else if (height && !width)
        WidthDriven = false;
}

void TfVideo::RelayoutRemoteWindows()
{
    // A panel switched on or off: the pictures keep their size, the windows grow or shrink.
    for (int i = 0; i < kCallPeerCount; ++i)
        if (CallPeers[size_t(i)].inUse && CallPeers[size_t(i)].window)
            layoutRemoteWindow(i, true);
}

void TfVideo::pmRemoteVideoPopup()
{
    if (!links_)
        return;
    miVideoRemoteUsersShowStatistics->setChecked(links_->mainSettings().Values().RemoteUsersStatistics);
    miVideoRemoteUsersShowVolume->setChecked(links_->mainSettings().Values().RemoteUsersVolume);
}

void TfVideo::miVideoRemoteUsersShowStatisticsClick()
{
    if (!links_)
        return;
    links_->mainSettings().Store().Set(&sMainSettingsRecord::RemoteUsersStatistics, !links_->mainSettings().Values().RemoteUsersStatistics);
    links_->mainSettings().Save();
    RelayoutRemoteWindows();
}

void TfVideo::miVideoRemoteUsersShowVolumeClick()
{
    if (!links_)
        return;
    links_->mainSettings().Store().Set(&sMainSettingsRecord::RemoteUsersVolume, !links_->mainSettings().Values().RemoteUsersVolume);
    links_->mainSettings().Save();
    RelayoutRemoteWindows();
}

// ---- The bottom bar ----------------------------------------------------------------------------

void TfVideo::pLocalStatisticsResize()
{
    const int free = pButtons->width() - pButtonsRight->width();
    int points = free > 80 ? 8 : free > 70 ? 7 : free > 60 ? 6 : 5;
    QFont font = lbLocalStatistics->font();
    // The line breaks at its spaces; a part of it that alone is wider than the room takes the next
    // smaller size, so that nothing of it is cut off.
    const QMargins margins = pLocalStatistics->layout() ? pLocalStatistics->layout()->contentsMargins() : QMargins();
    const int room = free - margins.left() - margins.right();
    const QStringList parts = lbLocalStatistics->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto widestPart = [&parts](const QFont& f) {
        const QFontMetrics metrics(f);
        int widest = 0;
        // The ink may stand out of the advance by a pixel of a glyph's bearing.
        for (const QString& part : parts)
            widest = qMax(widest, qMax(metrics.horizontalAdvance(part), metrics.boundingRect(part).width()));
        return widest;
    };
    font.setPointSize(points);
    while (points > 5 && widestPart(font) > room)
        font.setPointSize(--points);
    if (lbLocalStatistics->font().pointSize() != points)
        lbLocalStatistics->setFont(font);
    pLocalStatistics->setVisible(pButtonsRight->width() < pButtons->width() - 30);
}

bool TfVideo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == pButtons || watched == pLocalStatistics))
        pLocalStatisticsResize();
    if (event->type() == QEvent::Resize && watched == pLocalVideo)
        pLocalVideoResize();
    return QWidget::eventFilter(watched, event);
}

void TfVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!localSizing_ && isVisible() && width() > 0 && height() > 0) {
        NoteResize(event->oldSize(), event->size());
        // The size rule: with a local picture the picture area keeps its shape.
        const QSize f = frameGeometry().size() - size();
        const QSize allowed = FormCanResize(size() + f) - f;
        if (allowed != size()) {
            localSizing_ = true;
            resize(allowed);
            localSizing_ = false;
            pLocalVideoResize();
        }
    }
    pLocalStatisticsResize();
    rememberPlace();
}

void TfVideo::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window; the calls stay up.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfVideo::event(QEvent* event)
{
    // The peer windows' rule: while one modal window waits for an answer, an activation from
    // outside is handled and the window goes back down, and a restore is refused.
    if (event->type() == QEvent::WindowActivate && oneModalWindowOpen()) {
        const bool handled = QWidget::event(event);
        showMinimized();
        return handled;
    }
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && oneModalWindowOpen()) {
            const bool handled = QWidget::event(event);
            setWindowState(windowState() | Qt::WindowMinimized);
            return handled;
        }
    }
    return QWidget::event(event);
}

void TfVideo::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    rememberPlace();
}

void TfVideo::rememberPlace()
{
    if (!WindowPlaces[wpVideo].Placed || !isVisible() || localSizing_)
        return;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (normal.width() <= 0)
        return;
    if (RecordWindowPlace(WindowPlaces[wpVideo], RectFromQRect(normal), isMaximized()) && links_)
        links_->shellSettingsPart().ScheduleSaveWindowPositions();
}

