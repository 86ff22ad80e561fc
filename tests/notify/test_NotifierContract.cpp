// The notifier's command line and messages, byte for byte, as client and program agree on them.
#include <gtest/gtest.h>

#include <QtEndian>

#include "platform/NotifierContract.h"

namespace {

using namespace notifier;

TEST(NotifierContract, CustomDataAndCaptionTravelAsUpperCaseHexadecimal)
{
    sCommandLine line;
    line.CustomData = MessageCustomData(258);
    line.Caption = QStringLiteral("ab");
    line.DataWindow = QStringLiteral("TfChatClient-1-0");
    line.PopupWindow = QStringLiteral("fMessages");
    line.Flash = true;
    EXPECT_EQ(CommandLineArguments(line),
              QStringList({"-halvenor", "-customdata", "0A02010000", "-caption", "61006200", "-data_window",
                           "TfChatClient-1-0", "-popup_window", "fMessages", "-flash", "1"}));
    EXPECT_EQ(ChatWindowCustomData(QStringLiteral("&bo")), QByteArray("\x0B\x03&\0b\0o\0", 8));
}

TEST(NotifierContract, ACommandLineReadsBackAsItWasWritten)
{
    sCommandLine line;
    line.CustomData = ChatWindowCustomData(QStringLiteral("&Zoë \"x\"; $(y)"));
    line.Caption = QStringLiteral("Message from Zoë \xD83D\xDE00 \"x\"");
    line.DataWindow = QStringLiteral("w");
    line.PopupWindow = QString();
    line.Flash = false;
    sCommandLine back;
    ASSERT_TRUE(ParseCommandLine(CommandLineArguments(line), back));
    EXPECT_EQ(back.CustomData, line.CustomData);
    EXPECT_EQ(back.Caption, line.Caption);
    EXPECT_EQ(back.DataWindow, line.DataWindow);
    EXPECT_EQ(back.PopupWindow, line.PopupWindow);
    EXPECT_FALSE(back.Flash);
}

TEST(NotifierContract, AMalformedCommandLineIsRefused)
{
    const QStringList good = {"-customdata", "0A01000000", "-caption", "6100", "-data_window", "w", "-flash", "1"};
    sCommandLine line;
    ASSERT_TRUE(ParseCommandLine(good, line));
    const struct {
        const char* name;
        int index;       // the item replaced
        QString value;
    } cases[] = {
        {"odd hexadecimal", 1, "0A0"},
        {"not hexadecimal", 1, "0A0G"},
        {"empty custom data", 1, ""},
        {"caption of an odd byte count", 3, "610062"},
        {"unknown switch", 6, "-flashy"},
        {"flash neither 0 nor 1", 7, "2"},
        {"empty data window", 5, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QStringList args = good;
        args[k.index] = k.value;
        sCommandLine out;
        EXPECT_FALSE(ParseCommandLine(args, out));
    }
    sCommandLine out;
    EXPECT_FALSE(ParseCommandLine(good.mid(0, 7), out)) << "a switch without its value";
    EXPECT_FALSE(ParseCommandLine({"-caption", "6100", "-data_window", "w"}, out)) << "no custom data";
    EXPECT_FALSE(ParseCommandLine({"-customdata", "0A01000000"}, out)) << "no data window";
}

TEST(NotifierContract, SizesStopAtTheLongestThatIsSent)
{
    // A kind byte with a W8 name is the longest custom data: 512 bytes; captions up to 1024 units.
    const struct {
        int customBytes, captionUnits;
        bool ok;
    } cases[] = {{512, 1, true}, {513, 1, false}, {1, 1024, true}, {1, 1025, false}, {1, 0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.customBytes << " bytes, " << k.captionUnits << " units");
        const QStringList args = {"-customdata", QString::fromLatin1(BytesToHex(QByteArray(k.customBytes, '\x0A'))),
                                  "-caption", QString(k.captionUnits * 4, QLatin1Char('6')), "-data_window", "w"};
        sCommandLine out;
        EXPECT_EQ(ParseCommandLine(args, out), k.ok);
    }
}

TEST(NotifierContract, MessagesCarryTheirCodeTheCustomDataAndTheProcessId)
{
    const QByteArray custom = MessageCustomData(7);
    EXPECT_EQ(StartedMessage(custom, 0x01020304),
              QByteArray("\xC8\x3C\x6D\x00" "\x05\x00\x00" "\x0A\x07\x00\x00\x00" "\x04\x03\x02\x01", 16));
    EXPECT_EQ(ReportMessage(CD_NOTIFIER_CLICKED, custom), QByteArray("\xC9\x3C\x6D\x00" "\x05\x00\x00" "\x0A\x07\x00\x00\x00", 12));
    EXPECT_EQ(CaptionMessage(QStringLiteral("ab")), QByteArray("\x6F\xCE\x83\x03" "\x02\x00" "a\0b\0", 10));
    EXPECT_EQ(CodeMessage(WM_NOTIFIER_FLASH), QByteArray("\x32\x80\x00\x00", 4));
    EXPECT_EQ(NotifierWindowName(42), QStringLiteral("halvenor-notify-42"));
}

}  // namespace
