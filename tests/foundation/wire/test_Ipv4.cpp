#include "client/foundation/wire/Ipv4.h"
#include "tests/foundation/wire/HexBytes.h"

#include <gtest/gtest.h>

TEST(Ipv4, ValidationOfDottedText)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"1.2.3.4", true},       {"255.255.255.255", true}, {"0.0.0.0", true},
        {"10.0.0.01", true},     {"1.2.3", false},          {"1.2.3.4.5", false},
        {"1.2.3.256", false},    {"1.2..34", false},        {"1.2.34", false},
        {"1.2.3.-1", false},     {"a.b.c.d", false},        {"1.2.3.4 ", false},
        {" 1.2.3.4", false},     {"1.2.3.", false},         {".1.2.3.4", false},
        {"", false},             {"1.2.3.4/24", false},     {"99999999999.1.1.1", false},
        {"+1.2.3.4", true},      {"1.2.3.0x1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIPv4(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(Ipv4, AddressesAndPortsToBytesAndBack)
{
    EXPECT_EQ(IPv4ToBin(QStringLiteral("10.0.0.1")), Hex("0a000001"));
    EXPECT_TRUE(IPv4ToBin(QStringLiteral("10.0.0")).isEmpty());
    EXPECT_EQ(BinToIPv4(Hex("0a000001")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(BinToIPv4(Hex("ffffffff")), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(BinToIPv4(Hex("00000000")), QStringLiteral("N/A"));
    EXPECT_EQ(BinToIPv4(Hex("0a0000")), QStringLiteral("N/A"));
    EXPECT_EQ(BinToIPv4(Hex("0a00000100")), QStringLiteral("N/A"));

    struct PortCase {
        const char* text;
        qint64 port;
        const char* bytes;
    };
    const PortCase ports[] = {
        {"10.0.0.1", 9750, "0a0000011626"}, {"10.0.0.1", 65535, "0a000001ffff"},
        {"10.0.0.1", 0, "0a0000010000"},    {"10.0.0.1", 65536, ""},
        {"10.0.0.1", -1, ""},               {"10.0.0", 80, ""},
    };
    for (const PortCase& c : ports)
        EXPECT_EQ(IPv4PortToBin(QString::fromLatin1(c.text), c.port), Hex(c.bytes)) << c.text << " " << c.port;

    EXPECT_EQ(IPv4OfBin6(Hex("0a0000011626")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(PortOfBin6(Hex("0a0000011626")), 9750);
    EXPECT_TRUE(IPv4OfBin6(Hex("0a000001")).isEmpty());
    EXPECT_EQ(PortOfBin6(Hex("0a000001")), 0);
    EXPECT_EQ(PortOfBin6(Hex("0a00000116260000")), 0);
}

TEST(Ipv4, RangesTextBytesAndOrder)
{
    EXPECT_EQ(IPv4RangeToBin(QStringLiteral("10.0.0.1-10.0.0.9")), Hex("0a0000010a000009"));
    EXPECT_TRUE(IPv4RangeToBin(QStringLiteral("10.0.0.1")).isEmpty());
    EXPECT_TRUE(IPv4RangeToBin(QStringLiteral("10.0.0.1-")).isEmpty());
    EXPECT_TRUE(IPv4RangeToBin(QStringLiteral("10.0.0.1-10.0.0.2-10.0.0.3")).isEmpty());
    EXPECT_TRUE(IPv4RangeToBin(QStringLiteral("10.0.0.1 - 10.0.0.9")).isEmpty());
    EXPECT_EQ(BinToIPv4Range(Hex("0a0000010a0000ff")), QStringLiteral("10.0.0.1-10.0.0.255"));
    EXPECT_TRUE(BinToIPv4Range(Hex("0a0000010a00")).isEmpty());

    struct Case {
        const char* range;
        bool ordered;
    };
    const Case cases[] = {
        {"10.0.0.1-10.0.0.1", true},   {"9.255.0.0-10.0.0.0", true},
        {"10.0.0.0-9.255.0.0", false}, {"10.5.0.0-10.4.9.9", false},
        {"0.0.0.0-255.255.255.255", true}, {"128.0.0.0-127.255.255.255", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIPv4RangeOrdered(IPv4RangeToBin(QString::fromLatin1(c.range))), c.ordered) << c.range;
    EXPECT_FALSE(IsIPv4RangeOrdered(Hex("0a000001")));

    struct InCase {
        const char* address;
        const char* range;
        bool inside;
    };
    const InCase inCases[] = {
        {"10.0.0.5", "10.0.0.1-10.0.0.9", true},
        {"10.0.1.0", "10.0.0.1-10.0.0.255", false},
        {"10.0.0.1", "10.0.0.1-10.0.0.1", true},
        {"10.0.0.0", "10.0.0.1-10.0.0.9", false},
        {"200.0.0.1", "100.0.0.0-201.0.0.0", true},
        {"10.0.0.5", "10.0.0.9-10.0.0.1", false},
    };
    for (const InCase& c : inCases)
        EXPECT_EQ(IsIPv4InRange(IPv4ToBin(QString::fromLatin1(c.address)),
                                IPv4RangeToBin(QString::fromLatin1(c.range))),
                  c.inside)
            << c.address << " in " << c.range;
    EXPECT_FALSE(IsIPv4InRange(Hex("0a0000"), Hex("0a0000010a000009")));
    EXPECT_FALSE(IsIPv4InRange(Hex("0a000005"), Hex("0a0000010a0000")));
}
