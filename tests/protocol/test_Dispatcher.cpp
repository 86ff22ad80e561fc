/*
 * Sends server command frames through the session's dispatcher and checks what the client's state
 * holds afterwards. Most tests build a body with the Append helpers, pass it with a command code
 * to Dispatch, and then read ChatUsers, Accounts or one of the client's parts. Frames within a
 * test build on each other, since positions, names and pending changes left by one frame decide
 * what the next one does. The command table and global account settings outlive a single dispatch,
 * so tests that alter them put the old values back before they end.
 */
#include "tests/protocol/SessionFixture.h"

#include <stdexcept>

#include "client/parts/Links.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/model/UserRecords.h"
#include "client/foundation/wire/TZlib.h"

#include <QComboBox>

#include <algorithm>
#include <set>
#include "client/parts/ChatLines.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/accounts/AccountsPart.h"
#include "client/chat/ChatPart.h"
#include "client/contacts/ContactsPart.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/media/MediaPart.h"
#include "client/messages/MessagesPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellSoundPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/language/LanguagePart.h"
#include "client/transfer/TransferPart.h"

namespace {

using DispatcherTest = SessionTest;

TEST_F(DispatcherTest, EveryServerCommandHasOneEntryAndOthersAreUnknown) {
    // Codes the table must know, with gaps such as 15, 16, 28 and 200. A code added to or taken
    // from the table has to be changed here too, because the loop checks both sides.
    const int named[] = {8,  9,  10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 33,
                         34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                         56, 57, 58, 59, 60, 61, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 89, 90,
                         91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 201, 202, 203, 204};
    std::set<int> known(std::begin(named), std::end(named));
    // Covers all values of a one-byte code, so an entry missing from the list above fails just as
    // a listed code without an entry does.
    for (int code = 0; code < 256; ++code) {
        const ServerCommandInfo info = GetServerCommandInfo(code);
        if (known.count(code)) {
            EXPECT_NE(info.Kind, ServerCommandKind::Unknown) << code;
            EXPECT_STRNE(info.Name, "") << code;
            // Checks both directions: a Handled row without a handler fails, and so does a row of
            // another kind that carries one.
            EXPECT_EQ(info.Kind == ServerCommandKind::Handled, info.Handler != nullptr) << code;
        } else {
            EXPECT_EQ(info.Kind, ServerCommandKind::Unknown) << code;
            EXPECT_EQ(info.Handler, nullptr) << code;
        }
    }
    // Code 11 is in the list above yet has no effect, which is a different answer from Unknown
    // even though both come without a handler.
    EXPECT_EQ(GetServerCommandInfo(11).Kind, ServerCommandKind::NoEffect);
    // The values just outside 0 to 255 must give Unknown instead of indexing past the table.
    EXPECT_EQ(GetServerCommandInfo(-1).Kind, ServerCommandKind::Unknown);
    EXPECT_EQ(GetServerCommandInfo(256).Kind, ServerCommandKind::Unknown);
}

TEST_F(DispatcherTest, TheSessionAsksTheTableTheMainFormRegistered) {
    hvLinks& c = *client;
    // Runs one step past each end, so the session's lookup must agree with the table for
    // out-of-range codes as well.
    for (int code = -1; code <= 256; ++code)
        EXPECT_EQ(c.serverCommands().HandlerFor(code), GetServerCommandInfo(code).Handler) << code;
    // A handler put in place of a row's is the one the dispatcher runs from then on.
    static int calls = 0;
    // The counter is static so that the handler can reach it without a capture, which a plain
    // function pointer does not allow. It therefore keeps its value if the test is repeated in one
    // process and has to be reset.
    calls = 0;
    const ServerCommandHandler counting = [](hvLinks&, hvDataGet&) { ++calls; };
    // The replacement acts on the table itself, not on this client, so the returned handler must
    // be kept and put back for the tests that follow.
    const ServerCommandHandler old = ReplaceServerCommandHandler(20, counting);
    EXPECT_EQ(c.serverCommands().HandlerFor(20), counting);
    Dispatch(20, OnlineUser(QStringLiteral("ann")));
    ReplaceServerCommandHandler(20, old);
    EXPECT_EQ(calls, 1);
    // The normal handler for 20 would have added ann. An empty list shows that the replacement ran
    // instead of it, not in addition to it.
    EXPECT_EQ(ChatUsers.Count, 0);
}

// What the connection, the session, the shell and the features ask through an interface is
// answered by the part that owns the work, not by a go-between of the main form.
TEST_F(DispatcherTest, EachInterfaceIsAnsweredByThePartThatOwnsIt) {
    hvLinks& c = *client;
    // Addresses are compared as void pointers, so the owner must first be cast to the interface. A
    // part with several bases, such as the chat part with three interfaces here, can have a
    // different address for each base, and its plain address would not match.
    const struct {
        const char* name;
        const void* asked;
        const void* owner;
    } cases[] = {
        {"plug-in events", &c.pluginEvents(), static_cast<hvPluginEvents*>(&c.extensionsPart())},
        {"main menu", &c.mainMenus(), static_cast<hvMainMenus*>(&c.shellMenuPart())},
        {"main window", &c.mainWindowShell(), static_cast<hvMainWindowShell*>(&c.shellWindowPart())},
        {"panel buttons", &c.panelButtons(), static_cast<hvPanelButtons*>(&c.shellSkinPart())},
        {"tray icon", &c.trayIcon(), static_cast<hvTrayIcon*>(&c.shellTrayPart())},
        {"main settings", &c.mainSettings(), static_cast<hvMainSettings*>(&c.shellSettingsPart())},
        {"sounds", &c.sounds(), static_cast<hvSounds*>(&c.shellSoundPart())},
        {"language texts", &c.languageTexts(), static_cast<hvLanguageTexts*>(&c.languagePart())},
        {"skin", &c.skin(), static_cast<hvSkin*>(&c.shellSkinPart())},
        {"session", &c.session(), static_cast<hvSession*>(&c.sessionPart())},
        {"connection", &c.connection(), static_cast<hvConnection*>(&c.connectionPart())},
        {"own account", &c.ownAccount(), static_cast<hvOwnAccount*>(&c.accountsPart())},
        {"user lists", &c.userLists(), static_cast<hvUserLists*>(&c.contactsPart())},
        {"account panels", &c.accountPanels(), static_cast<hvAccountPanels*>(&c.contactsPart())},
        {"chat lines", &c.chatLines(), static_cast<hvChatLines*>(&c.chatPart())},
        {"chat input", &c.chatInput(), static_cast<hvChatInput*>(&c.chatPart())},
        {"chat surface", &c.chatSurface(), static_cast<hvChatSurface*>(&c.chatPart())},
        {"message windows", &c.messageWindows(), static_cast<hvMessageWindows*>(&c.messagesPart())},
        {"transfer window", &c.transferWindow(), static_cast<hvTransferWindow*>(&c.transferPart())},
        {"media lines", &c.mediaLines(), static_cast<hvMediaLines*>(&c.mediaPart())},
    };
    for (const auto& row : cases) EXPECT_EQ(row.asked, row.owner) << row.name;
}

TEST_F(DispatcherTest, BodiesAreDroppedWhileDisconnectedOrEmpty) {
    // With the connection flag off, a well-formed notice must be dropped before it reaches the
    // user list.
    client->connectionPart().Connected = false;
    Dispatch(20, OnlineUser(QStringLiteral("ann")));
    EXPECT_EQ(ChatUsers.Count, 0);
    client->connectionPart().Connected = true;
    // An empty buffer has no command code either, so it goes straight to DispatchServerPacket and
    // not through Dispatch, which takes a code.
    hvDataGet empty;
    const QByteArray nothing;
    empty.SetData(nothing);
    client->sessionPart().DispatchServerPacket(empty);
    EXPECT_EQ(ChatUsers.Count, 0);
    // The same notice as at the start is now accepted, which proves that the earlier zero came
    // from the connection flag and not from a malformed body.
    Dispatch(20, OnlineUser(QStringLiteral("ann")));
    EXPECT_EQ(ChatUsers.Count, 1);
}

TEST_F(DispatcherTest, CodesWithoutEffectAndUnknownCodesChangeNothing) {
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("b")}));
    // Mixes codes from the table (11, 21, 34, 13) with unknown ones (200, 255, 0). The body is a
    // valid user list, so a code wrongly routed to the list handler would replace a and b with x.
    for (int code : {11, 21, 34, 200, 255, 13, 0})
        Dispatch(code, UserList({QStringLiteral("x")}));
    EXPECT_EQ(OnlineNames(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // Ignoring a code also means sending nothing back to the server.
    EXPECT_TRUE(sent.empty());
}

TEST_F(DispatcherTest, AFailingHandlerIsSurvivedAndTheNextFrameIsHandled) {
    static int calls = 0;
    calls = 0;
    // Reads one of the two body bytes before throwing, so the frame is abandoned half read.
    ServerCommandHandler throwing = [](hvLinks&, hvDataGet& data) {
        ++calls;
        data.ReadByte();
        throw std::runtime_error("handler fault");
    };
    const ServerCommandHandler old = ReplaceServerCommandHandler(21, throwing);
    // The exception must end inside the dispatcher. If it escaped, one bad frame would take down
    // the caller that feeds in the following ones.
    EXPECT_NO_THROW(Dispatch(21, QByteArray("\x01\x02", 2)));
    ReplaceServerCommandHandler(21, old);
    // One call means that the failed frame is not tried again.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(testpeer::SystemLines().Texts(QStringLiteral(";sys")).contains(QStringLiteral("Module 1 (21) is activated")));
    // The unread byte of the failed frame must not leak into this one: the name is decoded
    // correctly and the user is added.
    Dispatch(20, OnlineUser(QStringLiteral("after")));
    EXPECT_EQ(OnlineNames(), QStringList({QStringLiteral("after")}));
}

TEST_F(DispatcherTest, AKnownCodeWithoutFieldsReadsDefaults) {
    // Reading a field from an empty body gives zero instead of failing. The second frame, with a
    // real value, shows that the field is truly read and that the zero was not just left over.
    Dispatch(46);
    EXPECT_EQ(client->messagesPart().BulletinBoardNewestPost, 0.0);
    QByteArray time;
    // 46000.5 has an exact binary form, so the comparison below can ask for equality without a
    // tolerance.
    AppendDouble(time, 46000.5);
    Dispatch(46, time);
    EXPECT_EQ(client->messagesPart().BulletinBoardNewestPost, 46000.5);
    Dispatch(22);  // no name: not online, nothing removed
    Dispatch(100);
    Dispatch(92);
    EXPECT_EQ(ChatUsers.Count, 0);
}

// The server names users by position; the client must keep the same order through
// list, online, offline and account-switch commands.
TEST_F(DispatcherTest, OnlineListFollowsTheServersOrder) {
    // Removal fills the freed position with the last user instead of shifting the rest: a, b, c,
    // d, e without a becomes e, b, c, d, and without d then e, b, c. Shifting would make later
    // commands that name a position reach the wrong user.
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    Dispatch(20, OnlineUser(QStringLiteral("d")));
    Dispatch(20, OnlineUser(QStringLiteral("e")));
    EXPECT_EQ(OnlineNames(), QStringList({"a", "b", "c", "d", "e"}));
    WatchedChannel channel{4, 0, 2};

    Dispatch(22, OfflineUser(QStringLiteral("a")));  // e moves into position 0
    EXPECT_EQ(OnlineNames(), QStringList({"e", "b", "c", "d"}));
    // Members gives list positions, so they have to follow the move: after it, 0 stands for e and
    // 2 still for c.
    EXPECT_EQ(channel.Members(), std::vector<int>({0, 2}));
    // The lookup by name must follow the move too; an index kept from before would still say 4,
    // which is now past the end.
    EXPECT_EQ(ChatUsers.FindByName(QStringLiteral("e")), 0);

    Dispatch(22, OfflineUser(QStringLiteral("d")));  // the last one: nothing moves
    EXPECT_EQ(OnlineNames(), QStringList({"e", "b", "c"}));
    EXPECT_EQ(channel.Members(), std::vector<int>({0, 2}));

    // An unknown name must not remove or move anybody, but it does leave a line among the system
    // lines.
    Dispatch(22, OfflineUser(QStringLiteral("nobody")));
    EXPECT_EQ(ChatUsers.Count, 3);
    EXPECT_TRUE(testpeer::SystemLines().Texts(QStringLiteral(";sys")).contains(QStringLiteral("Module 17 (10) is activated")));

    // An account switch carries the old name, the new name, the female flag and four raw address
    // bytes. The user is changed in place at position 1, because removing and adding again would
    // alter the order. Bytes 0A 01 02 03 read as 10.1.2.3.
    QByteArray switched;
    AppendStringW8(switched, QStringLiteral("b"));
    AppendStringW8(switched, QStringLiteral("b2"));
    AppendByte(switched, 1);
    AppendStringA8(switched, QByteArray("\x0A\x01\x02\x03", 4));
    Dispatch(37, switched);
    EXPECT_EQ(OnlineNames(), QStringList({"e", "b2", "c"}));
    EXPECT_TRUE(ChatUsers.At(1)->Female);
    EXPECT_EQ(ChatUsers.At(1)->Address, QStringLiteral("10.1.2.3"));
    // The old name must no longer lead to the renamed user; -2 is the answer for a name that is
    // not found.
    EXPECT_EQ(ChatUsers.FindByName(QStringLiteral("b")), -2);

    // A full list replaces the present one and is not merged with it.
    Dispatch(17, UserList({QStringLiteral("z")}));
    EXPECT_EQ(OnlineNames(), QStringList({"z"}));
}

TEST_F(DispatcherTest, OnlineNoticeOfSevenBytesAddsNobody) {
    // Seven bytes are too short for an online notice. It must be refused as a whole, since reading
    // on with default values would add a user with a made-up record.
    Dispatch(20, QByteArray(7, '\x01'));
    EXPECT_EQ(ChatUsers.Count, 0);
    Dispatch(20, OnlineUser(QStringLiteral("ann"), 0x0042, 0));
    ASSERT_EQ(ChatUsers.Count, 1);
    const auto* ann = ChatUsers.At(0);
    EXPECT_EQ(ann->Restrictions, 0x0042);
    EXPECT_EQ(ann->UserFlags, 0x11);
    EXPECT_EQ(ann->ClientVersion, 595);
    EXPECT_EQ(ann->Address, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(ann->AppActive);
    // A newly arrived user has no known idle time, while the tick is already set to the current
    // time.
    EXPECT_EQ(ann->IdleSeconds, hvChatUsers::IdleUnknown);
    EXPECT_EQ(ann->IdleTick, now);
    EXPECT_TRUE(ann->StateText.isEmpty());
}

TEST_F(DispatcherTest, SingleFieldUpdatesReachOnlyOnlineUsers) {
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("me")}));
    QByteArray rights;
    AppendStringW8(rights, QStringLiteral("a"));
    AppendWord(rights, 0x1234);
    Dispatch(38, rights);
    EXPECT_EQ(ChatUsers.At(0)->Restrictions, 0x1234);

    QByteArray female;
    AppendStringW8(female, QStringLiteral("a"));
    // Any nonzero byte counts as true, so 7 must give the same result as 1.
    AppendByte(female, 7);
    Dispatch(48, female);
    EXPECT_TRUE(ChatUsers.At(0)->Female);

    QByteArray state;
    AppendStringW8(state, QStringLiteral("me"));
    AppendStringW8(state, QStringLiteral("busy"));
    AppendByte(state, 255);
    Dispatch(49, state);
    EXPECT_EQ(ChatUsers.At(1)->StateText, QStringLiteral("busy"));

    QByteArray address;
    AppendStringW8(address, QStringLiteral("a"));
    // The address travels as four raw bytes behind a length, not as text: C0 A8 00 02 becomes
    // 192.168.0.2.
    AppendStringA8(address, QByteArray("\xC0\xA8\x00\x02", 4));
    Dispatch(57, address);
    EXPECT_EQ(ChatUsers.At(0)->Address, QStringLiteral("192.168.0.2"));

    // One body serves all three codes because each starts with the user's name. As ghost is not
    // online, none of these updates may create an entry.
    QByteArray stranger;
    AppendStringW8(stranger, QStringLiteral("ghost"));
    AppendWord(stranger, 1);
    Dispatch(38, stranger);
    Dispatch(48, stranger);
    Dispatch(57, stranger);
    EXPECT_EQ(ChatUsers.Count, 2);
}

