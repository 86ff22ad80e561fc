/*
 * Turns camera frames and desktop grabs into the JPEGs a conference member sends: a small
 * participant picture, and a speaker picture taken from either the camera or the desktop. A camera
 * frame travels from the camera's own thread to the user-interface thread, where the rate counters
 * decide which pictures are due. A Run then carries a copy of the settings to the worker thread,
 * which scales and encodes, and comes back to be sent. Frames that find either hand-over occupied
 * are dropped but counted in Skipped, so the counters still advance by them. Camera and worker
 * start and stop separately, and frames offered while there is no worker do nothing.
 */
#include "client/media/hvVideoConfCapture.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/media/MediaPart.h"
#include "client/protocol/Connection.h"
#include "client/protocol/Session.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/ConferencePackets.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "platform/ScreenCapture.h"
#include "platform/WorkerThread.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>

hvVideoConfCapture::hvVideoConfCapture() = default;

hvVideoConfCapture::~hvVideoConfCapture() = default;

hvVideoConfCapture::DesktopSource::DesktopSource() = default;

hvVideoConfCapture::DesktopSource::~DesktopSource() = default;

namespace {

// Both bits are needed; with only one of them set, neither a camera nor a desktop speaker picture
// is sent.
bool speakerVideo(quint16 flags) { return (flags & ConfFlagSpeakerPlace) && (flags & ConfFlagSpeakerPicture); }

// JPEG qualities are the settings' times 0.8, rounded half up.
int jpegQuality(int quality) { return int(quality * 0.8 + 0.5); }

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// What a camera that does not tell its top rate is asked for: the rate of common cameras.
constexpr int kUnknownCameraRate = 30;

// The desktop copied, scaled to the size it is sent at and encoded into the speaker JPEG, with the
// pointer's place as fractions of the screen; false (and the pointer unknown) without a screen.
bool captureDesktop(hvVideoConfCapture::Run& run, hvVideoConfCapture::DesktopSource& desktop)
{
    run.cursorX = run.cursorY = -1;
    // Made at the first desktop picture and kept in the DesktopSource for the later ones.
    if (!desktop.grabber)
        desktop.grabber = std::make_unique<ScreenGrabber>();
    if (!desktop.grabber->Grab(desktop.screen))
        return false;
    const QSize full = desktop.screen.size();
    const QSize target = hvVideoConfCapture::DesktopPictureSize(full, run.flags, run.speakerWidth, run.speakerHeight);
    // An unusable desktop size comes back as QSize(), which is -1 by -1. Leaving here also keeps
    // the pointer fractions below from dividing by zero.
    if (target.width() < 1 || target.height() < 1)
        return false;
    QImage picture;
    // While the conference's full-screen window is the active one, viewers get a plain white
    // picture of the same target size; the pointer's place is still reported.
    if (run.fullScreenForeground) {
        picture = QImage(target, QImage::Format_RGB32);
        picture.fill(Qt::white);
    } else if (target != full) {
        StretchBitmap(desktop.screen, picture, target.width(), target.height(), 1);
    } else {
        picture = desktop.screen;
    }
    EncodeBitmapToJpeg(picture, run.speakerJpeg, run.desktopQuality);
    // The full-size copy stays unshared, so the next one goes into its memory.
    picture = QImage();
    QPoint pointer;
    // Without a pointer position the picture still counts as made, and both fractions stay -1. A
    // pointer at x 960 on a screen 1920 wide gives 0.5.
    if (desktop.grabber->PointerPosition(pointer)) {
        run.cursorX = double(pointer.x()) / full.width();
        run.cursorY = double(pointer.y()) / full.height();
    }
    return true;
}

}  // namespace

void hvVideoConfCapture::RefreshDeviceList()
{
    // The two lists run in parallel: Start finds a camera by its index in DeviceList and opens the
    // DeviceIds entry at that index, so they must be filled together.
    DeviceList.clear();
    DeviceIds.clear();
    for (const CameraDevice& d : CameraDevices(Backend)) {
        DeviceList.append(d.name);
        DeviceIds.append(d.id);
    }
}

