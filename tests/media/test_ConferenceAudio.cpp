// Conference audio: the records the microphone sends (raw or Speex, by the settings' quality and
// buffer length), the packets that carry them, and the playback of up to 32 speakers with their
// time-out, through the test sound devices.
#include "tests/media/ConferenceFixture.h"

#include <QCoreApplication>

#include "client/media/AudioPreprocess.h"
#include "client/media/SpeexCodec.h"
#include "tests/support/ToneAnalysis.h"
#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

namespace {

// 16-bit mono PCM of a tone at 32000 Hz, that many bytes.
QByteArray pcmTone(int bytes, double hz, int amplitude) { return tone::Make(hz, amplitude, 32000, bytes / 2); }

QByteArray audioFrom(const QString& user, const QByteArray& record)
{
    return PackStringW8(user) + PackStringA24(record);
}

}  // namespace

TEST(ConferenceAudioRecords, BufferLengthIsWholeSpeexFrames)
{
    hvVideoConfWaveIn mic(AudioBackend::Test);
    const struct {
        int ms;
        int bytes;
    } cases[] = {{150, 10240}, {100, 6400}, {40, 2560}, {41, 3840}, {1, 1280}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(mic.CalcBufferLength(c.ms), c.bytes) << c.ms;
        EXPECT_EQ(mic.FrameBytes, 1280);
    }
}

TEST(ConferenceAudioRecords, ParsingChecksKindRateDurationAndCount)
{
    const QByteArray pcm(6400, '\x01');
    QByteArray frames;
    const struct {
        const char* what;
        QByteArray record;
        bool valid;
        int halfBytes;
    } cases[] = {
        {"raw 100 ms", confwire::BuildPcmRecord(pcm), true, 6400},
        {"raw rate 44800, 2000 ms", ByteToBin(0) + U24ToBin(44800) + WordToBin(2000) + PackStringA24(pcm), true, 179200},
        {"raw rate 44801", ByteToBin(0) + U24ToBin(44801) + WordToBin(100) + PackStringA24(pcm), false, 0},
        {"raw rate 0", ByteToBin(0) + U24ToBin(0) + WordToBin(100) + PackStringA24(pcm), false, 0},
        {"raw 2001 ms", ByteToBin(0) + U24ToBin(32000) + WordToBin(2001) + PackStringA24(pcm), false, 0},
        {"raw 0 ms", ByteToBin(0) + U24ToBin(32000) + WordToBin(0) + PackStringA24(pcm), false, 0},
        {"speex at the cap", confwire::BuildSpeexRecord(confwire::kMaxRecordPcmBytes, 640, frames), true, 179200},
        {"speex one past the cap", confwire::BuildSpeexRecord(confwire::kMaxRecordPcmBytes + 2, 640, frames), false, 0},
        {"speex asking for 2 GB", confwire::BuildSpeexRecord(0x7FFFFFFE, 640, frames), false, 0},
        {"speex negative count", confwire::BuildSpeexRecord(-1280, 640, frames), false, 0},
        {"speex odd count", confwire::BuildSpeexRecord(1279, 640, frames), false, 0},
        {"speex rate 44801", ByteToBin(1) + U24ToBin(44801) + IntToBin(1280) + IntToBin(640) + PackStringA24(frames), false, 0},
        {"unknown kind", ByteToBin(2) + U24ToBin(32000) + WordToBin(100) + PackStringA24(pcm), false, 0},
        {"empty", QByteArray(), false, 0},
    };
    for (const auto& c : cases) {
        const confwire::AudioRecord a = confwire::ParseAudioRecord(c.record);
        EXPECT_EQ(a.valid, c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(a.halfBytes, c.halfBytes) << c.what;
        }
    }
}

class ConferenceMicrophone : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        ConferencePreprocess.Enabled = false;
    }
    void TearDown() override
    {
        ConferencePreprocess.Enabled = true;
        ConferenceTest::TearDown();
    }
    // The settings' quality and buffer, as a record would set them (preprocessing off).
    void Use(int quality, int bufferMs)
    {
        sVideoConfSettings.audioQuality = quality;
        sVideoConfSettings.audioBufferMs = bufferMs;
    }
    // One captured buffer, sent; the socket takes it at once (no server runs here, so the send
    // buffer would otherwise keep it).
    void Capture(const QByteArray& pcm)
    {
        VideoConfWaveIn.SendCapturedBuffer(pcm);
        client->connectionPart().ClearOutgoingFrames();
        client->connectionPart().SendBuffer.clear();
    }
};

