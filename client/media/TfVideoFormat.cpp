/*
 * Lets the user pick the camera, picture format, microphone, speakers and voice options of a call,
 * and passes the choices on to the settings and to the running call. FormShow loads the controls
 * from the settings with filling_ set, so the change handlers stay quiet; after that, a user's
 * change runs its handler, which edits the settings, saves them, and restarts the capture graph or
 * reopens the microphone where that is needed. Quality is the exception: it is saved when the
 * dialog hides. The combo boxes are paired by index with CameraIds, ColorSubtypes, WaveInIds and
 * SoundOutputDevices, so a box and its list must be refilled together. Microphone, playback and
 * filter state is shared with the call through CallWaveIn, CallSoundOut and CallPreprocess.
 */
#include "client/media/TfVideoFormat.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/shell/EnforcedSettings.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CameraSettingsWindow.h"
#include "client/media/TfVideo.h"
#include "client/media/hvWaveIn.h"
#include "platform/AudioDevices.h"
#include "platform/CameraControls.h"
#include "platform/DirectSoundOut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHideEvent>
#include <QShowEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

FORM_GLOBAL(TfVideoFormat, fVideoFormat);

namespace {

// Microphones searched for the list: the default device and up to 19 entries in all.
constexpr int kMaxWaveInEntries = 19;
// Upper limit on the distinct colour spaces listed by FillFormats.
constexpr int kMaxColourEntries = 99;

// Null without a main form; callers then fall back to fixed defaults, such as 320 x 240 in
// UpdateBandwidth.
const sMainSettingsRecord* settings()
{
    return MainFormWindow() ? &CurrentMainSettings() : nullptr;
}

// A change of the settings; empty without a main form.
hvMainSettingsStore::Edit changeSettings()
{
    if (!MainFormWindow())
        return hvMainSettingsStore::Edit();
    return CurrentMainSettingsStore().Change();
}

// Does nothing without a main form, so the handlers can call it unconditionally.
void save()
{
    if (MainFormWindow())
        SaveCurrentMainSettings();
}

// The camera handlers ask this twice, to stop the capture graph before a change and to apply the
// video source after it. With no call window shown, a change touches the settings alone.
bool callWindowShown()
{
    return fVideo.IsVisible();
}

// Hands the widget back so that creating, naming and adding it fit in one expression. Names given
// here, such as cbResolution, are also the keys passed to locked(), so renaming a control means
// changing both places.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QGroupBox* group(QWidget* page, QVBoxLayout* column, const char* name)
{
    auto* box = named(new QGroupBox(page), name);
    column->addWidget(box);
    return box;
}

// "640x480" as width and height; false when either side is no number.
bool parseResolution(const QString& text, int& width, int& height)
{
    // For "640x480" x is 3, so the left part is "640" and the part from position 4 is "480". An
    // empty text, as from a combo box without a selection, has no x and is refused here.
    const int x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return false;
    bool okW = false, okH = false;
    const int w = text.left(x).toInt(&okW);
    const int h = text.mid(x + 1).toInt(&okH);
    if (!okW || !okH)
        return false;
    // Written only after both sides have parsed, so a failure leaves the caller's values as they
    // were. Callers rely on this: they pass the stored size, or one preset with defaults, straight
    // in.
    width = w;
    height = h;
    return true;
}

}  // namespace

