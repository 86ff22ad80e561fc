// The transfer engine without widgets: two engines on loopback with a fake server pipe.
#include "tests/transfer/EnginePair.h"

using namespace transfertest;

namespace {

struct Pair {
    FakePipe pipe;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    DeadPort dead;
    Pair()
    {
        pipe.deadPort = dead.port;
        bob.autoAccept = true;
    }
    QString source() const { return ann.folder + QStringLiteral("out/tree/"); }
    QString received() const { return bob.folder + QStringLiteral("in/tree/"); }
};

}  // namespace

// A folder tree moves and arrives byte for byte, by each of the three paths.
struct PathCase {
    const char* name;
    bool blockReceiverAnnouncement;
    bool blockSenderAnnouncement;
    int relayPolicy;
    bool reversed;
    bool relayed;
};

class TransferPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TransferPaths, FolderTreeArrivesIntact)
{
    const PathCase& c = GetParam();
    Pair p;
    p.pipe.blockAnnouncementFrom[1] = c.blockReceiverAnnouncement;
    p.pipe.blockAnnouncementFrom[0] = c.blockSenderAnnouncement;
    p.pipe.relayPolicy = c.relayPolicy;
    MakeTree(p.source(), 3 * 1000 * 1000 + 17);
    p.ann.StartSendingTo({p.source(), p.ann.folder + QStringLiteral("out/tree/a.txt")});
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
    EXPECT_TRUE(p.bob.ended.isEmpty()) << p.bob.ended.value(0);
    EXPECT_EQ(Digests(p.received()), Digests(p.source()));
    EXPECT_EQ(Digests(p.bob.folder + QStringLiteral("in/")).value(QStringLiteral("a.txt")),
              Digests(p.source()).value(QStringLiteral("a.txt")));
    EXPECT_EQ(p.ann.engine.NormalDirection, !c.reversed);
    EXPECT_EQ(p.ann.engine.RelayMode, c.relayed);
    EXPECT_EQ(p.bob.engine.RelayMode, c.relayed);
    EXPECT_EQ(p.pipe.relayedBytes > 3000000, c.relayed);
}

INSTANTIATE_TEST_SUITE_P(Engine, TransferPaths,
                         ::testing::Values(PathCase{"direct", false, false, 1, false, false},
                                           PathCase{"reversed", true, false, 1, true, false},
                                           PathCase{"relayedAfterBothFailed", true, true, 1, true, true},
                                           PathCase{"relayAlways", false, false, 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransferEngine, WithoutRelayBothDirectionsFailingEndsWithReasons11And12)
{
    Pair p;
    p.pipe.blockAnnouncementFrom[0] = p.pipe.blockAnnouncementFrom[1] = true;
    p.pipe.relayPolicy = 0;
    MakeTree(p.source(), 1000);
    p.ann.closeOnFinish = false;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty() && !p.ann.ended.isEmpty(); }, 20000));
    EXPECT_EQ(p.bob.ended, QList<int>{11});
    EXPECT_EQ(p.ann.ended, QList<int>{12});
    EXPECT_EQ(p.pipe.carried.value(20), 0);
}

TEST(TransferEngine, APeerVersionOf510NeverRelays)
{
    Pair p;
    p.pipe.blockAnnouncementFrom[0] = p.pipe.blockAnnouncementFrom[1] = true;
    p.bob.peerVersion = 510;
    MakeTree(p.source(), 1000);
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty(); }, 20000));
    EXPECT_EQ(p.bob.ended, QList<int>{11});
    EXPECT_EQ(p.pipe.carried.value(20), 0);
}

