// Personal messages through the test server between bare clients over loopback: packet 242 goes
// out as code 31 to the recipients who are online, is held back for those who are not and comes
// to them after their next login (asked again from the sender with code 60 sub 2, or from the
// server's copy), and a message that got no receipt before its recipient left is held back again.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/PersonalMessagePackets.h"
#include "tests/support/TestServer.h"
#include "tests/support/WireClient.h"

namespace {

// Builds the text block uncompressed: a word 1, then the text with its length. read31 undoes the
// two in the same order, so a change here needs the same change there. A packet put together by
// hand, as in listOf below, has to compress this block itself.
QByteArray packedText(const QString& text)
{
    QByteArray p;
    AppendWord(p, 1);
    AppendStringW16(p, text);
    return p;
}

QByteArray toOne(const QString& recipient, const QString& text, bool important = false)
{
    sPersonalMessageOut m;
    m.Recipient = recipient;
    m.Important = important;
    m.PackedText = packedText(text);
    return BuildPersonalMessagePacket(m);
}

// The recipient list is a three-byte count followed by that many names. The names go in exactly as
// given, doubles included, so a test can check what the server does with them.
QByteArray toList(const QStringList& recipients, const QString& text)
{
    sPersonalMessageOut m;
    m.ToList = true;
    AppendU24(m.RecipientList, recipients.size());
    for (const QString& r : recipients)
        AppendStringW8(m.RecipientList, r);
    m.PackedText = packedText(text);
    return BuildPersonalMessagePacket(m);
}

// Holds one code 31 as the recipient reads it. The flags start at -1 because 0 is a real value: a
// plain message to one recipient arrives with flags 0.
struct Code31 {
    int flags = -1;
    QString sender;
    double time = 0;
    QString text;
    QByteArray picture;
    QByteArray attachments;
    QByteArray key;
};

// Takes the fields strictly in wire order, since each read starts where the last one ended. It
// reads the attachments and the key unconditionally, so those two mean something only when the
// server's version is above 550.
Code31 read31(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    Code31 m;
    m.flags = d.ReadByte();
    m.sender = d.ReadStringW8();
    m.time = d.ReadDouble();
    const QByteArray packed = DecompressString(d.ReadStringA16());
    hvDataGet items;
    items.SetData(packed);
    // Steps over the leading word that packedText wrote; without this the text's length would be
    // read from the wrong place.
    items.ReadWord();
    m.text = items.ReadStringW16();
    m.picture = d.ReadStringA24();
    m.attachments = d.ReadStringA16();
    m.key = d.ReadStringA8();
    return m;
}

// Holds one code 60 as the sender reads it. Sub 1 says that the name was refused, sub 2 asks for
// messages to be sent again; the count stays -1 unless the sub is 2.
struct Refusal60 {
    int sub = -1;
    QString name;
    int count = -1;
};
Refusal60 read60(const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    Refusal60 r;
    r.sub = d.ReadByte();
    r.name = d.ReadStringW8();
    // Only sub 2 carries a count byte after the name.
    if (r.sub == 2)
        r.count = d.ReadByte();
    return r;
}

// The payload of packet 206 is nothing but the sender's name. It doesn't say which message it
// answers, so the server can only settle one message of that sender for each receipt.
QByteArray receipt(const QString& sender) { return PackStringW8(sender); }

// Each test gets its own server, so held messages and registered names don't leak from one test to
// the next. The clients are locals of the test bodies and are therefore gone before the server is
// destroyed.
struct PersonalMessageRouting : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(server.Listen()); }
    // A name the server knows although it is not online now.
    void Registered(const QString& name) { server.RegisteredNames.append(name); }
    TestServer server;
};

