// The local test server carries traffic between clients: bare clients log in over loopback with
// the real frames and scrambler and look at the exact bodies the server sends them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"
#include "tests/support/WireClient.h"

namespace {

// Reverses the packing that textMessage does: there the characters are turned to bytes and then
// compressed, so here the bytes are decompressed first and turned to characters after that. It
// expects the bare contents of the A16 string, without its length prefix, as ReadStringA16 hands
// it over.
QString text(const QByteArray& a16Payload)
{
    return BinToStringW(DecompressString(a16Payload));
}

// The names of a command 17 list, in order.
QStringList listNames(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    // The list starts with the number of entries, and the entries follow without separators. The
    // loop therefore depends on reading each entry to its exact end.
    const int n = d.ReadWord();
    QStringList names;
    for (int i = 0; i < n; ++i) {
        // The results of these reads are dropped, but the reads move the position. Leaving one
        // out, or changing its width, would make the next name start in the middle of another
        // field. The name is the fourth field; six more fields follow it before the next entry
        // begins.
        d.ReadByte();
        d.ReadWord();
        d.ReadWord();
        names << d.ReadStringW8();
        d.ReadStringA8();
        d.ReadByte();
        d.ReadStringW8();
        d.ReadByte();
        d.ReadU24();
        d.ReadStringW8();
    }
    return names;
}

// The parts of a command 12 body that the tests compare. The mode stays -1 until a body has been
// read, and the inviter stays empty unless the mode is 4. The members are positions in the
// server's user list, not names, so the numbers expected in a test depend on the order of the
// logins before it.
struct Join12 {
    int mode = -1;
    QString inviter, channel, topic, topicAuthor;
    QList<int> members;
};
// Takes a join body apart in wire order. Fields that no test compares are still read, because the
// later ones can be found only by passing over them.
Join12 readJoin(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    Join12 j;
    j.mode = d.ReadByte();
    // The inviter is on the wire only in mode 4, the join that follows an accepted invitation.
    // Reading it in another mode would take the channel's name for the inviter and shift the rest
    // of the body.
    if (j.mode == 4)
        j.inviter = d.ReadStringW8();
    j.channel = d.ReadStringW8();
    d.ReadByte();
    d.ReadByte();
    j.topic = d.ReadStringW8();
    j.topicAuthor = d.ReadStringW8();
    d.ReadDouble();
    d.ReadStringA16();
    // The member list is a block of its own inside the body, with its own length in front and its
    // own count word within, so a second reader goes through it. For the three users alice, ann
    // and ben at positions 0, 2 and 3 it would hold the count 3 and then the words 0, 2 and 3.
    const QByteArray members = d.ReadStringA24();
    hvDataGet m;
    m.SetData(members);
    const int n = m.ReadWord();
    for (int i = 0; i < n; ++i)
        j.members << m.ReadWord();
    return j;
}

// Builds the body that both 248 (to a channel) and 246 (to one user) take: the kind, the target's
// name, then the compressed text. The target is a channel's name for the first and a user's name
// for the second, and the layout is the same.
QByteArray textMessage(const QString& target, const QString& body, int kind = 0)
{
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, target);
    AppendStringA16(p, CompressString(StringWToBin(body)));
    return p;
}

// Many expected bodies are put together from this and the other packing helpers and compared as
// whole byte strings. Such a comparison also fails on a surplus byte at the end, which reading
// field by field would miss unless Remaining is checked too.
QByteArray w8(const QString& s) { return PackStringW8(s); }

// A listening server with two scripted users, and two bare clients that are not yet connected. The
// clients are declared after the server, so they are destroyed before it. Tests that need the
// server set up differently before it listens do not use this fixture but make a server of their
// own.
class TestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted users are added before anybody can log in, so alice has position 0 and bob
        // position 1. The first real login gets position 2.
        server.AddScriptedUser(QStringLiteral("alice"), true);
        server.AddScriptedUser(QStringLiteral("bob"), false);
        ASSERT_TRUE(server.Listen());
    }
    // Both logged in, everything of the logins taken.
    void loginBoth()
    {
        // The order of these two logins fixes the positions that the member lists of later tests
        // name: ann is 2 and ben is 3.
        ASSERT_TRUE(ann.Login(server, QStringLiteral("ann"), true));
        ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
        // Ann was there when ben came, so she is told that he is online. Waiting for that shows
        // that his login has reached her before her queue is emptied.
        ASSERT_TRUE(ann.Take(20));
        // Settling comes before forgetting. A packet of the logins that was still on its way would
        // otherwise arrive after the queues were emptied, and be taken for an answer to the first
        // command of the test.
        ann.Settle();
        ben.Settle();
        ann.Forget();
        ben.Forget();
    }
    TestServer server;
    WireClient ann, ben;
};

TEST_F(TestServerTest, ListensOnLoopbackOnly)
{
    EXPECT_TRUE(server.Address().startsWith(QStringLiteral("127.0.0.1:")));
    TestServer other;
    // The same port on loopback is taken, so the second server cannot have it.
    EXPECT_FALSE(other.Listen(server.Port()));
}

