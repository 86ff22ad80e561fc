// Connections to a transfer's listening port from addresses the peer is not known by: the port is
// open to anyone and the offer's count and size pass through the server, so a stranger could
// otherwise put its own files under the peer's name, or take the sender's files. A connection is
// the peer's only from an address the server reports for it or it announced; any other is held
// unread for the user's answer while the listener waits on for the peer.
#include "tests/transfer/EnginePair.h"

#include <QHostAddress>
#include <QTcpSocket>

using namespace transfertest;

namespace {

using GuardedPair = LoopbackPair;

// A socket that connects from another loopback address than the peers' 127.0.0.1.
struct Stranger {
    QTcpSocket socket;
    bool Connect(const char* from, quint16 port)
    {
        if (!socket.bind(QHostAddress(QString::fromLatin1(from)), 0))
            return false;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    // Everything that came to it within the time, and whether the other end closed.
    QByteArray ReadFor(int ms)
    {
        QByteArray all;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && socket.state() == QAbstractSocket::ConnectedState) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            socket.waitForReadyRead(10);
            all += socket.readAll();
        }
        return all + socket.readAll();
    }
};

QByteArray strangerRecord(int type, const QByteArray& body)
{
    QByteArray r = U24ToBin(body.size() + 1);
    AppendByte(r, type);
    return r + body;
}

}  // namespace

// Receiving: a stranger that knows the offer's count and size connects before the sender and
// sends a list and data of its own. Nothing of it is read; the user is asked about its address; a
// second stranger meanwhile is turned away; the sender then connects from the address the server
// reports and the files that arrive are the sender's.
TEST(TransferStrangers, AStrangerConnectingToTheReceiverDeliversNothing)
{
    GuardedPair p;
    MakeTree(p.source(), 300000);
    p.pipe.holdAnnouncementsTo[0] = true;   // the sender hears where to connect only later
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.ListeningSocket != INVALID_SOCKET; }, 10000));
    const quint16 port = p.bob.engine.ListenedPort;

    Stranger eve;
    ASSERT_TRUE(eve.Connect("127.0.0.2", port));
    QByteArray list;
    AppendInt(list, p.bob.engine.FileCount);
    for (int i = 0; i < p.bob.engine.FileCount; ++i) {
        AppendInt64(list, i == 0 ? p.bob.engine.TotalSize : 0);
        AppendStringW16(list, i == 0 ? QStringLiteral("evil.txt") : QStringLiteral("evil%1\\").arg(i));
    }
    eve.socket.write(strangerRecord(1, CompressString(list)) + strangerRecord(0, QByteArray(int(p.bob.engine.TotalSize), 'E')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.questions.isEmpty(); }, 10000));
    EXPECT_EQ(p.bob.questions.join(QLatin1Char(',')).toStdString(), "127.0.0.2");
    // The listener waits on; the stranger's bytes lie unread.
    EXPECT_NE(p.bob.engine.ListeningSocket, INVALID_SOCKET);
    EXPECT_EQ(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
    EXPECT_EQ(p.bob.engine.ListReceived, 0);

    Stranger mallory;
    ASSERT_TRUE(mallory.Connect("127.0.0.3", port));
    mallory.ReadFor(300);
    EXPECT_EQ(mallory.socket.state(), QAbstractSocket::UnconnectedState) << "a second stranger is not held";
    EXPECT_EQ(p.bob.questions.size(), 1) << "one question at a time";
    EXPECT_EQ(p.bob.engine.StrangerConnections, 2);

    p.pipe.Release(0);
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_TRUE(p.bob.ended.isEmpty()) << p.bob.ended.value(0);
    EXPECT_EQ(Digests(p.received()), Digests(p.source()));
    EXPECT_FALSE(QFileInfo::exists(p.bob.folder + QStringLiteral("in/evil.txt")));
    EXPECT_EQ(p.pipe.relayedBytes, 0) << "the sender's direct connection was taken";
    EXPECT_GE(p.bob.withdrawn, 1) << "the question goes once the peer is connected";
    eve.ReadFor(100);
    EXPECT_EQ(eve.socket.state(), QAbstractSocket::UnconnectedState);
}

// Sending in the reversed direction (the sender listens): a stranger that connects first and asks
// for the list ("01 08") gets nothing; the receiver then connects from its own address and the
// transfer goes on directly, not through the relay.
TEST(TransferStrangers, AStrangerConnectingToTheSenderGetsNothing)
{
    GuardedPair p;
    MakeTree(p.source(), 300000);
    p.pipe.blockAnnouncementFrom[1] = true;     // the sender cannot reach the receiver: it listens
    p.pipe.holdAnnouncementsTo[1] = true;       // and the receiver hears of it only later
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.ann.engine.NormalDirection && p.ann.engine.ListeningSocket != INVALID_SOCKET; },
                                10000));
    Stranger eve;
    ASSERT_TRUE(eve.Connect("127.0.0.2", p.ann.engine.ListenedPort));
    eve.socket.write(QByteArray("\x01\x08", 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.ann.questions.isEmpty(); }, 10000));
    EXPECT_EQ(p.ann.questions.join(QLatin1Char(',')).toStdString(), "127.0.0.2");
    EXPECT_TRUE(eve.ReadFor(300).isEmpty()) << "the list went to a stranger";
    EXPECT_FALSE(p.ann.engine.ListSent);

    // Only the announcement the receiver was held from comes now.
    p.pipe.Release(1);
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
    EXPECT_EQ(Digests(p.received()), Digests(p.source()));
    EXPECT_FALSE(p.ann.engine.RelayMode);
    EXPECT_EQ(p.pipe.carried.value(20), 0) << "nothing went through the relay";
    EXPECT_TRUE(eve.ReadFor(100).isEmpty());
}

