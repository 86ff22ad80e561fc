// A voice call through the test server between a whole client (the main form in this process,
// with the test sound devices) and a second user whose side is played by the test with its own
// connection, UDP socket, Speex codec and test speakers: the client calls, the other side
// answers, the tone the client records is played at the other side and the other side's tone at
// the client, and the other side hangs up. The same with the direct path blocked, where the
// server's relay carries the voice once 3.5 s passed without media; and a refused call.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>
#include <cmath>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/SpeexCodec.h"
#include "client/media/TfVideo.h"
#include "client/media/hvWaveIn.h"
#include "platform/DirectSoundOut.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerCalls.h"
#include "tests/support/ToneAnalysis.h"
#include "tests/support/WireClient.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/parts/MediaLines.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

QByteArray udpAddress(quint16 port)
{
    QByteArray a("\x7F\x00\x00\x01", 4);
    a.append(char(port & 0xFF));
    a.append(char(port >> 8));
    return a;
}

// The other user: a connection of his own that logs in with his UDP address, and his sound.
struct OtherSide {
    WireClient wire;
    QUdpSocket udp;
    hvSpeexDec decoder;
    hvDirectSoundOut speakers{AudioBackend::Test};

    bool Login(const TestServer& server, const QString& name, int clientFlags)
    {
        if (!udp.bind(QHostAddress::LocalHost, 0) || !wire.Connect(server))
            return false;
        QByteArray hello;
        AppendWord(hello, 595);
        AppendByte(hello, 0);
        AppendByte(hello, 0);
        AppendStringA16(hello, QByteArray());
        wire.Send(244, hello);
        if (!wire.Take(8) || !wire.Take(9))
            return false;
        QByteArray login;
        AppendWord(login, 0);
        AppendByte(login, 0x01);
        AppendStringA8(login, QByteArray(16, '\x22'));
        AppendStringW8(login, name);
        AppendByte(login, clientFlags);
        AppendStringW8(login, QStringLiteral("5.95"));
        login += udpAddress(udp.localPort());
        AppendStringA8(login, QByteArray());
        AppendStringW8(login, QString());
        AppendStringW8(login, QString());
        wire.Send(224, login);
        return wire.Take(26) && wire.Take(33);
    }

    // Plays one voice datagram meant for this side; false when it is not voice for his key.
    bool Play(const QByteArray& datagram, const QByteArray& ownKey)
    {
        const callmedia::Datagram m = callmedia::Parse(datagram);
        if (!m.valid || m.key != ownKey || m.kind != callmedia::kKindSpeex)
            return false;
        QByteArray pcm;
        if (!decoder.Decode(m.body, pcm, m.frameSize, m.pcmBytes))
            return false;
        speakers.QueueChunk(0, pcm, m.sampleRate, m.bits, 0);
        return true;
    }

    QList<QByteArray> Datagrams()
    {
        QList<QByteArray> got;
        while (udp.hasPendingDatagrams()) {
            QByteArray d(int(udp.pendingDatagramSize()), '\0');
            udp.readDatagram(d.data(), d.size());
            got.append(d);
        }
        return got;
    }
};

QByteArray speexTone(const QByteArray& key, double frequency, int amplitude)
{
    const QByteArray pcm = tone::Make(frequency, amplitude, 32000, 5120);
    hvSpeexEnc encoder;
    QByteArray frames;
    encoder.Encode(pcm, frames, 10, 32000);
    return callmedia::BuildSpeexVoice(key, 32000, 16, int(pcm.size()), encoder.FrameSize(), frames);
}

// What the speakers played holds the tone at its frequency and level: every 160 ms half that
// carried sound, but the first (the decoder starts from silence), with silence between halves
// where a chunk came late left out.
void expectTone(const QByteArray& played, double frequency, int amplitude)
{
    const QList<QByteArray> blocks = tone::SoundBlocks(played, 10240);
    ASSERT_GE(blocks.size(), 2);
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(tone::Frequency(blocks[i], 32000), frequency, 15.0);
        EXPECT_NEAR(tone::Rms(blocks[i]), amplitude / std::sqrt(2.0), amplitude / std::sqrt(2.0) * 0.25);
    }
}

class CallsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        CallSoundOut.SetBackend(AudioBackend::Test);
        CallWaveIn.Backend = AudioBackend::Test;
        CallWaveIn.TestToneFrequency = 1000.0;
        CallWaveIn.TestToneAmplitude = 8000;
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AudioPreprocessEnabled, false);
        video = new TfVideo(hvLinks::OfMainForm());
        fVideo = video;
        c.connectionPart().ConnSettings.Server_address = server.Address();
        c.connectionPart().ConnSettings.Client_UDP_port = freeUdpPort();
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.append({command, payload}); };
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
        ASSERT_TRUE(ben.Login(server, QStringLiteral("ben"), c.foundationPart().OwnUserFlags));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return ChatUsers.FindByName(QStringLiteral("ben")) >= 0; }));
    }

    void TearDown() override
    {
        delete video;
        fVideo = nullptr;
        CallWaveIn.Close();
        CallSoundOut.SetBackend(DefaultAudioBackend());
        ChatUsers.Clear();
        fChatClient = formBefore;
    }

    // The client calls ben from the user menu; ben reads the request: the client's key and
    // UDP address.
    void CallBen(QByteArray& clientKey, QByteArray& clientAddress)
    {
        c.contactsPart().QueueUserListCommand(4, U24ToBin(1) + PackStringW8(QStringLiteral("ben")) + PackStringA8(QByteArray()));
        c.contactsPart().tULExecTimer();
        QByteArray body;
        ASSERT_TRUE(ben.wire.Take(74, &body));
        hvDataGet d;
        d.SetData(body);
        ASSERT_EQ(d.ReadByte(), 0);
        ASSERT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
        clientKey = d.ReadStringA8();
        clientAddress = d.ReadStringA8();
        ASSERT_EQ(clientKey.size(), 4);
    }

    int HangUpsSent() const
    {
        int n = 0;
        for (const auto& p : sent)
            if (p.first == 214 && !p.second.isEmpty() && p.second[0] == 2)
                ++n;
        return n;
    }

    TestServer server;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfVideo* video = nullptr;
    OtherSide ben;
    QList<QPair<int, QByteArray>> sent;
};

}  // namespace

