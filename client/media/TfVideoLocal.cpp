// The call window's own side: the local picture and its preview, the microphone's level, the
// button bar and its menu, the video source (camera or desktop), the window's size rule and the
// pictures' mouse handling.
#include "client/media/TfVideo.h"

#include "client/accounts/hvAccounts.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/parts/FormFacts.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/language/LangString.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "client/media/hvWaveIn.h"
#include "client/media/ScreenCastShare.h"
#include "client/shell/WindowPositions.h"
#include "client/shell/hvGraphics.h"
#include "platform/Camera.h"
#include "platform/ScreenCapture.h"
#include "platform/TickCount.h"
#include "platform/PlainText.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// The button images in their list order.
const char* const kButtonImages[] = {"DesktopStart", "DesktopStop", "Settings",  "FullScreen", "ChangeCamera",
                                     "VideoStop",    "VideoStart",  "AudioStop", "AudioStart"};
// The peers' pictures carry their slot number as tag, so this one has to stay outside the range of
// slots for VideoImageMouseDown to tell them apart.
constexpr int kLocalImageTag = 1000;
constexpr int kBevelWidth = 2;
// A second press within this time on the same point opens the full-screen view.
constexpr uint32_t kDoublePressMs = 700;

// The fallback of 48 serves a window built without links; ButtonBarHeight relies on it too while
// the buttons do not exist yet.
int buttonSize(const hvLinks* links)
{
    return links ? FormFactsOf(*links).ConferenceButtonSize : 48;
}

double screenScale(const hvLinks* links)
{
    return links ? FormFactsOf(*links).ScreenScale : 1.0;
}

QToolButton* makeButton(QWidget* parent, const char* name, int size)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setIconSize(QSize(38, 38));
    b->setFixedSize(size, size);
    return b;
}

QFrame* makeBevel(QWidget* parent, const char* name, int size)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedSize(kBevelWidth, size);
    return bevel;
}

// Places a control and shows or hides it only when that changes anything.
void placeControl(QWidget* w, int x, int y, bool visible)
{
    // A control that is to be hidden keeps its old position and is moved when it is shown again.
    if (visible && w->pos() != QPoint(x, y))
        w->move(x, y);
    // isHidden is the control's own setting. isVisible would also be false while the window itself
    // is not shown, and the test would then not tell whether anything changes.
    if (w->isHidden() == visible)
        w->setVisible(visible);
}

}  // namespace

