// Desktop sharing through the test server: packet 197 reaches the named user as code 101 with the
// sender's name and the same fields, and a message for someone not logged in goes nowhere.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/media/ScreenSharingWire.h"
#include "tests/support/TestServer.h"
#include "tests/support/WireClient.h"

TEST(TestServerScreen, EveryScreenMessageReachesTheNamedUserWithTheSendersName)
{
    TestServer server;
    ASSERT_TRUE(server.Listen());
    WireClient ann, ben;
    ASSERT_TRUE(ann.Login(server, QStringLiteral("ann")));
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
    const QByteArray fields[] = {QByteArray(), PackStringA24("frame"), QByteArray(), ByteToBin(9), ByteToBin(10),
                                 PackStringA8("input"), PackStringA8(QByteArray(16, 'd')), PackStringA24("zz")};
    for (int sub = 0; sub <= screenwire::LastSubKind; ++sub) {
        ann.Send(197, screenwire::Message(sub, QStringLiteral("ben"), fields[sub]));
        QByteArray got;
        ASSERT_TRUE(ben.Take(101, &got)) << "sub-kind " << sub;
        EXPECT_EQ(got, screenwire::Message(sub, QStringLiteral("ann"), fields[sub])) << "sub-kind " << sub;
    }
    ben.Send(197, screenwire::Message(screenwire::SubAcknowledge, QStringLiteral("ann")));
    ASSERT_TRUE(ann.Take(101));
    // Nobody called eve is logged in: the message goes nowhere.
    ann.Send(197, screenwire::Message(screenwire::SubRequest, QStringLiteral("eve")));
    ASSERT_TRUE(ben.Settle());
    ASSERT_TRUE(ann.Settle());
    EXPECT_EQ(ben.Count(101), 0);
    EXPECT_EQ(ann.Count(101), 0);
}
