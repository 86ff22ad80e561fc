// The connection against the test peer, through the real socket layer: connect, hello, both
// cipher modes, void frames, keepalive, faults and the reconnect that follows them.
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/CryptoApi.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <gtest/gtest.h>
#include "client/parts/ChatLines.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using namespace testpeer::sections;

// Runs a real client connection against a scripted server in the same process and compares what
// both ends saw. The rig holds the client, a clock moved by hand and the lines the client printed;
// the peer accepts the socket, decodes frames and can be told to misbehave. A test typically sets
// the peer's behaviour, connects, pumps the event loop until the expected effect shows, then
// inspects the peer's frames and the client's state. Delays do not run out by themselves: the test
// advances the clock and calls the timer handler.
struct Session : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    // Bound from rig, so rig must stay declared above it: members are initialised in declaration
    // order.
    ConnectionPart& c = rig.client->connectionPart();

    void SetUp() override
    {
        // Reconnect delays are scaled by the last known number of online users: none here, whatever
        // an earlier test in this process left.
        ChatUsers.LastKnownCount = 0;
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without
        // a listening peer.
        ASSERT_TRUE(peer.Listen());
    }
    void TearDown() override
    {
        // The timers are stopped before the socket is closed, and all of it happens before the
        // members are destroyed. The peer is declared after the rig and so is destroyed first; the
        // client has let go of the connection by then.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.connectionPart().CloseServerSocket();
    }
    // Connects and waits for the hello and the client's switch to the peer's mode.
    void connectInMode(int mode)
    {
        // Has to be set before connecting, because the peer uses it to answer the hello.
        peer.HelloReplyMode = mode;
        rig.ConnectTo(peer);
        // A failing ASSERT returns from this helper alone, which must therefore stay void; the
        // calling test goes on after it.
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(mode));
        ASSERT_TRUE(peer.Fault().isEmpty()) << peer.Fault().toStdString();
    }
    // The reconnect timer's wait, run on the hand-driven clock.
    void runReconnectTimer()
    {
        ASSERT_TRUE(c.connectionPart().ReconnectTimerActive());
        // ReconnectDelay is in seconds and the clock in milliseconds; the extra one carries the
        // clock past the due time. A delay of 2 moves it by 2001.
        rig.Advance(uint32_t(c.connectionPart().ReconnectDelay) * 1000 + 1);
        // The handler is called directly instead of being waited for, and must leave the timer
        // stopped once it has run.
        c.connectionPart().tmReconnectTimer();
        EXPECT_FALSE(c.connectionPart().ReconnectTimerActive());
    }
};

// Builds the plain body a hello should have: command, build, client flags, hello flags, key
// length, key. With an empty key the length is zero and the body ends after seven bytes.
QByteArray expectedHello(int clientFlags, int flags, const QByteArray& key)
{
    // The build goes low byte first: 595 is 0x0253, hence 53 and then 02.
    QByteArray body("\xF4\x53\x02", 3);  // 244, build 595
    body.append(char(clientFlags));
    body.append(char(flags));
    // The key length is low byte first as well. A key of 276 bytes, 0x0114, gives 14 and then 01.
    body.append(char(key.size() & 0xFF));
    body.append(char(key.size() >> 8));
    return body + key;
}

}