// An exact size wins at once, then the first format of the wanted width, then the one nearest in
// pixel count; -1 when none qualifies.
int hvVideoConfCapture::ChooseCameraFormat(const QList<CameraFormat>& formats, QSize wanted)
{
    const qint64 wantedPixels = qint64(wanted.width()) * wanted.height();
    int widthMatch = -1, nearest = -1;
    // Starting at the wanted count shuts out formats with twice the wanted pixels or more. For
    // 320x240 (76800), 640x480 is 230400 away and is passed over, while 160x120 is 57600 away and
    // can be taken.
    qint64 bestDistance = wantedPixels;
    for (int i = 0; i < formats.size(); ++i) {
        const CameraFormat& f = formats[i];
        if (f.width == wanted.width() && f.height == wanted.height())
            return i;
        if (widthMatch < 0 && f.width == wanted.width())
            widthMatch = i;
        const qint64 distance = std::abs(qint64(f.width) * f.height - wantedPixels);
        if (distance < bestDistance) {
            bestDistance = distance;
            nearest = i;
        }
    }
    return widthMatch >= 0 ? widthMatch : nearest;
}

int hvVideoConfCapture::CameraRate(const QList<CameraFormat>& formats, int chosen)
{
    if (formats.isEmpty())
        return kUnknownCameraRate;
    // When no format was chosen (-1), value() falls back to the first format. A fractional rate is
    // rounded up, so 29.97 asks for 30.
    const CameraFormat f = formats.value(chosen, formats.front());
    return f.maxFps > 0 ? int(std::ceil(f.maxFps)) : kUnknownCameraRate;
}

QSize hvVideoConfCapture::WantedCameraSize(quint16 flags, int speakerWidth, int speakerHeight, int tileWidth, int tileHeight)
{
    // One camera picture serves both uses, so the speaker size is asked for when it is at least as
    // wide as the tile and speaker pictures are on.
    if (speakerVideo(flags) && speakerWidth >= tileWidth)
        return QSize(speakerWidth, speakerHeight);
    return QSize(tileWidth, tileHeight);
}

// Keeps the desktop's proportions. A desktop within the limits goes out at its own size and is not
// enlarged; an empty one gives QSize().
QSize hvVideoConfCapture::DesktopPictureSize(QSize desktop, quint16 flags, int speakerWidth, int speakerHeight)
{
    const int dw = desktop.width(), dh = desktop.height();
    if (dw < 1 || dh < 1)
        return QSize();
    int tw = speakerWidth, th = speakerHeight;
    bool scale;
    if (flags & ConfFlagFullHdDesktop) {
        tw = 1920;
        th = 1080;
        // The limit for leaving the desktop alone is 1200 lines, but a larger one is fitted into
        // 1080: 1920x1200 stays as it is, 2560x1600 becomes 1728x1080.
        scale = dw > 1920 || dh > 1200;
    } else {
        scale = dw > tw || dh > th;
    }
    if (!scale)
        return desktop;
    // Height is tried first, and width decides if the result is too wide. With the full HD flag,
    // 2560x1080 gives factor 1 and a width of 2560, so the factor becomes 0.75 and the picture
    // 1920x810.
    double factor = double(th) / dh;
    if (roundHalfUp(dh * factor) > th || roundHalfUp(dw * factor) > tw)
        factor = double(tw) / dw;
    return QSize(roundHalfUp(dw * factor), roundHalfUp(dh * factor));
}