// Quality 0 and 150 ms: one buffer of 10240 bytes of PCM goes out as packet 198 sub-kind 5 with a
// kind-0 record announcing 160 ms, byte for byte.
TEST_F(ConferenceMicrophone, RawBufferOf150MsIsOne198PacketWithItsHeader)
{
    Use(0, 150);
    const QByteArray pcm = pcmTone(VideoConfWaveIn.CalcBufferLength(150), 700, 6000);
    ASSERT_EQ(pcm.size(), 10240);
    VideoConfWaveIn.SendCapturedBuffer(pcm);
    ASSERT_EQ(SentConference(5).size(), 1u);
    const QByteArray header = QByteArray::fromHex("05" "092800" "00" "007d00" "a000" "002800");
    EXPECT_EQ(SentConference(5)[0], header + pcm);
}

TEST_F(ConferenceMicrophone, RawBufferOf100MsAnnounces100Ms)
{
    Use(0, 100);
    const QByteArray pcm = pcmTone(VideoConfWaveIn.CalcBufferLength(100), 700, 6000);
    VideoConfWaveIn.SendCapturedBuffer(pcm);
    ASSERT_EQ(SentConference(5).size(), 1u);
    hvDataGet d;
    const QByteArray payload = SentConference(5)[0];
    d.SetData(payload);
    d.ReadByte();
    const QByteArray record = d.ReadStringA24();
    const confwire::AudioRecord a = confwire::ParseAudioRecord(record);
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.kind, confwire::kAudioPcm);
    EXPECT_EQ(a.durationMs, 100);
    EXPECT_EQ(a.data, pcm);
}

// Quality 2 and 150 ms: a kind-1 record of PCM byte count 10240, frame size 640 and eight frames
// that decode back to the tone.
TEST_F(ConferenceMicrophone, SpeexBufferCarriesEightFramesOfItsCount)
{
    Use(2, 150);
    const QByteArray pcm = pcmTone(10240, 700, 6000);
    VideoConfWaveIn.SendCapturedBuffer(pcm);
    ASSERT_EQ(SentConference(5).size(), 1u);
    hvDataGet d;
    const QByteArray payload = SentConference(5)[0];
    d.SetData(payload);
    EXPECT_EQ(d.ReadByte(), 5);
    const QByteArray record = d.ReadStringA24();
    EXPECT_EQ(d.Remaining(), 0);
    const confwire::AudioRecord a = confwire::ParseAudioRecord(record);
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.kind, confwire::kAudioSpeex);
    EXPECT_EQ(a.sampleRate, 32000);
    EXPECT_EQ(a.halfBytes, 10240);
    EXPECT_EQ(a.frameSize, 640);
    int frames = 0;
    QByteArray rest = a.data;
    while (rest.size() >= 4) {
        const qint32 n = CutInt(rest);
        ASSERT_GT(n, 0);
        rest.remove(0, n);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    hvSpeexDec dec;
    QByteArray decoded;
    ASSERT_TRUE(dec.Decode(a.data, decoded, 640, 10240));
    EXPECT_EQ(decoded.size(), 10240);
}

