// The frame parser and the send queue, fed and read byte for byte without a socket, and the
// scrambler checked against the test peer's independent implementation of the server's side.
#include "client/mainform/TfChatClient.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/PacketInPlace.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/CryptoApi.h"
#include "platform/LibCrypto.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <random>
#include "client/protocol/ConnectionPart.h"

namespace {

// One server frame in mode 1, the way the server sends it.
QByteArray serverFrame(int command, const QByteArray& payload)
{
    QByteArray body(1, char(command));
    body += payload;
    if (body.size() < 40000)
        body = TestPeer::ScrambleToClient(body);
    QByteArray f;
    f.append(char(0xD6));
    f.append(char(body.size() & 0xFF));
    f.append(char((body.size() >> 8) & 0xFF));
    f.append(char((body.size() >> 16) & 0xFF));
    return f + body;
}

QByteArray header(quint8 type, int length)
{
    QByteArray h;
    h.append(char(type));
    h.append(char(length & 0xFF));
    h.append(char((length >> 8) & 0xFF));
    h.append(char((length >> 16) & 0xFF));
    return h;
}

struct Frames : ::testing::Test {
    ConnectionRig rig;
    ConnectionPart& c = rig.client->connectionPart();
    void SetUp() override { c.connectionPart().Connected = true; }
    void TearDown() override { c.connectionPart().Connected = false; }
    // The bytes as one read brings them, parsed to the end: a run the parser cut into slices is
    // finished on the event loop's turns.
    void feed(const QByteArray& bytes)
    {
        c.connectionPart().ReceiveBuffer.append(bytes);
        if (!c.connectionPart().ParsingFrames) {
            c.connectionPart().ParseIncomingFrames();
            ASSERT_TRUE(testpeer::PumpUntil([this] { return !c.connectionPart().ParseContinues; }, 30000));
        }
    }
    // Cuts the client's send buffer into frames and decodes them as the server does.
    QList<PeerFrame> sentFrames(int counter = 0)
    {
        QList<PeerFrame> out;
        QByteArray b = c.connectionPart().SendBuffer;
        while (b.size() >= 4) {
            PeerFrame f;
            f.type = quint8(b[0]);
            int len = quint8(b[1]) | quint8(b[2]) << 8 | quint8(b[3]) << 16;
            f.wireBody = b.mid(4, len);
            b.remove(0, 4 + len);
            if (f.type == 0xD7) {
                counter = TestPeer::NextCounter(counter);
            } else if (f.type == 0xD6) {
                f.body = f.wireBody.size() < 40000 ? TestPeer::UnscrambleFromClient(f.wireBody, counter) : f.wireBody;
                if (f.wireBody.size() < 40000)
                    counter = TestPeer::NextCounter(counter);
                f.command = quint8(f.body[0]);
                f.payload = f.body.mid(1);
            }
            out.append(f);
        }
        EXPECT_TRUE(b.isEmpty()) << "send buffer ends inside a frame";
        return out;
    }
};

}

TEST(Scrambler, MatchesTheServerSideInBothDirections)
{
    std::mt19937 rng(7);
    for (int length : {1, 2, 252, 253, 254, 500, 16191, 16192, 16193, 39999}) {
        QByteArray plain(length, '\0');
        for (auto& ch : plain)
            ch = char(rng());
        QByteArray fromServer = TestPeer::ScrambleToClient(plain);
        hvCryptClient::UnscrambleIncoming(fromServer.data(), length);
        EXPECT_EQ(fromServer, plain) << length;
        for (int counter : {0, 1, 240, 241, 60000}) {
            QByteArray toServer = plain;
            hvCryptClient::ScrambleOutgoing(toServer.data(), length, counter);
            EXPECT_EQ(TestPeer::UnscrambleFromClient(toServer, counter), plain) << length << " " << counter;
        }
    }
    EXPECT_EQ(hvCryptClient::NextCounter(59999), 60000);
    EXPECT_EQ(hvCryptClient::NextCounter(60000), 3);
}

