// File transfers through the test server: two transfer engines, each speaking through a client
// logged in to the server with the real frames, move a folder of mixed files directly, and
// through the server's relay when the direct path is blocked.
#include <gtest/gtest.h>

#include <QTimer>

#include "tests/support/TestServer.h"
#include "tests/support/WireClient.h"
#include "tests/transfer/EnginePair.h"

using namespace transfertest;

namespace {

// One side: a logged-in wire client and an engine whose signalling goes through it.
class ServerSide : public FakeSide {
public:
    ServerSide(FakePipe& pipe, int index, const QString& name) : FakeSide(pipe, index, name)
    {
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QByteArray p;
            while (wire.Count(83) > 0 && wire.Take(83, &p, 0))
                Receive(p);
        });
    }
    bool Login(TestServer& server)
    {
        if (!wire.Login(server, name))
            return false;
        poll.start();
        return true;
    }
    void SendSignal(const QByteArray& payload) override
    {
        sent.append(payload);
        wire.Send(204, payload);
    }
    WireClient wire;
    QTimer poll;
};

struct ServerPair {
    TestServer server;
    FakePipe pipe;   // only for the relay policy and the dead port
    ServerSide ann{pipe, 0, QStringLiteral("ann")};
    ServerSide ben{pipe, 1, QStringLiteral("ben")};
    RefusingPort dead;
    ServerPair()
    {
        pipe.deadPort = dead.port;
        ben.autoAccept = true;
    }
    bool Start()
    {
        return server.Listen() && ann.Login(server) && ben.Login(server) && server.WaitForLogin(QStringLiteral("ann"))
               && server.WaitForLogin(QStringLiteral("ben"));
    }
    // Every listening announcement now names a port that refuses connections, in both
    // directions, so only the relay is left.
    void BlockDirectPaths()
    {
        const quint16 port = dead.port;
        server.Register(204, 1, [port](TestServer& s, ServerSession& session, hvDataGet& data) {
            const QString peer = data.ReadStringW8();
            data.ReadWord();
            QByteArray rest;
            AppendWord(rest, port);
            AppendStringA8(rest, data.ReadStringA8());
            AppendStringA8(rest, QByteArray());
            QByteArray out;
            AppendByte(out, 1);
            AppendStringW8(out, session.Login);
            s.SendTo(peer, 83, out + rest);
        });
    }
};

}  // namespace

TEST(TestServerTransfers, SignallingReachesTheNamedUserWithTheSendersName)
{
    TestServer server;
    ASSERT_TRUE(server.Listen());
    WireClient ann, ben;
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
    QByteArray offer;
    AppendByte(offer, 0);
    AppendStringW8(offer, QStringLiteral("ben"));
    AppendStringW8(offer, QStringLiteral("a.txt"));
    AppendInt(offer, 1);
    AppendInt64(offer, 5);
    ann.Send(204, offer);
    QByteArray got;
    ASSERT_TRUE(ben.Take(83, &got));
    QByteArray expected;
    AppendByte(expected, 0);
    AppendStringW8(expected, QStringLiteral("ann"));
    AppendStringW8(expected, QStringLiteral("a.txt"));
    AppendInt(expected, 1);
    AppendInt64(expected, 5);
    EXPECT_EQ(got, expected);

    // An announcement gains the address the server sees as its second address.
    QByteArray announce;
    AppendByte(announce, 1);
    AppendStringW8(announce, QStringLiteral("ann"));
    AppendWord(announce, 30700);
    AppendStringA8(announce, QByteArray("\x0A\x00\x00\x05", 4));
    ben.Send(204, announce);
    ASSERT_TRUE(ann.Take(83, &got));
    hvDataGet d;
    d.SetData(got);
    EXPECT_EQ(d.ReadByte(), 1);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ben"));
    EXPECT_EQ(d.ReadWord(), 30700);
    EXPECT_EQ(d.ReadStringA8(), QByteArray("\x0A\x00\x00\x05", 4));
    EXPECT_EQ(d.ReadStringA8(), QByteArray("\x7F\x00\x00\x01", 4));

    // A relayed record goes through byte for byte; one for a user who is not there goes nowhere.
    QByteArray relay;
    AppendByte(relay, 20);
    AppendStringW8(relay, QStringLiteral("ann"));
    AppendStringA24(relay, QByteArray("\x02\x07\x00", 2));
    ben.Send(204, relay);
    ASSERT_TRUE(ann.Take(83, &got));
    EXPECT_EQ(got.mid(1 + 1 + 6), QByteArray("\x02\x00\x00\x02\x07", 5));
    QByteArray nowhere;
    AppendByte(nowhere, 10);
    AppendStringW8(nowhere, QStringLiteral("nobody"));
    AppendByte(nowhere, 8);
    ben.Send(204, nowhere);
    ASSERT_TRUE(ann.Settle());
    EXPECT_EQ(ann.Count(83), 0);
    EXPECT_EQ(ben.Count(83), 0);
}

struct ServerPathCase {
    const char* name;
    bool blockDirect;
    int relayPolicy;
};

class TestServerTransferPaths : public ::testing::TestWithParam<ServerPathCase> {};

TEST_P(TestServerTransferPaths, AFolderOfMixedFilesArrivesIntact)
{
    const ServerPathCase& c = GetParam();
    ServerPair p;
    p.pipe.relayPolicy = c.relayPolicy;
    ASSERT_TRUE(p.Start());
    if (c.blockDirect)
        p.BlockDirectPaths();
    const QString source = p.ann.folder + QStringLiteral("out/mixed/");
    MakeTree(source, 12 * 1000 * 1000 + 321);
    p.ann.StartSendingTo({source});
    ASSERT_TRUE(WaitBothIdle(p.ann, p.ben, 120000));
    EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
    EXPECT_TRUE(p.ben.ended.isEmpty()) << p.ben.ended.value(0);
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.ben.finished, 1);
    EXPECT_EQ(Digests(p.ben.folder + QStringLiteral("in/mixed/")), Digests(source));
    const bool relayed = c.blockDirect || c.relayPolicy == 2;
    EXPECT_EQ(p.ann.engine.RelayMode, relayed);
    // What went through the server: only signalling, or the whole stream.
    qint64 relayedBytes = 0;
    for (const QByteArray& s : p.ann.sent)
        if (!s.isEmpty() && s[0] == 20)
            relayedBytes += s.size();
    EXPECT_EQ(relayedBytes > 12 * 1000 * 1000, relayed);
}

INSTANTIATE_TEST_SUITE_P(TestServer, TestServerTransferPaths,
                         ::testing::Values(ServerPathCase{"direct", false, 1},
                                           ServerPathCase{"relayWhenBlocked", true, 1},
                                           ServerPathCase{"relayAlways", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });
