/*
 * Brings the client into a logged-in state in a fixed order: global options and stores first, then
 * the connection, then the users and the channel whose members refer to them by index. A test then
 * hands the client further server commands through Receive, with bodies built by the text helpers,
 * and reads the result from the peer's frames or from a window's view. Much of the state lives in
 * globals that outlive a test, so SetUp gives them known values and TearDown empties them again.
 */
#pragma once
// The plug-in fixture with a connected session: the main form talks to the test peer over
// loopback with the real frames, "me" and "ann" are online, "#main" is joined and open.
#include "tests/extensions/PluginFixture.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RichView.h"
#include "tests/protocol/SessionFixture.h"
#include "tests/support/ServerBodies.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ChatSurface.h"
#include "client/protocol/SessionPart.h"

namespace plugintest {

class PluginSessionTest : public PluginTest {
protected:
    void SetUp() override
    {
        // The base step creates the folders and loads the language texts, which the windows and
        // lines made below may use.
        PluginTest::SetUp();
        ASSERT_TRUE(peer.Listen());
        SetUserActivitySource(&desktop);
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        sServerOptions.ChannelPictureLevel = 5;
        sServerOptions.PrivatePictureLevel = 5;
        sServerOptions.PrivateTextMax = 40000;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        ClientLogs.PrepareHistoryFolder(history.path() + QLatin1Char('/'));
        ClientLogs.SetAccount(QStringLiteral("me"));
        c().chatSurface().CreateTextStyles();
        // The login packet 244 must reach the peer before the client's mode is awaited; after that
        // the session is marked as entered by hand.
        rig->ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig->WaitForMode(1));
        c().sessionPart().OutOfSession = false;
        // The order fixes the indexes: "me" becomes user 0 and "ann" user 1, which the AddMember
        // calls below rely on.
        Receive(20, testpeer::OnlineUserBody(QStringLiteral("me")));
        Receive(20, testpeer::OnlineUserBody(QStringLiteral("ann"), true));
        ASSERT_EQ(ChatUsers.Count, 2);
        Channels.AddChannel(QStringLiteral("#main"), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                            ChatUsers.Count);
        Channels.AddMember(QStringLiteral("#main"), 0);
        Channels.AddMember(QStringLiteral("#main"), 1);
        // The system window is opened first and so gets tab 0; "#main" follows and is made
        // current.
        c().chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        c().chatLines().OpenChatWindow(QStringLiteral("#main"), ChatWindowOpening::Silent);
        c().chatLines().SwitchChatWindow(QStringLiteral("#main"), false);
        // Drops the frames of the login, so that a test finds just the packets it caused itself.
        peer.ClearFrames();
    }
    void TearDown() override
    {
        // The form goes before the stores it works on are emptied, and before the peer and desktop
        // members, which would otherwise be destroyed ahead of the base's rig. The base's own
        // reset then finds a null pointer and does nothing.
        rig.reset();
        Channels.Init();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        Accounts.Rights = 0;
        SetUserActivitySource(nullptr);
        PluginTest::TearDown();
    }
    // Sends one server command and waits until the dispatcher handled it.
    void Receive(int code, const QByteArray& payload)
    {
        // The count is taken before sending, so the wait ends on a body that arrived after this
        // call.
        const qsizetype before = rig->bodies.size();
        peer.SendCommand(code, payload);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return rig->bodies.size() > before; }));
    }
    static QByteArray ChannelText(const QString& author, const QString& channel, const QString& text, int kind = 0,
                                  int number = 7)
    {
        QByteArray p;
        AppendByte(p, kind);
        AppendStringW8(p, author);
        AppendStringW8(p, channel);
        AppendWord(p, number);
        AppendStringA16(p, CompressString(StringWToBin(text)));
        return p;
    }
    static QByteArray PrivateText(const QString& partner, const QString& author, const QString& text, int kind = 0)
    {
        QByteArray p;
        AppendByte(p, kind);
        AppendStringW8(p, partner);
        AppendStringW8(p, author);
        AppendStringA16(p, CompressString(StringWToBin(text)));
        return p;
    }
    // The user record of an online test user ("10.0.0.7" is the test bodies' address).
    static std::string Record(const QString& name, bool female)
    {
        return W32(name) + W32(QStringLiteral("10.0.0.7")) + U32(female ? 1 : 0);
    }
    // Every text item of a chat window's view, joined.
    QString ViewText(const QString& window)
    {
        // A window without a view gives an empty text, since the loop condition tests the pointer
        // first.
        RichView* v = ChanVis.ViewOf(window);
        QString all;
        for (int i = 0; v && i < v->ItemCount(); ++i)
            all += v->GetItemText(i) + QLatin1Char('\n');
        return all;
    }

    TestPeer peer;
    ScriptedDesktop desktop;
    QTemporaryDir history;
};

}  // namespace plugintest