TEST_F(ConferenceMicrophone, QualityPicksTheCoding)
{
    const struct {
        int setting;
        int speexQuality;
    } cases[] = {{0, 0}, {1, 10}, {2, 5}, {3, 1}, {4, 10}, {255, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(hvVideoConfWaveIn::QualityOf(c.setting), c.speexQuality) << c.setting;
}

// Without a server session nothing is sent and the level image keeps its waveform.
TEST_F(ConferenceMicrophone, WithoutSessionNothingIsSentAndTheMeterStays)
{
    JoinConference();
    Use(0, 150);
    client->mediaPart().DrawConferenceSoundLevel(0);
    const QImage before = client->mediaPart().imSoundLevel->Picture();
    client->sessionPart().OutOfSession = true;
    VideoConfWaveIn.SendCapturedBuffer(pcmTone(10240, 700, 12000));
    EXPECT_TRUE(SentConference(5).empty());
    EXPECT_EQ(client->mediaPart().imSoundLevel->Picture(), before);
    client->sessionPart().OutOfSession = false;
    VideoConfWaveIn.SendCapturedBuffer(pcmTone(10240, 700, 12000));
    EXPECT_EQ(SentConference(5).size(), 1u);
    EXPECT_NE(client->mediaPart().imSoundLevel->Picture(), before);
}

// A congested connection keeps only the newest audio besides the one being written: every audio
// packet is registered under key 5, and older waiting ones are cut before a new one is queued.
TEST_F(ConferenceMicrophone, OlderWaitingAudioIsCutFromTheSendBuffer)
{
    Use(0, 100);
    client->connectionPart().PacketCapture = nullptr;
    client->connectionPart().Connected = false;  // nothing is flushed: every packet waits in the send buffer
    for (int i = 0; i < 4; ++i)
        VideoConfWaveIn.SendCapturedBuffer(pcmTone(6400, 300 + 100 * i, 6000));
    int audio = 0;
    for (int i = 0; i < client->connectionPart().OutgoingFramesCount; ++i)
        if (client->connectionPart().OutgoingFrames[size_t(i)]->code == 198 && client->connectionPart().OutgoingFrames[size_t(i)]->key == QByteArray(1, '\x05'))
            ++audio;
    EXPECT_EQ(audio, 2);
}

// ---- Playback ----

class ConferencePlayback : public ConferenceTest {
protected:
    void SetUp() override
    {
        ConferenceTest::SetUp();
        ConferenceRecordFields f;
        f.audioBufferMs = 150;
        JoinConference(f);
    }
    void Hear(const QString& user, const QByteArray& record) { Conf(5, audioFrom(user, record)); }
};

TEST_F(ConferencePlayback, RawRecordPlaysInTheSpeakersSlot)
{
    const QByteArray pcm = pcmTone(10240, 700, 6000);
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(pcm));
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    ASSERT_GE(slot, 0);
    EXPECT_EQ(ConferenceSoundOut.SlotHalfBytes(slot), 10240);
    EXPECT_EQ(ConferenceSoundOut.SlotSampleRate(slot), 32000);
    EXPECT_TRUE(ConferenceSoundOut.TestPlayed(slot).startsWith(pcm));
    EXPECT_TRUE(client->mediaPart().IsConferenceAudioActive(QStringLiteral("ann")));
    EXPECT_FALSE(client->mediaPart().IsConferenceAudioActive(QStringLiteral("ben")));
}

// Audio of a speaker while no conference is joined is not played.
TEST_F(ConferencePlayback, NothingPlaysWithoutAJoinedConference)
{
    client->mediaPart().btVideoConferenceDisconnectClick();
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(pcmTone(10240, 700, 6000)));
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
}

