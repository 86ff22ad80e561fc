// Voice in a call over real loopback datagrams with the test sound devices: the tone the client
// records reaches the peer as Speex voice with the peer's key; the peer's voice is played in the
// call's slot; datagrams from anywhere but the peer's address and port are dropped; a call that
// turned to the relay sends its voice inside packet 214; a call without sound devices still
// signals and says so.
#include "tests/media/CallFixture.h"

#include <QProgressBar>
#include <cmath>

#include <poll.h>
#include <sys/socket.h>

#include "client/media/SpeexCodec.h"
#include "tests/support/ToneAnalysis.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using VoiceTest = CallFixture;

// A Speex voice datagram of one capture buffer of a tone, for the receiver's key.
QByteArray speexTone(const QByteArray& key, double frequency, int amplitude)
{
    const QByteArray pcm = tone::Make(frequency, amplitude, 32000, 5120);
    hvSpeexEnc encoder;
    QByteArray frames;
    encoder.Encode(pcm, frames, 10, 32000);
    return callmedia::BuildSpeexVoice(key, 32000, 16, int(pcm.size()), encoder.FrameSize(), frames);
}

// Decodes the voice datagrams a peer got, in order, with a decoder of his own that starts with
// the first of them, as a peer's client does, and checks every chunk but the first (the decoder
// starts from silence) for the tone. A decoder that joined the stream after the sender's encoder
// had begun is out of step with it: a steady tone then comes out too soft, then ever louder.
// Where the sender began a new stream while this decoder went on (newStreamAt), the first Speex
// frame of that chunk is a short step and is left out.
void expectToneHeardFromTheFirstDatagram(const QList<QByteArray>& datagrams, double frequency, int amplitude,
                                         qsizetype newStreamAt = -1)
{
    hvSpeexDec decoder;
    const double rms = amplitude / std::sqrt(2.0);
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "chunk " << i);
        const callmedia::Datagram m = callmedia::Parse(datagrams[i]);
        ASSERT_TRUE(m.valid);
        ASSERT_EQ(m.kind, callmedia::kKindSpeex);
        QByteArray pcm;
        ASSERT_TRUE(decoder.Decode(m.body, pcm, m.frameSize, m.pcmBytes));
        if (i == 0)
            continue;
        if (i == newStreamAt)
            pcm = pcm.mid(2 * kSpeexUwbFrameSize);
        EXPECT_NEAR(tone::Frequency(pcm, 32000), frequency, 15.0);
        EXPECT_NEAR(tone::Rms(pcm), rms, rms * 0.25);
    }
}

// Lets the client's microphone fill and encode at least two buffers, which nobody hears yet.
void letTheMicrophoneRunUnheard()
{
    const int oneBuffer = int(speexTone("XXXX", 1000.0, 8000).size());
    CallWaveIn.BytesProduced = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallWaveIn.BytesProduced >= 2 * oneBuffer; }, 5000));
}

}  // namespace

