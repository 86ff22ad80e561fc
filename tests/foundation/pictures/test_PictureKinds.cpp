#include "PictureFixtures.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/dialogs/TImage.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {
QByteArray jpegOf(const QImage& image, int quality = 90)
{
    QByteArray jpeg;
    EXPECT_TRUE(EncodeHBitmapToJpeg(image, jpeg, quality));
    return jpeg;
}
}

TEST(PictureKinds, KindsAndExtensions)
{
    const char* ext[] = {"gif", "jpg", "bmp", "png", "ico"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(PictureKindToExtension(k), ext[k]);
        EXPECT_EQ(ExtensionToPictureKind(ext[k]), k);
    }
    EXPECT_EQ(PictureKindToExtension(5), "");
    EXPECT_EQ(PictureKindToExtension(10), "");
    EXPECT_EQ(ExtensionToPictureKind("jpeg"), PictureKindJpeg);
    EXPECT_EQ(ExtensionToPictureKind("JPG"), PictureKindUnknown);
    EXPECT_EQ(ExtensionToPictureKind(""), PictureKindUnknown);
}

TEST(PictureKinds, VerifyAcceptsEachFormatOnlyAsItsOwnKind)
{
    const QImage image = halves(8, 6);
    const QByteArray jpeg = jpegOf(image);
    ASSERT_EQ(jpeg.mid(6, 4), "JFIF");
    struct Case { const char* name; QByteArray bytes; int kind; } cases[] = {
        {"gif", tinyGif(), PictureKindGif},
        {"jpeg", jpeg, PictureKindJpeg},
        {"bmp", saved(image, "BMP"), PictureKindBmp},
        {"png", saved(image, "PNG"), PictureKindPng},
    };
    for (const auto& c : cases)
        for (int kind = 0; kind <= 4; ++kind)
            EXPECT_EQ(VerifyPictureBytes(kind, c.bytes), kind == c.kind) << c.name << " as " << kind;

    // A camera photo opening with an EXIF segment is a JPEG too.
    EXPECT_TRUE(VerifyPictureBytes(PictureKindJpeg, withExifOrientation(jpeg, 1)));
    EXPECT_FALSE(VerifyPictureBytes(PictureKindJpeg, jpeg.left(9)));

    QBuffer stream;
    stream.setData(saved(image, "PNG"));
    stream.open(QIODevice::ReadOnly);
    stream.seek(5);
    EXPECT_TRUE(VerifyPictureStream(PictureKindPng, stream));
    EXPECT_EQ(stream.pos(), 0);

    EXPECT_FALSE(VerifyKindedPictureBytes(QByteArray("\x00GI", 2)));
    EXPECT_TRUE(VerifyKindedPictureBytes(char(PictureKindGif) + tinyGif()));
    EXPECT_FALSE(VerifyKindedPictureBytes(char(PictureKindPng) + tinyGif()));
}

TEST(PictureKinds, CutOffAndDamagedPicturesAreRefused)
{
    const QImage image = halves(64, 48);
    const QByteArray jpeg = jpegOf(image);
    const QByteArray png = saved(image, "PNG");
    const QByteArray bmp = saved(image, "BMP");
    const QByteArray gif = tinyGif();
    struct Case { const char* name; QByteArray bytes; int kind; } cases[] = {
        {"jpeg half", jpeg.left(jpeg.size() / 2), PictureKindJpeg},
        {"jpeg without end", jpeg.left(jpeg.size() - 2), PictureKindJpeg},
        {"png without end", png.left(png.size() - 12), PictureKindPng},
        {"png half", png.left(png.size() / 2), PictureKindPng},
        {"bmp half", bmp.left(bmp.size() / 2), PictureKindBmp},
        {"gif cut in its image", gif.left(gif.size() - 5), PictureKindGif},
        {"exif jpeg cut", withExifOrientation(jpeg, 6).left(jpeg.size() - 20), PictureKindJpeg},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(VerifyPictureBytes(c.kind, c.bytes)) << c.name;
        QImage out;
        EXPECT_FALSE(DecodeImageToBitmap(c.bytes, out, true)) << c.name;
        EXPECT_TRUE(out.isNull()) << c.name;
    }
    // Every possible cut of a small JPEG: never a crash, never accepted.
    const QByteArray small = jpegOf(halves(16, 16));
    for (qsizetype n = 0; n < small.size() - 1; ++n)
        ASSERT_FALSE(VerifyPictureBytes(PictureKindJpeg, small.left(n))) << n;
}