TEST_F(DispatcherTest, ActivityBatchChecksEveryPositionAgainstTheList) {
    sServerOptions.ActivityLevel = 2;
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("b")}));
    // Moves the clock on after the list has arrived, so the tick checked below can only match if
    // the batch itself stamped it.
    now += 1000;
    QByteArray batch;
    // An entry is a position, a flag byte and then the fields the flags call for. Here 0x07 is
    // followed by a 24-bit idle time and a program name, while the next entry's 0x00 is followed
    // by nothing. With two users online, 0 and 1 are the valid positions.
    AppendWord(batch, 1);
    AppendByte(batch, 0x07);
    AppendU24(batch, 300);
    AppendStringW8(batch, QStringLiteral("browser"));
    AppendWord(batch, 0);
    AppendByte(batch, 0x00);
    AppendWord(batch, 2);  // past the end of the list: the batch stops here
    AppendByte(batch, 0x01);
    AppendWord(batch, 0);
    AppendByte(batch, 0x01);
    Dispatch(100, batch);
    const auto* b = ChatUsers.At(1);
    EXPECT_EQ(b->IdleSeconds, 300);
    EXPECT_EQ(b->IdleTick, now);
    EXPECT_EQ(b->ActiveProgram, QStringLiteral("browser"));
    EXPECT_TRUE(b->AppActive);
    EXPECT_FALSE(ChatUsers.At(0)->AppActive);  // entry before the bad one applied, after it not
    EXPECT_TRUE(testpeer::SystemLines().Texts(QStringLiteral(";sys")).contains(QStringLiteral("Error in module 90 (6)")));

    // At level 4 the client ignores activity batches, even one with a valid position.
    sServerOptions.ActivityLevel = 4;
    QByteArray ignored;
    AppendWord(ignored, 0);
    AppendByte(ignored, 0x01);
    Dispatch(100, ignored);
    EXPECT_FALSE(ChatUsers.At(0)->AppActive);
}

