// The call window's frames: the camera, the frame threads it and the peers' decoders feed, the
// sending of encoded frames to the peers, and the pictures' shapes following the frames.
#include "client/media/TfVideo.h"
#include "client/parts/ServerLink.h"

#include "client/protocol/Connection.h"
#include "client/protocol/Session.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "platform/Camera.h"
#include "platform/ProcessorInfo.h"

#include <QComboBox>
#include <QPainter>

#include <cmath>

namespace {

// Frames larger than this would take more than two datagrams: they go through the server only.
constexpr qsizetype kLargestFrameInTwoDatagrams = 129000;

}  // namespace

// The results reach the scaler through StartLocalFrameThreads, which copies CallScaleThreshold as
// it makes the thread, so this has to run before it to count for that scaler.
void TfVideo::DetectCpuClass()
{
    const sScaleThresholds t = ScaleThresholdsFor(ProcessorNameString(), ProcessorCount());
    CallScaleThreshold = t.call;
    ConferenceScaleThreshold = t.conference;
}

// ---- The camera ---------------------------------------------------------------------------------

int TfVideo::BuildCaptureGraph()
{
    const sMainSettingsRecord* settings = links_ ? &MainSettingsOf(*links_).Values() : nullptr;
    // A stream switched off in the settings is reported as 0 like a success, but graphRunning_
    // stays as it was and no camera is opened.
    if (settings && !settings->VideoStreamEnabled)
        return 0;
    frameRateDivisor_ = settings ? settings->FPSIndx : 0;
    if (!capture_)
        capture_ = std::make_unique<CameraCapture>(fVideoFormat.Get() ? fVideoFormat->Cameras : DefaultCameraBackend());
    // 6 is the answer when there is no dialog or no selection in its list, and 11 below when the
    // camera itself would not start.
    if (!fVideoFormat.Get() || fVideoFormat->cbVideoSourceDeviceList->currentIndex() < 0)
        return 6;
    const QByteArray device = fVideoFormat->CameraIds.value(fVideoFormat->cbVideoSourceDeviceList->currentIndex());
    QSize size;
    QByteArray subtype;
    // Unless both sides are positive the size stays an invalid QSize, so half a setting is never
    // passed on.
    if (settings && settings->VideoWidth > 0 && settings->VideoHeight > 0)
        size = QSize(settings->VideoWidth, settings->VideoHeight);
    if (settings)
        subtype = settings->ColorRange;
    // Every frame the camera makes is offered to the encoder; the frame-rate divisor and a busy
    // encoder decide which are taken.
    const bool started = capture_->Start(device, size, subtype, 30, [this](const CameraFrame& frame) {
        // The callback runs on the camera's thread. The lock is held to the end, so
        // StopLocalFrameThreads cannot take the encoder away between the test and its use.
        std::lock_guard lock(localThreadsLock_);
        // With a divisor of 1 one frame is passed over and the next goes on: 30 frames a second
        // become 15.
        if (frameRateDivisor_ == 1 && skipCounter_ < 1) {
            ++skipCounter_;
            return;
        }
        // With a divisor of 2 three frames are passed over and the fourth goes on: 30 a second
        // become 7.5.
        if (frameRateDivisor_ == 2 && skipCounter_ < 3) {
            ++skipCounter_;
            return;
        }
        if (!LocalFrameProcessThread)
            return;
        // The count starts again even when the encoder turns out to be busy. With a divisor of 2,
        // a fourth frame lost that way is followed by three more skipped ones before the eighth is
        // offered.
        skipCounter_ = 0;
        // Tested before the conversion, so no time goes into making an image that nobody can take.
        if (LocalFrameProcessThread->Busy())
            return;
        QImage image;
        if (!frame.ToImage(image))
            return;
        // The scaler makes the local picture. When it is busy only that picture misses the frame;
        // the encoder below still gets it.
        if (LocalFrameScaleThread && !LocalFrameScaleThread->Busy())
            LocalFrameScaleThread->Scale(image, false);
        LocalFrameProcessThread->Encode(image, false);
    });
    if (!started)
        return 11;
    graphRunning_ = true;
    return 0;
}

// The capture object is dropped as well as stopped, so the next BuildCaptureGraph makes a new one
// with the format dialog's backend of that moment.
void TfVideo::StopCaptureGraph()
{
    graphRunning_ = false;
    if (capture_)
        capture_->Stop();
    capture_.reset();
}

// ---- The local threads --------------------------------------------------------------------------

