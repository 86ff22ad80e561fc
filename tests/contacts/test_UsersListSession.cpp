// Both user lists against the session's user commands, as the server sends them.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>

#include "client/contacts/TfUsersStat.h"
#include "client/parts/Links.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"
#include "tests/protocol/SessionFixture.h"
#include "client/parts/ChatLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/transfer/TfFilesTransfer.h"

#include <QLabel>
#include "client/foundation/wire/ServerOptions.h"

#include <QTemporaryDir>

namespace {

using Node = hvUsersList::Node;

class UserListsSessionTest : public SessionTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SessionTest::SetUp();
        fChatClient = client;
        sServerOptions.ActivityLevel = 2;
        CreateMainUserList(*client);
        fUsersStat = new TfUsersStat();
        fUsersStat->show();
    }
    void TearDown() override
    {
        delete fUsersStat;
        SessionTest::TearDown();
    }

    static QStringList Names(int count)
    {
        QStringList names;
        for (int k = 0; k < count; ++k)
            names << QStringLiteral("user%1").arg(k, 5, 10, QLatin1Char('0'));
        return names;
    }

    // The main list is in channel mode: everyone is under the in-channel row while the events
    // window is current. The detached list is in group mode: everyone under the other-users row.
    static int RowsOf(const hvUsersList& list)
    {
        const hvUsersListModel* m = list.Model();
        return m->rowCount() == 0 ? 0 : m->rowCount(m->index(0, 0));
    }
};

// Each list works for the main form of the window it is bound to, and forgets that form when the
// window goes: a list outliving its window must not reach a form that may be gone by then.
TEST_F(UserListsSessionTest, EachListKeepsItsWindowsFormOnlyWhileBoundToThatWindow)
{
    ASSERT_NE(UsersListMain.FormLinks(), nullptr);
    ASSERT_NE(UsersListStat.FormLinks(), nullptr);
    EXPECT_EQ(&UsersListMain.FormLinks()->links(), &client->links());
    EXPECT_EQ(&UsersListStat.FormLinks()->links(), &client->links());
    delete fUsersStat;
    fUsersStat = nullptr;
    EXPECT_EQ(UsersListStat.Tree, nullptr);
    EXPECT_EQ(UsersListStat.FormLinks(), nullptr);
    EXPECT_NE(UsersListMain.FormLinks(), nullptr) << "the main window still stands";
}

TEST_F(UserListsSessionTest, TenThousandUsersArriveAndSingleChangesReachBothListsInPlace)
{
    // One place is left free in the online list (it holds 10,000) for the newcomer.
    Dispatch(17, UserList(Names(9999)));
    ASSERT_EQ(ChatUsers.Count, 9999);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        EXPECT_EQ(RowsOf(*list), 9999);
        EXPECT_EQ(list->NameTableCount(), 9999);
    }

    QSignalSpy mainResets(UsersListMain.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy statResets(UsersListStat.Model(), &QAbstractItemModel::modelReset);

    Dispatch(20, OnlineUser(QStringLiteral("newcomer")));
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        ASSERT_NE(list->FindNode(QStringLiteral("newcomer")), nullptr);
        EXPECT_EQ(RowsOf(*list), 10000);
    }

    Dispatch(22, OfflineUser(QStringLiteral("user00042")));
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        EXPECT_EQ(list->FindNode(QStringLiteral("user00042")), nullptr);
        EXPECT_EQ(RowsOf(*list), 9999);
    }

    QByteArray state;
    AppendStringW8(state, QStringLiteral("user00007"));
    AppendStringW8(state, QStringLiteral("at lunch"));
    AppendByte(state, 255);
    Dispatch(49, state);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        const Node* n = list->FindNode(QStringLiteral("user00007"));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(list->IndexOf(n).data().toString(), QStringLiteral("user00007 [at lunch]"));
    }

    QByteArray female;
    AppendStringW8(female, QStringLiteral("user00008"));
    AppendByte(female, 1);
    Dispatch(48, female);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat})
        EXPECT_EQ(list->IndexOf(list->FindNode(QStringLiteral("user00008"))).data(hvUsersListModel::StateImageRole).toInt(), 3);

    QByteArray address;
    AppendStringW8(address, QStringLiteral("user00009"));
    AppendStringA8(address, QByteArray("\x0B\x00\x00\x02", 4));
    Dispatch(57, address);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat})
        EXPECT_EQ(list->FindNode(QStringLiteral("user00009"))->Data.Address, QStringLiteral("11.0.0.2"));

    // Rights change nothing that the lists show.
    QByteArray rights;
    AppendStringW8(rights, QStringLiteral("user00010"));
    AppendWord(rights, 0x0004);
    Dispatch(38, rights);

    // Activity: position 5 went idle for 90 s in another program; position 6 is inactive.
    const int five = 5;
    const QString fiveName = ChatUsers.At(five)->Name;
    QByteArray activity;
    AppendWord(activity, five);
    AppendByte(activity, 0x02 | 0x04);
    AppendU24(activity, 90);
    AppendStringW8(activity, QStringLiteral("Editor"));
    AppendWord(activity, 6);
    AppendByte(activity, 0x00);
    Dispatch(100, activity);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        const Node* n = list->FindNode(fiveName);
        EXPECT_EQ(n->Data.IdleText, QStringLiteral("0:01:30"));
        EXPECT_EQ(n->Data.ActivityText, QStringLiteral("Editor"));
        EXPECT_EQ(n->Data.AppActive, 0);
        EXPECT_EQ(list->FindNode(ChatUsers.At(6)->Name)->Data.AppActive, 0);
    }

    EXPECT_EQ(mainResets.count(), 0);
    EXPECT_EQ(statResets.count(), 0);
}