TEST(PictureKinds, GiantClaimedSizesAreRefusedBeforeDecoding)
{
    const QByteArray giant = pngClaiming(60000, 60000);
    EXPECT_EQ(PictureHeaderSize(giant, "png"), QSize(60000, 60000));
    QElapsedTimer timer;
    timer.start();
    QImage out;
    EXPECT_FALSE(VerifyPictureBytes(PictureKindPng, giant));
    EXPECT_FALSE(DecodeImageToBitmap(giant, out, false));
    EXPECT_FALSE(LoadPngFromBytes(giant, out));
    EXPECT_LT(timer.elapsed(), 2000) << "refused from the header, not by trying";
    // Just above the limit too; a plausible claim with missing data fails as a bad picture.
    EXPECT_FALSE(VerifyPictureBytes(PictureKindPng, pngClaiming(10001, 10000)));
    EXPECT_FALSE(VerifyPictureBytes(PictureKindPng, pngClaiming(100, 100)));

    // A JPEG header that claims 60000 x 60000.
    QByteArray jpeg = jpegOf(halves(16, 16));
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(0xEA); jpeg[sof + 6] = char(0x60);
    jpeg[sof + 7] = char(0xEA); jpeg[sof + 8] = char(0x60);
    EXPECT_FALSE(VerifyPictureBytes(PictureKindJpeg, jpeg));
    EXPECT_FALSE(DecodeJpegScaled(jpeg, 10, 10, out));
}

