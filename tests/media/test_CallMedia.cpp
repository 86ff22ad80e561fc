#include "client/media/CallMedia.h"

#include <gtest/gtest.h>

using namespace callmedia;

namespace {
const QByteArray kKey = QByteArray::fromHex("a1b2c3d4");
}

TEST(CallMedia, VoiceBufferLengthsPerDelay)
{
    struct Case {
        int delay, bytes;
    } cases[] = {{50, 3840}, {100, 6400}, {150, 10240}, {200, 12800}, {250, 16640}, {300, 19200}, {40, 2560}, {41, 3840}};
    for (const Case& c : cases)
        EXPECT_EQ(VoiceBufferBytes(c.delay, 32000, 16, 1280), c.bytes) << c.delay;
    EXPECT_EQ(PcmMsToBytes(160, 32000, 16), 10240);
    EXPECT_EQ(PcmMsToBytes(1, 8000, 8), 8);
}

TEST(CallMedia, DatagramsAreLaidOutByteForByte)
{
    EXPECT_EQ(BuildPcmVoice(kKey, 32000, 16, 160, "\x01\x02").toHex(),
              QByteArray("12" "a1b2c3d4" "0b" "007d0000" "10" "a0000000" "0102"));
    EXPECT_EQ(BuildSpeexVoice(kKey, 32000, 16, 10240, 640, QByteArray::fromHex("056162636465")).toHex(),
              QByteArray("12" "a1b2c3d4" "0c" "007d0000" "10" "00280000" "80020000" "056162636465"));
    EXPECT_EQ(BuildVideo(kKey, kLastPiece | kDesktop, 7, 65000, "JP").toHex(),
              QByteArray("12" "a1b2c3d4" "0a" "06" "07000000" "e8fd0000" "4a50"));
    QByteArray zeroKey = BuildVideo({}, kWholeFrame | kLastPiece, -1, 0, {});
    EXPECT_EQ(zeroKey.toHex(), QByteArray("12" "00000000" "0a" "03" "ffffffff" "00000000"));
    WriteKey(zeroKey, kKey);
    EXPECT_EQ(zeroKey.left(5).toHex(), QByteArray("12a1b2c3d4"));
}

TEST(CallMedia, RelayRequestListsEachPeersNameAndKey)
{
    const QByteArray dg = BuildPcmVoice({}, 8000, 8, 1, "\x80");
    const QByteArray got = BuildRelayRequest({{"ab", kKey}, {QString(QChar(0x0416)), "\x01\x02\x03\x04"}}, dg);
    // list: count 2; [2]'a'0'b'0 [4]key; [1]16 04 [4]01020304 -> 1 + 1+4+1+4 + 1+2+1+4 = 19 bytes
    EXPECT_EQ(got.toHex(), QByteArray("0a" "1300" "02" "02" "61006200" "04" "a1b2c3d4" "01" "1604" "04" "01020304") + dg.toHex());
    EXPECT_TRUE(BuildRelayRequest({}, dg).isEmpty());
    EXPECT_TRUE(BuildRelayRequest({{QString(256, 'x'), kKey}}, dg).isEmpty());
    EXPECT_FALSE(BuildRelayRequest({{QString(255, 'x'), kKey}}, dg).isEmpty());
    EXPECT_TRUE(BuildRelayRequest({{"a", QByteArray(256, 1)}}, dg).isEmpty());
    EXPECT_TRUE(BuildRelayRequest(QList<RelayPeer>(256, RelayPeer{"a", kKey}), dg).isEmpty());
    EXPECT_FALSE(BuildRelayRequest(QList<RelayPeer>(255, RelayPeer{"a", kKey}), dg).isEmpty());
}

TEST(CallMedia, RelayedMediaFromTheServerIsReadBack)
{
    const QByteArray dg = BuildPcmVoice(kKey, 8000, 8, 1, "\x80");
    const RelayedMedia r = ParseRelayed(QByteArray::fromHex("0a" "02" "61006200" "04" "7f000001") + dg);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.sender, "ab");
    EXPECT_EQ(r.senderIp.toHex(), "7f000001");
    EXPECT_EQ(r.datagram, dg);
    for (const char* bad : {"0b0261006200047f000001", "0a0261006200037f0000", "0a0261006200047f0000", "0a0561"})
        EXPECT_FALSE(ParseRelayed(QByteArray::fromHex(bad)).valid) << bad;
}

// A received datagram is read where it lies: the body and the relayed datagram point into the
// bytes given, and a payload handed over as a temporary lives on in the result.
TEST(CallMedia, DatagramsAreReadInPlace)
{
    const QByteArray dg = BuildVideo(kKey, kWholeFrame | kLastPiece, 9, 0, "JPEG");
    // marker, key, kind, flags, frame number, offset
    constexpr int kVideoHead = 1 + 4 + 1 + 1 + 4 + 4;
    const Datagram v = Parse(dg);
    ASSERT_TRUE(v.valid);
    EXPECT_EQ(v.body.constData(), dg.constData() + kVideoHead) << "the body is not copied";
    EXPECT_EQ(v.held.constData(), dg.constData()) << "the bytes are shared, not copied";

    const QByteArray payload = QByteArray::fromHex("0a" "02" "61006200" "04" "7f000001") + dg;
    const RelayedMedia r = ParseRelayed(payload);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.datagram.constData(), payload.constData() + 11) << "the relayed datagram is not copied";
    const Datagram inner = Parse(r.datagram);
    EXPECT_EQ(inner.body.constData(), payload.constData() + 11 + kVideoHead);
    EXPECT_EQ(inner.body, "JPEG");

    // Temporaries, also the constant ones an operator hands back: the result keeps them.
    const RelayedMedia kept = ParseRelayed(QByteArray::fromHex("0a" "02" "61006200" "04" "7f000001") + dg);
    ASSERT_TRUE(kept.valid);
    EXPECT_EQ(kept.datagram.constData(), kept.held.constData() + 11);
    EXPECT_EQ(kept.datagram, dg);
    const Datagram copied = Parse(QByteArray(dg.constData(), dg.size()));
    const Datagram again = copied;
    EXPECT_EQ(again.body.constData(), again.held.constData() + kVideoHead) << "a copy of the result shares what it keeps";
    EXPECT_EQ(again.body, "JPEG");
}

