#include "platform/AudioCapture.h"
#include "platform/AudioDevices.h"
#include "platform/DirectSoundOut.h"
#include "tests/support/ToneAnalysis.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray Filled(int bytes, char value) { return QByteArray(bytes, value); }

// One 16-bit sample, little-endian, repeated.
QByteArray Repeated16(int16_t sample, int samples)
{
    QByteArray out;
    for (int i = 0; i < samples; ++i) {
        const auto u = static_cast<uint16_t>(sample);
        out.append(static_cast<char>(u & 0xFF));
        out.append(static_cast<char>(u >> 8));
    }
    return out;
}

}  // namespace

TEST(AudioDevices, EnvironmentChoosesTheBackend)
{
    const QByteArray saved = qgetenv("HALVENOR_AUDIO");
    struct Case {
        const char* value;
        AudioBackend backend;
    } cases[] = {{"test", AudioBackend::Test}, {"test-nodevice", AudioBackend::TestNoDevice}, {"", AudioBackend::System}, {"TEST", AudioBackend::System}};
    for (const Case& c : cases) {
        qputenv("HALVENOR_AUDIO", c.value);
        EXPECT_EQ(DefaultAudioBackend(), c.backend) << c.value;
    }
    if (saved.isNull())
        qunsetenv("HALVENOR_AUDIO");
    else
        qputenv("HALVENOR_AUDIO", saved);
}

TEST(AudioDevices, TestBackendListsOneDeviceEachWayAndNoDeviceListsNone)
{
    const auto in = AudioInputDevices(AudioBackend::Test);
    const auto out = AudioOutputDevices(AudioBackend::Test);
    ASSERT_EQ(in.size(), 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(in[0].id, QByteArray(kTestAudioInputId));
    EXPECT_EQ(out[0].id, QByteArray(kTestAudioOutputId));
    EXPECT_TRUE(in[0].isDefault);
    EXPECT_TRUE(AudioInputDevices(AudioBackend::TestNoDevice).isEmpty());
    EXPECT_TRUE(AudioOutputDevices(AudioBackend::TestNoDevice).isEmpty());
}

TEST(AudioDevices, PeakLevelTakesTheHighByteAsSigned)
{
    struct Case {
        int bits;
        QByteArray data;
        int peak;
    } cases[] = {
        {16, Repeated16(0, 8), 0},
        {16, Repeated16(-32768, 1), 128},
        {16, Repeated16(32767, 1), 127},
        {16, Repeated16(255, 4), 0},      // low byte alone does not count
        {16, Repeated16(256, 4), 1},
        {16, Repeated16(-1, 4), 1},       // high byte 0xFF is -1
        {8, Filled(4, char(0x80)), 0},
        {8, Filled(4, 0), 128},
        {8, Filled(4, char(0xFF)), 127},
        {24, Repeated16(-32768, 3), 0},
        {16, QByteArray(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioPeakLevel(c.bits, c.data), c.peak) << c.bits << " " << c.data.toHex().constData();
}

TEST(AudioCapture, CutsTheToneIntoBuffersOfExactlyTheAskedLength)
{
    for (const int bytes : {3840, 10240}) {
        AudioCapture capture(AudioBackend::Test);
        capture.SetTestTone(1000, 8000);
        QSignalSpy spy(&capture, &AudioCapture::BufferFilled);
        ASSERT_TRUE(capture.Open(kTestAudioInputId, 32000, 16, bytes));
        EXPECT_TRUE(capture.IsOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 3; }, 5000));
        QByteArray all;
        for (const auto& args : spy) {
            const QByteArray buf = args.at(0).toByteArray();
            EXPECT_EQ(buf.size(), bytes);
            all += buf;
        }
        // Buffers follow each other without a gap: the joined stretch is the tone from phase 0.
        EXPECT_EQ(all, tone::Make(1000, 8000, 32000, static_cast<int>(all.size() / 2)));
        EXPECT_NEAR(tone::Frequency(all, 32000), 1000, 2);
        capture.Close();
        EXPECT_FALSE(capture.IsOpen());
    }
}

TEST(AudioCapture, EightBitRecordingUsesUnsignedSamples)
{
    AudioCapture capture(AudioBackend::Test);
    capture.SetTestTone(500, 0);
    QSignalSpy spy(&capture, &AudioCapture::BufferFilled);
    ASSERT_TRUE(capture.Open({}, 8000, 8, 800));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 5000));
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), Filled(800, char(0x80)));
}