TEST(Scrambler, BodiesFromTheSizeLimitOnPassUnchangedAndKeepTheCounter)
{
    hvCryptClient crypt;
    QByteArray small(39999, 'a');
    ASSERT_EQ(crypt.Encrypt(small), 0);
    EXPECT_NE(small, QByteArray(39999, 'a'));
    EXPECT_EQ(crypt.OutgoingCounter(), 1);
    QByteArray big(40000, 'a');
    ASSERT_EQ(crypt.Encrypt(big), 0);
    EXPECT_EQ(big, QByteArray(40000, 'a'));
    EXPECT_EQ(crypt.OutgoingCounter(), 1);
    EXPECT_EQ(crypt.Decrypt(big), 0);
    EXPECT_EQ(big, QByteArray(40000, 'a'));
    crypt.SetMode(0);
    QByteArray plain("abc");
    crypt.Encrypt(plain);
    EXPECT_EQ(plain, "abc");
}

TEST_F(Frames, FrameSplitByteByByteIsDispatchedOnceWhenComplete)
{
    const QByteArray f = serverFrame(11, "payload");
    for (int i = 0; i < f.size(); ++i) {
        EXPECT_TRUE(rig.bodies.isEmpty()) << "dispatched early at byte " << i;
        feed(f.mid(i, 1));
    }
    ASSERT_EQ(rig.bodies.size(), 1);
    EXPECT_EQ(rig.bodies[0], QByteArray("\x0Bpayload"));
    EXPECT_TRUE(c.connectionPart().ReceiveBuffer.isEmpty());
    EXPECT_EQ(c.connectionPart().ExpectedBodyLength, 0);
    EXPECT_FALSE(c.connectionPart().ParsingFrames);
}

TEST_F(Frames, SeveralFramesInOneReadAreDispatchedInOrder)
{
    QByteArray all;
    for (int i = 0; i < 50; ++i)
        all += serverFrame(200 + (i % 3), QByteArray(i, char('a' + i % 26)));
    all += serverFrame(11, "x").left(3);
    feed(all);
    ASSERT_EQ(rig.bodies.size(), 50);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(quint8(rig.bodies[i][0]), 200 + (i % 3));
        EXPECT_EQ(rig.bodies[i].size(), 1 + i);
    }
    EXPECT_EQ(c.connectionPart().ReceiveBuffer.size(), 3) << "the partial header stays for the next read";
}

TEST_F(Frames, BytesArrivingWhileAHandlerRunsAreParsedByTheSameCall)
{
    const QByteArray second = serverFrame(12, "second");
    rig.onBody = [&](const QByteArray&) {
        if (rig.bodies.size() == 1) {
            // A nested message loop appended these; the running parse must pick them up.
            feed(second);
            EXPECT_EQ(rig.bodies.size(), 1) << "no second parser inside the first";
        }
    };
    feed(serverFrame(11, "first"));
    ASSERT_EQ(rig.bodies.size(), 2);
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0Csecond"));
}

TEST_F(Frames, HeaderFaultsReportTheirModuleErrorAndAnnounceTheReconnect)
{
    struct Case {
        QByteArray bytes;
        int module;
        int code;
    } cases[] = {
        {header(0xD5, 0), 51, 0},
        {header(0xD7, 0), 51, 0},
        {header(0x00, 5) + "abcde", 51, 0},
        {header(0xD6, 0) + "zz", 54, 1},
        {header(0xD6, 3000001) + "\x7Fzz", 55, 0x7F},
        {header(0xD6, 0xFFFFFF), 55, 0},
    };
    for (const auto& tc : cases) {
        rig.ClearLines();  // the module error lines too
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().ReceiveBuffer.clear();
        c.connectionPart().ExpectedBodyLength = 0;
        feed(tc.bytes);
        ASSERT_EQ(rig.ModuleErrors().size(), 1);
        EXPECT_EQ(rig.ModuleErrors()[0].first, tc.module);
        EXPECT_EQ(rig.ModuleErrors()[0].second, tc.code);
        EXPECT_TRUE(rig.HasLine(QStringLiteral("MainWindow"), 44, QStringLiteral("normal")));
        EXPECT_TRUE(c.connectionPart().ReconnectTimerActive());
        EXPECT_GE(c.connectionPart().ReconnectDelay, 20);
        EXPECT_LT(c.connectionPart().ReconnectDelay, 40);
        EXPECT_TRUE(rig.bodies.isEmpty());
        EXPECT_FALSE(c.connectionPart().ParsingFrames);
    }
    c.connectionPart().Events().tmReconnect.stop();
}