TEST_F(DispatcherTest, FullListUsesShortRecordsAtActivityLevelFour) {
    sServerOptions.ActivityLevel = 4;
    // This shorter record has no idle time or program name. Read in the longer form, the fields
    // after the address would shift and the state text would not come out as st.
    QByteArray p;
    AppendWord(p, 1);
    AppendByte(p, 0);
    AppendWord(p, 595);
    AppendWord(p, 0);
    AppendStringW8(p, QStringLiteral("s"));
    AppendStringA8(p, QByteArray("\x01\x02\x03\x04", 4));
    AppendByte(p, 1);
    AppendStringW8(p, QStringLiteral("st"));
    Dispatch(17, p);
    ASSERT_EQ(ChatUsers.Count, 1);
    EXPECT_EQ(ChatUsers.At(0)->StateText, QStringLiteral("st"));
    // With no idle time in the record, the value has to be IdleUnknown and not 0, which would
    // claim that the user is active right now.
    EXPECT_EQ(ChatUsers.At(0)->IdleSeconds, hvChatUsers::IdleUnknown);
    EXPECT_TRUE(ChatUsers.At(0)->AppActive);
}

TEST_F(DispatcherTest, OwnUserAndUserRecords) {
    // Before any list arrives the own user has no position, and the result is -2 as for any name
    // not found.
    EXPECT_EQ(client->sessionPart().FindOwnUser(), -2);
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("me")}));
    EXPECT_EQ(client->sessionPart().FindOwnUser(), 1);
    EXPECT_TRUE(client->sessionPart().IsOwnName(QStringLiteral("me")));
    // Own names are compared with case, so Me is somebody else.
    EXPECT_FALSE(client->sessionPart().IsOwnName(QStringLiteral("Me")));

    // The record holds the name and address with 32-bit lengths, then an integer: 0 for a user in
    // the list, 2 for an unknown one, whose address is given as N/A.
    QByteArray expected;
    AppendStringW32(expected, QStringLiteral("a"));
    AppendStringW32(expected, QStringLiteral("10.0.0.1"));
    AppendInt(expected, 0);
    EXPECT_EQ(BuildUserRecord(0), expected);
    QByteArray unknown;
    AppendStringW32(unknown, QStringLiteral("gone"));
    AppendStringW32(unknown, QStringLiteral("N/A"));
    AppendInt(unknown, 2);
    EXPECT_EQ(BuildUnknownUserRecord(QStringLiteral("gone")), unknown);
    // Position 7 is past the two users, and the result is an empty record instead of a read
    // outside the list.
    EXPECT_TRUE(BuildUserRecord(7).isEmpty());
}