// The greeting and login bodies are written by hand here, not by WireClient's Login, so that the
// exact answers can be looked at one after the other. Ann stops after the greeting and never logs
// in; ben and carl do, which decides the positions expected below.
TEST_F(TestServerTest, LoginAnswersInTheOrderTheClientNeeds)
{
    ASSERT_TRUE(ann.Connect(server));
    QByteArray hello;
    // The opening body: a version word, two bytes and the client's public key as an A16 string.
    // With an empty key the server has nothing to encrypt a session key with and answers mode 1.
    // The test that offers a key also sets 0x08 in the second byte.
    AppendWord(hello, 595);
    AppendByte(hello, 0);
    AppendByte(hello, 0);
    AppendStringA16(hello, QByteArray());
    ann.Send(244, hello);
    QByteArray mode, greeting;
    ASSERT_TRUE(ann.Take(8, &mode));
    EXPECT_EQ(mode, QByteArray(1, '\x01')) << "no key offered: mode 1";
    ASSERT_TRUE(ann.Take(9, &greeting));
    EXPECT_EQ(BinToWord(greeting.left(2)), 592);
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));

    QByteArray accepted;
    ann.Forget();
    WireClient carl;
    ASSERT_TRUE(carl.Connect(server));
    carl.Send(244, hello);
    ASSERT_TRUE(carl.Take(9));
    QByteArray login;
    // The login body up to its last field, the user's state. The text "busy" at the end is what
    // ben receives in the 49 further down, so the two have to be changed together.
    AppendWord(login, 0);
    AppendByte(login, 0x01);
    AppendStringA8(login, QByteArray(16, 'm'));
    AppendStringW8(login, QStringLiteral("carl"));
    AppendByte(login, 0);
    AppendStringW8(login, QStringLiteral("5.92a"));
    login += QByteArray(6, '\0');
    AppendStringA8(login, QByteArray());
    AppendStringW8(login, QString());
    AppendStringW8(login, QStringLiteral("busy"));
    carl.Send(224, login);
    ASSERT_TRUE(carl.Take(26, &accepted));

    hvDataGet d;
    d.SetData(accepted);
    const int rights = d.ReadByte();
    // The mask covers two bits, of which 0x02 has to be set and 0x10 clear. A rights byte of 0x03
    // passes, since 0x03 & 0x12 is 0x02; a byte of 0x12 fails, since both bits are left.
    EXPECT_EQ(rights & 0x12, 0x02) << "no \"client out of date\" line";
    ServerOptionsRecord options;
    ParseServerOptions(d.ReadStringA8(), options);
    // The checks below look at the options as they stand after validation, so a value that
    // validation changes is judged in its changed form and not as it was sent.
    ValidateServerOptions(options);
    EXPECT_GT(options.ChannelPictureLevel, 1) << "pictures in channels";
    EXPECT_GT(options.PrivatePictureLevel, 0) << "pictures in private chats";
    // Both bits have to be set, 0x02 and 0x04, so the masked value is compared with 0x06. A test
    // for nonzero would also pass with one of the two missing.
    EXPECT_EQ(options.Flags2 & 0x06, 0x06) << "files in channels and private chats";
    EXPECT_GT(options.ChannelFileMaxKB, 0);
    EXPECT_GT(options.PrivateFileMaxKB, 0);
    EXPECT_LT(options.ActivityLevel, 4) << "long user records";
    EXPECT_TRUE(d.ReadStringW8().isEmpty()) << "no server-made password";
    // These are the 16 bytes of the pack's id and the 4 bytes of its size, read here in one go.
    // The test of the shipped pack reads the same place as two fields.
    const QByteArray pack = d.ReadBytes(20);
    EXPECT_EQ(pack, QByteArray(20, '\0')) << "no pack file given: nothing to announce";

    QByteArray list;
    ASSERT_TRUE(carl.Take(17, &list));
    EXPECT_EQ(listNames(list),
              (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("ben"), QStringLiteral("carl")}));
    QByteArray join;
    ASSERT_TRUE(carl.Take(12, &join));
    const Join12 j = readJoin(join);
    EXPECT_EQ(j.mode, 3) << "the login's last automatic join";
    EXPECT_EQ(j.channel, QStringLiteral("main"));
    // Ann is connected but not logged in, so she has no position. The list is alice 0, bob 1, ben
    // 2 and carl 3, and all four are in the main channel.
    EXPECT_EQ(j.members, (QList<int>{0, 1, 2, 3}));
    ASSERT_TRUE(carl.Take(33));

    // The others learn of him: online (20), his state (49, no lines), his join (23).
    QByteArray online, state, joined;
    ASSERT_TRUE(ben.Take(20, &online));
    hvDataGet o;
    o.SetData(online);
    // A word, a byte and another word stand before the name in a command 20 body. They are passed
    // over to reach it.
    o.ReadWord();
    o.ReadByte();
    o.ReadWord();
    EXPECT_EQ(o.ReadStringW8(), QStringLiteral("carl"));
    ASSERT_TRUE(ben.Take(49, &state));
    // The last byte is 255 when the state is announced because of a login. When a user changes his
    // state with 221 the same command ends in 0 instead, as the test of states expects.
    EXPECT_EQ(state, w8(QStringLiteral("carl")) + w8(QStringLiteral("busy")) + ByteToBin(255));
    ASSERT_TRUE(ben.Take(23, &joined));
    EXPECT_EQ(joined, w8(QStringLiteral("carl")) + w8(QStringLiteral("main")));
}

TEST_F(TestServerTest, RefusesNamesInUseAndNamesNotAllowed)
{
    // Ann has to be online for the first case, since her name is refused because it is in use and
    // not because of its form.
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    struct Case {
        QString name;
        int reason;
    };
    // Reason 102 stands for a name in use, whether a real client or a scripted user holds it.
    // Reason 105 stands for a name that is not allowed: empty, starting with a space or with an
    // ampersand, or longer than 40 characters. The 41 characters here and the 40 after the loop
    // mark both sides of that limit.
    const Case cases[] = {
        {QStringLiteral("ann"), 102},
        {QStringLiteral("alice"), 102},
        {QString(), 105},
        {QStringLiteral(" padded"), 105},
        {QStringLiteral("&private"), 105},
        {QString(41, QLatin1Char('x')), 105},
    };
    for (const Case& c : cases) {
        WireClient other;
        EXPECT_FALSE(other.Login(server, c.name)) << c.name.toStdString();
        QByteArray refused;
        // That Login failed does not say why. The refusal is still in the client's queue
        // afterwards, and its body is the reason byte alone.
        ASSERT_TRUE(other.Take(29, &refused)) << c.name.toStdString();
        EXPECT_EQ(refused, ByteToBin(c.reason)) << c.name.toStdString();
    }
    WireClient longest;
    EXPECT_TRUE(longest.Login(server, QString(40, QLatin1Char('y')))) << "40 characters are allowed";
}

TEST_F(TestServerTest, LeaverIsReplacedByTheLastUserEverywhere)
{
    loginBoth();
    // A third real client is needed so that the one who leaves is not next to the end of the list:
    // before ann goes, she is at 2, ben at 3 and carl at 4. Carl fills her place and ben keeps
    // his, whereas closing the gap would have moved both.
    WireClient carl;
    ASSERT_TRUE(carl.Login(server, QStringLiteral("carl")));
    ann.Disconnect();
    QByteArray gone;
    ASSERT_TRUE(ben.Take(22, &gone));
    EXPECT_EQ(gone, w8(QStringLiteral("ann")));
    // The order is read straight from the server's list, so the server has to have finished the
    // logout first.
    ASSERT_TRUE(server.WaitForLogout(QStringLiteral("ann")));
    // alice, bob, ann, ben, carl: carl moves into ann's place.
    QStringList order;
    for (const ServerUser& u : server.Users)
        order << u.Name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carl"),
                                  QStringLiteral("ben")}));
    // A new member list names them by the new positions.
    ben.Send(250, ByteToBin(0) + w8(QStringLiteral("main")));
    QByteArray join;
    ASSERT_TRUE(ben.Take(12, &join));
    // The members keep the order in which they joined, alice, bob, ben and carl, but are named by
    // their new positions. Ben is still 3 and carl is now 2, which gives 0, 1, 3, 2.
    EXPECT_EQ(readJoin(join).members, (QList<int>{0, 1, 3, 2}));
    EXPECT_EQ(readJoin(join).mode, 0);
}

TEST_F(TestServerTest, ChannelMessagesReachTheMembersWithOneNumber)
{
    loginBoth();
    ann.Send(248, textMessage(QStringLiteral("main"), QStringLiteral("hello :)")));
    QByteArray toBen, toAnn;
    ASSERT_TRUE(ben.Take(13, &toBen));
    ASSERT_TRUE(ann.Take(13, &toAnn));
    EXPECT_EQ(toBen, toAnn) << "the writer gets the same message back";
    hvDataGet d;
    d.SetData(toBen);
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("main"));
    // The message's number in the channel. The test does not assume where the counting starts; it
    // keeps the first number and expects the next message, from another writer, to have that
    // number plus one.
    const int first = d.ReadWord();
    EXPECT_EQ(text(d.ReadStringA16()), QStringLiteral("hello :)"));
    EXPECT_EQ(d.Remaining(), 0);

    ben.Send(248, textMessage(QStringLiteral("main"), QStringLiteral("waves"), 1));
    // Ben's copy of his own message has to be taken from the queue as well. Left there, it would
    // be counted at the end of the test, where no message may be waiting.
    ASSERT_TRUE(ben.Take(13));
    ASSERT_TRUE(ann.Take(13, &toAnn));
    d.SetData(toAnn);
    EXPECT_EQ(d.ReadByte(), 1);
    d.ReadStringW8();
    d.ReadStringW8();
    EXPECT_EQ(d.ReadWord(), first + 1);

    // Not a member of the channel, or no such channel: nothing goes anywhere.
    ann.Send(249, w8(QStringLiteral("main")));
    // The leave has to have taken effect before ann writes. Ben's notice of it shows that the
    // server has dealt with it.
    ASSERT_TRUE(ben.Take(24));
    ann.Send(248, textMessage(QStringLiteral("main"), QStringLiteral("from outside")));
    ann.Send(248, textMessage(QStringLiteral("nowhere"), QStringLiteral("into nothing")));
    // Ann settles first, so that the server has handled her two messages, and ben after her, so
    // that anything the server might have passed on has reached him. Only then does a count of
    // zero mean that nothing was sent.
    ann.Settle();
    ben.Settle();
    EXPECT_EQ(ben.Count(13), 0);
    EXPECT_EQ(ann.Count(13), 0);
}

