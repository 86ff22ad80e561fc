#include "client/foundation/text/ServerAddress.h"

#include <gtest/gtest.h>

TEST(ServerAddress, HostAndPort)
{
    EXPECT_EQ(GetHostOfAddress("chat.example.org"), "chat.example.org");
    EXPECT_EQ(GetHostOfAddress("10.0.0.1:7000"), "10.0.0.1");
    EXPECT_EQ(GetHostOfAddress(":7000"), "");
    struct Case { const char* text; int port; } cases[] = {
        {"host", 9750}, {"host:", 9750}, {"host:abc", 9750}, {"host:-1", 9750}, {"host:65536", 9750},
        {"host:65535", 65535}, {"host:0", 0}, {"host:1:2", 9750}, {"host:7000", 7000}, {"host:99999999999", 9750},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPortOfAddress(c.text), c.port) << c.text;
}

TEST(ServerAddress, CompareIPv4Text)
{
    EXPECT_LT(CompareIPv4Text("9.0.0.1", "10.0.0.1"), 0);
    EXPECT_GT(CompareIPv4Text("10.0.0.1", "9.0.0.1"), 0);
    EXPECT_LT(CompareIPv4Text("N/A", "0.0.0.0"), 0);
    EXPECT_GT(CompareIPv4Text("0.0.0.0", "N/A"), 0);
    EXPECT_EQ(CompareIPv4Text("N/A", "n/a"), 0);
    EXPECT_EQ(CompareIPv4Text("1.2.3.4", "1.2.3.4"), 0);
    EXPECT_LT(CompareIPv4Text("1.2.3.4", "1.2.3.10"), 0);
    EXPECT_LT(CompareIPv4Text("1.2.200.4", "1.10.3.4"), 0);
    // Equal numbers written differently still get a fixed order, both ways round.
    const int a = CompareIPv4Text("1.2.3.04", "1.2.3.4");
    EXPECT_NE(a, 0);
    EXPECT_EQ(CompareIPv4Text("1.2.3.4", "1.2.3.04"), -a);
    // Unreadable octets fall back to the text order.
    EXPECT_NE(CompareIPv4Text("host.name", "1.2.3.4"), 0);
    EXPECT_EQ(CompareIPv4Text("x.y", "x.y"), 0);
}
