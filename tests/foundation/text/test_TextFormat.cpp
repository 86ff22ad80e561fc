#include "client/foundation/text/TextFormat.h"

#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <limits>

namespace {
// Number texts follow the user's locale; the tests pin it.
struct CLocale {
    QLocale saved;
    CLocale() { QLocale::setDefault(QLocale::c()); }
    ~CLocale() { QLocale::setDefault(saved); }
};
}

TEST(TextFormat, RoundToDigits)
{
    EXPECT_DOUBLE_EQ(RoundToDigits(0, 2.5), 3);
    EXPECT_DOUBLE_EQ(RoundToDigits(-1, 2.4), 2);
    EXPECT_DOUBLE_EQ(RoundToDigits(2, 1.234), 1.23);
    EXPECT_DOUBLE_EQ(RoundToDigits(1, 1.25), 1.3);
}

TEST(TextFormat, FileSizes)
{
    CLocale c;
    struct Case { qint64 b; const char* text; } cases[] = {
        {-5, "<1 KB"}, {1023, "<1 KB"}, {1024, "1 KB"}, {1048575, "1023 KB"}, {1048576, "1 MB"},
        {1572864, "1.5 MB"}, {10485760, "10 MB"}, {1234567890, "1177 MB"}, {104857600, "100 MB"},
        {20 * 1048576 + 300 * 1024, "20.3 MB"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FormatFileSize(t.b), QString(t.text)) << t.b;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatFileSize(1572864), "1,5 MB");
}