TEST_F(PersonalMessageRouting, AnOnlineRecipientGetsCode31WithEveryFieldAsSent)
{
    WireClient ann, ben;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ASSERT_TRUE(ben.Login(server, "ben"));
    sPersonalMessageOut m;
    m.Recipient = "ben";
    m.Important = true;
    m.PackedText = packedText("Look at this");
    m.HasPicture = true;
    m.PicturePosition = 4;
    // The length is given because the data is binary: 1 byte for \x01 and 9 letters make 10. The
    // escape ends before the j only because j is no hex digit; a letter from a to f there would
    // become part of it.
    m.PicturePart = QByteArray("\x01jpegbytes", 10);
    m.Attachments = QByteArray("\x01", 1) + PackStringA8(QByteArray(16, 'k')) + PackStringW8("a.txt")
        + IntToBin(5);
    m.PictureId = QByteArray(16, 'p');
    // Taken before sending, so that the time in code 31 can be bracketed between this moment and
    // the check below.
    const double before = TestServer::Now();
    ann.Send(242, BuildPersonalMessagePacket(m));
    QByteArray got;
    ASSERT_TRUE(ben.Take(31, &got));
    const Code31 c = read31(got);
    // An important message with a picture carries both 0x02 and 0x04. The 0x01 that marks a list
    // message must be absent.
    EXPECT_EQ(c.flags, 0x02 | 0x04);
    EXPECT_EQ(c.sender, "ann");
    EXPECT_GE(c.time, before - 1e-6);
    EXPECT_LE(c.time, TestServer::Now() + 1e-6);
    EXPECT_EQ(c.text, "Look at this");
    // The picture field holds the position as three bytes, with the picture's part directly behind
    // it.
    EXPECT_EQ(c.picture, U24ToBin(4) + m.PicturePart);
    EXPECT_EQ(c.attachments, m.Attachments);
    EXPECT_EQ(c.key, m.PictureId);
    // A count of 0 proves something only once ann's connection has settled; before that an
    // unwanted packet could still be on its way.
    ASSERT_TRUE(ann.Settle());
    EXPECT_EQ(ann.Count(31), 0);
    EXPECT_EQ(ann.Count(60), 0);
}

TEST_F(PersonalMessageRouting, OlderServersLeaveOutTheFieldsTheirClientsDoNotRead)
{
    // Field 6 only above version 530, field 7 only above 550: the client reads by version.
    const struct {
        int version;
        bool attachments, key;
    } cases[] = {{530, false, false}, {531, true, false}, {550, true, false}, {551, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.version);
        server.ServerVersion = k.version;
        WireClient ann, ben;
        // The version is part of both names, so a pass never logs in with a name from the pass
        // before, whose clients have only just been destroyed.
        ASSERT_TRUE(ann.Login(server, QStringLiteral("ann%1").arg(k.version)));
        ASSERT_TRUE(ben.Login(server, QStringLiteral("ben%1").arg(k.version)));
        sPersonalMessageOut m;
        m.Recipient = QStringLiteral("ben%1").arg(k.version);
        m.PackedText = packedText("x");
        m.HasPicture = true;
        m.PicturePart = QByteArray("\x01pic", 4);
        m.PictureId = QByteArray(16, 'p');
        ann.Send(242, BuildPersonalMessagePacket(m));
        QByteArray got;
        ASSERT_TRUE(ben.Take(31, &got));
        hvDataGet d;
        d.SetData(got);
        d.ReadByte();
        d.ReadStringW8();
        d.ReadDouble();
        d.ReadStringA16();
        d.ReadStringA24();
        // What may remain after the first five fields: nothing at 530, 3 bytes at 531 and 550, and
        // 3 + 17 = 20 at 551.
        int expected = 0;
        if (k.attachments)
            expected += 3;           // 01 00 00: an empty list
        // One length byte and the 16 bytes of the picture's id.
        if (k.key)
            expected += 1 + 16;
        EXPECT_EQ(d.Remaining(), expected);
    }
}