TEST_F(VoiceTest, TheRecordedToneReachesThePeerAsSpeexVoiceAndThePeersVoiceIsPlayed)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);  // the level must arrive as recorded
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    ASSERT_TRUE(CallWaveIn.IsOpen());
    EXPECT_EQ(CallWaveIn.BufferBytes, 10240) << "150 ms at 32000 Hz rounds up to eight Speex frames";

    // What the client records, decoded at the peer.
    QList<QByteArray> got;
    ASSERT_TRUE(testpeer::PumpUntil([&] { got += RemoteDatagrams(); return got.size() >= 3; }, 5000));
    hvSpeexDec decoder;
    QByteArray heard;
    for (const QByteArray& d : got) {
        const callmedia::Datagram m = callmedia::Parse(d);
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(m.key, QByteArray("KBEN"));
        EXPECT_EQ(m.kind, callmedia::kKindSpeex);
        EXPECT_EQ(m.sampleRate, 32000);
        EXPECT_EQ(m.pcmBytes, 10240);
        QByteArray pcm;
        ASSERT_TRUE(decoder.Decode(m.body, pcm, m.frameSize, m.pcmBytes));
        heard += pcm;
    }
    const QByteArray steady = heard.mid(heard.size() / 3);
    EXPECT_NEAR(tone::Frequency(steady, 32000), 1000.0, 15.0);
    EXPECT_NEAR(tone::Rms(steady), 8000 / std::sqrt(2.0), 8000 / std::sqrt(2.0) * 0.25);
    EXPECT_GT(video->cgSoundLevel->value(), 20) << "the call window meters the microphone";

    // The peer's voice, sent to the client's port with the client's key, is played in slot 0.
    const QByteArray ownKey = CallPeers[0].ownKey;
    remote.writeDatagram(speexTone(ownKey, 600.0, 6000), QHostAddress::LocalHost, ClientPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !tone::SoundBlocks(CallSoundOut.TestPlayed(0), 10240).isEmpty(); }, 5000));
    // The one chunk is played as one whole half; the decoder's first frame starts from silence.
    const QByteArray played = tone::SoundBlocks(CallSoundOut.TestPlayed(0), 10240).first().mid(2560);
    EXPECT_NEAR(tone::Frequency(played, 32000), 600.0, 15.0);
    EXPECT_NEAR(tone::Rms(played), 6000 / std::sqrt(2.0), 6000 / std::sqrt(2.0) * 0.25);
    EXPECT_GT(CallPeers[0].audioBytesReceived, 0);
    EXPECT_EQ(CallPeers[0].audioInfo, QStringLiteral("160ms"));
}

TEST_F(VoiceTest, AChunkDroppedWhileBothHalvesWaitStillPassesThroughTheDecoder)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    const QByteArray ownKey = CallPeers[0].ownKey;
    // Five chunks of one stream from one encoder, and what a decoder that takes every one of
    // them makes of each.
    hvSpeexEnc encoder;
    hvSpeexDec reference;
    QList<QByteArray> datagrams, decoded;
    for (int i = 0; i < 5; ++i) {
        const QByteArray pcm = tone::Make(600.0, 6000, 32000, 5120 * (i + 1)).right(10240);
        QByteArray frames;
        encoder.Encode(pcm, frames, 10, 32000);
        datagrams << callmedia::BuildSpeexVoice(ownKey, 32000, 16, int(pcm.size()), encoder.FrameSize(), frames);
        const callmedia::Datagram m = callmedia::Parse(datagrams.last());
        QByteArray out;
        ASSERT_TRUE(reference.Decode(m.body, out, m.frameSize, m.pcmBytes));
        decoded << out;
    }
    // The first four at once: the first is played, the next two wait in the halves, the fourth
    // finds both waiting and is dropped.
    for (int i = 0; i < 4; ++i)
        remote.writeDatagram(datagrams[i], QHostAddress::LocalHost, ClientPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[0].audioBytesReceived >= 4 * (datagrams[0].size() - 6); }, 5000));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallSoundOut.TestPlayed(0).size() >= 3 * 10240; }, 5000));
    remote.writeDatagram(datagrams[4], QHostAddress::LocalHost, ClientPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallSoundOut.TestPlayed(0).contains(decoded[4]); }, 3000))
        << "the fifth chunk comes out as from a decoder that saw the fourth";
    EXPECT_FALSE(CallSoundOut.TestPlayed(0).contains(decoded[3])) << "the fourth was dropped";
}

