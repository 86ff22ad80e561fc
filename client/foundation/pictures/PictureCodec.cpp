/*
 * Turns encoded pictures into 32-bit bitmaps and bitmaps into JPEG or BMP bytes. General decoding
 * goes through DecodePicture, while the JPEG paths call TurboJPEG directly to choose a reduced
 * size or refuse a large header early. Each thread keeps one compressor and its own scratch pixel
 * memory, whereas a decompressor lives for a single call. Results are built in local variables and
 * handed to the caller's output as the last step, so a failed call leaves that output as it was.
 */
#include "client/foundation/pictures/PictureCodec.h"

#include "client/foundation/pictures/PictureDecoding.h"

#include "platform/SystemLibraries.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <turbojpeg.h>

namespace {

std::atomic<bool> gdiPlusStarted{false};

// One compressor per thread, made on first use.
struct TurboHandles {
    tjhandle compressor = nullptr;
    ~TurboHandles()
    {
        if (compressor)
            HV_LAZY(TurboJpegLibrary, tjDestroy)(compressor);
    }
};

struct Decompressor {
    tjhandle decompressor = HV_LAZY(TurboJpegLibrary, tjInitDecompress)();
    Decompressor() = default;
    // A copy would destroy the same handle twice.
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor()
    {
        if (decompressor)
            HV_LAZY(TurboJpegLibrary, tjDestroy)(decompressor);
    }
};

TurboHandles& handles()
{
    // Thread-local because a TurboJPEG handle must not be used by two threads at once; it is
    // destroyed when the thread ends.
    thread_local TurboHandles h;
    return h;
}

// The slots' memory is mapped on large-page boundaries and filled in one go: a first picture then
// does not take one page fault per 4 KB, each of which is dear on a virtual machine.
struct ScratchMemory {
    uchar* data[ScratchSlotCount] = {};
    qsizetype capacity[ScratchSlotCount] = {};
    // The address mmap returned, which munmap needs; data points to the aligned start inside this
    // mapping.
    void* mapped[ScratchSlotCount] = {};
    size_t mappedBytes[ScratchSlotCount] = {};

    ScratchMemory() = default;
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;
    ~ScratchMemory()
    {
        for (int slot = 0; slot < ScratchSlotCount; ++slot)
            release(slot);
    }

    // Also fits a slot that was never filled. Bitmaps still pointing into the slot become invalid
    // here.
    void release(int slot)
    {
        if (mapped[slot])
            munmap(mapped[slot], mappedBytes[slot]);
        mapped[slot] = nullptr;
        mappedBytes[slot] = 0;
        data[slot] = nullptr;
        capacity[slot] = 0;
    }

    bool reserve(int slot, qsizetype bytes)
    {
        // The old mapping goes first, so the two are never held together; if mmap then fails, the
        // slot is left empty with capacity 0.
        release(slot);
        // Large pages where the system offers them: a photo's pixels then cost a few dozen page
        // faults instead of thousands, which is most of the first picture's time on some machines.
        constexpr size_t kLarge = size_t(2) << 20;
        const size_t want = (size_t(bytes) + kLarge - 1) / kLarge * kLarge;
        // One extra large page leaves room to move the start up to a 2 MiB boundary. A 4000 x 3000
        // bitmap needs 48,000,000 bytes, which rounds up to 23 large pages, and 24 are mapped.
        const size_t total = want + kLarge;
        void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return false;
        auto* start = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(pages) + kLarge - 1) / kLarge * kLarge);
        // Must come before the first write, since the page size is chosen when a page is first
        // touched. It is a hint, so its result is not checked.
        madvise(start, want, MADV_HUGEPAGE);
        // Filled in one go now rather than page by page during the decode.
        for (size_t at = 0; at < want; at += 4096)
            start[at] = 0;
        mapped[slot] = pages;
        mappedBytes[slot] = total;
        data[slot] = start;
        capacity[slot] = bytes;
        return true;
    }

    // Sums the pixel bytes asked for, without the rounding and alignment space of the mappings.
    qsizetype kept() const
    {
        qsizetype total = 0;
        for (qsizetype c : capacity)
            total += c;
        return total;
    }
};

ScratchMemory& scratch()
{
    thread_local ScratchMemory m;
    return m;
}

} // namespace

bool StartGdiPlus()
{
    // The exchange lets just one of several simultaneous callers do the work.
    if (!gdiPlusStarted.exchange(true)) {
        // Decoding the first picture sets the readers' allocation limit; do it now, before any
        // worker thread decodes.
        QImage probe;
        // Empty input is refused, but only after the limit is set, so the result does not matter.
        DecodePicture(QByteArray(), nullptr, probe, false);
    }
    return true;
}

void ShutdownGdiPlus()
{
    // Clears the flag alone; the readers' limit stays set.
    gdiPlusStarted = false;
}

bool GdiPlusStarted()
{
    return gdiPlusStarted;
}

