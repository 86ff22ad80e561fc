#include "client/media/ScreenFrameEncoder.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/media/ScreenSharingWire.h"
#include "platform/ScreenCapture.h"

#include <algorithm>
#include <cstring>

QRect ScreenFrameEncoder::ChangedRect(const QImage& reference, const QImage& capture)
{
    if (reference.size() != capture.size() || reference.isNull())
        return capture.rect();
    // The very pixels of the last record (the reference shares them): nothing changed.
    if (reference.constBits() == capture.constBits())
        return QRect();
    const int w = capture.width(), h = capture.height();
    const size_t rowBytes = size_t(w) * 4;
    const auto rowDiffers = [&](int y) {
        return std::memcmp(reference.constScanLine(y), capture.constScanLine(y), rowBytes) != 0;
    };
    int top = 0;
    while (top < h && !rowDiffers(top))
        ++top;
    if (top == h)
        return QRect();
    int bottom = h - 1;
    while (bottom > top && !rowDiffers(bottom))
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        if (y != top && y != bottom && !rowDiffers(y))
            continue;
        const auto* a = reinterpret_cast<const quint32*>(reference.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(capture.constScanLine(y));
        for (int i = 0; i < left; ++i)
            if (a[i] != b[i]) {
                left = i;
                break;
            }
        for (int i = w - 1; i > right; --i)
            if (a[i] != b[i]) {
                right = i;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QByteArray ScreenFrameEncoder::EncodeWithinLimit(const QImage& capture, const QRect& rect, int quality)
{
    QByteArray jpeg;
    if (!EncodeBitmapRectToJpeg(capture, rect, jpeg, quality))
        return QByteArray();
    for (int q = quality; jpeg.size() > screenwire::MaxRecordJpegBytes && q > 3;) {
        q = std::max(3, q - 10);
        if (!EncodeBitmapRectToJpeg(capture, rect, jpeg, q))
            return QByteArray();
    }
    return jpeg;
}

void ScreenFrameEncoder::Encode(const QImage& capture, int mode, QByteArray& data, int& x, int& y)
{
    data.clear();
    x = y = 0;
    if (capture.isNull())
        return;
    const int quality = screenwire::QualityForMode(mode);
    if (reference.size() != capture.size() || previousMode != mode) {
        data = EncodeWithinLimit(capture, capture.rect(), quality);
    } else {
        const QRect changed = ChangedRect(reference, capture);
        if (!changed.isEmpty()) {
            x = changed.left();
            y = changed.top();
            data = EncodeWithinLimit(capture, changed, quality);
        }
    }
    // The viewer's picture follows the screen itself, not the JPEG: losses are never resent. The
    // capture is kept as it is, sharing its pixels: a copy of a whole frame into fresh memory made
    // a session's first record 1.22 times TurboJPEG's own encode (bench_screen,
    // BM_FullFrameEncodeOurs), and every later record copied its rectangle. Whoever writes into the
    // capture's memory afterwards gets pixels of its own, as an image's copies do.
    reference = capture;
    previousMode = mode;
}

void CaptureScreenForMode(ScreenGrabber& grabber, QImage& screen, int mode, bool controlOn, sScreenCapture& out)
{
    out = sScreenCapture();
    if (!grabber.Grab(screen))
        return;
    const int w = screen.width(), h = screen.height();
    QPoint pointer;
    if (!controlOn && grabber.PointerPosition(pointer)) {
        out.cursorX = w >= 1 ? double(pointer.x()) / w : -1.0;
        out.cursorY = h >= 1 ? double(pointer.y()) / h : -1.0;
    }
    const QSize target = screenwire::StreamSize(w, h, mode);
    if (target == screen.size()) {
        out.image = screen;
        return;
    }
    if (target.width() < 1 || target.height() < 1)
        return;
    QImage reduced = screen.copy();
    FitBitmapInPlace(reduced, 0, target.width(), target.height(), 1);
    if (reduced.format() != QImage::Format_RGB32)
        reduced = reduced.convertToFormat(QImage::Format_RGB32);
    out.image = reduced;
}

