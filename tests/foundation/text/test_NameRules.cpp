#include "client/foundation/text/NameRules.h"

#include <gtest/gtest.h>

TEST(NameRules, ConstantsHoldTheirCharactersInOrder)
{
    EXPECT_EQ(PunctuationChars.size(), 32);
    EXPECT_EQ(PunctuationChars.front(), QChar(0x21));
    EXPECT_EQ(PunctuationChars.back(), QChar(0xF7));
    EXPECT_EQ(ForbiddenFileNameChars, QStringLiteral(u"\\/:*?\"<>|"));
}

TEST(NameRules, CharacterClasses)
{
    struct Case { char16_t c; bool start, name, trim, print; } cases[] = {
        {u'a', true, true, false, true},        {u'7', true, true, false, true},
        {u'@', true, true, false, true},        {u'[', true, true, false, true},
        {u' ', false, true, true, true},        {u'.', false, true, true, true},
        {u'-', false, true, false, true},       {0x00AB, false, true, false, true},
        {0x0009, false, false, false, false},   {0x00A0, false, false, false, false},
        {0x3000, false, true, false, true},     {0x200B, false, false, true, true},
        {0x2005, false, true, true, true},      {0x02B0, false, true, false, true},
        {u':', false, false, false, true},      {u'|', true, false, false, true},
        {0xFEFF, true, false, false, true},     {0x00A1, true, true, false, true},
        {0xD800, true, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNameStartChar(c.c), c.start) << int(c.c);
        EXPECT_EQ(IsNameChar(c.c), c.name) << int(c.c);
        EXPECT_EQ(IsTrimmableChar(c.c), c.trim) << int(c.c);
        EXPECT_EQ(IsPrintableChar(c.c), c.print) << int(c.c);
    }
}

TEST(NameRules, IsValidNick)
{
    const QString eighty(80, QLatin1Char('n'));
    EXPECT_TRUE(IsValidNick(eighty));
    EXPECT_FALSE(IsValidNick(eighty + QLatin1Char('n')));
    EXPECT_FALSE(IsValidNick(QString()));
    for (const char* ok : {"1abc", "Abc", "@me", "[x]", "halvenor serve"})
        EXPECT_TRUE(IsValidNick(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {" abc", "-abc", ".abc", "\xC2\xAB" "abc", "abc.", "abc ", "a:b", "HalVenor Server",
                            "halvenor serverX"})
        EXPECT_FALSE(IsValidNick(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(IsValidNick(QStringLiteral("\tabc")));
    EXPECT_TRUE(IsValidNick(QStringLiteral(u"abc\u3000")));
}

TEST(NameRules, NormaliseNick)
{
    EXPECT_EQ(NormaliseNick(QStringLiteral(" ..ab.. "), true), "ab");
    EXPECT_EQ(NormaliseNick(QStringLiteral(" ..ab.. "), false), "ab.. ");
    EXPECT_EQ(NormaliseNick(QStringLiteral("Halvenor ServerHALVENOR SERVERx"), true), "x");
    EXPECT_EQ(NormaliseNick(QStringLiteral("halvenor server.x"), true), ".x");
    EXPECT_EQ(NormaliseNick(QStringLiteral("a\\b/c:d\x01"), true), "abcd");
    EXPECT_EQ(NormaliseNick(QString(), true), QString());
    EXPECT_EQ(NormaliseNick(QString(100, QLatin1Char('z')), true).size(), 80);
}

TEST(NameRules, ChannelNames)
{
    EXPECT_EQ(NormaliseChannelName(QStringLiteral("&chat;room"), true), "chatroom");
    EXPECT_EQ(NormaliseChannelName(QStringLiteral("  room.. "), true), "room");
    EXPECT_EQ(NormaliseChannelName(QString(40, QLatin1Char('c')), true).size(), 32);
    EXPECT_TRUE(IsValidChannelName(QStringLiteral("Main room")));
    EXPECT_TRUE(IsValidChannelName(QString(32, QLatin1Char('c'))));
    EXPECT_FALSE(IsValidChannelName(QString(33, QLatin1Char('c'))));
    EXPECT_FALSE(IsValidChannelName(QStringLiteral("a&b")));
    EXPECT_FALSE(IsValidChannelName(QStringLiteral("a;b")));
    EXPECT_FALSE(IsValidChannelName(QStringLiteral("room.")));
    EXPECT_FALSE(IsValidChannelName(QString()));
}

TEST(NameRules, StateTextAndSafeFileName)
{
    EXPECT_EQ(NormaliseStateText(QStringLiteral(u"away\t\r\nnow \u00A1!")), QStringLiteral(u"awaynow \u00A1!"));
    EXPECT_EQ(NormaliseStateText(QString(70, QLatin1Char('s'))).size(), 64);
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("wh:at?.txt")), "what.txt");
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("...")), "noname");
    EXPECT_EQ(MakeSafeFileName(QString()), "noname");
    // No separator or parent-folder step survives.
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("../../etc/passwd")), "etcpasswd");
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("..\\..")), "noname");
}

TEST(NameRules, HasRepeatedCharRun)
{
    EXPECT_FALSE(HasRepeatedCharRun(QStringLiteral("xaaay"), 3, false));
    EXPECT_TRUE(HasRepeatedCharRun(QStringLiteral("xaaaay"), 3, false));
    EXPECT_FALSE(HasRepeatedCharRun(QStringLiteral("aaaaaaa"), 0, false));
    EXPECT_FALSE(HasRepeatedCharRun(QStringLiteral("aaaaaaa"), 3, true));
    EXPECT_FALSE(HasRepeatedCharRun(QStringLiteral("a"), 1, false));
    EXPECT_TRUE(HasRepeatedCharRun(QStringLiteral("aa"), 1, false));
    EXPECT_FALSE(HasRepeatedCharRun(QStringLiteral("aabbaab"), 2, false));
}