TEST(TextFormat, Bitrates)
{
    CLocale c;
    struct Case { qint32 n; const char* text; } cases[] = {
        {0, "0 Mbit/s"}, {100, "0.01 Mbit/s"}, {-100, "0.01 Mbit/s"}, {131072, "1 Mbit/s"}, {1310720, "10 Mbit/s"},
        {65536, "0.5 Mbit/s"}, {327680, "2.5 Mbit/s"}, {40000, "0.31 Mbit/s"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(FormatBitrate(t.n), QString(t.text)) << t.n;
}

TEST(TextFormat, SeasonalColours)
{
    auto rgb = [](int r, int g, int b) { return quint32(r | (g << 8) | (b << 16)); };
    // The first day of a season is its own colour (progress 1/90 moves nothing yet for small gaps).
    EXPECT_EQ(GetSeasonalColour(1, QDate(2024, 1, 16)), rgb(210, 232 - 0, 255 - 0));
    // Mid-way through winter-spring (day 45 of 90) half-way to the next season's colour.
    const quint32 mid = GetSeasonalColour(2, QDate(2024, 3, 1));   // p = 1, t = 16: x = 46/90
    EXPECT_EQ(mid & 0xFF, quint32(164 + int(46.0f / 90.0f * (172 - 164))));
    // 15 January closes season 3 and nearly reaches season 0.
    const quint32 jan15 = GetSeasonalColour(1, QDate(2024, 1, 15));
    EXPECT_EQ(jan15 & 0xFF, quint32(232 + int(1.0f * (210 - 232))));
    // 16 December belongs to period 11 of season 3.
    const quint32 dec = GetSeasonalColour(1, QDate(2024, 12, 16));
    EXPECT_EQ(dec & 0xFF, quint32(232 + int(61.0f / 90.0f * (210 - 232))));
    // Any variant other than 1 is variant 2.
    EXPECT_EQ(GetSeasonalColour(7, QDate(2024, 5, 5)), GetSeasonalColour(2, QDate(2024, 5, 5)));
}

TEST(TextFormat, ColourTexts)
{
    EXPECT_EQ(ParseColour("RGB(1,2,3)"), 0x030201u);
    EXPECT_EQ(ParseColour("RGB(1, 2, 3)"), 0x030201u);
    EXPECT_EQ(ParseColour("rgb(1,2,3)"), 0u);
    EXPECT_EQ(ParseColour("RGB(1,2"), 0u);
    EXPECT_EQ(ParseColour("RGB(1,2,3"), 0u);
    EXPECT_EQ(ParseColour("RGB(257,2,3)"), 0x030201u);
    EXPECT_EQ(ParseColour("16711680"), 0xFF0000u);
    EXPECT_EQ(ParseColour("$FF"), 0xFFu);
    EXPECT_EQ(ParseColour("red"), 0u);
    EXPECT_EQ(ParseColour("Dynamic_1"), GetSeasonalColour(1));
    EXPECT_EQ(ParseColour(" dynamic_2 "), GetSeasonalColour(2));
    EXPECT_EQ(FormatColourRGB(0xFF0000), "RGB(0,0,255)");
    EXPECT_EQ(ParseColour(FormatColourRGB(0xFF0000)), 0xFF0000u);
}

TEST(TextFormat, CommaText)
{
    EXPECT_EQ(LinesToCommaText("a\r\nb c\nd,e\n\"q\"\n\nlast\n"), "a,\"b c\",\"d,e\",\"\"\"q\"\"\",,last");
    EXPECT_EQ(LinesToCommaText(""), "");
    EXPECT_EQ(LinesToCommaText("\n"), "\"\"");
    EXPECT_EQ(CommaTextToLines("a,\"b c\",\"d,e\",\"\"\"q\"\"\",,last"), "a\r\nb c\r\nd,e\r\n\"q\"\r\n\r\nlast\r\n");
    // Outside quotes a blank separates items, as in the VCL.
    EXPECT_EQ(CommaTextToLines("  one two ,three,"), "one\r\ntwo\r\nthree\r\n\r\n");
    EXPECT_EQ(CommaTextToLines("\"open"), "open\r\n");
    EXPECT_EQ(CommaTextToLines(""), "");
}

TEST(TextFormat, NewlineEscapesAndPackedBytes)
{
    EXPECT_EQ(ExpandNewlineEscapes("a\\nb\\n"), "a\nb\n");
    EXPECT_EQ(ExpandNewlineEscapes("lone \\ stays\\"), "lone \\ stays\\");

    const QByteArray three("\x01\x02\x03", 3);
    const QString packed3 = PackBytesInStringW(three);
    ASSERT_EQ(packed3.size(), 3);
    EXPECT_EQ(packed3.at(0).unicode(), 1);
    EXPECT_EQ(packed3.at(1).unicode(), 0x0201);
    EXPECT_EQ(packed3.at(2).unicode() & 0xFF, 0x03);
    EXPECT_EQ(UnpackBytesFromStringW(packed3), three);
    const QByteArray four("\xFF\x00\x10\x80", 4);
    const QString packed4 = PackBytesInStringW(four);
    ASSERT_EQ(packed4.size(), 3);
    EXPECT_EQ(packed4.at(0).unicode(), 0);
    EXPECT_EQ(UnpackBytesFromStringW(packed4), four);
    EXPECT_EQ(PackBytesInStringW(QByteArray()), QString());
    EXPECT_TRUE(UnpackBytesFromStringW(QString(QChar(1))).isEmpty());
}

// Every byte value, at an even and at an odd place, lands in its unit low byte first; an odd
// count leaves the last unit's high byte zero.
TEST(TextFormat, PackedBytesFillEachUnitLowByteFirst)
{
    for (const int count : {1, 2, 255, 256, 257, 512, 513}) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes.append(char((i * 131 + count) & 0xFF));
        const QString packed = PackBytesInStringW(bytes);
        ASSERT_EQ(packed.size(), 1 + (count + 1) / 2) << count;
        EXPECT_EQ(packed.at(0).unicode(), count % 2) << count;
        for (int u = 0; u < (count + 1) / 2; ++u) {
            const int low = uchar(bytes.at(2 * u));
            const int high = 2 * u + 1 < count ? uchar(bytes.at(2 * u + 1)) : 0;
            ASSERT_EQ(packed.at(1 + u).unicode(), low | (high << 8)) << count << " " << u;
        }
        EXPECT_EQ(UnpackBytesFromStringW(packed), bytes) << count;
    }
    // Bytes that stand in a longer buffer: what follows them stays out.
    static const char buffer[] = {'\x11', '\x22', '\x33', '\x44', '\x55'};
    for (const int count : {2, 3, 4}) {
        const QByteArray bytes = QByteArray::fromRawData(buffer, count);
        const QString packed = PackBytesInStringW(bytes);
        ASSERT_EQ(packed.size(), 1 + (count + 1) / 2) << count;
        EXPECT_EQ(packed.back().unicode(), count % 2 ? 0x0033 : (uchar(buffer[count - 1]) << 8) | uchar(buffer[count - 2])) << count;
        EXPECT_EQ(UnpackBytesFromStringW(packed), bytes) << count;
    }
}

TEST(TextFormat, DurationsNoWholeDayCountHoldsAreClampedBeforeConversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double duration;
        int days, hours, minutes;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {inf, 2147483647, 0, 0},
        {-inf, -2147483647 - 1, 0, 0},
        {1e300, 2147483647, 0, 0},
        {2147483647.0 + 1.0, 2147483647, 0, 0},   // one step past the edge
        {2147483646.5, 2147483646, 12, 0},          // inside: split as usual
        {-1e300, -2147483647 - 1, 0, 0},
    };
    for (const Case& c : cases) {
        int d = -1, h = -1, m = -1;
        SplitDuration(c.duration, d, h, m);
        EXPECT_EQ(d, c.days) << c.duration;
        EXPECT_EQ(h, c.hours) << c.duration;
        EXPECT_EQ(m, c.minutes) << c.duration;
    }
}