// Builds the controls first and connects their signals last, so adding the fixed entries and
// setting the ranges runs no handler. The camera, format and microphone lists stay empty until
// they are filled on showing.
TfVideoFormat::TfVideoFormat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fVideoFormat"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    // A dialog border: the size follows the controls in the desktop's font, at least the designed
    // 367 x 324.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pcFormat = named(new QTabWidget(this), "pcFormat");
    // The designed size less the 6 pixel margins left and right, and less the top margin and the
    // 26 pixel bandwidth line: 355 x 292.
    pcFormat->setMinimumSize(367 - 12, 324 - 6 - 26);
    layout->addWidget(pcFormat, 1);
    pNewtorkBandwidth = named(new QLabel(this), "pNewtorkBandwidth");
    pNewtorkBandwidth->setTextFormat(Qt::PlainText);
    pNewtorkBandwidth->setAlignment(Qt::AlignCenter);
    pNewtorkBandwidth->setFixedHeight(26);
    layout->addWidget(pNewtorkBandwidth);

    // The video page.
    tsVideo = named(new QWidget(pcFormat), "tsVideo");
    auto* video = new QVBoxLayout(tsVideo);
    video->setSpacing(4);
    gbVideoDevice = group(tsVideo, video, "gbVideoDevice");
    auto* deviceRow = new QHBoxLayout(gbVideoDevice);
    cbVideoSourceDeviceList = named(new QComboBox(gbVideoDevice), "cbVideoSourceDeviceList");
    deviceRow->addWidget(cbVideoSourceDeviceList, 1);
    btSettings = named(new QPushButton(gbVideoDevice), "btSettings");
    // The camera's own settings: enabled while a camera is chosen.
    btSettings->setEnabled(false);
    deviceRow->addWidget(btSettings);
    // Colour format and size side by side, then frame rate and quality.
    auto* pair = new QHBoxLayout();
    video->addLayout(pair);
    gbColorRange = named(new QGroupBox(tsVideo), "gbColorRange");
    (new QHBoxLayout(gbColorRange))->addWidget(cbColorRange = named(new QComboBox(gbColorRange), "cbColorRange"));
    pair->addWidget(gbColorRange, 1);
    gbResolution = named(new QGroupBox(tsVideo), "gbResolution");
    (new QHBoxLayout(gbResolution))->addWidget(cbResolution = named(new QComboBox(gbResolution), "cbResolution"));
    pair->addWidget(gbResolution, 1);
    auto* rateAndQuality = new QHBoxLayout();
    video->addLayout(rateAndQuality);
    gbFPS = named(new QGroupBox(tsVideo), "gbFPS");
    (new QHBoxLayout(gbFPS))->addWidget(cbFPS = named(new QComboBox(gbFPS), "cbFPS"));
    // The entry's index is what gets stored, not the rate, and EstimateBandwidth turns 0, 1 and 2
    // back into 30, 15 and 7. The order here and there must agree.
    cbFPS->addItems({QStringLiteral("30"), QStringLiteral("15"), QStringLiteral("7")});
    rateAndQuality->addWidget(gbFPS, 2);
    gbVideoCompression = named(new QGroupBox(tsVideo), "gbVideoCompression");
    rateAndQuality->addWidget(gbVideoCompression, 3);
    auto* qualityRow = new QHBoxLayout(gbVideoCompression);
    tbQuality = named(new QSlider(Qt::Horizontal, gbVideoCompression), "tbQuality");
    // Both quality controls hold a position from 0 to 100, not the stored quality; QualityPosition
    // and QualityOfPosition convert between the two.
    tbQuality->setRange(0, 100);
    tbQuality->setTickPosition(QSlider::TicksBelow);
    tbQuality->setTickInterval(10);
    qualityRow->addWidget(tbQuality, 1);
    seQuality = named(new QSpinBox(gbVideoCompression), "seQuality");
    seQuality->setRange(0, 100);
    seQuality->setFixedWidth(56);
    qualityRow->addWidget(seQuality);
    video->addStretch();
    pcFormat->addTab(tsVideo, QString());

    // The sound page.
    tsAudio = named(new QWidget(pcFormat), "tsAudio");
    auto* audio = new QVBoxLayout(tsAudio);
    audio->setSpacing(4);
    gbWaveOutDevice = group(tsAudio, audio, "gbWaveOutDevice");
    (new QHBoxLayout(gbWaveOutDevice))->addWidget(cbWaveOutDevice = named(new QComboBox(gbWaveOutDevice), "cbWaveOutDevice"));
    gbInDevice = group(tsAudio, audio, "gbInDevice");
    (new QHBoxLayout(gbInDevice))->addWidget(cbWaveInDevice = named(new QComboBox(gbInDevice), "cbWaveInDevice"));
    gbFormat = group(tsAudio, audio, "gbFormat");
    auto* formatColumn = new QVBoxLayout(gbFormat);
    cbCompression = named(new QComboBox(gbFormat), "cbCompression");
    // Four entries for the levels 0 to 3, without text for now. The index is the stored level, and
    // the same four levels are priced in EstimateBandwidth.
    for (int i = 0; i < 4; ++i)
        cbCompression->addItem(QString());
    formatColumn->addWidget(cbCompression);
    cbPreprocess = named(new QCheckBox(gbFormat), "cbPreprocess");
    formatColumn->addWidget(cbPreprocess);
    gbDelay = group(tsAudio, audio, "gbDelay");
    auto* delayColumn = new QVBoxLayout(gbDelay);
    tbDelay = named(new QSlider(Qt::Horizontal, gbDelay), "tbDelay");
    // Six steps of 50 ms: position 0 is 50 ms and position 5 is 300 ms.
    tbDelay->setRange(0, 5);
    tbDelay->setTickPosition(QSlider::TicksBelow);
    delayColumn->addWidget(tbDelay);
    lbDelay = named(new QLabel(gbDelay), "lbDelay");
    lbDelay->setTextFormat(Qt::PlainText);
    lbDelay->setAlignment(Qt::AlignCenter);
    delayColumn->addWidget(lbDelay);
    audio->addStretch();
    pcFormat->addTab(tsAudio, QString());

    // currentIndexChanged and valueChanged are also emitted when code changes a control, not just
    // the user. That is why the handlers connected here test filling_ first.
    connect(cbVideoSourceDeviceList, &QComboBox::currentIndexChanged, this, [this] { cbVideoSourceDeviceListChange(); });
    connect(btSettings, &QPushButton::clicked, this, [this] { btSettingsClick(); });
    connect(cbColorRange, &QComboBox::currentIndexChanged, this, [this] { cbColorRangeChange(); });
    connect(cbResolution, &QComboBox::currentIndexChanged, this, [this] { cbResolutionChange(); });
    connect(cbFPS, &QComboBox::currentIndexChanged, this, [this] { cbFPSChange(); });
    connect(tbQuality, &QSlider::valueChanged, this, [this] { tbQualityChange(); });
    connect(seQuality, &QSpinBox::valueChanged, this, [this] { seQualityChange(); });
    connect(cbWaveInDevice, &QComboBox::currentIndexChanged, this, [this] { cbWaveInDeviceChange(); });
    connect(cbWaveOutDevice, &QComboBox::currentIndexChanged, this, [this] { cbWaveOutDeviceChange(); });
    connect(cbCompression, &QComboBox::currentIndexChanged, this, [this] { cbCompressionChange(); });
    connect(cbPreprocess, &QCheckBox::clicked, this, [this] { cbPreprocessClick(); });
    connect(tbDelay, &QSlider::valueChanged, this, [this] { tbDelayChange(); });

    // A page's caption (set as its title by the language table) is its tab's text.
    tsVideo->installEventFilter(this);
    tsAudio->installEventFilter(this);

    // The chosen speakers are the call playback's from the start.
    if (const sMainSettingsRecord* s = settings())
        CallSoundOut.DeviceName = s->DeviceOut.toUtf8();
    // Makes the speaker list available before the dialog has ever been shown; FillWaveOutList
    // reads the devices afresh on showing.
    EnumerateOutputDevices();
    pcFormat->setCurrentWidget(tsVideo);
}

