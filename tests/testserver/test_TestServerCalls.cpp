// The test server passes one-to-one call signalling between logged-in clients and relays media
// datagrams to the listed users, each with his own key written in.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerCalls.h"
#include "tests/support/WireClient.h"

namespace {

// Three logged-in clients share one test server. A test sends packet 214 from one client and
// checks what the others receive as code 74, whose first byte tells the kind of message. Call
// signals are unpacked by readCallSignal, while relayed datagrams are read field by field in their
// own test. SetUp discards the login traffic, so a test sees only what its own packets caused.
class CallServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
        ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
        ASSERT_TRUE(cat.Login(server, QStringLiteral("cat")));
        for (WireClient* c : {&ann, &ben, &cat}) {
            c->Settle();
            c->Forget();
        }
    }
    TestServer server;
    WireClient ann, ben, cat;
};

struct CallSignal {
    int sub = -1;
    QString name;
    QByteArray key;
    QByteArray address;
};

CallSignal readCallSignal(const QByteArray& body)
{
    hvDataGet d;
    d.SetData(body);
    CallSignal s;
    s.sub = d.ReadByte();
    s.name = d.ReadStringW8();
    // Only kinds 0 and 1 are read for a key and an address; for a hang-up (2) both stay empty. A
    // group request is sent as kind 3, so a key found in its signal also shows that it arrived as
    // 0 or 1.
    if (s.sub == 0 || s.sub == 1) {
        s.key = d.ReadStringA8();
        s.address = d.ReadStringA8();
    }
    return s;
}

}  // namespace

TEST_F(CallServerTest, RequestAnswerAndHangUpReachTheOtherSideWithKeyAndAddress)
{
    // The name in a sent packet is the recipient's; in the delivered signal the sender's name
    // stands in its place.
    ann.Send(214, ByteToBin(0) + PackStringW8(QStringLiteral("ben")) + PackStringA8("KANN"));
    QByteArray body;
    ASSERT_TRUE(ben.Take(74, &body));
    CallSignal s = readCallSignal(body);
    EXPECT_EQ(s.sub, 0);
    EXPECT_EQ(s.name, QStringLiteral("ann"));
    EXPECT_EQ(s.key, QByteArray("KANN"));
    // The wire client logs in with an all-zero UDP address; it comes back as given.
    EXPECT_EQ(s.address, QByteArray(6, '\0'));

    ben.Send(214, ByteToBin(1) + PackStringW8(QStringLiteral("ann")) + PackStringA8("KBEN"));
    ASSERT_TRUE(ann.Take(74, &body));
    s = readCallSignal(body);
    EXPECT_EQ(s.sub, 1);
    EXPECT_EQ(s.name, QStringLiteral("ben"));
    EXPECT_EQ(s.key, QByteArray("KBEN"));
    EXPECT_EQ(s.address.size(), 6);

    ben.Send(214, ByteToBin(2) + PackStringW8(QStringLiteral("ann")));
    ASSERT_TRUE(ann.Take(74, &body));
    s = readCallSignal(body);
    EXPECT_EQ(s.sub, 2);
    EXPECT_EQ(s.name, QStringLiteral("ben"));
    ann.Settle();
    EXPECT_EQ(cat.Count(74), 0) << "nobody else hears of the call";
}

TEST_F(CallServerTest, GroupRequestGoesToEveryListedUserAndABlockedPathGetsADeadPort)
{
    CallOptions(server).DirectPathBlocked = true;
    // After the kind come the number of users, here 2, and then one name and key for each.
    QByteArray group = ByteToBin(3) + ByteToBin(2);
    group += PackStringW8(QStringLiteral("ben")) + PackStringA8("KB01");
    group += PackStringW8(QStringLiteral("cat")) + PackStringA8("KC01");
    ann.Send(214, group);
    QByteArray body;
    ASSERT_TRUE(ben.Take(74, &body));
    CallSignal s = readCallSignal(body);
    EXPECT_EQ(s.key, QByteArray("KB01"));
    ASSERT_EQ(s.address.size(), 6);
    // The last two of the six address bytes are the port, low byte first: 9 and 0 give 9 | 0 << 8
    // = 9.
    EXPECT_EQ(quint8(s.address[4]) | quint8(s.address[5]) << 8, 9);
    ASSERT_TRUE(cat.Take(74, &body));
    EXPECT_EQ(readCallSignal(body).key, QByteArray("KC01"));
}

TEST_F(CallServerTest, RelayedMediaReachEachListedUserWithHisOwnKey)
{
    QByteArray list = ByteToBin(2);
    list += PackStringW8(QStringLiteral("ben")) + PackStringA8("BKEY");
    list += PackStringW8(QStringLiteral("cat")) + PackStringA8("CKEY");
    // The head is 1 + 4 + 1 = 6 bytes, and ZZZZ holds the place where each recipient's key goes.
    // With "voice" the datagram is 11 bytes long before and after the relay.
    const QByteArray datagram = QByteArray("\x12" "ZZZZ" "\x0B", 6) + "voice";
    // The list carries its own length because the datagram after it has none and runs to the end
    // of the packet.
    ann.Send(214, ByteToBin(10) + PackStringA16(list) + datagram);
    for (auto [client, key] : {std::pair{&ben, QByteArray("BKEY")}, std::pair{&cat, QByteArray("CKEY")}}) {
        QByteArray body;
        ASSERT_TRUE(client->Take(74, &body));
        hvDataGet d;
        d.SetData(body);
        EXPECT_EQ(d.ReadByte(), 10);
        EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
        EXPECT_EQ(d.ReadStringA8(), QByteArray("\x7F\x00\x00\x01", 4));
        EXPECT_EQ(d.GetRest(), QByteArray("\x12", 1) + key + QByteArray("\x0B", 1) + "voice");
    }
    // A datagram shorter than its head, or a key that is not 4 bytes, is not relayed.
    QByteArray badKey = ByteToBin(1) + PackStringW8(QStringLiteral("ben")) + PackStringA8("BK");
    // Each of these two packets breaks one rule only: a 2-byte key with a good datagram, then a
    // good list with a 4-byte datagram.
    ann.Send(214, ByteToBin(10) + PackStringA16(badKey) + datagram);
    ann.Send(214, ByteToBin(10) + PackStringA16(list) + QByteArray("\x12" "ZZZ", 4));
    ann.Settle();
    ben.Settle();
    EXPECT_EQ(ben.Count(74), 0);
}