TEST_F(DispatcherTest, OwnStateTextTakesTheSavedStatesChoices) {
    Dispatch(17, UserList({QStringLiteral("me")}));
    const int statesBefore = Accounts.StatesCount;
    const int k = Accounts.AddState(QStringLiteral("meeting"), false, false, true);
    // The index is used on the States array in the clean-up below, so a negative result must end
    // the test here.
    ASSERT_GE(k, 0);
    // Both switches start opposite to what the saved state holds. Otherwise the checks would pass
    // even if the state's choices were never applied.
    Accounts.StateSounds = true;
    Accounts.StateMesImportance = true;
    QByteArray state;
    AppendStringW8(state, QStringLiteral("me"));
    AppendStringW8(state, QStringLiteral("meeting"));
    AppendByte(state, 255);
    // The frame names the own user, so the text also goes to Accounts and is looked up among the
    // saved states. A match brings that state's three choices with it.
    Dispatch(49, state);
    EXPECT_EQ(Accounts.StateText, QStringLiteral("meeting"));
    EXPECT_FALSE(Accounts.StateSounds);
    EXPECT_FALSE(Accounts.StateMesImportance);
    EXPECT_TRUE(Accounts.StateTrayPopupMessages);

    QByteArray other;
    AppendStringW8(other, QStringLiteral("me"));
    AppendStringW8(other, QStringLiteral("no such state"));
    AppendByte(other, 255);
    // A text that matches no saved state is still taken over, but the switches stay as the meeting
    // state left them.
    Dispatch(49, other);
    EXPECT_EQ(Accounts.StateText, QStringLiteral("no such state"));
    EXPECT_FALSE(Accounts.StateSounds);  // unchanged
    // Accounts is shared with other tests, so the added slot is cleared, the count put back and
    // the switches turned on again.
    Accounts.States[k] = hvAccounts::sStates{};
    Accounts.StatesCount = statesBefore;
    Accounts.StateText.clear();
    Accounts.StateSounds = Accounts.StateMesImportance = Accounts.StateTrayPopupMessages = true;
}

