#include "client/foundation/wire/PacketWriters.h"
#include "tests/foundation/wire/HexBytes.h"
#include "client/foundation/wire/hvDataGet.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
QByteArray Appended(const std::function<void(QByteArray&)>& f)
{
    QByteArray b = "\x7F"; // appends go after what is there
    f(b);
    return b.mid(1);
}
} // namespace

TEST(PacketWriters, NumbersBecomeTheirFieldBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"AppendByte 0", Appended([](QByteArray& b) { AppendByte(b, 0); }), "00"},
        {"AppendByte 255", Appended([](QByteArray& b) { AppendByte(b, 255); }), "ff"},
        {"AppendByte 256", Appended([](QByteArray& b) { AppendByte(b, 256); }), "00"},
        {"AppendByte -1", Appended([](QByteArray& b) { AppendByte(b, -1); }), "00"},
        {"AppendWord 0x1234", Appended([](QByteArray& b) { AppendWord(b, 0x1234); }), "3412"},
        {"AppendWord 70000", Appended([](QByteArray& b) { AppendWord(b, 70000); }), "0000"},
        {"AppendWord -1", Appended([](QByteArray& b) { AppendWord(b, -1); }), "0000"},
        {"AppendU24 197121", Appended([](QByteArray& b) { AppendU24(b, 197121); }), "010203"},
        {"AppendU24 16777215", Appended([](QByteArray& b) { AppendU24(b, 16777215); }), "ffffff"},
        {"AppendU24 16777216", Appended([](QByteArray& b) { AppendU24(b, 16777216); }), "000000"},
        {"AppendInt -2", Appended([](QByteArray& b) { AppendInt(b, -2); }), "feffffff"},
        {"AppendInt64", Appended([](QByteArray& b) { AppendInt64(b, 0x0102030405060708LL); }),
         "0807060504030201"},
        {"AppendDouble 1.0", Appended([](QByteArray& b) { AppendDouble(b, 1.0); }), "000000000000f03f"},
        {"ByteToBin 300", ByteToBin(300), "00"},
        {"ByteToBin -1", ByteToBin(-1), "00"},
        {"ByteToBin 200", ByteToBin(200), "c8"},
        {"WordToBin 70000", WordToBin(70000), "7011"},
        {"WordToBin 65536", WordToBin(65536), "0000"},
        {"WordToBin -1", WordToBin(-1), "ffff"},
        {"U24ToBin 16777216", U24ToBin(16777216), "000000"},
        {"U24ToBin 16777217", U24ToBin(16777217), "010000"},
        {"IntToBin min", IntToBin(std::numeric_limits<qint32>::min()), "00000080"},
        {"Int64ToBin -1", Int64ToBin(-1), "ffffffffffffffff"},
        {"DoubleToBin -2.5", DoubleToBin(-2.5), "00000000000004c0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes.toHex(), QByteArray(c.expected));
    }
}

TEST(PacketWriters, FieldBytesBackToNumbersNeedTheExactLength)
{
    EXPECT_EQ(BinToByte(Hex("c8")), 200);
    EXPECT_EQ(BinToByte(Hex("c8c8")), 0);
    EXPECT_EQ(BinToWord(Hex("7011")), 0x1170);
    EXPECT_EQ(BinToWord(Hex("70")), 0);
    EXPECT_EQ(BinToU24(Hex("010203")), 197121);
    EXPECT_EQ(BinToU24(Hex("01020304")), 0);
    EXPECT_EQ(BinToInt(Hex("feffffff")), -2);
    EXPECT_EQ(BinToInt(Hex("feffff")), 0);
    EXPECT_EQ(BinToInt64(Hex("0807060504030201")), 0x0102030405060708LL);
    EXPECT_EQ(BinToInt64(Hex("08070605")), 0);
    EXPECT_EQ(BinToDouble(Hex("00000000000004c0")), -2.5);
    EXPECT_EQ(BinToDouble(Hex("00000000000004")), 0.0);
}

TEST(PacketWriters, CutsTakeWholeFieldsOrNothing)
{
    QByteArray b = Hex("c8" "3412" "010203" "feffffff" "0807060504030201" "000000000000f03f" "ab");
    EXPECT_EQ(CutByte(b), 200);
    EXPECT_EQ(CutWord(b), 0x1234);
    EXPECT_EQ(CutU24(b), 197121);
    EXPECT_EQ(CutInt(b), -2);
    EXPECT_EQ(CutInt64(b), 0x0102030405060708LL);
    EXPECT_EQ(CutDouble(b), 1.0);
    EXPECT_EQ(b, Hex("ab"));
    EXPECT_EQ(CutWord(b), 0);
    EXPECT_EQ(CutU24(b), 0);
    EXPECT_EQ(CutInt(b), 0);
    EXPECT_EQ(CutInt64(b), 0);
    EXPECT_EQ(CutDouble(b), 0.0);
    EXPECT_EQ(b, Hex("ab")) << "a short cut leaves the buffer";
    EXPECT_EQ(CutByte(b), 0xab);
    EXPECT_EQ(CutByte(b), 0);
    EXPECT_TRUE(b.isEmpty());
}

