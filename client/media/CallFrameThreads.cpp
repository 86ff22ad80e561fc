#include "client/media/CallFrameThreads.h"

#include <algorithm>
#include <cmath>

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/VideoImage.h"
#include "platform/SystemLibraries.h"
#include "platform/TickCount.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <turbojpeg.h>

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

bool CallFrameNeedsWork(QSize source, QSize target)
{
    return target.width() > 0 && target.height() > 0 && CallFrameNeedsScaling(source, target);
}

QSize CallFrameSizeToSend(QSize picture)
{
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= 0 || h <= 0)
        return picture;
    if (w <= kMaxCallFrameSide && h <= kMaxCallFrameSide && w * h <= kMaxCallFramePixels)
        return picture;
    double scale = std::min(double(kMaxCallFrameSide) / double(w), double(kMaxCallFrameSide) / double(h));
    scale = std::min(scale, std::sqrt(double(kMaxCallFramePixels) / double(w * h)));
    QSize out(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
    // Rounding never takes a side or the pixel count back over its bound.
    while (qint64(out.width()) * out.height() > kMaxCallFramePixels)
        out = QSize(std::max(1, out.width() - 1), std::max(1, out.height() - 1));
    return out;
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
    CallFrameDecoder decoder;
    return decoder.Decode(jpeg, showSize, image, frameSize);
}

// ---- Pictures and codecs kept for a call -----------------------------------------------------------

QImage CallPicturePool::Take(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const QSize size(width, height);
    int spare = -1;
    for (int i = 0; i < kPictures; ++i) {
        QImage& p = pictures_[size_t(i)];
        if (p.isNull()) {
            if (spare < 0)
                spare = i;
            continue;
        }
        // Held only here: whoever had it is done with it. The fence orders that thread's last
        // reading of the pixels before the writing that follows.
        if (!p.isDetached())
            continue;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (p.size() == size)
            return p;
        if (spare < 0 || !pictures_[size_t(spare)].isNull())
            spare = i;
    }
    QImage made(width, height, QImage::Format_RGB32);
    // All held elsewhere (a slow painter): this frame has a picture of its own.
    if (spare >= 0 && !made.isNull())
        pictures_[size_t(spare)] = made;
    return made;
}

int CallPicturePool::Kept() const
{
    int n = 0;
    for (const QImage& p : pictures_)
        n += p.isNull() ? 0 : 1;
    return n;
}

CallFrameDecoder::~CallFrameDecoder()
{
    dropHandle();
}

void CallFrameDecoder::dropHandle()
{
    if (handle_)
        HV_LAZY(TurboJpegLibrary, tjDestroy)(static_cast<tjhandle>(handle_));
    handle_ = nullptr;
}

