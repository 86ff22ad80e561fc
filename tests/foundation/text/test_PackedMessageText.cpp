#include "client/foundation/text/PackedMessageText.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
QByteArray pack(const QStringList& items)
{
    QByteArray bytes = WordToBin(items.size());
    for (const QString& item : items)
        bytes += PackStringW16(item);
    return bytes;
}
}

TEST(PackedMessageText, MainAndQuotedTexts)
{
    const QByteArray none = pack({});
    EXPECT_EQ(GetMainMessageText(none), "");
    EXPECT_EQ(GetQuotedMessageText(none), "");
    EXPECT_EQ(GetMainMessageText(QByteArray()), "");

    const QByteArray one = pack({"hello"});
    EXPECT_EQ(GetMainMessageText(one), "hello");
    EXPECT_EQ(GetQuotedMessageText(one), "hello");

    EXPECT_EQ(GetQuotedMessageText(pack({"reply", "original"})), "reply\n\n> original");
    EXPECT_EQ(GetQuotedMessageText(pack({"reply", ""})), "reply\n\n> ");
    EXPECT_EQ(GetQuotedMessageText(pack({"a", "b", "c"})), "a\n\n> b");

    // Cut short: the items that are not there read empty.
    const QByteArray cut = pack({"reply", "original"}).left(2 + 2 + 10);
    EXPECT_EQ(GetMainMessageText(cut), "reply");
    EXPECT_EQ(GetQuotedMessageText(cut), "reply\n\n> ");
    EXPECT_EQ(GetMainMessageText(pack({"reply"}).left(5)), "");
}

TEST(PackedMessageText, Insert)
{
    const QByteArray packed = pack({"abc", QStringLiteral(u"quoted \u00E9"), "third"});
    const QByteArray tail = packed.mid(2 + 2 + 6);
    const QByteArray front = InsertIntoMessageText(packed, 0, "[*]");
    EXPECT_EQ(GetMainMessageText(front), "[*]abc");
    EXPECT_TRUE(front.endsWith(tail)) << "the items after the first are copied byte for byte";
    EXPECT_EQ(front.left(2), WordToBin(3));
    EXPECT_EQ(GetMainMessageText(InsertIntoMessageText(packed, 3, "!")), "abc!");
    EXPECT_EQ(GetMainMessageText(InsertIntoMessageText(packed, 1, "-")), "a-bc");
    EXPECT_TRUE(InsertIntoMessageText(packed, 4, "x").isEmpty());
    EXPECT_EQ(InsertIntoMessageText(packed, -1, "x"), packed);
    EXPECT_TRUE(InsertIntoMessageText(pack({}), 0, "x").isEmpty());
    EXPECT_TRUE(InsertIntoMessageText(QByteArray("\x01", 1), 0, "x").isEmpty());
}