TEST_F(Session, HelloInModeOneCarriesTheKeyAndIsByteExact)
{
    peer.HelloReplyMode = 1;
    rig.ConnectTo(peer);
    PeerFrame hello;
    ASSERT_TRUE(peer.TakePacket(244, &hello));
    EXPECT_TRUE(c.connectionPart().Connected);
    const PeerHello h = peer.LastHello();
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(h.build, 595);
    // 0x08 goes with a hello that carries a key; the tests below whose hello has none expect 0x00.
    EXPECT_EQ(h.helloFlags, 0x08);
    ASSERT_EQ(h.publicKey.size(), 276);
    EXPECT_EQ(hello.counterBefore, 0);
    // The expected plain body is put through the peer's transform with counter 0 and compared with
    // the raw bytes received. The client flags and the key come from the parsed hello, so this
    // pins the layout and the scrambling, not those two values.
    EXPECT_EQ(hello.wireBody, TestPeer::UnscrambleFromClient(expectedHello(h.clientFlags, 0x08, h.publicKey), 0))
        << "the hello is scrambled with counter 0";
    EXPECT_EQ(c.connectionPart().LocalIpText, "127.0.0.1");
    EXPECT_EQ(c.connectionPart().LocalUdpAddress, QByteArray("\x7F\x00\x00\x01\xD4\x7B", 6));
    EXPECT_TRUE(rig.HasLine(MW, 43, QStringLiteral("normal")));
    // This line is printed when the hello has to go without a key, so it must be absent here.
    EXPECT_FALSE(rig.HasLine(SYS, 56));

    // Traffic both ways in mode 1, the counters in step.
    ASSERT_TRUE(rig.WaitForMode(1));
    peer.SendCommand(11, "from the server");
    ASSERT_TRUE(rig.WaitForBodies(2));  // command 8 and this one
    // The literal is in two pieces because a hex escape takes all hex digits that follow it:
    // written as one, the f of "from" would become part of the escape.
    EXPECT_EQ(rig.bodies.last(), QByteArray("\x0B" "from the server"));
    // The payloads run from 0 to 400 bytes, so a packet with nothing after its command byte is
    // covered too.
    for (int i = 0; i < 5; ++i)
        c.connectionPart().SendPacket(200, QByteArray(i * 100, char('a' + i)));
    for (int i = 0; i < 5; ++i) {
        PeerFrame f;
        ASSERT_TRUE(peer.TakePacket(200, &f));
        EXPECT_EQ(f.payload, QByteArray(i * 100, char('a' + i)));
    }
    // Six frames came from the client: the hello, which used counter 0, and the five packets.
    EXPECT_EQ(peer.ReceiveCounter(), 6);
}

TEST_F(Session, ModeTwoExchangesTheSessionKeyAndCarriesTrafficBothWays)
{
    connectInMode(2);
    EXPECT_EQ(peer.Mode(), 2);
    peer.SendCommand(11, QByteArray(1000, 'z'));
    peer.SendCommand(11, "short");
    // The first body arrived while connecting, so the two sent here are at positions 1 and 2.
    ASSERT_TRUE(rig.WaitForBodies(3));
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0B") + QByteArray(1000, 'z'));
    EXPECT_EQ(rig.bodies[2], QByteArray("\x0B" "short"));
    c.connectionPart().SendPacket(200, "one");
    c.connectionPart().SendPacket(201, QByteArray(5000, 'q'));
    PeerFrame a, b;
    ASSERT_TRUE(peer.TakePacket(200, &a));
    ASSERT_TRUE(peer.TakePacket(201, &b));
    EXPECT_EQ(a.payload, "one");
    // The command byte and three letters make 4 plain bytes, yet 16 travel: in this mode a short
    // body is padded when it is encrypted.
    EXPECT_EQ(a.wireBody.size(), 16);
    EXPECT_EQ(b.payload, QByteArray(5000, 'q'));
    EXPECT_TRUE(peer.Fault().isEmpty());
}

TEST_F(Session, ModeZeroTurnsEncryptionOff)
{
    connectInMode(0);
    peer.SendCommand(11, "plain");
    ASSERT_TRUE(rig.WaitForBodies(2));
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0B" "plain"));
    c.connectionPart().SendPacket(200, "plain too");
    PeerFrame f;
    ASSERT_TRUE(peer.TakePacket(200, &f));
    // 0xC8 is command 200. The wire holds the plain body itself, neither scrambled nor padded.
    EXPECT_EQ(f.wireBody, QByteArray("\xC8" "plain too"));
}