TEST_F(TestServerTest, PictureGoesToOthersAndTheWriterGetsTheEcho)
{
    loginBoth();
    const QByteArray picture = QByteArray(1, '\x01') + QByteArray("\xFF\xD8jpeg bytes\xFF\xD9");
    // The key is sixteen times the same letter and not the digest of the picture. The test expects
    // it to be passed on unchanged, both to the others and in the echo.
    const QByteArray key(16, 'k');
    QByteArray p;
    AppendByte(p, 2);
    AppendStringW8(p, QStringLiteral("main"));
    AppendStringA24(p, picture);
    AppendStringA8(p, key);
    ann.Send(248, p);
    QByteArray toBen, echo;
    ASSERT_TRUE(ben.Take(13, &toBen));
    ASSERT_TRUE(ann.Take(13, &echo));
    hvDataGet d;
    d.SetData(toBen);
    EXPECT_EQ(d.ReadByte(), 2);
    d.ReadStringW8();
    d.ReadStringW8();
    d.ReadWord();
    EXPECT_EQ(d.ReadStringA24(), picture);
    EXPECT_EQ(d.ReadStringA8(), key);
    // The echo has the same head as the message to the others, but goes from the number directly
    // to the key and leaves the picture bytes out. That nothing remains after the key confirms it.
    d.SetData(echo);
    EXPECT_EQ(d.ReadByte(), 3) << "the echo names the picture the writer kept";
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
    d.ReadStringW8();
    d.ReadWord();
    EXPECT_EQ(d.ReadStringA8(), key);
    EXPECT_EQ(d.Remaining(), 0);
}

TEST_F(TestServerTest, PrivateMessagesReachThePartnerAndComeBackToTheWriter)
{
    loginBoth();
    // A private message comes out as a 14 with two names after the kind: first the one whose
    // window it belongs in, then the writer. For ben both are ann; for ann's echo they are ben and
    // ann.
    ann.Send(246, textMessage(QStringLiteral("ben"), QStringLiteral("just you")));
    QByteArray toBen, echo;
    ASSERT_TRUE(ben.Take(14, &toBen));
    ASSERT_TRUE(ann.Take(14, &echo));
    hvDataGet d;
    d.SetData(toBen);
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann")) << "the partner's window is ann's";
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
    EXPECT_EQ(text(d.ReadStringA16()), QStringLiteral("just you"));
    d.SetData(echo);
    d.ReadByte();
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ben")) << "the writer's window is ben's";
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));

    // To someone who is not online: the writer hears it could not be delivered.
    ann.Send(246, textMessage(QStringLiteral("nobody"), QStringLiteral("hello?")));
    QByteArray refused;
    ASSERT_TRUE(ann.Take(60, &refused));
    EXPECT_EQ(refused, ByteToBin(1) + w8(QStringLiteral("nobody")));

    // A scripted user answers.
    ann.Send(246, textMessage(QStringLiteral("alice"), QStringLiteral("hi alice")));
    // The first 14 is the echo of ann's own line and is dropped. The next one is the answer, in
    // which alice is both the window's partner and the writer.
    ASSERT_TRUE(ann.Take(14));
    QByteArray reply;
    ASSERT_TRUE(ann.Take(14, &reply));
    d.SetData(reply);
    d.ReadByte();
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("alice"));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("alice"));
}

TEST_F(TestServerTest, JoinsLeavesListsAndTopics)
{
    loginBoth();
    // The leading 1 makes a new channel, and the byte at the end is its type: 1 lets others in
    // freely, as ben's join below shows, while 2 in the next test asks for an invitation. A join
    // of an existing channel starts with 0 and carries no type.
    ann.Send(250, ByteToBin(1) + w8(QStringLiteral("lobby")) + ByteToBin(1));
    QByteArray join;
    ASSERT_TRUE(ann.Take(12, &join));
    EXPECT_EQ(readJoin(join).channel, QStringLiteral("lobby"));
    EXPECT_EQ(readJoin(join).members, (QList<int>{2}));
    ben.Send(250, ByteToBin(0) + w8(QStringLiteral("lobby")));
    ASSERT_TRUE(ben.Take(12, &join));
    // Ann is at position 2 and ben at 3 after loginBoth. The scripted users are not in this
    // channel, so 0 and 1 are missing.
    EXPECT_EQ(readJoin(join).members, (QList<int>{2, 3}));
    QByteArray joined;
    ASSERT_TRUE(ann.Take(23, &joined));
    EXPECT_EQ(joined, w8(QStringLiteral("ben")) + w8(QStringLiteral("lobby")));

    ann.Send(232, QByteArray());
    QByteArray list;
    ASSERT_TRUE(ann.Take(36, &list));
    hvDataGet d;
    d.SetData(list);
    // The channel list has a count and then, for each channel, its name, the number of members and
    // a text. The main channel's number and text are passed over to reach the lobby, whose 2
    // stands for ann and ben.
    EXPECT_EQ(d.ReadWord(), 2);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("main"));
    d.ReadWord();
    d.ReadStringW8();
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("lobby"));
    EXPECT_EQ(d.ReadWord(), 2);

    // Ben did not make the channel, yet his new topic is accepted, and it goes to both members,
    // himself included.
    ben.Send(227, ByteToBin(0) + w8(QStringLiteral("lobby")) + w8(QStringLiteral("New topic")));
    for (WireClient* c : {&ann, &ben}) {
        QByteArray topic;
        ASSERT_TRUE(c->Take(30, &topic));
        hvDataGet t;
        t.SetData(topic);
        EXPECT_EQ(t.ReadByte(), 0);
        EXPECT_EQ(t.ReadStringW8(), QStringLiteral("ben"));
        EXPECT_EQ(t.ReadStringW8(), QStringLiteral("lobby"));
        EXPECT_EQ(t.ReadStringW8(), QStringLiteral("New topic"));
        EXPECT_EQ(t.ReadStringW8(), QStringLiteral("ben"));
        // The time at which the topic was set. The bound is far above zero, so a time that was
        // left unset fails.
        EXPECT_GT(t.ReadDouble(), 40000.0);
    }

    ben.Send(249, w8(QStringLiteral("lobby")));
    QByteArray left;
    ASSERT_TRUE(ann.Take(24, &left));
    EXPECT_EQ(left, w8(QStringLiteral("ben")) + w8(QStringLiteral("lobby")));
    // The last member leaves: the channel goes; "main" stays whoever leaves it.
    ann.Send(249, w8(QStringLiteral("lobby")));
    // Nothing comes back to ann that could be waited for here, so she settles before the server's
    // channels are looked at directly.
    ann.Settle();
    EXPECT_EQ(server.Channel(QStringLiteral("lobby")), nullptr);
}