// Each speaker has a decoder of his own: two Speex streams interleaved decode as each alone.
TEST_F(ConferencePlayback, InterleavedSpeexStreamsDecodeAsEachAlone)
{
    hvSpeexEnc encA, encB;
    QByteArray expectA, expectB;
    hvSpeexDec refA, refB;
    for (int i = 0; i < 3; ++i) {
        QByteArray fa, fb, da, db;
        encA.Encode(pcmTone(10240, 500, 6000), fa, 10, 32000);
        encB.Encode(pcmTone(10240, 1300, 9000), fb, 10, 32000);
        ASSERT_TRUE(refA.Decode(fa, da, 640, 10240));
        ASSERT_TRUE(refB.Decode(fb, db, 640, 10240));
        expectA += da;
        expectB += db;
        Hear(QStringLiteral("ann"), confwire::BuildSpeexRecord(10240, 640, fa));
        Hear(QStringLiteral("ben"), confwire::BuildSpeexRecord(10240, 640, fb));
        // Each half is taken by the device before the next record comes.
        ConferenceSoundOut.Refill(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")));
        ConferenceSoundOut.Refill(VideoConfAudioOut.FindSpeaker(QStringLiteral("ben")));
    }
    // What each slot played, without the silence written while it waited.
    const auto sound = [](const QString& who) {
        return tone::SoundBlocks(ConferenceSoundOut.TestPlayed(VideoConfAudioOut.FindSpeaker(who)), 10240).join();
    };
    EXPECT_EQ(sound(QStringLiteral("ann")), expectA);
    EXPECT_EQ(sound(QStringLiteral("ben")), expectB);
}

// A record that announces more PCM than the cap takes a slot but allocates and plays nothing.
TEST_F(ConferencePlayback, OversizedSpeexCountPlaysNothing)
{
    hvSpeexEnc enc;
    QByteArray frames;
    enc.Encode(pcmTone(10240, 500, 6000), frames, 10, 32000);
    Hear(QStringLiteral("ann"), confwire::BuildSpeexRecord(0x7FFFFFFE, 640, frames));
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(ConferenceSoundOut.SlotCreated(slot));
}

// Thirty-two speakers take the 32 slots; a thirty-third is not heard, takes no slot from anybody
// and gets no audio mark.
TEST_F(ConferencePlayback, ThirtyThirdSpeakerIsDropped)
{
    const QByteArray record = confwire::BuildPcmRecord(pcmTone(640, 700, 6000));
    for (int i = 0; i < 32; ++i)
        Hear(QStringLiteral("s%1").arg(i), record);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("s%1").arg(i)), i);
    // His sound is one no slot played before.
    const QByteArray his = pcmTone(640, 2300, 12000);
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(his));
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
    for (int i = 0; i < hvVideoConfAudioOut::kSlotCount; ++i) {
        EXPECT_EQ(VideoConfAudioOut.Users[size_t(i)].name, QStringLiteral("s%1").arg(i)) << i;
        EXPECT_FALSE(ConferenceSoundOut.TestPlayed(i).contains(his)) << i;
        EXPECT_EQ(ConferenceSoundOut.SlotHalfBytes(i), 640) << i;
    }
    ASSERT_TRUE(client->mediaPart().ConferenceTileAreaShown());
    const int tile = UserListVideo.FindByName(QStringLiteral("ann"));
    ASSERT_GE(tile, 0);
    EXPECT_FALSE(UserListVideo.Tiles[size_t(tile)]->audioActive);
    // Once a slot frees, he is heard in it.
    now += 2 * 150 + 51;
    Hear(QStringLiteral("s7"), record);
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(his));
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), 0);
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("s7")), 7);
    EXPECT_TRUE(UserListVideo.Tiles[size_t(tile)]->audioActive);
}

// A record's body fills exactly the half its header announced: a shorter one is made up with
// silence, a longer one cut. The slot keeps its size, so what waits in it is not lost and the next
// records of the usual length play on.
TEST_F(ConferencePlayback, BodyOfAnotherLengthFillsTheAnnouncedHalf)
{
    hvSpeexEnc enc;
    QByteArray fourFrames;
    enc.Encode(pcmTone(5120, 500, 6000), fourFrames, 10, 32000);
    const QByteArray tone = pcmTone(6400, 700, 6000);
    const struct {
        const char* what;
        QByteArray record;
        int announced;   // bytes of the half
        int soundBytes;  // bytes of sound before the silence
    } cases[] = {
        {"raw, half the body", ByteToBin(0) + U24ToBin(32000) + WordToBin(100) + PackStringA24(tone.left(3200)), 6400, 3200},
        {"raw, one sample short", ByteToBin(0) + U24ToBin(32000) + WordToBin(100) + PackStringA24(tone.left(6398)), 6400, 6398},
        {"raw, longer body", ByteToBin(0) + U24ToBin(32000) + WordToBin(100) + PackStringA24(tone + tone), 6400, 6400},
        {"speex, four frames of eight", confwire::BuildSpeexRecord(10240, 640, fourFrames), 10240, 5120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoConfAudioOut.CloseAll();
        const QString name = QStringLiteral("ann");
        // A record of the announced length makes the slot; the odd one follows it.
        QByteArray full;
        if (c.announced == 10240) {
            hvSpeexEnc fresh;
            fresh.Encode(pcmTone(10240, 500, 6000), full, 10, 32000);
            Hear(name, confwire::BuildSpeexRecord(10240, 640, full));
        } else {
            Hear(name, confwire::BuildPcmRecord(tone));
        }
        const int slot = VideoConfAudioOut.FindSpeaker(name);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(ConferenceSoundOut.SlotHalfBytes(slot), c.announced);
        const QByteArray before = ConferenceSoundOut.TestPlayed(slot);
        Hear(name, c.record);
        EXPECT_EQ(ConferenceSoundOut.SlotHalfBytes(slot), c.announced);
        // The odd record reaches the device after the first one, in the same slot.
        ConferenceSoundOut.Refill(slot);
        const QByteArray played = ConferenceSoundOut.TestPlayed(slot);
        ASSERT_TRUE(played.startsWith(before)) << "the slot was made again: what it played is gone";
        ASSERT_EQ(played.size(), before.size() + c.announced);
        const QByteArray odd = played.mid(before.size());
        EXPECT_NE(tone::Rms(odd.left(c.soundBytes)), 0.0) << "the body's sound plays";
        EXPECT_EQ(odd.mid(c.soundBytes), QByteArray(c.announced - c.soundBytes, '\0')) << "the rest is silence";
    }
}

// A speaker silent for 2 x 150 + 50 ms keeps his slot; one more millisecond and the next
// controller tick drops him, turns his mark off, closes his slot and, as the last, the device.
TEST_F(ConferencePlayback, SilentSpeakerIsDroppedOneMillisecondPastTheLimit)
{
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(pcmTone(10240, 700, 6000)));
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    const int tile = UserListVideo.FindByName(QStringLiteral("ann"));
    ASSERT_GE(slot, 0);
    ASSERT_GE(tile, 0);
    EXPECT_TRUE(UserListVideo.Tiles[size_t(tile)]->audioActive);
    now += 2 * 150 + 50;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), slot);
    EXPECT_TRUE(ConferenceSoundOut.DeviceOpen());
    now += 1;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
    EXPECT_FALSE(UserListVideo.Tiles[size_t(tile)]->audioActive);
    EXPECT_FALSE(ConferenceSoundOut.SlotCreated(slot));
    EXPECT_FALSE(ConferenceSoundOut.DeviceOpen());
}