void TfVideo::StartLocalFrameThreads()
{
    StopLocalFrameThreads();
    // Both threads are made before the lock is taken, so the camera's callback does not wait for
    // their construction, and the threshold is set before a frame can reach the scaler.
    auto encoder = std::make_unique<cLocalFrameProcessThread>(QualitySetting());
    auto scaler = std::make_unique<cLocalFrameScaleThread>();
    scaler->threshold = CallScaleThreshold;
    std::lock_guard lock(localThreadsLock_);
    LocalFrameProcessThread = std::move(encoder);
    LocalFrameScaleThread = std::move(scaler);
}

void TfVideo::StopLocalFrameThreads()
{
    // The locals carry the threads out of the locked block, so they are destroyed after the lock
    // is released and do not hold up the camera's callback.
    std::unique_ptr<cLocalFrameProcessThread> encoder;
    std::unique_ptr<cLocalFrameScaleThread> scaler;
    {
        // Taken away under the lock, so a camera frame finds either the threads or none.
        std::lock_guard lock(localThreadsLock_);
        encoder = std::move(LocalFrameProcessThread);
        scaler = std::move(LocalFrameScaleThread);
    }
    // A job in work finishes on its own thread; what it hands back is ignored.
    encoder.reset();
    scaler.reset();
}

// The desktop's way to the same two threads the camera feeds, without the frame-rate divisor. The
// result is false when there is no encoder, when it is busy, or when it refuses the frame.
bool TfVideo::HandLocalFrameOver(const QImage& frame, bool desktop)
{
    std::lock_guard lock(localThreadsLock_);
    if (!LocalFrameProcessThread || LocalFrameProcessThread->Busy())
        return false;
    if (LocalFrameScaleThread && !LocalFrameScaleThread->Busy())
        LocalFrameScaleThread->Scale(frame, desktop);
    return LocalFrameProcessThread->Encode(frame, desktop);
}

void TfVideo::UpdateLocalFrameTarget()
{
    if (!LocalFrameScaleThread)
        return;
    // The target stays an invalid QSize when the full-screen view has no inset, when there is no
    // local picture, and during the windowed quality preview, where ShowPreviewFrame draws the
    // picture instead. Whoever changes one of these conditions has to call this method again.
    QSize target;
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Made();
    if (view && view->isVisible()) {
        if (view->HasInset)
            target = view->LocalInset.size();
    } else if (LocalImage && !PreviewMode) {
        target = LocalImage->size();
    }
    LocalFrameScaleThread->SetTarget(target);
}

// ---- Sending --------------------------------------------------------------------------------------