TEST_F(PersonalMessageRouting, AMessageToAnOfflineUserWaitsAndIsAskedForAgainAfterHisLogin)
{
    // Without this the server would not know the name and would refuse the messages with sub 1
    // instead of holding them.
    Registered("ben");
    WireClient ann;
    ASSERT_TRUE(ann.Login(server, "ann"));
    const QByteArray first = toOne("ben", "while you were away");
    const QByteArray second = toOne("ben", "and once more");
    ann.Send(242, first);
    ann.Send(242, second);
    ASSERT_TRUE(ann.Settle());
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 2);
    EXPECT_EQ(ann.Count(60), 0);

    WireClient ben;
    ASSERT_TRUE(ben.Login(server, "ben"));
    QByteArray ask;
    ASSERT_TRUE(ann.Take(60, &ask));
    const Refusal60 r = read60(ask);
    EXPECT_EQ(r.sub, 2);
    EXPECT_EQ(r.name, "ben");
    EXPECT_EQ(r.count, 2);
    // The messages stop counting as held as soon as the sender is asked, although ben has received
    // nothing yet.
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 0);
    ASSERT_TRUE(ben.Settle());
    EXPECT_EQ(ben.Count(31), 0) << "the sender sends them again";

    // The client sends them again newest first, as its pending list gives them.
    ann.Send(242, second);
    ann.Send(242, first);
    QByteArray a, b;
    ASSERT_TRUE(ben.Take(31, &a));
    ASSERT_TRUE(ben.Take(31, &b));
    EXPECT_EQ(read31(a).text, "and once more");
    EXPECT_EQ(read31(b).text, "while you were away");
    EXPECT_EQ(read31(a).sender, "ann");
}

TEST_F(PersonalMessageRouting, HeldMessagesOfASenderWhoIsGoneComeFromTheServersCopy)
{
    Registered("ben");
    {
        WireClient ann;
        ASSERT_TRUE(ann.Login(server, "ann"));
        ann.Send(242, toOne("ben", "left for you"));
        ASSERT_TRUE(ann.Settle());
        ann.Disconnect();
        // Ben may log in only after the server has noticed that ann is gone. Otherwise it could
        // still count her as online and ask her, which is a different case.
        ASSERT_TRUE(server.WaitForLogout("ann"));
    }
    WireClient ben;
    ASSERT_TRUE(ben.Login(server, "ben"));
    QByteArray got;
    ASSERT_TRUE(ben.Take(31, &got));
    EXPECT_EQ(read31(got).text, "left for you");
    EXPECT_EQ(read31(got).sender, "ann");
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 0);
}

TEST_F(PersonalMessageRouting, ASenderWhoLeavesBeforeSendingAgainLeavesItToTheServersCopy)
{
    Registered("ben");
    WireClient ann;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ann.Send(242, toOne("ben", "kept by the server"));
    ASSERT_TRUE(ann.Settle());
    WireClient ben;
    ASSERT_TRUE(ben.Login(server, "ben"));
    // Waiting for the request makes sure that ann leaves after being asked and before answering.
    // If she left earlier, this would repeat the test above.
    ASSERT_TRUE(ann.Take(60));
    ann.Disconnect();   // its pending list is gone with it
    QByteArray got;
    ASSERT_TRUE(ben.Take(31, &got));
    EXPECT_EQ(read31(got).text, "kept by the server");
}

TEST_F(PersonalMessageRouting, AListMessageGoesToEachRecipientAndWaitsForTheOfflineOnes)
{
    Registered("cat");
    WireClient ann, ben;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ASSERT_TRUE(ben.Login(server, "ben"));
    // Ben stands in the list twice and is online, cat is offline: one packet covers direct
    // delivery, holding back and a doubled name.
    ann.Send(242, toList({"ben", "cat", "ben"}, "to you both"));
    QByteArray got;
    ASSERT_TRUE(ben.Take(31, &got));
    EXPECT_EQ(read31(got).flags, 0x01);
    EXPECT_EQ(HeldPersonalMessages(server, "cat"), 1);
    ASSERT_TRUE(ben.Settle());
    EXPECT_EQ(ben.Count(31), 0) << "a name twice in the list gets the message once";

    // No client keeps list messages for sending again: the server's copy goes at once.
    WireClient cat;
    ASSERT_TRUE(cat.Login(server, "cat"));
    ASSERT_TRUE(cat.Take(31, &got));
    EXPECT_EQ(read31(got).text, "to you both");
    ASSERT_TRUE(ann.Settle());
    EXPECT_EQ(ann.Count(60), 0);
}

