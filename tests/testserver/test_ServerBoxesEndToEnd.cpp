// The boxes a server's commands raise, with a whole client (the main form in this process) logged
// in to the test server and real message boxes: a thousand of them in a burst leave the
// connection answering while a box is open, show one box per kind, never one inside another, and
// what they said beside the box goes to the system window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include "client/accounts/LoginPart.h"
#include "client/accounts/hvAccounts.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/TfChatClient.h"
#include "client/model/hvChatUsers.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/ServerBoxes.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"

namespace {

QByteArray ownRestriction(int kind)
{
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, QString());
    AppendDouble(p, 1.0);
    AppendStringW8(p, QStringLiteral("flood"));
    AppendByte(p, 0);  // in a box, not in the chat
    return p;
}

// The user at the screen: every real message box that shows is noted, how many are open at once
// is measured, and once the server has had its answer the boxes are closed with Return, one by
// one. If no answer comes while a box is open, the boxes are closed anyway after the deadline, so
// that a client that holds the connection fails rather than hangs.
struct BoxUser : QObject {
    QStringList shown;
    int mostOpen = 0;
    bool answeredWhileOpen = false;
    bool gaveUp = false;
    std::function<bool()> answered;
    QTimer hand;
    QDeadlineTimer patience{15000};

    BoxUser()
    {
        qApp->installEventFilter(this);
        hand.setInterval(5);
        connect(&hand, &QTimer::timeout, this, [this] {
            const QList<QMessageBox*> open = OpenBoxes();
            mostOpen = std::max(mostOpen, int(open.size()));
            if (open.isEmpty())
                return;
            const bool serverAnswered = answered();
            answeredWhileOpen = answeredWhileOpen || serverAnswered;
            if (!serverAnswered && !patience.hasExpired())
                return;
            gaveUp = gaveUp || !serverAnswered;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Return);
        });
        hand.start();
    }
    ~BoxUser() override { qApp->removeEventFilter(this); }

    static QList<QMessageBox*> OpenBoxes()
    {
        QList<QMessageBox*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                open.append(box);
        return open;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                shown.append(box->text());
        return false;
    }
};

class ServerBoxesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        c.connectionPart().ConnSettings.Server_address = server.Address();
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
        // Real boxes from here on, as the user has them.
        SetMessageBoxHook(nullptr);
        testpeer::SystemLines().Clear();
    }

    void TearDown() override
    {
        ChatUsers.Clear();
        Accounts.ProfileDigest.clear();
        fChatClient = formBefore;
    }

    TestServer server;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
};

}  // namespace

TEST_F(ServerBoxesEndToEnd, AThousandBoxesLeaveTheConnectionAnsweringWithOneBoxPerKind)
{
    // The client answers 75 (profile wanted) with its profile: that answer is the sign that the
    // connection is read while a box is open.
    Accounts.CurrentLogin = QStringLiteral("ann");
    Accounts.ProfileDigest = QByteArray(16, '\x05');
    int profiles = 0;
    server.Register(213, [&profiles](TestServer&, ServerSession&, hvDataGet&) { ++profiles; });
    BoxUser user;
    user.answered = [&profiles] { return profiles > 0; };

    // Every kind of box the server raises: restrictions (41 kinds 1, 3, 4 and 5), the refusal of
    // 60 sub 3 and the account results of 61 kinds 0, 5 and 6.
    const QList<std::pair<int, QByteArray>> sources{
        {41, ownRestriction(1)}, {41, ownRestriction(3)}, {41, ownRestriction(4)}, {41, ownRestriction(5)},
        {60, ByteToBin(3)},   {61, ByteToBin(0)},   {61, ByteToBin(5)},   {61, ByteToBin(6)}};
    for (int round = 0; round < 125; ++round)
        for (const auto& [code, payload] : sources)
            server.SendTo(QStringLiteral("ann"), code, payload);
    server.SendTo(QStringLiteral("ann"), 75, QByteArray());

    ASSERT_TRUE(QTest::qWaitFor([&] { return profiles > 0 && BoxUser::OpenBoxes().isEmpty() && c.connectionPart().ServerBoxes().Count() == 0; }, 60000));
    EXPECT_TRUE(user.answeredWhileOpen) << "the connection was not read while a box was open";
    EXPECT_FALSE(user.gaveUp);
    EXPECT_EQ(user.mostOpen, 1) << "a box opened inside another";
    // One box per kind: the restriction, the refusal and the account result.
    EXPECT_EQ(user.shown.size(), 3) << user.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.connectionPart().Connected);
    // What differed from its kind's box was written to the system window, not boxed.
    EXPECT_FALSE(testpeer::SystemLines().Texts(QStringLiteral(";sys")).isEmpty());
}