TfVideoFormat::~TfVideoFormat()
{
    // Clears the global only if it refers to this instance, so destroying another one leaves it
    // intact.
    if (fVideoFormat == this)
        fVideoFormat = nullptr;
}

// The bandwidth line joins a language text with a computed number, so it has to be composed again
// after a language change.
void TfVideoFormat::ApplyLanguage()
{
    // The table of language texts sets every caption; only the window's own texts are here.
    UpdateBandwidth();
}

// The pages are child widgets, so their window title is not displayed anywhere by itself; this
// copies it to the tab. The event still goes on to the base class.
bool TfVideoFormat::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && (watched == tsVideo || watched == tsAudio)) {
        auto* page = static_cast<QWidget*>(watched);
        pcFormat->setTabText(pcFormat->indexOf(page), page->windowTitle());
    }
    return QDialog::eventFilter(watched, event);
}

// Looks a control up by its object name. Without a main form nothing counts as locked.
bool TfVideoFormat::locked(const char* control) const
{
    return MainFormWindow() && CurrentEnforcedSettings().IsLocked(QLatin1String(control));
}

// Takes over the server's three flags, then recomputes which controls are enabled. Without a main
// form the flags keep their last values. It can run at any time, since it depends only on the
// current selection and the locks.
void TfVideoFormat::ApplyServerLocks()
{
    if (MainFormWindow()) {
        const EnforcedSettingsState& e = CurrentEnforcedSettings();
        ResolutionLocked = e.ResolutionFixed;
        FrameRateLocked = e.FrameRateFixed;
        QualityLocked = e.QualityFixed;
    }
    enableCameraControls(cbVideoSourceDeviceList->currentIndex() > 0);
    cbCompression->setEnabled(!locked("cbCompression"));
    cbPreprocess->setEnabled(!locked("cbPreprocess"));
    tbDelay->setEnabled(!locked("tbDelay"));
}

// Resolution, frame rate and quality each need a camera, a clear flag and no lock on the control
// by name; any one of the three conditions can disable them.
void TfVideoFormat::enableCameraControls(bool camera)
{
    btSettings->setEnabled(camera);
    cbColorRange->setEnabled(camera);
    cbResolution->setEnabled(camera && !ResolutionLocked && !locked("cbResolution"));
    cbFPS->setEnabled(camera && !FrameRateLocked && !locked("cbFPS"));
    const bool quality = camera && !QualityLocked && !locked("tbQuality");
    tbQuality->setEnabled(quality);
    seQuality->setEnabled(quality);
    seQuality->setReadOnly(!quality);
    // Clearing the boxes can run their change handlers. Those return early because the camera
    // index is not above 0, so callers must pass false only when that is the case.
    if (!camera) {
        cbColorRange->clear();
        ColorSubtypes.clear();
        cbResolution->clear();
    }
}

// ---- Cameras and formats ------------------------------------------------------------------------