// The first attempt breaks on the session key the peer spoils; the second has to work without any
// key exchange. What carries over between the two is the disabled state in CryptClient, so the
// next hello looks different although no setting was changed.
TEST_F(Session, BadSessionKeyEndsTheSessionAndTheNextHelloGoesWithoutAKey)
{
    peer.HelloReplyMode = 2;
    peer.CorruptSessionKey = true;
    rig.ConnectTo(peer);
    ASSERT_TRUE(peer.TakePacket(244));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(SYS, 56); }));
    EXPECT_TRUE(CryptClient.KeyExchangeDisabled());
    EXPECT_FALSE(c.connectionPart().Connected);
    // By the time the line is seen the client has closed its own side and scheduled the retry; the
    // peer notices the close a little later, hence the wait below.
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 2);
    ASSERT_TRUE(peer.WaitForDisconnect());

    // Emptied so that the positions checked below count from the second attempt.
    rig.ClearLines();
    peer.CorruptSessionKey = false;
    peer.HelloReplyMode = 1;
    rig.ExpectNewConnection();
    runReconnectTimer();
    PeerFrame hello;
    ASSERT_TRUE(peer.TakePacket(244, &hello));
    EXPECT_EQ(peer.Connections(), 2);
    EXPECT_EQ(peer.LastHello().helloFlags, 0x00);
    // Without a key the hello ends in its length field, and both bytes of that are zero.
    EXPECT_EQ(hello.payload.right(2), QByteArray(2, '\0'));
    ASSERT_GE(rig.Lines().size(), 2);
    // The line about the missing key has to come before the ordinary one that a hello with a key
    // gives as well.
    EXPECT_EQ(rig.Lines()[0].section, SYS);
    EXPECT_EQ(rig.Lines()[0].index, 56);
    EXPECT_EQ(rig.Lines()[1].section, MW);
    EXPECT_EQ(rig.Lines()[1].index, 43);
    // Frames of the new connection are parsed normally.
    ASSERT_TRUE(rig.WaitForMode(1));
    peer.SendCommand(11, "again");
    // last() may not be called on an empty list, hence the check in front of it.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.bodies.isEmpty() && rig.bodies.last() == QByteArray("\x0B" "again"); }));
}

// Frames are scrambled by a running counter, so a cancelled one cannot simply vanish: a void frame
// takes its place and uses up its count. The test queues four frames of one call with an ordinary
// packet behind them, cancels, and checks that the rest can still be read.
TEST_F(Session, CancelledMediaFramesLeaveVoidFramesThatKeepTheCountersInStep)
{
    connectInMode(1);
    rig.client->connectionPart().NoteServerVersion(600);
    // Hold the frames back so that there is something to cancel.
    c.connectionPart().Connected = false;
    for (int i = 0; i < 4; ++i) {
        // The payload begins with the same byte 11 that goes along as the third argument and that
        // the cancel call below names.
        QByteArray p = QByteArray(1, char(11)) + QByteArray(50, char('0' + i));
        c.connectionPart().SendCancellablePacket(214, p, QByteArray(1, char(11)));
    }
    c.connectionPart().SendPacket(200, "between");
    c.connectionPart().CancelQueuedCallFrames(11);
    // Set back before the flush, since the frames were held in the buffer by this flag being
    // false.
    c.connectionPart().Connected = true;
    c.connectionPart().FlushSendBuffer();
    c.connectionPart().SendPacket(201, "after");
    PeerFrame newest, between, after;
    ASSERT_TRUE(peer.TakePacket(214, &newest));
    ASSERT_TRUE(peer.TakePacket(200, &between));
    ASSERT_TRUE(peer.TakePacket(201, &after));
    // Of the four queued frames the last, filled with '3', is still sent whole, which leaves three
    // to be voided.
    EXPECT_EQ(peer.CountFrames(0xD7), 3);
    EXPECT_EQ(newest.payload, QByteArray(1, char(11)) + QByteArray(50, '3'));
    EXPECT_EQ(between.payload, "between");
    EXPECT_EQ(after.payload, "after");
    // Both ends counted the same number of frames, void ones included; otherwise the packets after
    // them could not have been unscrambled.
    EXPECT_EQ(peer.ReceiveCounter(), CryptClient.OutgoingCounter());
}

// A frame of megabytes leaves in many writes as the server reads; once all of it has gone the
// send buffer gives its memory back instead of holding it until the next packet, and the next
// packet still follows in order.
TEST_F(Session, ASendBufferThatHasGoneOutWholeGivesItsMemoryBack)
{
    connectInMode(1);
    QByteArray payload(6 * 1000 * 1000, Qt::Uninitialized);
    // The first term repeats after 256 bytes, the second adds one more for each further 1024. Byte
    // 0 is 0 and byte 1024 is 1, so a block that is lost, doubled or moved shows up in the
    // comparison.
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 13 + (i >> 10));
    // Taken before the move below, after which payload must not be relied on. Qt shares the data
    // between the two, so this does not copy the megabytes.
    const QByteArray expected = payload;
    c.connectionPart().SendPacket(242, std::move(payload));
    PeerFrame big;
    ASSERT_TRUE(peer.TakePacket(242, &big));
    // Compared inside EXPECT_TRUE, so a mismatch does not print six million bytes.
    EXPECT_TRUE(big.payload == expected);
    EXPECT_TRUE(c.connectionPart().SendBuffer.isEmpty());
    // An empty buffer may still hold its allocation; zero capacity shows that the memory was given
    // back.
    EXPECT_EQ(c.connectionPart().SendBuffer.capacity(), 0);
    c.connectionPart().SendPacket(201, "after");
    PeerFrame after;
    ASSERT_TRUE(peer.TakePacket(201, &after));
    EXPECT_EQ(after.payload, "after");
    EXPECT_EQ(peer.ReceiveCounter(), CryptClient.OutgoingCounter());
}

