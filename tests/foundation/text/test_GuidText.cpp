#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/text/GuidText.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

#include <gtest/gtest.h>

TEST(GuidText, MemoryOrderText)
{
    // {00112233-4455-6677-8899-AABBCCDDEEFF}
    TGUID guid{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    const QString text = GuidToHexText(guid);
    EXPECT_EQ(text, "33221100554477668899AABBCCDDEEFF");
    EXPECT_EQ(text.right(16), "8899AABBCCDDEEFF");
    EXPECT_EQ(HexTextToGuid(text), guid);
    EXPECT_EQ(HexTextToGuid(text.toLower()), guid);
    EXPECT_EQ(BinToGuid(GuidToBytes(guid)), guid);
    EXPECT_EQ(GuidToBytes(guid).size(), 16);

    EXPECT_EQ(MakeNullGuidBytes(), QByteArray(16, '\0'));
    EXPECT_EQ(HexTextToGuid(""), TGUID{});
    EXPECT_EQ(HexTextToGuid("123"), TGUID{}) << "an odd-length text decodes to nothing";
    EXPECT_EQ(BinToGuid(QByteArray("\x01", 1)).D1, 1u);
    EXPECT_EQ(GuidToHexText(TGUID{}), QString(32, QLatin1Char('0')));
}

namespace {
QByteArray record(int fields, quint8 restricted, int permissions = -1, int speakerMode = -1)
{
    QByteArray channelList = WordToBin(2);
    AppendStringW8(channelList, "Conf");
    AppendStringW8(channelList, "Room 2");
    QByteArray r;
    AppendWord(r, 0x0035);
    AppendStringA24(r, channelList);
    AppendByte(r, restricted);
    AppendStringA24(r, "reserved");
    const int values[] = {640, 480, 3, 70, 160, 120, 5, 60, 2, 50, 2, 200};
    const bool isWord[] = {true, true, false, false, true, true, false, false, false, false, false, true};
    for (int i = 0; i < 12 && i + 5 <= fields; ++i) {
        if (isWord[i])
            AppendWord(r, values[i]);
        else
            AppendByte(r, values[i]);
    }
    if (fields >= 17)
        AppendByte(r, permissions);
    if (fields >= 18)
        AppendByte(r, speakerMode);
    return r;
}
}

TEST(ConferenceSettings, ReadsEveryField)
{
    TVideoConfSettings s;
    s.channels = QStringList{"old"};
    ReadConferenceSettings(record(18, 1, 0x05, 1) + "extra", s);
    EXPECT_EQ(s.flags, 0x0035);
    EXPECT_EQ(s.channels, QStringList({"Conf", "Room 2"}));
    EXPECT_EQ(s.restrictedSpeaker, 1);
    EXPECT_EQ(s.speakerWidth, 640);
    EXPECT_EQ(s.speakerHeight, 480);
    EXPECT_EQ(s.speakerRateCode, 3);
    EXPECT_EQ(s.speakerQuality, 70);
    EXPECT_EQ(s.tileWidth, 160);
    EXPECT_EQ(s.tileHeight, 120);
    EXPECT_EQ(s.tileRateCode, 5);
    EXPECT_EQ(s.tileQuality, 60);
    EXPECT_EQ(s.desktopRateCode, 2);
    EXPECT_EQ(s.desktopQuality, 50);
    EXPECT_EQ(s.audioQuality, 2);
    EXPECT_EQ(s.audioBufferMs, 200);
    EXPECT_EQ(s.permissions, 0x05);
    EXPECT_EQ(s.speakerMode, 1);
}

TEST(ConferenceSettings, OptionalFieldsAndShortRecords)
{
    TVideoConfSettings s;
    ReadConferenceSettings(record(17, 3, 0x01), s);
    EXPECT_EQ(s.permissions, 0x01);
    EXPECT_EQ(s.speakerMode, 2);
    ReadConferenceSettings(record(17, 0, 0x01), s);
    EXPECT_EQ(s.speakerMode, 0);

    s.permissions = 0x40;
    ReadConferenceSettings(record(16, 0), s);
    EXPECT_EQ(s.permissions, 0x7F) << "the six permission bits are added to what was there";

    // An empty channel list clears the channels; a record cut in the middle reads zeros.
    QByteArray r;
    AppendWord(r, 1);
    AppendStringA24(r, QByteArray());
    s.channels = QStringList{"x"};
    s.speakerWidth = 99;
    ReadConferenceSettings(r, s);
    EXPECT_TRUE(s.channels.isEmpty());
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.speakerWidth, 0);
    ReadConferenceSettings(QByteArray(), s);
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.audioBufferMs, 0);
}

TEST(ConferenceSettings, RateCodes)
{
    const int desktop[] = {1, 30, 90, 150, 300, 1, 1, 1, 1, 1, 1, 1};
    const int ordinary[] = {1, 2, 3, 4, 6, 10, 15, 30, 60, 100, 150, 1};
    for (int code = 0; code <= 11; ++code) {
        EXPECT_EQ(MapRateCode(quint8(code), true), desktop[code]) << code;
        EXPECT_EQ(MapRateCode(quint8(code), false), ordinary[code]) << code;
    }
    EXPECT_EQ(MapRateCode(255, false), 1);
}