void TfVideo::SendVideoFrame(const QByteArray& jpeg, int32_t frameNumber, bool desktop)
{
    hvLinks* c = links_;
    if (!c || SessionOf(*c).IsOutOfSession() || !HasActiveCall())
        return;
    const qsizetype length = jpeg.size();
    const uint8_t desktopFlag = desktop ? callmedia::kDesktop : 0;
    bool anyRelayed = false;
    bool anyDirect = false;
    // A first pass finds out which ways are needed at all, so nothing is built when no peer takes
    // media.
    for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
        if (!CallPeerTakesMedia(peer))
            continue;
        (peer.relay ? anyRelayed : anyDirect) = true;
    }
    if (!anyRelayed && !anyDirect)
        return;
    const QByteArray noKey(4, '\0');
    const bool tooLargeForUdp = length > kLargestFrameInTwoDatagrams;
    // One whole frame: straight to every direct peer when it fits one datagram, and through the
    // server to the relayed peers (and to everybody when it would not fit two datagrams).
    if (tooLargeForUdp || length <= callmedia::kVideoPieceBytes || anyRelayed) {
        // A middle-sized frame with direct peers only skips this block and goes out in pieces
        // below. With peers of both kinds it is sent twice: whole to the relayed ones here, in
        // pieces to the direct ones there.
        QByteArray datagram = callmedia::BuildVideo(noKey, callmedia::kWholeFrame | callmedia::kLastPiece | desktopFlag,
                                                    frameNumber, 0, jpeg);
        QList<callmedia::RelayPeer> relayed;
        for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
            if (!CallPeerTakesMedia(peer))
                continue;
            if (tooLargeForUdp || peer.relay) {
                // A frame of 129001 bytes puts the direct peers on this list too, while one of
                // 129000 still leaves them to the datagrams.
                relayed.append({peer.name, peer.peerKey});
            } else if (length <= callmedia::kVideoPieceBytes) {
                // The datagram is built once, and the key in it is overwritten for each direct
                // peer just before it is sent.
                callmedia::WriteKey(datagram, peer.peerKey);
                ConnectionOf(*c).SendDatagram(datagram, peer.address, false);
            }
        }
        if (!relayed.isEmpty()) {
            QByteArray payload = callmedia::BuildRelayRequest(relayed, datagram);
            if (!payload.isEmpty()) {
                // The number 10 is the same as in the packet below: frames still waiting under it
                // are cancelled before the new one is queued, so a slow link does not pile up old
                // pictures.
                ConnectionOf(*c).CancelQueuedCallFrames(10);
                ServerLinkOf(*c).SendCancellablePacket(214, payload, ByteToBin(10));
            }
        }
    }
    // A frame of two datagrams: its pieces go to every direct peer.
    if (length > callmedia::kVideoPieceBytes && !tooLargeForUdp && anyDirect) {
        // The offset moves on by a full piece while the last piece may be shorter. A frame one
        // byte longer than a piece gives a full piece at offset 0 and a single byte at the second
        // offset, which alone carries kLastPiece.
        for (qsizetype offset = 0; offset < length; offset += callmedia::kVideoPieceBytes) {
            const QByteArray piece = jpeg.mid(offset, callmedia::kVideoPieceBytes);
            const bool last = offset + piece.size() >= length;
            // The pieces share the frame number and differ in their offset; kWholeFrame is left
            // out, unlike in the datagram above.
            QByteArray datagram = callmedia::BuildVideo(noKey, (last ? callmedia::kLastPiece : 0) | desktopFlag, frameNumber,
                                                        int32_t(offset), piece);
            for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
                if (!CallPeerTakesMedia(peer) || peer.relay)
                    continue;
                callmedia::WriteKey(datagram, peer.peerKey);
                ConnectionOf(*c).SendDatagram(datagram, peer.address, false);
            }
        }
    }
}

// ---- Receiving ------------------------------------------------------------------------------------

void TfVideo::TakeReceivedFrame(int slot, const QByteArray& jpeg, bool desktop)
{
    if (slot < 0 || slot >= kCallPeerCount)
        return;
    // One slot number indexes the peers, their decoders, their scalers and the full-screen tiles
    // alike.
    cRemoteFrameProcessThread* decoder = RemoteFrameProcessThreads[size_t(slot)].get();
    // A frame that finds the decoder busy is dropped, never queued.
    if (!decoder || decoder->Busy())
        return;
    // Without a tile or a windowed picture the size stays invalid, yet the frame is still decoded.
    QSize show;
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Made();
    if (view && view->isVisible()) {
        if (view->HasTile[size_t(slot)])
            show = view->Tiles[size_t(slot)].size();
    } else if (CallPeers[size_t(slot)].videoImage) {
        show = CallPeers[size_t(slot)].videoImage->size();
    }
    decoder->Decode(jpeg, desktop, show);
}

// The second step after decoding, which picks the target again because the view may have changed
// meanwhile. Here a frame without a place to be shown is dropped.
void TfVideo::QueueRemoteFrameScale(int slot, const QImage& decoded, bool desktop)
{
    if (slot < 0 || slot >= kCallPeerCount || !RemoteFrameScaleThreads[size_t(slot)])
        return;
    QSize target;
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Made();
    if (view && view->isVisible()) {
        if (!view->HasTile[size_t(slot)])
            return;
        target = view->Tiles[size_t(slot)].size();
    } else {
        if (!CallPeers[size_t(slot)].videoImage)
            return;
        target = CallPeers[size_t(slot)].videoImage->size();
    }
    RemoteFrameScaleThreads[size_t(slot)]->Queue(decoded, target, desktop);
}