TEST_F(Session, KeepaliveFramesForNewServersCommandTwoHundredForOld)
{
    connectInMode(1);
    c.connectionPart().EndLoginDeadline();  // the session has begun
    // Stopped so that the handler runs when the test calls it and not in between.
    c.connectionPart().Events().tmtstcn.stop();
    // Version 581 gets the 0xD5 frame and 580 further down gets command 200, so the border lies
    // between these two.
    rig.client->connectionPart().NoteServerVersion(581);
    rig.Advance(60001);
    c.connectionPart().tmtstcnTimer();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer.CountFrames(0xD5) == 1; }));
    rig.Advance(30000);
    c.connectionPart().tmtstcnTimer();
    // Nothing is expected to arrive, so there is no condition to wait for; the pause gives a wrong
    // frame time to show.
    testpeer::PumpFor(20);
    EXPECT_EQ(peer.CountFrames(0xD5), 1) << "not again before another minute";
    rig.client->connectionPart().NoteServerVersion(580);
    // 30000 and 30001 make 60001 ms since the last keepalive, just over the minute again.
    rig.Advance(30001);
    c.connectionPart().tmtstcnTimer();
    EXPECT_TRUE(peer.TakePacket(200));
    EXPECT_EQ(peer.ReceiveCounter(), CryptClient.OutgoingCounter());
}

TEST_F(Session, SilenceOfTwoAndAHalfMinutesEndsTheConnection)
{
    connectInMode(1);
    // Otherwise the log-in deadline would still be armed and could end the connection first, with
    // a different line.
    c.connectionPart().EndLoginDeadline();  // the session has begun
    rig.Advance(11000);  // a short-lived connection keeps the range of the fault
    c.connectionPart().ConnectTick = 0;
    c.connectionPart().LastReceiveTick = rig.now;
    // Exactly two and a half minutes of silence, which must still be tolerated.
    rig.Advance(150000);
    c.connectionPart().tmtstcnTimer();
    EXPECT_TRUE(c.connectionPart().Connected);
    // Now 160001 ms have passed since the last byte, and the same handler gives the connection up.
    rig.Advance(10001);
    c.connectionPart().tmtstcnTimer();
    EXPECT_TRUE(rig.HasLine(MW, 82, QStringLiteral("error_nc")));
    EXPECT_FALSE(c.connectionPart().Connected);
    EXPECT_GE(c.connectionPart().ReconnectDelay, 10);
    EXPECT_LT(c.connectionPart().ReconnectDelay, 80);
    ASSERT_TRUE(peer.WaitForDisconnect());
}

// A server that trickles a byte a second never lets the silence check fire: the log-in has a
// deadline of its own, from the connection made until the session begins, and when it passes the
// connection is given up with the attempt's own reconnect delays.
TEST_F(Session, ALogInThatTricklesIsGivenUpAtItsDeadline)
{
    connectInMode(1);
    const uint32_t start = c.connectionPart().LoginStartTick;
    ASSERT_TRUE(c.connectionPart().LoginDeadlineArmed);
    // A greeting's header and then one byte a second: never a whole frame.
    peer.SendRaw(QByteArray("\xD6\x40\x00\x00", 4));
    while (rig.now - start < ConnectionPart::LoginDeadlineMs) {
        // Steps of one second, the last one shortened to land exactly on the deadline. At that
        // very tick the connection must still stand; one millisecond later it is given up.
        rig.Advance(std::min<uint32_t>(1000, ConnectionPart::LoginDeadlineMs - (rig.now - start)));
        peer.SendRaw(QByteArray(1, 'x'));
        // Waits until the byte has been taken in at the current tick, so the silence check has
        // nothing to count and cannot be what ends the connection.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().LastReceiveTick == rig.now; }));
        c.connectionPart().tmtstcnTimer();
        ASSERT_TRUE(c.connectionPart().Connected) << "given up early, at " << rig.now - start;
    }
    rig.Advance(1);
    c.connectionPart().tmtstcnTimer();
    EXPECT_FALSE(c.connectionPart().Connected);
    EXPECT_TRUE(rig.HasLine(QStringLiteral("Connection"), 0, QStringLiteral("error_nc")));
    EXPECT_GE(c.connectionPart().ReconnectDelay, 30);
    EXPECT_LT(c.connectionPart().ReconnectDelay, 90);
    ASSERT_TRUE(peer.WaitForDisconnect());
}