TEST_F(PersonalMessageRouting, AMessageWithoutItsReceiptIsHeldAgainWhenItsRecipientLeaves)
{
    // Flags without the receipt (a list) are delivered once and for all.
    const struct {
        const char* name;
        bool list;
        bool receipt;
        int heldAfter;
    } cases[] = {
        {"receipt sent", false, true, 0},
        {"no receipt", false, false, 1},
        {"list message, never a receipt", true, false, 0},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString sender = QStringLiteral("s%1").arg(n);
        // The number goes up only here, after the sender's name has used it, so a pass gets a
        // matching pair such as s0 and r0.
        const QString recipient = QStringLiteral("r%1").arg(n++);
        WireClient s, r;
        ASSERT_TRUE(s.Login(server, sender));
        ASSERT_TRUE(r.Login(server, recipient));
        s.Send(242, k.list ? toList({recipient}, "hi") : toOne(recipient, "hi"));
        // The message must have reached the recipient before he leaves; otherwise a held message
        // would only show that it was never delivered.
        ASSERT_TRUE(r.Take(31));
        if (k.receipt) {
            r.Send(206, receipt(sender));
            // The server has to handle the receipt before the connection closes, or the message
            // would still count as unanswered.
            ASSERT_TRUE(r.Settle());
        }
        r.Disconnect();
        ASSERT_TRUE(server.WaitForLogout(recipient));
        EXPECT_EQ(HeldPersonalMessages(server, recipient), k.heldAfter);
    }
}

TEST_F(PersonalMessageRouting, AReceiptSettlesOneMessageOfThatSenderOnly)
{
    WireClient ann, cat, ben;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ASSERT_TRUE(cat.Login(server, "cat"));
    ASSERT_TRUE(ben.Login(server, "ben"));
    ann.Send(242, toOne("ben", "one"));
    ann.Send(242, toOne("ben", "two"));
    cat.Send(242, toOne("ben", "three"));
    ASSERT_TRUE(ben.Take(31));
    ASSERT_TRUE(ben.Take(31));
    ASSERT_TRUE(ben.Take(31));
    // Three messages are delivered and two receipts sent, but the one for "nobody" matches no
    // sender and settles nothing: 3 - 1 = 2 are held again.
    ben.Send(206, receipt("ann"));
    ben.Send(206, receipt("nobody"));
    ASSERT_TRUE(ben.Settle());
    ben.Disconnect();
    ASSERT_TRUE(server.WaitForLogout("ben"));
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 2) << "ann's second and cat's one";

    // Back again: each sender is asked for his own.
    WireClient ben2;
    ASSERT_TRUE(ben2.Login(server, "ben"));
    QByteArray a, c;
    ASSERT_TRUE(ann.Take(60, &a));
    ASSERT_TRUE(cat.Take(60, &c));
    EXPECT_EQ(read60(a).count, 1);
    EXPECT_EQ(read60(c).count, 1);
}

TEST_F(PersonalMessageRouting, AnUnknownNameIsRefusedWithTheNotDeliveredNotice)
{
    WireClient ann;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ann.Send(242, toOne("nobody", "hello?"));
    QByteArray got;
    ASSERT_TRUE(ann.Take(60, &got));
    const Refusal60 r = read60(got);
    EXPECT_EQ(r.sub, 1);
    EXPECT_EQ(r.name, "nobody");
    EXPECT_EQ(HeldPersonalMessages(server, "nobody"), 0);
}