TEST_F(DispatcherTest, NameListsPreferRegisteredNamesAndFillOnlyEmptyBoxes) {
    QComboBox combo;
    client->contactsPart().FillUserNamesOnDropDown(&combo);
    EXPECT_EQ(combo.count(), 0);  // nobody online, no registered names

    // Without registered names the box falls back to the users online, sorted: zed comes first in
    // the list but amy is the first item.
    Dispatch(17, UserList({QStringLiteral("zed"), QStringLiteral("amy")}));
    client->contactsPart().FillUserNamesOnDropDown(&combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("amy"));

    client->contactsPart().FillUserNamesOnDropDown(&combo);  // already filled: nothing added
    EXPECT_EQ(combo.count(), 2);

    // Registered names now win over the two users online, giving three items. They are stored
    // unsorted, and filling the box sorts the stored list itself and sets its flag.
    client->contactsPart().RegisteredUserNames = {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    client->contactsPart().RegisteredUserNamesSorted = false;
    // A new box is needed, because one that already has items is left alone.
    QComboBox other;
    client->contactsPart().FillUserNamesOnDropDown(&other);
    ASSERT_EQ(other.count(), 3);
    EXPECT_EQ(other.itemText(0), QStringLiteral("a"));
    EXPECT_TRUE(client->contactsPart().RegisteredUserNamesSorted);
}

TEST_F(DispatcherTest, RegisteredNamesAreReplacedByTheListAndEditedOneByOne)
{
    // The names are joined into one block, each behind its length byte, and compressed as a whole.
    auto list = [](const QByteArray& names) { return CompressString(names); };
    auto w8 = [](const QString& n) { QByteArray b; AppendStringW8(b, n); return b; };
    // A single change is an operation byte and a name: 0 adds, 1 removes one entry, and other
    // values do nothing.
    auto change = [&](int op, const QString& n) { QByteArray b; AppendByte(b, op); return b + w8(n); };
    struct Case {
        const char* what;
        QByteArray body;
        QStringList expected;
    };
    // The cut-off name has length byte 5 but just two bytes after it. Behind a complete name it is
    // dropped, while on its own it still leaves one empty name. A list of 40001 names is cut to
    // 40000, and duplicates and server order are kept.
    const Case cases[] = {
        {"no body", QByteArray(), {}},
        {"one empty name", list(w8(QString())), {QString()}},
        {"names", list(w8("bob") + w8("amy") + w8("bob")), {"bob", "amy", "bob"}},
        {"a cut-off last name", list(w8("bob") + QByteArray("\x05\x61\x00", 3)), {"bob"}},
        {"a cut-off only name", list(QByteArray("\x05\x61\x00", 3)), {QString()}},
        {"one name past the limit", list(w8("x").repeated(40001)), QStringList(40000, "x")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starting with an old name and the sorted flag set makes every case, even the one without
        // a body, prove that the list is replaced and the flag cleared.
        client->contactsPart().RegisteredUserNames = {QStringLiteral("old")};
        client->contactsPart().RegisteredUserNamesSorted = true;
        Dispatch(45, k.body);
        ASSERT_EQ(client->contactsPart().RegisteredUserNames.size(), k.expected.size());
        EXPECT_EQ(client->contactsPart().RegisteredUserNames, k.expected);
        EXPECT_FALSE(client->contactsPart().RegisteredUserNamesSorted);
    }
    Dispatch(45, list(w8("bob") + w8("amy") + w8("bob")));
    // Reading sorts the list on demand and keeps duplicates, so both entries for bob remain.
    EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames(), QStringList({"amy", "bob", "bob"}));
    EXPECT_TRUE(client->contactsPart().RegisteredUserNamesSorted);
    // A removal takes one matching entry, not all of them: amy, bob, bob becomes amy, bob.
    Dispatch(35, change(1, "bob"));
    EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames(), QStringList({"amy", "bob"}));
    Dispatch(35, change(1, "Amy"));  // exact comparison
    Dispatch(35, change(2, "zed"));  // other operations change nothing
    EXPECT_TRUE(client->contactsPart().RegisteredUserNamesSorted);  // a removal keeps the order
    EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames(), QStringList({"amy", "bob"}));
    // The new name is not put in its sorted place, so the flag drops and the next read sorts
    // again.
    Dispatch(35, change(0, "carl"));
    EXPECT_FALSE(client->contactsPart().RegisteredUserNamesSorted);
    EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames(), QStringList({"amy", "bob", "carl"}));
}