TEST(TextFormat, DurationsAndSpinEdits)
{
    int d, h, m;
    SplitDuration(2.5, d, h, m);
    EXPECT_EQ(d, 2); EXPECT_EQ(h, 12); EXPECT_EQ(m, 0);
    SplitDuration(1 + 6.0 / 24 + 30.0 / 1440, d, h, m);
    EXPECT_EQ(d, 1); EXPECT_EQ(h, 6); EXPECT_TRUE(m == 30 || m == 29);

    QSpinBox days, hours, minutes;
    days.setRange(0, 1000); hours.setRange(0, 23); minutes.setRange(0, 59);
    SetSpinEditsFromDuration(&days, &hours, &minutes, 3.75);
    EXPECT_EQ(days.value(), 3);
    EXPECT_EQ(hours.value(), 18);
    EXPECT_EQ(minutes.value(), 0);
    minutes.setValue(30);
    EXPECT_DOUBLE_EQ(GetDurationFromSpinEdits(&days, &hours, &minutes), 3 + 18.0 / 24 + 30.0 / 1440);
    EXPECT_EQ(GetSpinEditInt(&hours), 18);
    // A box whose text is no number counts 0.
    hours.findChild<QLineEdit*>()->setText("x");
    EXPECT_EQ(GetSpinEditInt(&hours), 0);
    EXPECT_DOUBLE_EQ(GetDurationFromSpinEdits(&days, &hours, &minutes), 3 + 30.0 / 1440);
}

TEST(TextFormat, ListAndPcmHelpers)
{
    const QStringList list{"Alpha", "beta", "alpha"};
    EXPECT_EQ(IndexOfExact(list, "alpha"), 2);
    EXPECT_EQ(IndexOfExact(list, "BETA"), -1);
    EXPECT_EQ(IndexOfExact({}, "x"), -1);

    EXPECT_EQ(PcmBytesToMs(64000, 32000, 16), 1000);
    EXPECT_EQ(PcmMsToBytes(150, 32000, 16), 9600);
    EXPECT_EQ(PcmBytesToMs(100, 0, 16), 0);
    EXPECT_EQ(PcmBytesToMs(100, 8000, 4), 0);
    EXPECT_EQ(PcmMsToBytes(150, 32000, 0), 0);

    for (auto [value, index] : {std::pair{0, 0}, {85, 0}, {86, 1}, {255, 2}, {300, 2}, {-1, 0}, {-100, 2}})
        EXPECT_EQ(MapByteToIndex(3, 256, value), index) << value;
    EXPECT_EQ(MapByteToIndex(3, 0, 10), 2);
}
