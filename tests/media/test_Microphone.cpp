// The microphone form the call and the conference share: which Speex quality a compression
// setting stands for, what the level meter reads open and closed, the buffer length from the
// delay, and which changes reopen an open microphone (and so begin a new encoder stream).
#include "client/media/hvVideoConfWaveIn.h"
#include "client/media/hvWaveIn.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

// 16-bit PCM whose loudest sample has this high byte.
QByteArray pcmWithHighByte(signed char high)
{
    QByteArray pcm(64, '\0');
    pcm[11] = char(high);
    return pcm;
}

}  // namespace

TEST(Microphone, EachKindMapsTheCompressionSettingToItsSpeexQuality)
{
    // Both read 0..3 alike; a setting outside them is raw PCM for a call and full quality in a
    // conference.
    const struct {
        int setting;
        int call;
        int conference;
    } cases[] = {{-1, 0, 10}, {0, 0, 0}, {1, 10, 10}, {2, 5, 5}, {3, 1, 1}, {4, 0, 10}, {255, 0, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(hvWaveIn::QualityOf(c.setting), c.call) << c.setting;
        EXPECT_EQ(hvVideoConfWaveIn::QualityOf(c.setting), c.conference) << c.setting;
    }
}

TEST(Microphone, TheMeterReadsTheOpenedBitsAndOnlyTheConferenceMetersWhileClosed)
{
    const QByteArray loud = pcmWithHighByte(-100);
    const TVideoConfSettings saved = sVideoConfSettings;
    sVideoConfSettings.audioBufferMs = 150;
    hvWaveIn call(AudioBackend::Test);
    hvVideoConfWaveIn conference(AudioBackend::Test);
    conference.DeviceId = -1;
    EXPECT_EQ(call.PeakLevel(loud), 0) << "a closed call microphone shows no level";
    EXPECT_EQ(conference.PeakLevel(loud), 100) << "the conference meters every record it sends";

    ASSERT_TRUE(call.Open());
    EXPECT_EQ(call.Opened().bufferBytes, 10240) << "opened before any length was set, it works one out";
    ASSERT_TRUE(conference.Open());
    EXPECT_EQ(call.PeakLevel(loud), 100);
    EXPECT_EQ(conference.PeakLevel(loud), 100);
    call.Close();
    conference.Close();

    // Opened with 8 bits, the call reads every byte around 128.
    call.Bits = 8;
    call.CalcBufferLength();
    ASSERT_TRUE(call.Open());
    EXPECT_EQ(call.Opened().bits, 8);
    QByteArray eightBit(32, char(128));
    eightBit[5] = char(128 + 90);
    EXPECT_EQ(call.PeakLevel(eightBit), 90);
    call.Close();
    EXPECT_EQ(call.PeakLevel(eightBit), 0);
    sVideoConfSettings = saved;
}

TEST(Microphone, TheCallsBufferIsItsDelayInWholeSpeexFrames)
{
    hvWaveIn mic(AudioBackend::Test);
    const struct {
        int delay;
        int rate;
        int bits;
        int bytes;
    } cases[] = {
        {150, 32000, 16, 10240}, {40, 32000, 16, 2560}, {41, 32000, 16, 3840}, {1, 32000, 16, 1280},
        {0, 32000, 16, 0},       {150, 32000, 8, 5120},
    };
    for (const auto& c : cases) {
        mic.Delay = c.delay;
        mic.SampleRate = c.rate;
        mic.Bits = c.bits;
        mic.CalcBufferLength();
        EXPECT_EQ(mic.BufferBytes, c.bytes) << c.delay << " ms, " << c.bits << " bits";
        EXPECT_EQ(mic.FrameBytes, 1280);
    }
}

// Any change of device, rate, bits or buffer length reopens an open call microphone, which begins
// a new encoder stream; nothing changed, nothing is reopened and the stream goes on.
TEST(Microphone, TheCallReopensOnAnyChangeOfItsFormatAndOnlyThen)
{
    const struct {
        const char* what;
        std::function<void(hvWaveIn&)> change;
        bool reopens;
    } cases[] = {
        {"nothing", [](hvWaveIn&) {}, false},
        {"the delay, without a new buffer length", [](hvWaveIn& m) { m.Delay = 300; }, false},
        {"the compression", [](hvWaveIn& m) { m.Compression = 3; }, false},
        {"the device", [](hvWaveIn& m) { m.DeviceId = kTestAudioInputId; }, true},
        {"the rate", [](hvWaveIn& m) { m.SampleRate = 16000; }, true},
        {"the bits", [](hvWaveIn& m) { m.Bits = 8; }, true},
        {"the buffer length", [](hvWaveIn& m) { m.BufferBytes += 1280; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hvWaveIn mic(AudioBackend::Test);
        mic.CalcBufferLength();
        ASSERT_TRUE(mic.Open());
        mic.Encoder().Open(32000, 10);
        c.change(mic);
        mic.ReopenIfChanged();
        EXPECT_TRUE(mic.IsOpen());
        EXPECT_EQ(!mic.Encoder().IsOpen(), c.reopens);
        EXPECT_EQ(mic.Opened().device, mic.DeviceId);
        EXPECT_EQ(mic.Opened().rate, mic.SampleRate);
        EXPECT_EQ(mic.Opened().bits, mic.Bits);
        EXPECT_EQ(mic.Opened().bufferBytes, mic.BufferBytes);
    }
}

// The conference takes its buffer length from the server's settings: a new length or another
// device reopens it.
TEST(Microphone, TheConferenceReopensOnANewDeviceOrBufferLength)
{
    const TVideoConfSettings saved = sVideoConfSettings;
    const struct {
        const char* what;
        int device;
        int bufferMs;
        bool reopens;
    } cases[] = {
        {"nothing", -1, 150, false},
        // 150 ms are 9600 bytes, eight frames of 1280 hold 160 ms.
        {"the longest length in the same frames", -1, 160, false},
        {"one millisecond more takes a frame more", -1, 161, true},
        {"another device", 0, 150, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sVideoConfSettings.audioBufferMs = 150;
        hvVideoConfWaveIn mic(AudioBackend::Test);
        mic.DeviceId = -1;
        ASSERT_TRUE(mic.Open());
        EXPECT_EQ(mic.OpenedBufferBytes(), 10240);
        mic.Encoder().Open(32000, 10);
        mic.DeviceId = c.device;
        sVideoConfSettings.audioBufferMs = c.bufferMs;
        mic.ReopenIfChanged();
        EXPECT_TRUE(mic.IsOpen());
        EXPECT_EQ(!mic.Encoder().IsOpen(), c.reopens);
        EXPECT_EQ(mic.OpenedDeviceId(), c.device);
        EXPECT_EQ(mic.OpenedBufferBytes(), mic.CalcBufferLength(c.bufferMs));
    }
    sVideoConfSettings = saved;
}

TEST(Microphone, InitMarksItClosedAndClearsWhatEachKindCounts)
{
    hvWaveIn call(AudioBackend::Test);
    call.BytesProduced = 500;
    call.FrameBytes = 640;
    call.Init();
    EXPECT_EQ(call.BytesProduced, 0);
    EXPECT_EQ(call.FrameBytes, 640) << "the call keeps its frame length";

    hvVideoConfWaveIn conference(AudioBackend::Test);
    conference.FrameBytes = 640;
    conference.Init();
    EXPECT_EQ(conference.FrameBytes, 1280);
    EXPECT_FALSE(conference.IsOpen());
}
