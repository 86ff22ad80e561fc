// Desktop sharing's wire: the stream sizes, qualities and modes the two sides agree on, the
// records' exact bytes, and the clipboard text's limits.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include "client/foundation/pictures/PictureScaling.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/media/ScreenSharingWire.h"

using namespace screenwire;

TEST(ScreenSharingWire, StreamSizesFollowTheScreenAndTheModeGroup)
{
    struct Case {
        int w, h, mode, wantW, wantH;
    } cases[] = {
        // 2560 x 1440 is reduced once by a quarter, then by the mode's group.
        {2560, 1440, 7, 1920, 1080}, {2560, 1440, 10, 1920, 1080}, {2560, 1440, 6, 960, 540},
        {2560, 1440, 4, 960, 540},   {2560, 1440, 3, 480, 270},    {2560, 1440, 0, 480, 270},
        {2560, 1600, 7, 1920, 1200},
        // 3840 x 2160 is halved.
        {3840, 2160, 7, 1920, 1080},
        // Exactly 2,304,000 pixels stays; one pixel row more is reduced.
        {1920, 1200, 7, 1920, 1200}, {1920, 1201, 7, 1440, 901},
        // Others are reduced by quarters until they fit: 3440 x 1440 twice.
        {3440, 1440, 7, 1935, 810}, {3440, 1440, 5, 967, 405},
        {1920, 1080, 8, 1920, 1080}, {1920, 1080, 2, 480, 270},
        // Modes past 10 keep the full size.
        {1920, 1080, 11, 1920, 1080}, {1920, 1080, 255, 1920, 1080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamSize(c.w, c.h, c.mode), QSize(c.wantW, c.wantH)) << c.w << "x" << c.h << " mode " << c.mode;
}

TEST(ScreenSharingWire, AReducedCaptureKeepsItsAspectInsideTheStreamSize)
{
    // The 3440 x 1440 screen scaled into its stream size gives exactly 1935 x 810.
    QImage screen(3440, 1440, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    const QSize target = StreamSize(screen.width(), screen.height(), 7);
    FitBitmapInPlace(screen, 0, target.width(), target.height(), 1);
    EXPECT_EQ(screen.size(), QSize(1935, 810));
}

TEST(ScreenSharingWire, JpegQualityByMode)
{
    const int want[] = {20, 20, 40, 60, 20, 40, 60, 20, 40, 60, 90, 90, 90};
    for (int mode = 0; mode <= 12; ++mode)
        EXPECT_EQ(QualityForMode(mode), want[mode]) << "mode " << mode;
    EXPECT_EQ(QualityForMode(255), 90);
}

TEST(ScreenSharingWire, TheMeasuredTimeGivesTheModeAtEachEdge)
{
    struct Case {
        uint32_t ms;
        int mode;
    } cases[] = {{0, 10},     {149, 10},   {150, 9},    {299, 9},    {300, 8},    {499, 8},   {500, 7},
                 {1499, 7},   {1500, 6},   {1999, 6},   {2000, 5},   {2499, 5},   {2500, 4},  {3999, 4},
                 {4000, 3},   {4999, 3},   {5000, 2},   {5999, 2},   {6000, 1},   {0xFFFFFFFFu, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ModeForElapsed(c.ms), c.mode) << c.ms << " ms";
}

TEST(ScreenSharingWire, PositionsBecomeAbsoluteUnitsHeldOnTheScreen)
{
    struct Case {
        double fraction;
        int units;
    } cases[] = {{0.0, 0},
                 {1.0, 65535},
                 {0.5, 32767},
                 {0.25, 16383},
                 {-0.1, 0},
                 {1.5, 65535},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0},
                 {1e300, 65535},
                 {-1e300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteUnits(c.fraction), c.units) << c.fraction;
}

TEST(ScreenSharingWire, TheLeftPressAtTheMiddleIsEighteenBytes)
{
    const QByteArray record = BuildButtonRecord(InputButtonDown, 0.5, 0.5, 0);
    EXPECT_EQ(record.toHex(), QByteArray("01" "000000000000e03f" "000000000000e03f" "00"));
    const sInputRecord back = ParseInputRecord(record);
    EXPECT_EQ(back.Kind, InputButtonDown);
    EXPECT_EQ(back.X, 0.5);
    EXPECT_EQ(back.Y, 0.5);
    EXPECT_EQ(back.Button, 0);
    EXPECT_EQ(AbsoluteUnits(back.X), 32767);
}

TEST(ScreenSharingWire, InputRecordsHaveTheirLengthsAndShortOnesReadAsZero)
{
    EXPECT_EQ(BuildPointerRecord(InputMove, 0.1, 0.2).size(), 17);
    EXPECT_EQ(BuildButtonRecord(InputButtonUp, 0.1, 0.2, 2).size(), 18);
    EXPECT_EQ(BuildWheelRecord(0.1, 0.2, -120).size(), 21);
    EXPECT_EQ(BuildKeyRecord(InputKeyDown, 0x41, 0x1E).toHex(), QByteArray("0a41001e00"));
    const sInputRecord wheel = ParseInputRecord(BuildWheelRecord(0.1, 0.2, -120));
    EXPECT_EQ(wheel.Delta, -120);
    const sInputRecord key = ParseInputRecord(BuildKeyRecord(InputKeyUp, 0x10, 0x36));
    EXPECT_EQ(key.Kind, InputKeyUp);
    EXPECT_EQ(key.VirtualKey, 0x10);
    EXPECT_EQ(key.ScanCode, 0x36);
    // A record cut after its kind: every field reads as zero.
    const sInputRecord cut = ParseInputRecord(QByteArray(1, char(InputWheel)));
    EXPECT_EQ(cut.X, 0.0);
    EXPECT_EQ(cut.Delta, 0);
    EXPECT_EQ(ParseInputRecord(QByteArray()).Kind, 0);
}

TEST(ScreenSharingWire, FrameRecordsCarryTheRectangleAndTheCursor)
{
    sFrameRecord image;
    image.Kind = FrameImage;
    image.Width = 1920;
    image.Height = 1080;
    image.X = 10;
    image.Y = 20;
    image.Jpeg = "JPEG";
    image.CursorX = 0.25;
    image.CursorY = -1.0;
    const QByteArray bytes = BuildFrameRecord(image);
    EXPECT_EQ(bytes.left(16).toHex(), QByteArray("02" "8007" "3804" "0a00" "1400" "040000" "4a504547"));
    EXPECT_EQ(bytes.size(), 16 + 16);
    const sFrameRecord back = ParseFrameRecord(bytes);
    EXPECT_EQ(back.Kind, FrameImage);
    EXPECT_EQ(back.Width, 1920);
    EXPECT_EQ(back.Height, 1080);
    EXPECT_EQ(back.X, 10);
    EXPECT_EQ(back.Y, 20);
    EXPECT_EQ(back.Jpeg, QByteArray("JPEG"));
    EXPECT_EQ(back.CursorX, 0.25);
    EXPECT_EQ(back.CursorY, -1.0);

    sFrameRecord cursor;
    cursor.CursorX = 0.5;
    cursor.CursorY = 0.75;
    const QByteArray cursorBytes = BuildFrameRecord(cursor);
    EXPECT_EQ(cursorBytes.size(), 17);
    const sFrameRecord cursorBack = ParseFrameRecord(cursorBytes);
    EXPECT_EQ(cursorBack.Kind, FrameCursor);
    EXPECT_TRUE(cursorBack.Jpeg.isEmpty());
    EXPECT_EQ(cursorBack.CursorY, 0.75);
}

TEST(ScreenSharingWire, NamesAreCutTo255CodeUnits)
{
    const QString longName(300, QChar(u'\u0416'));
    const QByteArray message = Message(SubState, longName, ByteToBin(StateEnded));
    EXPECT_EQ(quint8(message[1]), 255);
    EXPECT_EQ(message.size(), 2 + 2 * 255 + 1);
    EXPECT_EQ(message.back(), '\0');
}

TEST(ScreenSharingWire, ClipboardTextJustBelowTheLimitTravelsAndAtItDoesNot)
{
    QByteArray packed;
    QString back;
    const QString below(ClipboardTextLimit - 1, QChar(u'x'));
    ASSERT_TRUE(PackClipboardText(below, packed));
    ASSERT_TRUE(UnpackClipboardText(packed, back));
    EXPECT_EQ(back, below);
    EXPECT_FALSE(PackClipboardText(QString(ClipboardTextLimit, QChar(u'x')), packed));
    // A peer that sends one anyway is not followed either.
    EXPECT_FALSE(UnpackClipboardText(CompressString(StringWToBin(QString(ClipboardTextLimit, QChar(u'y')))), back));
    EXPECT_EQ(back, below);
}

TEST(ScreenSharingWire, ClipboardTextKeepsItsUnitsAndABrokenStreamIsRefused)
{
    QByteArray packed;
    QString back;
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \u041F\u0440\u0438\u0432\u0435\u0442 ") + QChar(0xD83D);
    ASSERT_TRUE(PackClipboardText(text, packed));
    ASSERT_TRUE(UnpackClipboardText(packed, back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(UnpackClipboardText(QByteArray(), back));
    EXPECT_TRUE(back.isEmpty());
    back = QStringLiteral("kept");
    EXPECT_FALSE(UnpackClipboardText(QByteArray("not zlib at all"), back));
    // An odd number of bytes is no UTF-16 text.
    EXPECT_FALSE(UnpackClipboardText(CompressString(QByteArray("abc")), back));
    EXPECT_EQ(back, QStringLiteral("kept"));
}

namespace {

// A zlib stream of that many zero bytes, made piece by piece (no buffer of its size is ever held).
QByteArray zerosStream(qint64 bytes)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    static const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    int flush = Z_NO_FLUSH;
    do {
        const qint64 piece = std::min<qint64>(bytes, zeros.size());
        bytes -= piece;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(piece);
        flush = bytes > 0 ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The address space the process has mapped now.
rlim_t mappedBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Unpacks the clipboard message with room for only 16 MiB more memory, and ends the process: 0
// when the text was refused as it should be, 2 when it was taken.
[[noreturn]] void unpackWithLittleRoom(const QByteArray& packed)
{
    const rlim_t room = mappedBytes() + (rlim_t(16) << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    QString text;
    const bool taken = UnpackClipboardText(packed, text);
    std::_Exit(taken ? 2 : 0);
}

}  // namespace

// A peer's clipboard message of a few hundred kilobytes that inflates to 128 MiB of zeros is
// inflated no further than the longest text a peer may send: with room for only 16 MiB more, it
// is refused without running out of memory.
TEST(ScreenSharingWireDeathTest, AClipboardBombIsInflatedNoFurtherThanTheLongestText)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory takes no address-space limit";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray bomb = zerosStream(qint64(128) << 20);
    ASSERT_LT(bomb.size(), 1 << 20);
    EXPECT_EXIT(unpackWithLittleRoom(bomb), ::testing::ExitedWithCode(0), "");
}
