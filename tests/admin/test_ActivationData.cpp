// Account activation: reply 42 sub 2, the packets 220, the exception list, the compare used by
// both request lists and the remembered rejection reasons.
#include <QLocale>
#include <gtest/gtest.h>

#include "client/admin/ActivationRequests.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::Hex;

// Lays the reply out in the order ReadActivationReply takes it: the required byte, the message,
// the optional exception block, a word with the request count, then the requests. The fields carry
// no tags, so a change of order or width here has to match the reader.
QByteArray ActivationReplyBytes(bool withExceptions)
{
    QByteArray out;
    AppendByte(out, 1);
    AppendStringW8(out, QStringLiteral("wait"));
    // Nothing in the bytes marks whether this block is present, so the caller has to pair the flag
    // with a version above 503.
    if (withExceptions) {
        AppendByte(out, 2);
        AppendStringA8(out, Hex("0a000001"));
        AppendStringA8(out, Hex("0a000001 0a000009"));
    }
    AppendWord(out, 2);
    const char* names[] = {"new", "old"};
    for (int i = 0; i < 2; ++i) {
        // Gives states 0 and 2, so the second request differs from the state an empty entry has.
        AppendByte(out, i * 2);
        AppendDouble(out, 45000.25 + i);
        AppendStringW8(out, QString::fromLatin1(names[i]));
        AppendStringA8(out, Hex("c0a80001"));
        AppendStringA8(out, QByteArray(16, char(0xab)));
        // The request's index is added to each text, as in "ban1", so a field read into the wrong
        // member or from the wrong request fails its check.
        for (const char* t : {"msg", "ban", "sameip", "samehid", "mod", "why"})
            AppendStringW8(out, QString::fromLatin1(t) + QString::number(i));
    }
    return out;
}

}  // namespace

TEST(ActivationData, ReplyWithAndWithoutTheExceptionsOfNewerServers)
{
    for (int version : {503, 504}) {
        const QByteArray bytes = ActivationReplyBytes(version > 503);
        hvDataGet reader;
        reader.SetData(bytes);
        sActivationReply reply;
        ReadActivationReply(reader, version, reply);
        // Bytes left over would mean that a field or the exception block was missed.
        EXPECT_EQ(reader.Remaining(), 0) << version;
        EXPECT_TRUE(reply.required);
        EXPECT_EQ(reply.message, QStringLiteral("wait"));
        EXPECT_EQ(reply.hasExceptions, version > 503);
        EXPECT_EQ(reply.exceptions.size(), version > 503 ? 2 : 0);
        ASSERT_EQ(reply.requests.size(), 2u);
        // The second request is the one checked because it reads correctly only when the first was
        // consumed at its exact length.
        const sActivationListClient& old = reply.requests[1];
        EXPECT_EQ(old.state, 2);
        EXPECT_DOUBLE_EQ(old.time, 45001.25);
        EXPECT_EQ(old.name, QStringLiteral("old"));
        EXPECT_EQ(old.address, Hex("c0a80001"));
        // The sixteen raw bytes 0xab become 32 lower-case hex digits.
        EXPECT_EQ(old.hardwareId, QStringLiteral("abababababababababababababababab"));
        EXPECT_EQ(old.message, QStringLiteral("msg1"));
        EXPECT_EQ(old.restrictionMatches, QStringLiteral("ban1"));
        EXPECT_EQ(old.sameAddress, QStringLiteral("sameip1"));
        EXPECT_EQ(old.sameHardwareId, QStringLiteral("samehid1"));
        EXPECT_EQ(old.moderator, QStringLiteral("mod1"));
        EXPECT_EQ(old.reason, QStringLiteral("why1"));
    }
}

TEST(ActivationData, ShortReplyGivesOpenRequestsWithEmptyFields)
{
    // The data ends right after the count of 2, and is read at a version without exceptions. The
    // number of entries comes from that count, not from the bytes that follow it.
    QByteArray bytes;
    AppendByte(bytes, 0);
    AppendStringW8(bytes, QString());
    AppendWord(bytes, 2);
    hvDataGet reader;
    reader.SetData(bytes);
    sActivationReply reply;
    ReadActivationReply(reader, 500, reply);
    ASSERT_EQ(reply.requests.size(), 2u);
    EXPECT_EQ(reply.requests[1].state, 0);
    EXPECT_TRUE(reply.requests[1].name.isEmpty());
}

