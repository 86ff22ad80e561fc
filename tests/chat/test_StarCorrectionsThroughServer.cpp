// Star corrections in a client started as the program starts it and logged in to the test server,
// with the other users as bare clients of that server: a correction rewrites only its author's
// line, and a name that changed hands is another author.
#include "tests/messages/RunningMessagesFixture.h"

#include "client/chat/ChatPart.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/hvDataGet.h"
#include "richview/RichView.h"

namespace {

QByteArray textMessage(const QString& target, const QString& body)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, target);
    AppendStringA16(p, CompressString(StringWToBin(body)));
    return p;
}

class StarCorrectionsThroughServer : public RunningMessagesClient {
protected:
    RichView* mainView() { return chatPart().FindChatView(QStringLiteral("main")); }
    int itemWithText(const QString& text)
    {
        RichView* v = mainView();
        for (int i = 0; v && i < v->ItemCount(); ++i)
            if (v->GetItemText(i) == text)
                return i;
        return -1;
    }
    // `from` writes into main; true once the running client shows it (or, for a correction, the
    // server's echo came back to the writer and the client's view settled).
    bool say(WireClient& from, const QString& text)
    {
        from.Send(248, textMessage(QStringLiteral("main"), text));
        return from.Take(13);
    }
    // Waits until the running client's view holds `text`.
    bool shows(const QString& text)
    {
        return testpeer::PumpUntil([&] { return itemWithText(text) >= 0; });
    }
};

}  // namespace

// dan writes "Meet at 5" and goes (offline, out of the channel, or to another name); whoever writes
// "*at 6" under the name "dan" afterwards corrects nothing: the line stays, the star message is
// shown as a message. While dan stays, his own correction still rewrites his line.
TEST_F(StarCorrectionsThroughServer, ANameThatChangedHandsCorrectsNoneOfItsFormerLines)
{
    StartAs("ann");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return mainView() != nullptr; })) << "main is joined at the login";
    enum class Going { None, Offline, LeavesChannel, SwitchesAccount };
    for (Going going : {Going::None, Going::Offline, Going::LeavesChannel, Going::SwitchesAccount}) {
        SCOPED_TRACE(int(going));
        auto dan = std::make_unique<WireClient>();
        ASSERT_TRUE(dan->Login(server, "dan"));
        ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName(QStringLiteral("dan")) >= 0; }));
        const QString line = QStringLiteral("Meet at 5 (%1)").arg(int(going));
        const QString corrected = QStringLiteral("Meet at 6 (%1)").arg(int(going));
        ASSERT_TRUE(say(*dan, line));
        ASSERT_TRUE(shows(line));
        const int item = itemWithText(line);
        std::unique_ptr<WireClient> writer;
        switch (going) {
        case Going::None:
            writer = std::move(dan);
            break;
        case Going::Offline:
            dan->Disconnect();
            ASSERT_TRUE(server.WaitForLogout(QStringLiteral("dan")));
            ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName(QStringLiteral("dan")) < 0; }));
            writer = std::make_unique<WireClient>();
            ASSERT_TRUE(writer->Login(server, "dan"));
            break;
        case Going::LeavesChannel:
            // The same name leaves and comes back: what he wrote before belongs to a stay that ended.
            dan->Send(249, PackStringW8(QStringLiteral("main")));
            ASSERT_TRUE(testpeer::PumpUntil([] {
                return Channels.FindMember(Channels.FindByName(QStringLiteral("main")),
                                                      ChatUsers.FindByName(QStringLiteral("dan"))) < 0;
            }));
            dan->Send(250, ByteToBin(0) + PackStringW8(QStringLiteral("main")));
            ASSERT_TRUE(dan->Take(12));
            writer = std::move(dan);
            break;
        case Going::SwitchesAccount:
            dan->Send(223, ByteToBin(0x01) + PackStringW8(QStringLiteral("zed")));
            ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName(QStringLiteral("zed")) >= 0; }));
            writer = std::make_unique<WireClient>();
            ASSERT_TRUE(writer->Login(server, "dan"));
            // The old holder of the name, now zed, goes: only the new dan is left to write.
            dan->Disconnect();
            break;
        }
        ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName(QStringLiteral("dan")) >= 0; }));
        if (going != Going::None)
            ASSERT_TRUE(testpeer::PumpUntil([&] {
                return Channels.FindMember(Channels.FindByName(QStringLiteral("main")),
                                                      ChatUsers.FindByName(QStringLiteral("dan"))) >= 0;
            })) << "the new dan is in main";
        const QString star = QStringLiteral("*at 6 (%1)").arg(int(going));
        ASSERT_TRUE(say(*writer, star));
        if (going == Going::None) {
            ASSERT_TRUE(testpeer::PumpUntil([&] { return mainView()->GetItemText(item) == corrected; }));
            EXPECT_EQ(itemWithText(star), -1);
        } else {
            ASSERT_TRUE(shows(star)) << "the star message stands as a message";
            EXPECT_EQ(mainView()->GetItemText(item), line);
            EXPECT_EQ(itemWithText(corrected), -1);
        }
        writer->Disconnect();
        ASSERT_TRUE(server.WaitForLogout(QStringLiteral("dan")));
        ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName(QStringLiteral("dan")) < 0; }));
    }
}