// The deadline ends with the session's beginning, and waits while the client waits for the user:
// a long session, or a login dialog left open, is never cut by it.
TEST_F(Session, TheLogInDeadlineEndsWithTheSessionsBeginning)
{
    // Both commands must disarm the deadline; 29 is sent with one byte of payload, 33 with none.
    for (const int ending : {33, 29}) {
        SCOPED_TRACE(ending);
        connectInMode(1);
        // One millisecond is left, so the command arrives while the deadline still counts.
        rig.Advance(ConnectionPart::LoginDeadlineMs - 1);
        peer.SendCommand(ending, ending == 29 ? QByteArray(1, '\x01') : QByteArray());
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.connectionPart().LoginDeadlineArmed; }));
        rig.Advance(ConnectionPart::LoginDeadlineMs * 2);
        // Marked as just heard from; otherwise the long jump of the clock could trip the silence
        // check instead.
        c.connectionPart().LastReceiveTick = rig.now;
        c.connectionPart().tmtstcnTimer();
        EXPECT_TRUE(c.connectionPart().Connected);
        EXPECT_FALSE(rig.HasLine(QStringLiteral("Connection"), 0));
        // Closed, and the close waited for, so that the second round starts with a connection of
        // its own.
        c.connectionPart().CloseServerSocket();
        ASSERT_TRUE(peer.WaitForDisconnect());
    }
}

TEST_F(Session, BadHeaderFromTheServerEndsInAnAnnouncedReconnect)
{
    connectInMode(1);
    // Sent raw, past the peer's own framing, so that the client's parser meets a header it has to
    // reject.
    peer.SendRaw(QByteArray("\xD5\x00\x00\x00", 4));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.ModuleErrors().isEmpty(); }));
    EXPECT_EQ(rig.ModuleErrors()[0], qMakePair(51, 0));
    EXPECT_TRUE(rig.HasLine(MW, 44));
    EXPECT_GE(c.connectionPart().ReconnectDelay, 20);
    EXPECT_LT(c.connectionPart().ReconnectDelay, 40);
    ASSERT_TRUE(peer.WaitForDisconnect());
    runReconnectTimer();
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_EQ(peer.Connections(), 2);
}

TEST_F(Session, SplitWritesFromTheServerAreReassembled)
{
    connectInMode(1);
    // Switched on after the hello, so it applies to the two commands below. The client has to join
    // each frame from pieces and find where the second one begins.
    peer.SplitWrites = true;
    peer.SendCommand(11, "one byte at a time");
    peer.SendCommand(12, "and another");
    ASSERT_TRUE(rig.WaitForBodies(3));
    EXPECT_EQ(rig.bodies[1], QByteArray("\x0B" "one byte at a time"));
    EXPECT_EQ(rig.bodies[2], QByteArray("\x0C" "and another"));
}

TEST_F(Session, DroppedConnectionIsRetriedAfterOneSecondWhenItStoodLong)
{
    connectInMode(1);
    // Just over ten seconds of standing connection. The one-second retry depends on it: the next
    // test drops a fresh connection and gets a delay from a wider range.
    rig.Advance(10001);
    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(MW, 39); }));
    EXPECT_TRUE(rig.HasLine(MW, 39, QStringLiteral("error_nc")));
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 1);
    EXPECT_FALSE(c.connectionPart().Connected);
    EXPECT_TRUE(c.connectionPart().ConnectionLostReported);
    runReconnectTimer();
    ASSERT_TRUE(peer.TakePacket(244));
    EXPECT_FALSE(c.connectionPart().ConnectionLostReported) << "the hello clears it";
}