TEST(PictureCodec, DecodeAppliesOnlyQuarterTurnOrientations)
{
    const QByteArray jfif = jpegOf(halves(40, 20), 95);
    QImage out;
    // 6: turned a quarter clockwise, so the red left half comes out on top.
    ASSERT_TRUE(DecodeImageToBitmap(withExifOrientation(jfif, 6), out, true));
    EXPECT_EQ(out.size(), QSize(20, 40));
    EXPECT_GT(qRed(out.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(out.pixel(10, 35)), 200);
    // 8: anticlockwise, red at the bottom.
    ASSERT_TRUE(DecodeImageToBitmap(withExifOrientation(jfif, 8), out, true));
    EXPECT_EQ(out.size(), QSize(20, 40));
    EXPECT_GT(qRed(out.pixel(10, 35)), 200);
    // Without the flag, and for orientation 3, nothing turns.
    ASSERT_TRUE(DecodeImageToBitmap(withExifOrientation(jfif, 6), out, false));
    EXPECT_EQ(out.size(), QSize(40, 20));
    ASSERT_TRUE(DecodeImageToBitmap(withExifOrientation(jfif, 3), out, true));
    EXPECT_EQ(out.size(), QSize(40, 20));
    EXPECT_GT(qRed(out.pixel(5, 10)), 200);

    QByteArray bmp;
    ASSERT_TRUE(DecodeImageToBmpStream(withExifOrientation(jfif, 6), bmp, true));
    EXPECT_TRUE(bmp.startsWith("BM"));
    QImage fromBmp;
    ASSERT_TRUE(LoadBitmapFromBytes(bmp, fromBmp));
    EXPECT_EQ(fromBmp.size(), QSize(20, 40));
    EXPECT_FALSE(DecodeImageToBmpStream(QByteArray("not a picture"), bmp, true));
}

TEST(PictureCodec, JpegEncodingWithinASizeLimit)
{
    QImage noisy(120, 90, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noisy.setPixel(x, y, seed >> 8);
        }
    QByteArray q90;
    EncodeBitmapToJpeg(noisy, q90, 90);
    ASSERT_GT(q90.size(), 0);
    EXPECT_EQ(q90.mid(6, 4), "JFIF");

    QByteArray out;
    ASSERT_TRUE(EncodeJpegWithinSize(noisy, out, int(q90.size()) + 1000));
    EXPECT_EQ(out, q90);
    ASSERT_TRUE(EncodeJpegWithinSize(noisy, out, 0));
    EXPECT_EQ(out, q90);

    const int limit = int(q90.size()) / 3;
    ASSERT_TRUE(EncodeJpegWithinSize(noisy, out, limit));
    EXPECT_LE(out.size(), limit);
    EXPECT_TRUE(VerifyPictureBytes(PictureKindJpeg, out));

    QByteArray untouched("keep");
    EXPECT_FALSE(EncodeJpegWithinSize(noisy, untouched, 1));
    EXPECT_EQ(untouched, "keep");
    EXPECT_FALSE(EncodeHBitmapToJpeg(QImage(), untouched, 90));

    EXPECT_GE(FindEncoderClsid("IMAGE/JPEG"), 0);
    EXPECT_GE(FindEncoderClsid("image/bmp"), 0);
    EXPECT_EQ(FindEncoderClsid("image/x-nothing"), -1);
    EXPECT_TRUE(StartGdiPlus());
    EXPECT_TRUE(GdiPlusStarted());
}

TEST(PictureCodec, ScaledJpegDecodePicksTheSmallestSufficientReduction)
{
    const QByteArray jpeg = jpegOf(halves(800, 600));
    QImage out;
    ASSERT_TRUE(DecodeJpegScaled(jpeg, 100, 75, out));
    EXPECT_EQ(out.size(), QSize(100, 75));
    ASSERT_TRUE(DecodeJpegScaled(jpeg, 101, 75, out));
    EXPECT_GE(out.width(), 101);
    EXPECT_LT(out.width(), 800);
    ASSERT_TRUE(DecodeJpegScaled(jpeg, 1000, 1000, out));
    EXPECT_EQ(out.size(), QSize(800, 600));
    EXPECT_FALSE(DecodeJpegScaled(jpeg.left(jpeg.size() / 2), 100, 75, out));
}

TEST(TImageControl, LoadsEachKindAndRefusesBadBytes)
{
    TImage image;
    ASSERT_TRUE(LoadImageFromBytes(&image, tinyGif(), PictureKindGif, true));
    EXPECT_EQ(image.GraphicClassName(), "tgifimage");
    EXPECT_TRUE(image.IsAnimating());
    EXPECT_TRUE(image.Transparent());

    const QImage picture = halves(8, 6);
    ASSERT_TRUE(LoadImageFromKindedBytes(&image, char(PictureKindJpeg) + jpegOf(picture), true));
    EXPECT_EQ(image.GraphicClassName(), "tjpegimage");
    EXPECT_FALSE(image.Transparent()) << "only a GIF makes the control transparent";
    EXPECT_EQ(image.PictureWidth(), 8);
    EXPECT_FALSE(image.IsAnimating());

    ASSERT_TRUE(LoadImageFromBytes(&image, saved(picture, "PNG"), PictureKindPng, true));
    EXPECT_EQ(image.GraphicClassName(), "tpngimage");
    ASSERT_TRUE(LoadImageFromBytes(&image, saved(picture, "BMP"), PictureKindBmp, false));
    EXPECT_EQ(image.GraphicClassName(), "tbitmap");

    // Bad bytes, an icon and one byte leave the picture as it was.
    EXPECT_FALSE(LoadImageFromBytes(&image, QByteArray("garbage"), PictureKindJpeg, false));
    EXPECT_FALSE(LoadImageFromBytes(&image, saved(picture, "PNG"), PictureKindIcon, false));
    EXPECT_FALSE(LoadImageFromKindedBytes(&image, QByteArray(1, char(PictureKindPng)), false));
    EXPECT_EQ(image.GraphicClassName(), "tbitmap");
    EXPECT_EQ(image.PictureWidth(), 8);
}

TEST(PictureKinds, DamagedBytesNeverCrashTheDecoders)
{
    const QImage image = halves(12, 10);
    const QByteArray samples[] = {jpegOf(image), saved(image, "PNG"), saved(image, "BMP"), tinyGif()};
    quint32 seed = 12345;
    for (const QByteArray& sample : samples) {
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = sample;
            for (int k = 0; k < 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                damaged[qsizetype((seed >> 8) % quint32(damaged.size()))] = char(seed >> 24);
            }
            QImage out;
            DecodeImageToBitmap(damaged, out, true);
            VerifyPictureBytes(DetectPictureKind(damaged), damaged);
            DecodeJpegScaled(damaged, 4, 4, out);
            if (!out.isNull()) {
                ASSERT_LE(qint64(out.width()) * out.height(), MaxDecodedPixels);
            }
        }
    }
}