TEST_F(Frames, LargestBodyIsAcceptedAndUnknownCommandsAreConsumed)
{
    QByteArray big(3000000, '\x01');
    big[0] = char(0xEE);
    feed(header(0xD6, 3000000) + big + serverFrame(11, "next"));
    EXPECT_TRUE(rig.ModuleErrors().isEmpty());
    ASSERT_EQ(rig.bodies.size(), 2);
    EXPECT_EQ(rig.bodies[0].size(), 3000000);
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0Bnext"));
}

TEST_F(Frames, BodiesSharingOneStorageEachArriveWhole)
{
    // Mode 1 and mode 2, bodies long then short then long again: each body is decrypted into the
    // storage the one before it left, and must come out exactly, with nothing of the longer one
    // behind it.
    struct ResetCipher {
        ~ResetCipher() { CryptClient.Reset(); }
    } resetCipher;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray blob;
    ASSERT_EQ(CryptClient.BeginKeyExchange(blob), 0);
    ASSERT_EQ(CryptClient.ImportSessionKey(TestPeer::WrapSessionKey(blob, key, 0x660E)), 0);
    const int lengths[] = {5000, 17, 1, 4096, 33, 70000, 15, 16, 65536, 2};
    for (const int mode : {1, 2}) {
        CryptClient.SetMode(mode);
        rig.bodies.clear();
        QByteArray all;
        QList<QByteArray> sent;
        for (int i = 0; i < int(std::size(lengths)); ++i) {
            QByteArray body(lengths[i], char('a' + i));
            body[0] = char(200 + i);
            sent.append(body);
            // The scrambler leaves bodies from its size limit on as they are.
            const QByteArray wire = mode == 2 ? TestPeer::AesEncrypt(key, body)
                                    : body.size() < hvCryptClient::ScramblerSizeLimit ? TestPeer::ScrambleToClient(body)
                                                                                      : body;
            all += header(0xD6, int(wire.size())) + wire;
        }
        feed(all);
        EXPECT_TRUE(rig.ModuleErrors().isEmpty());
        ASSERT_EQ(rig.bodies.size(), sent.size()) << mode;
        for (int i = 0; i < sent.size(); ++i)
            EXPECT_EQ(rig.bodies[i], sent[i]) << "mode " << mode << " body " << i;
    }
}