TEST_F(TestServerTest, ClosedChannelsNeedAnInvitation)
{
    loginBoth();
    ann.Send(250, ByteToBin(1) + w8(QStringLiteral("secret")) + ByteToBin(2));
    ASSERT_TRUE(ann.Take(12));
    ben.Send(250, ByteToBin(0) + w8(QStringLiteral("secret")));
    QByteArray refused;
    ASSERT_TRUE(ben.Take(60, &refused));
    // The refusal has the same command as the one for an absent partner, with 4 in place of 1 and
    // the channel's name in place of the user's.
    EXPECT_EQ(refused, ByteToBin(4) + w8(QStringLiteral("secret")));

    // Command 252 has two directions. With 0 a member invites, naming the channel and the guest;
    // with 1 the guest accepts, naming the channel and the one who invited him. The acceptance
    // itself brings about the join, so ben sends no second 250.
    ann.Send(252, ByteToBin(0) + w8(QStringLiteral("secret")) + w8(QStringLiteral("ben")));
    QByteArray invitation;
    ASSERT_TRUE(ben.Take(51, &invitation));
    EXPECT_EQ(invitation, w8(QStringLiteral("ann")) + w8(QStringLiteral("secret")) + ByteToBin(1));
    ben.Send(252, ByteToBin(1) + w8(QStringLiteral("secret")) + w8(QStringLiteral("ann")));
    QByteArray join;
    ASSERT_TRUE(ben.Take(12, &join));
    EXPECT_EQ(readJoin(join).mode, 4);
    EXPECT_EQ(readJoin(join).inviter, QStringLiteral("ann"));
    EXPECT_EQ(readJoin(join).channel, QStringLiteral("secret"));
}

TEST_F(TestServerTest, StateAndSexReachEveryoneTheWriterIncluded)
{
    loginBoth();
    ben.Send(221, w8(QStringLiteral("away")));
    // Each client has a queue of its own, so the same body is taken once from ann's and once from
    // ben's.
    for (WireClient* c : {&ann, &ben}) {
        QByteArray state;
        ASSERT_TRUE(c->Take(49, &state));
        EXPECT_EQ(state, w8(QStringLiteral("ben")) + w8(QStringLiteral("away")) + ByteToBin(0));
    }
    ben.Send(222, ByteToBin(1));
    for (WireClient* c : {&ann, &ben}) {
        QByteArray sex;
        ASSERT_TRUE(c->Take(48, &sex));
        EXPECT_EQ(sex, w8(QStringLiteral("ben")) + ByteToBin(1));
    }
    // A later login sees both in the list.
    WireClient carl;
    ASSERT_TRUE(carl.Login(server, QStringLiteral("carl")));
    EXPECT_EQ(server.User(QStringLiteral("ben"))->State, QStringLiteral("away"));
    EXPECT_TRUE(server.User(QStringLiteral("ben"))->Female);
}

TEST_F(TestServerTest, ProfilesComeFromTheServerOrFromTheirOwner)
{
    loginBoth();
    // Ben has sent no profile: the server asks his client, and passes the answer on.
    ann.Send(212, w8(QStringLiteral("ben")));
    QByteArray ask;
    // The question names first the one who wants the profile and then the one it is about. Ben's
    // client sends the first name back with its answer, which is how the server knows where to
    // pass it.
    ASSERT_TRUE(ben.Take(77, &ask));
    EXPECT_EQ(ask, w8(QStringLiteral("ann")) + w8(QStringLiteral("ben")));
    const QByteArray blob = QByteArray(1, '\0') + PackStringA8(QByteArray()) + w8(QStringLiteral("Ben B")) +
                            w8(QString()) + PackStringW16(QString()) + PackStringW16(QString()) +
                            PackStringW16(QString());
    ben.Send(210, PackStringA24(blob) + w8(QStringLiteral("ann")));
    QByteArray profile;
    ASSERT_TRUE(ann.Take(76, &profile));
    // The server does not forward ben's body as it came. It puts his name and his client's version
    // in front and packs the profile again, from an A24 string into an A16 one.
    EXPECT_EQ(profile, w8(QStringLiteral("ben")) + w8(QStringLiteral("5.92a")) + PackStringA16(blob));

    // Ann's profile arrives with 213 (a wrong digest is not taken) and is then served directly.
    const QByteArray annBlob = QByteArray(1, '\0') + PackStringA8(QByteArray(16, 'p')) + w8(QStringLiteral("Ann A"));
    ann.Send(213, PackStringA8(QByteArray(16, 'x')) + PackStringA16(annBlob));
    ann.Settle();
    // A profile whose digest does not match is dropped without an answer, so the server's store is
    // looked at to see it. The digest that counts is the MD5 of the whole profile body.
    EXPECT_FALSE(server.Profiles.contains(QStringLiteral("ann")));
    ann.Send(213, PackStringA8(QCryptographicHash::hash(annBlob, QCryptographicHash::Md5)) + PackStringA16(annBlob));
    ann.Settle();
    ben.Send(212, w8(QStringLiteral("ann")));
    ASSERT_TRUE(ben.Take(76, &profile));
    EXPECT_EQ(profile, w8(QStringLiteral("ann")) + w8(QStringLiteral("5.92a")) + PackStringA16(annBlob));
    // Ben's request was answered from the stored profile, so ann's client was not asked. The count
    // is meaningful here because ben already holds the answer.
    EXPECT_EQ(ann.Count(77), 0);

    // Someone who is not online: an empty profile, so the window stops waiting.
    ben.Send(212, w8(QStringLiteral("nobody")));
    ASSERT_TRUE(ben.Take(76, &profile));
    EXPECT_EQ(profile, w8(QStringLiteral("nobody")) + w8(QString()) + PackStringA16(QByteArray()));
}

TEST_F(TestServerTest, PhotosAreFoundByTheDigestTheProfileNames)
{
    loginBoth();
    ann.Send(212, w8(QStringLiteral("alice")));
    QByteArray profile;
    ASSERT_TRUE(ann.Take(76, &profile));
    hvDataGet d;
    d.SetData(profile);
    d.ReadStringW8();
    d.ReadStringW8();
    const QByteArray blob = d.ReadStringA16();
    ASSERT_FALSE(blob.isEmpty());
    hvDataGet b;
    // The profile starts with one byte that is not part of the strings, so it is cut off before
    // reading. The first string after it is the digest of the user's photo.
    const QByteArray body = blob.mid(1);
    b.SetData(body);
    const QByteArray digest = b.ReadStringA8();
    ASSERT_EQ(digest.size(), 16);

    ann.Send(211, w8(QStringLiteral("alice")));
    QByteArray photoPacket;
    ASSERT_TRUE(ann.Take(78, &photoPacket));
    d.SetData(photoPacket);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("alice"));
    const QByteArray photo = d.ReadStringA24();
    ASSERT_GT(photo.size(), 100);
    EXPECT_EQ(photo[0], '\x01') << "a JPEG";
    // The digest covers the photo as it is sent, with the leading format byte, and not the JPEG
    // data alone.
    EXPECT_EQ(QCryptographicHash::hash(photo, QCryptographicHash::Md5), digest);

    // A photo the server was given for a real user's profile.
    const QByteArray benPhoto = QByteArray(1, '\x01') + QByteArray("\xFF\xD8 ben \xFF\xD9");
    // A photo is found in two steps: from the name to the profile, and from the digest in the
    // profile to the photo. So the server needs both, and the digest that AddPhoto returns has to
    // be the one written into ben's profile.
    const QByteArray benDigest = server.AddPhoto(benPhoto);
    const QByteArray benBlob = QByteArray(1, '\0') + PackStringA8(benDigest) + w8(QStringLiteral("Ben"));
    ben.Send(213, PackStringA8(QCryptographicHash::hash(benBlob, QCryptographicHash::Md5)) + PackStringA16(benBlob));
    // Ben and ann use separate connections, and nothing orders their commands against each other.
    // Without this, ann's question could reach the server before ben's profile does and get an
    // empty photo.
    ben.Settle();
    ann.Send(211, w8(QStringLiteral("ben")));
    ASSERT_TRUE(ann.Take(78, &photoPacket));
    EXPECT_EQ(photoPacket, w8(QStringLiteral("ben")) + PackStringA24(benPhoto));
    // Unknown: an empty photo.
    ann.Send(211, w8(QStringLiteral("nobody")));
    ASSERT_TRUE(ann.Take(78, &photoPacket));
    EXPECT_EQ(photoPacket, w8(QStringLiteral("nobody")) + PackStringA24(QByteArray()));
}