// A datagram belongs to the call by the peer's address and the key he was given; the port it
// comes from is not looked at (between two networks it is seldom the one the peer bound, or the
// one the server was told).
TEST_F(VoiceTest, DatagramsFromAnotherAddressOrWithAnotherKeyAreDroppedWhateverThePort)
{
    QUdpSocket otherPort, otherHost;
    ASSERT_TRUE(otherPort.bind(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(otherHost.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    struct Case {
        const char* name;
        QByteArray announced;  // the address the server gave for ben
        QUdpSocket* from;
        bool ownKey;
        bool heard;
    };
    const Case cases[] = {
        {"from the announced port", RemoteAddress(), &remote, true, true},
        {"from another port", RemoteAddress(), &otherPort, true, true},
        {"announced without a port, from any port", Address(0), &otherPort, true, true},
        {"a port that is no peer's own, from the announced one", Address(9), &remote, true, true},
        {"from another address", RemoteAddress(), &otherHost, true, false},
        {"with another key", RemoteAddress(), &remote, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ChatUsers.Clear();
        Online(QStringLiteral("ben"));
        CallSignal(0, QStringLiteral("ben"), "KBEN", k.announced);
        const int slot = video->FindCallPeerByName(QStringLiteral("ben"));
        ASSERT_GE(slot, 0);
        video->AcceptCallClick(slot);
        const QByteArray key = k.ownKey ? CallPeers[size_t(slot)].ownKey : QByteArray("XXXX");
        // Twice from the same place: a second datagram is taken as the first was.
        for (int i = 0; i < 2; ++i)
            k.from->writeDatagram(speexTone(key, 600.0, 6000), QHostAddress::LocalHost, ClientPort());
        const int oneDatagram = int(speexTone(key, 600.0, 6000).size()) - 6;
        if (k.heard) {
            EXPECT_TRUE(testpeer::PumpUntil([&] { return CallPeers[size_t(slot)].audioBytesReceived == 2 * oneDatagram; }))
                << "heard " << CallPeers[size_t(slot)].audioBytesReceived;
        } else {
            testpeer::PumpFor(100);
            EXPECT_EQ(CallPeers[size_t(slot)].audioBytesReceived, 0);
        }
        CallPeers[size_t(slot)].window->close();
        video->close();
        testpeer::PumpFor(20);
        RemoteDatagrams();
    }
}

// Two peers who talk at once are each decoded by a decoder of their own: each one's voice comes
// out of his slot as a decoder that heard only him makes it, not as a mix of both streams
// through one decoder (which makes of two quiet tones a noise near full scale).
TEST_F(VoiceTest, TwoPeersTalkingAtOnceAreEachDecodedOnTheirOwn)
{
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cid"));
    QUdpSocket cid;
    ASSERT_TRUE(cid.bind(QHostAddress::LocalHost, 0));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    CallSignal(0, QStringLiteral("cid"), "KCID", Address(cid.localPort()));
    const int ben = video->FindCallPeerByName(QStringLiteral("ben"));
    const int cidSlot = video->FindCallPeerByName(QStringLiteral("cid"));
    ASSERT_GE(ben, 0);
    ASSERT_GE(cidSlot, 0);
    video->AcceptCallClick(ben);
    video->AcceptCallClick(cidSlot);

    // Each talker's stream from an encoder of his own, and what a decoder of his own makes of it.
    struct Talker {
        int slot;
        QUdpSocket* socket;
        double frequency;
        int amplitude;
        hvSpeexEnc encoder;
        hvSpeexDec reference;
        QByteArray expected;
    };
    Talker talkers[2] = {{ben, &remote, 600.0, 5660, {}, {}, {}}, {cidSlot, &cid, 900.0, 4000, {}, {}, {}}};
    constexpr int kChunks = 6;
    for (int i = 0; i < kChunks; ++i) {
        for (Talker& t : talkers) {
            const QByteArray pcm = tone::Make(t.frequency, t.amplitude, 32000, 5120 * (i + 1)).right(10240);
            QByteArray frames;
            t.encoder.Encode(pcm, frames, 10, 32000);
            const QByteArray dg = callmedia::BuildSpeexVoice(CallPeers[size_t(t.slot)].ownKey, 32000, 16, int(pcm.size()),
                                                             t.encoder.FrameSize(), frames);
            QByteArray out;
            const callmedia::Datagram m = callmedia::Parse(dg);
            ASSERT_TRUE(t.reference.Decode(m.body, out, m.frameSize, m.pcmBytes));
            t.expected += out;
            t.socket->writeDatagram(dg, QHostAddress::LocalHost, ClientPort());
        }
        // Both chunks of this round arrive before either talker's next one, and each is played
        // before the next round: none waits long enough to be dropped.
        const int want = int(callmedia::BuildSpeexVoice("XXXX", 32000, 16, 10240, 640, {}).size());
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            return CallPeers[size_t(ben)].audioBytesReceived >= (i + 1) * (want - 6)
                   && CallPeers[size_t(cidSlot)].audioBytesReceived >= (i + 1) * (want - 6);
        }, 5000));
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            return tone::SoundBlocks(CallSoundOut.TestPlayed(ben), 10240).size() >= i + 1
                   && tone::SoundBlocks(CallSoundOut.TestPlayed(cidSlot), 10240).size() >= i + 1;
        }, 5000));
    }
    for (const Talker& t : talkers) {
        SCOPED_TRACE(t.frequency);
        const QList<QByteArray> played = tone::SoundBlocks(CallSoundOut.TestPlayed(t.slot), 10240);
        ASSERT_GE(played.size(), kChunks);
        // Every chunk comes out exactly as a decoder that heard only this talker made it.
        for (int i = 0; i < kChunks; ++i)
            EXPECT_EQ(played[i], t.expected.mid(i * 10240, 10240)) << "chunk " << i;
        const QByteArray steady = played[kChunks - 1];
        EXPECT_NEAR(tone::Frequency(steady, 32000), t.frequency, 15.0);
        EXPECT_NEAR(tone::Rms(steady), t.amplitude / std::sqrt(2.0), t.amplitude / std::sqrt(2.0) * 0.25);
    }
}