// After data has flowed, a killed link is taken up again and the transfer resumes from the
// receiver's position: less than one block comes twice.
TEST(TransferEngine, ResumeAfterKilledLinkResendsLessThanOneBlock)
{
    TestClock clock;
    Pair p;
    const QString src = p.ann.folder + QStringLiteral("out/big/");
    WriteFile(src + QStringLiteral("one.dat"), 12 * 1000 * 1000, 7);
    WriteFile(src + QStringLiteral("two.dat"), 9 * 1000 * 1000, 8);
    p.ann.engine.tmReconnect.setInterval(300);
    p.ann.StartSendingTo({src});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.TotalWritten > 4 * 1000 * 1000; }, 30000));
    ASSERT_NE(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
    // The link dies under both sides: the sender's next write fails, the receiver hears nothing.
    ::shutdown(hvSocketDescriptor(p.bob.engine.AcceptedSocket), SHUT_RDWR);
    ::shutdown(hvSocketDescriptor(p.ann.engine.ConnectingSocket), SHUT_RDWR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.ann.engine.ConnectingSocket == INVALID_SOCKET
                                             || p.ann.engine.tmReconnect.isActive(); }, 10000));
    // The receiver finds its link silent after 30 s and listens again on the same port.
    clock.Advance(31000);
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_EQ(Digests(p.bob.folder + QStringLiteral("in/big/")), Digests(src));
    const qint64 again = p.bob.engine.DataBytesReceived - p.bob.engine.TotalSize;
    EXPECT_GE(again, 0);
    EXPECT_LT(again, p.bob.engine.LargestBlockReceived);
}

// A listener takes a connection only from the address the server gave for the peer.
TEST(TransferEngine, ListenerTurnsAwayAnyoneButThePeer)
{
    Pair p;
    MakeTree(p.source(), 100000);
    p.bob.autoAccept = false;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.offers == 1; }));
    p.bob.peerAddress = QByteArray("\x0A\x01\x02\x03", 4);
    // The sender's connection now comes from an address that is not the peer's.
    ASSERT_EQ(p.bob.engine.Accept(false), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.RefusedConnections > 0; }, 10000));
    EXPECT_EQ(p.bob.engine.TotalWritten, 0);
    EXPECT_EQ(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
    EXPECT_NE(p.bob.engine.ListeningSocket, INVALID_SOCKET);
}

// Block sizes at successive next-block requests, by the interval before each one.
TEST(TransferEngine, BlockSizeFollowsTheAcknowledgementPace)
{
    TestClock clock;
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    struct Step {
        int interval;
        qint32 expected;
    };
    // The first request always gives 16,000. Fast answers multiply by 8, 4 and 2; from the sixth
    // adaptation on, the new size is averaged with the old; a slow link shrinks the size.
    const Step steps[] = {
        {0, 16000},        // first request
        {40, 128000},      // < 50: x8
        {100, 512000},     // < 150: x4
        {200, 1024000},    // < 300: x2
        {49, 8000000},     // x8 = 8,192,000, clamped
        {500, 8000000},    // < 700: unchanged (5th adaptation, no averaging)
        {800, 6000000},    // 6th: new 4,000,000, averaged with 8,000,000
        {1100, 4000000},   // 7th: new 2,000,000, averaged with 6,000,000
        {150, 6000000},    // 8th: x2 = 8,000,000, averaged
        {2000, 3375000},   // 9th: /8 = 750,000, averaged
        {1999, 2109375},   // 10th: /4 = 843,750, averaged
        {299, 2636718},    // 11th: x2 = 4,218,750, (3 x old + new) / 4
        {5000, 2059935},   // 12th: /8 = 329,589, (3 x old + new) / 4
    };
    for (const Step& st : steps) {
        clock.Advance(st.interval);
        s.engine.AdaptBlockSize();
        EXPECT_EQ(s.engine.BlockSize, st.expected) << "after " << st.interval << " ms";
    }
    // Relay mode caps the size.
    s.engine.RelayMode = true;
    clock.Advance(10);
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 700000);
}

TEST(TransferEngine, AnIntervalOf300To999LeavesASmallBlockSizeUnchanged)
{
    TestClock clock;
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    s.engine.AdaptBlockSize();
    for (int t : {300, 999, 500}) {
        clock.Advance(t);
        s.engine.AdaptBlockSize();
        EXPECT_EQ(s.engine.BlockSize, 16000) << t;
        EXPECT_EQ(s.engine.AckSamples, 0) << t;
    }
    clock.Advance(299);   // one below the band: doubles
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 32000);
    clock.Advance(1000);  // one above the band: a third
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 16000);
    EXPECT_EQ(s.engine.AckSamples, 2);
}
