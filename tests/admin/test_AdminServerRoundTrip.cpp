// The panel against the test server: what the panel sends goes over loopback with the real frames
// and cipher, and the server's answers come back into the client's dispatcher.
#include "tests/admin/AdminPanelFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include "richview/RichView.h"
#include "tests/support/PeerSamples.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"
#include "tests/support/WireClient.h"
#include "client/accounts/hvAccounts.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/ConnectionPart.h"

class AdminServerTest : public AdminPanelTest {
protected:
    void SetUp() override {
        AdminPanelTest::SetUp();
        ASSERT_TRUE(server.Listen());
        server.AddScriptedUser(QStringLiteral("ann"), false);
        ASSERT_TRUE(wire.Login(server, QStringLiteral("boss")));
        wire.Forget();
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) {
            sent.emplace_back(command, payload);
            wire.Send(command, payload);
        };
    }
    // Takes the server's next command of this code and hands it to the client.
    bool Deliver(int code) {
        QByteArray body;
        if (!wire.Take(code, &body))
            return false;
        Dispatch(code, body);
        return true;
    }
    // Asks for the server-logs page and opens its only year and month; the month's item.
    QTreeWidgetItem* OpenLogMonth()
    {
        Rights(0x0200);
        Open(0);
        if (!Deliver(42))
            return nullptr;
        QTreeWidget* tree = fAdminPanel->VSTServerLogStructure;
        if (tree->topLevelItemCount() != 1)
            return nullptr;
        // A folder's children are made when it is first opened.
        tree->topLevelItem(0)->setExpanded(true);
        if (tree->topLevelItem(0)->childCount() != 1)
            return nullptr;
        tree->topLevelItem(0)->child(0)->setExpanded(true);
        return tree->topLevelItem(0)->child(0);
    }
    TestServer server;
    WireClient wire;
};

TEST_F(AdminServerTest, ARestrictionHittingOthersIsConfirmedImposedAndListed)
{
    AdminServerRestriction old;
    old.Id = 90;
    old.ObjectFlags = 0x04;
    old.Address = QByteArray("\x0A\x00\x00\x09", 4);
    old.Moderator = QStringLiteral("root");
    old.Reason = QStringLiteral("old");
    old.Duration = 2;
    AdminStateOf(server).Restrictions.append(old);

    Rights(0x0018);
    Open(0);
    ASSERT_TRUE(Deliver(42));
    ASSERT_EQ(fAdminPanel->VSTBansList->model()->rowCount(), 1);
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->index(0, 5).data().toString(), QStringLiteral("old"));
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->index(0, 1).data().toString(), QStringLiteral("root"));

    fAdminPanel->btAddRestriction->click();
    ASSERT_TRUE(fAddRestriction->isVisible());
    fAddRestriction->SetUserName(QStringLiteral("ann"));
    fAddRestriction->cbIdentificatorUserIP->setChecked(true);
    fAddRestriction->cbeReason->setEditText(QStringLiteral("flood"));
    answer = mbResultYes;
    fAddRestriction->btAdd->click();
    // ann shares her address with the administrator: the server names him and imposes nothing yet.
    ASSERT_TRUE(Deliver(81));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("boss")));
    EXPECT_FALSE(fAddRestriction->isVisible());
    // Yes sent it again without the check, and the list was asked for anew.
    ASSERT_TRUE(Deliver(42));
    ASSERT_EQ(AdminStateOf(server).Restrictions.size(), 2);
    EXPECT_EQ(AdminStateOf(server).Restrictions[1].ObjectFlags, 0x03);
    EXPECT_EQ(fAdminPanel->VSTBansList->model()->rowCount(), 2);
}

TEST_F(AdminServerTest, ARefusedReplacementLeavesTheOldRestrictionInForce)
{
    AdminServerRestriction old;
    old.Id = 5;
    old.ObjectFlags = 0x01;
    old.UserName = QStringLiteral("ann");
    old.AreaCode = 5;
    old.Reason = QStringLiteral("old");
    AdminStateOf(server).Restrictions.append(old);
    Rights(0x0008);
    Open(0);
    ASSERT_TRUE(Deliver(42));
    fAdminPanel->VSTBansList->selectAll();
    fAdminPanel->miEditBanClick();
    // A name the server never saw is refused.
    fAddRestriction->SetUserName(QStringLiteral("nobody"));
    fAddRestriction->btReplace->click();
    ASSERT_TRUE(Deliver(81));
    ASSERT_TRUE(wire.Settle());
    ASSERT_EQ(AdminStateOf(server).Restrictions.size(), 1);
    EXPECT_EQ(AdminStateOf(server).Restrictions[0].Id, 5);
    // Accepted: the new one is in, the old one gone.
    fAddRestriction->SetUserName(QStringLiteral("ann"));
    fAddRestriction->btReplace->click();
    ASSERT_TRUE(Deliver(81));
    ASSERT_TRUE(Deliver(42));
    ASSERT_EQ(AdminStateOf(server).Restrictions.size(), 1);
    EXPECT_NE(AdminStateOf(server).Restrictions[0].Id, 5);
    EXPECT_EQ(AdminStateOf(server).Restrictions[0].UserName, QStringLiteral("ann"));
}