// One notification of the media socket takes every datagram that waits in it, and the socket
// asks the system for a receive buffer larger than the default, room for a burst of video.
TEST_F(VoiceTest, OneNotificationTakesEveryWaitingDatagramAndTheBufferIsLarge)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    const QByteArray ownKey = CallPeers[0].ownKey;

    int given = 0;
    socklen_t length = sizeof given;
    ASSERT_EQ(::getsockopt(hvSocketDescriptor(c.connectionPart().UdpSocket), SOL_SOCKET, SO_RCVBUF, &given, &length), 0);
    QUdpSocket plain;
    ASSERT_TRUE(plain.bind(QHostAddress::LocalHost, 0));
    int standard = 0;
    ASSERT_EQ(::getsockopt(int(plain.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &standard, &length), 0);
    EXPECT_GT(given, standard) << "the media socket kept the system's default receive buffer";

    // Twenty two-piece frames' worth of small video pieces wait before the program looks.
    constexpr int kWaiting = 40;
    for (int i = 0; i < kWaiting; ++i)
        remote.writeDatagram(callmedia::BuildVideo(ownKey, i % 2 ? callmedia::kLastPiece : 0, i / 2, i % 2 ? 100 : 0,
                                                   QByteArray(100, 'j')),
                             QHostAddress::LocalHost, ClientPort());
    // What the socket holds is there to be read (loopback delivers at once; the wait is a guard).
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        pollfd p{hvSocketDescriptor(c.connectionPart().UdpSocket), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }, 2000));
    TMessage m{ConnectionPart::WM_MEDIA_SOCKET, WPARAM(c.connectionPart().UdpSocket), LPARAM(WSAMakeSelectReply(FD_READ, 0)), 0};
    c.connectionPart().WMUdpSocket(m);
    EXPECT_EQ(CallPeers[0].framesReceived, kWaiting / 2);
    EXPECT_EQ(CallPeers[0].videoBytesReceived, kWaiting * (1 + 4 + 4 + 100));
}

TEST_F(VoiceTest, MediaForARingingCallAreDropped)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    remote.writeDatagram(speexTone(CallPeers[0].ownKey, 600.0, 6000), QHostAddress::LocalHost, ClientPort());
    testpeer::PumpFor(100);
    EXPECT_EQ(CallPeers[0].audioBytesReceived, 0);
}