// Frames of both cipher modes fed split at every byte and in random pieces: each body is
// dispatched exactly when its last byte arrives (never a byte early, never later than that), whole
// and in order.
TEST_F(Frames, FramesCutAnywhereAreDispatchedWhenTheirLastByteArrives)
{
    struct ResetCipher {
        ~ResetCipher() { CryptClient.Reset(); }
    } resetCipher;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray blob;
    ASSERT_EQ(CryptClient.BeginKeyExchange(blob), 0);
    ASSERT_EQ(CryptClient.ImportSessionKey(TestPeer::WrapSessionKey(blob, key, 0x660E)), 0);
    const struct {
        const char* label;
        int mode;
        QList<int> lengths;   // body lengths, command byte included
    } cases[] = {
        // Scrambled bodies around the scrambler's inner edges, and the first ones it leaves as they are.
        {"modeOne", 1, {1, 2, 253, 254, 39999, 40000, 40001, 7}},
        // Cipher blocks of 16: one short, exact and one over.
        {"modeTwo", 2, {1, 15, 16, 17, 4096, 3}},
    };
    struct Cut {
        const char* label;
        int seed;   // 0: every byte
    };
    const Cut cuts[] = {{"everyByte", 0}, {"random1", 1}, {"random2", 2}, {"random3", 3}};
    for (const auto& k : cases) {
        CryptClient.SetMode(k.mode);
        QByteArray stream;
        QList<QByteArray> bodies;
        QList<qsizetype> ends;   // the stream length at which each frame is complete
        for (int i = 0; i < k.lengths.size(); ++i) {
            QByteArray body(k.lengths[i], Qt::Uninitialized);
            for (int j = 0; j < body.size(); ++j)
                body[j] = char(j * 7 + i);
            body[0] = char(200 + i);
            bodies.append(body);
            const QByteArray wire = k.mode == 2 ? TestPeer::AesEncrypt(key, body)
                                    : body.size() < hvCryptClient::ScramblerSizeLimit ? TestPeer::ScrambleToClient(body)
                                                                                      : body;
            stream += header(0xD6, int(wire.size())) + wire;
            ends.append(stream.size());
        }
        for (const Cut& cut : cuts) {
            const std::string where = std::string(k.label) + ", cut " + cut.label
                                      + (cut.seed ? " (seed " + std::to_string(cut.seed) + ")" : std::string());
            rig.bodies.clear();
            std::mt19937 rng(quint32(cut.seed));
            for (qsizetype at = 0; at < stream.size();) {
                const qsizetype n = cut.seed == 0 ? 1 : qsizetype(1 + rng() % 4096);
                feed(stream.mid(at, n));
                at = qMin(at + n, stream.size());
                const qsizetype complete = std::count_if(ends.begin(), ends.end(), [&](qsizetype e) { return e <= at; });
                ASSERT_EQ(rig.bodies.size(), complete) << where << ", " << at << " of " << stream.size() << " bytes fed";
            }
            EXPECT_TRUE(rig.ModuleErrors().isEmpty()) << where;
            for (int i = 0; i < bodies.size(); ++i)
                EXPECT_TRUE(rig.bodies.value(i) == bodies[i]) << where << ": body " << i << " differs";
            EXPECT_TRUE(c.connectionPart().ReceiveBuffer.isEmpty()) << where;
            EXPECT_EQ(c.connectionPart().ExpectedBodyLength, 0) << where;
        }
    }
}

TEST_F(Frames, UndecryptableBodyEndsTheSessionAndDisablesTheKeyExchange)
{
    CryptClient.SetMode(2);  // no session key: every body fails
    feed(header(0xD6, 16) + QByteArray(16, 'x'));
    EXPECT_TRUE(rig.bodies.isEmpty());
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 56, QStringLiteral("error")));
    EXPECT_TRUE(CryptClient.KeyExchangeDisabled());
    EXPECT_TRUE(c.connectionPart().ReconnectTimerActive());
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 2);
    QByteArray blob;
    EXPECT_EQ(CryptClient.BeginKeyExchange(blob), 50);
    c.connectionPart().Events().tmReconnect.stop();
}

TEST_F(Frames, HostileStreamsNeverCrashTheParser)
{
    std::mt19937 rng(20261213);
    c.connectionPart().ReconnectEnabled = false;  // keep the parser on the same buffer after a fault
    int dispatched = 0;
    rig.onBody = [&](const QByteArray&) { ++dispatched; };
    for (int stream = 0; stream < 3000; ++stream) {
        c.connectionPart().ReceiveBuffer.clear();
        c.connectionPart().ExpectedBodyLength = 0;
        CryptClient.Reset();
        CryptClient.SetMode(int(rng() % 4));
        const int chunks = 1 + int(rng() % 6);
        for (int p = 0; p < chunks; ++p) {
            QByteArray chunk;
            switch (rng() % 4) {
            case 0:  // plausible header with a random length
                chunk = header(0xD6, int(rng() % 70000));
                break;
            case 1:  // random type and length
                chunk = header(quint8(rng()), int(rng() & 0xFFFFFF));
                break;
            case 2:  // a real frame
                chunk = serverFrame(int(rng() % 256), QByteArray(int(rng() % 300), char(rng())));
                break;
            default:
                chunk.resize(int(rng() % 2000));
                for (auto& ch : chunk)
                    ch = char(rng());
            }
            // Sometimes cut the chunk at a random point.
            if (rng() % 3 == 0 && !chunk.isEmpty())
                chunk.truncate(int(rng() % chunk.size()));
            feed(chunk);
            EXPECT_FALSE(c.connectionPart().ParsingFrames);
        }
    }
    EXPECT_GT(dispatched, 0);
    c.connectionPart().ReconnectEnabled = true;
}