TEST_F(AdminServerTest, ARightsItemAddedForANameComesBackSelected)
{
    AdminStateOf(server).RightsItems.append({QStringLiteral("ann"), 0x8001, {}});
    Rights(0x0002);
    fAdminPanel->OpenTab(QStringLiteral("carl"), QString(), 2);
    ASSERT_TRUE(Deliver(42));
    // The list had no item for carl: one was sent, and the list asked for again.
    ASSERT_TRUE(Deliver(42));
    ASSERT_EQ(AdminStateOf(server).RightsItems.size(), 2);
    EXPECT_EQ(AdminStateOf(server).RightsItems[1].Name, QStringLiteral("carl"));
    EXPECT_EQ(fAdminPanel->RightsEditedName, QStringLiteral("carl"));
    EXPECT_EQ(fAdminPanel->Tag(TfAdminPanel::tabRights), 0);
}

TEST_F(AdminServerTest, AServerLogIsDownloadedPieceByPieceAndShown)
{
    QString text;
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    const QByteArray bytes = peersamples::ServerLogBytes(text);
    AdminStateOf(server).LogFiles.insert(QStringLiteral("2026\\12\\day.log"), bytes);
    AdminStateOf(server).LogPieceSize = 1000;
    QTreeWidgetItem* month = OpenLogMonth();
    ASSERT_NE(month, nullptr);
    fAdminPanel->VSTServerLogStructure->setCurrentItem(month->child(0));
    const int pieces = int((bytes.size() + 999) / 1000);
    for (int i = 0; i < pieces; ++i)
        ASSERT_TRUE(Deliver(90)) << i;
    EXPECT_TRUE(ServerLogData.isEmpty());
    EXPECT_EQ(fAdminPanel->rvServerLog->ItemCount(), 500);
    EXPECT_EQ(fAdminPanel->rvServerLog->GetItemText(499), QStringLiteral("line 499"));
}

// A name the server was told to make an administrator gets every right with its login (code 39
// after the acceptance), and every page of the panel then gets its answer from the server.
TEST_F(AdminServerTest, AnAdministratorOfTheServerGetsEveryRightAndEveryPageItsAnswer)
{
    server.AdminNames = {QStringLiteral("Root")};
    WireClient root;
    ASSERT_TRUE(root.Login(server, QStringLiteral("root")));
    QByteArray rights;
    ASSERT_TRUE(root.Take(39, &rights)) << "no rights came with the login";
    QByteArray expected;
    AppendWord(expected, TestServer::AdminRights);
    AppendStringA16(expected, PackStringListW8(QStringList()));
    AppendU24(expected, 1024);
    EXPECT_EQ(rights.toHex(), expected.toHex());
    ASSERT_NE(server.User(QStringLiteral("root")), nullptr);
    EXPECT_EQ(server.User(QStringLiteral("root"))->Rights, TestServer::AdminRights);
    EXPECT_EQ(server.User(QStringLiteral("boss"))->Rights, 0) << "a name not named has no rights";

    Dispatch(39, rights);
    EXPECT_EQ(Accounts.Rights, TestServer::AdminRights);
    const int tabs[] = {TfAdminPanel::tabRestrictions, TfAdminPanel::tabRights,       TfAdminPanel::tabAccounts,
                        TfAdminPanel::tabActivation,   TfAdminPanel::tabForum,        TfAdminPanel::tabServerLogs,
                        TfAdminPanel::tabForceChannels, TfAdminPanel::tabForceGroups};
    for (int tab : tabs) {
        SCOPED_TRACE(tab);
        fAdminPanel->RequestTabData(tab);
        ASSERT_EQ(fAdminPanel->Tag(tab), 1) << "the page asked for nothing";
        ASSERT_TRUE(Deliver(42)) << "the server did not answer the page";
        EXPECT_EQ(fAdminPanel->Tag(tab), 0);
    }
    // The accounts page lists every name the server registered, the board page its sections.
    EXPECT_EQ(fAdminPanel->VSTAccountsList->model()->rowCount(), server.RegisteredNames.size());
    QStringList sections;
    for (int i = 0; i < fAdminPanel->lbForumSections->count(); ++i)
        sections << fAdminPanel->lbForumSections->item(i)->text();
    EXPECT_EQ(sections, (QStringList{"News", "Talk", "Empty", "Staff"}));
}

// The hand-run test server's two logs, opened from the panel as a user trying it does: each shows
// its own lines (stored as 8-bit text they came out as one line of CJK glyphs).
TEST_F(AdminServerTest, TheHandRunServersLogsShowTheirLines)
{
    AdminStateOf(server).LogFiles.clear();
    peersamples::AddTo(server);
    const struct {
        const char* file;
        const char* text;
    } logs[] = {{"server", peersamples::kServerLogText}, {"logins", peersamples::kLoginsLogText}};
    QTreeWidgetItem* month = OpenLogMonth();
    ASSERT_NE(month, nullptr);
    for (const auto& log : logs) {
        SCOPED_TRACE(log.file);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < month->childCount(); ++i)
            if (month->child(i)->text(0).contains(QLatin1String(log.file)))
                item = month->child(i);
        ASSERT_NE(item, nullptr) << "no such log in the tree";
        fAdminPanel->VSTServerLogStructure->setCurrentItem(item);
        ASSERT_TRUE(Deliver(90));
        const QStringList lines = QString::fromLatin1(log.text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(fAdminPanel->rvServerLog->ItemCount(), lines.size());
        for (int i = 0; i < int(lines.size()); ++i)
            EXPECT_EQ(fAdminPanel->rvServerLog->GetItemText(i), lines[i]);
    }
}