// Builds the fixed parts: the picture's panel takes the spare height, with the level strip and the
// button bar below it. The picture itself is made in formShow, so the methods working on
// LocalImage must allow for its absence.
void TfVideo::buildLocalSide()
{
    resize(589, 454);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pLocalVideo = new QWidget(this);
    pLocalVideo->setObjectName(QStringLiteral("pLocalVideo"));
    pLocalVideo->setAutoFillBackground(true);
    QPalette silver = pLocalVideo->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pLocalVideo->setPalette(silver);
    pLocalVideo->installEventFilter(this);
    lbPreview = new QLabel(pLocalVideo);
    lbPreview->setTextFormat(Qt::PlainText);
    lbPreview->setObjectName(QStringLiteral("lbPreview"));
    QFont previewFont(QStringLiteral("Tahoma"));
    previewFont.setPixelSize(21);
    lbPreview->setFont(previewFont);
    QPalette red = lbPreview->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbPreview->setPalette(red);
    lbPreview->hide();
    layout->addWidget(pLocalVideo, 1);

    // The microphone's level under the picture.
    pSoundLevel = new QWidget(this);
    pSoundLevel->setObjectName(QStringLiteral("pSoundLevel"));
    pSoundLevel->setFixedHeight(8);
    auto* levelRow = new QHBoxLayout(pSoundLevel);
    levelRow->setContentsMargins(0, 0, 0, 0);
    cgSoundLevel = new QProgressBar(pSoundLevel);
    cgSoundLevel->setObjectName(QStringLiteral("cgSoundLevel"));
    cgSoundLevel->setRange(0, 128);
    cgSoundLevel->setTextVisible(false);
    cgSoundLevel->setValue(0);
    cgSoundLevel->hide();
    levelRow->addWidget(cgSoundLevel);
    layout->addWidget(pSoundLevel);

    // The bottom bar: the local statistics line fills what the right-aligned buttons leave.
    pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    // ButtonBarHeight counts everything in the window's height that is not picture, so the level
    // strip's 8 and the 3 pixels around the picture come off again. With buttons of 48 the bar is
    // 80 - 8 - 3 = 69 high.
    const int bar = ButtonBarHeight() - 8 - 3;
    pButtons->setFixedHeight(bar);
    auto* row = new QHBoxLayout(pButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pLocalStatistics = new QWidget(pButtons);
    pLocalStatistics->setObjectName(QStringLiteral("pLocalStatistics"));
    auto* statisticsRow = new QHBoxLayout(pLocalStatistics);
    statisticsRow->setContentsMargins(7, 0, 0, 0);
    lbLocalStatistics = new QLabel(pLocalStatistics);
    lbLocalStatistics->setTextFormat(Qt::PlainText);
    lbLocalStatistics->setObjectName(QStringLiteral("lbLocalStatistics"));
    // The line never widens the window; its font shrinks instead (pLocalStatisticsResize), and
    // what still does not fit goes on to a second line of the bar rather than being cut off.
    lbLocalStatistics->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbLocalStatistics->setWordWrap(true);
    statisticsRow->addWidget(lbLocalStatistics);
    row->addWidget(pLocalStatistics, 1);
    pButtonsRight = new QWidget(pButtons);
    pButtonsRight->setObjectName(QStringLiteral("pButtonsRight"));
    pButtonsRight->setFixedHeight(bar);
    const int buttons = buttonSize(links_);
    btVideoPause = makeButton(pButtonsRight, "btVideoPause", buttons);
    btAudioPause = makeButton(pButtonsRight, "btAudioPause", buttons);
    Bevel1 = makeBevel(pButtonsRight, "Bevel1", buttons);
    btConfigure = makeButton(pButtonsRight, "btConfigure", buttons);
    Bevel2 = makeBevel(pButtonsRight, "Bevel2", buttons);
    btSendDesktop = makeButton(pButtonsRight, "btSendDesktop", buttons);
    btChangeCamera = makeButton(pButtonsRight, "btChangeCamera", buttons);
    btFullScreen = makeButton(pButtonsRight, "btFullScreen", buttons);
    connect(btVideoPause, &QToolButton::clicked, this, [this] { btVideoPauseClick(); });
    connect(btAudioPause, &QToolButton::clicked, this, [this] { btAudioPauseClick(); });
    connect(btConfigure, &QToolButton::clicked, this, [this] { btConfigureClick(); });
    connect(btSendDesktop, &QToolButton::clicked, this, [this] { btSendDesktopClick(); });
    connect(btChangeCamera, &QToolButton::clicked, this, [this] { btChangeCameraClick(); });
    connect(btFullScreen, &QToolButton::clicked, this, [this] { btFullScreenClick(); });
    // The numbers are positions in kButtonImages, so its order must not change without these calls
    // and those in ApplyVideoSource.
    setButtonImage(btVideoPause, 5);
    setButtonImage(btAudioPause, 7);
    setButtonImage(btConfigure, 2);
    setButtonImage(btSendDesktop, 0);
    setButtonImage(btChangeCamera, 4);
    setButtonImage(btFullScreen, 3);
    row->addWidget(pButtonsRight, 0, Qt::AlignRight);
    layout->addWidget(pButtons);
    pButtons->installEventFilter(this);
    pLocalStatistics->installEventFilter(this);

    pmLocalVideo = new QMenu(this);
    pmLocalVideo->setObjectName(QStringLiteral("pmLocalVideo"));
    // The menu's items call the same methods as the buttons, so both ways stay alike.
    auto item = [this](const char* name, void (TfVideo::*handler)()) {
        QAction* a = pmLocalVideo->addAction(QString());
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    miLocalVideoFullScreen = item("miLocalVideoFullScreen", &TfVideo::btFullScreenClick);
    pmLocalVideo->setDefaultAction(miLocalVideoFullScreen);
    miChangeCamera = item("miChangeCamera", &TfVideo::btChangeCameraClick);
    miSendDesktop = item("miSendDesktop", &TfVideo::btSendDesktopClick);
    miConfigure = item("miConfigure", &TfVideo::btConfigureClick);
    miAudioPause = item("miAudioPause", &TfVideo::btAudioPauseClick);
    miVideoPause = item("miVideoPause", &TfVideo::btVideoPauseClick);
    // A click switches such an item's check mark by itself; pmLocalVideoPopup sets the marks from
    // the real state before the menu shows.
    for (QAction* a : {miSendDesktop, miAudioPause, miVideoPause})
        a->setCheckable(true);
    connect(pmLocalVideo, &QMenu::aboutToShow, this, [this] { pmLocalVideoPopup(); });
    // Comes last because it uses the buttons, the bevels and two of the menu's items without
    // testing for them.
    ArrangeButtons();
}

void TfVideo::setButtonImage(QToolButton* button, int image)
{
    // The number kept on the button saves loading the same picture again. A property never set
    // reads as 0, which is also the number of DesktopStart, so without isValid the desktop button
    // would never get its first picture.
    if (button->property("ImageIndex").toInt() == image && button->property("ImageIndex").isValid())
        return;
    // Kept before the loading, so a picture that could not be found is not looked for again until
    // the button changes to another one.
    button->setProperty("ImageIndex", image);
    // The graphic packs are loaded early in the start-up; a window made without them keeps
    // plain buttons.
    if (MainGraphics.ProgramFolder.isEmpty()) {
        button->setText(QLatin1String(kButtonImages[image]));
        return;
    }
    const QImage picture = MainGraphics.GetIcon(QStringLiteral("VideoConference"), QLatin1String(kButtonImages[image]));
    if (picture.isNull()) {
        button->setText(QLatin1String(kButtonImages[image]));
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(picture.scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
}

// The window's height without the picture: 48 + 32 = 80 with buttons of 48. FormCanResize,
// FitLocalImageToAspect and the first placing all add it to a picture's height, so they agree on
// the layout.
int TfVideo::ButtonBarHeight() const
{
    return (btAudioPause ? btAudioPause->height() : buttonSize(links_)) + 32;
}

void TfVideo::ArrangeButtons()
{
    const int b = btAudioPause->height();
    const int y = (pButtonsRight->height() - b) / 2;
    // Asked without building the format dialog: the window lays out its buttons while it is being
    // built, and a dialog not built yet has no camera list, so no camera is chosen.
    const TfVideoFormat* format = fVideoFormat.Made();
    // The list's first entry does not count as a camera, so a choice begins at index 1 and two
    // cameras mean at least three entries.
    const bool cameraChosen = format && format->cbVideoSourceDeviceList->currentIndex() > 0;
    const bool twoCameras = format && format->cbVideoSourceDeviceList->count() >= 3;
    // x runs from left to right, and a hidden button does not move it on, so no gap is left. With
    // buttons of 48 and both optional ones hidden, the others start at 7, 62, 71, 126, 135 and
    // 190, and the panel becomes 238 wide.
    int x = 7;
    placeControl(btVideoPause, x, y, cameraChosen);
    miVideoPause->setVisible(cameraChosen);
    if (cameraChosen)
        x += btVideoPause->width() + 7;
    placeControl(btAudioPause, x, y, true);
    x += btAudioPause->width() + 7;
    placeControl(Bevel1, x, y, true);
    x += Bevel1->width() + 7;
    placeControl(btConfigure, x, y, true);
    x += btConfigure->width() + 7;
    placeControl(Bevel2, x, y, true);
    x += Bevel2->width() + 7;
    placeControl(btSendDesktop, x, y, true);
    x += btSendDesktop->width() + 7;
    placeControl(btChangeCamera, x, y, twoCameras);
    miChangeCamera->setVisible(twoCameras);
    if (twoCameras)
        x += btChangeCamera->width() + 7;
    placeControl(btFullScreen, x, y, true);
    const int right = x + btFullScreen->width();
    // The width is set only when it differs, which spares the bar a new layout at each call.
    if (pButtonsRight->width() != right || pButtonsRight->minimumWidth() != right)
        pButtonsRight->setFixedWidth(right);
}

// ---- Showing and closing ------------------------------------------------------------------------

void TfVideo::formShow()
{
    // While this is set, pLocalVideoResize leaves the picture alone. It is lowered before the
    // sources are applied, when the picture has its first size and placeholder.
    localSizing_ = true;
    if (links_)
        VideoPaused = CurrentMainSettings().DefaultAudioOnly;
    SendingDesktop = false;
    tmNoSignal.start();
    setWindowTitle(PlainTitle(Accounts.CurrentLogin));
    // The microphone's device and the camera are chosen before the sources are applied.
    if (fVideoFormat.Get()) {
        fVideoFormat->FillWaveInList();
        fVideoFormat->FillCameraList();
    }
    // The threads have to exist before ApplyVideoSource starts the camera: without an encoder the
    // frames are dropped, and without a scaler UpdateLocalFrameTarget does nothing.
    StartLocalFrameThreads();
    // The first showing of the run, once the remembered places are read: where it was, or
    // beside the middle of the work area. Like every remembered window's, the place is that of
    // the client area.
    sWindowPlace& place = WindowPlaces[wpVideo];
    // Placed stays set for the run, so a later showing keeps the window where the user left it.
    // Nothing is placed or marked until the places are loaded.
    if (!place.Placed && place.Loaded) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const TRect area = RectFromQRect(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
        TRect r;
        // A saved place without a positive width and height is passed over in favour of the
        // default one.
        if (!place.NoSavedPlace && place.Right > place.Left && place.Bottom > place.Top) {
            r = TRect{place.Left, place.Top, place.Right, place.Bottom};
        } else {
            // With buttons of 48 the default is 498 by 440 at scale 1, moved 290 to the left of
            // the middle. At scale 1.5 it is 738 by 620, moved by 435.
            const double s = screenScale(links_);
            TRect inner;
            int shift = 290;
            if (s >= 1.5) {
                inner.Right = int(std::trunc(480 * s + 18));
                inner.Bottom = int(std::trunc(ButtonBarHeight() + 360 * s));
                shift = int(std::trunc(290 * s));
            } else {
                inner.Right = 498;
                inner.Bottom = ButtonBarHeight() + 360;
            }
            r = CentreRect(area, inner);
            r.Left -= shift;
            r.Right -= shift;
        }
        // Done after the shift, which could have pushed the window past the left edge of a small
        // screen.
        FitRectIntoArea(r, area);
        setGeometry(RectToQRect(r));
        RecordWindowPlace(place, r, false);
        place.Placed = true;
    }
    ArrangeButtons();
    // Showing the window runs its layout, so the panel has its real size when the picture takes
    // its own from it.
    show();
    if (!LocalImage) {
        LocalImage = new TVideoImage(kLocalImageTag, pLocalVideo);
        LocalImage->setObjectName(QStringLiteral("LocalImage"));
        LocalImage->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(LocalImage, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { pmLocalVideo->popup(LocalImage->mapToGlobal(at)); });
        LocalImage->OnMouseDown = [this](TVideoImage* image, QMouseEvent* event) { VideoImageMouseDown(image, event); };
        // The picture keeps 2 pixels free at the left, top and right and 1 at the bottom, hence
        // the 4 and the 3. pLocalVideoResize uses the same margins.
        LocalImage->setGeometry(2, 2, qMax(0, pLocalVideo->width() - 4), qMax(0, pLocalVideo->height() - 3));
        LocalImage->show();
        // The label was made before the picture and would otherwise lie beneath it.
        lbPreview->raise();
    }
    PaintNoVideo(LocalImage);
    localSizing_ = false;
    ApplyVideoSource();
    ApplyAudioSource();
}

// Undoes what formShow started. The timers go first, so no desktop copy or preview tick is set off
// while the rest is taken down.
void TfVideo::stopLocalSide()
{
    tmPreview.stop();
    PreviewMode = false;
    tmDesktopStreaming.stop();
    holdDesktopCast(false);
    // The camera first: once it has stopped, no frame comes from its thread any more.
    StopCaptureGraph();
    StopLocalFrameThreads();
    CallWaveIn.Close();
    if (lbPreview)
        lbPreview->hide();
    delete LocalImage;
    // The pointer is cleared because the methods for the picture test it, and formShow makes a new
    // picture when it is null.
    LocalImage = nullptr;
    resizeCopy_ = QImage();
}

// ---- The video source ---------------------------------------------------------------------------

void TfVideo::ApplyVideoSource()
{
    // This method brings camera, desktop timer, cast and button pictures into line with
    // VideoPaused, SendingDesktop and the chosen camera. The click handlers change a flag and then
    // call it, and do not start or stop a source themselves.
    ArrangeButtons();
    // Without a call that takes them, neither the camera nor the desktop copies run: the window
    // may stay open long after its last call.
    const bool needed = CallNeedsLocalMedia();
    localMediaForCall_ = needed;
    // The desktop takes the camera's place while it is sent, and a list index of 0 means that no
    // camera is chosen.
    const bool cameraRuns = needed && !VideoPaused && !SendingDesktop && fVideoFormat.Get() &&
                            fVideoFormat->cbVideoSourceDeviceList->currentIndex() > 0;
    const bool desktopRuns = needed && SendingDesktop;
    setButtonImage(btVideoPause, VideoPaused ? 6 : 5);
    // FormCanResize reads this too: without a picture of its own the window may take any shape.
    NoLocalVideo = !cameraRuns && !desktopRuns;
    if (NoLocalVideo)
        PaintNoVideo(LocalImage);
    // A timer already running is left alone, since starting it again would put off its next tick.
    if (desktopRuns && !tmDesktopStreaming.isActive())
        tmDesktopStreaming.start();
    else if (!desktopRuns)
        tmDesktopStreaming.stop();
    setButtonImage(btSendDesktop, SendingDesktop ? 1 : 0);
    // The camera is stopped even if it is to go on running, so a newly chosen device or size takes
    // effect here.
    StopCaptureGraph();
    if (cameraRuns)
        BuildCaptureGraph();
    UpdateLocalFrameTarget();
    // Left to the end because a cast that fails leads through desktopCastEnded back into this
    // method. Should that happen at once, nothing after it overwrites the newer state.
    holdDesktopCast(desktopRuns);
}

// Can be called again with the same value without harm: desktopCastHeld_ tells whether this window
// has asked for the cast, and a repeated call returns early.
void TfVideo::holdDesktopCast(bool on)
{
    if (!on) {
        if (!desktopCastHeld_)
            return;
        desktopCastHeld_ = false;
        // The grabber and its last picture go before the cast they draw on is released.
        desktopGrabber_.reset();
        desktopScreen_ = QImage();
        ScreenCastShare& cast = ScreenCastShare::Instance();
        if (cast.Holds(ScreenCastShare::Holder::Call))
            cast.Release(ScreenCastShare::Holder::Call);
        return;
    }
    // Other ways of taking the screen need no cast, so there the flag stays false and GrabDesktop
    // does the work.
    if (desktopCastHeld_ || ScreenGrabber::SessionWay() != ScreenGrabber::Way::Portal)
        return;
    ScreenCastShare& cast = ScreenCastShare::Instance();
    // The signal is connected once for the window's life. A connection at each hold would call
    // desktopCastEnded several times for one loss.
    if (!desktopCastWatched_) {
        desktopCastWatched_ = true;
        connect(&cast, &ScreenCastShare::Lost, this, [this] { desktopCastEnded(); });
    }
    // Set before the request, because desktopCastEnded ignores a refusal while the flag is false
    // and SendingDesktop would then stay on.
    desktopCastHeld_ = true;
    // The answer may come after the window is gone, which the guarded pointer shows as null.
    cast.Acquire(false, [window = QPointer<TfVideo>(this)](ScreenCastShare::Outcome outcome) {
        if (!window || outcome == ScreenCastShare::Outcome::Started)
            return;
        // The desktop's dialog cancelled, or no cast to be had.
        window->desktopCastEnded();
    }, ScreenCastShare::Holder::Call);
}

void TfVideo::desktopCastEnded()
{
    // The Lost signal may also come when this window holds no cast; then there is nothing to
    // change.
    if (!desktopCastHeld_)
        return;
    // The cast is gone for every holder: nothing to let go of. The camera's picture returns.
    desktopCastHeld_ = false;
    desktopGrabber_.reset();
    desktopScreen_ = QImage();
    if (SendingDesktop) {
        // Cleared before the call, so ApplyVideoSource stops the desktop timer and starts the
        // camera if one is chosen and not paused.
        SendingDesktop = false;
        ApplyVideoSource();
    }
}

// The pause concerns the camera only: a desktop being sent goes on, since ApplyVideoSource does
// not look at VideoPaused for it.
void TfVideo::btVideoPauseClick()
{
    VideoPaused = !VideoPaused;
    ApplyVideoSource();
}

void TfVideo::btSendDesktopClick()
{
    SendingDesktop = !SendingDesktop;
    ApplyVideoSource();
}

void TfVideo::btConfigureClick()
{
    if (!fVideoFormat.Get())
        return;
    fVideoFormat->show();
    fVideoFormat->raise();
    fVideoFormat->activateWindow();
}

void TfVideo::btChangeCameraClick()
{
    if (fVideoFormat.Get())
        fVideoFormat->SelectNextCamera();
}

void TfVideo::btFullScreenClick()
{
    // The preview draws into the windowed picture, which is about to show the placeholder, so it
    // ends first.
    if (PreviewMode) {
        tmPreview.stop();
        PreviewMode = false;
        lbPreview->hide();
    }
    if (fVideoCallsFullScreen.Get())
        fVideoCallsFullScreen->ShowOver(this);
    // The local picture goes to the full-screen view now.
    PaintNoVideo(LocalImage);
    // Must follow the showing of the view: only then does the scaler's target become the view's
    // inset and not the windowed picture.
    UpdateLocalFrameTarget();
}

void TfVideo::miRemoteVideoFullScreenClick()
{
    btFullScreenClick();
}

void TfVideo::pmLocalVideoPopup()
{
    miSendDesktop->setChecked(SendingDesktop);
    miAudioPause->setChecked(AudioPaused);
    miVideoPause->setChecked(VideoPaused);
}

// Each call starts the three seconds anew, so the preview stays while the user keeps changing the
// quality. With PreviewMode set, the scaler has no windowed target and its plain frames do not
// cover the preview.
void TfVideo::StartQualityPreview()
{
    PreviewStart = GetTickCount();
    PreviewMode = true;
    tmPreview.start();
    UpdateLocalFrameTarget();
}

void TfVideo::tmPreviewTimer()
{
    // With a start at 10000 the preview is still on at 13000 and ends with the first tick from
    // 13001 on.
    const uint32_t now = GetTickCount();
    // Three seconds after the last change, or the counter wrapped.
    if (PreviewStart > now || now - PreviewStart > 3000) {
        tmPreview.stop();
        PreviewMode = false;
        if (!lbPreview->isHidden())
            lbPreview->hide();
        // Gives the scaler its target back, so the ordinary local picture returns.
        UpdateLocalFrameTarget();
    }
}

// The picture is decoded from the encoded bytes, so the user sees what the chosen quality does to
// it.
void TfVideo::ShowPreviewFrame(const QByteArray& jpeg)
{
    if (!LocalImage || NoLocalVideo)
        return;
    // The label's height has to be known before it is placed 7 pixels above the picture's lower
    // edge: with the picture at 2, 360 high, and a label of 26, its top is at 329.
    lbPreview->adjustSize();
    lbPreview->move(LocalImage->x() + 7, LocalImage->y() + LocalImage->height() - 7 - lbPreview->height());
    if (lbPreview->isHidden())
        lbPreview->show();
    lbPreview->raise();
    QImage decoded;
    if (!DecodeImageToBitmap(jpeg, decoded, false))
        return;
    FitBitmapInPlace(decoded, 0, LocalImage->width(), LocalImage->height(), 1);
    LocalImage->DrawFrame(decoded);
}

void TfVideo::tmDesktopStreamingTimer()
{
    // The timer ends itself if sending was switched off without ApplyVideoSource having stopped
    // it.
    if (!SendingDesktop) {
        tmDesktopStreaming.stop();
        return;
    }
    // One desktop picture in work at a time: the screen is taken only for a free encoder.
    if (!LocalFrameProcessThread || LocalFrameProcessThread->Busy())
        return;
    if (ScreenGrabber::SessionWay() == ScreenGrabber::Way::Portal) {
        // Only the cast's frames: nothing before its first (nor while the desktop asks).
        if (!desktopCastHeld_ || !ScreenCastShare::Instance().Running())
            return;
        // Made at the first picture and kept for the whole hold; holdDesktopCast and
        // desktopCastEnded drop it.
        if (!desktopGrabber_)
            desktopGrabber_ = std::make_unique<ScreenGrabber>(ScreenGrabber::Way::Portal);
        if (!desktopGrabber_->Grab(desktopScreen_))
            return;
        // ScaledForCall takes its picture by value, so desktopScreen_ keeps its full size for the
        // next grab.
        HandLocalFrameOver(ScaledForCall(desktopScreen_), true);
        return;
    }
    const QImage screen = GrabDesktop();
    if (!screen.isNull())
        HandLocalFrameOver(screen, true);
}

QImage TfVideo::GrabDesktop()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    QImage picture = screen->grabWindow(0).toImage();
    // Whatever format the platform delivers, the frame goes on as RGB32.
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    return ScaledForCall(std::move(picture));
}

QImage TfVideo::ScaledForCall(QImage picture)
{
    // A screen larger than a peer takes a frame goes out smaller, in its own shape.
    const QSize send = CallFrameSizeToSend(picture.size());
    // The target size already holds the shape, so the ratio is not worked out a second time, which
    // could miss the size by a pixel.
    if (send != picture.size())
        picture = picture.scaled(send, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

int TfVideo::QualitySetting() const
{
    const int q = links_ ? CurrentMainSettings().Quality : 40;
    // The two ends are treated differently: 5 becomes 10, the lowest allowed, but 95 falls back to
    // the default of 40 and not to 80.
    return q < 10 ? 10 : (q > 80 ? 40 : q);
}

// ---- The local picture's size -------------------------------------------------------------------

void TfVideo::PaintNoVideo(QImage& bitmap) const
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    const QColor silver(0xC0, 0xC0, 0xC0);
    bitmap.fill(silver);
    QPainter p(&bitmap);
    p.setPen(QColor(224, 224, 224));
    // Qt draws a rectangle's outline one pixel beyond the given width and height, so the 1 taken
    // off keeps the right and lower edges inside the picture.
    p.drawRect(0, 0, bitmap.width() - 1, bitmap.height() - 1);
    if (MainGraphics.ProgramFolder.isEmpty())
        return;
    QImage icon = MainGraphics.GetPng(QStringLiteral("VideoConference"), QStringLiteral("UserIcon"));
    if (icon.isNull())
        return;
    const int boxW = bitmap.width() - 2;
    const int boxH = bitmap.height() - 2;
    if (boxW <= 0 || boxH <= 0)
        return;
    // The icon is laid on silver first, so an opaque picture is scaled and its transparent parts
    // match the background.
    QImage onSilver(icon.size(), QImage::Format_RGB32);
    onSilver.fill(silver);
    QPainter back(&onSilver);
    back.drawImage(0, 0, icon);
    back.end();
    // The icon is only ever made smaller, to stay within the one-pixel border; a small one keeps
    // its size and is centred.
    if (onSilver.width() > boxW || onSilver.height() > boxH)
        FitBitmapInPlace(onSilver, 0, boxW, boxH, 1);
    p.drawImage((bitmap.width() - onSilver.width()) / 2, (bitmap.height() - onSilver.height()) / 2, onSilver);
}

void TfVideo::PaintNoVideo(TVideoImage* image) const
{
    if (!image || image->width() <= 0 || image->height() <= 0)
        return;
    QImage picture(image->size(), QImage::Format_RGB32);
    PaintNoVideo(picture);
    image->SetPicture(picture);
}

// Expects the picture to exist; FitLocalImageToAspect has tested that.
void TfVideo::setLocalImageHeight(int height)
{
    LocalImage->setGeometry(2, 2, LocalImage->width(), height);
}

void TfVideo::FitLocalImageToAspect(int width, int height)
{
    if (width <= 0 || height <= 0 || !LocalImage)
        return;
    // A picture 480 wide becomes 360 high for frames of 640 by 480, and 270 for 1280 by 720.
    const int wanted = int(std::trunc(LocalImage->width() / (double(width) / height) + 0.5));
    // Frames of the shape already shown end here, so the window is resized only when the shape
    // changes.
    if (wanted == LocalImage->height())
        return;
    // Resizing the window resizes the panel too, and pLocalVideoResize would then stretch the
    // picture to the panel before its new height is set.
    localSizing_ = true;
    const int windowHeight = wanted + ButtonBarHeight();
    if (isVisible() && !isMaximized() && !isMinimized()) {
        // The window changes its height above the picture: the button bar stays where it is,
        // under the pointer of the user who just pressed one of its buttons (the desktop's
        // pictures are of another shape than the camera's). The top stays on the screen.
        QRect r = geometry();
        // QRect's bottom is the last row inside, hence the 1. A window from 100 to 539 that is to
        // be 350 high gets its top at 190, and its bottom stays at 539.
        r.setTop(r.bottom() + 1 - windowHeight);
        // geometry leaves out the title bar, so its height is added to the limit, or the bar would
        // end up above the screen.
        const int titleBar = geometry().top() - frameGeometry().top();
        if (QScreen* screen = this->screen()) {
            const int top = screen->availableGeometry().top() + titleBar;
            if (r.top() < top)
                r.moveTop(top);
        }
        setGeometry(r);
    } else {
        // A hidden, maximised or minimised window has no button under the pointer to keep in
        // place, so just its height is set.
        resize(this->width(), windowHeight);
    }
    setLocalImageHeight(wanted);
    PaintNoVideo(LocalImage);
    localSizing_ = false;
    // The place is noted after the flag is lowered and the window has its final size.
    rememberPlace();
    UpdateLocalFrameTarget();
}

void TfVideo::pLocalVideoResize()
{
    if (!LocalImage)
        return;
    // The program sizes the picture itself (FitLocalImageToAspect).
    if (localSizing_)
        return;
    const QSize size(qMax(0, pLocalVideo->width() - 4), qMax(0, pLocalVideo->height() - 3));
    if (LocalImage->size() == size)
        return;
    LocalImage->setGeometry(2, 2, size.width(), size.height());
    if (NoLocalVideo) {
        PaintNoVideo(LocalImage);
    } else {
        // Until the next frame the last picture follows the resize, stretched fast from a copy
        // taken at most every 200 ms.
        if (resizeCopy_.isNull() || !resizeCopyAge_.isValid() || resizeCopyAge_.elapsed() > 200) {
            // Stretching starts from this copy and not from the picture on show, which may itself
            // be stretched already and would get worse with each step of a drag.
            resizeCopy_ = LocalImage->Picture();
            resizeCopyAge_.start();
        }
        QImage stretched;
        // A side of 0 leaves the stretched picture null, and the local picture is then emptied.
        if (!resizeCopy_.isNull() && size.width() > 0 && size.height() > 0)
            StretchBitmap(resizeCopy_, stretched, size.width(), size.height(), 0);
        LocalImage->SetPicture(stretched);
    }
    UpdateLocalFrameTarget();
}

// The sizes include the window's frame, as in RemoteWindowCanResize, and the lower button bar and
// the side margins count as well.
QSize TfVideo::FormCanResize(QSize proposed)
{
    if (proposed.width() <= 0 || proposed.height() <= 0)
        return proposed;
    const QSize f = frameGeometry().size() - size();
    const double s = screenScale(links_);
    // At scale 1 with a frame 16 wide, the least width is 16 + 337 + 18 = 371.
    const int minWidth = int(std::trunc(f.width() + 337 * s + 18));
    const int minHeight = int(std::trunc(f.height() + 100 * s));
    QSize out(qMax(proposed.width(), minWidth), qMax(proposed.height(), minHeight));
    if (NoLocalVideo)
        return out;
    double a = 16.0 / 9.0;
    const sMainSettingsRecord* settings = links_ ? &CurrentMainSettings() : nullptr;
    // The shape comes from the frames the encoder really gets, then from the size in the settings,
    // and is 16:9 when neither is known.
    if (LocalFrameProcessThread && LocalFrameProcessThread->frameWidth > 0 && LocalFrameProcessThread->frameHeight > 0)
        a = double(LocalFrameProcessThread->frameWidth) / LocalFrameProcessThread->frameHeight;
    else if (settings && settings->VideoWidth > 0 && settings->VideoHeight > 0)
        a = double(settings->VideoWidth) / settings->VideoHeight;
    const int bar = ButtonBarHeight();
    // With a frame of 16 by 39, a bar of 80 and a shape of 4:3, a width of 674 leaves 640 for the
    // picture and gives 39 + 80 + 480 = 599.
    auto heightFor = [&](int width) { return int(std::trunc(f.height() + bar + (width - f.width() - 18) / a + 0.5)); };
    if (WidthDriven) {
        out.setHeight(heightFor(out.width()));
    } else {
        // The reverse of heightFor, so the same 18 has to be added here: a height of 599 leads
        // back to 674. Were the two to differ, the window would change its size at each proposal.
        const int width = int(std::trunc(f.width() + (proposed.height() - f.height() - bar) * a + 0.5)) + 18;
        if (width < minWidth) {
            out = QSize(minWidth, heightFor(minWidth));
        } else {
            out = QSize(width, proposed.height());
        }
    }
    return out;
}

// ---- Mouse on a picture -------------------------------------------------------------------------

void TfVideo::VideoImageMouseDown(TVideoImage* image, QMouseEvent* event)
{
    if (!image || !event || event->button() != Qt::LeftButton)
        return;
    const uint32_t now = GetTickCount();
    // Taken in screen coordinates, because the first press may move the window beneath the
    // pointer.
    const QPoint at = event->globalPosition().toPoint();
    if (lastPressValid_ && at == lastPressPoint_ && now - lastPressTick_ <= kDoublePressMs) {
        // The pair is used up, so a quick third press counts as a first one and does not open the
        // view again.
        lastPressValid_ = false;
        btFullScreenClick();
        return;
    }
    lastPressValid_ = true;
    lastPressPoint_ = at;
    lastPressTick_ = now;
    // The press drags the window that holds the picture.
    QWidget* window = nullptr;
    // The local tag is tested first; other tags are checked against the number of slots before
    // they are used as an index, and a slot not in use moves nothing.
    if (image->Tag == kLocalImageTag)
        window = this;
    else if (image->Tag >= 0 && image->Tag < kCallPeerCount && CallPeers[size_t(image->Tag)].inUse)
        window = CallPeers[size_t(image->Tag)].window;
    // A widget has no window handle until its native window exists. The move itself is handed to
    // the window system, so no mouse moves need following here.
    if (window && window->windowHandle())
        window->windowHandle()->startSystemMove();
}