TEST_F(Session, DroppedConnectionScalesItsDelayByTheUsersOnlineBeforeTheSessionEnded)
{
    ChatUsers.Clear();
    connectInMode(1);
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(ChatUsers.AddUser());
        ChatUsers.SetName(i, QStringLiteral("user%1").arg(i));
    }
    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(MW, 39); }));
    EXPECT_EQ(ChatUsers.Count, 0) << "the session's end empties the list";
    // 10 to 89 seconds, halved for 40 users.
    EXPECT_GE(c.connectionPart().ReconnectDelay, 5);
    // 10 / 2 is 5, and 89 / 2 rounds down to 44. The list is empty by now, so the halving must
    // come from the size remembered before it was cleared.
    EXPECT_LE(c.connectionPart().ReconnectDelay, 44);
    ChatUsers.Init();
}

TEST_F(Session, CloseAfterAVersionRefusalIsIgnored)
{
    connectInMode(1);
    rig.client->connectionPart().VersionRefused = true;
    peer.DropClient();
    // A fixed pause, as the point is that nothing happens: neither a line nor a timer.
    testpeer::PumpFor(100);
    EXPECT_FALSE(rig.HasLine(MW, 39));
    EXPECT_FALSE(c.connectionPart().ReconnectTimerActive());
    rig.client->connectionPart().VersionRefused = false;
}

TEST_F(Session, RefusedConnectionAndUnresolvableHost)
{
    quint16 closed;
    {
        // Port 0 lets the system pick a free port. The server closes at the end of the block,
        // which leaves a port number where nothing listens.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closed = s.serverPort();
    }
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("127.0.0.1:%1").arg(closed);
    c.connectionPart().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(MW, 40); }));
    EXPECT_TRUE(rig.HasLine(MW, 40, QStringLiteral("error_nc")));
    // The address is already filled in, while %CODE% still stands in the text as a placeholder.
    EXPECT_TRUE(rig.Lines().last().text.startsWith(QStringLiteral("MainWindow#40|127.0.0.1:%1|%CODE%|").arg(closed)))
        << rig.Lines().last().text.toStdString();
    EXPECT_GE(c.connectionPart().ReconnectDelay, 30);
    EXPECT_LT(c.connectionPart().ReconnectDelay, 90);
    // A timer left running would keep its own delay and ignore the one from the next failure.
    c.connectionPart().Events().tmReconnect.stop();

    // The .invalid domain is reserved and does not resolve, so no fake resolver is needed.
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("no-such-host.invalid");
    c.connectionPart().Connect();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("Connection"), 4); }));
    EXPECT_TRUE(rig.HasLine(QStringLiteral("Connection"), 4, QStringLiteral("error_nc")));
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
}

