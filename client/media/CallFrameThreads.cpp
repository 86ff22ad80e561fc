#include "client/media/CallFrameThreads.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/VideoImage.h"
#include "platform/TickCount.h"

#include <QLabel>
#include <QPainter>

int64_t CallScaleThreshold = kDefaultCallScaleThreshold;
int64_t ConferenceScaleThreshold = kDefaultConferenceScaleThreshold;

sScaleThresholds ScaleThresholdsFor(const QString& processorName, int processors)
{
    const QString name = processorName.toLower();
    auto has = [&name](const char* word) { return name.contains(QLatin1String(word)); };
    if (name.isEmpty())
        return sScaleThresholds{};
    if (has("intel") && (has("atom") || has("pentium") || has("celeron")))
        return {0, 0};
    if (has("intel") && has("core")) {
        if (has("i7"))
            return {4520, 5200};
        if (has("i5"))
            return {4240, 5200};
        if (has("i3"))
            return {3200, 4400};
        if (has("quad"))
            return {2520, 4400};
        return {2240, 4280};
    }
    if (has("intel"))
        return {1680, 5200};
    if ((has("a8") || has("a10") || has("fx")) && processors >= 4)
        return {2240, 4280};
    return {0, 0};
}

bool CallFrameNeedsScaling(QSize source, QSize target)
{
    const bool smallerBoth = source.width() < target.width() && source.height() < target.height();
    const bool largerEither = source.width() > target.width() || source.height() > target.height();
    return smallerBoth || largerEither;
}

int CallFrameScaleQuality(QSize source, QSize target, bool desktop, int64_t threshold)
{
    if (desktop)
        return 1;
    const int64_t sides = int64_t(source.width()) + source.height() + target.width() + target.height();
    return sides > threshold ? 0 : 1;
}

void ScaleCallFrame(const QImage& source, QImage& result, QSize target, bool desktop, int64_t threshold)
{
    if (target.width() <= 0 || target.height() <= 0 || source.isNull()) {
        result = QImage();
        return;
    }
    if (!CallFrameNeedsScaling(source.size(), target)) {
        result = source;
        return;
    }
    StretchBitmap(source, result, target.width(), target.height(),
                  CallFrameScaleQuality(source.size(), target, desktop, threshold));
}

bool DecodeCallFrame(const QByteArray& jpeg, QSize showSize, QImage& image, QSize& frameSize)
{
    if (jpeg.isEmpty() || jpeg.size() > kMaxCallFrameBytes)
        return false;
    const QSize header = JpegHeaderSize(jpeg);
    if (!header.isValid() || header.width() <= 0 || header.height() <= 0 || header.width() > kMaxCallFrameSide ||
        header.height() > kMaxCallFrameSide || qint64(header.width()) * header.height() > kMaxCallFramePixels)
        return false;
    // A picture shown smaller than the frame is decoded at the decoder's nearest reduction above
    // that size; one shown larger (or not yet at all) whole.
    const int minWidth = showSize.width() > 0 ? qMin(showSize.width(), header.width()) : header.width();
    const int minHeight = showSize.height() > 0 ? qMin(showSize.height(), header.height()) : header.height();
    QImage decoded;
    if (!DecodeJpegScaled(jpeg, minWidth, minHeight, decoded))
        return false;
    image = decoded;
    frameSize = header;
    return true;
}

// ---- Local encoder --------------------------------------------------------------------------------

cLocalFrameProcessThread::cLocalFrameProcessThread(int q) : worker_(WorkerThread::BusyPolicy::Drop)
{
    quality = q;
}

cLocalFrameProcessThread::~cLocalFrameProcessThread()
{
    // A frame still in work finishes; its result is ignored, nothing is sent after this.
    worker_.Stop();
}

bool cLocalFrameProcessThread::Encode(const QImage& frame, bool desktop)
{
    if (frame.isNull())
        return false;
    const int q = quality.load();
    return worker_.Offer([this, frame, desktop, q] {
        if (q > 0) {
            QByteArray jpeg;
            if (EncodeHBitmapToJpeg(frame, jpeg, q))
                lastJpeg_ = jpeg;
        }
        if (worker_.Stopping())
            return;
        const QByteArray jpeg = lastJpeg_;
        const QSize size = frame.size();
        worker_.HandBack([this, jpeg, size, desktop] { SendFrame(jpeg, size, desktop); },
                         WorkerThread::HandBackMode::HoldUntilRun);
    });
}

void cLocalFrameProcessThread::SendFrame(const QByteArray& jpeg, QSize size, bool desktop)
{
    TfVideo* v = fVideo.Made();
    if (!v || v->NoLocalVideo)
        return;
    const int setting = v->QualitySetting();
    if (quality.load() == 0) {
        quality = setting;
        return;
    }
    quality = setting;
    ++frameNumber;
    ++frames;
    bytes += int32_t(jpeg.size());
    JPEG = jpeg;
    v->SendVideoFrame(jpeg, frameNumber, desktop);
    frameWidth = size.width();
    frameHeight = size.height();
    if (v->PreviewMode && v->LocalImage)
        v->ShowPreviewFrame(jpeg);
}

// ---- Local scaler ---------------------------------------------------------------------------------

cLocalFrameScaleThread::cLocalFrameScaleThread() : worker_(WorkerThread::BusyPolicy::Drop) {}

cLocalFrameScaleThread::~cLocalFrameScaleThread()
{
    worker_.Stop();
}