TEST_F(VoiceTest, RelayedVoiceIsTakenForTheSenderAndTheClientsVoiceGoesThroughTheServerOnceRelayed)
{
    sServerOptions.VideoRelayMode = 1;
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    c.mediaLines().PrepareCallWindow();
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    // The direct path is dead: the answer names a port nobody listens on.
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(9));
    rig.Advance(3501);
    video->tmTurnToTransmittionOverServerTimer();
    ASSERT_TRUE(CallPeers[0].relay);
    sent.clear();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !SentWith(214, 10).empty(); }, 5000));
    const QByteArray relay = SentWith(214, 10)[0];
    hvDataGet d;
    d.SetData(relay);
    d.ReadByte();
    const QByteArray listBytes = d.ReadStringA16();
    hvDataGet list;
    list.SetData(listBytes);
    EXPECT_EQ(list.ReadByte(), 1);
    EXPECT_EQ(list.ReadStringW8(), QStringLiteral("ben"));
    EXPECT_EQ(list.ReadStringA8(), QByteArray("KBEN"));
    const callmedia::Datagram m = callmedia::Parse(d.GetRest());
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.kind, callmedia::kKindSpeex);

    // The server's relayed voice from ben, with the client's own key in it, is played.
    QByteArray relayed;
    AppendByte(relayed, 10);
    AppendStringW8(relayed, QStringLiteral("ben"));
    AppendStringA8(relayed, QByteArray("\x7F\x00\x00\x01", 4));
    relayed += speexTone("MINE", 600.0, 6000);
    Dispatch(74, relayed);
    EXPECT_GT(CallPeers[0].audioBytesReceived, 0);
    // One with another key, or from another address, is not.
    const int before = CallPeers[0].audioBytesReceived;
    QByteArray wrongKey = relayed;
    wrongKey.replace(relayed.size() - speexTone("MINE", 600.0, 6000).size() + 1, 4, "XXXX");
    Dispatch(74, wrongKey);
    QByteArray otherIp;
    AppendByte(otherIp, 10);
    AppendStringW8(otherIp, QStringLiteral("ben"));
    AppendStringA8(otherIp, QByteArray("\x0A\x00\x00\x01", 4));
    otherIp += speexTone("MINE", 600.0, 6000);
    Dispatch(74, otherIp);
    EXPECT_EQ(CallPeers[0].audioBytesReceived, before);
}

TEST_F(VoiceTest, ACallWithoutSoundDevicesStillSignalsAndTellsTheUser)
{
    CallWaveIn.Backend = AudioBackend::TestNoDevice;
    CallSoundOut.SetBackend(AudioBackend::TestNoDevice);
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    EXPECT_EQ(SentWith(214, 1).size(), 1u) << "the answer goes out without sound";
    EXPECT_FALSE(CallWaveIn.IsOpen());
    EXPECT_TRUE(rig.HasLine(QStringLiteral("Voice"), 40));
    const QList<ConnectionLineInfo> lines = rig.Lines();
    int told = 0;
    for (const ConnectionLineInfo& l : lines)
        if (l.section == QStringLiteral("Voice") && l.index == 40) {
            ++told;
            EXPECT_TRUE(l.text.contains(QStringLiteral("ben")));
            EXPECT_EQ(l.style, QStringLiteral("error"));
        }
    EXPECT_EQ(told, 1);
    // Voice that arrives cannot be played; the user was told once, and the call goes on.
    remote.writeDatagram(speexTone(CallPeers[0].ownKey, 600.0, 6000), QHostAddress::LocalHost, ClientPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[0].audioBytesReceived > 0; }));
    EXPECT_EQ(rig.CountLines(QStringLiteral("Voice"), 40), 1);
    EXPECT_TRUE(CallPeers[0].inUse);
    CallPeers[0].window->close();
    EXPECT_EQ(SentWith(214, 2).size(), 1u);
}