// The last step: height and width are the size the bitmap was scaled for. If the picture or tile
// has another size by now, the bitmap is left out.
void TfVideo::ShowScaledRemoteFrame(int slot, const QImage& bitmap, int height, int width)
{
    if (slot < 0 || slot >= kCallPeerCount)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Made();
    if (!view || !view->isVisible()) {
        if (peer.videoImage && peer.videoImage->size() == QSize(width, height)) {
            peer.videoImage->DrawFrame(bitmap);
            // A real picture stands in the window again, which also puts RemoteWindowCanResize
            // back to keeping the frame's shape.
            peer.noSignalShown = false;
        }
        return;
    }
    if (view->HasTile[size_t(slot)] && view->Tiles[size_t(slot)].size() == QSize(width, height)) {
        QPainter p(&view->Tiles[size_t(slot)]);
        p.drawImage(0, 0, bitmap);
        // The painter has to let go of the tile before the view is told to use it.
        p.end();
        view->MarkDirty(false, false, slot);
        view->CountFrame();
    }
    // The windowed picture is not kept up to date meanwhile.
    if (!peer.noSignalShown) {
        // The flag makes the placeholder be painted once and not at every full-screen frame; the
        // next windowed frame clears it.
        peer.noSignalShown = true;
        PaintNoVideo(peer.videoImage);
    }
}

// ---- The peers' pictures follow their frames ------------------------------------------------------

void TfVideo::FitRemoteImageToAspect(int slot, int width, int height)
{
    if (slot < 0 || slot >= kCallPeerCount || !links_)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    const double stored = MainSettingsOf(*links_).Values().RemoteUsersAspectRatio;
    const double a = ShownFrameAspect(width, height, stored);
    if (peer.window && peer.videoImage) {
        remoteSizing = true;
        // Adding a half before cutting off rounds to the nearest pixel: a picture 641 wide at 16:9
        // gives 360.56, so 361.
        const int pictureHeight = int(std::trunc(peer.videoImage->width() / a + 0.5));
        if (peer.videoImage->height() != pictureHeight)
            peer.videoImage->setGeometry(0, 0, peer.videoImage->width(), pictureHeight);
        const int client = pictureHeight + RemotePanelsHeight(slot);
        // Frames of an unchanged shape stop at these two comparisons, so the window is not laid
        // out again for each of them.
        if (peer.window->height() != client) {
            peer.window->resize(peer.window->width(), client);
            ArrangeRemotePanels(slot);
        }
        remoteSizing = false;
    }
    // The shape remembered for the next call follows the peers' frames, but is written once per
    // change of a peer's shape: writing it for every frame that differs from it would read and
    // rewrite the settings file at every other frame of two peers with different shapes.
    // A shape the bounds changed is a peer's doing, not its camera's: it is not remembered.
    if (width <= 0 || height <= 0 || a != double(width) / height || a == peer.frameAspect)
        return;
    // Noted even when it equals the stored shape. With one peer at 4:3 and another at 16:9, each
    // causes at most one write until its own shape changes.
    peer.frameAspect = a;
    if (a != stored) {
        MainSettingsOf(*links_).Store().Set(&sMainSettingsRecord::RemoteUsersAspectRatio, a);
        MainSettingsOf(*links_).Save();
    }
}

// Sizes go in and come out with the window's frame included, so the frame's share is taken off
// before the shape is applied and added again afterwards.
QSize TfVideo::RemoteWindowCanResize(int slot, QSize proposed)
{
    if (slot < 0 || slot >= kCallPeerCount || proposed.width() <= 0 || proposed.height() <= 0)
        return proposed;
    const sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    if (!peer.window)
        return proposed;
    const QSize f = peer.window->frameGeometry().size() - peer.window->size();
    const int p = RemotePanelsHeight(slot);
    const int minWidth = f.width() + 320;
    QSize out(qMax(proposed.width(), minWidth), proposed.height());
    // The placeholder has no shape to keep, so only the least width and height are held.
    if (peer.noSignalShown) {
        out.setHeight(qMax(proposed.height(), f.height() + p + 134));
        return out;
    }
    const double a = ShownFrameAspect(peer.frameWidth, peer.frameHeight,
                                      links_ ? MainSettingsOf(*links_).Values().RemoteUsersAspectRatio : 4.0 / 3.0);
    // With a frame of 16 by 39, panels of 40 and a shape of 4:3, a width of 656 gives 39 + 40 +
    // 640 / (4/3) = 559.
    auto heightFor = [&](int w) { return int(std::trunc(f.height() + p + (w - f.width()) / a + 0.5)); };
    if (WidthDriven)
        return QSize(out.width(), heightFor(out.width()));
    // The reverse of heightFor: a height of 559 in the same example leaves 480 for the picture and
    // gives 16 + 640 = 656.
    const int width = int(std::trunc(f.width() + (proposed.height() - f.height() - p) * a + 0.5));
    // Below the least width the height follows from that width instead, so the shape still holds.
    if (width < minWidth)
        return QSize(minWidth, heightFor(minWidth));
    return QSize(width, proposed.height());
}