TEST(PictureKinds, GiantGifAndBmpClaimsAreRefused)
{
    QByteArray gif = tinyGif();
    gif[6] = char(0x60); gif[7] = char(0xEA);   // logical screen 60000 x 60000
    gif[8] = char(0x60); gif[9] = char(0xEA);
    gif[28] = char(0x60); gif[29] = char(0xEA); // and the image itself
    gif[30] = char(0x60); gif[31] = char(0xEA);
    QImage out;
    EXPECT_FALSE(DecodeImageToBitmap(gif, out, false));
    TImage control;
    EXPECT_FALSE(LoadImageFromBytes(&control, gif, PictureKindGif, false));

    // A BMP header claiming 60000 x 60000 at 24 bits with a matching (absent) data size.
    QByteArray bmp = saved(halves(4, 4), "BMP");
    qToLittleEndian<qint32>(60000, bmp.data() + 18);
    qToLittleEndian<qint32>(60000, bmp.data() + 22);
    EXPECT_FALSE(VerifyPictureBytes(PictureKindBmp, bmp));
    EXPECT_FALSE(DecodeImageToBitmap(bmp, out, false));
}

namespace {
// One white pixel at (left, top) on a screen of width x height, with a two-colour table.
QByteArray gifOnScreen(quint16 width, quint16 height, quint16 left = 0, quint16 top = 0)
{
    QByteArray g("GIF89a");
    for (quint16 v : {width, height})
        g += QByteArray(1, char(v & 0xFF)) + char(v >> 8);
    g += QByteArray::fromHex("800000000000ffffff2c");
    for (quint16 v : {left, top, quint16(1), quint16(1)})
        g += QByteArray(1, char(v & 0xFF)) + char(v >> 8);
    return g + QByteArray::fromHex("0002024401003b");
}
}

