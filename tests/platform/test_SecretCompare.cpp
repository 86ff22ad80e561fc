#include "platform/SecretCompare.h"

#include <gtest/gtest.h>

// Every byte of the length counts, the first and the last too, and nothing past it.
TEST(SecretCompare, EveryByteOfTheLengthAndNoneBeyondDecides)
{
    const unsigned char base[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    struct Case {
        int changed;  // index changed in the copy, -1 none
        std::size_t length;
        bool equal;
    } cases[] = {
        {-1, 16, true}, {0, 16, false}, {7, 16, false}, {15, 16, false},
        {16, 16, true},  // one past the compared length
        {0, 0, true},    {-1, 17, true}, {16, 17, false},
    };
    for (const Case& c : cases) {
        unsigned char other[17];
        std::copy(std::begin(base), std::end(base), other);
        if (c.changed >= 0)
            other[c.changed] ^= 0x80;
        EXPECT_EQ(SecretsEqual(base, other, c.length), c.equal) << c.changed << " " << c.length;
    }
}