TEST(TestServerPack, AnnouncesTheShippedPackAndServesItPieceByPiece)
{
    TestServer server;
    // The path has to be set before the server listens, which is why this test does not use the
    // fixture, whose server is already listening when a test begins.
    server.PackPath = testenv::sourceDir() + QStringLiteral("data/DefaultSmilies.hvpack");
    QFile f(server.PackPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    ASSERT_GT(file.size(), 8192) << "the pack comes in more than one piece";
    ASSERT_TRUE(server.Listen());
    WireClient ann;
    ASSERT_TRUE(ann.Connect(server));
    QByteArray hello;
    AppendWord(hello, 595);
    AppendWord(hello, 0);
    AppendStringA16(hello, QByteArray());
    ann.Send(244, hello);
    ASSERT_TRUE(ann.Take(9));
    QByteArray login;
    // This login ends right after the name. The server takes it without the version, the state and
    // the other fields that the longer logins carry.
    AppendWord(login, 0);
    AppendByte(login, 1);
    AppendStringA8(login, QByteArray());
    AppendStringW8(login, QStringLiteral("ann"));
    ann.Send(224, login);
    QByteArray accepted;
    ASSERT_TRUE(ann.Take(26, &accepted));
    hvDataGet d;
    d.SetData(accepted);
    d.ReadByte();
    d.ReadStringA8();
    d.ReadStringW8();
    EXPECT_EQ(d.ReadBytes(16), DefaultSmiliesPackId());
    EXPECT_EQ(d.ReadInt(), file.size());

    QByteArray got;
    // Each request names the offset wanted next, which is the number of bytes received so far. The
    // limit on the rounds and the check for an empty piece keep the loop from going on without end
    // if the server stops making progress.
    for (int round = 0; round < 100 && got.size() < file.size(); ++round) {
        ann.Send(216, IntToBin(qint32(got.size())));
        QByteArray piece;
        ASSERT_TRUE(ann.Take(54, &piece));
        ASSERT_FALSE(piece.isEmpty());
        got += piece;
    }
    EXPECT_EQ(got, file);
    // From the last byte on there is one byte; from the end on nothing.
    ann.Send(216, IntToBin(qint32(file.size() - 1)));
    QByteArray last;
    ASSERT_TRUE(ann.Take(54, &last));
    EXPECT_EQ(last, file.right(1));
    ann.Send(216, IntToBin(qint32(file.size())));
    // A negative offset is treated like one at the end: no packet comes at all, not even an empty
    // one.
    ann.Send(216, IntToBin(-1));
    ann.Settle();
    EXPECT_EQ(ann.Count(54), 0);
}

TEST_F(TestServerTest, PictureOriginalsGoUpAndComeBackByTheirKey)
{
    loginBoth();
    // The size is chosen against the piece length of 131072 used below: two full pieces reach
    // 262144, and a third of 37856 bytes completes the 300000.
    QByteArray original(300000, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = char((i * 7) & 0xFF);
    const QByteArray key = QCryptographicHash::hash(original, QCryptographicHash::Md5);
    // Takes the next 97, checks its sub code and returns the number after the key. With sub code 0
    // that is the offset the server wants next. The checks inside are EXPECT and not ASSERT, since
    // gtest's ASSERT macros can be used only in functions that return nothing.
    auto ask97 = [](WireClient& c, int expectedSub) {
        QByteArray p;
        EXPECT_TRUE(c.Take(97, &p));
        hvDataGet d;
        d.SetData(p);
        EXPECT_EQ(d.ReadByte(), expectedSub);
        d.ReadStringA8();
        return d.ReadInt();
    };
    QByteArray start;
    AppendByte(start, 0);
    AppendStringA8(start, key);
    AppendInt(start, original.size());
    ann.Send(199, start);
    qint32 offset = ask97(ann, 0);
    EXPECT_EQ(offset, 0);
    int pieces = 0;
    // The server's answers steer the upload: each piece starts at the offset it last asked for.
    // The limit of 10 ends the loop if that offset never reaches the size, because a failed check
    // inside ask97 does not stop the test.
    while (offset < original.size() && pieces < 10) {
        QByteArray piece;
        AppendByte(piece, 1);
        AppendStringA8(piece, key);
        AppendInt(piece, offset);
        AppendStringA24(piece, original.mid(offset, 131072));
        ann.Send(199, piece);
        offset = ask97(ann, 0);
        ++pieces;
    }
    // When the last piece is in, the offset asked for equals the size, and that is the sign of a
    // complete upload. The offsets seen are 0, 131072, 262144 and 300000.
    EXPECT_EQ(offset, original.size());
    EXPECT_EQ(pieces, 3);
    ASSERT_TRUE(server.Originals.contains(key));

    // Ben fetches it piece by piece.
    QByteArray fetched;
    for (int round = 0; round < 10 && fetched.size() < original.size(); ++round) {
        QByteArray ask;
        AppendByte(ask, 4);
        AppendStringA8(ask, key);
        AppendInt(ask, fetched.size());
        // A download is driven by the one who fetches: sub code 4 with the key and an offset. The
        // answer, sub code 2, repeats the key, gives the total size and the offset, and then the
        // bytes.
        ben.Send(199, ask);
        QByteArray p;
        ASSERT_TRUE(ben.Take(97, &p));
        hvDataGet d;
        d.SetData(p);
        ASSERT_EQ(d.ReadByte(), 2);
        EXPECT_EQ(d.ReadStringA8(), key);
        EXPECT_EQ(d.ReadInt(), original.size());
        EXPECT_EQ(d.ReadInt(), fetched.size());
        fetched += d.ReadStringA24();
    }
    EXPECT_EQ(fetched, original);

    // An unknown key, or an offset at the end, is refused.
    for (const qint32 at : {qint32(0), qint32(original.size())}) {
        QByteArray ask;
        AppendByte(ask, 4);
        AppendStringA8(ask, at == 0 ? QByteArray(16, 'u') : key);
        AppendInt(ask, at);
        ben.Send(199, ask);
        EXPECT_EQ(ask97(ben, 10), 0);
    }
}

TEST_F(TestServerTest, PictureUploadChecksSizeOrderAndDigest)
{
    loginBoth();
    const QByteArray data(1000, 'z');
    const QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    struct Case {
        qint32 size;
        int sub;
    };
    // Sizes at and past the largest original.
    for (const Case c : {Case{10000000, 0}, Case{10000001, 10}, Case{0, 10}}) {
        QByteArray start;
        AppendByte(start, 0);
        AppendStringA8(start, key);
        AppendInt(start, c.size);
        ann.Send(199, start);
        QByteArray p;
        ASSERT_TRUE(ann.Take(97, &p));
        EXPECT_EQ(quint8(p[0]), c.sub) << c.size;
    }
    // A piece out of order is dropped; a complete upload whose digest is wrong is refused.
    const QByteArray wrongKey(16, 'w');
    QByteArray start;
    AppendByte(start, 0);
    AppendStringA8(start, wrongKey);
    AppendInt(start, data.size());
    ann.Send(199, start);
    ASSERT_TRUE(ann.Take(97));
    QByteArray skipped;
    AppendByte(skipped, 1);
    AppendStringA8(skipped, wrongKey);
    // The server expects offset 0 first, but this piece starts at 1 and brings the remaining 999
    // bytes. It gets no answer, neither a refusal nor a new offset.
    AppendInt(skipped, 1);
    AppendStringA24(skipped, data.mid(1));
    ann.Send(199, skipped);
    ann.Settle();
    EXPECT_EQ(ann.Count(97), 0);
    QByteArray whole;
    AppendByte(whole, 1);
    AppendStringA8(whole, wrongKey);
    // There is no new start before this piece. The upload begun above is still open, so the
    // dropped piece did not end it, and sending from offset 0 carries on with it.
    AppendInt(whole, 0);
    AppendStringA24(whole, data);
    ann.Send(199, whole);
    QByteArray p;
    ASSERT_TRUE(ann.Take(97, &p));
    EXPECT_EQ(quint8(p[0]), 10);
    EXPECT_FALSE(server.Originals.contains(wrongKey));
}

TEST_F(TestServerTest, FileStoreKeepsFilesByTheirDigest)
{
    loginBoth();
    QByteArray file(200000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 13) & 0xFF);
    const QByteArray key = QCryptographicHash::hash(file, QCryptographicHash::Md5);
    // Takes the next 95 and returns the offset the server wants. Unlike a 97, this answer has no
    // key in it: the number follows directly on the sub code.
    auto offsetOf95 = [](WireClient& c) {
        QByteArray p;
        EXPECT_TRUE(c.Take(95, &p));
        hvDataGet d;
        d.SetData(p);
        EXPECT_EQ(d.ReadByte(), 1);
        return d.ReadInt();
    };
    QByteArray start;
    AppendByte(start, 0);
    AppendStringA8(start, key);
    AppendInt(start, file.size());
    AppendByte(start, 1);
    ann.Send(201, start);
    qint32 offset = offsetOf95(ann);
    while (offset < file.size()) {
        QByteArray piece;
        AppendByte(piece, 1);
        AppendStringA8(piece, key);
        // A piece for the file store names no offset, unlike one for a picture's original. The
        // server counts the bytes itself, so the pieces have to be sent in order, each from the
        // offset last answered. Here that is 131072 bytes and then 68928.
        AppendStringA24(piece, file.mid(offset, 131072));
        ann.Send(201, piece);
        const qint32 next = offsetOf95(ann);
        // An offset that does not grow would repeat the same piece for ever, so the test stops at
        // the first one.
        ASSERT_GT(next, offset);
        offset = next;
    }
    EXPECT_EQ(server.Files.value(key), file);

    QByteArray got;
    for (int round = 0; round < 10 && got.size() < file.size(); ++round) {
        QByteArray ask;
        AppendByte(ask, 2);
        AppendStringA8(ask, key);
        AppendInt(ask, got.size());
        AppendByte(ask, 1);
        ben.Send(201, ask);
        QByteArray p;
        ASSERT_TRUE(ben.Take(95, &p));
        hvDataGet d;
        d.SetData(p);
        ASSERT_EQ(d.ReadByte(), 2);
        EXPECT_EQ(d.ReadStringA8(), key);
        got += d.ReadStringA24();
    }
    EXPECT_EQ(got, file);

    // Sending the same file again completes at once.
    ben.Send(201, start);
    EXPECT_EQ(offsetOf95(ben), file.size());

    // Limits: 10000 KB is the largest; an unknown key cannot be fetched.
    struct Case {
        qint32 size;
        QByteArray expected;
    };
    const QByteArray fresh(16, 'f');
    // The limit counts 1024 bytes to the KB: 10240000 bytes are accepted and answered with offset
    // 0, and 10240001 are refused with reason 10. A key that nobody has uploaded is used, since a
    // known one would complete at once.
    for (const Case& c : {Case{10000 * 1024 + 1, ByteToBin(0) + ByteToBin(10)},
                          Case{10000 * 1024, ByteToBin(1) + IntToBin(0)}}) {
        QByteArray big;
        AppendByte(big, 0);
        AppendStringA8(big, fresh);
        AppendInt(big, c.size);
        AppendByte(big, 1);
        ann.Send(201, big);
        QByteArray p;
        ASSERT_TRUE(ann.Take(95, &p));
        EXPECT_EQ(p, c.expected) << c.size;
    }
    QByteArray ask;
    AppendByte(ask, 2);
    AppendStringA8(ask, QByteArray(16, 'n'));
    AppendInt(ask, 0);
    AppendByte(ask, 1);
    ben.Send(201, ask);
    QByteArray p;
    ASSERT_TRUE(ben.Take(95, &p));
    EXPECT_EQ(p, ByteToBin(0) + ByteToBin(20));
}

TEST_F(TestServerTest, FileUploadWithTheWrongDigestOrTooManyBytesIsRefused)
{
    loginBoth();
    const QByteArray data(100, 'd');
    for (const QByteArray& extra : {QByteArray(), QByteArray("!")}) {
        // Each round is wrong in one way only. In the first the length is right but the key is not
        // the digest of the data. In the second the key is right, but 101 bytes arrive for an
        // upload announced with 100. Both are refused with the same reason, and nothing is stored.
        const QByteArray key = extra.isEmpty() ? QByteArray(16, 'x') : QCryptographicHash::hash(data, QCryptographicHash::Md5);
        QByteArray start;
        AppendByte(start, 0);
        AppendStringA8(start, key);
        AppendInt(start, data.size());
        AppendByte(start, 1);
        ann.Send(201, start);
        ASSERT_TRUE(ann.Take(95));
        QByteArray piece;
        AppendByte(piece, 1);
        AppendStringA8(piece, key);
        AppendStringA24(piece, data + extra);
        ann.Send(201, piece);
        QByteArray p;
        ASSERT_TRUE(ann.Take(95, &p));
        EXPECT_EQ(p, ByteToBin(0) + ByteToBin(20));
        EXPECT_FALSE(server.Files.contains(key));
    }
}

TEST_F(TestServerTest, IgnoreQuestionsGoToTheUserAndTheAnswerBack)
{
    loginBoth();
    ann.Send(203, ByteToBin(0) + w8(QStringLiteral("ben")));
    QByteArray question;
    ASSERT_TRUE(ben.Take(85, &question));
    // On the way through, the server adds 10 to the sub code, so 0 arrives as 10 and 1 as 11, and
    // it replaces the receiver's name by the sender's. The word in the answer is passed on as it
    // is.
    EXPECT_EQ(question, ByteToBin(10) + w8(QStringLiteral("ann")));
    ben.Send(203, ByteToBin(1) + w8(QStringLiteral("ann")) + WordToBin(0x1001));
    QByteArray answer;
    ASSERT_TRUE(ann.Take(85, &answer));
    EXPECT_EQ(answer, ByteToBin(11) + w8(QStringLiteral("ben")) + WordToBin(0x1001));
}

TEST_F(TestServerTest, CommandsBeforeTheLoginAreNotServed)
{
    ASSERT_TRUE(ann.Connect(server));
    QByteArray hello;
    AppendWord(hello, 595);
    AppendWord(hello, 0);
    AppendStringA16(hello, QByteArray());
    ann.Send(244, hello);
    ASSERT_TRUE(ann.Take(9));
    ann.Send(248, textMessage(QStringLiteral("main"), QStringLiteral("sneaky")));
    ann.Send(232, QByteArray());
    // The connection has no user name yet, so the command is looked for under an empty one. It was
    // sent after the message on the same connection, so once it has arrived the message has too,
    // and the pause that follows leaves time for an answer to either.
    ASSERT_TRUE(server.TakeCommand(QString(), 232));
    testpeer::PumpFor(100);
    EXPECT_EQ(ann.Count(36), 0);
    EXPECT_EQ(ann.Count(13), 0);
}

TEST_F(TestServerTest, OneHandlerPerCommandOrSubCode)
{
    QList<QByteArray> seen;
    // A handler for a whole command sees the body from its first byte. One for a sub code is
    // preferred when the first byte matches, and it finds that byte already read.
    server.Register(150, [&](TestServer&, ServerSession&, hvDataGet& d) { seen << "whole" + d.GetRest(); });
    server.Register(150, 7, [&](TestServer&, ServerSession&, hvDataGet& d) { seen << "sub7" + d.GetRest(); });
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    ann.Send(150, ByteToBin(7) + "ab");
    ann.Send(150, ByteToBin(8) + "cd");
    ann.Send(150, QByteArray());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return seen.size() == 3; }));
    // The three bodies go to the sub code handler, to the whole one because 8 has no handler of
    // its own, and to the whole one again because an empty body has no sub code. The literal is
    // split after \x08, since the c and d behind it would otherwise be read as further hex digits.
    EXPECT_EQ(seen, (QList<QByteArray>{"sub7ab", "whole\x08" "cd", "whole"}));
    EXPECT_TRUE(server.HasHandler(199, 0));
    EXPECT_TRUE(server.HasHandler(248));
    // This asks for a handler registered under exactly that sub code. It says no for 8, although
    // the handler of the whole command serves it.
    EXPECT_FALSE(server.HasHandler(150, 8));
}