TEST_F(Frames, SendPacketFramesScramblesAndQueuesWithoutFlushingWhileDisconnected)
{
    c.connectionPart().Connected = false;
    c.connectionPart().SendPacket(200, QByteArray("\x01\x02", 2));
    c.connectionPart().SendPacket(300, QByteArray());  // out of range: command byte 0
    auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].type, 0xD6);
    EXPECT_EQ(frames[0].wireBody.size(), 3);
    EXPECT_EQ(frames[0].body, QByteArray("\xC8\x01\x02", 3));
    EXPECT_EQ(frames[1].command, 0);
    EXPECT_EQ(CryptClient.OutgoingCounter(), 2);
}

TEST_F(Frames, CancelledFramesLeaveVoidFramesThatKeepTheServerCounterInStep)
{
    c.connectionPart().Connected = false;
    rig.client->connectionPart().NoteServerVersion(600);
    for (int i = 0; i < 3; ++i) {
        QByteArray p = QByteArray(1, char(11)) + QByteArray(10 + i, char('a' + i));
        c.connectionPart().SendCancellablePacket(214, p, QByteArray(1, char(11)));
        EXPECT_EQ(quint8(p[0]), 0xD6) << "the caller's string holds the whole frame";
    }
    c.connectionPart().SendPacket(200, "after");
    ASSERT_EQ(c.connectionPart().OutgoingFramesCount, 3);
    c.connectionPart().CancelQueuedCallFrames(11);
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 1);
    auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[0].type, 0xD7);
    EXPECT_EQ(frames[1].type, 0xD7);
    EXPECT_EQ(frames[2].payload, QByteArray(1, char(11)) + QByteArray(12, 'c')) << "the newest stays";
    EXPECT_EQ(frames[3].body, QByteArray("\xC8" "after"));
    EXPECT_EQ(c.connectionPart().OutgoingFrames[0]->offset, 8);

    c.connectionPart().CancelQueuedCallFrames(11);  // only one left: it stays
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 1);
}

TEST_F(Frames, SubKindTenCutsEveryWaitingFrameAndOldServersCutNothing)
{
    c.connectionPart().Connected = false;
    rig.client->connectionPart().NoteServerVersion(552);
    QByteArray p("\x0A" "x", 2);
    for (int i = 0; i < 3; ++i) {
        QByteArray q = p;
        c.connectionPart().SendCancellablePacket(214, q, QByteArray(1, '\x0A'));
    }
    const QByteArray before = c.connectionPart().SendBuffer;
    c.connectionPart().CancelQueuedCallFrames(10);
    EXPECT_EQ(c.connectionPart().SendBuffer, before);
    rig.client->connectionPart().NoteServerVersion(553);
    c.connectionPart().CancelQueuedCallFrames(10);
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 0);
    EXPECT_EQ(c.connectionPart().SendBuffer, QByteArray("\xD7\0\0\0\xD7\0\0\0\xD7\0\0\0", 12));
}

TEST_F(Frames, ConferenceFramesByModeAndOldestFirst)
{
    c.connectionPart().Connected = false;
    rig.client->connectionPart().NoteServerVersion(600);
    const QByteArray key("conf");
    for (int i = 0; i < 3; ++i) {
        QByteArray q(5, char('0' + i));
        c.connectionPart().SendCancellablePacket(198, q, key);
    }
    QByteArray other("other");
    c.connectionPart().SendCancellablePacket(198, other, QByteArray("else"));
    c.connectionPart().CancelQueuedConferenceFrames(1, key);
    auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[2].payload, QByteArray(5, '2'));
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 2);
    c.connectionPart().CancelQueuedConferenceFrames(0, key);
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 1);
    frames = sentFrames();
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[2].type, 0xD7);
    EXPECT_EQ(frames[3].payload, "other");
}

