#include "client/foundation/wire/WideStrings.h"
#include "tests/foundation/wire/HexBytes.h"
#include "client/foundation/wire/hvDataGet.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
QString Units(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}
QString Repeat(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s.append(QChar(char16_t(0x0400 + i % 200)));
    return s;
}
} // namespace

TEST(WideStrings, TextFieldsCountCodeUnitsAndAreCut)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const QString&)> pack;
        int width;
        int length;
        int kept;
    };
    const Case cases[] = {
        {"W8 300", PackStringW8, 1, 300, 255},
        {"W8 255", PackStringW8, 1, 255, 255},
        {"W8 empty", PackStringW8, 1, 0, 0},
        {"W16 65536", PackStringW16, 2, 65536, 65535},
        {"W16 empty", PackStringW16, 2, 0, 0},
        {"W24 70000", PackStringW24, 3, 70000, 70000},
        {"W32 70000", PackStringW32, 4, 70000, 70000},
        {"AppendStringW8", [](const QString& t) { QByteArray b; AppendStringW8(b, t); return b; }, 1, 256, 255},
        {"AppendStringW8Value", [](const QString& t) { QByteArray b; AppendStringW8Value(b, t); return b; }, 1, 3, 3},
        {"AppendStringW16", [](const QString& t) { QByteArray b; AppendStringW16(b, t); return b; }, 2, 0, 0},
        {"AppendStringW32", [](const QString& t) { QByteArray b; AppendStringW32(b, t); return b; }, 4, 66000, 66000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = Repeat(c.length);
        const QByteArray field = c.pack(text);
        ASSERT_EQ(field.size(), c.width + 2 * c.kept);
        quint64 count = 0;
        for (int i = c.width - 1; i >= 0; --i)
            count = (count << 8) | uchar(field[i]);
        EXPECT_EQ(int(count), c.kept);
        EXPECT_EQ(BinToStringW(field.mid(c.width)), text.left(c.kept));
    }
    EXPECT_EQ(PackStringW8(QStringLiteral("AB")), Hex("0241004200"));
    QByteArray b;
    AppendStringW16(b, QString());
    EXPECT_EQ(b, Hex("0000"));
}

TEST(WideStrings, RawUtf16KeepsEveryUnit)
{
    const QString odd = Units({u'A', 0, 0xDC00, 0xD800, 0xFFFF});
    EXPECT_EQ(StringWToBin(odd), Hex("4100000000dc00d8ffff"));
    EXPECT_EQ(BinToStringW(StringWToBin(odd)), odd);
    EXPECT_EQ(BinToStringW(Hex("41004200")), QStringLiteral("AB"));
    EXPECT_TRUE(BinToStringW(Hex("410042")).isEmpty()) << "odd length";
    EXPECT_TRUE(BinToStringW(QByteArray()).isEmpty());
    EXPECT_TRUE(StringWToBin(QString()).isEmpty());
}

TEST(WideStrings, CuttingTextFieldsIsWholeOrNothing)
{
    struct Case {
        const char* name;
        std::function<QString(QByteArray&)> cut;
        const char* buffer;
        const char* text; // raw UTF-16LE
        const char* left;
    };
    const Case cases[] = {
        {"W8 short", CutStringW8, "024100", "", "024100"},
        {"W8", CutStringW8, "01410042", "4100", "42"},
        {"W8 zero", CutStringW8, "0042", "", "42"},
        {"W8 empty", CutStringW8, "", "", ""},
        {"W16 one byte", CutStringW16, "01", "", "01"},
        {"W16", CutStringW16, "010000d8", "00d8", ""},
        {"W16 short", CutStringW16, "0200410042", "", "0200410042"},
        {"W32 FFFFFFFF", CutStringW32, "ffffffff4100", "", "ffffffff4100"},
        {"W32 huge", CutStringW32, "ffffff7f4100", "", "ffffff7f4100"},
        {"W32", CutStringW32, "0100000041004200", "4100", "4200"},
        {"W32 three bytes", CutStringW32, "010000", "", "010000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer = Hex(c.buffer);
        EXPECT_EQ(StringWToBin(c.cut(buffer)).toHex(), QByteArray(c.text));
        EXPECT_EQ(buffer.toHex(), QByteArray(c.left));
    }
}

TEST(WideStrings, StringListsSl8AndSl16)
{
    const QStringList items = {QStringLiteral("A"), QString(), Repeat(300), QStringLiteral("Привет")};
    const QByteArray packed = PackStringListW8(items);
    EXPECT_EQ(uchar(packed[0]), 4);
    QStringList back = {QStringLiteral("stale")};
    UnpackStringListW8(back, packed);
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back[0], QStringLiteral("A"));
    EXPECT_TRUE(back[1].isEmpty());
    EXPECT_EQ(back[2], Repeat(255)) << "items are W8 and cut to 255 units";
    EXPECT_EQ(back[3], QStringLiteral("Привет"));

    // The announced count wins: missing items come back empty.
    UnpackStringListW8(back, Hex("03014100"));
    EXPECT_EQ(back, QStringList({QStringLiteral("A"), QString(), QString()}));
    UnpackStringListW8(back, QByteArray());
    EXPECT_TRUE(back.isEmpty());

    // A list longer than a count byte can say is sent as its first 255 items.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QString::number(i));
    UnpackStringListW8(back, PackStringListW8(many));
    ASSERT_EQ(back.size(), 255);
    EXPECT_EQ(back.last(), QStringLiteral("254"));

    UnpackStringList16(back, QByteArray());
    EXPECT_TRUE(back.isEmpty());
    UnpackStringList16(back, Hex("0000"));
    EXPECT_TRUE(back.isEmpty());
    UnpackStringList16(back, Hex("0200" "0141" "00" "0142"));
    EXPECT_EQ(back, QStringList({QStringLiteral("A"), QString()})) << "second item does not fit";
    UnpackStringList16(back, Hex("ffff"));
    EXPECT_EQ(back.size(), 65535) << "hostile counts stay bounded by the count field";
}

TEST(WideStrings, ReplaceFirstAndBars)
{
    struct Case {
        QString text, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"%NAME% and %NAME%", "%NAME%", "Bob", "Bob and %NAME%"},
        {"no placeholder", "%NAME%", "Bob", "no placeholder"},
        {"text", "", "X", "text"},
        {"%name%", "%NAME%", "Bob", "%name%"},
        {"a%CHAN%b", "%CHAN%", "", "ab"},
        {"%VER%", "%VER%", "%VER%%VER%", "%VER%%VER%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceFirst(c.text, c.pattern, c.replacement), c.expected) << c.text.toStdString();
    EXPECT_EQ(ReplaceBarsWithSlashes(QStringLiteral("a|b|c")), QStringLiteral("a/b/c"));
    EXPECT_EQ(ReplaceBarsWithSlashes(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(WideStrings, WrittenTextsReadBackWithTheReader)
{
    QByteArray body;
    AppendStringW8(body, QStringLiteral("один"));
    AppendStringW16(body, Repeat(1000));
    body += PackStringW24(QStringLiteral("x"));
    AppendStringW32(body, Units({0xD83D, 0xDE00}));
    hvDataGet d;
    d.SetData(body, body.size());
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("один"));
    EXPECT_EQ(d.ReadStringW16(), Repeat(1000));
    EXPECT_EQ(d.ReadStringW24(), QStringLiteral("x"));
    EXPECT_EQ(d.ReadStringW32(), Units({0xD83D, 0xDE00}));
    EXPECT_EQ(d.Remaining(), 0);
}