// A GIF decodes to its logical screen, into which its frames are painted; the size read before
// decoding is that screen, however small the first frame is (the toolkit's reader reports the
// frame when the screen is more than ten times larger).
TEST(PictureKinds, AGifIsSizedAndBoundedByItsScreen)
{
    struct Case {
        const char* what;
        QByteArray gif;
        QSize size;
    } cases[] = {
        {"a frame filling its screen", gifOnScreen(1, 1), QSize(1, 1)},
        {"a frame on a larger screen", gifOnScreen(30, 20, 4, 5), QSize(30, 20)},
        {"a frame on a screen 2010 wide", gifOnScreen(2010, 3), QSize(2010, 3)},
        {"a screen without a width or height takes the frame's extent", gifOnScreen(0, 0, 6, 7), QSize(7, 8)},
        {"only the width left at 0", gifOnScreen(0, 40, 2, 3), QSize(3, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureHeaderSize(c.gif, "gif"), c.size);
        EXPECT_EQ(PictureHeaderSize(c.gif, nullptr), c.size);
        QImage out;
        ASSERT_TRUE(LoadGifFromBytes(c.gif, out));
        EXPECT_EQ(out.size(), c.size);
    }
    // The screen is in the first 13 bytes: they alone give the size.
    EXPECT_EQ(PictureHeaderSize(gifOnScreen(300, 200).left(13), "gif"), QSize(300, 200));
    // 35 bytes that claim 10,000 x 10,000: the claim is what the header says, not the frame.
    const QByteArray giant = gifOnScreen(10000, 10000);
    EXPECT_EQ(giant.size(), 35);
    EXPECT_EQ(PictureHeaderSize(giant, "gif"), QSize(10000, 10000));
    // One pixel more than the decoder may ever make is refused before anything is decoded.
    QImage out;
    EXPECT_FALSE(LoadGifFromBytes(gifOnScreen(10000, 10001), out));
    EXPECT_FALSE(VerifyPictureBytes(PictureKindGif, gifOnScreen(10001, 10000)));
}

// A declared kind is the only one the bytes are read as. The image reader alone would read a GIF
// declared as another kind as the GIF it is (onto its whole screen, which the size read for the
// declared kind did not show: for a screen this wide it is the frame's), and its GIF decoder reads
// a GIF without its signature: both are refused before anything is decoded. Undeclared, the
// content decides and the GIF's screen is what is sized.
TEST(PictureKinds, BytesAreReadOnlyAsTheKindTheyAreDeclaredAs)
{
    const QByteArray gif = gifOnScreen(3000, 30);
    QByteArray unsignedGif = gif;
    unsignedGif.replace(0, 6, "XXXXXX");
    const QByteArray png = saved(halves(4, 2), "PNG");
    const QByteArray jpeg = saved(halves(4, 2), "JPEG");
    const QByteArray bmp = saved(halves(4, 2), "BMP");
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* declared;
        QSize size;   // invalid: refused
    } cases[] = {
        {"a GIF as a GIF", gif, "gif", QSize(3000, 30)},
        {"a GIF, undeclared", gif, nullptr, QSize(3000, 30)},
        {"a GIF as a JPEG", gif, "jpeg", QSize()},
        {"a GIF as a JPEG, in capitals", gif, "JPEG", QSize()},
        {"a GIF as a PNG", gif, "png", QSize()},
        {"a GIF as a bitmap", gif, "bmp", QSize()},
        {"a GIF without its signature as a GIF", unsignedGif, "gif", QSize()},
        {"a GIF without its signature, undeclared", unsignedGif, nullptr, QSize()},
        {"a PNG as a JPEG", png, "jpeg", QSize()},
        {"a JPEG as a PNG", jpeg, "png", QSize()},
        {"a bitmap as a GIF", bmp, "gif", QSize()},
        {"a JPEG as a JPEG", jpeg, "JPEG", QSize(4, 2)},
        {"a bitmap as a bitmap", bmp, "bmp", QSize(4, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureHeaderSize(c.bytes, c.declared), c.size);
        QImage out;
        EXPECT_EQ(DecodePicture(c.bytes, c.declared, out, false), c.size.isValid());
        EXPECT_EQ(out.isNull() ? QSize() : out.size(), c.size);
    }
    // "GIF8" opens a GIF as far as the GIF decoder is concerned: such a file is sized by its screen.
    QByteArray gif8 = gifOnScreen(10000, 10000);
    gif8.replace(4, 2, "zz");
    EXPECT_EQ(PictureHeaderSize(gif8, "gif"), QSize(10000, 10000));
    EXPECT_EQ(PictureHeaderSize(gif8, nullptr), QSize(10000, 10000));
    // What the GIF loader refuses, VerifyPictureBytes refuses too.
    EXPECT_FALSE(VerifyPictureBytes(PictureKindJpeg, gif));
    QImage out;
    EXPECT_FALSE(LoadJpegFromBytes(gif, out));
}

// A bitmap header's bit count bounds the row size: an impossible one is never complete, and the
// row arithmetic holds for the largest sides a header can claim.
TEST(PictureKinds, BitmapRowsAreCountedWithoutOverflow)
{
    const auto bmp = [](qint32 width, qint32 height, quint16 bits, qsizetype pixelBytes) {
        QByteArray b(54, '\0');
        b[0] = 'B';
        b[1] = 'M';
        qToLittleEndian<quint32>(54, b.data() + 10);
        qToLittleEndian<quint32>(40, b.data() + 14);
        qToLittleEndian<qint32>(width, b.data() + 18);
        qToLittleEndian<qint32>(height, b.data() + 22);
        qToLittleEndian<quint16>(1, b.data() + 26);
        qToLittleEndian<quint16>(bits, b.data() + 28);
        return b + QByteArray(pixelBytes, '\x55');
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool complete;
    } cases[] = {
        {"the largest sides at 0xffff bits with 8 bytes after the header",
         bmp(0x7fffffff, 0x7fffffff, 0xffff, 8), false},
        {"the largest sides at 32 bits", bmp(0x7fffffff, 0x7fffffff, 32, 8), false},
        {"33 bits a pixel", bmp(1, 1, 33, 64), false},
        {"no bits a pixel", bmp(1, 1, 0, 64), false},
        {"32 bits, 2 x 2, all rows there", bmp(2, 2, 32, 16), true},
        {"32 bits, 2 x 2, a byte short", bmp(2, 2, 32, 15), false},
        {"1 bit, 33 x 3: rows of 8 bytes", bmp(33, 3, 1, 24), true},
        {"1 bit, 33 x 3, a byte short", bmp(33, 3, 1, 23), false},
        {"top-down rows", bmp(2, -2, 24, 16), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureDataComplete(c.bytes), c.complete) << c.what;
    // The header as it was found: 62 bytes, offset past its end.
    QByteArray found = bmp(0x7fffffff, 0x7fffffff, 0xffff, 8);
    qToLittleEndian<quint32>(62, found.data() + 10);
    EXPECT_EQ(found.size(), 62);
    EXPECT_FALSE(PictureDataComplete(found));
    QImage out;
    EXPECT_FALSE(DecodeImageToBitmap(found, out, false));
}