TEST_F(UserListsSessionTest, ASwitchedAccountLeavesUnderTheOldNameAndReturnsUnderTheNew)
{
    Dispatch(17, UserList(Names(3)));
    QByteArray body;
    AppendStringW8(body, QStringLiteral("user00001"));
    AppendStringW8(body, QStringLiteral("renamed"));
    AppendByte(body, 1);
    AppendStringA8(body, QByteArray("\x01\x02\x03\x04", 4));
    Dispatch(37, body);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        EXPECT_EQ(list->FindNode(QStringLiteral("user00001")), nullptr);
        const Node* n = list->FindNode(QStringLiteral("renamed"));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Data.Female, 1);
        EXPECT_EQ(n->Data.Address, QStringLiteral("1.2.3.4"));
        EXPECT_EQ(RowsOf(*list), 3);
    }
}

// The server turns activity off (level 4) or stops showing program names (flag 0x10 clear): the
// texts the lists showed go from both of them at once, not only from the records.
TEST_F(UserListsSessionTest, ActivityTurnedOffByTheServerLeavesNoOldTextsInTheLists)
{
    struct Case {
        int flags, level;
        bool idleGoes;
    };
    for (const Case& c : {Case{0x00, 2, false}, Case{0x10, 4, true}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " level " << c.level);
        sServerOptions.ActivityLevel = 2;
        sServerOptions.Flags = 0x10;
        Dispatch(17, UserList(Names(3)));
        const QString name = ChatUsers.At(1)->Name;
        QByteArray activity;
        AppendWord(activity, 1);
        AppendByte(activity, 0x02 | 0x04);
        AppendU24(activity, 90);
        AppendStringW8(activity, QStringLiteral("Editor"));
        Dispatch(100, activity);
        for (hvUsersList* list : {&UsersListMain, &UsersListStat})
            ASSERT_EQ(list->FindNode(name)->Data.ActivityText, QStringLiteral("Editor"));
        QByteArray block;
        AppendByte(block, c.flags);
        AppendByte(block, c.level);
        QByteArray options;
        AppendStringA8(options, block);
        Dispatch(27, options);
        for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
            const Node* n = list->FindNode(name);
            EXPECT_EQ(n->Data.ActivityText, QStringLiteral("N/A"));  // as for a user who reported none
            EXPECT_EQ(n->Data.IdleText, c.idleGoes ? QStringLiteral("N/A") : QStringLiteral("0:01:30"));
        }
    }
}