TEST_F(Frames, VoidFrameFollowsTheScramblerLimitAndModeTwoLeavesNone)
{
    c.connectionPart().Connected = false;
    rig.client->connectionPart().NoteServerVersion(600);
    // Body sizes 39999 (scrambled) and 40000 (not): frames of 40003 and 40004 bytes.
    for (int bodySize : {39999, 40000, 39996}) {
        c.connectionPart().SendBuffer.clear();
        c.connectionPart().ClearOutgoingFrames();
        QByteArray q(bodySize - 1, 'm');
        c.connectionPart().SendCancellablePacket(198, q, "k");
        c.connectionPart().CancelOldestOutgoingFrame(198, "k");
        const bool scrambled = bodySize < 40000;
        EXPECT_EQ(c.connectionPart().SendBuffer, scrambled ? QByteArray("\xD7\0\0\0", 4) : QByteArray()) << bodySize;
    }
    CryptClient.SetMode(2);
    c.connectionPart().SendBuffer = QByteArray(4, 'h');
    c.connectionPart().ClearOutgoingFrames();
    c.connectionPart().RegisterOutgoingFrame(198, 0, "k", 4);
    c.connectionPart().CancelOldestOutgoingFrame(198, "k");
    EXPECT_TRUE(c.connectionPart().SendBuffer.isEmpty());
}

TEST_F(Frames, OutgoingTableHolds512AndPartialSendsDropEntries)
{
    c.connectionPart().Connected = false;
    rig.client->connectionPart().NoteServerVersion(600);
    for (int i = 0; i < 513; ++i) {
        QByteArray q("x");
        c.connectionPart().SendCancellablePacket(198, q, "k");
    }
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 512);
    for (int i = 0; i < 512; ++i)
        EXPECT_LT(c.connectionPart().OutgoingFrames[size_t(i)]->offset, 512 * 6);
    // Two frames of 6 bytes and half of the third have left.
    c.connectionPart().AdvanceOutgoingFrames(15);
    EXPECT_EQ(c.connectionPart().OutgoingFramesCount, 509);
    for (int i = 0; i < c.connectionPart().OutgoingFramesCount; ++i)
        EXPECT_GE(c.connectionPart().OutgoingFrames[size_t(i)]->offset, 0);
    // Two with the same key: the lower offset goes, the later one moves down (and up by 4).
    c.connectionPart().ClearOutgoingFrames();
    c.connectionPart().SendBuffer = QByteArray(20, 'a');
    c.connectionPart().RegisterOutgoingFrame(1, 10, "k", 5);
    c.connectionPart().RegisterOutgoingFrame(1, 0, "k", 5);
    CryptClient.SetMode(1);
    c.connectionPart().CancelOldestOutgoingFrame(1, "k");
    ASSERT_EQ(c.connectionPart().OutgoingFramesCount, 1);
    EXPECT_EQ(c.connectionPart().OutgoingFrames[0]->offset, 9);
    EXPECT_EQ(c.connectionPart().SendBuffer.size(), 19);
}

TEST(KeyExchange, ContainerIsCreatedWhenMissingAndFailuresGiveTheirCodes)
{
    hvCryptClient crypt;
    crypt.KeyContainerName = "Halvenor_client_424242";
    QByteArray blob;
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 0) << "the first acquire fails, the second creates it";
    EXPECT_EQ(blob.size(), 276);
    EXPECT_EQ(crypt.Mode(), 1);
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 0) << "now it opens";
    hvCryptFailNextAcquire(2);
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 1);
    hvCryptFailNextGenKey(1);
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 2);
    EXPECT_EQ(crypt.ImportSessionKey(QByteArray()), 5);
    crypt.DisableKeyExchange();
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 50);
}