TEST_F(VoiceTest, ThePeersVersionAndTheCompressionSettingChooseRawOrSpeexVoice)
{
    // {peer's client version, Compression setting, kind of the voice datagrams}; a setting
    // outside 0..3 is read as 1.
    struct Case {
        int version;
        int compression;
        char kind;
    };
    const Case cases[] = {
        {510, 1, callmedia::kKindPcm},   {511, 1, callmedia::kKindSpeex}, {595, 0, callmedia::kKindPcm},
        {595, 3, callmedia::kKindSpeex}, {595, 4, callmedia::kKindSpeex}, {595, -1, callmedia::kKindSpeex},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "version " << k.version << ", compression " << k.compression);
        ChatUsers.Clear();
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Compression, k.compression);
        Online(QStringLiteral("ben"), k.version);
        CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
        video->AcceptCallClick(0);
        ASSERT_TRUE(CallWaveIn.IsOpen());
        QList<QByteArray> got;
        ASSERT_TRUE(testpeer::PumpUntil([&] { got += RemoteDatagrams(); return !got.isEmpty(); }, 5000));
        const callmedia::Datagram m = callmedia::Parse(got.first());
        ASSERT_TRUE(m.valid);
        EXPECT_EQ(m.kind, k.kind);
        if (k.kind == callmedia::kKindPcm) {
            EXPECT_EQ(m.durationMs, 160) << "one buffer of 10240 bytes";
        }
        // Quality 1 (compression 3) makes far smaller frames than quality 10.
        if (k.compression == 3) {
            EXPECT_LT(m.body.size(), 500);
        }
        if (k.compression == 4) {
            EXPECT_GT(m.body.size(), 700);
        }
        CallPeers[0].window->close();
        video->close();
        testpeer::PumpFor(20);
        RemoteDatagrams();
    }
}

TEST_F(VoiceTest, APeerWhoAnswersWhileTheMicrophoneRunsHearsAStreamThatBeginsWithHisFirstDatagram)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    c.mediaLines().PrepareCallWindow();
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    ASSERT_TRUE(CallWaveIn.IsOpen()) << "the microphone records while the call rings";
    letTheMicrophoneRunUnheard();
    EXPECT_TRUE(RemoteDatagrams().isEmpty()) << "nothing goes out before the answer";

    CallSignal(1, QStringLiteral("ben"), "KBEN", RemoteAddress());
    QList<QByteArray> got;
    ASSERT_TRUE(testpeer::PumpUntil([&] { got += RemoteDatagrams(); return got.size() >= 5; }, 5000));
    expectToneHeardFromTheFirstDatagram(got.mid(0, 5), 1000.0, 8000);
}

TEST_F(VoiceTest, APeerReachedOnlyThroughTheRelayHearsAStreamThatBeginsWithTheFirstRelayedDatagram)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
    sServerOptions.VideoRelayMode = 1;
    Online(QStringLiteral("ben"));
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    c.mediaLines().PrepareCallWindow();
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    // The answer names a port nobody listens on: what goes straight to it is lost.
    CallSignal(1, QStringLiteral("ben"), "KBEN", Address(9));
    letTheMicrophoneRunUnheard();
    ASSERT_FALSE(CallPeers[0].relay);
    rig.Advance(3501);
    video->tmTurnToTransmittionOverServerTimer();
    ASSERT_TRUE(CallPeers[0].relay);

    sent.clear();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return SentWith(214, 10).size() >= 5; }, 5000));
    QList<QByteArray> relayed;
    for (const QByteArray& request : SentWith(214, 10)) {
        hvDataGet d;
        d.SetData(request);
        d.ReadByte();
        d.ReadStringA16();
        relayed.append(d.GetRest());
    }
    expectToneHeardFromTheFirstDatagram(relayed.mid(0, 5), 1000.0, 8000);
}