TEST_F(DispatcherTest, RegisteredNameRemovalsTakeTheNamesThatStoodThenInAnyMix)
{
    // Removals are applied when the list is read; the result must be what applying each at once
    // leaves: a removal of an absent name does nothing even when the name is added later, and a
    // removal takes an entry that stood before it, not one added after.
    auto w8 = [](const QString& n) { QByteArray b; AppendStringW8(b, n); return b; };
    auto change = [&](int op, const QString& n) { QByteArray b; AppendByte(b, op); return b + w8(n); };
    struct Step {
        int op;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QStringList expected;
    };
    // Each case starts from bob and amy. In the second one the first removal takes amy, the next
    // finds none and lapses, and the later addition stays. Counting it as two removals still owed
    // would wrongly swallow the new amy. In the last one three removals take the original bob and
    // both added ones.
    const Case cases[] = {
        {"remove then add an absent name", {{1, "zed"}, {0, "zed"}}, {"amy", "bob", "zed"}},
        {"remove twice, one stood", {{1, "amy"}, {1, "amy"}, {0, "amy"}}, {"amy", "bob"}},
        {"add, remove, add", {{0, "cy"}, {1, "cy"}, {0, "cy"}}, {"amy", "bob", "cy"}},
        {"remove all, add back", {{1, "amy"}, {1, "bob"}, {0, "bob"}}, {"bob"}},
        {"add two, remove three", {{0, "bob"}, {0, "bob"}, {1, "bob"}, {1, "bob"}, {1, "bob"}}, {"amy"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Loads the same two names afresh, so no case builds on what the one before it left.
        Dispatch(45, CompressString(w8("bob") + w8("amy")));
        for (const Step& s : k.steps)
            Dispatch(35, change(s.op, QString::fromLatin1(s.name)));
        // The list is read once, after the last step, so all removals are still pending together.
        // A read between steps would apply them early and miss the mixing this test is about.
        EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames(), k.expected);
    }
}

TEST_F(DispatcherTest, RegisteredNameAdditionsStopAtTheLimitAndRemovalsMakeRoom)
{
    auto w8 = [](const QString& n) { QByteArray b; AppendStringW8(b, n); return b; };
    auto change = [&](int op, const QString& n) { QByteArray b; AppendByte(b, op); return b + w8(n); };
    const int max = ContactsPart::RegisteredUserNamesMax;
    // Leaves room for exactly one more name, so last fills the list to the limit and over is
    // refused.
    Dispatch(45, CompressString(w8("x").repeated(max - 1)));
    Dispatch(35, change(0, "last"));
    Dispatch(35, change(0, "over"));   // one past the limit
    EXPECT_EQ(client->contactsPart().ReadRegisteredUserNames().size(), max);
    EXPECT_FALSE(client->contactsPart().ReadRegisteredUserNames().contains("over"));
    // A server that adds and removes for ever: the list stays within the limit whatever it holds
    // of removed entries, and its content is right at every read.
    qsizetype largest = 0;
    // The first max - 1 rounds each turn one x into a y, leaving max - 1 times y plus last. Round
    // max - 1 finds no x to remove and a full list, so it changes nothing. From round max on, each
    // round removes one y and adds one back.
    for (int i = 0; i < 3 * max; ++i) {
        const char* name = i < max ? "x" : "y";
        Dispatch(35, change(1, name));
        Dispatch(35, change(0, "y"));
        // Takes the size of the stored list, which may still hold removed entries, and not of the
        // list a read would return.
        largest = std::max(largest, client->contactsPart().RegisteredUserNames.size());
        // Reads at two points only: when the last x has gone and at the very end. Reading applies
        // the pending removals, so doing it in each round would hide growth of the stored list.
        if (i == max - 2 || i == 3 * max - 1) {
            const QStringList names = client->contactsPart().ReadRegisteredUserNames();
            EXPECT_EQ(names.size(), max);
            EXPECT_EQ(names.count("x"), 0);
            EXPECT_EQ(names.count("y"), max - 1);
            EXPECT_TRUE(names.contains("last"));
        }
    }
    // Removed entries may wait in the stored list, but never so many that it exceeds twice the
    // limit, however long the server keeps exchanging names.
    EXPECT_LE(largest, 2 * max);
}

}  // namespace