TEST(AudioCapture, RefusesWhatItCannotRecord)
{
    struct Case {
        AudioBackend backend;
        QByteArray device;
        int rate, bits, bytes;
    } cases[] = {
        {AudioBackend::TestNoDevice, {}, 32000, 16, 3840},
        {AudioBackend::Test, "other-device", 32000, 16, 3840},
        {AudioBackend::Test, {}, 32000, 24, 3840},
        {AudioBackend::Test, {}, 32000, 16, 3841},
        {AudioBackend::Test, {}, 32000, 16, 0},
        {AudioBackend::Test, {}, 0, 16, 3840},
    };
    for (const Case& c : cases) {
        AudioCapture capture(c.backend);
        EXPECT_FALSE(capture.Open(c.device, c.rate, c.bits, c.bytes)) << c.rate << " " << c.bits << " " << c.bytes;
        EXPECT_FALSE(capture.IsOpen());
    }
    AudioCapture smallest(AudioBackend::Test);
    EXPECT_TRUE(smallest.Open({}, 32000, 16, 2)) << "one sample is a whole buffer";
}

TEST(AudioCapture, ClosingFromTheReceiverStopsFurtherBuffers)
{
    AudioCapture capture(AudioBackend::Test);
    int seen = 0;
    QObject::connect(&capture, &AudioCapture::BufferFilled, [&](const QByteArray&) {
        ++seen;
        capture.Close();
    });
    // Tiny buffers: one device chunk holds many of them.
    ASSERT_TRUE(capture.Open({}, 32000, 16, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen > 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(seen, 1);
}

TEST(DirectSoundOut, AChunkOpensTheDeviceAndASlotOfItsSize)
{
    hvDirectSoundOut out(AudioBackend::Test);
    EXPECT_FALSE(out.AnySlotOpen());
    ASSERT_TRUE(out.QueueChunk(3, tone::Make(1000, 8000, 32000, 5120), 32000, 16));
    EXPECT_TRUE(out.DeviceOpen());
    EXPECT_TRUE(out.SlotCreated(3));
    EXPECT_TRUE(out.AnySlotOpen());
    EXPECT_EQ(out.SlotHalfBytes(3), 10240);
    EXPECT_TRUE(out.SlotPlaying(3));
    EXPECT_EQ(out.TestPlayed(3), tone::Make(1000, 8000, 32000, 5120)) << "the first chunk starts playback at once";
    EXPECT_FALSE(out.HalfWaiting(3, hvDirectSoundOut::HalfA));
}

TEST(DirectSoundOut, TwoChunksWaitAndAFourthIsDroppedUntilARefill)
{
    hvDirectSoundOut out(AudioBackend::Test);
    const QByteArray c1 = Filled(64, 1), c2 = Filled(64, 2), c3 = Filled(64, 3), c4 = Filled(64, 4), c5 = Filled(64, 5);
    ASSERT_TRUE(out.QueueChunk(0, c1, 32000, 16));
    ASSERT_TRUE(out.QueueChunk(0, c2, 32000, 16));
    ASSERT_TRUE(out.QueueChunk(0, c3, 32000, 16));
    EXPECT_TRUE(out.HalfWaiting(0, hvDirectSoundOut::HalfA));
    EXPECT_TRUE(out.HalfWaiting(0, hvDirectSoundOut::HalfB));
    EXPECT_FALSE(out.QueueChunk(0, c4, 32000, 16)) << "both halves wait: dropped";
    EXPECT_EQ(out.TestPlayed(0), c1);
    out.Refill(0);  // the older of the two waiting halves goes first
    EXPECT_EQ(out.TestPlayed(0), c1 + c2);
    ASSERT_TRUE(out.QueueChunk(0, c5, 32000, 16));
    out.Refill(0);
    out.Refill(0);
    EXPECT_EQ(out.TestPlayed(0), c1 + c2 + c3 + c5);
    out.Refill(0);  // nothing waits: silence, not the last chunk again
    EXPECT_EQ(out.TestPlayed(0), c1 + c2 + c3 + c5 + QByteArray(64, 0));
}

TEST(DirectSoundOut, OrderHoldsWhenHalfBIsOlder)
{
    hvDirectSoundOut out(AudioBackend::Test);
    const QByteArray c1 = Filled(8, 1), c2 = Filled(8, 2), c3 = Filled(8, 3), c4 = Filled(8, 4);
    out.QueueChunk(1, c1, 32000, 16);  // played, A free again
    out.QueueChunk(1, c2, 32000, 16);  // into A
    out.Refill(1);                     // A written; both free
    out.QueueChunk(1, c3, 32000, 16);  // into A
    out.Refill(1);                     // A written
    out.QueueChunk(1, c4, 32000, 16);  // into A
    EXPECT_EQ(out.TestPlayed(1), c1 + c2 + c3);
    // B gets one while A waits, then A is written first because it is older.
    out.Refill(1);
    out.QueueChunk(1, Filled(8, 5), 32000, 16);  // A
    out.QueueChunk(1, Filled(8, 6), 32000, 16);  // B, A is older
    out.Refill(1);
    EXPECT_TRUE(out.QueueChunk(1, Filled(8, 7), 32000, 16)) << "A is free again, B waits and is now older";
    out.Refill(1);
    out.Refill(1);
    EXPECT_EQ(out.TestPlayed(1), c1 + c2 + c3 + c4 + Filled(8, 5) + Filled(8, 6) + Filled(8, 7));
}

TEST(DirectSoundOut, LateAndMissedTicksPlayEveryKeptChunkOnceWholeAndScaledOnce)
{
    // Each schedule gives how many chunks arrive before each tick of the slot: 0 is a tick that
    // found nothing new, several are ticks that came late while the chunks piled up. What is
    // played must be what a queue of two waiting halves gives: the first chunk at once, then per
    // tick the oldest waiting chunk or a half of silence, chunks that found both halves waiting
    // dropped, and each kept chunk scaled by the volume exactly once.
    const std::vector<std::vector<int>> schedules = {
        {1, 1, 1, 1}, {3, 0, 0, 0, 0}, {4, 1, 0, 2, 0, 0}, {0, 2, 3, 0, 5, 1, 0, 0, 0}, {2, 2, 2, 2, 0, 0, 0},
    };
    for (const std::vector<int>& schedule : schedules) {
        SCOPED_TRACE(testing::PrintToString(schedule));
        hvDirectSoundOut out(AudioBackend::Test);
        out.SetVolume(0, 50);
        QByteArray expected;
        QList<QByteArray> waiting;
        bool playing = false;
        int16_t next = 1000;
        for (int arrivals : schedule) {
            for (int i = 0; i < arrivals; ++i, next += 1000) {
                const QByteArray chunk = Repeated16(next, 16);
                const QByteArray scaled = Repeated16(int16_t(next / 2), 16);
                if (!playing) {
                    playing = true;
                    expected += scaled;
                    EXPECT_TRUE(out.QueueChunk(0, chunk, 32000, 16));
                } else if (waiting.size() < 2) {
                    waiting.append(scaled);
                    EXPECT_TRUE(out.QueueChunk(0, chunk, 32000, 16));
                } else {
                    EXPECT_FALSE(out.QueueChunk(0, chunk, 32000, 16)) << "both halves wait";
                }
            }
            out.Refill(0);  // before the first chunk there is no slot, and the tick does nothing
            if (playing)
                expected += waiting.isEmpty() ? QByteArray(32, 0) : waiting.takeFirst();
        }
        EXPECT_EQ(out.TestPlayed(0).toHex(), expected.toHex());
    }
}

TEST(DirectSoundOut, AnotherRateOrSizeMakesTheSlotAgain)
{
    hvDirectSoundOut out(AudioBackend::Test);
    ASSERT_TRUE(out.QueueChunk(2, Filled(64, 1), 32000, 16));
    ASSERT_TRUE(out.QueueChunk(2, Filled(64, 2), 32000, 16));
    ASSERT_TRUE(out.QueueChunk(2, Filled(64, 3), 16000, 16));
    EXPECT_EQ(out.SlotSampleRate(2), 16000);
    EXPECT_EQ(out.TestPlayed(2), Filled(64, 3)) << "the made-again slot starts with the new chunk";
    ASSERT_TRUE(out.QueueChunk(2, Filled(32, 4), 16000, 16));
    EXPECT_EQ(out.SlotHalfBytes(2), 32);
    EXPECT_EQ(out.TestPlayed(2), Filled(32, 4));
}

TEST(DirectSoundOut, VolumeScalesSamplesTowardZero)
{
    struct Case {
        int bits, volume;
        QByteArray in, out;
    } cases[] = {
        {16, 100, Repeated16(-32768, 2), Repeated16(-32768, 2)},
        {16, 99, Repeated16(101, 2), Repeated16(99, 2)},
        {16, 50, Repeated16(1001, 2), Repeated16(500, 2)},
        {16, 50, Repeated16(-1001, 2), Repeated16(-500, 2)},
        {16, 0, Repeated16(-1001, 2), Repeated16(0, 2)},
        {8, 50, Filled(4, char(0xFF)), Filled(4, char(128 + 63))},
        {8, 50, Filled(4, 0), Filled(4, char(64))},
    };
    for (const Case& c : cases) {
        hvDirectSoundOut out(AudioBackend::Test);
        out.SetVolume(0, c.volume);
        ASSERT_TRUE(out.QueueChunk(0, c.in, 8000, c.bits));
        EXPECT_EQ(out.TestPlayed(0).toHex(), c.out.toHex()) << c.bits << " " << c.volume;
        EXPECT_EQ(out.Level(0), AudioPeakLevel(c.bits, c.out));
    }
}

TEST(DirectSoundOut, ClosingASlotEmptiesItAndCloseAllReleasesTheDevice)
{
    hvDirectSoundOut out(AudioBackend::Test);
    out.QueueChunk(4, Filled(16, 1), 32000, 16);
    out.QueueChunk(4, Filled(16, 2), 32000, 16);
    out.QueueChunk(5, Filled(16, 3), 32000, 16);
    out.CloseSlot(4);
    EXPECT_FALSE(out.SlotCreated(4));
    EXPECT_FALSE(out.HalfWaiting(4, hvDirectSoundOut::HalfA));
    EXPECT_TRUE(out.AnySlotOpen());
    out.Refill(4);  // a closed slot ignores ticks
    EXPECT_TRUE(out.TestPlayed(4).isEmpty());
    out.CloseAll();
    EXPECT_FALSE(out.AnySlotOpen());
    EXPECT_FALSE(out.DeviceOpen());
    EXPECT_EQ(out.PeakLevel(16, Repeated16(-32768, 1)), 0) << "no device, no meter";
}

TEST(DirectSoundOut, NoDeviceFailsOnceAndForGood)
{
    hvDirectSoundOut out(AudioBackend::TestNoDevice);
    EXPECT_FALSE(out.QueueChunk(0, Filled(16, 1), 32000, 16));
    EXPECT_TRUE(out.Failed());
    EXPECT_FALSE(out.QueueChunk(0, Filled(16, 1), 32000, 16));
    EXPECT_FALSE(out.AnySlotOpen());
}

TEST(DirectSoundOut, ChunksNoDeviceCouldPlayAreRefusedWithoutGivingUp)
{
    hvDirectSoundOut out(AudioBackend::Test);
    EXPECT_FALSE(out.QueueChunk(0, QByteArray(), 32000, 16));
    EXPECT_FALSE(out.QueueChunk(0, Filled(3, 1), 32000, 16));
    EXPECT_FALSE(out.QueueChunk(0, Filled(4, 1), 0, 16));
    EXPECT_FALSE(out.QueueChunk(0, Filled(4, 1), 32000, 12));
    EXPECT_FALSE(out.QueueChunk(32, Filled(4, 1), 32000, 16));
    EXPECT_FALSE(out.QueueChunk(-1, Filled(4, 1), 32000, 16));
    EXPECT_FALSE(out.Failed());
    EXPECT_TRUE(out.QueueChunk(31, Filled(4, 1), 32000, 16));
    EXPECT_TRUE(out.QueueChunk(0, Filled(1, 1), 32000, 8));
}

TEST(DirectSoundOut, AHalfOfAnotherSizeStaysUntouched)
{
    hvDirectSoundOut out(AudioBackend::Test);
    out.SetVolume(0, 50);
    out.PrepareSlot(0, 32000, 0, 8, 16);
    ASSERT_TRUE(out.SlotCreated(0));
    out.PlayHalf(0, hvDirectSoundOut::HalfA);  // half A is empty: not played, not metered
    EXPECT_FALSE(out.SlotPlaying(0));
    EXPECT_EQ(out.Level(0), 0);
}

TEST(AudioPath, ToneCapturedIsPlayedWithItsFrequencyAndLevel)
{
    AudioCapture capture(AudioBackend::Test);
    hvDirectSoundOut out(AudioBackend::Test);
    capture.SetTestTone(800, 10000);
    QObject::connect(&capture, &AudioCapture::BufferFilled, [&](const QByteArray& pcm) { out.QueueChunk(7, pcm, 32000, 16); });
    ASSERT_TRUE(capture.Open({}, 32000, 16, 3840));
    // Refills by the slot's own timer keep the played stream growing at the buffer rate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.TestPlayed(7).size() >= 6 * 3840; }, 5000));
    capture.Close();
    // Timer jitter may slip a block of silence in between; every block that is not silence is one
    // captured buffer with the tone's frequency and level.
    const QByteArray played = out.TestPlayed(7);
    int toneBlocks = 0;
    for (qsizetype at = 0; at + 3840 <= played.size(); at += 3840) {
        const QByteArray block = played.mid(at, 3840);
        if (block == QByteArray(3840, 0))
            continue;
        ++toneBlocks;
        EXPECT_NEAR(tone::Frequency(block, 32000), 800, 3);
        EXPECT_NEAR(tone::Rms(block), 10000 / std::sqrt(2.0), 300);
    }
    EXPECT_GE(toneBlocks, 3);
    EXPECT_EQ(out.Level(7), AudioPeakLevel(16, tone::Make(800, 10000, 32000, 1920)));
}