TEST_F(CallsEndToEnd, TheCalleeAnswersBothHearTheOthersToneAndTheCalleeHangsUp)
{
    QByteArray annKey, annAddress;
    CallBen(annKey, annAddress);
    EXPECT_EQ(annAddress, udpAddress(quint16(c.connectionPart().ConnSettings.Client_UDP_port)));
    ben.wire.Send(214, ByteToBin(1) + PackStringW8(QStringLiteral("ann")) + PackStringA8("KBEN"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[0].peerKey == "KBEN"; }));

    // The tone recorded at the client is played by ben's speakers.
    int voice = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        for (const QByteArray& d : ben.Datagrams())
            voice += ben.Play(d, "KBEN") ? 1 : 0;
        return voice >= 4;
    }, 5000));
    expectTone(ben.speakers.TestPlayed(0), 1000.0, 8000);

    // Ben's tone, sent straight to the client's address with the client's key, is played there.
    for (int i = 0; i < 2; ++i)
        ben.udp.writeDatagram(speexTone(annKey, 600.0, 6000), QHostAddress::LocalHost, quint16(c.connectionPart().ConnSettings.Client_UDP_port));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return tone::SoundBlocks(CallSoundOut.TestPlayed(0), 10240).size() >= 2; }, 5000));
    expectTone(CallSoundOut.TestPlayed(0), 600.0, 6000);
    EXPECT_FALSE(CallPeers[0].relay);

    ben.wire.Send(214, ByteToBin(2) + PackStringW8(QStringLiteral("ann")));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.mediaLines().CallActive(); }));
    EXPECT_EQ(c.connectionPart().UdpSocket, 0u);
    EXPECT_EQ(HangUpsSent(), 0) << "a call the peer ended is not hung up again";
}

TEST_F(CallsEndToEnd, WithTheDirectPathBlockedTheRelayCarriesTheVoiceAfter3500ms)
{
    CallOptions(server).DirectPathBlocked = true;
    sServerOptions.VideoRelayMode = 1;
    QByteArray annKey, annAddress;
    CallBen(annKey, annAddress);
    ben.wire.Send(214, ByteToBin(1) + PackStringW8(QStringLiteral("ann")) + PackStringA8("KBEN"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[0].peerKey == "KBEN"; }));
    testpeer::PumpFor(400);
    EXPECT_FALSE(CallPeers[0].relay) << "direct first";
    EXPECT_EQ(ben.wire.Count(74), 0) << "nothing relayed yet";
    rig.Advance(3501);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return CallPeers[0].relay; }));

    // The client's voice now reaches ben through the server, with ben's key in it, as a stream
    // that begins with the first relayed buffer: ben's decoder, which heard nothing of what went
    // straight, is in step with it and the tone keeps its level.
    int voice = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        QByteArray body;
        while (ben.wire.Count(74) > 0 && ben.wire.Take(74, &body, 0)) {
            hvDataGet d;
            d.SetData(body);
            if (d.ReadByte() != 10 || d.ReadStringW8() != QStringLiteral("ann"))
                continue;
            d.ReadStringA8();
            voice += ben.Play(d.GetRest(), "KBEN") ? 1 : 0;
        }
        return voice >= 4;
    }, 5000));
    expectTone(ben.speakers.TestPlayed(0), 1000.0, 8000);

    // Ben relays too: his voice comes to the client as command 74 sub-kind 10 and is played.
    QByteArray list = ByteToBin(1) + PackStringW8(QStringLiteral("ann")) + PackStringA8(annKey);
    for (int i = 0; i < 2; ++i)
        ben.wire.Send(214, ByteToBin(10) + PackStringA16(list) + speexTone(QByteArray(4, '\0'), 600.0, 6000));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return tone::SoundBlocks(CallSoundOut.TestPlayed(0), 10240).size() >= 2; }, 5000));
    expectTone(CallSoundOut.TestPlayed(0), 600.0, 6000);

    // The client hangs up by closing ben's window.
    CallPeers[0].window->close();
    QByteArray body;
    bool hungUp = false;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        while (ben.wire.Count(74) > 0 && ben.wire.Take(74, &body, 0))
            hungUp = hungUp || (body.size() > 1 && body[0] == 2);
        return hungUp;
    }));
}

TEST_F(CallsEndToEnd, ARefusedCallEndsAtTheCaller)
{
    QByteArray annKey, annAddress;
    CallBen(annKey, annAddress);
    ASSERT_TRUE(c.mediaLines().CallActive());
    // Ben closes his ringing window: a hang-up instead of an answer.
    ben.wire.Send(214, ByteToBin(2) + PackStringW8(QStringLiteral("ann")));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.mediaLines().CallActive(); }));
    EXPECT_EQ(HangUpsSent(), 0);
    testpeer::PumpFor(200);
    EXPECT_TRUE(ben.Datagrams().isEmpty()) << "an unanswered call sends no media";
}