void TfVideoFormat::FillCameraList()
{
    // The rollback restores the previous value instead of writing false. When FormShow has already
    // set the flag, it therefore stays set after this method returns, and the rest of FormShow
    // remains guarded.
    QScopedValueRollback<bool> guard(filling_, true);
    const sMainSettingsRecord* s = settings();
    cbVideoSourceDeviceList->clear();
    CameraIds.clear();
    cbVideoSourceDeviceList->addItem(QStringLiteral("No video"));
    // Keeps CameraIds level with the box: entry 0 is "No video" with an empty identifier, and
    // camera n sits at index n in both.
    CameraIds.append(QByteArray());
    for (const CameraDevice& d : CameraDevices(Cameras)) {
        cbVideoSourceDeviceList->addItem(d.name);
        CameraIds.append(d.id);
    }
    const bool enabled = !s || s->VideoStreamEnabled;
    // Cameras are found again by name. With video enabled, a stored name that is missing or no
    // longer listed gives way to entry 1, the first camera; with video disabled, or no camera
    // present, entry 0 stays chosen.
    int chosen = 0;
    if (enabled) {
        const int stored = s && !s->VideoStreamDevice.isEmpty() ? cbVideoSourceDeviceList->findText(s->VideoStreamDevice) : -1;
        if (stored > 0)
            chosen = stored;
        else if (cbVideoSourceDeviceList->count() >= 2)
            chosen = 1;
    }
    cbVideoSourceDeviceList->setCurrentIndex(chosen);
    enableCameraControls(chosen > 0);
}

// Lists the camera's colour spaces, and the sizes offered in one of them. It leaves the right
// entries unselected, so callers follow it with ShowCurrentFormat, and it needs the camera to be
// selected beforehand.
void TfVideoFormat::FillFormats()
{
    const int camera = cbVideoSourceDeviceList->currentIndex();
    if (camera <= 0)
        return;
    QScopedValueRollback<bool> guard(filling_, true);
    cbColorRange->clear();
    ColorSubtypes.clear();
    cbResolution->clear();
    const QList<CameraFormat> formats = CameraFormats(CameraIds.value(camera), Cameras);
    if (formats.isEmpty())
        return;
    // The format the camera is in: the running one, else the stored colour space when the camera
    // offers it, else the camera's own.
    QByteArray current = formats.first().subtype;
    const sMainSettingsRecord* s = settings();
    if (fVideo.Made() && fVideo->GraphRunning() && fVideo->CaptureGraph())
        current = fVideo->CaptureGraph()->CurrentFormat().subtype;
    else if (s && !IsAnyCameraSubtype(s->ColorRange))
        for (const CameraFormat& f : formats)
            if (f.subtype == s->ColorRange)
                current = f.subtype;
    for (const CameraFormat& f : formats) {
        // A camera reports one format per combination of colour space and size, so a colour space
        // is added the first time it appears. Two sizes in space A and one in space B give two
        // colour entries, and two sizes when A is current. ColorSubtypes grows together with the
        // box to keep the indexes equal.
        if (!ColorSubtypes.contains(f.subtype) && ColorSubtypes.size() < kMaxColourEntries) {
            ColorSubtypes.append(f.subtype);
            cbColorRange->addItem(CameraSubtypeName(f.subtype));
        }
        if (f.subtype == current)
            cbResolution->addItem(QString::number(f.width) + QLatin1Char('x') + QString::number(f.height));
    }
}

// Selects the format in the lists that FillFormats has made. With a running capture graph it shows
// what the camera really delivers, which may differ from the settings; otherwise it shows the
// stored choice.
void TfVideoFormat::ShowCurrentFormat()
{
    if (cbVideoSourceDeviceList->currentIndex() <= 0)
        return;
    QScopedValueRollback<bool> guard(filling_, true);
    const sMainSettingsRecord* s = settings();
    if (!fVideo.Made() || !fVideo->GraphRunning() || !fVideo->CaptureGraph()) {
        const int colour = s ? ColorSubtypes.indexOf(s->ColorRange) : -1;
        // A stored colour space the camera does not offer falls back to the first entry, or to no
        // selection when the list is empty.
        cbColorRange->setCurrentIndex(colour >= 0 ? colour : (cbColorRange->count() > 0 ? 0 : -1));
        // A stored size that is not listed gives index -1 and a blank box. The stored size
        // survives that, because parseResolution refuses an empty text.
        if (s)
            cbResolution->setCurrentIndex(
                cbResolution->findText(QString::number(s->VideoWidth) + QLatin1Char('x') + QString::number(s->VideoHeight)));
        return;
    }
    cbFPS->setEnabled(!FrameRateLocked && !locked("cbFPS"));
    const CameraFormat running = fVideo->CaptureGraph()->CurrentFormat();
    cbColorRange->setCurrentIndex(ColorSubtypes.indexOf(running.subtype));
    cbResolution->setCurrentIndex(
        cbResolution->findText(QString::number(running.width) + QLatin1Char('x') + QString::number(running.height)));
}