void cLocalFrameScaleThread::SetTarget(QSize target)
{
    const uint64_t w = uint32_t(qMax(0, target.width()));
    const uint64_t h = uint32_t(qMax(0, target.height()));
    target_ = w << 32 | h;
}

QSize cLocalFrameScaleThread::Target() const
{
    const uint64_t t = target_.load();
    return QSize(int(t >> 32), int(t & 0xFFFFFFFFu));
}

bool cLocalFrameScaleThread::Scale(const QImage& frame, bool desktop)
{
    if (frame.isNull())
        return false;
    const QSize target = Target();
    const int64_t limit = threshold.load();
    return worker_.Offer([this, frame, desktop, target, limit] {
        QImage result;
        ScaleCallFrame(frame, result, target, desktop, limit);
        if (worker_.Stopping())
            return;
        const QSize source = frame.size();
        worker_.HandBack([this, result, target, source, desktop] { ShowScaled(result, target, source, desktop); },
                         WorkerThread::HandBackMode::HoldUntilRun);
    });
}

void cLocalFrameScaleThread::ShowScaled(const QImage& result, QSize target, QSize sourceSize, bool)
{
    TfVideo* v = fVideo.Made();
    if (!v)
        return;
    threshold = CallScaleThreshold;
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Get();
    const bool fullScreen = view && view->isVisible();
    // The local picture keeps the frame's shape; a change of it resizes the window, and frames go
    // to the new size from the next one on.
    if (!fullScreen)
        v->FitLocalImageToAspect(sourceSize.width(), sourceSize.height());
    v->UpdateLocalFrameTarget();
    if (target.width() <= 0 || target.height() <= 0 || result.isNull() || v->PreviewMode || v->NoLocalVideo)
        return;
    if (fullScreen) {
        if (!view->LocalInset.isNull() && view->LocalInset.size() == target) {
            QPainter p(&view->LocalInset);
            p.drawImage(0, 0, result);
            p.end();
            view->MarkDirty(false, true, 0);
        }
        return;
    }
    if (v->LocalImage && v->LocalImage->size() == target)
        v->LocalImage->DrawFrame(result);
}

// ---- Peer decoder ---------------------------------------------------------------------------------

cRemoteFrameProcessThread::cRemoteFrameProcessThread(int s) : slot(s), worker_(WorkerThread::BusyPolicy::Drop) {}

cRemoteFrameProcessThread::~cRemoteFrameProcessThread()
{
    worker_.Stop();
}

bool cRemoteFrameProcessThread::Decode(const QByteArray& jpeg, bool desktop, QSize showSize)
{
    return worker_.Offer([this, jpeg, desktop, showSize] {
        QImage decoded;
        QSize frameSize;
        // A frame that cannot be decoded is not shown; the picture keeps the last one.
        if (!DecodeCallFrame(jpeg, showSize, decoded, frameSize) || worker_.Stopping())
            return;
        worker_.HandBack([this, decoded, frameSize, desktop] { ShowFrame(decoded, frameSize, desktop); },
                         WorkerThread::HandBackMode::HoldUntilRun);
    });
}

void cRemoteFrameProcessThread::ShowFrame(const QImage& decoded, QSize frameSize, bool desktop)
{
    TfVideo* v = fVideo.Made();
    if (!v || slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse)
        return;
    sVoiceVideoRemoteUsers& peer = CallPeers[size_t(slot)];
    peer.lastFrameTick = GetTickCount();
    peer.frameWidth = frameSize.width();
    peer.frameHeight = frameSize.height();
    v->FitRemoteImageToAspect(slot, frameSize.width(), frameSize.height());
    TfVideoCallsFullScreen* view = fVideoCallsFullScreen.Get();
    if (view && view->isVisible() && frameSize.height() > 0 &&
        double(frameSize.width()) / frameSize.height() != view->TileAspect[size_t(slot)])
        view->Arrange();
    v->QueueRemoteFrameScale(slot, decoded, desktop);
}

// ---- Peer scaler ----------------------------------------------------------------------------------

cRemoteFrameScaleThread::cRemoteFrameScaleThread(int s) : slot(s), worker_(WorkerThread::BusyPolicy::KeepNewest) {}

cRemoteFrameScaleThread::~cRemoteFrameScaleThread()
{
    worker_.Stop();
}

void cRemoteFrameScaleThread::Queue(const QImage& frame, QSize target, bool desktop)
{
    if (frame.isNull())
        return;
    const int64_t limit = threshold.load();
    worker_.Offer([this, frame, target, desktop, limit] {
        QImage result;
        ScaleCallFrame(frame, result, target, desktop, limit);
        if (worker_.Stopping())
            return;
        worker_.HandBack([this, result, target] { ShowScaled(result, target); }, WorkerThread::HandBackMode::HoldUntilRun);
    });
}

void cRemoteFrameScaleThread::ShowScaled(const QImage& result, QSize target)
{
    TfVideo* v = fVideo.Made();
    if (!v || slot < 0 || slot >= kCallPeerCount || !CallPeers[size_t(slot)].inUse)
        return;
    threshold = CallScaleThreshold;
    CallPeers[size_t(slot)].lastFrameTick = GetTickCount();
    if (target.width() > 0 && target.height() > 0 && !result.isNull())
        v->ShowScaledRemoteFrame(slot, result, target.height(), target.width());
}