// The count travels in a single byte, where 256 would wrap round to 0. The server must send 255
// instead, while all 256 messages are still held.
TEST_F(PersonalMessageRouting, TheCountOfTheRequestStopsAtWhatItsByteHolds)
{
    const struct {
        int sent;
        int asked;
    } cases[] = {{255, 255}, {256, 255}};
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sent);
        const QString recipient = QStringLiteral("far%1").arg(n++);
        Registered(recipient);
        WireClient ann;
        // The number has already gone up here, so the pairs are far0 with ann1 and far1 with ann2.
        ASSERT_TRUE(ann.Login(server, QStringLiteral("ann%1").arg(n)));
        for (int i = 0; i < k.sent; ++i)
            ann.Send(242, toOne(recipient, QString::number(i)));
        ASSERT_TRUE(ann.Settle());
        ASSERT_EQ(HeldPersonalMessages(server, recipient), k.sent);
        WireClient r;
        ASSERT_TRUE(r.Login(server, recipient));
        QByteArray got;
        ASSERT_TRUE(ann.Take(60, &got));
        EXPECT_EQ(read60(got).count, k.asked);
    }
}

TEST_F(PersonalMessageRouting, MessagesTheServerCannotTakeAreDropped)
{
    WireClient ann, ben;
    ASSERT_TRUE(ann.Login(server, "ann"));
    ASSERT_TRUE(ben.Login(server, "ben"));

    // Every packet cut short anywhere.
    const QByteArray whole = toOne("ben", "complete");
    // Covers each proper beginning of the packet, from the empty payload to the one that lacks
    // just its last byte.
    for (int cut = 0; cut < whole.size(); ++cut)
        ann.Send(242, whole.left(cut));
    // The longest text stream a client sends, and one byte more.
    auto withStream = [](int size) {
        QByteArray p;
        AppendByte(p, 0);
        AppendStringW8(p, "ben");
        AppendStringA16(p, QByteArray(size, 'z'));
        AppendStringA16(p, QByteArray(1, '\0'));
        return p;
    };
    // 65531 still fits the 16-bit length in front of the stream, so the packet is well formed and
    // it is the server's own limit that turns it down. An empty stream is turned down too.
    ann.Send(242, withStream(65531));
    ann.Send(242, withStream(0));
    // A list of more names than the server takes, and the most it takes.
    auto listOf = [](int count) {
        QByteArray names;
        AppendU24(names, count);
        for (int i = 0; i < count; ++i)
            AppendStringW8(names, "ben");
        QByteArray p;
        AppendByte(p, 1);
        AppendStringA24(p, names);
        AppendStringA16(p, CompressString(packedText("many")));
        AppendStringA16(p, QByteArray(1, '\0'));
        return p;
    };
    ann.Send(242, listOf(1001));
    ann.Send(242, listOf(0));
    // Ann settles first, so that the server has handled all her packets; only then can ben's
    // settling show that none of them led to a message for him.
    ASSERT_TRUE(ann.Settle());
    ASSERT_TRUE(ben.Settle());
    EXPECT_EQ(ben.Count(31), 0);

    // The largest accepted sizes go over the same connection as the dropped packets, which shows
    // that those did not cost ann her session. The messages arrive in the order sent.
    ann.Send(242, withStream(65530));
    ann.Send(242, listOf(1000));
    ann.Send(242, whole);
    QByteArray got;
    ASSERT_TRUE(ben.Take(31, &got));
    // Only the flags are checked here, because the z bytes give no readable text.
    EXPECT_EQ(read31(got).flags, 0);
    ASSERT_TRUE(ben.Take(31, &got));
    EXPECT_EQ(read31(got).text, "many");
    ASSERT_TRUE(ben.Take(31, &got));
    EXPECT_EQ(read31(got).text, "complete");
    ASSERT_TRUE(ben.Settle());
    EXPECT_EQ(ben.Count(31), 0);
}

}  // namespace