// The order matters: the graph is stopped before the settings change, the source is applied after
// they are saved, and the lists are refilled last, because FillFormats and ShowCurrentFormat
// prefer the format of the running graph.
void TfVideoFormat::cbVideoSourceDeviceListChange()
{
    if (filling_)
        return;
    if (callWindowShown())
        fVideo->StopCaptureGraph();
    const int camera = cbVideoSourceDeviceList->currentIndex();
    enableCameraControls(camera > 0);
    if (auto s = changeSettings()) {
        if (camera > 0) {
            s->VideoStreamEnabled = true;
            s->VideoStreamDevice = cbVideoSourceDeviceList->currentText();
            // The colour space chosen for the previous camera is not carried over to the new one.
            s->ColorRange = QByteArray(16, '\0');
        } else {
            // Only the switch is turned off; the stored camera name stays for when video is
            // enabled again.
            s->VideoStreamEnabled = false;
        }
    }
    save();
    if (callWindowShown())
        fVideo->ApplyVideoSource();
    FillFormats();
    ShowCurrentFormat();
    UpdateBandwidth();
}

void TfVideoFormat::btSettingsClick()
{
    const int camera = cbVideoSourceDeviceList->currentIndex();
    // Index -1 means the list has no selection at all, unlike 0, which is the regular "No video"
    // entry and is ignored quietly.
    if (camera < 0) {
        ShowMessageBox(QStringLiteral("Error 625"), mbIconError, mbButtonsOK);
        return;
    }
    if (camera == 0)
        return;
    // One window at a time: it holds the camera's node open.
    if (CameraSettings) {
        CameraSettings->raise();
        CameraSettings->activateWindow();
        return;
    }
    const QString name = cbVideoSourceDeviceList->currentText();
    // CameraSettings is a QPointer, so it turns null by itself once the window is deleted, and the
    // test above then lets a new one open.
    CameraSettings = new TfCameraSettings(this, name, OpenCameraControls(CameraIds.value(camera), name));
    CameraSettings->show();
}

void TfVideoFormat::cbColorRangeChange()
{
    if (filling_ || cbVideoSourceDeviceList->currentIndex() <= 0 || cbColorRange->currentIndex() < 0)
        return;
    if (callWindowShown())
        fVideo->StopCaptureGraph();
    if (auto s = changeSettings())
        s->ColorRange = ColorSubtypes.value(cbColorRange->currentIndex(), QByteArray(16, '\0'));
    save();
    if (callWindowShown())
        fVideo->ApplyVideoSource();
    // The sizes offered depend on the colour space.
    FillFormats();
    ShowCurrentFormat();
}

void TfVideoFormat::cbResolutionChange()
{
    if (filling_ || cbVideoSourceDeviceList->currentIndex() <= 0)
        return;
    if (callWindowShown())
        fVideo->StopCaptureGraph();
    // Writes directly into the stored width and height; a text that does not parse leaves both
    // unchanged. The lists need no refill afterwards, since the colour space stays the same.
    if (auto s = changeSettings())
        parseResolution(cbResolution->currentText(), s->VideoWidth, s->VideoHeight);
    save();
    if (callWindowShown())
        fVideo->ApplyVideoSource();
    ShowCurrentFormat();
    UpdateBandwidth();
}

void TfVideoFormat::cbFPSChange()
{
    if (filling_ || cbVideoSourceDeviceList->currentIndex() <= 0)
        return;
    if (callWindowShown())
        fVideo->StopCaptureGraph();
    if (auto s = changeSettings()) {
        parseResolution(cbResolution->currentText(), s->VideoWidth, s->VideoHeight);
        // Stores the entry's index, with no selection counted as entry 0, which is 30 frames.
        s->FPSIndx = qMax(0, cbFPS->currentIndex());
    }
    save();
    if (callWindowShown())
        fVideo->ApplyVideoSource();
    ShowCurrentFormat();
    UpdateBandwidth();
}

// Spreads the stored qualities 10 to 80 over the positions 0 to 100, rounding to the nearest.
// Quality 40 gives 30 * 100 / 70 + 0.5 = 43.36, so position 43. A quality outside that range gives
// a position outside 0 to 100, which the slider and spin box clamp.
int TfVideoFormat::QualityPosition(int quality)
{
    return int(std::trunc((quality - 10) * 100.0 / 70.0 + 0.5));
}

// The inverse: position 43 gives 43 * 0.7 + 10.5 = 40.6, so quality 40 again. The ends map to 10
// and 80. Qualities from 10 to 80 survive the round trip, while several positions can share one
// quality, there being 101 positions for 71 values.
int TfVideoFormat::QualityOfPosition(int position)
{
    return int(std::trunc(position * 0.7 + 10.5));
}