TEST(TestServerChatter, ScriptedUsersWriteIntoMain)
{
    TestServer server;
    // Set before the server listens, and short so that the test does not wait long. With a single
    // scripted user there is no doubt about who writes the line.
    server.ChatterIntervalMs = 20;
    server.AddScriptedUser(QStringLiteral("alice"), true);
    ASSERT_TRUE(server.Listen());
    WireClient ann;
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    QByteArray line;
    ASSERT_TRUE(ann.Take(13, &line));
    hvDataGet d;
    d.SetData(line);
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("alice"));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("main"));
}

TEST_F(TestServerTest, SessionKeysWhenTheClientOffersAPublicKey)
{
    // The real client's key exchange is covered by the end-to-end test; here the server falls
    // back to mode 1 for a key it cannot use.
    ASSERT_TRUE(ann.Connect(server));
    QByteArray hello;
    AppendWord(hello, 595);
    AppendByte(hello, 0);
    // This bit goes with the offered key. The key cannot be used, and the server answers just as
    // it does when none is offered and still sends the greeting, so the client can go on to log
    // in.
    AppendByte(hello, 0x08);
    AppendStringA16(hello, QByteArray("not a key"));
    ann.Send(244, hello);
    QByteArray mode;
    ASSERT_TRUE(ann.Take(8, &mode));
    EXPECT_EQ(mode, QByteArray(1, '\x01'));
    ASSERT_TRUE(ann.Take(9));
}