TEST(PacketWriters, CountedByteStringsAreCutToTheirWidth)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> pack;
        std::function<void(QByteArray&, const QByteArray&)> append;
        int width;
        qsizetype inputLength;
        qsizetype keptLength;
    };
    const Case cases[] = {
        {"A8 255", PackStringA8, AppendStringA8, 1, 255, 255},
        {"A8 300", PackStringA8, AppendStringA8, 1, 300, 255},
        {"A8 empty", PackStringA8, AppendStringA8, 1, 0, 0},
        {"A16 65535", PackStringA16, AppendStringA16, 2, 65535, 65535},
        {"A16 65536", PackStringA16, AppendStringA16, 2, 65536, 65535},
        {"A24 70000", PackStringA24, AppendStringA24, 3, 70000, 70000},
        {"A24 16777216", PackStringA24, AppendStringA24, 3, 16777216, 16777215},
        {"A32 70000", PackStringA32, AppendStringA32, 4, 70000, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray input(c.inputLength, '\0');
        for (qsizetype i = 0; i < input.size(); ++i)
            input[i] = char(i * 7 + 1);
        const QByteArray field = c.pack(input);
        ASSERT_EQ(field.size(), c.width + c.keptLength);
        quint64 length = 0;
        for (int i = c.width - 1; i >= 0; --i)
            length = (length << 8) | uchar(field[i]);
        EXPECT_EQ(qsizetype(length), c.keptLength);
        EXPECT_EQ(field.mid(c.width), input.left(c.keptLength));
        QByteArray appended = "pre";
        c.append(appended, input);
        EXPECT_EQ(appended, "pre" + field);
    }
}

TEST(PacketWriters, CuttingCountedByteStringsNeverRefuses)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray&)> cut;
        const char* buffer;
        const char* result;
        const char* left;
    };
    const Case cases[] = {
        {"A8 exact", CutStringA8, "054142434445ff", "4142434445", "ff"},
        {"A8 short", CutStringA8, "054142", "4142", ""},
        {"A8 zero", CutStringA8, "00ff", "", "ff"},
        {"A8 empty", CutStringA8, "", "", ""},
        {"A16 one byte", CutStringA16, "05", "", "05"},
        {"A16", CutStringA16, "020041424344", "4142", "4344"},
        {"A24 two bytes", CutStringA24, "0100", "", "0100"},
        {"A24", CutStringA24, "01000041", "41", ""},
        {"A32", CutStringA32, "010000004142", "41", "42"},
        {"A32 short", CutStringA32, "ffffff7f4142", "4142", ""},
        {"A32 negative", CutStringA32, "ffffffff4142", "", ""},
        {"A32 three bytes", CutStringA32, "010000", "", "010000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer = Hex(c.buffer);
        EXPECT_EQ(c.cut(buffer).toHex(), QByteArray(c.result));
        EXPECT_EQ(buffer.toHex(), QByteArray(c.left));
    }
}

TEST(PacketWriters, WrittenFieldsReadBackWithTheReader)
{
    QByteArray body;
    AppendByte(body, 7);
    AppendWord(body, 65535);
    AppendU24(body, 12345678);
    AppendInt(body, -123456789);
    body += Int64ToBin(-5);
    AppendDouble(body, 45000.25);
    AppendStringA8(body, "abc");
    AppendStringA16(body, QByteArray(300, 'x'));
    AppendStringA24(body, "");
    AppendStringA32(body, QByteArray("\0\1\2", 3));
    hvDataGet d;
    d.SetData(body, body.size());
    EXPECT_EQ(d.ReadByte(), 7);
    EXPECT_EQ(d.ReadWord(), 65535);
    EXPECT_EQ(d.ReadU24(), 12345678);
    EXPECT_EQ(d.ReadInt(), -123456789);
    EXPECT_EQ(d.ReadInt64(), -5);
    EXPECT_EQ(d.ReadDouble(), 45000.25);
    EXPECT_EQ(d.ReadStringA8(), "abc");
    EXPECT_EQ(d.ReadStringA16(), QByteArray(300, 'x'));
    EXPECT_EQ(d.ReadStringA24(), "");
    EXPECT_EQ(d.ReadStringA32(), QByteArray("\0\1\2", 3));
    EXPECT_EQ(d.Remaining(), 0);
}

TEST(PacketWriters, PadToLengthAndRandomBytes)
{
    QByteArray b = Hex("4142");
    PadToLength(b, 4);
    EXPECT_EQ(b, Hex("41420000"));
    b = Hex("414243");
    PadToLength(b, 2);
    EXPECT_EQ(b, Hex("4142"));
    PadToLength(b, -1);
    EXPECT_TRUE(b.isEmpty());

    bool sawDifferent = false;
    const QByteArray first = RandomBytes4();
    for (int i = 0; i < 2000; ++i) {
        const QByteArray r = RandomBytes4();
        ASSERT_EQ(r.size(), 4);
        ASSERT_FALSE(r.contains('\xFF'));
        sawDifferent = sawDifferent || r != first;
    }
    EXPECT_TRUE(sawDifferent);
}
