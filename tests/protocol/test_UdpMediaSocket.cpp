// The UDP socket of one-to-one calls: opening, reading datagrams for the calls, and the retry
// queue of refused datagrams.
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/TfVideo.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionEvents.h"
#include "platform/AsyncSocket.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "client/protocol/ConnectionPart.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {
struct Udp : ::testing::Test {
    ConnectionRig rig;
    ConnectionPart& c = rig.client->connectionPart();
    QUdpSocket remote;
    void SetUp() override { ASSERT_TRUE(remote.bind(QHostAddress::LocalHost, 0)); }
    void TearDown() override { c.connectionPart().CloseUdpSocket(); }
    quint16 boundPort()
    {
        quint32 a = 0;
        quint16 p = 0;
        hvSocketGetName(c.connectionPart().UdpSocket, a, p);
        return p;
    }
};
}

TEST_F(Udp, NoSocketBeforeTheFirstConnectionAndNoMessage)
{
    EXPECT_FALSE(c.connectionPart().OpenUdpSocket());
    EXPECT_TRUE(rig.messageBoxes.isEmpty());
}

TEST_F(Udp, DatagramsAreReadWhileNoCallClaimsThem)
{
    TfVideo video(hvLinks::OfMainForm());
    fVideo = &video;
    c.connectionPart().LocalIpText = "127.0.0.1";
    c.connectionPart().ConnSettings.Client_UDP_port = 0;  // any free port
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    EXPECT_TRUE(c.connectionPart().OpenUdpSocket()) << "already open";
    const quint16 port = boundPort();
    remote.writeDatagram(QByteArray("\x12" "KEY1", 5), QHostAddress::LocalHost, port);  // too short
    remote.writeDatagram(QByteArray("\x12" "KEY1" "m", 6), QHostAddress::LocalHost, port);
    remote.writeDatagram(QByteArray("\x07" "OTHR" "xyz", 8), QHostAddress::LocalHost, port);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return c.UdpReceiveBuffer.size() == 65536; }));
    // Every datagram was taken off the socket: none is left for a direct read.
    testpeer::PumpFor(50);
    char probe[16];
    quint32 from = 0;
    quint16 fromPort = 0;
    EXPECT_LT(hvSocketRecvFrom(SOCKET(c.connectionPart().UdpSocket), probe, sizeof probe, from, fromPort), 0);
    EXPECT_NE(c.connectionPart().UdpSocket, 0u);
    // A fault while the socket's events are handled names the step: the last datagram was read
    // and offered to the calls, which did not take it (or a later write event came).
    const int checkpoint = rig.client->foundationPart().LastCheckpoint;
    EXPECT_TRUE(checkpoint == 2409 || checkpoint == 2411) << checkpoint;
    // No call is active: no head names one, whatever its kind.
    EXPECT_EQ(fVideo->FindCallPeerByKey(QByteArray("\x7F\x00\x00\x01", 4), QByteArray("\x12" "KEY1")), -1);
    EXPECT_EQ(fVideo->FindCallPeerByKey(QByteArray("\x7F\x00\x00\x01", 4), QByteArray("\x12" "KEY")), -1);
}

TEST_F(Udp, PortInUseShowsItsOwnMessage)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
    c.connectionPart().LocalIpText = "127.0.0.1";
    c.connectionPart().ConnSettings.Client_UDP_port = holder.localPort();
    EXPECT_FALSE(c.connectionPart().OpenUdpSocket());
    EXPECT_EQ(c.connectionPart().UdpSocket, 0u);
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 12));
    c.connectionPart().LocalIpText = "10.255.255.1";  // not an address of this machine
    c.connectionPart().ConnSettings.Client_UDP_port = 0;
    EXPECT_FALSE(c.connectionPart().OpenUdpSocket());
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 11));
}

TEST_F(Udp, RetryQueueSendsYoungDatagramsAndDropsOldOnes)
{
    c.connectionPart().LocalIpText = "127.0.0.1";
    c.connectionPart().ConnSettings.Client_UDP_port = 0;
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    QByteArray to("\x7F\x00\x00\x01", 4);
    to.append(char(remote.localPort() & 0xFF));
    to.append(char(remote.localPort() >> 8));
    // Three refused datagrams, as if the socket had said would-block.
    for (int i = 0; i < 3; ++i)
        c.connectionPart().UdpRetryQueue.Add(QByteArray(3, char('a' + i)), to);
    ASSERT_EQ(c.connectionPart().UdpRetryQueue.Count(), 3);
    rig.Advance(150);
    TMessage write{ConnectionPart::WM_MEDIA_SOCKET, WPARAM(c.connectionPart().UdpSocket), WSAMakeSelectReply(FD_WRITE, 0), 0};
    c.connectionPart().WMUdpSocket(write);
    EXPECT_EQ(c.connectionPart().UdpRetryQueue.Count(), 0);
    QList<QByteArray> got;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        while (remote.hasPendingDatagrams()) {
            QByteArray d(int(remote.pendingDatagramSize()), '\0');
            remote.readDatagram(d.data(), d.size());
            got.append(d);
        }
        return got.size() == 3;
    }));
    EXPECT_EQ(got, (QList<QByteArray>{"aaa", "bbb", "ccc"}));

    for (int i = 0; i < 3; ++i)
        c.connectionPart().UdpRetryQueue.Add("old", to);
    rig.Advance(200);
    c.connectionPart().WMUdpSocket(write);
    EXPECT_EQ(c.connectionPart().UdpRetryQueue.Count(), 0);
    testpeer::PumpFor(30);
    EXPECT_FALSE(remote.hasPendingDatagrams()) << "datagrams of 200 ms and older are dropped";

    // A direct send that works leaves the queue alone; with no socket nothing happens.
    c.connectionPart().SendDatagram("now", to, false);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return remote.hasPendingDatagrams(); }));
    c.connectionPart().CloseUdpSocket();
    c.connectionPart().SendDatagram("none", to, false);
    EXPECT_EQ(c.connectionPart().UdpRetryQueue.Count(), 0);
}

TEST_F(Udp, QueueDropsEverythingWhenItsOldestEntryIsStale)
{
    hvcQueneData q;
    q.Add("a", "addr");
    rig.Advance(50);
    q.Add("b", "addr");
    EXPECT_EQ(q.Count(), 2);
    rig.Advance(51);
    q.Add("c", "addr");
    EXPECT_EQ(q.Count(), 0);
    for (int i = 0; i < 200; ++i)
        q.Add("x", "addr");
    EXPECT_EQ(q.Count(), hvcQueneData::kCapacity);
}