// While another speaker remains, the device stays open when one is dropped.
TEST_F(ConferencePlayback, DeviceStaysWhileASpeakerRemains)
{
    const QByteArray record = confwire::BuildPcmRecord(pcmTone(10240, 700, 6000));
    Hear(QStringLiteral("ann"), record);
    now += 200;
    Hear(QStringLiteral("ben"), record);
    now += 151;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
    EXPECT_GE(VideoConfAudioOut.FindSpeaker(QStringLiteral("ben")), 0);
    EXPECT_TRUE(ConferenceSoundOut.DeviceOpen());
}

// A tick counter that wrapped makes the speaker count from the wrap, not drop him at once.
TEST_F(ConferencePlayback, WrappedTickCounterDoesNotDropASpeaker)
{
    now = 0xFFFFFFF0u;
    Hear(QStringLiteral("ann"), confwire::BuildPcmRecord(pcmTone(10240, 700, 6000)));
    now = 0x10;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_GE(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), 0);
    now += 351;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    EXPECT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
}

// What a fresh encoder makes of one buffer, as the record the microphone sends.
QByteArray freshRecord(const QByteArray& pcm)
{
    hvSpeexEnc fresh;
    QByteArray frames;
    fresh.Encode(pcm, frames, 10, 32000);
    return confwire::BuildAudio(confwire::BuildSpeexRecord(10240, 640, frames));
}

// A participant who joins gets the own voice as a new stream: the next record is what a fresh
// encoder makes of the buffer, while records before it go on from the stream's state.
TEST_F(ConferenceMicrophone, ANewParticipantStartsANewStream)
{
    JoinConference();
    ConferencePreprocess.Enabled = false;  // the record switched it on
    Use(1, 150);
    const QByteArray pcm = pcmTone(10240, 700, 6000);
    VideoConfWaveIn.StartNewStream();
    Capture(pcm);
    Capture(pcm);
    ASSERT_EQ(SentConference(5).size(), 2u);
    EXPECT_EQ(SentConference(5)[0], freshRecord(pcm));
    EXPECT_NE(SentConference(5)[1], freshRecord(pcm)) << "the stream goes on";
    // Somebody leaving changes nothing; somebody joining, and only someone else, starts anew.
    Conf(4, PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ann")) + ByteToBin(0));
    Conf(4, PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("me")) + ByteToBin(1));
    Capture(pcm);
    EXPECT_NE(SentConference(5)[2], freshRecord(pcm));
    Conf(4, PackStringW8(QStringLiteral("main")) + PackStringW8(QStringLiteral("ben")) + ByteToBin(1));
    Capture(pcm);
    ASSERT_EQ(SentConference(5).size(), 4u);
    EXPECT_EQ(SentConference(5)[3], freshRecord(pcm));
}

// Without a join or a cut the stream goes on: no record after the first is a fresh stream's.
TEST_F(ConferenceMicrophone, StreamGoesOnWithoutAReason)
{
    Use(1, 150);
    const QByteArray pcm = pcmTone(10240, 700, 6000);
    VideoConfWaveIn.StartNewStream();
    for (int i = 0; i < 40; ++i)
        Capture(pcm);
    const std::vector<QByteArray> records = SentConference(5);
    ASSERT_EQ(records.size(), 40u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i] == freshRecord(pcm), i == 0) << i;
}

// A record that the send buffer is about to cut is missed by everybody: the record queued in its
// place begins a new stream.
TEST_F(ConferenceMicrophone, AudioCutFromTheSendBufferBeginsANewStream)
{
    Use(1, 150);
    const QByteArray pcm = pcmTone(10240, 700, 6000);
    client->connectionPart().Connected = false;  // nothing is flushed: every packet waits in the send buffer
    VideoConfWaveIn.StartNewStream();
    for (int i = 0; i < 4; ++i)
        VideoConfWaveIn.SendCapturedBuffer(pcm);
    const std::vector<QByteArray> records = SentConference(5);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], freshRecord(pcm));
    EXPECT_NE(records[1], freshRecord(pcm)) << "one waiting packet is not cut";
    EXPECT_EQ(records[2], freshRecord(pcm)) << "two waiting: the older is cut";
    EXPECT_EQ(records[3], freshRecord(pcm));
}