TEST(ActivationData, CommandPacketsByteForByte)
{
    const QStringList two = {QStringLiteral("ab"), QStringLiteral("c")};
    // An action byte, the number of names as a little-endian word, then each name as a length in
    // characters and its UTF-16 units: "ab" is 02 6100 6200.
    EXPECT_EQ(ActivationAcceptPacket(two), Hex("00 0200 02 6100 6200 01 6300"));
    // Reject with an empty reason and 1 day 12 hours: the period 1.5.
    EXPECT_EQ(ActivationRejectPacket(QString(), 1.5, {QStringLiteral("x")}), Hex("01 00 000000000000f83f 0100 01 7800"));
    // State 3 drops the reason and the period even when they are given; state 2 below writes both
    // between the state and the count.
    EXPECT_EQ(ActivationStatePacket(3, QStringLiteral("ignored"), 9, {}), Hex("02 03 0000"));
    EXPECT_EQ(ActivationStatePacket(1, QString(), 0, {QStringLiteral("x")}), Hex("02 01 0100 01 7800"));
    EXPECT_EQ(ActivationStatePacket(0, QString(), 0, {QStringLiteral("x")}), Hex("02 00 0100 01 7800"));
    EXPECT_EQ(ActivationStatePacket(2, QStringLiteral("r"), 30, {QStringLiteral("x")}), Hex("02 02 01 7200 0000000000003e40 0100 01 7800"));
}

