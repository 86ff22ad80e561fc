/*
 * Feeds hand-written hex bodies to hvDataGet and checks both the value read and the position
 * afterwards. The position matters as much as the value, because zero or an empty string can be
 * real data as well as the answer to a short read. A typical test sets the body with SetData,
 * reads through one or more methods and then looks at Position or Remaining. Tables of cases pair
 * a body with a callable, so one loop can drive many different read methods. The last test drops
 * expected values and runs every operation in its table over damaged and random bodies.
 */
#include "client/foundation/wire/hvDataGet.h"
#include "tests/foundation/wire/HexBytes.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {


// Results are widened to qint64 so that one table can hold signed and unsigned reads: FFFF must
// give 65535, while FFFFFFFF read as an int must give -1.
struct IntCase {
    const char* name;
    const char* body;
    std::function<qint64(hvDataGet&)> read;
    qint64 expected;
    // Tells a real zero from a failed read: success moves by the field's size, a short read leaves
    // 0.
    int positionAfter;
};

} // namespace

TEST(hvDataGet, FixedSizeReadsAreLittleEndianAndShortReadsGiveZeroWithoutMoving)
{
    // The lowest byte comes first: 3412 is 0x34 + 0x12 * 256 = 0x1234, and 010203 is 1 + 2 * 256 +
    // 3 * 65536 = 197121.
    const IntCase cases[] = {
        {"u8", "FF", [](hvDataGet& d) { return qint64(d.ReadByte()); }, 255, 1},
        {"u16", "3412", [](hvDataGet& d) { return qint64(d.ReadWord()); }, 0x1234, 2},
        {"u16 high", "FFFF", [](hvDataGet& d) { return qint64(d.ReadWord()); }, 65535, 2},
        {"u24", "010203", [](hvDataGet& d) { return qint64(d.ReadU24()); }, 197121, 3},
        {"u24 high", "FFFFFF", [](hvDataGet& d) { return qint64(d.ReadU24()); }, 16777215, 3},
        {"i32 -1", "FFFFFFFF", [](hvDataGet& d) { return qint64(d.ReadInt()); }, -1, 4},
        {"i32", "78563412", [](hvDataGet& d) { return qint64(d.ReadInt()); }, 0x12345678, 4},
        {"i64", "0100000000000080", [](hvDataGet& d) { return d.ReadInt64(); },
         qint64(0x8000000000000001ULL), 8},
        {"u16 short", "01", [](hvDataGet& d) { return qint64(d.ReadWord()); }, 0, 0},
        {"u24 short", "0102", [](hvDataGet& d) { return qint64(d.ReadU24()); }, 0, 0},
        {"i32 short", "010203", [](hvDataGet& d) { return qint64(d.ReadInt()); }, 0, 0},
        {"i64 short", "01020304050607", [](hvDataGet& d) { return d.ReadInt64(); }, 0, 0},
        {"u8 empty", "", [](hvDataGet& d) { return qint64(d.ReadByte()); }, 0, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = Hex(c.body);
        // A new reader for each case, so the position after the single read is also the number of
        // bytes it took.
        hvDataGet d;
        d.SetData(body, body.size());
        EXPECT_EQ(c.read(d), c.expected);
        EXPECT_EQ(d.Position(), c.positionAfter);
    }
}

TEST(hvDataGet, ShortWordLeavesTheByteForTheNextRead)
{
    const QByteArray body = Hex("7F");
    hvDataGet d;
    d.SetData(body, body.size());
    // One byte is too few for a word, so the result is 0 and 7F stays in place for ReadByte.
    EXPECT_EQ(d.ReadWord(), 0);
    EXPECT_EQ(d.ReadByte(), 0x7F);
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(hvDataGet, DoublesAndEightByteCopies)
{
    const double value = 45000.75; // a date-time: day 45000, 18:00
    QByteArray body(8, '\0');
    // The bytes are copied as they lie in memory and no arithmetic touches them, so the exact
    // comparison of doubles below is sound.
    std::memcpy(body.data(), &value, 8);
    // Seven bytes, one too few for an 8-byte read, so both later reads must fail and leave all
    // seven.
    body += Hex("01020304050607");
    hvDataGet d;
    d.SetData(body, body.size());
    EXPECT_EQ(d.ReadDouble(), value);
    // Starts with a non-zero value; otherwise a target left untouched would look the same as one
    // that was zeroed.
    quint64 raw = 0xDEADBEEF;
    d.Read8BytesTo(&raw);
    EXPECT_EQ(raw, 0u) << "a short 8-byte copy zeroes the target";
    EXPECT_EQ(d.Remaining(), 7);
    EXPECT_EQ(d.ReadDouble(), 0.0);
}

TEST(hvDataGet, CountedStringsReadWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* body;
        std::function<QByteArray(hvDataGet&)> read; // W strings compared as raw UTF-16LE bytes
        const char* expected;
        int positionAfter;
    };
    // Turns a pointer to a read method into a callable for the table. The pointer is captured by
    // value because the returned lambda outlives this call. Comparing bytes and not text lets the
    // table hold lone surrogates such as FFD8.
    auto w = [](QString (hvDataGet::*f)()) {
        return [f](hvDataGet& d) {
            const QString s = (d.*f)();
            return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
        };
    };
    auto a = [](QByteArray (hvDataGet::*f)()) { return [f](hvDataGet& d) { return (d.*f)(); }; };
    // Success moves by the count field plus the content: W24 with one unit ends at 3 + 2 = 5. A
    // zero count is a success and moves past the count, while a failure stays at 0. The huge W32
    // counts guard the doubling to bytes: 1500000000 units are 3000000000 bytes, which in a signed
    // 32-bit number turns negative and would slip past a simple comparison with the bytes left.
    const Case cases[] = {
        {"W8", "0241004200FF", w(&hvDataGet::ReadStringW8), "41004200", 5},
        {"W8 zero count", "00FF", w(&hvDataGet::ReadStringW8), "", 1},
        {"W8 count 3, 4 bytes", "0341004200", w(&hvDataGet::ReadStringW8), "", 0},
        {"W8 one byte of a unit", "0141", w(&hvDataGet::ReadStringW8), "", 0},
        {"W16", "0100FFD8", w(&hvDataGet::ReadStringW16), "FFD8", 4},
        {"W16 short prefix", "01", w(&hvDataGet::ReadStringW16), "", 0},
        {"W24", "01000000D8", w(&hvDataGet::ReadStringW24), "00D8", 5},
        {"W32", "010000006100", w(&hvDataGet::ReadStringW32), "6100", 6},
        {"W32 count 2000000001", "01943577", w(&hvDataGet::ReadStringW32), "", 0},
        {"W32 count 1500000000", "002F685941004200", w(&hvDataGet::ReadStringW32), "", 0},
        {"W32 count FFFFFFFF", "FFFFFFFF41004200", w(&hvDataGet::ReadStringW32), "", 0},
        {"A8", "03616263", a(&hvDataGet::ReadStringA8), "616263", 4},
        {"A8 zero", "0099", a(&hvDataGet::ReadStringA8), "", 1},
        {"A8 short", "036162", a(&hvDataGet::ReadStringA8), "", 0},
        {"A16", "02000001", a(&hvDataGet::ReadStringA16), "0001", 4},
        {"A24", "01000000", a(&hvDataGet::ReadStringA24), "00", 4},
        {"A24 short", "020000", a(&hvDataGet::ReadStringA24), "", 0},
        {"A32", "0100000061", a(&hvDataGet::ReadStringA32), "61", 5},
        {"A32 FFFFFFFF", "FFFFFFFF6162", a(&hvDataGet::ReadStringA32), "", 0},
        {"A32 negative", "00000080", a(&hvDataGet::ReadStringA32), "", 0},
        {"A32 too long", "0500000061", a(&hvDataGet::ReadStringA32), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = Hex(c.body);
        hvDataGet d;
        d.SetData(body, body.size());
        // toHex writes lower-case digits and the table upper-case ones, so both sides are brought
        // to one case.
        EXPECT_EQ(c.read(d).toHex().toUpper(), QByteArray(c.expected).toUpper());
        EXPECT_EQ(d.Position(), c.positionAfter);
    }
}

TEST(hvDataGet, AFailedStringKeepsItsCountForTheNextRead)
{
    const QByteArray body = Hex("0341004200");
    hvDataGet d;
    d.SetData(body, body.size());
    // The count asks for 3 units, 6 bytes, and only 4 follow. The reader must step back over the
    // count too, so that the next byte read is the 3 itself.
    EXPECT_TRUE(d.ReadStringW8().isEmpty());
    EXPECT_EQ(d.ReadByte(), 3);
}

TEST(hvDataGet, TextKeepsEveryCodeUnit)
{
    // NUL, a lone low surrogate and a lone high surrogate travel unchanged.
    const QByteArray body = Hex("030000" "00DC" "00D8");
    hvDataGet d;
    d.SetData(body, body.size());
    const QString s = d.ReadStringW8();
    // The size comes from the count, so the NUL in front does not end the string.
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s.at(0).unicode(), 0);
    EXPECT_EQ(s.at(1).unicode(), 0xDC00);
    EXPECT_EQ(s.at(2).unicode(), 0xD800);
}

TEST(hvDataGet, ToVariantsEmptyTheTargetOnAShortRead)
{
    // The first read takes 01 4100 and stops at position 3, leaving 05 61. As a 16-bit count these
    // two bytes are 0x6105 with nothing behind them, as an 8-bit length they ask for 5 bytes with
    // one there, and a 24-bit length needs a third byte. Every later read therefore fails, and the
    // position stays at 3.
    const QByteArray body = Hex("0141000561");
    hvDataGet d;
    d.SetData(body, body.size());
    QString text = QStringLiteral("old");
    d.ReadStringW8To(text);
    EXPECT_EQ(text, QStringLiteral("A"));
    d.ReadStringW16To(text);
    EXPECT_TRUE(text.isEmpty());
    QByteArray bytes = "old";
    d.ReadStringA8To(bytes);
    EXPECT_TRUE(bytes.isEmpty()) << "length 5 with one byte left";
    d.ReadStringA16To(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    d.ReadStringA24To(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(d.Position(), 3);
}

TEST(hvDataGet, ReadBytesLowersToWhatRemains)
{
    struct Case {
        qint64 skip;
        qint64 n;
        const char* expected;
        int positionAfter;
    };
    const QByteArray body = Hex("0102030405060708");
    // A count of 0 means everything that remains, so skip 2 with count 0 gives six bytes. A count
    // above the rest is lowered to it: skip 4 with count 10 gives four. A negative count gives
    // nothing and does not move, and a skip of 20 in a body of 8 reports position 8.
    const Case cases[] = {
        {0, 3, "010203", 3},     {4, 10, "05060708", 8}, {2, 0, "030405060708", 8},
        {8, 0, "", 8},           {8, 5, "", 8},          {1, -1, "", 1},
        {20, 0, "", 8},
    };
    for (const Case& c : cases) {
        // Packs both numbers into one label: skip 4 with count 10 shows as 410.
        SCOPED_TRACE(c.skip * 100 + c.n);
        hvDataGet d;
        d.SetData(body, body.size());
        d.Skip(c.skip);
        EXPECT_EQ(d.ReadBytes(c.n).toHex(), QByteArray(c.expected).toLower());
        EXPECT_EQ(d.Position(), c.positionAfter);
        // Filled beforehand, so the cases with an empty result also show that old content is
        // removed.
        QByteArray into = "x";
        hvDataGet e;
        e.SetData(body, body.size());
        e.Skip(c.skip);
        e.ReadBytesTo(into, c.n);
        EXPECT_EQ(into.toHex(), QByteArray(c.expected).toLower());
    }
}

TEST(hvDataGet, PastTheEndEverythingIsEmpty)
{
    const QByteArray body = Hex("0102030405060708090A");
    hvDataGet d;
    d.SetData(body, body.size());
    // One past the ten bytes, so the position has to be clamped before anything is computed from
    // it.
    d.Skip(11);
    EXPECT_EQ(d.Remaining(), 0);
    EXPECT_TRUE(d.GetRest().isEmpty());
    EXPECT_EQ(d.ReadByte(), 0);
    EXPECT_EQ(d.ReadInt(), 0);
    EXPECT_TRUE(d.ReadStringA8().isEmpty());
    EXPECT_TRUE(d.ReadStringW8().isEmpty());
    EXPECT_TRUE(d.ReadBytes(0).isEmpty());
    // Huge skips saturate instead of wrapping back into the body.
    d.Skip(std::numeric_limits<qint64>::max());
    d.Skip(std::numeric_limits<qint64>::max());
    EXPECT_EQ(d.ReadByte(), 0);
    // A backwards skip never leaves the body's start.
    hvDataGet e;
    e.SetData(body, body.size());
    // From position 0 there is nothing to go back to, so the next byte read is still the first,
    // 01.
    e.Skip(-5);
    EXPECT_EQ(e.ReadByte(), 1);
}

TEST(hvDataGet, EndLimitsTheBodyAndIsClampedToTheBytes)
{
    const QByteArray buffer = Hex("010203040506");
    hvDataGet d;
    // The second argument sets where reading ends, even when the buffer holds more: six bytes are
    // there, but a 4-byte int no longer fits in 3.
    d.SetData(buffer, 3);
    EXPECT_EQ(d.Remaining(), 3);
    EXPECT_EQ(d.ReadInt(), 0) << "the datagram ends after 3 bytes";
    EXPECT_EQ(d.GetRest(), Hex("010203"));
    // An end beyond the buffer is lowered to its size, and a negative one counts as an empty body.
    d.SetData(buffer, 1000);
    EXPECT_EQ(d.End(), 6);
    d.SetData(buffer, -4);
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(hvDataGet, GetRestAndRestToStreamDoNotMove)
{
    const QByteArray body = Hex("AA0102");
    hvDataGet d;
    d.SetData(body, body.size());
    d.ReadByte();
    EXPECT_EQ(d.GetRest(), Hex("0102"));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Longer than the two bytes to come: if the stream were not cut to size, the tail of this text
    // would remain behind them. The stream must also be back at 0, or readAll would find nothing.
    stream.write("stale content that is longer");
    d.RestToStream(stream);
    EXPECT_EQ(stream.size(), 2);
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.readAll(), Hex("0102"));
    EXPECT_EQ(d.Position(), 1);
}

// Hostile bodies: every read is tried at every position of truncated and damaged bodies. Nothing
// may read outside the body (the sanitizer build checks), the position never passes the end,
// and a failed read never moves.
TEST(hvDataGet, HostileBodiesNeverReadOutside)
{
    // Each body is read from every offset, so bytes in the middle take their turn as a count:
    // 0300410042 from offset 2 starts with 41, a count of 65 with two bytes behind it.
    const char* bodies[] = {
        "",
        "FF",
        "FFFFFFFF",
        "FFFFFFFFFFFFFFFF",
        "00000080414243",
        "FFFFFF7F00",
        "01",
        "0141",
        "FFFF4100",
        "0300410042",
        "01943577FFFF",
        "FFFFFFFF0000000000000000",
    };
    using Op = std::function<void(hvDataGet&)>;
    const Op ops[] = {
        [](hvDataGet& d) { d.ReadByte(); },         [](hvDataGet& d) { d.ReadWord(); },
        [](hvDataGet& d) { d.ReadU24(); },          [](hvDataGet& d) { d.ReadInt(); },
        [](hvDataGet& d) { d.ReadInt64(); },        [](hvDataGet& d) { d.ReadDouble(); },
        [](hvDataGet& d) { d.ReadStringW8(); },     [](hvDataGet& d) { d.ReadStringW16(); },
        [](hvDataGet& d) { d.ReadStringW24(); },    [](hvDataGet& d) { d.ReadStringW32(); },
        [](hvDataGet& d) { d.ReadStringA8(); },     [](hvDataGet& d) { d.ReadStringA16(); },
        [](hvDataGet& d) { d.ReadStringA24(); },    [](hvDataGet& d) { d.ReadStringA32(); },
        [](hvDataGet& d) { d.ReadBytes(3); },       [](hvDataGet& d) { d.GetRest(); },
    };
    // start runs up to and including the size, so reads at the very end are covered. An ASSERT in
    // here leaves only this lambda; the loops that call it go on with the next body.
    auto check = [&](const QByteArray& body) {
        for (int start = 0; start <= body.size(); ++start) {
            for (const Op& op : ops) {
                // A copy with no spare capacity, so that an overrun hits the sanitizer at once.
                const QByteArray exact(body.constData(), body.size());
                // Each operation gets its own reader, so none starts from a position that another
                // one left.
                hvDataGet d;
                d.SetData(exact, exact.size());
                d.Skip(start);
                const int before = d.Remaining();
                op(d);
                ASSERT_LE(d.Position(), exact.size());
                ASSERT_LE(d.Remaining(), before);
            }
        }
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        check(Hex(body));
    }
    // A fixed-seed stream of random short bodies, read field after field to the end.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 2000; ++round) {
        QByteArray body(random.bounded(24), '\0');
        for (char& b : body)
            b = char(random.bounded(256));
        check(body);
        hvDataGet d;
        d.SetData(body, body.size());
        // Here one reader keeps its position through a random mix of reads, so a read may follow a
        // failed one. The step limit is needed because failed reads and GetRest take nothing, and
        // Remaining alone might not reach 0.
        for (int step = 0; step < 40 && d.Remaining() > 0; ++step)
            ops[random.bounded(int(std::size(ops)))](d);
    }
}