void TfVideoFormat::tbQualityChange()
{
    if (filling_ || qualityFollowing_)
        return;
    {
        // Moving the spin box emits its own change signal; with this flag set seQualityChange
        // returns at once, so one movement is stored and previewed once.
        QScopedValueRollback<bool> follow(qualityFollowing_, true);
        seQuality->setValue(tbQuality->value());
    }
    if (auto s = changeSettings())
        s->Quality = QualityOfPosition(tbQuality->value());
    // A drag produces many values, so save() is not called here; the flag makes hideEvent do it.
    qualityChanged_ = true;
    if (callWindowShown())
        fVideo->StartQualityPreview();
    UpdateBandwidth();
}

// The counterpart of tbQualityChange, with the spin box leading and the slider following under the
// same flag.
void TfVideoFormat::seQualityChange()
{
    if (filling_ || qualityFollowing_)
        return;
    {
        QScopedValueRollback<bool> follow(qualityFollowing_, true);
        tbQuality->setValue(seQuality->value());
    }
    if (auto s = changeSettings())
        s->Quality = QualityOfPosition(seQuality->value());
    qualityChanged_ = true;
    if (callWindowShown())
        fVideo->StartQualityPreview();
    UpdateBandwidth();
}

// Steps through the cameras and skips "No video". It does nothing before FillCameraList has run,
// while the video is paused, or while the desktop is being sent.
void TfVideoFormat::SelectNextCamera()
{
    const sMainSettingsRecord* s = settings();
    if (fVideo.Made() && (fVideo->VideoPaused || fVideo->SendingDesktop))
        return;
    const int count = cbVideoSourceDeviceList->count();
    const int current = cbVideoSourceDeviceList->currentIndex();
    // The count includes "No video", so fewer than 3 entries means there is no second camera to
    // switch to. With 3 entries the step goes from 1 to 2 and from 2 back to 1.
    if (count < 3 || current <= 0 || (s && !s->VideoStreamEnabled))
        return;
    // The camera change runs from the list's own change.
    cbVideoSourceDeviceList->setCurrentIndex(current + 1 < count ? current + 1 : 1);
}

// ---- Bandwidth ----------------------------------------------------------------------------------

int64_t TfVideoFormat::EstimateBandwidth(int width, int height, int qualityPosition, int fpsEntry, bool video, int compression)
{
    double bytes = 0;
    if (video) {
        const double pixels = double(width) * height;
        // Bits a second at 30 frames, scaled by area from 640 x 480 (307200 pixels): 2,000,000 at
        // position 0 plus 70,000 for each further position. Larger pictures are then taken 10%
        // lower and smaller ones 10% higher.
        double v = pixels * (qualityPosition * 70000.0 + 2000000.0) / 307200.0;
        if (pixels > 307200)
            v *= 0.9;
        else if (pixels < 307200)
            v *= 1.1;
        const int fps = fpsEntry == 1 ? 15 : (fpsEntry == 2 ? 7 : 30);
        // Scales to the frame rate and turns bits into bytes. At 640 x 480, position 43 and 15
        // frames: 5,010,000 * 15 / 30 / 8 = 313,125; voice level 1 adds 6,000, giving 319,125.
        bytes = v * fps / 30 / 8;
    }
    // Bytes a second for each compression level; a level outside 0 to 3 adds nothing.
    static const int kVoice[] = {64000, 6000, 3000, 1500};
    if (compression >= 0 && compression <= 3)
        bytes += kVoice[compression];
    return int64_t(bytes);
}

void TfVideoFormat::UpdateBandwidth()
{
    const sMainSettingsRecord* s = settings();
    // The stored size, or 320 x 240 without settings, is only the starting value: the size
    // selected in the list replaces it if there is one.
    int width = s ? s->VideoWidth : 320;
    int height = s ? s->VideoHeight : 240;
    parseResolution(cbResolution->currentText(), width, height);
    const int compression = cbCompression->currentIndex() >= 0 ? cbCompression->currentIndex() : (s ? s->Compression : 1);
    const int64_t total = EstimateBandwidth(width, height, tbQuality->value(), cbFPS->currentIndex(),
                                            cbVideoSourceDeviceList->currentIndex() > 0, compression);
    // The total is capped before it is narrowed to 32 bits, so a huge picture shows the maximum
    // instead of wrapping to a negative number.
    pNewtorkBandwidth->setText(ReplaceFirst(LangString(QStringLiteral("Voice"), 39), QStringLiteral("%BND%"),
                                            FormatBitrate(qint32(qMin<int64_t>(total, INT32_MAX)))));
}

// ---- Sound devices ------------------------------------------------------------------------------