// Without the encryption library the key exchange fails as a refused container does, with its
// code, and works again once the library can be had.
TEST(KeyExchange, AMissingEncryptionLibraryFailsTheExchangeWithTheContainersCode)
{
    hvCryptClient crypt;
    crypt.KeyContainerName = "Halvenor_client_434343";
    QByteArray blob;
    testseams::SetLibCryptoSeam([] { return QStringLiteral("libhalvenor-no-such-library.so.0"); });
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 1);
    EXPECT_TRUE(blob.isEmpty());
    testseams::SetLibCryptoSeam(nullptr);
    EXPECT_EQ(crypt.BeginKeyExchange(blob), 0);
    EXPECT_EQ(blob.size(), 276);
}

// A large payload handed to the connection is copied once, into a frame made with room for its
// header and the cipher's padding: the send buffer then holds that frame alone, not a copy grown
// on the way, and its bytes are the payload's.
TEST_F(Frames, ALargePacketHandedOverIsFramedOnceWithoutGrowingCopies)
{
    c.connectionPart().Connected = false;
    QByteArray payload(3 * 1000 * 1000, Qt::Uninitialized);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 + (i >> 11));
    const QByteArray expected = payload;
    c.connectionPart().SendPacket(242, std::move(payload));
    EXPECT_TRUE(c.connectionPart().SendBuffer.isDetached());
    EXPECT_EQ(c.connectionPart().SendBuffer.size(), 4 + 1 + expected.size());
    EXPECT_LE(c.connectionPart().SendBuffer.capacity(), c.connectionPart().SendBuffer.size() + 64) << "the frame was grown after it was made";
    const auto frames = sentFrames();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].command, 242);
    EXPECT_TRUE(frames[0].payload == expected);
    // A second packet goes behind the first.
    c.connectionPart().SendPacket(200, QByteArray("\x01", 1));
    const auto both = sentFrames();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].body, QByteArray("\xC8\x01", 2));
}

TEST_F(Frames, PacketWrittenInPlaceLeavesTheSameFramesWithoutACopy)
{
    // Every cipher mode, with bodies below, at and above the scrambler's limit: a payload written
    // in place goes out as exactly the frame a plain payload makes, and the send buffer takes
    // over the very bytes it was written in; a payload someone else still holds is copied and
    // stays as it was.
    struct ResetCipher {
        ~ResetCipher() { CryptClient.Reset(); }
    } resetCipher;
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const int lengths[] = {0, 2, hvCryptClient::ScramblerSizeLimit - 2, hvCryptClient::ScramblerSizeLimit - 1, 70000};
    auto startCipher = [&](int mode) {
        CryptClient.Reset();
        QByteArray blob;
        ASSERT_EQ(CryptClient.BeginKeyExchange(blob), 0);
        ASSERT_EQ(CryptClient.ImportSessionKey(TestPeer::WrapSessionKey(blob, key, 0x660E)), 0);
        CryptClient.SetMode(mode);
    };
    c.connectionPart().Connected = false;
    for (const int mode : {0, 1, 2}) {
        QList<QByteArray> payloads;
        for (int i = 0; i < int(std::size(lengths)); ++i) {
            QByteArray p(lengths[i], '\0');
            for (int k = 0; k < p.size(); ++k)
                p[k] = char(k * 7 + i);
            payloads.append(p);
        }
        startCipher(mode);
        c.connectionPart().SendBuffer.clear();
        for (const QByteArray& p : payloads)
            c.connectionPart().SendPacket(242, p);
        const QByteArray copied = c.connectionPart().SendBuffer;

        for (const bool shared : {false, true}) {
            startCipher(mode);
            c.connectionPart().SendBuffer.clear();
            QByteArray inPlace;
            for (const QByteArray& p : payloads) {
                QByteArray payload = NewPacketInPlace(p.size());
                payload.append(p);
                const char* at = payload.constData();
                const QByteArray held = shared ? payload : QByteArray();
                c.connectionPart().SendPacket(242, std::move(payload));
                if (shared) {
                    EXPECT_EQ(held, p) << "mode " << mode << " length " << p.size();
                }
                if (!p.isEmpty()) {
                    EXPECT_EQ(c.connectionPart().SendBuffer.constData() + kPacketHeadRoom == at, !shared)
                        << "mode " << mode << " length " << p.size() << (shared ? " shared" : "");
                }
                inPlace += c.connectionPart().SendBuffer;
                c.connectionPart().SendBuffer.clear();
            }
            EXPECT_EQ(inPlace, copied) << "mode " << mode << (shared ? " shared" : "");
        }
    }
}