TEST_F(TestServerTest, RegisteredNamesAreListedAtLoginAndNewOnesAnnounced)
{
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    QByteArray names;
    ASSERT_TRUE(ann.Take(45, &names));
    const QByteArray plain = DecompressString(names);
    hvDataGet d;
    d.SetData(plain);
    QStringList list;
    // This list has no count in front; the names simply run to the end of the decompressed bytes.
    while (d.Remaining() > 0)
        list << d.ReadStringW8();
    // The scripted users count as registered, and ann is in her own list, so her name is
    // registered before the list is sent to her.
    EXPECT_EQ(list, (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("ann")}));
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
    QByteArray added;
    ASSERT_TRUE(ann.Take(35, &added));
    EXPECT_EQ(added, ByteToBin(0) + w8(QStringLiteral("ben")));
    // A name that was registered before is not announced again.
    ben.Disconnect();
    // The name has to be free again before the next login, which would otherwise be refused as a
    // name in use.
    ASSERT_TRUE(server.WaitForLogout(QStringLiteral("ben")));
    WireClient again;
    ASSERT_TRUE(again.Login(server, QStringLiteral("ben")));
    ann.Settle();
    EXPECT_EQ(ann.Count(35), 0);
}

// A name the server registers otherwise than at its first login is announced too: an accepted
// activation request, and an account switch to a name it never held (a switch back to a
// registered name announces nothing).
TEST_F(TestServerTest, NamesRegisteredByAnActivationOrAnAccountSwitchAreAnnounced)
{
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    server.AdminNames = {QStringLiteral("root")};
    WireClient root;
    ASSERT_TRUE(root.Login(server, QStringLiteral("root")));
    // Root's own first login is announced to ann as well. That announcement is cleared away here,
    // so that the count of zero below is about the request alone.
    ann.Settle();
    ann.Forget();

    AdminServerState& admin = AdminStateOf(server);
    admin.ActivationRequired = true;
    QByteArray waiting;
    ASSERT_TRUE(HoldForActivation(server, QStringLiteral("newbie"), true, QStringLiteral("hello"), QByteArray(16, 'm'),
                                  &waiting));
    ann.Settle();
    EXPECT_EQ(ann.Count(35), 0) << "a request registers nothing";
    root.Send(220, ByteToBin(0) + WordToBin(1) + w8(QStringLiteral("newbie")));
    QByteArray added;
    ASSERT_TRUE(ann.Take(35, &added));
    EXPECT_EQ(added, ByteToBin(0) + w8(QStringLiteral("newbie")));
    // Switched off before ben comes, because his name is new as well and would be held back.
    admin.ActivationRequired = false;

    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
    ASSERT_TRUE(ann.Take(35, &added));
    EXPECT_EQ(added, ByteToBin(0) + w8(QStringLiteral("ben")));
    ben.Send(223, ByteToBin(0x01) + w8(QStringLiteral("zed")));
    ASSERT_TRUE(ann.Take(35, &added));
    EXPECT_EQ(added, ByteToBin(0) + w8(QStringLiteral("zed")));
    ben.Send(223, ByteToBin(0x01) + w8(QStringLiteral("ben")));
    ann.Settle();
    EXPECT_EQ(ann.Count(35), 0);
    // The name stays registered after ben has switched away from it, and it is entered once.
    EXPECT_EQ(server.RegisteredNames.count(QStringLiteral("zed")), 1);
}

TEST_F(TestServerTest, AProfileTheServerDoesNotHoldIsAskedForAtLogin)
{
    const QByteArray blob = QByteArray(1, '\0') + w8(QStringLiteral("Ann"));
    const QByteArray digest = QCryptographicHash::hash(blob, QCryptographicHash::Md5);
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann"), false, QString(), digest));
    ASSERT_TRUE(ann.Take(75)) << "not held yet";
    // The server asked because it had no profile with the digest named at the login. The answer
    // has to bring the same digest, and the stored profile outlasts the logout, as the first case
    // below shows.
    ann.Send(213, PackStringA8(digest) + PackStringA16(blob));
    ann.Settle();
    ann.Disconnect();
    ASSERT_TRUE(server.WaitForLogout(QStringLiteral("ann")));
    // The same profile again: nothing is asked; a changed one, or a digest of 15 bytes (not a
    // digest), is treated as a new profile and as none.
    struct Case {
        QByteArray digest;
        int asked;
    };
    for (const Case& c : {Case{digest, 0}, Case{QByteArray(16, 'c'), 1}, Case{digest.left(15), 0}}) {
        WireClient again;
        ASSERT_TRUE(again.Login(server, QStringLiteral("ann"), false, QString(), c.digest));
        again.Settle();
        EXPECT_EQ(again.Count(75), c.asked) << c.digest.size();
        again.Disconnect();
        ASSERT_TRUE(server.WaitForLogout(QStringLiteral("ann")));
    }
}