bool CallFrameDecoder::Decode(const QByteArray& jpeg, QSize showSize, QImage& image, QSize& frameSize)
{
    if (jpeg.isEmpty() || jpeg.size() > kMaxCallFrameBytes || !PictureDataComplete(jpeg))
        return false;
    if (!handle_ && !(handle_ = HV_LAZY(TurboJpegLibrary, tjInitDecompress)()))
        return false;
    const auto handle = static_cast<tjhandle>(handle_);
    auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (HV_LAZY(TurboJpegLibrary, tjDecompressHeader3)(handle, data, size, &width, &height, &subsampling, &colourspace) != 0) {
        // A decompressor that has read a broken header is not trusted with the next frame.
        dropHandle();
        return false;
    }
    if (width <= 0 || height <= 0)
        return false;
    // A picture shown smaller than the frame is decoded at the decoder's nearest reduction above
    // that size; one shown larger (or not yet at all) whole. Only what fits the bounds of a
    // decoded frame is considered: a frame larger than those (a wide desktop) is decoded at the
    // largest reduction that fits, and refused only when even the smallest does not.
    auto fits = [](qint64 w, qint64 h) {
        return w <= kMaxCallFrameSide && h <= kMaxCallFrameSide && w * h <= kMaxCallFramePixels;
    };
    const int minWidth = showSize.width() > 0 ? qMin(showSize.width(), width) : width;
    const int minHeight = showSize.height() > 0 ? qMin(showSize.height(), height) : height;
    int count = 0;
    const tjscalingfactor* factors = HV_LAZY(TurboJpegLibrary, tjGetScalingFactors)(&count);
    int bestWidth = 0, bestHeight = 0;
    bool bestCovers = false;
    auto consider = [&](int w, int h) {
        if (w <= 0 || h <= 0 || !fits(w, h))
            return;
        const bool covers = w >= minWidth && h >= minHeight;
        const qint64 area = qint64(w) * h, bestArea = qint64(bestWidth) * bestHeight;
        // The smallest that covers the shown size; without one, the largest there is.
        if (bestWidth == 0 || (covers && !bestCovers) || (covers && area < bestArea)
            || (!covers && !bestCovers && area > bestArea)) {
            bestWidth = w;
            bestHeight = h;
            bestCovers = covers;
        }
    };
    consider(width, height);
    for (int i = 0; factors && i < count; ++i)
        consider(TJSCALED(width, factors[i]), TJSCALED(height, factors[i]));
    if (bestWidth == 0)
        return false;
    QImage out = pictures_.Take(bestWidth, bestHeight);
    if (out.isNull())
        return false;
    // Written in place: the pool's reference must not make the write copy the picture first.
    auto* pixels = const_cast<uchar*>(out.constBits());
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // Any warning (cut-off data, corrupt entropy data) refuses the frame; a progressive one with
    // an absurd number of scans too.
    if (HV_LAZY(TurboJpegLibrary, tjDecompress2)(handle, data, size, pixels, bestWidth, int(out.bytesPerLine()), bestHeight,
                                                 pixelFormat, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        dropHandle();
        return false;
    }
    image = std::move(out);
    frameSize = QSize(width, height);
    return true;
}

CallFrameEncoder::~CallFrameEncoder()
{
    if (handle_)
        HV_LAZY(TurboJpegLibrary, tjDestroy)(static_cast<tjhandle>(handle_));
    if (buffer_)
        HV_LAZY(TurboJpegLibrary, tjFree)(buffer_);
}

bool CallFrameEncoder::Encode(const QImage& frame, int quality, QByteArray& jpeg)
{
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return false;
    if (!handle_ && !(handle_ = HV_LAZY(TurboJpegLibrary, tjInitCompress)()))
        return false;
    const QImage source = (frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32)
        ? frame
        : frame.convertToFormat(QImage::Format_RGB32);
    // The output buffer holds the largest JPEG a frame of this size can make, so the compressor
    // never has to grow it; it is made again only for larger frames.
    const unsigned long needed = HV_LAZY(TurboJpegLibrary, tjBufSize)(source.width(), source.height(), TJSAMP_420);
    if (needed == static_cast<unsigned long>(-1))
        return false;
    if (capacity_ < needed) {
        if (buffer_)
            HV_LAZY(TurboJpegLibrary, tjFree)(buffer_);
        capacity_ = 0;
        buffer_ = HV_LAZY(TurboJpegLibrary, tjAlloc)(int(qMin<unsigned long>(needed, INT_MAX)));
        if (!buffer_)
            return false;
        capacity_ = needed;
    }
    unsigned char* out = buffer_;
    unsigned long size = capacity_;
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    if (HV_LAZY(TurboJpegLibrary, tjCompress2)(static_cast<tjhandle>(handle_), source.constBits(), source.width(),
                                               int(source.bytesPerLine()), source.height(), pixelFormat, &out, &size,
                                               TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC) != 0 ||
        out != buffer_ || size > capacity_)
        return false;
    // Into a byte array nobody holds any more (the last JPEG sent is still held by the sender).
    for (QByteArray& kept : outputs_) {
        if (!kept.isNull() && !kept.isDetached())
            continue;
        std::atomic_thread_fence(std::memory_order_acquire);
        // Room for the next frames' JPEGs, which differ a little in size from this one's.
        if (kept.capacity() < qsizetype(size))
            kept.reserve(qsizetype(size) + qsizetype(size) / 2);
        kept.resize(qsizetype(size));
        std::memcpy(kept.data(), out, size);
        jpeg = kept;
        return true;
    }
    jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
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
    return worker_.Offer([this, frame = QImage(frame), desktop, q]() mutable {
        if (q > 0) {
            QByteArray jpeg;
            if (encoder_.Encode(frame, q, jpeg))
                lastJpeg_ = std::move(jpeg);
        }
        const QSize size = frame.size();
        // The frame is done with here: the camera's or the desktop's pixels go back at once.
        frame = QImage();
        if (worker_.Stopping())
            return;
        worker_.HandBack([this, jpeg = lastJpeg_, size, desktop] { SendFrame(jpeg, size, desktop); },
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
    if (worker_.Busy())
        return false;
    // A frame shown as it is (or not at all) needs no work of this thread: it goes to the
    // user-interface thread at once, and the thread counts as busy until it was shown there.
    if (!CallFrameNeedsWork(frame.size(), target)) {
        QImage result;
        ScaleCallFrame(frame, result, target, desktop, limit);
        worker_.HandBack([this, result = std::move(result), target, source = frame.size(), desktop] {
            ShowScaled(result, target, source, desktop);
        }, WorkerThread::HandBackMode::HoldUntilRun);
        return true;
    }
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
    return worker_.Offer([this, jpeg = QByteArray(jpeg), desktop, showSize]() mutable {
        QImage decoded;
        QSize frameSize;
        // A frame that cannot be decoded is not shown; the picture keeps the last one.
        const bool ok = decoder_.Decode(jpeg, showSize, decoded, frameSize);
        jpeg = QByteArray();
        if (!ok || worker_.Stopping())
            return;
        worker_.HandBack([this, decoded = std::move(decoded), frameSize, desktop] { ShowFrame(decoded, frameSize, desktop); },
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
    // Shown as it is, with nothing before it in work: drawn right here. This runs on the
    // user-interface thread already, and a round through its event queue would cost a wake-up
    // and an event for every frame.
    if (!worker_.Busy() && !CallFrameNeedsWork(frame.size(), target)) {
        QImage result;
        ScaleCallFrame(frame, result, target, desktop, limit);
        ShowScaled(result, target);
        return;
    }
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
