// Packets of the accounts page's commands, the recipient list and the clipboard text.
#include <gtest/gtest.h>

#include "client/admin/AccountCommands.h"
#include "tests/admin/AdminListBytes.h"

TEST(AccountCommandsData, PacketsByteForByte)
{
    using adminbytes::Hex;
    // A name goes out as its length in characters, then two bytes a character with the low byte
    // first: "ab" is 02, 61 00, 62 00.
    EXPECT_EQ(AccountDeletePacket(QStringLiteral("ab")), Hex("00 02 6100 6200"));
    EXPECT_EQ(AccountPasswordPacket(QStringLiteral("ab"), QStringLiteral("pass")), Hex("01 02 6100 6200 1a1dc91c907325c69271ddf0c944bc72"));
    // The builder takes an empty password and still appends 16 bytes; refusing one is left to the
    // page, which asks again.
    EXPECT_EQ(AccountPasswordPacket(QStringLiteral("ab"), QString()), Hex("01 02 6100 6200 d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(UserInfoRequestPacket(QStringLiteral("ab")), Hex("02 6100 6200"));
    EXPECT_EQ(AccountRecipientsList({QStringLiteral("a"), QStringLiteral("b")}), Hex("020000 01 6100 01 6200"));
}

TEST(AccountCommandsData, ClipboardLinesEndEveryEntry)
{
    EXPECT_EQ(ClipboardLines({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(ClipboardLines({}), QString());
}

TEST(AccountCommandsData, SeveralRecipientsNeedTheServerFlagOrTheRight)
{
    struct Case { quint32 flags, rights; bool allowed; };
    // 0xF7 is a byte with only bit 8 clear and 0xFFFB a 16-bit value with only bit 4 clear, so no
    // other bit may allow it.
    const Case cases[] = {{0, 0, false}, {8, 0, true}, {0, 4, true}, {0xF7, 0xFFFB, false}, {8, 4, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MessagesToSeveralAllowed(c.flags, c.rights), c.allowed) << c.flags << " " << c.rights;
}
