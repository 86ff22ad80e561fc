#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>

class QImage;
class QRect;

// Decoding of any picture the image readers know into a bitmap (a 32-bit QImage) and JPEG
// encoding of bitmaps at a chosen quality. Safe to call from the media worker threads: nothing
// here keeps shared state apart from the started flag.

// The picture layer needs no process-wide start-up on this platform; these keep the start and
// stop points of the start-up sequence and set the decoders' memory limit once.
bool StartGdiPlus();
void ShutdownGdiPlus();
bool GdiPlusStarted();

// Index of the encoder for a MIME type ("image/jpeg", "image/bmp"; compared case-insensitively)
// among the available image writers, or -1.
int FindEncoderClsid(const QString& mimeType);

// The picture as the bytes of a BMP file; false when the input is no complete picture.
bool DecodeImageToBmpStream(const QByteArray& input, QByteArray& bmpOutput, bool applyOrientation);
// The picture into the bitmap; false (bitmap untouched) when the input is no complete picture.
bool DecodeImageToBitmap(const QByteArray& input, QImage& bitmap, bool applyOrientation);

// JPEG (JFIF) of the bitmap at a quality of 0 to 100 into output; false (output untouched) on
// failure.
bool EncodeHBitmapToJpeg(const QImage& bitmap, QByteArray& output, int quality);
// JPEG of one rectangle of a 32-bit RGB bitmap, read in place (no copy of the rectangle is made);
// false (output untouched) when the rectangle is empty or not inside the bitmap.
bool EncodeBitmapRectToJpeg(const QImage& bitmap, const QRect& rect, QByteArray& output, int quality);
void EncodeBitmapToJpeg(const QImage& bitmap, QByteArray& output, int quality);
// Quality 90, then 80 ... 10 and finally 1 until the JPEG fits into limit bytes (no limit when
// limit is 0 or less); false (output untouched) when even quality 1 is too large.
bool EncodeJpegWithinSize(const QImage& bitmap, QByteArray& output, int limit);

// A JPEG decoded at the smallest of the decoder's built-in reductions (1/8 to 1/1) that still
// gives at least minWidth x minHeight pixels; far cheaper than decoding a large photo whole
// before shrinking it. No EXIF orientation is applied. False when the data is no complete JPEG.
// With a scratch slot (below) the pixels go into that slot's reused memory.
bool DecodeJpegScaled(const QByteArray& jpeg, int minWidth, int minHeight, QImage& image, int scratchSlot = -1);
// A JPEG from another computer decoded whole, refused (false, image untouched) before any pixel
// memory is taken when its header names more than maxWidth x maxHeight pixels.
bool DecodeJpegWithin(const QByteArray& jpeg, int maxWidth, int maxHeight, QImage& image);

// The size a JPEG's header gives, read without decoding; an invalid size when the bytes carry no
// JPEG header.
QSize JpegHeaderSize(const QByteArray& jpeg);

// Pixel memory for large short-lived bitmaps, kept per thread between pictures: preparing one
// photo after another then writes into pages that are already there instead of faulting in
// fresh ones for every picture, which costs more than the decoding itself on a virtual machine.
// A scratch bitmap shares that memory, so it is valid only until the next scratch bitmap of the
// same slot on the same thread. All slots of a thread together keep at most ScratchBitmapMaxBytes;
// a bitmap that does not fit gets memory of its own, released with it.
constexpr qsizetype ScratchBitmapMaxBytes = qsizetype(64) << 20;
enum ScratchSlot { ScratchDecoded = 0, ScratchTurned = 1, ScratchSlotCount = 2 };
// A 32-bit RGB bitmap of the given size in the slot's memory (a null image for an empty size).
QImage ScratchBitmap(int slot, int width, int height);
// Bytes the calling thread's slots keep now.
qsizetype ScratchBitmapKeptBytes();
