#include "client/media/hvVideoConfCapture.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/hvChannels.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/ConferencePackets.h"
#include "platform/WorkerThread.h"

hvVideoConfCapture::hvVideoConfCapture() = default;

hvVideoConfCapture::~hvVideoConfCapture() = default;

namespace {

bool speakerVideo(quint16 flags) { return (flags & ConfFlagSpeakerPlace) && (flags & ConfFlagSpeakerPicture); }

// JPEG qualities are the settings' times 0.8, rounded half up.
int jpegQuality(int quality) { return int(quality * 0.8 + 0.5); }

}  // namespace

int hvVideoConfCapture::Start()
{
    const quint16 f = sVideoConfSettings.flags;
    if (Running || !(speakerVideo(f) || (f & ConfFlagTilePictures)))
        return 0;
    // Listing and opening cameras waits for the camera layer: until it is there this machine has no
    // camera, and the conference goes on without one.
    DeviceList.clear();
    if (fChatClient)
        fChatClient->ConferenceCameraOff = true;
    return 6;
}

void hvVideoConfCapture::Stop()
{
    if (!Running)
        return;
    Running = false;
}

void hvVideoConfCapture::StartCaptureThread()
{
    if (thread_)
        return;
    thread_ = std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::Drop);
    // The first picture of each kind goes at once.
    TileCounter = SpeakerCounter = DesktopCounter = 1000;
    Skipped = 0;
}

void hvVideoConfCapture::StopCaptureThread()
{
    if (!thread_)
        return;
    thread_->Stop();
    thread_.reset();
}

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
    run.noCameraFrame = run.camera.width() <= 0 || run.camera.height() <= 0;
    const bool tribune = fChatClient && fChatClient->HoldsAnyTribune();
    const bool desktop = fChatClient && fChatClient->DesktopSourceChecked();
    const int step = Skipped + 1;
    run.speakerDue = run.tileDue = run.desktopDue = false;
    if (tribune && !desktop) {
        SpeakerCounter += step;
        if (SpeakerCounter >= MapRateCode(s.speakerRateCode, false)) {
            SpeakerCounter = 0;
            run.speakerDue = true;
        }
    } else {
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
    if (!speakerVideo(s.flags))
        run.speakerDue = run.desktopDue = false;
    if (!(s.flags & ConfFlagTilePictures))
        run.tileDue = false;
}

void hvVideoConfCapture::MakePictures(Run& run)
{
    const bool camera = !run.noCameraFrame;
    if (camera && (run.tileDue || run.speakerDue)) {
        if (run.speakerWidth >= run.tileWidth)
            CropBitmapToAspect(run.camera, run.speakerWidth, run.speakerHeight);
        else
            CropBitmapToAspect(run.camera, run.tileWidth, run.tileHeight);
    }
    if (run.desktopDue) {
        // Capturing the desktop waits for the screen capture layer: until then the speaker's
        // desktop picture goes out empty, which the others show as the no-camera picture.
        run.haveDesktop = false;
        run.cursorX = run.cursorY = -1;
    }
    if (run.tileDue && camera) {
        const int w = run.camera.width(), h = run.camera.height();
        QImage tile;
        if ((w < run.tileWidth && h < run.tileHeight) || w > run.tileWidth || h > run.tileHeight)
            FitBitmapInto(run.camera, tile, 0, run.tileWidth, run.tileHeight, 1);
        else
            tile = run.camera;
        EncodeBitmapToJpeg(tile, run.participantJpeg, run.tileQuality);
    }
    if (run.speakerDue && camera) {
        QImage speaker = run.camera;
        if (speaker.width() > run.speakerWidth || speaker.height() > run.speakerHeight)
            FitBitmapInPlace(speaker, 0, run.speakerWidth, run.speakerHeight, 1);
        EncodeBitmapToJpeg(speaker, run.speakerJpeg, run.speakerQuality);
    }
    // The camera picture is not needed on the way back.
    run.camera = QImage();
}

void hvVideoConfCapture::SendFrames(const Run& run)
{
    TfChatClient* c = fChatClient;
    if (!c || c->OutOfSession)
        return;
    const QString own = Accounts.CurrentLogin;
    if (run.tileDue) {
        const QByteArray jpeg = run.noCameraFrame ? QByteArray() : run.participantJpeg;
        const QByteArray key = confwire::ParticipantPictureKey();
        c->CancelQueuedConferenceFrames(0, key);
        QByteArray payload = confwire::BuildParticipantPicture(jpeg);
        c->SendCancellablePacket(198, payload, key);
        c->QueueTileFrame(own, jpeg);
    }
    if (run.speakerDue || run.desktopDue) {
        for (const auto& ch : Channels.Items) {
            if (!ch->ConferenceJoined || !ch->ConferenceSpeaking)
                continue;
            const QByteArray cursor = run.desktopDue ? confwire::BuildCursor(run.cursorX, run.cursorY) : QByteArray();
            QByteArray jpeg = run.speakerJpeg;
            if (run.noCameraFrame && !run.haveDesktop)
                jpeg.clear();
            const QByteArray key = confwire::SpeakerPictureKey(ch->Name);
            c->CancelQueuedConferenceFrames(0, key);
            QByteArray payload = confwire::BuildSpeakerPicture(ch->Name, jpeg, cursor, run.desktopDue);
            c->SendCancellablePacket(198, payload, key);
            c->QueueSpeakerFrame(ch->Name, own, run.desktopDue ? 1 : 0, cursor, jpeg);
        }
    }
}

void hvVideoConfCapture::wake(const QImage& camera)
{
    if (!thread_)
        return;
    if (thread_->Busy()) {
        ++Skipped;
        return;
    }
    Run run;
    run.camera = camera;
    ReadSettings(run);
    Skipped = 0;
    if (!run.tileDue && !run.speakerDue && !run.desktopDue)
        return;
    WorkerThread* worker = thread_.get();
    thread_->Offer([worker, run]() mutable {
        MakePictures(run);
        worker->HandBack([run] { SendFrames(run); });
    });
}