// Returns 0 when the camera runs, and also when it was running already or the flags ask for no
// pictures. 6 means no camera was found, 11 that the chosen one did not start.
int hvVideoConfCapture::Start()
{
    const TVideoConfSettings& s = sVideoConfSettings;
    const quint16 f = s.flags;
    if (Running || !(speakerVideo(f) || (f & ConfFlagTilePictures)))
        return 0;
    // A camera that cannot be had counts as switched off; the conference goes on without it.
    const auto fail = [](int code) {
        if (MainFormWindow())
            hvLinks::OfMainForm()->mediaPart().ConferenceCameraOff = true;
        return code;
    };
    RefreshDeviceList();
    if (DeviceList.isEmpty())
        return fail(6);
    if (MainFormWindow())
        CameraName = hvLinks::OfMainForm()->mainSettings().Values().ConferenceVideoDevice;
    // A configured camera that is gone: the first one, the setting kept for when it is back.
    int device = 0;
    for (int i = 0; i < DeviceList.size(); ++i)
        if (DeviceList[i].compare(CameraName, Qt::CaseInsensitive) == 0) {
            device = i;
            break;
        }
    const QSize wanted = WantedCameraSize(f, s.speakerWidth, s.speakerHeight, s.tileWidth, s.tileHeight);
    QSize size;
    QByteArray subtype;
    const QList<CameraFormat> formats = CameraFormats(DeviceIds[device], Backend);
    int chosen = -1;
    // With no wanted size or no suitable format, size and subtype stay empty and the rate is taken
    // from the first format.
    if (wanted.width() > 0 && wanted.height() > 0) {
        chosen = ChooseCameraFormat(formats, wanted);
        if (chosen >= 0) {
            size = QSize(formats[chosen].width, formats[chosen].height);
            subtype = formats[chosen].subtype;
        }
    }
    capture_ = std::make_unique<CameraCapture>(Backend);
    // The frame handler keeps this number, so a frame still queued from an earlier camera can be
    // told from one of this camera.
    const uint64_t generation = ++cameraGeneration_;
    framePending_ = false;
    // The camera runs as fast as it can: a frame it makes and the worker cannot take is only
    // counted, and the rate counters send the server's share of what it offers.
    RequestedRate = CameraRate(formats, chosen);
    const bool started = capture_->Start(DeviceIds[device], size, subtype, RequestedRate,
                                         [this, generation](const CameraFrame& frame) { cameraFrame(frame, generation); });
    if (!started)
        return fail(11);
    Running = true;
    return 0;
}

void hvVideoConfCapture::Stop()
{
    if (!Running)
        return;
    Running = false;
    // Once the camera is gone no frame handler runs; frames already on their way are dropped.
    ++cameraGeneration_;
    capture_.reset();
    // Cleared after the camera is gone, because until then its thread could set the mark again.
    framePending_ = false;
}

// On the camera's own thread. One frame at a time travels to the user-interface thread (where the
// settings and the tribune are read); frames that come meanwhile are counted as skipped.
void hvVideoConfCapture::cameraFrame(const CameraFrame& frame, uint64_t generation)
{
    // exchange sets the mark and reads its old value in one step, so the test and the claim cannot
    // be separated by the other thread.
    if (framePending_.exchange(true)) {
        ++Skipped;
        return;
    }
    QImage image;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !frame.ToImage(image)) {
        // The mark has to be given back here too, or every later frame would be counted as
        // skipped.
        framePending_ = false;
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [this, image, generation] {
            // Cleared before the checks, so that a frame dropped as outdated does not block the
            // next one.
            framePending_ = false;
            if (generation != cameraGeneration_ || !Running)
                return;
            OfferCameraFrame(image);
        },
        Qt::QueuedConnection);
}

void hvVideoConfCapture::StartCaptureThread()
{
    if (thread_)
        return;
    thread_ = std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::Drop);
    desktop_ = std::make_unique<DesktopSource>();
    // The first picture of each kind goes at once.
    TileCounter = SpeakerCounter = DesktopCounter = 1000;
    Skipped = 0;
}

void hvVideoConfCapture::StopCaptureThread()
{
    if (!thread_)
        return;
    // The worker's jobs hold a plain pointer to the DesktopSource, so the thread must be stopped
    // before that is destroyed.
    thread_->Stop();
    thread_.reset();
    desktop_.reset();
}