void TfVideoFormat::FillWaveInList()
{
    QScopedValueRollback<bool> guard(filling_, true);
    cbWaveInDevice->setEnabled(true);
    cbWaveInDevice->clear();
    WaveInIds.clear();
    // Device numbers are indexes into this list, and the box runs one ahead because of the leading
    // default entry. With inputs A and B, B being the default, the box shows B, A, B and WaveInIds
    // holds -1, 0, 1.
    const QList<AudioDevice> inputs = AudioInputDevices(CallWaveIn.Backend);
    // The system's default device comes first, when there is any device at all.
    for (int id = -1; id < int(inputs.size()) && WaveInIds.size() < kMaxWaveInEntries; ++id) {
        if (id < 0) {
            // If no device is marked as the default, the first one lends its name to the default
            // entry; if several are, the last one does.
            const AudioDevice* preferred = nullptr;
            for (const AudioDevice& d : inputs)
                if (d.isDefault)
                    preferred = &d;
            if (inputs.isEmpty())
                continue;
            cbWaveInDevice->addItem(preferred ? preferred->name : inputs.first().name);
        } else {
            cbWaveInDevice->addItem(inputs[id].name);
        }
        WaveInIds.append(id);
    }
    auto s = changeSettings();
    // Without a microphone the box is disabled and the call's device cleared, but the stored
    // choice is left alone.
    if (WaveInIds.isEmpty()) {
        cbWaveInDevice->setEnabled(false);
        CallWaveIn.DeviceId.clear();
        return;
    }
    cbWaveInDevice->setCurrentIndex(0);
    // Looks up the entry by stored device number, not by list index: number 1 is normally entry 2,
    // and -1 is entry 0.
    int entry = s ? WaveInIds.indexOf(s->DeviceIn) : 0;
    if (entry < 0) {
        // The stored microphone is gone: the last one listed takes its place.
        entry = int(WaveInIds.size()) - 1;
        if (s)
            s->DeviceIn = WaveInIds[entry];
    }
    cbWaveInDevice->setCurrentIndex(entry);
    // The default entry leaves the identifier empty; other entries carry the device's own.
    const int id = WaveInIds[entry];
    CallWaveIn.DeviceId = id >= 0 ? inputs[id].id : QByteArray();
}

// The default device is listed twice: first with an empty module, then under its own identifier.
// Choosing the first stores no particular device. With no outputs the list stays empty, and
// FormShow disables the box.
void TfVideoFormat::EnumerateOutputDevices()
{
    SoundOutputDevices.clear();
    const QList<AudioDevice> outputs = AudioOutputDevices(CallSoundOut.Backend());
    if (outputs.isEmpty())
        return;
    // The system's default device first, as the device enumeration reports it, then each one.
    QString preferred = outputs.first().name;
    for (const AudioDevice& d : outputs)
        if (d.isDefault)
            preferred = d.name;
    SoundOutputDevices.append({preferred, QString()});
    for (const AudioDevice& d : outputs)
        SoundOutputDevices.append({d.name, QString::fromUtf8(d.id)});
}

// Fills the box in step with SoundOutputDevices but does not pick the stored device; FormShow does
// that next.
void TfVideoFormat::FillWaveOutList()
{
    QScopedValueRollback<bool> guard(filling_, true);
    EnumerateOutputDevices();
    cbWaveOutDevice->clear();
    for (const sSoundOutputDevice& d : SoundOutputDevices)
        cbWaveOutDevice->addItem(d.description);
}

void TfVideoFormat::cbWaveInDeviceChange()
{
    if (filling_ || !cbWaveInDevice->isEnabled() || cbWaveInDevice->currentIndex() < 0)
        return;
    const int id = WaveInIds.value(cbWaveInDevice->currentIndex(), -1);
    auto s = changeSettings();
    // Choosing the device already stored ends here, so the microphone is not reopened for nothing.
    if (s && id == s->DeviceIn)
        return;
    if (s)
        s->DeviceIn = id;
    // The devices are read afresh, so the number may lie beyond the end if one has been unplugged
    // since the list was filled; the identifier is then empty, as for the default device.
    const QList<AudioDevice> inputs = AudioInputDevices(CallWaveIn.Backend);
    CallWaveIn.DeviceId = id >= 0 && id < inputs.size() ? inputs[id].id : QByteArray();
    save();
    // Microphone, compression and delay changes all finish with this pair, the buffer length being
    // computed before the reopening.
    CallWaveIn.CalcBufferLength();
    CallWaveIn.ReopenIfChanged();
}