// The own account switch while online (code 25) moves what was bound to the old name: the lists
// drop the old name and show the new one in the own place, and a conference whose speaker was
// the old name has none.
TEST_F(UserListsSessionTest, TheOwnAccountSwitchMovesTheOwnRowAndTheSpeakerToTheNewName)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    Accounts.Init();
    Dispatch(17, UserList(Names(3)));
    const QString oldName = QStringLiteral("user00001");
    Accounts.CurrentLogin = oldName;
    Accounts.SetPendingLogin(QStringLiteral("renamed"), QByteArray(16, 'r'));
    Channels.AddChannel(QStringLiteral("#talk"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.Items.back()->Speaker = oldName;
    Channels.AddChannel(QStringLiteral("#other"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.Items.back()->Speaker = QStringLiteral("user00002");
    // A transfer window that names the old name as its peer.
    fFilesTransfer = new TfFilesTransfer(hvLinks::OfMainForm());
    fFilesTransfer->Engine.PeerName = oldName;
    fFilesTransfer->lbIP->setText(oldName);
    QByteArray body;
    AppendStringW8(body, QString());  // no issued password
    AppendStringW8(body, QStringLiteral("renamed"));
    AppendByte(body, 1);
    AppendStringA8(body, QByteArray("\x01\x02\x03\x04", 4));
    if (sServerOptions.Flags & 0x04)
        AppendDouble(body, 0);
    AppendByte(body, 0);
    Dispatch(25, body);
    ASSERT_EQ(Accounts.CurrentLogin, QStringLiteral("renamed"));
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        EXPECT_EQ(list->FindNode(oldName), nullptr);
        const Node* n = list->FindNode(QStringLiteral("renamed"));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Data.Female, 1);
        EXPECT_EQ(n->Data.Address, QStringLiteral("1.2.3.4"));
        EXPECT_EQ(RowsOf(*list), 3);
    }
    EXPECT_TRUE(Channels.Items[size_t(Channels.FindByName(QStringLiteral("#talk")))]->Speaker.isEmpty());
    EXPECT_EQ(Channels.Items[size_t(Channels.FindByName(QStringLiteral("#other")))]->Speaker, QStringLiteral("user00002"));
    EXPECT_EQ(fFilesTransfer->Engine.PeerName, QStringLiteral("renamed"));
    EXPECT_EQ(fFilesTransfer->lbIP->text(), QStringLiteral("renamed"));
    delete fFilesTransfer.Made();
    Channels.Init();
    Accounts.Init();
}

TEST_F(UserListsSessionTest, APrivateChatsListHoldsItsTwoPeopleAndAChannelsItsMembers)
{
    auto names = [](const Node* parent) {
        QStringList out;
        if (parent)
            for (const Node* child : parent->Children)
                out << child->Data.Name;
        out.sort();
        return out;
    };
    Dispatch(17, UserList({QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("carl")}));
    client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("&ann"), false);
    RebuildUserLists();
    ASSERT_NE(UsersListMain.InChannelNode, nullptr);
    EXPECT_EQ(names(UsersListMain.InChannelNode), QStringList({QStringLiteral("ann"), QStringLiteral("me")}));
    EXPECT_EQ(names(UsersListMain.OutOfChannelNode), QStringList({QStringLiteral("bob"), QStringLiteral("carl")}));
    // Someone else coming online stays outside; the partner going and coming back is inside.
    Dispatch(20, OnlineUser(QStringLiteral("dan")));
    Dispatch(22, OfflineUser(QStringLiteral("ann")));
    Dispatch(20, OnlineUser(QStringLiteral("ann")));
    EXPECT_EQ(names(UsersListMain.InChannelNode), QStringList({QStringLiteral("ann"), QStringLiteral("me")}));
    EXPECT_EQ(names(UsersListMain.OutOfChannelNode),
              QStringList({QStringLiteral("bob"), QStringLiteral("carl"), QStringLiteral("dan")}));
    if (UsersListMain.Tree) {
        // A picture of the list, for the eye.
        UsersListMain.Tree->setFixedSize(220, 200);
        QCoreApplication::processEvents();
        UsersListMain.Tree->grab().save(QDir::tempPath() + QStringLiteral("/private-chat-user-list.png"));
    }

    // A channel's list holds its members.
    Channels.AddChannel(QStringLiteral("#c"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.AddMember(QStringLiteral("#c"), ChatUsers.FindByName(QStringLiteral("bob")));
    client->chatLines().OpenChatWindow(QStringLiteral("#c"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#c"), false);
    RebuildUserLists();
    EXPECT_EQ(names(UsersListMain.InChannelNode), QStringList({QStringLiteral("bob")}));
    Channels.RemoveChannel(QStringLiteral("#c"));
}

// What a list shows, read through its model: each row's text and place, children under their
// parent, in order.
QStringList ShownRows(const hvUsersList& list)
{
    const hvUsersListModel* model = list.Model();
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        out << top.data().toString() + QLatin1Char('/') + top.data(hvUsersListModel::PlaceRole).toString();
        for (int c = 0; c < model->rowCount(top); ++c) {
            const QModelIndex row = model->index(c, 0, top);
            out << QStringLiteral("  ") + row.data().toString() + QLatin1Char('/')
                       + row.data(hvUsersListModel::PlaceRole).toString();
        }
    }
    return out;
}

QByteArray MemberEvent(const QString& name, const QString& channel)
{
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringW8(p, channel);
    return p;
}

// A burst of joins and leaves of the current channel (users joining, some leaving again, one
// joining twice, one not online) reaches both lists in one layout change each, and the lists end
// exactly as they end when every event comes in a turn of its own. Both lists are tried in both
// channel modes: with the users outside the channel listed (rows move between the two parents)
// and without (rows come and go).
TEST_F(UserListsSessionTest, ABurstOfJoinsAndLeavesEndsAsOneAtATimeWithOneLayoutOfEachList)
{
    const QString channel = QStringLiteral("#c");
    Dispatch(17, UserList(Names(120) << QStringLiteral("me")));
    Channels.AddChannel(channel, 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(channel, ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(channel, false);
    std::vector<std::pair<int, QString>> script;
    for (int k = 0; k < 100; ++k)
        script.emplace_back(23, QStringLiteral("user%1").arg(k, 5, 10, QLatin1Char('0')));
    for (int k = 0; k < 100; k += 3)
        script.emplace_back(24, QStringLiteral("user%1").arg(k, 5, 10, QLatin1Char('0')));
    script.emplace_back(23, QStringLiteral("user00003"));
    script.emplace_back(23, QStringLiteral("user00003"));
    script.emplace_back(23, QStringLiteral("nobody"));
    script.emplace_back(24, QStringLiteral("user00099"));
    script.emplace_back(23, QStringLiteral("user00099"));
    // The first of the online list comes back inside the burst.
    script.emplace_back(23, QStringLiteral("user00000"));
    for (const quint8 others : {quint8(1), quint8(0)}) {
        SCOPED_TRACE(others ? "users outside listed" : "members only");
        auto run = [&](bool oneAtATime) {
            Channels.Items[size_t(Channels.FindByName(channel))]->Members = {quint16(ChatUsers.FindByName(QStringLiteral("me")))};
            for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
                list->Options.GroupsCustom = 0;
                list->Options.OtherUsersVisible = others;
            }
            RebuildUserLists();
            QCoreApplication::processEvents();
            QSignalSpy layouts(UsersListMain.Model(), &QAbstractItemModel::layoutChanged);
            QSignalSpy moves(UsersListMain.Model(), &QAbstractItemModel::rowsMoved);
            QSignalSpy inserts(UsersListMain.Model(), &QAbstractItemModel::rowsInserted);
            QSignalSpy removes(UsersListMain.Model(), &QAbstractItemModel::rowsRemoved);
            for (const auto& [code, name] : script) {
                Dispatch(code, MemberEvent(name, channel));
                if (oneAtATime)
                    QCoreApplication::processEvents();
            }
            // The burst ends when a turn of the event loop brings nothing more.
            QElapsedTimer waited;
            waited.start();
            while ((UsersListMain.MarksPending() || UsersListStat.MarksPending()) && waited.elapsed() < 5000)
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_FALSE(UsersListMain.MarksPending());
            // The turn's first event goes in on its own (its row leaves one parent and enters
            // the other, or comes); the rest of the burst in one layout.
            if (!oneAtATime) {
                EXPECT_EQ(layouts.count(), 1);
                EXPECT_LE(moves.count() + inserts.count() + removes.count(), 2);
            }
            return std::make_pair(ShownRows(UsersListMain), ShownRows(UsersListStat));
        };
        const auto single = run(true);
        const auto burst = run(false);
        EXPECT_EQ(burst.first, single.first);
        EXPECT_EQ(burst.second, single.second);
        // The members are there: 100 joined, every third left, three came back.
        EXPECT_EQ(Channels.Items[size_t(Channels.FindByName(channel))]->MemberCount(), 1 + 100 - 34 + 3);
        EXPECT_NE(UsersListMain.FindNode(QStringLiteral("user00000")), nullptr);
    }
    Channels.RemoveChannel(channel);
}

TEST_F(UserListsSessionTest, TheHiddenDetachedListIgnoresChangesAndCatchesUpWhenShown)
{
    fUsersStat->hide();
    Dispatch(17, UserList(Names(3)));
    Dispatch(20, OnlineUser(QStringLiteral("late")));
    EXPECT_EQ(UsersListStat.FindNode(QStringLiteral("late")), nullptr);
    EXPECT_NE(UsersListMain.FindNode(QStringLiteral("late")), nullptr);
    fUsersStat->show();
    EXPECT_NE(UsersListStat.FindNode(QStringLiteral("late")), nullptr);
    EXPECT_EQ(RowsOf(UsersListStat), 4);
}

TEST_F(UserListsSessionTest, ServerForcedListSettingsChangeTheListsAndLockTheirMenuItems)
{
    Dispatch(17, UserList(Names(2)));
    ASSERT_EQ(UsersListMain.Options.GroupsCustom, 0);
    ASSERT_NE(UsersListMain.OptionItem(190), nullptr);
    Dispatch(92, Command92({{10360, 1, QString()}, {10370, 1, QString()}, {10480, 1, QString()}, {10046, 2, QString()}}, 0));
    EXPECT_EQ(UsersListMain.Options.GroupsCustom, 1);
    EXPECT_EQ(UsersListMain.Options.IPVisible, 1);
    EXPECT_EQ(UsersListStat.Options.GridVert, 1);
    EXPECT_FALSE(UsersListMain.OptionItem(190)->isEnabled());
    EXPECT_FALSE(UsersListMain.OptionItem(191)->isEnabled());
    EXPECT_FALSE(UsersListMain.OptionItem(160)->isEnabled());
    EXPECT_FALSE(UsersListStat.OptionItem(106)->isEnabled());
    EXPECT_FALSE(UsersListMain.OptionItem(101)->isEnabled());
    EXPECT_FALSE(UsersListStat.OptionItem(101)->isEnabled());
    EXPECT_TRUE(UsersListMain.OptionItem(193)->isEnabled());
    // Group mode now: everyone under the other-users row; the address column is shown.
    EXPECT_EQ(RowsOf(UsersListMain), 2);
    EXPECT_FALSE(UsersListMain.Tree->isColumnHidden(1));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().UserListItemSize, 2);
    EXPECT_EQ(UsersListMain.StateImageSide, 32);

    // The next command lifts the locks first.
    Dispatch(92, Command92({}, 0));
    EXPECT_TRUE(UsersListMain.OptionItem(190)->isEnabled());
    EXPECT_TRUE(UsersListStat.OptionItem(101)->isEnabled());
}

TEST_F(UserListsSessionTest, ContactGroupsFromTheServerRebuildTheLists)
{
    Dispatch(17, UserList(Names(2)));
    UsersListStat.Options.GroupsCustom = 1;
    QByteArray groups;
    AppendByte(groups, 3);
    AppendWord(groups, 1);
    AppendStringW8(groups, QStringLiteral("Staff"));
    AppendWord(groups, 1);
    AppendStringW8(groups, QStringLiteral("user00001"));
    Dispatch(96, groups);
    EXPECT_EQ(UsersListStat.Model()->index(0, 0).data().toString(), QStringLiteral("Staff (1/1)"));
    EXPECT_EQ(UsersListStat.FindNode(QStringLiteral("user00001"))->Parent, UsersListStat.GroupNodes[0]);
    UserGroups.Clear();
}

}  // namespace