namespace {

// A handler that takes its time, as one that syncs a message to the disk does.
void busyFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
    }
}

// A long run of frames whose handlers take their time gives the event loop turns in between: a
// timer due meanwhile runs before the run is over, and the rest follows in the order it came.
TEST_F(Frames, ALongRunOfSlowFramesLetsTheEventLoopInBetweenAndKeepsItsOrder)
{
    constexpr int kFrames = 40;
    QByteArray all;
    for (int i = 0; i < kFrames; ++i)
        all += serverFrame(200, QByteArray::number(i));
    qsizetype dispatchedWhenTimerRan = -1;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { dispatchedWhenTimerRan = rig.bodies.size(); });
    rig.onBody = [&](const QByteArray&) {
        if (rig.bodies.size() == 1)
            due.start(0);
        busyFor(3);
    };
    c.connectionPart().ReceiveBuffer.append(all);
    c.connectionPart().ParseIncomingFrames();
    EXPECT_LT(rig.bodies.size(), kFrames) << "the whole run was parsed without a turn of the event loop";
    EXPECT_GE(rig.bodies.size(), 1) << "a slice handles at least one frame";
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.bodies.size() == kFrames; }, 30000));
    EXPECT_GE(dispatchedWhenTimerRan, 1);
    EXPECT_LT(dispatchedWhenTimerRan, kFrames);
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(rig.bodies[i], QByteArray(1, char(200)) + QByteArray::number(i)) << i;
    EXPECT_FALSE(c.connectionPart().ParseContinues);
}

// A frame whose handler outlasts a slice, with nothing behind it, leaves nothing to continue: the
// parse ends as it did, with no turn scheduled for an empty buffer.
TEST_F(Frames, ASlowLastFrameLeavesNoSliceToContinue)
{
    rig.onBody = [](const QByteArray&) { busyFor(ConnectionPart::kParseSliceMs + 10); };
    c.connectionPart().ReceiveBuffer.append(serverFrame(200, "alone"));
    c.connectionPart().ParseIncomingFrames();
    EXPECT_EQ(rig.bodies.size(), 1);
    EXPECT_FALSE(c.connectionPart().ParseContinues);
}

// The server sends a long run and closes: every frame that came whole is handled before the
// connection's end is, none lost to the slices, and no slice runs after the socket closed.
TEST(FramesFromTheServer, ALongRunBeforeTheServerClosesIsHandledWholeBeforeTheEnd)
{
    ConnectionRig rig;
    TestPeer peer;
    ASSERT_TRUE(peer.Listen());
    rig.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    ASSERT_TRUE(rig.WaitForMode(1));
    ConnectionPart& c = rig.client->connectionPart();
    const int before = rig.bodies.size();
    constexpr int kFrames = 40;
    bool endSeen = false;
    int handledAtTheEnd = -1;
    rig.onBody = [&](const QByteArray& body) {
        if (quint8(body[0]) == 200)
            busyFor(3);
    };
    for (int i = 0; i < kFrames; ++i)
        peer.SendCommand(200, QByteArray::number(i));
    testpeer::PumpUntil([&] { return rig.bodies.size() > before; }, 30000);
    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        if (!endSeen && !c.Connected) {
            endSeen = true;
            handledAtTheEnd = rig.bodies.size() - before;
        }
        return endSeen;
    }, 30000));
    EXPECT_EQ(handledAtTheEnd, kFrames);
    testpeer::PumpFor(50);
    EXPECT_EQ(rig.bodies.size() - before, kFrames);
    c.Events().tmReconnect.stop();
    c.Events().tmtstcn.stop();
}

}  // namespace