void TfVideoFormat::cbWaveOutDeviceChange()
{
    if (filling_ || cbWaveOutDevice->currentIndex() < 0)
        return;
    const QString module = SoundOutputDevices.value(cbWaveOutDevice->currentIndex()).module;
    // Compares identifiers, not names, so the default entry and the same device's own entry count
    // as different choices.
    if (module.toUtf8() == CallSoundOut.DeviceName)
        return;
    CallSoundOut.DeviceName = module.toUtf8();
    if (auto s = changeSettings())
        s->DeviceOut = module;
    save();
    // The next voice opens the new device.
    CallSoundOut.CloseAll();
}

void TfVideoFormat::cbCompressionChange()
{
    if (filling_)
        return;
    auto s = changeSettings();
    const int level = cbCompression->currentIndex();
    // A locked control is disabled, so its changes are not stored. The bandwidth line below is
    // refreshed in either case.
    if (cbCompression->isEnabled() && level >= 0 && s && level != s->Compression) {
        s->Compression = level;
        CallWaveIn.Compression = level;
        save();
        CallWaveIn.CalcBufferLength();
        CallWaveIn.ReopenIfChanged();
    }
    UpdateBandwidth();
}

void TfVideoFormat::cbPreprocessClick()
{
    if (filling_ || !cbPreprocess->isEnabled())
        return;
    // Set even without a main form; in that case just the stored copy is skipped.
    CallPreprocess.Enabled = cbPreprocess->isChecked();
    if (auto s = changeSettings())
        s->AudioPreprocessEnabled = cbPreprocess->isChecked();
    save();
}

void TfVideoFormat::setDelayLabel()
{
    lbDelay->setText(QString::number((tbDelay->value() + 1) * 50) + QStringLiteral("ms"));
}

void TfVideoFormat::tbDelayChange()
{
    if (filling_)
        return;
    setDelayLabel();
    // The same formula as in setDelayLabel: position 2 gives 150 ms for the label, the settings
    // and the microphone alike.
    const int delay = tbDelay->value() * 50 + 50;
    if (auto s = changeSettings())
        s->Delay = delay;
    CallWaveIn.Delay = delay;
    save();
    CallWaveIn.CalcBufferLength();
    CallWaveIn.ReopenIfChanged();
}

// ---- Showing and closing ------------------------------------------------------------------------

void TfVideoFormat::FormShow()
{
    {
        // Setting the controls below would otherwise run their handlers, which would store values
        // half loaded and restart the camera or microphone. The camera list must come before the
        // formats, which depend on the chosen camera.
        QScopedValueRollback<bool> guard(filling_, true);
        const sMainSettingsRecord* s = settings();
        FillCameraList();
        FillFormats();
        ShowCurrentFormat();
        const int position = QualityPosition(s ? s->Quality : 40);
        tbQuality->setValue(position);
        seQuality->setValue(position);
        FillWaveInList();
        FillWaveOutList();
        if (SoundOutputDevices.isEmpty()) {
            cbWaveOutDevice->setEnabled(false);
        } else {
            cbWaveOutDevice->setEnabled(true);
            // Entry 0, the default device, stays selected when the playback device's identifier
            // matches none of those listed.
            cbWaveOutDevice->setCurrentIndex(0);
            for (int i = 0; i < SoundOutputDevices.size(); ++i)
                if (SoundOutputDevices[i].module.toUtf8() == CallSoundOut.DeviceName)
                    cbWaveOutDevice->setCurrentIndex(i);
        }
        // Stored levels outside 0 to 3 are pulled into range, so the box always has a selection.
        cbCompression->setCurrentIndex(s ? qBound(0, s->Compression, 3) : 1);
        cbPreprocess->setChecked(s ? s->AudioPreprocessEnabled : CallPreprocess.Enabled);
        // The inverse of the delay formula: 150 / 50 - 1 = 2. A value between two steps is rounded
        // down by the integer division, and the slider clamps whatever falls outside 0 to 5.
        tbDelay->setValue(s ? s->Delay / 50 - 1 : 2);
        cbFPS->setCurrentIndex(s ? qBound(0, s->FPSIndx, 2) : 0);
        setDelayLabel();
    }
    // Comes after the fills, because FillCameraList enabled the controls by the flags of an
    // earlier call; this fetches the current ones and applies the locks by name as well.
    ApplyServerLocks();
    qualityChanged_ = false;
    UpdateBandwidth();
}

void TfVideoFormat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the controls are then still loaded and are not read again.
    if (!event->spontaneous())
        FormShow();
}

// Minimising also hides the window, but spontaneously, so the pending quality and the camera's
// settings window are left as they are.
void TfVideoFormat::hideEvent(QHideEvent* event)
{
    // However the dialog closes (Esc, its close button, the call window closing it), a quality
    // changed meanwhile is written now.
    if (!event->spontaneous() && qualityChanged_) {
        qualityChanged_ = false;
        save();
    }
    // The camera's settings window goes with its owner.
    if (!event->spontaneous() && CameraSettings)
        CameraSettings->close();
    QDialog::hideEvent(event);
}
