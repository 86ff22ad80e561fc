// A whole client (the main form in this process, on a hand-driven clock) against the test server,
// with other users played by bare connections: what the server's records and its silence do to
// the client. An administrator's online record carries no restrictions, so the user menu on him
// offers a personal message and a call as on anybody; and a session where nobody says anything
// stays up past the client's 160 s silence deadline, because the server keeps it alive.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <set>

#include "client/accounts/LoginPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/UserMenu.h"
#include "client/mainform/TfChatClient.h"
#include "client/model/hvChatUsers.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/wire/ServerOptions.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"
#include "tests/support/WireClient.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using testpeer::sections::MW;

class TestServerSessionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.AdminNames << QStringLiteral("root");
        ASSERT_TRUE(server.Listen());
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        c.connectionPart().ConnSettings.Server_address = server.Address();
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil(
            [&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
    }

    void TearDown() override
    {
        // The menus were built for this test's main form, which goes with it.
        for (auto& m : UserPopupMenus)
            m.Destroy();
        ChatUsers.Clear();
        fChatClient = formBefore;
    }

    // The items the user menu on one online user shows, opened as a right click in the user
    // list opens it.
    std::set<int> MenuOn(const QString& name)
    {
        sUserMenuTargets targets;
        targets.Names = {name};
        targets.Address = QByteArray("\x7F\x00\x00\x01", 4);
        c.contactsPart().ShowUserMenu(0, targets, QPoint(10, 10));
        hvUserPopupMenu& menu = UserPopupMenus[0];
        std::set<int> shown;
        for (int t = 0; t < hvUserPopupMenu::kItems; ++t)
            if (menu.Items[t] && !menu.Items[t]->isSeparator() && menu.Items[t]->isVisible())
                shown.insert(t);
        if (menu.Popup)
            menu.Popup->hide();
        return shown;
    }

    TestServer server;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
};

}  // namespace

TEST_F(TestServerSessionEndToEnd, TheUserMenuOnAnAdministratorOffersAMessageAndACallAsOnAnyone)
{
    WireClient root, ben;
    ASSERT_TRUE(root.Login(server, QStringLiteral("root")));
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben")));
    ASSERT_TRUE(root.Take(39)) << "root is an administrator";
    ASSERT_TRUE(testpeer::PumpUntil([] {
        return ChatUsers.FindByName(QStringLiteral("root")) >= 0 && ChatUsers.FindByName(QStringLiteral("ben")) >= 0;
    }));
    const hvChatUsers::sUsers* admin = ChatUsers.At(ChatUsers.FindByName(QStringLiteral("root")));
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->Restrictions, 0) << "an administrator's online record restricts nothing";

    const std::set<int> onRoot = MenuOn(QStringLiteral("root"));
    const std::set<int> onBen = MenuOn(QStringLiteral("ben"));
    EXPECT_TRUE(onRoot.count(0)) << "Send message";
    EXPECT_TRUE(onRoot.count(4)) << "Voice call";
    EXPECT_TRUE(onRoot.count(6)) << "Open a private chat";
    EXPECT_EQ(onRoot, onBen) << "the administrator's menu is an ordinary user's";
}

// The clock passes 183 s in three steps of 61 s with nobody writing: each step the client sends
// its keepalive and checks the server's silence, and the server, which has sent nothing for a
// minute, sends a frame of its own. The client never hears 160 s of silence.
TEST_F(TestServerSessionEndToEnd, AQuietSessionStaysUpPastTheSilenceDeadline)
{
    ServerSession* session = server.SessionOf(QStringLiteral("ann"));
    ASSERT_TRUE(session);
    auto keepalivesFromServer = [&] {
        int n = 0;
        for (const QByteArray& body : rig.bodies)
            if (!body.isEmpty() && quint8(body[0]) == TestServer::kKeepaliveCommand)
                ++n;
        return n;
    };
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        const int heard = keepalivesFromServer();
        rig.Advance(61000);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return keepalivesFromServer() > heard; }))
            << "the server keeps the session alive";
        // The client's own two-second check, at this time: its keepalive (unless an activity
        // report just went) and the silence test.
        c.connectionPart().tmtstcnTimer();
        EXPECT_EQ(c.connectionPart().LastSendTick, rig.now) << "the client said something at this time";
        ASSERT_TRUE(c.connectionPart().Connected);
    }
    EXPECT_FALSE(rig.HasLine(MW, 82)) << "no \"The server has stopped answering\"";
    EXPECT_TRUE(testpeer::PumpUntil([&] { return session->KeepalivesReceived >= 1; })) << "the client's keepalives arrive";
    EXPECT_TRUE(c.connectionPart().Connected);
    EXPECT_EQ(server.SessionOf(QStringLiteral("ann")), session);
    EXPECT_FALSE(c.sessionPart().OutOfSession);
}
