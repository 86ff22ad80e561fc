#include "client/foundation/wire/BitHelpers.h"

#include <gtest/gtest.h>

TEST(BitHelpers, ClientFlagsByte)
{
    struct Case {
        int v, a, b;
        int expected;
    };
    const Case cases[] = {
        {1, 0, 0, 0x08}, {8, 0, 0, 0x01}, {15, 3, 3, 0xFF}, {16, 0, 0, 0x00}, {0, 2, 1, 0x60},
        {-1, 4, -1, 0x00}, {6, 1, 2, 0x96}, {0, 0, 3, 0xC0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildClientFlags(c.v, c.a, c.b), c.expected) << c.v << "," << c.a << "," << c.b;
}

TEST(BitHelpers, SingleBitsByNumber)
{
    struct SetCase {
        int start, n, value, expected;
    };
    const SetCase sets[] = {
        {0x00, 8, 3, 0x80}, {0x00, 9, 1, 0x00}, {0x00, 0, 1, 0x00}, {0xFF, 1, 0, 0xFE},
        {0xFF, 8, 2, 0x7F}, {0x00, 1, 1, 0x01}, {0x10, 5, 1, 0x10}, {0x10, 5, 0, 0x00},
        {0x00, -3, 1, 0x00},
    };
    for (const SetCase& c : sets) {
        quint8 byte = quint8(c.start);
        EXPECT_EQ(SetBitOfByte(byte, c.n, c.value), c.expected);
        EXPECT_EQ(byte, c.expected);
    }
    EXPECT_EQ(GetBitOfByte(8, 0x80), 1);
    EXPECT_EQ(GetBitOfByte(0, 0x80), 0);
    EXPECT_EQ(GetBitOfByte(9, 0xFF), 0);
    EXPECT_EQ(GetBitOfByte(1, 0x01), 1);
    EXPECT_EQ(GetBitOfByte(2, 0x01), 0);
    for (int n = 1; n <= 8; ++n) {
        quint8 byte = 0;
        SetBitOfByte(byte, n, 1);
        EXPECT_EQ(GetBitOfByte(n, byte), 1);
        EXPECT_EQ(byte, 1 << (n - 1));
    }
}

TEST(BitHelpers, FeatureLevelsCompare)
{
    EXPECT_FALSE(EqualBits6To7(0x08, 0x48));
    EXPECT_TRUE(EqualBits6To7(0x08, 0x3F));
    EXPECT_FALSE(EqualBits4To5(0x08, 0x18));
    EXPECT_TRUE(EqualBits4To5(0x08, 0xC7));
    EXPECT_TRUE(EqualBits6To7(0xC0, 0xFF));
    EXPECT_FALSE(EqualBits4To5(0x20, 0x10));
}