TEST(ActivationData, SettingsPacketCarriesExceptionsOnlyAbove503AndAtMost255)
{
    hvIPExceptions list;
    list.FromStrings({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1-10.0.0.9")});
    // At 503 the two entries leave no trace, not even a zero count: the packet ends after the
    // message.
    EXPECT_EQ(ActivationSettingsPacket(true, QStringLiteral("h"), 503, list), Hex("0a 01 01 6800"));
    EXPECT_EQ(ActivationSettingsPacket(false, QString(), 504, list), Hex("0a 00 00 02 04 0a000001 08 0a000001 0a000009"));
    hvIPExceptions many;
    // 300 does not fit the one-byte count; cut to a byte it would read 44 and no longer match the
    // entries behind it.
    for (int i = 0; i < 300; ++i)
        many.Add(Hex("01020304"));
    const QByteArray packet = ActivationSettingsPacket(true, QString(), 504, many);
    // Index 3 is the count, behind the action, the switch and the zero length of the empty
    // message.
    EXPECT_EQ(quint8(packet.at(3)), 255);
    // Each entry takes a length byte and four address bytes, so the whole is 4 + 1275 = 1279
    // bytes.
    EXPECT_EQ(packet.size(), 4 + 255 * 5);
}

TEST(ActivationData, ExceptionListTextsAndEquality)
{
    hvIPExceptions list;
    list.FromStrings({QStringLiteral("192.168.0.1"), QStringLiteral("1.2.3.4-1.2.3.9"), QStringLiteral("bad")});
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.Item(0), Hex("c0a80001"));
    EXPECT_EQ(list.Item(1), Hex("01020304 01020309"));
    EXPECT_TRUE(list.Item(2).isEmpty());   // an invalid text adds an empty entry
    QStringList texts;
    // The empty entry is left out, so three entries give two texts and a text's index need not be
    // its entry's index.
    list.ToStrings(texts);
    EXPECT_EQ(texts, (QStringList{"192.168.0.1", "1.2.3.4-1.2.3.9"}));

    hvIPExceptions same, shorter, reordered;
    same.FromStrings({QStringLiteral("192.168.0.1"), QStringLiteral("1.2.3.4-1.2.3.9"), QStringLiteral("bad")});
    shorter.FromStrings({QStringLiteral("192.168.0.1"), QStringLiteral("1.2.3.4-1.2.3.9")});
    // The same address and range with their places swapped: position counts in the comparison.
    reordered.FromStrings({QStringLiteral("1.2.3.4-1.2.3.9"), QStringLiteral("192.168.0.1"), QString()});
    EXPECT_TRUE(list.Equals(same));
    EXPECT_FALSE(list.Equals(shorter));
    // Compared in both directions, so that matching just the entries the two lists have in common
    // is not enough.
    EXPECT_FALSE(shorter.Equals(list));
    EXPECT_FALSE(list.Equals(reordered));
}

TEST(ActivationData, ExceptionTextsTheAddButtonAccepts)
{
    struct Case { const char* text; bool valid; };
    // A range may have equal ends but may not run backwards, and both of its ends must be full
    // addresses.
    const Case cases[] = {
        {"10.0.0.1", true}, {"10.0.0.1-10.0.0.9", true}, {"10.0.0.9-10.0.0.9", true},
        {"10.0.0.9-10.0.0.1", false}, {"10.0.0.1-x", false}, {"10.0.0", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidActivationException(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(ActivationData, CompareIsAStrictOrderByColumn)
{
    sActivationListClient early, late, alsoEarly;
    early.time = 10;
    late.time = 11;
    alsoEarly.time = 10;
    // Both rows hold the same text "t" in column 0, so a difference found there has to come from
    // the time fields.
    const QStringList te = {"t", "bob", "10.0.0.10"}, tl = {"t", "Anna", "10.0.0.9"};
    EXPECT_EQ(CompareActivationItems(early, te, late, tl, 0), -1);
    EXPECT_EQ(CompareActivationItems(late, tl, early, te, 0), 1);
    EXPECT_EQ(CompareActivationItems(early, te, alsoEarly, te, 0), 0);
    EXPECT_GT(CompareActivationItems(early, te, late, tl, 1), 0);   // bob after Anna, ignoring case
    EXPECT_GT(CompareActivationItems(early, te, late, tl, 2), 0);   // .10 after .9
    // The result is 0 although the times are 10 and 11: equal texts are not separated by time.
    EXPECT_EQ(CompareActivationItems(early, {"t", "ANNA"}, late, tl, 1), 0);
    // Text columns follow the user's locale: an accented capital sorts beside its plain letter.
    const QLocale before;
    // The default locale is process-wide, so the test fixes one for its comparisons and puts the
    // old one back at the end. By plain code value the accented E would come after "e" and "z".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(CompareActivationItems(early, {"t", QString::fromUtf8("\xC3\x89mile")}, late, {"t", "eve"}, 1), 0);
    EXPECT_LT(CompareActivationItems(early, {"t", "x", "y", QString::fromUtf8("\xC3\x89mile")}, late, {"t", "x", "y", "zoe"}, 3), 0);
    QLocale::setDefault(before);
}

TEST(ActivationData, StatusTextOfProcessedRequests)
{
    sActivationListClient r;
    r.state = 1;
    EXPECT_EQ(ActivationStatusText(r, QStringLiteral("Accepted"), QStringLiteral("Rejected")), QStringLiteral("Accepted"));
    r.state = 2;
    EXPECT_EQ(ActivationStatusText(r, QStringLiteral("Accepted"), QStringLiteral("Rejected")), QStringLiteral("Rejected"));
    r.reason = QStringLiteral("spam");
    EXPECT_EQ(ActivationStatusText(r, QStringLiteral("Accepted"), QStringLiteral("Rejected")), QStringLiteral("Rejected (spam)"));
    // The reason "spam" is still set here; state 3 gives no text regardless of it.
    r.state = 3;
    EXPECT_EQ(ActivationStatusText(r, QStringLiteral("Accepted"), QStringLiteral("Rejected")), QString());
}

TEST(ActivationData, RememberedReasonsKeepThirtyNewestFirstIgnoringCase)
{
    QStringList reasons;
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(RememberReason(reasons, QStringLiteral("r%1").arg(i)));
    ASSERT_EQ(reasons.size(), 30);
    EXPECT_EQ(reasons.first(), QStringLiteral("r30"));
    EXPECT_EQ(reasons.last(), QStringLiteral("r1"));
    // False means that nothing was stored: "r5" is already there in another case, and an empty
    // reason is refused as well.
    EXPECT_FALSE(RememberReason(reasons, QStringLiteral("R5")));
    EXPECT_FALSE(RememberReason(reasons, QString()));
    EXPECT_EQ(reasons.size(), 30);
    // The new reason goes to the front and "r1" drops off the end, which keeps the list at thirty.
    EXPECT_TRUE(RememberReason(reasons, QStringLiteral("r31")));
    EXPECT_EQ(reasons.size(), 30);
    EXPECT_EQ(reasons.first(), QStringLiteral("r31"));
    EXPECT_EQ(reasons.last(), QStringLiteral("r2"));
}