TEST_F(VoiceTest, ACallerWhoCallsAgainHearsAStreamThatBeginsWithTheFirstDatagramAfterHisNewRequest)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    QList<QByteArray> before;
    ASSERT_TRUE(testpeer::PumpUntil([&] { before += RemoteDatagrams(); return before.size() >= 2; }, 5000));

    // Ben's client started again and calls once more from the same address with a new key: his
    // decoder is new, and so must be the stream he gets.
    CallSignal(0, QStringLiteral("ben"), "BEN2", RemoteAddress());
    QList<QByteArray> after;
    ASSERT_TRUE(testpeer::PumpUntil([&] { after += RemoteDatagrams(); return after.size() >= 5; }, 5000));
    for (const QByteArray& d : after)
        ASSERT_EQ(callmedia::Parse(d).key, QByteArray("BEN2"));
    expectToneHeardFromTheFirstDatagram(after.mid(0, 5), 1000.0, 8000);
}

TEST_F(VoiceTest, APeerWhoListensKeepsTheLevelWhenAnotherPeerBeginsToListen)
{
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
    Online(QStringLiteral("ben"));
    Online(QStringLiteral("cid"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    QList<QByteArray> heardByBen;
    ASSERT_TRUE(testpeer::PumpUntil([&] { heardByBen += RemoteDatagrams(); return heardByBen.size() >= 2; }, 5000));

    // Cid calls as well and is answered: the voice begins a new stream for him, which ben's
    // decoder, going on from the old one, follows after its first frame.
    QUdpSocket cid;
    ASSERT_TRUE(cid.bind(QHostAddress::LocalHost, 0));
    CallSignal(0, QStringLiteral("cid"), "KCID", Address(cid.localPort()));
    const int cidSlot = video->FindCallPeerByName(QStringLiteral("cid"));
    ASSERT_GT(cidSlot, 0);
    const qsizetype newStreamAt = heardByBen.size();
    video->AcceptCallClick(cidSlot);
    QList<QByteArray> heardByCid;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        heardByBen += RemoteDatagrams();
        while (cid.hasPendingDatagrams()) {
            QByteArray d(int(cid.pendingDatagramSize()), '\0');
            cid.readDatagram(d.data(), d.size());
            heardByCid.append(d);
        }
        return heardByCid.size() >= 4;
    }, 5000));
    ASSERT_GT(heardByBen.size(), newStreamAt + 1);
    expectToneHeardFromTheFirstDatagram(heardByBen, 1000.0, 8000, newStreamAt);
    expectToneHeardFromTheFirstDatagram(heardByCid.mid(0, 4), 1000.0, 8000);
}

// A flood does not keep the program in the media socket: one notification takes at most 4096
// datagrams, and the rest waits for the next one.
TEST_F(VoiceTest, OneNotificationTakesAtMost4096Datagrams)
{
    Online(QStringLiteral("ben"));
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    video->AcceptCallClick(0);
    const QByteArray piece = callmedia::BuildVideo(CallPeers[0].ownKey, 0, 1, 0, {});
    const int pieceBytes = int(piece.size()) - 6;
    constexpr int kWaiting = 4097;
    for (int i = 0; i < kWaiting; ++i)
        remote.writeDatagram(piece, QHostAddress::LocalHost, ClientPort());
    TMessage m{ConnectionPart::WM_MEDIA_SOCKET, WPARAM(c.connectionPart().UdpSocket), LPARAM(WSAMakeSelectReply(FD_READ, 0)), 0};
    c.connectionPart().WMUdpSocket(m);
    const int first = CallPeers[0].videoBytesReceived / pieceBytes;
    if (first < 4096)
        GTEST_SKIP() << "the system keeps only " << first << " small datagrams for the socket";
    EXPECT_EQ(first, 4096);
    c.connectionPart().WMUdpSocket(m);
    EXPECT_EQ(CallPeers[0].videoBytesReceived / pieceBytes, kWaiting) << "the rest waits for the next notification";
}