// A speaker dropped for a silence (a stalled connection) keeps his decoder: his stream went on, and
// what comes after the silence decodes in step with it.
TEST_F(ConferencePlayback, SpeakerBackAfterASilenceKeepsHisDecoder)
{
    hvSpeexEnc enc;
    hvSpeexDec reference;
    QByteArray expected;
    for (int i = 0; i < 6; ++i) {
        QByteArray frames, decoded;
        enc.Encode(pcmTone(10240 * (i + 1), 500, 6000).right(10240), frames, 10, 32000);
        ASSERT_TRUE(reference.Decode(frames, decoded, 640, 10240));
        if (i == 3) {
            // Silence past the limit: the speaker is dropped.
            now += 2 * 150 + 51;
            client->mediaPart().tmVideoConferenceDeviceControllerTimer();
            ASSERT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
        }
        if (i >= 3)
            expected += decoded;
        Hear(QStringLiteral("ann"), confwire::BuildSpeexRecord(10240, 640, frames));
        ConferenceSoundOut.Refill(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")));
    }
    EXPECT_EQ(tone::SoundBlocks(ConferenceSoundOut.TestPlayed(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"))), 10240).join(),
              expected);
}

// Another speaker in a slot gets a decoder that starts with his stream, not the last one's state.
TEST_F(ConferencePlayback, AnotherSpeakerInTheSlotStartsWithAFreshDecoder)
{
    hvSpeexEnc annEnc, benEnc;
    for (int i = 0; i < 3; ++i) {
        QByteArray frames;
        annEnc.Encode(pcmTone(10240 * (i + 1), 500, 6000).right(10240), frames, 10, 32000);
        Hear(QStringLiteral("ann"), confwire::BuildSpeexRecord(10240, 640, frames));
    }
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    now += 2 * 150 + 51;
    client->mediaPart().tmVideoConferenceDeviceControllerTimer();
    hvSpeexDec reference;
    QByteArray expected;
    for (int i = 0; i < 3; ++i) {
        QByteArray frames, decoded;
        benEnc.Encode(pcmTone(10240 * (i + 1), 1300, 6000).right(10240), frames, 10, 32000);
        ASSERT_TRUE(reference.Decode(frames, decoded, 640, 10240));
        expected += decoded;
        Hear(QStringLiteral("ben"), confwire::BuildSpeexRecord(10240, 640, frames));
        ConferenceSoundOut.Refill(slot);
    }
    ASSERT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ben")), slot);
    EXPECT_EQ(tone::SoundBlocks(ConferenceSoundOut.TestPlayed(slot), 10240).join(), expected);
}

// A speaker's decoder is his, not his slot's: dropped for a silence (a stall on this side) while
// another speaker took his slot, he comes back into another one, and his stream, which went on
// meanwhile, decodes in step with it there.
TEST_F(ConferencePlayback, SpeakerBackInAnotherSlotKeepsHisDecoder)
{
    hvSpeexEnc annEnc, benEnc;
    hvSpeexDec reference;
    QByteArray expected;
    int annSlot = -1;
    for (int i = 0; i < 6; ++i) {
        QByteArray frames, decoded;
        annEnc.Encode(pcmTone(10240 * (i + 1), 500, 6000).right(10240), frames, 10, 32000);
        ASSERT_TRUE(reference.Decode(frames, decoded, 640, 10240));
        if (i == 3) {
            // The stall: ann is dropped, and ben, heard first, takes her slot.
            now += 2 * 150 + 51;
            client->mediaPart().tmVideoConferenceDeviceControllerTimer();
            ASSERT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")), -1);
            QByteArray benFrames;
            benEnc.Encode(pcmTone(10240, 1300, 6000), benFrames, 10, 32000);
            Hear(QStringLiteral("ben"), confwire::BuildSpeexRecord(10240, 640, benFrames));
            ASSERT_EQ(VideoConfAudioOut.FindSpeaker(QStringLiteral("ben")), annSlot);
        }
        Hear(QStringLiteral("ann"), confwire::BuildSpeexRecord(10240, 640, frames));
        if (i == 0)
            annSlot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
        if (i >= 3)
            expected += decoded;
        ConferenceSoundOut.Refill(VideoConfAudioOut.FindSpeaker(QStringLiteral("ann")));
    }
    const int slot = VideoConfAudioOut.FindSpeaker(QStringLiteral("ann"));
    ASSERT_GE(slot, 0);
    EXPECT_NE(slot, annSlot);
    EXPECT_EQ(tone::SoundBlocks(ConferenceSoundOut.TestPlayed(slot), 10240).join(), expected);
}

// With every decoder taken, a new speaker gets the one left longest by somebody who holds no slot,
// never one of a speaker who holds a slot, however long ago that one decoded.
TEST_F(ConferencePlayback, NewSpeakerTakesTheDecoderOfSomebodyWithoutASlot)
{
    hvSpeexEnc enc;
    QByteArray frames;
    enc.Encode(pcmTone(10240, 500, 6000), frames, 10, 32000);
    const QByteArray speex = confwire::BuildSpeexRecord(10240, 640, frames);
    const QByteArray raw = confwire::BuildPcmRecord(pcmTone(10240, 700, 6000));
    const struct {
        int keeper;       // the speaker who goes on (with raw sound) and keeps his slot
        int firstTaken;   // whose decoder the next new speaker gets
        int secondTaken;  // and the one after him
    } cases[] = {{0, 1, 2}, {1, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keeper);
        VideoConfAudioOut.CloseAll();
        const auto name = [](int i) { return QStringLiteral("d%1").arg(i); };
        // Speakers d0..d31 each take a decoder, one millisecond apart; all but the keeper fall
        // silent and are dropped.
        for (int i = 0; i < hvSpeexDecoders::kTalkerCount; ++i) {
            Hear(name(i), speex);
            now += 1;
        }
        for (int step = 0; step < 4; ++step) {
            now += 100;
            Hear(name(c.keeper), raw);
            client->mediaPart().tmVideoConferenceDeviceControllerTimer();
        }
        ASSERT_GE(VideoConfAudioOut.FindSpeaker(name(c.keeper)), 0);
        ASSERT_EQ(VideoConfAudioOut.FindSpeaker(name(c.firstTaken)), -1);
        const int keeper = VideoConfAudioOut.DecoderOf(name(c.keeper));
        const int first = VideoConfAudioOut.DecoderOf(name(c.firstTaken));
        const int second = VideoConfAudioOut.DecoderOf(name(c.secondTaken));
        ASSERT_GE(keeper, 0);
        ASSERT_GE(first, 0);
        Hear(QStringLiteral("new"), speex);
        EXPECT_EQ(VideoConfAudioOut.DecoderOf(QStringLiteral("new")), first);
        EXPECT_EQ(VideoConfAudioOut.DecoderOf(name(c.keeper)), keeper) << "a speaker with a slot keeps his decoder";
        EXPECT_EQ(VideoConfAudioOut.DecoderOf(name(c.firstTaken)), -1);
        Hear(QStringLiteral("newer"), speex);
        EXPECT_EQ(VideoConfAudioOut.DecoderOf(QStringLiteral("newer")), second);
    }
}