TEST_F(TestServerTest, AccountOperationsSucceedWithoutPasswords)
{
    loginBoth();
    const QByteArray oldDigest(16, 'o'), newDigest(16, 'n');
    // No password was set before, and the old digest is made up, yet the change succeeds. The
    // answer to sub code 0 is 1 with the new digest; the answer to sub code 1 is 2.
    ann.Send(228, ByteToBin(0) + w8(QStringLiteral("ann")) + PackStringA8(oldDigest) + PackStringA8(newDigest));
    QByteArray answer;
    ASSERT_TRUE(ann.Take(61, &answer));
    EXPECT_EQ(answer, ByteToBin(1) + w8(QStringLiteral("ann")) + PackStringA8(newDigest));
    ann.Send(228, ByteToBin(1) + w8(QStringLiteral("ann")) + PackStringA8(newDigest) + ByteToBin(1));
    ASSERT_TRUE(ann.Take(61, &answer));
    EXPECT_EQ(answer, ByteToBin(2) + w8(QStringLiteral("ann")) + PackStringA8(newDigest) + ByteToBin(1));

    // Someone else's account that is online cannot go.
    ann.Send(228, ByteToBin(2) + w8(QStringLiteral("ben")) + PackStringA8(newDigest));
    ASSERT_TRUE(ann.Take(61, &answer));
    EXPECT_EQ(answer, ByteToBin(5));
    // The own one asks for confirmation; a wrong confirmation fails, the right one deletes.
    ann.Send(228, ByteToBin(2) + w8(QStringLiteral("ann")) + PackStringA8(newDigest));
    ASSERT_TRUE(ann.Take(61, &answer));
    hvDataGet d;
    d.SetData(answer);
    ASSERT_EQ(d.ReadByte(), 3);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
    // The confirmation comes from the server, so it has to be read from the answer to the first
    // request and sent back with sub code 3.
    const QByteArray confirmation = d.ReadStringA8();
    ASSERT_FALSE(confirmation.isEmpty());
    // A wrong confirmation fails without spending the right one, which still works in the next
    // request.
    ann.Send(228, ByteToBin(3) + w8(QStringLiteral("ann")) + PackStringA8(confirmation + "x"));
    ASSERT_TRUE(ann.Take(61, &answer));
    EXPECT_EQ(answer, ByteToBin(0));
    ann.Send(228, ByteToBin(3) + w8(QStringLiteral("ann")) + PackStringA8(confirmation));
    ASSERT_TRUE(ann.Take(61, &answer));
    EXPECT_EQ(answer, ByteToBin(4) + w8(QStringLiteral("ann")));
    QByteArray removed;
    ASSERT_TRUE(ben.Take(35, &removed));
    // The counterpart of the announcement of a new name: the same command, with 1 for removed in
    // place of 0 for added.
    EXPECT_EQ(removed, ByteToBin(1) + w8(QStringLiteral("ann")));
    EXPECT_FALSE(server.RegisteredNames.contains(QStringLiteral("ann")));
}

}  // namespace

// With activation on, a name the server never registered waits: its login hears the activation
// message (29/201); its request (a login with a message to the moderators) is kept, answered
// with 29/202 and announced to the administrators online (55), who find it on the activation
// page and accept it, after which the name logs in. Registered names and administrators go in
// as before; with activation off anybody does.
TEST_F(TestServerTest, WithActivationOnANewNameWaitsUntilAnAdministratorAcceptsIt)
{
    server.AdminNames = {QStringLiteral("root")};
    AdminServerState& admin = AdminStateOf(server);
    WireClient root;
    ASSERT_TRUE(root.Login(server, QStringLiteral("root")));
    // Entered directly, without a login, so that carl counts as known although he has never been
    // online.
    server.RegisteredNames << QStringLiteral("carl");
    admin.ActivationRequired = true;
    admin.ActivationMessage = QStringLiteral("Write to us who you are");
    root.Settle();
    root.Forget();

    WireClient newbie;
    EXPECT_FALSE(newbie.Login(server, QStringLiteral("newbie")));
    QByteArray refused;
    ASSERT_TRUE(newbie.Take(29, &refused));
    EXPECT_EQ(refused, ByteToBin(201) + w8(QStringLiteral("Write to us who you are")) + ByteToBin(0));

    // The request: a login with a password digest and the message.
    WireClient asking;
    ASSERT_TRUE(asking.Connect(server));
    // The two zero bytes at the end take the place of the empty A16 string that the other tests
    // append for the key.
    asking.Send(244, WordToBin(595) + ByteToBin(0) + ByteToBin(0) + QByteArray(2, '\0'));
    ASSERT_TRUE(asking.Take(8));
    ASSERT_TRUE(asking.Take(9));
    // With 0x10 in this byte the login is a request: sixteen bytes without a length in front and
    // the message to the moderators come between the name and the fields of an ordinary login.
    QByteArray login = WordToBin(0) + ByteToBin(0x10);
    AppendStringA8(login, QByteArray(16, '\x22'));
    AppendStringW8(login, QStringLiteral("Newbie"));
    login += QByteArray(16, '\x33');
    AppendStringW8(login, QStringLiteral("I am ann's brother"));
    AppendByte(login, 0);
    AppendStringW8(login, QStringLiteral("5.92a"));
    login += QByteArray(6, '\0');
    AppendStringA8(login, QByteArray());
    AppendStringW8(login, QString());
    AppendStringW8(login, QString());
    asking.Send(224, login);
    ASSERT_TRUE(asking.Take(29, &refused));
    EXPECT_EQ(refused, ByteToBin(202));
    QByteArray announced;
    ASSERT_TRUE(root.Take(55, &announced));
    EXPECT_EQ(announced, ByteToBin(1));

    root.Send(229, ByteToBin(2));
    QByteArray page;
    ASSERT_TRUE(root.Take(42, &page));
    hvDataGet d;
    d.SetData(page);
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadByte(), 1) << "activation on";
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("Write to us who you are"));
    EXPECT_EQ(d.ReadByte(), 0) << "no exceptions";
    ASSERT_EQ(d.ReadWord(), 1) << "one request";
    EXPECT_EQ(d.ReadByte(), 0) << "open";
    EXPECT_GT(d.ReadDouble(), 46000.0) << "a time of this century";
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("Newbie"));
    // The loopback address as four raw bytes. The length is given because the bytes contain zeros,
    // at the first of which a plain C string would end.
    EXPECT_EQ(d.ReadStringA8(), QByteArray("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(d.ReadStringA8(), QByteArray(16, '\x22'));
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("I am ann's brother"));

    // Registered names and administrators are not held.
    WireClient again, boss;
    // Registered as "carl" and logged in as "Carl": names are compared without regard to case. The
    // same goes for the administrator below, and for the request, which is made as "Newbie" and
    // accepted as "newbie".
    EXPECT_TRUE(again.Login(server, QStringLiteral("Carl")));
    server.AdminNames << QStringLiteral("boss");
    EXPECT_TRUE(boss.Login(server, QStringLiteral("Boss")));

    // Accepted (220/0 with the names), the name logs in.
    root.Send(220, ByteToBin(0) + WordToBin(1) + w8(QStringLiteral("newbie")));
    root.Settle();
    // The request is not removed when it is accepted; its state goes from 0, which the page showed
    // as open, to 1.
    EXPECT_EQ(admin.ActivationRequests.value(0).State, 1);
    WireClient accepted;
    EXPECT_TRUE(accepted.Login(server, QStringLiteral("Newbie")));

    // Off again: anybody.
    admin.ActivationRequired = false;
    WireClient anybody;
    EXPECT_TRUE(anybody.Login(server, QStringLiteral("stranger")));
}