// A null image makes ReadSettings set noCameraFrame. The counters advance as for a real frame, so
// desktop pictures can go out without a camera, and a due tile goes out empty.
void hvVideoConfCapture::PushEmptyFrame() { wake(QImage()); }

void hvVideoConfCapture::OfferCameraFrame(const QImage& frame) { wake(frame); }

void hvVideoConfCapture::ReadSettings(Run& run)
{
    const TVideoConfSettings& s = sVideoConfSettings;
    run.flags = s.flags;
    run.tileWidth = s.tileWidth;
    run.tileHeight = s.tileHeight;
    run.tileQuality = jpegQuality(s.tileQuality);
    run.speakerWidth = s.speakerWidth;
    run.speakerHeight = s.speakerHeight;
    run.speakerQuality = jpegQuality(s.speakerQuality);
    run.desktopQuality = jpegQuality(s.desktopQuality);
    run.fullScreenForeground = fVideoConferenceFullScreen.Made() && fVideoConferenceFullScreen->isVisible() &&
                               fVideoConferenceFullScreen->isActiveWindow();
    run.noCameraFrame = run.camera.width() <= 0 || run.camera.height() <= 0;
    const bool tribune = MainFormWindow() && hvLinks::OfMainForm()->mediaPart().HoldsAnyTribune();
    const bool desktop = MainFormWindow() && hvLinks::OfMainForm()->mediaPart().DesktopSourceChecked();
    // Dropped frames count towards the rate. If a rate code maps to 5 and two frames are skipped
    // before each one taken, the counter goes 3, 6 and the second is due; it then restarts at 0.
    const int step = Skipped + 1;
    run.speakerDue = run.tileDue = run.desktopDue = false;
    if (tribune && !desktop) {
        SpeakerCounter += step;
        if (SpeakerCounter >= MapRateCode(s.speakerRateCode, false)) {
            SpeakerCounter = 0;
            run.speakerDue = true;
        }
    } else {
        // The source not in use is held at 1000, so switching between camera and desktop, or
        // getting a tribune, sends the first picture without waiting.
        SpeakerCounter = 1000;
    }
    TileCounter += step;
    if (TileCounter >= MapRateCode(s.tileRateCode, false)) {
        TileCounter = 0;
        run.tileDue = true;
    }
    if (tribune && desktop) {
        DesktopCounter += step;
        if (DesktopCounter >= MapRateCode(s.desktopRateCode, true)) {
            DesktopCounter = 0;
            run.desktopDue = true;
        }
    } else {
        DesktopCounter = 1000;
    }
    // The flags are applied after counting, so a kind that is switched off keeps its rhythm and
    // only its due mark is taken back.
    if (!speakerVideo(s.flags))
        run.speakerDue = run.desktopDue = false;
    if (!(s.flags & ConfFlagTilePictures))
        run.tileDue = false;
}

// Runs on the worker and works on the Run and the DesktopSource alone.
void hvVideoConfCapture::MakePictures(Run& run, DesktopSource& desktop)
{
    const bool camera = !run.noCameraFrame;
    if (camera && (run.tileDue || run.speakerDue)) {
        // The camera picture is cropped once, to the proportions of the wider of the two sizes,
        // and both JPEGs are made from that crop.
        if (run.speakerWidth >= run.tileWidth)
            CropBitmapToAspect(run.camera, run.speakerWidth, run.speakerHeight);
        else
            CropBitmapToAspect(run.camera, run.tileWidth, run.tileHeight);
    }
    // Desktop and camera share speakerJpeg. ReadSettings does not mark both due in one run, so
    // neither overwrites the other.
    if (run.desktopDue)
        run.haveDesktop = captureDesktop(run, desktop);
    if (run.tileDue && camera) {
        const int w = run.camera.width(), h = run.camera.height();
        QImage tile;
        // The picture is used unchanged only when one side equals the tile's and the other is no
        // larger: for a 160x120 tile, 160x90 stays, while 120x90 and 320x180 are fitted.
        if ((w < run.tileWidth && h < run.tileHeight) || w > run.tileWidth || h > run.tileHeight)
            FitBitmapInto(run.camera, tile, 0, run.tileWidth, run.tileHeight, 1);
        else
            tile = run.camera;
        EncodeBitmapToJpeg(tile, run.participantJpeg, run.tileQuality);
    }
    if (run.speakerDue && camera) {
        QImage speaker = run.camera;
        // A picture smaller than the speaker size is sent at its own size.
        if (speaker.width() > run.speakerWidth || speaker.height() > run.speakerHeight)
            FitBitmapInPlace(speaker, 0, run.speakerWidth, run.speakerHeight, 1);
        EncodeBitmapToJpeg(speaker, run.speakerJpeg, run.speakerQuality);
    }
    // The camera picture is not needed on the way back.
    run.camera = QImage();
}