// Sends a list of error codes through the one handler and checks line, style and delay for each.
// 10014 prints a line but schedules nothing, and 10035 does neither.
TEST_F(Session, SocketErrorTable)
{
    struct Case {
        int code;
        int index;
        const char* style;
        // The upper bound is exclusive. The ranges apply unscaled because the fixture sets the
        // known number of users to 0.
        int min, max;  // -1: no reconnect
    } cases[] = {
        {10050, 21, "error", 3, 60},
        {10099, 41, "error_nc", 10, 80},     {10049, 42, "error_nc", 30, 90}, {10060, 42, "error_nc", 30, 90},
        {10061, 40, "error_nc", 30, 90}, {10051, 80, "error_nc", 70, 90}, {10065, 81, "error_nc", 70, 90},
        {100, 82, "error_nc", 10, 80},   {10054, 41, "error_nc", 10, 80}, {10014, 41, "system", -1, -1},
        {10035, -1, "", -1, -1},
    };
    c.connectionPart().ConnSettings.Server_address = QStringLiteral("chat.example:9750");
    rig.client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    rig.client->chatLines().OpenChatWindow(QStringLiteral("#c"), ChatWindowOpening::Silent);
    for (const auto& tc : cases) {
        rig.ClearLines();
        c.connectionPart().Events().tmReconnect.stop();
        // With ConnectTick at 0 the delay comes from the fault's own range, not from the
        // one-second retry given to a connection that stood long.
        c.connectionPart().ConnectTick = 0;
        c.connectionPart().HandleSocketError(tc.code, 101);
        if (tc.index == 41) {
            EXPECT_TRUE(rig.Lines()[0].text.startsWith(
                QStringLiteral("MainWindow#41|%SERV%|%1 - 101|").arg(tc.code)));
        }
        if (tc.index == 42 || tc.index == 40) {
            EXPECT_TRUE(rig.Lines()[0].text.startsWith(QStringLiteral("MainWindow#%1|chat.example:9750|").arg(tc.index)));
        }
        // Exactly one line in the system window; the lines that end the session also go to every
        // other open chat window, in the system style.
        if (tc.index >= 0) {
            EXPECT_EQ(rig.Lines().size(), 1) << tc.code;
        }
        const QList<sSystemLine> copies = testpeer::SystemLines().Lines(QStringLiteral("#c"));
        if (tc.code == 100 || (tc.index == 41 && tc.code != 10014)) {
            ASSERT_EQ(copies.size(), 1) << tc.code;
            EXPECT_EQ(copies[0].style, "system");
            EXPECT_EQ(copies[0].text, rig.Lines()[0].text) << tc.code;
        } else {
            EXPECT_TRUE(copies.isEmpty()) << tc.code;
        }
        if (tc.index < 0) {
            EXPECT_TRUE(rig.Lines().isEmpty()) << tc.code;
        } else {
            EXPECT_TRUE(rig.HasLine(MW, tc.index, QString::fromLatin1(tc.style))) << tc.code;
        }
        EXPECT_EQ(c.connectionPart().ReconnectTimerActive(), tc.min >= 0) << tc.code;
        if (tc.min >= 0) {
            EXPECT_GE(c.connectionPart().ReconnectDelay, tc.min) << tc.code;
            EXPECT_LT(c.connectionPart().ReconnectDelay, tc.max) << tc.code;
        }
    }
}

TEST_F(Session, AddressInUseRetriesElevenTimesThenGoesStraightThroughTheTimer)
{
    for (int i = 1; i <= 11; ++i) {
        // A running timer keeps its first delay, so without the stop the later calls would
        // schedule nothing of their own.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().HandleSocketError(10048, 116);
        EXPECT_EQ(c.connectionPart().ReconnectDelay, 20);
    }
    EXPECT_EQ(rig.CountLines(MW, 45), 11);
    c.connectionPart().Events().tmReconnect.stop();
    // Set before the twelfth call, since the timer started by it will connect to this address.
    c.connectionPart().ConnSettings.Server_address = peer.Address();
    c.connectionPart().HandleSocketError(10048, 116);
    EXPECT_TRUE(rig.HasLine(MW, 22, QStringLiteral("error_nc")));
    EXPECT_EQ(rig.Lines().last().text, QStringLiteral("MainWindow#22|%SERV%|%CODE%|31700|31700|%DAYS%|%HOURS%|%MINS%|%REASON%|%CHAN%"));
    EXPECT_TRUE(c.connectionPart().ReconnectTimerActive());
    // The delay is zero, yet the attempt still goes through the timer instead of starting inside
    // the error handler.
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 0);
    rig.Advance(1);
    c.connectionPart().tmReconnectTimer();
    EXPECT_TRUE(peer.TakePacket(244)) << "a new attempt at once";
    EXPECT_EQ(c.connectionPart().AddressInUseCount, 0) << "the hello resets the count";
}