// The result is a position in Qt's current list of MIME types and has meaning only against that
// list.
int FindEncoderClsid(const QString& mimeType)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i)
        if (QString::fromLatin1(types.at(i)).compare(mimeType, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DecodeImageToBitmap(const QByteArray& input, QImage& bitmap, bool applyOrientation)
{
    QImage decoded;
    // No format hint is passed, so the content's signature picks the decoder.
    if (!DecodePicture(input, nullptr, decoded, applyOrientation))
        return false;
    bitmap = decoded;
    return true;
}

bool DecodeImageToBmpStream(const QByteArray& input, QByteArray& bmpOutput, bool applyOrientation)
{
    QImage decoded;
    if (!DecodePicture(input, nullptr, decoded, applyOrientation))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Written to a local array first, so a save that fails midway leaves bmpOutput unchanged.
    if (!buffer.open(QIODevice::WriteOnly) || !decoded.save(&buffer, "BMP"))
        return false;
    bmpOutput = bytes;
    return true;
}

bool EncodeHBitmapToJpeg(const QImage& bitmap, QByteArray& output, int quality)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return false;
    TurboHandles& h = handles();
    // A failed creation leaves the handle null, so the next call on this thread tries again.
    if (!h.compressor && !(h.compressor = HV_LAZY(TurboJpegLibrary, tjInitCompress)()))
        return false;
    // Both accepted formats have the same four-byte layout and are read in place. The fourth byte
    // is ignored, so transparency is dropped without blending.
    const QImage source = (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)
        ? bitmap
        : bitmap.convertToFormat(QImage::Format_RGB32);
    // Starting from null makes the library allocate the buffer, which must go back through tjFree
    // on success and on failure.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int q = std::clamp(quality, 1, 100);
    // 32-bit QImage pixels lie in memory as blue, green, red, alpha on little-endian machines.
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    const int rc = HV_LAZY(TurboJpegLibrary, tjCompress2)(h.compressor, source.constBits(), source.width(), int(source.bytesPerLine()),
                               source.height(), pixelFormat, &jpeg, &size, TJSAMP_420, q, 0);
    if (rc != 0 || !jpeg) {
        if (jpeg)
            HV_LAZY(TurboJpegLibrary, tjFree)(jpeg);
        return false;
    }
    // QByteArray copies the bytes, so the library's buffer can be freed straight after.
    output = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    HV_LAZY(TurboJpegLibrary, tjFree)(jpeg);
    return true;
}

bool EncodeBitmapRectToJpeg(const QImage& bitmap, const QRect& rect, QByteArray& output, int quality)
{
    // Other formats are refused rather than converted, since a conversion would copy the whole
    // bitmap. A null bitmap fails here too.
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        return false;
    if (rect.isEmpty() || !bitmap.rect().contains(rect))
        return false;
    TurboHandles& h = handles();
    if (!h.compressor && !(h.compressor = HV_LAZY(TurboJpegLibrary, tjInitCompress)()))
        return false;
    // Four bytes per pixel: a rectangle at left 10, top 5 starts 40 bytes into row 5. The full
    // bitmap's row length is passed as the pitch, so each step down skips the pixels outside the
    // rectangle.
    const uchar* first = bitmap.constScanLine(rect.top()) + qsizetype(rect.left()) * 4;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    const int rc = HV_LAZY(TurboJpegLibrary, tjCompress2)(h.compressor, first, rect.width(), int(bitmap.bytesPerLine()), rect.height(),
                               pixelFormat, &jpeg, &size, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    if (rc != 0 || !jpeg) {
        if (jpeg)
            HV_LAZY(TurboJpegLibrary, tjFree)(jpeg);
        return false;
    }
    output = QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
    HV_LAZY(TurboJpegLibrary, tjFree)(jpeg);
    return true;
}

// Failure is not reported; output then keeps its earlier content.
void EncodeBitmapToJpeg(const QImage& bitmap, QByteArray& output, int quality)
{
    EncodeHBitmapToJpeg(bitmap, output, quality);
}

bool EncodeJpegWithinSize(const QImage& bitmap, QByteArray& output, int limit)
{
    int quality = 90;
    QByteArray jpeg;
    if (!EncodeHBitmapToJpeg(bitmap, jpeg, quality))
        return false;
    if (limit > 0) {
        // Each round encodes the original bitmap again, so losses do not add up. The last round
        // starts from quality 20 and tries 10, after which the loop ends.
        while (jpeg.size() > limit && quality > 15) {
            quality -= 10;
            if (!EncodeHBitmapToJpeg(bitmap, jpeg, quality))
                return false;
        }
        if (jpeg.size() > limit) {
            if (!EncodeHBitmapToJpeg(bitmap, jpeg, 1) || jpeg.size() > limit)
                return false;
        }
    }
    output = jpeg;
    return true;
}

QImage ScratchBitmap(int slot, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const qsizetype bytes = bytesPerLine * height;
    ScratchMemory& m = scratch();
    // Compares rows by division: at a width of 4000 a row takes 16,000 bytes, so up to 4194 rows
    // fit in 64 MiB. An unknown slot also gets ordinary memory.
    if (slot < 0 || slot >= ScratchSlotCount || height > ScratchBitmapMaxBytes / bytesPerLine)
        return QImage(width, height, QImage::Format_RGB32);
    // A slot that is large enough is reused as it is and still holds the previous picture's
    // pixels, so the caller must write every pixel.
    if (m.capacity[slot] < bytes) {
        // Grows only while all slots together stay within the bound; a larger picture is rare
        // enough to pay for its own pages.
        if (m.kept() - m.capacity[slot] + bytes > ScratchBitmapMaxBytes)
            return QImage(width, height, QImage::Format_RGB32);
        if (!m.reserve(slot, bytes))
            return QImage(width, height, QImage::Format_RGB32);
    }
    // The image does not own this memory; a plain copy of it still points into the slot, and only
    // a deep copy outlives the slot's next use.
    return QImage(m.data[slot], width, height, bytesPerLine, QImage::Format_RGB32);
}

qsizetype ScratchBitmapKeptBytes()
{
    return scratch().kept();
}

QSize JpegHeaderSize(const QByteArray& jpeg)
{
    if (jpeg.size() < 4)
        return QSize();
    Decompressor h;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!h.decompressor || HV_LAZY(TurboJpegLibrary, tjDecompressHeader3)(h.decompressor, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                               static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                                               &colourspace) != 0)
        return QSize();
    return QSize(width, height);
}

bool DecodeJpegScaled(const QByteArray& jpeg, int minWidth, int minHeight, QImage& image, int scratchSlot)
{
    // Walks the file's structure first, so a cut-off JPEG is refused before a decompressor is
    // made.
    if (jpeg.isEmpty() || !PictureDataComplete(jpeg))
        return false;
    // A fresh decompressor per picture: a handle that has read a refused or broken header is not
    // trusted with the next one.
    Decompressor h;
    if (!h.decompressor)
        return false;
    auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (HV_LAZY(TurboJpegLibrary, tjDecompressHeader3)(h.decompressor, data, size, &width, &height, &subsampling, &colourspace) != 0)
        return false;
    // Multiplied in 64 bits, because two JPEG sides can exceed an int: 65,500 x 65,500 is over 4
    // billion.
    if (width <= 0 || height <= 0 || qint64(width) * height > MaxDecodedPixels)
        return false;
    int count = 0;
    const tjscalingfactor* factors = HV_LAZY(TurboJpegLibrary, tjGetScalingFactors)(&count);
    // Full size is the fallback: it stays when the picture is already smaller than the minimum or
    // no factors are returned. The factors that enlarge never win, as a candidate must have fewer
    // pixels than the best so far.
    int bestWidth = width, bestHeight = height;
    for (int i = 0; factors && i < count; ++i) {
        // TJSCALED rounds up. For a 4000 x 3000 photo and a minimum of 1000 x 700, 1/4 gives 1000
        // x 750 and wins; 1/8 gives 500 x 375 and is too small.
        const int w = TJSCALED(width, factors[i]);
        const int hgt = TJSCALED(height, factors[i]);
        if (w >= minWidth && hgt >= minHeight && qint64(w) * hgt < qint64(bestWidth) * bestHeight) {
            bestWidth = w;
            bestHeight = hgt;
        }
    }
    QImage out = scratchSlot >= 0 ? ScratchBitmap(scratchSlot, bestWidth, bestHeight)
                                  : QImage(bestWidth, bestHeight, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // Any warning (cut-off data, corrupt entropy data) refuses the picture; a progressive file
    // with an absurd number of scans is refused too.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    // The size came from one of the library's own factors, so the output fills the bitmap exactly.
    // A failure here leaves image alone, but a scratch slot's earlier pixels are already
    // overwritten.
    if (HV_LAZY(TurboJpegLibrary, tjDecompress2)(h.decompressor, data, size, out.bits(), bestWidth, int(out.bytesPerLine()), bestHeight,
                      pixelFormat, flags) != 0)
        return false;
    // With a scratch slot, image shares the slot's memory from here on.
    image = out;
    return true;
}

bool DecodeJpegWithin(const QByteArray& jpeg, int maxWidth, int maxHeight, QImage& image)
{
    if (jpeg.isEmpty() || maxWidth <= 0 || maxHeight <= 0)
        return false;
    Decompressor h;
    if (!h.decompressor)
        return false;
    auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (HV_LAZY(TurboJpegLibrary, tjDecompressHeader3)(h.decompressor, data, size, &width, &height, &subsampling, &colourspace) != 0)
        return false;
    // Each side is checked by itself: with limits of 1000 x 1000, a 2000 x 100 picture is refused
    // although it has fewer pixels.
    if (width <= 0 || height <= 0 || width > maxWidth || height > maxHeight)
        return false;
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // Stopping on warnings also refuses cut-off data, which was not checked beforehand here.
    if (HV_LAZY(TurboJpegLibrary, tjDecompress2)(h.decompressor, data, size, out.bits(), width, int(out.bytesPerLine()), height, pixelFormat,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return false;
    image = out;
    return true;
}