void hvVideoConfCapture::SendFrames(const Run& run)
{
    hvLinks* c = hvLinks::OfMainForm();
    // Checked here because the session or the main form may have gone while the worker was
    // encoding.
    if (!c || c->session().IsOutOfSession())
        return;
    const QString own = Accounts.CurrentLogin;
    if (run.tileDue) {
        // Without a camera the tile still goes out, with an empty JPEG, both to the server and to
        // the user's own tile.
        const QByteArray jpeg = run.noCameraFrame ? QByteArray() : run.participantJpeg;
        const QByteArray key = confwire::ParticipantPictureKey();
        // An older picture still queued under the same key is withdrawn first, so a slow
        // connection does not pile up outdated ones.
        c->connection().CancelQueuedConferenceFrames(0, key);
        QByteArray payload = confwire::BuildParticipantPicture(jpeg);
        c->serverLink().SendCancellablePacket(198, payload, key);
        c->mediaPart().QueueTileFrame(own, jpeg);
    }
    if (run.speakerDue || run.desktopDue) {
        // The same picture goes to each channel where the user has joined and is speaking. The key
        // is built from the channel's name, so replacing a queued picture is done per channel.
        for (const auto& ch : Channels.Items) {
            if (!ch->ConferenceJoined || !ch->ConferenceSpeaking)
                continue;
            const QByteArray cursor = run.desktopDue ? confwire::BuildCursor(run.cursorX, run.cursorY) : QByteArray();
            QByteArray jpeg = run.speakerJpeg;
            // A desktop picture needs no camera, so the JPEG is emptied only when there is
            // neither.
            if (run.noCameraFrame && !run.haveDesktop)
                jpeg.clear();
            const QByteArray key = confwire::SpeakerPictureKey(ch->Name);
            c->connection().CancelQueuedConferenceFrames(0, key);
            QByteArray payload = confwire::BuildSpeakerPicture(ch->Name, jpeg, cursor, run.desktopDue);
            c->serverLink().SendCancellablePacket(198, payload, key);
            c->mediaPart().QueueSpeakerFrame(ch->Name, own, run.desktopDue ? 1 : 0, cursor, jpeg);
        }
    }
}

void hvVideoConfCapture::wake(const QImage& camera)
{
    if (!thread_)
        return;
    // Asked before ReadSettings, which resets the counters of the kinds that are due; those
    // pictures would otherwise be lost to a busy worker.
    if (thread_->Busy()) {
        ++Skipped;
        return;
    }
    Run run;
    run.camera = camera;
    ReadSettings(run);
    // Reset only after ReadSettings has added the skipped frames to the counters.
    Skipped = 0;
    if (!run.tileDue && !run.speakerDue && !run.desktopDue)
        return;
    WorkerThread* worker = thread_.get();
    DesktopSource* desktop = desktop_.get();
    // The job takes plain pointers and its own Run instead of this; StopCaptureThread keeps both
    // objects alive until the thread has stopped.
    thread_->Offer([worker, desktop, run]() mutable {
        MakePictures(run, *desktop);
        worker->HandBack([run] { SendFrames(run); });
    });
}