TEST_F(Session, ReconnectDelayIsScaledByTheNumberOfOnlineUsers)
{
    struct Case {
        // lo and hi are the bounds after scaling. The listed results fit a factor of 0.5 for 30
        // and 40 users, 0.75 for 100 and 300, 1.2 for 700 and 1.4 for 2000, rounded down: 89 * 1.4
        // = 124.6 gives 124. With min equal to max the result is fixed.
        int users, min, max, lo, hi;
    } cases[] = {
        {40, 10, 90, 5, 44}, {2000, 10, 90, 14, 124}, {30, 20, 20, 10, 10}, {0, 20, 20, 20, 20},
        {100, 20, 20, 15, 15}, {700, 20, 20, 24, 24}, {300, 400, 400, 300, 300},
    };
    // The session's end has already emptied the list: the size it had last is what counts.
    ChatUsers.Clear();
    const int saved = ChatUsers.LastKnownCount;
    for (const auto& tc : cases) {
        // The delay is drawn from a range, so a single try would prove little.
        for (int round = 0; round < 20; ++round) {
            c.connectionPart().Events().tmReconnect.stop();
            ChatUsers.LastKnownCount = tc.users;
            c.connectionPart().ScheduleReconnect(tc.min, tc.max, false, true);
            ChatUsers.LastKnownCount = saved;
            EXPECT_GE(c.connectionPart().ReconnectDelay, tc.lo) << tc.users;
            EXPECT_LE(c.connectionPart().ReconnectDelay, tc.hi) << tc.users;
        }
    }
    // The first delay wins while the timer runs; disabled reconnects schedule nothing.
    c.connectionPart().Events().tmReconnect.stop();
    c.connectionPart().ScheduleReconnect(5, 5, false, false);
    c.connectionPart().ScheduleReconnect(50, 50, false, false);
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 5);
    c.connectionPart().Events().tmReconnect.stop();
    c.connectionPart().ReconnectEnabled = false;
    c.connectionPart().ScheduleReconnect(7, 7, false, false);
    EXPECT_FALSE(c.connectionPart().ReconnectTimerActive());
    c.connectionPart().ReconnectEnabled = true;
}

TEST_F(Session, ReadEventDuringANestedLoopInAHandlerIsParsedAfterTheHandler)
{
    connectInMode(1);
    bool inHandler = false;
    bool dispatchedInside = false;
    rig.onBody = [&](const QByteArray& b) {
        if (inHandler)
            dispatchedInside = true;
        if (b == QByteArray("\x0B" "modal")) {
            inHandler = true;
            peer.SendCommand(12, "meanwhile");
            // A modal dialog's loop: the socket's read event comes and appends the bytes.
            testpeer::PumpUntil([&] { return !c.connectionPart().ReceiveBuffer.isEmpty(); }, 2000);
            inHandler = false;
        }
    };
    peer.SendCommand(11, "modal");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.bodies.isEmpty() && rig.bodies.last() == QByteArray("\x0C" "meanwhile"); }));
    EXPECT_FALSE(dispatchedInside) << "no second parser inside the handler";
}

TEST_F(Session, FailedKeyGenerationSendsTheHelloWithoutAKey)
{
    // Armed before connecting, because the key is made on the way to the hello.
    hvCryptFailNextGenKey(1);
    peer.HelloReplyMode = 1;
    rig.ConnectTo(peer);
    PeerFrame hello;
    ASSERT_TRUE(peer.TakePacket(244, &hello));
    EXPECT_EQ(peer.LastHello().helloFlags, 0x00);
    EXPECT_TRUE(peer.LastHello().publicKey.isEmpty());
    ASSERT_TRUE(rig.HasLine(SYS, 56, QStringLiteral("error")));
    EXPECT_TRUE(rig.Lines()[0].text.startsWith(QStringLiteral("System#56|%SERV%|2|")));
    EXPECT_FALSE(CryptClient.KeyExchangeDisabled()) << "only a cipher error turns it off";
}

TEST_F(Session, StartConnectingNeedsAnAddressAndStartsTheKeepaliveTimer)
{
    // With an empty address the call does nothing: no socket is opened and the keepalive timer
    // stays off.
    c.connectionPart().ConnSettings.Server_address.clear();
    c.connectionPart().StartConnecting();
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
    EXPECT_FALSE(c.connectionPart().KeepaliveTimerActive());
    c.connectionPart().ConnSettings.Server_address = peer.Address();
    c.connectionPart().StartConnecting();
    EXPECT_TRUE(c.connectionPart().KeepaliveTimerActive());
    ASSERT_TRUE(peer.TakePacket(244));
    // A reconnect timer that finds reconnecting forbidden stops without connecting.
    c.connectionPart().CloseServerSocket();
    // Scheduled while reconnecting is still allowed, because with ReconnectEnabled false the timer
    // would not start at all.
    c.connectionPart().ScheduleReconnect(1, 1, false, false);
    c.connectionPart().ReconnectEnabled = false;
    // Well past the one second due, so it is the flag and not the time that keeps the client from
    // connecting.
    rig.Advance(5000);
    c.connectionPart().tmReconnectTimer();
    EXPECT_FALSE(c.connectionPart().ReconnectTimerActive());
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
    c.connectionPart().ReconnectEnabled = true;
}