// The peer itself connects from an address the server does not know for it (both on one network
// behind the router the server sees): the user is asked. Taken, the transfer runs on it; refused,
// the connection goes and the listener waits on.
TEST(TransferStrangers, APeerFromAnUnknownAddressIsTakenOnlyWhenTheUserSaysSo)
{
    for (const bool take : {true, false}) {
        SCOPED_TRACE(take ? "taken" : "refused");
        GuardedPair p;
        MakeTree(p.source(), 100000);
        p.bob.peerServerAddress = QByteArray("\x0A\x01\x02\x03", 4);
        p.bob.answer = take ? FakeSide::Answer::Take : FakeSide::Answer::Refuse;
        p.ann.StartSendingTo({p.source()});
        if (take) {
            ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
            EXPECT_EQ(p.bob.finished, 1);
            EXPECT_EQ(Digests(p.received()), Digests(p.source()));
            EXPECT_FALSE(p.bob.engine.RelayMode);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.questions.isEmpty(); }, 10000));
            // The refused connection closes at once; the sender finds it broken.
            ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.QuestionedSocket == INVALID_SOCKET; }, 10000));
            QTest::qWait(200);
            EXPECT_NE(p.bob.engine.ListeningSocket, INVALID_SOCKET);
            EXPECT_EQ(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
            EXPECT_EQ(p.bob.engine.ListReceived, 0);
            EXPECT_EQ(p.bob.finished, 0);
            EXPECT_TRUE(p.bob.ended.isEmpty());
            p.ann.engine.CancelTransfer();
            ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
        }
        // Refused, the address is not asked about again when the sender tries anew.
        EXPECT_EQ(p.bob.questions.join(QLatin1Char(',')).toStdString(), "127.0.0.1");
    }
}

// A transfer that ends while a question is open withdraws it and closes the connection held.
TEST(TransferStrangers, AnEndingTransferWithdrawsTheQuestion)
{
    GuardedPair p;
    MakeTree(p.source(), 1000);
    p.pipe.holdAnnouncementsTo[0] = true;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.ListeningSocket != INVALID_SOCKET; }, 10000));
    Stranger eve;
    ASSERT_TRUE(eve.Connect("127.0.0.2", p.bob.engine.ListenedPort));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.questions.isEmpty(); }, 10000));
    p.bob.engine.CancelTransfer();
    EXPECT_EQ(p.bob.withdrawn, 1);
    EXPECT_EQ(p.bob.engine.QuestionedSocket, INVALID_SOCKET);
    eve.ReadFor(300);
    EXPECT_EQ(eve.socket.state(), QAbstractSocket::UnconnectedState);
    // A late answer changes nothing.
    p.bob.engine.AnswerConnectionQuestion(true);
    EXPECT_EQ(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
}

// The user let the peer in from an address the server does not know for it. The link then breaks
// and the peer connects again from that address: it is taken without the user being asked again.
TEST(TransferStrangers, APeerLetInFromANewAddressIsNotAskedAboutAgainWhenItReconnects)
{
    TestClock clock;
    GuardedPair p;
    const QString src = p.ann.folder + QStringLiteral("out/big/");
    WriteFile(src + QStringLiteral("one.dat"), 12 * 1000 * 1000, 7);
    p.ann.engine.tmReconnect.setInterval(300);
    p.bob.peerServerAddress = QByteArray("\x0A\x01\x02\x03", 4);
    p.bob.answer = FakeSide::Answer::Take;
    p.ann.StartSendingTo({src});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.TotalWritten > 2 * 1000 * 1000; }, 30000));
    ASSERT_NE(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
    ASSERT_EQ(p.bob.questions.size(), 1);
    // The link dies under both sides; the receiver listens again once it finds it silent.
    ::shutdown(hvSocketDescriptor(p.bob.engine.AcceptedSocket), SHUT_RDWR);
    ::shutdown(hvSocketDescriptor(p.ann.engine.ConnectingSocket), SHUT_RDWR);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return p.ann.engine.ConnectingSocket == INVALID_SOCKET || p.ann.engine.tmReconnect.isActive()
               || (p.ann.engine.InFlightRecord.isEmpty() && p.ann.engine.InFlightSpans.isEmpty()
                   && p.ann.engine.ConnectQueue.Used() == 0);
    }, 10000));
    clock.Advance(31000);
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_TRUE(p.bob.ended.isEmpty()) << p.bob.ended.value(0);
    EXPECT_EQ(Digests(p.bob.folder + QStringLiteral("in/big/")), Digests(src));
    EXPECT_GE(p.bob.engine.AcceptedConnections, 2) << "the link was not set up anew";
    EXPECT_EQ(p.bob.questions.join(QLatin1Char(',')).toStdString(), "127.0.0.1") << "asked once only";
    EXPECT_FALSE(p.bob.engine.RelayMode);
}