TEST(CallMedia, ReceivedDatagramsAreReadAndVoiceRangesChecked)
{
    const Datagram v = Parse(BuildVideo(kKey, kWholeFrame | kLastPiece, 9, 0, "JPEG"));
    ASSERT_TRUE(v.valid);
    EXPECT_EQ(v.key, kKey);
    EXPECT_EQ(v.kind, kKindVideo);
    EXPECT_EQ(v.flags, 3);
    EXPECT_EQ(v.frameNumber, 9);
    EXPECT_EQ(v.body, "JPEG");
    EXPECT_EQ(v.payloadBytes, 1 + 4 + 4 + 4);

    const Datagram s = Parse(BuildSpeexVoice(kKey, 32000, 16, 10240, 640, "xyz"));
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.pcmBytes, 10240);
    EXPECT_EQ(s.frameSize, 640);
    EXPECT_EQ(s.body, "xyz");

    struct Case {
        QByteArray dg;
        bool valid;
    } cases[] = {
        {BuildPcmVoice(kKey, 44800, 24, 500, "p"), true},
        {BuildPcmVoice(kKey, 1, 8, 1, "p"), true},
        {BuildPcmVoice(kKey, 44801, 16, 100, "p"), false},
        {BuildPcmVoice(kKey, 48000, 16, 100, "p"), false},
        {BuildPcmVoice(kKey, 0, 16, 100, "p"), false},
        {BuildPcmVoice(kKey, 32000, 7, 100, "p"), false},
        {BuildPcmVoice(kKey, 32000, 25, 100, "p"), false},
        {BuildPcmVoice(kKey, 32000, 20, 100, "p"), true},
        {BuildPcmVoice(kKey, 32000, 16, 0, "p"), false},
        {BuildPcmVoice(kKey, 32000, 16, 501, "p"), false},
        {BuildSpeexVoice(kKey, 32000, 16, 0, 640, "s"), false},
        {BuildSpeexVoice(kKey, 32000, 16, 1, 640, "s"), true},
        {BuildSpeexVoice(kKey, 32000, 16, 1000000, 640, "s"), true},
        {BuildSpeexVoice(kKey, 32000, 16, 1000001, 640, "s"), false},
        {BuildSpeexVoice(kKey, 32000, 16, -5, 640, "s"), false},
        {BuildSpeexVoice(kKey, 44801, 16, 100, 640, "s"), false},
        {BuildSpeexVoice(kKey, 32000, 7, 100, 640, "s"), false},
        {BuildPcmVoice(kKey, 32000, 16, 100, "p").left(10), false},  // short: missing fields read 0
        {QByteArray::fromHex("13a1b2c3d40b"), false},                 // wrong marker
        {QByteArray::fromHex("12a1b2c3d40d"), false},                 // unknown kind
        {QByteArray::fromHex("12a1b2c3d40a"), true},                  // bare video: a first piece
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.dg).valid, c.valid) << c.dg.toHex().constData();
}

// A field cut off at the end of a short datagram reads as 0, as a whole, never as the bytes that
// happen to be there: a video piece without its whole frame number or offset is a first piece
// of frame 0, and voice whose last field is cut fails its range check.
TEST(CallMedia, AFieldCutOffAtTheEndReadsAsZero)
{
    struct Case {
        const char* name;
        QByteArray dg;
        bool valid;
        int32_t frameNumber, offset, sampleRate, durationMs, pcmBytes, frameSize;
    };
    const QByteArray video = BuildVideo(kKey, 0, 0x07070707, 65000, {});
    const QByteArray pcm = BuildPcmVoice(kKey, 32000, 16, 160, {});
    const QByteArray speex = BuildSpeexVoice(kKey, 32000, 16, 10240, 640, {});
    const Case cases[] = {
        {"video, frame number one byte short", video.left(10), true, 0, 0, 0, 0, 0, 0},
        {"video, frame number whole, offset one byte short", video.left(14), true, 0x07070707, 0, 0, 0, 0, 0},
        {"video whole", video, true, 0x07070707, 65000, 0, 0, 0, 0},
        {"raw voice, duration one byte", pcm.left(12), false, 0, 0, 32000, 0, 0, 0},
        {"raw voice, duration three bytes", pcm.left(14), false, 0, 0, 32000, 0, 0, 0},
        {"raw voice whole", pcm, true, 0, 0, 32000, 160, 0, 0},
        {"raw voice, rate three bytes", pcm.left(9), false, 0, 0, 0, 0, 0, 0},
        {"Speex voice, byte count two bytes", speex.left(13), false, 0, 0, 32000, 0, 0, 0},
        {"Speex voice, frame size three bytes", speex.left(18), true, 0, 0, 32000, 0, 10240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Datagram d = Parse(c.dg);
        EXPECT_EQ(d.valid, c.valid);
        EXPECT_EQ(d.frameNumber, c.frameNumber);
        EXPECT_EQ(d.offset, c.offset);
        EXPECT_EQ(d.sampleRate, c.sampleRate);
        EXPECT_EQ(d.durationMs, c.durationMs);
        EXPECT_EQ(d.pcmBytes, c.pcmBytes);
        EXPECT_EQ(d.frameSize, c.frameSize);
    }
}
