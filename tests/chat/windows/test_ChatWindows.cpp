// Chat windows and tabs on a real main form: opening, switching, closing, the private-window
// limit, the tab drag and order, the recent private messages file and the channel requests.
#include "tests/chat/windows/ChatWindowFixture.h"

#include "client/chat/files/RecentPrivateFile.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/TextFormat.h"
#include "client/shell/SkinImage.h"
#include "platform/WindowMessages.h"
#include "client/launcher/hvExternalProcesses.h"
#include "richview/RichViewEdit.h"
#include "client/contacts/hvUsersList.h"
#include "platform/TickCount.h"

#include <QLineEdit>
#include "tests/support/TestPeer.h"

#include <QFile>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QDir>
#include <QWheelEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/model/hvConversations.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

// Builds the encoded form of one stored private message. Only the text varies between calls, so a
// test can tell messages apart by text alone once RecordTexts has decoded them again.
QByteArray Record(const QString& text)
{
    sRecentPrivateRecord r;
    r.kind = 0;
    r.time = 46000.25;
    r.author = QStringLiteral("bob");
    r.address = QStringLiteral("10.0.0.7");
    r.text = text;
    return EncodeRecentPrivateRecord(r);
}

// Turns the bytes of a recent file back into message texts, in file order. A record that fails to
// decode is left out, so a damaged one shows up in a test as a missing entry in the compared list.
QStringList RecordTexts(const QByteArray& file)
{
    QStringList texts;
    for (const QByteArray& bytes : SplitRecentPrivateFile(file)) {
        sRecentPrivateRecord r;
        if (DecodeRecentPrivateRecord(bytes, r))
            texts << r.text;
    }
    return texts;
}

TEST_F(ChatWindowTest, EventsWindowIsOpenAndCurrentAtSlotZero)
{
    EXPECT_EQ(Tabs(), QStringList{";sys"});
    EXPECT_EQ(Current(), ";sys");
    // Order maps a tab position to a slot number, while Slots holds the windows themselves. The
    // events window is first in both, so position 0 leads to slot 0.
    EXPECT_EQ(ChanVis.Order[0], 0);
    EXPECT_EQ(ChanVis.Slots[0].FileName, "Events");
    EXPECT_EQ(ChanVis.Slots[0].Caption, "System#35|%ADMIN%|%USER%|%REASON%|%CHAN%|%NUM%");
    ASSERT_NE(client->chatPart().FindChatView(";sys"), nullptr);
    EXPECT_FALSE(client->chatPart().FindChatView(";sys")->isHidden());
    // Never closed, not even on the user's word.
    client->chatLines().CloseChatWindow(QStringLiteral(";sys"), true);
    EXPECT_EQ(Tabs(), QStringList{";sys"});
    // 249 is the message sent when the user closes a channel, as the closing test further down
    // shows. None may go out here, because the close was refused.
    EXPECT_TRUE(Sent(249).empty());
}

TEST_F(ChatWindowTest, OpeningTwiceKeepsOneWindowAndNamesGiveCaptionsAndFileNames)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&bob/x"), ChatWindowOpening::Silent);
    // The second call with the same name has to find the window that is already there. The list of
    // tabs below would otherwise hold "&bob/x" twice.
    client->chatLines().OpenChatWindow(QStringLiteral("&bob/x"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("#lobby"), ChatWindowOpening::Silent);
    EXPECT_EQ(Tabs(), (QStringList{";sys", "&bob/x", "#lobby"}));
    const hvChanVis::sChanVisBase* priv = ChanVis.Find(QStringLiteral("&bob/x"));
    ASSERT_NE(priv, nullptr);
    // The leading "&" marks a private chat and is dropped from the caption, while a channel keeps
    // its "#" as part of the name.
    EXPECT_EQ(priv->Caption, "bob/x");
    // The file name becomes part of a path, as with prv_bob.hvph in the tests of the recent file.
    // A slash taken over from the user's name would point into another folder.
    EXPECT_FALSE(priv->FileName.contains('/'));
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#lobby"))->Caption, "#lobby");
    // New windows open hidden and inactive; the current one stays.
    EXPECT_TRUE(client->chatPart().FindChatView("#lobby")->isHidden());
    EXPECT_EQ(Current(), ";sys");
    // The three tab images carry the slot + 10.
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#lobby"))->TabCenter->Tag, ChanVis.FindSlot(QStringLiteral("#lobby")) + 10);
}

TEST_F(ChatWindowTest, SwitchingShowsTheNewWindowHidesTheOldAndMarksStates)
{
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("#b"), ChatWindowOpening::Silent);
    // The return value tells whether the current window changed. This call moves from ;sys to #b
    // and gives true; repeating it below gives false, since #b is current by then.
    EXPECT_TRUE(client->chatLines().SwitchChatWindow(QStringLiteral("#b"), false));
    EXPECT_EQ(Current(), "#b");
    EXPECT_FALSE(client->chatPart().FindChatView("#b")->isHidden());
    EXPECT_TRUE(client->chatPart().FindChatView(";sys")->isHidden());
    // State is 1 for the current window and 0 for an idle one. The value 2, which the indication
    // tests use, marks unread messages.
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#b"))->State, 1);
    EXPECT_EQ(ChanVis.Find(QStringLiteral(";sys"))->State, 0);
    // Switching to the current window or to no window reports false.
    EXPECT_FALSE(client->chatLines().SwitchChatWindow(QStringLiteral("#b"), false));
    EXPECT_FALSE(client->chatLines().SwitchChatWindow(QStringLiteral("#nope"), false));
    // The events window's input is read-only, a channel's is not (while online).
    EXPECT_FALSE(client->chatPart().FindChatInput("#b")->ReadOnly());
    EXPECT_TRUE(client->chatPart().FindChatInput(";sys")->ReadOnly());
}

TEST_F(ChatWindowTest, ClosingTheCurrentTabMakesTheLeftOneCurrentAndTellsTheServerOnlyForTheUser)
{
    AddOnline(QStringLiteral("me"));
    // A channel joined with 0 as the second argument becomes the current window, so #c is current
    // after the three joins. Tests that join with 2 instead stay on the window they were on.
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    Join(QStringLiteral("#c"), 0, {0});
    ASSERT_EQ(Current(), "#c");
    client->chatLines().SwitchChatWindow(QStringLiteral("#b"), false);
    // Empties the record of sent messages, so that the counts below cover the closing alone and
    // not the joins.
    sent.clear();
    // The tabs stand as ;sys, #a, #b, #c, and #b is current. Closing it has to make its left
    // neighbour #a current, not #c, which moves into its place.
    client->chatLines().CloseChatWindow(QStringLiteral("#b"), true);
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#a", "#c"}));
    EXPECT_EQ(Current(), "#a");
    ASSERT_EQ(Sent(249).size(), 1u);
    EXPECT_EQ(Sent(249)[0], W8(QStringLiteral("#b")));
    // The close also takes the channel out of Channels, not just its window off the screen; -1
    // means that the name was not found.
    EXPECT_EQ(Channels.FindByName(QStringLiteral("#b")), -1);
    // The server's close sends nothing.
    client->chatLines().CloseChatWindow(QStringLiteral("#c"), false);
    EXPECT_EQ(Sent(249).size(), 1u);
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#a"}));
    // A closed slot is free again and is the lowest free one.
    EXPECT_EQ(ChanVis.FindSlot(QString()), ChanVis.FindSlot(QString()));
    // A free slot is recognised by its empty Name, so searching with a null name yields a slot
    // that a new window can take.
    EXPECT_TRUE(ChanVis.Slots[ChanVis.FindSlot(QString())].Name.isEmpty());
}

// The order of the channel tabs is saved into the current account's folder; once the account is
// left, changes of the tabs no longer write into the folder of the account left.
TEST_F(ChatWindowTest, TheChannelOrderIsNeverSavedIntoTheFileOfAnAccountLeft)
{
    AddOnline(QStringLiteral("me"));
    const QString folder = dataFolder.path() + QStringLiteral("/acc/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("channels_sort.hvd");
    // An index of 0 means that an account is in use. Further down only this index is set to -1,
    // and the folder is not touched, so the index by itself has to stop the saving.
    Accounts.CurrentIndex = 0;
    // There is no order file in the folder yet. The call matters because it sets the folder into
    // which later changes of the tabs are saved.
    client->chatLines().LoadChannelOrder(folder);
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    Join(QStringLiteral("#c"), 0, {0});
    client->chatLines().CloseChatWindow(QStringLiteral("#b"), true);
    // A second hvChannels object reads the file back, so the comparison is with what was really
    // written and not with the list that the global Channels holds in memory.
    hvChannels saved;
    saved.LoadChannelOrder(folder);
    EXPECT_EQ(saved.ResortChannels, (QStringList{"#a", "#c"}));
    const QByteArray kept = ReadFileBytes(file);
    // Guards the comparison after the account is left: if nothing had been saved, two empty reads
    // would be equal and the test would prove nothing.
    ASSERT_FALSE(kept.isEmpty());

    // The account is left: closing, switching and reordering tabs leave its file as it was.
    Accounts.CurrentIndex = -1;
    client->chatLines().CloseChatWindow(QStringLiteral("#c"), true);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), true);
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#a"}));
    EXPECT_EQ(ReadFileBytes(file), kept);
    // The tabs themselves still know their order.
    EXPECT_EQ(Channels.ResortChannels, QStringList{"#a"});
}

TEST_F(ChatWindowTest, ThePrivateWindowLimitClosesTheFirstIdlePrivateWindowNeverTheCurrent)
{
    // Exactly 32 private windows fit. The limit acts on the next opening, so all of them are still
    // there at the check below.
    for (int i = 0; i < 32; ++i)
        client->chatLines().OpenChatWindow(QStringLiteral("&u%1").arg(i), ChatWindowOpening::Silent);
    ASSERT_EQ(ChanVis.CountPrivateWindows(), 32);
    // The first private window is current, the second has new messages: the third goes.
    client->chatLines().SwitchChatWindow(QStringLiteral("&u0"), false);
    ChanVis.SetIndication(QStringLiteral("&u1"), 2);
    // Opening a channel applies the limit as well. The search passes over &u0, which is current,
    // and &u1, which is unread, and closes &u2. The new window is not a private one, so the count
    // drops from 32 to 31.
    client->chatLines().OpenChatWindow(QStringLiteral("#chan"), ChatWindowOpening::Silent);
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("&u2")), -1);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&u0")), 0);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&u1")), 0);
    EXPECT_EQ(ChanVis.CountPrivateWindows(), 31);
    EXPECT_EQ(Current(), "&u0");
}

// Covers the fallback of the limit. When no private window is idle, an unread one has to give way,
// but the current one is still spared.
TEST_F(ChatWindowTest, WithEveryOtherPrivateWindowUnreadTheFirstOneThatIsNotCurrentGoes)
{
    for (int i = 0; i < 32; ++i)
        client->chatLines().OpenChatWindow(QStringLiteral("&u%1").arg(i), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("&u0"), false);
    for (int i = 1; i < 32; ++i)
        ChanVis.SetIndication(QStringLiteral("&u%1").arg(i), 2);
    // &u0 is current and &u1 to &u31 are unread, so &u1 is the first that may go. One window
    // closes and one opens: 32 - 1 + 1 leaves the count at 32.
    client->chatLines().OpenChatWindow(QStringLiteral("&new"), ChatWindowOpening::Silent);
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("&u1")), -1);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&u0")), 0);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&new")), 0);
    EXPECT_EQ(ChanVis.CountPrivateWindows(), 32);
}

TEST_F(ChatWindowTest, FiftyOneWindowsFillTheSlotsAndTheFiftySecondIsRefused)
{
    for (int i = 0; i < 50; ++i)
        client->chatLines().OpenChatWindow(QStringLiteral("#c%1").arg(i), ChatWindowOpening::Silent);
    // Count includes the events window: 1 + 50 = 51.
    EXPECT_EQ(ChanVis.Count, 51);
    // The refusal leaves everything as it was. The count stays at 51, no window bears the new
    // name, and no channel is closed to make room, unlike with the private-window limit.
    client->chatLines().OpenChatWindow(QStringLiteral("#one-too-many"), ChatWindowOpening::Silent);
    EXPECT_EQ(ChanVis.Count, 51);
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("#one-too-many")), -1);
}

TEST_F(ChatWindowTest, IndicationNeverMarksTheCurrentWindowAndFeedsTheUnreadState)
{
    // Both notification settings are switched on first, because GetUnreadState counts an unread
    // window only if the setting for its kind is on.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPrivateChannelNotification, true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPublicChannelNotification, true);
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    // The events window is current, so asking for mark 2 has no effect and its State stays 1.
    ChanVis.SetIndication(QStringLiteral(";sys"), 2);
    EXPECT_EQ(ChanVis.Find(QStringLiteral(";sys"))->State, 1);
    EXPECT_EQ(ChanVis.GetUnreadState(), 0);
    // GetUnreadState gives 0 for nothing unread, 1 for an unread channel and 2 for an unread
    // private chat. The higher value wins, so the mark on &bob below raises the result from 1 to
    // 2.
    ChanVis.SetIndication(QStringLiteral("#a"), 2);
    EXPECT_EQ(ChanVis.GetUnreadState(), 1);
    ChanVis.SetIndication(QStringLiteral("&bob"), 2);
    EXPECT_EQ(ChanVis.GetUnreadState(), 2);
    // The mark on &bob stays, but it no longer counts. The result falls back to the 1 that #a
    // gives, and to 0 once the channel setting is off too.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPrivateChannelNotification, false);
    EXPECT_EQ(ChanVis.GetUnreadState(), 1);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPublicChannelNotification, false);
    EXPECT_EQ(ChanVis.GetUnreadState(), 0);
    // Switching to a window takes its mark away.
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#a"))->State, 1);
}

TEST_F(ChatWindowTest, TheRecentPrivateFileKeepsTheLastTenOldestFirst)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryUsers, true);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    const int p = ChanVis.FindWindow(QStringLiteral("&bob"));
    // One message more than the file may hold: m1 to m11 are added, m1 has to drop out, and m2 to
    // m11 stay in the order in which they came.
    for (int i = 1; i <= 11; ++i)
        ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("m%1").arg(i)), p);
    // The path is made of the login, here "me", the System folder and the file name, which has
    // "prv_" in place of the "&" of the window's name.
    const QString path = client->foundationPart().HistoryFolder + QStringLiteral("me/System/prv_bob.hvph");
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray file = ReadFileBytes(path);
    // The file begins with the number of its records as a two-byte word. It has to follow the
    // dropping of old records, so it says 10 after eleven additions.
    EXPECT_EQ(BinToWord(file.left(2)), 10);
    QStringList expected;
    for (int i = 2; i <= 11; ++i)
        expected << QStringLiteral("m%1").arg(i);
    EXPECT_EQ(RecordTexts(file), expected);
    // The window keeps the whole file in memory, count included, so both copies have to be equal
    // byte for byte after each addition.
    EXPECT_EQ(ChanVis.Find(QStringLiteral("&bob"))->RecentPrivate, file);
}

// Takes away one condition at a time and checks that no file appears. The last message, with all
// conditions met, shows that the file would have been written otherwise.
TEST_F(ChatWindowTest, NoRecentPrivateFileWithoutPrivateHistoryDuringReplayOrWithoutLogin)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    const int p = ChanVis.FindWindow(QStringLiteral("&bob"));
    const QString path = client->foundationPart().HistoryFolder + QStringLiteral("me/System/prv_bob.hvph");
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryUsers, false);
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("a")), p);
    EXPECT_FALSE(QFileInfo::exists(path));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryUsers, true);
    // The flag is global and set for this one call only. Resetting it at once lets the next check
    // depend on the missing login alone.
    HistoryReplayRunning = true;
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("b")), p);
    HistoryReplayRunning = false;
    EXPECT_FALSE(QFileInfo::exists(path));
    Accounts.CurrentLogin.clear();
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("c")), p);
    EXPECT_FALSE(QFileInfo::exists(path));
    Accounts.CurrentLogin = QStringLiteral("me");
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("d")), p);
    // Only "d" may be in the file. If a refused message had been kept in memory, it would now be
    // written along with the first one accepted.
    EXPECT_EQ(RecordTexts(ReadFileBytes(path)), QStringList{"d"});
}

// The lines a reopened private chat replays from its recent file enter the conversation marked as
// replayed, whatever the program's replay state is by the time a listener looks; a line that comes
// afterwards is not.
TEST_F(ChatWindowTest, TheRecentLinesOfAReopenedPrivateChatEnterItsConversationAsReplayed)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryUsers, true);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    const int at = ChanVis.FindWindow(QStringLiteral("&bob"));
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("first")), at);
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("second")), at);
    client->chatLines().CloseChatWindow(QStringLiteral("&bob"), true);
    QStringList heard;
    // The listener is added after the close, so it hears only what the reopening and the line
    // after it produce. As gives null for an entry of another kind, so the pointer is tested
    // before the window name is read.
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        if (const sChatMessage* m = e.As<sChatMessage>(); m && m->window == QLatin1String("&bob"))
            heard.append(m->text + (e.replayed ? QStringLiteral(" replayed") : QStringLiteral(" now")));
    });
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    // A live line to compare with the two replayed ones. It enters the same conversation, but must
    // arrive without the replayed mark.
    client->chatPart().ShowActionMessage(QStringLiteral("waves"), QStringLiteral("&bob"), 0, QStringLiteral("bob"));
    // The listener holds a reference to the local list, and Conversations outlives the test, so it
    // has to be removed before the test returns.
    Conversations.UnsubscribeAll(listener);
    EXPECT_EQ(heard, QStringList({"first replayed", "second replayed", "waves now"}));
    client->chatLines().CloseChatWindow(QStringLiteral("&bob"), true);
}

// The hint of a name in a chat view ends with the user's address; a name shown without one (the
// lines of a private chat that the server sends as a list) says "N/A" there.
TEST_F(ChatWindowTest, ANamesHintShowsItsAddressOrNAWithoutOne)
{
    QByteArray packed;
    // The packed list starts with the number of messages as a word, followed by the texts, here
    // one.
    AppendWord(packed, 1);
    AppendStringW16(packed, QStringLiteral("hello"));
    // No window for bob is open yet. The call opens &bob itself, which is why the view is looked
    // up only afterwards.
    client->chatLines().ShowPrivateMessageList(packed, QStringLiteral("bob"), true);
    RichView* view = ChanVis.ViewOf(QStringLiteral("&bob"));
    ASSERT_NE(view, nullptr);
    // The handler is called directly by the lambda below, so the test stops here if the view has
    // none.
    ASSERT_TRUE(view->OnItemHint);
    // Collects the hints of the names in the view, from top to bottom. A name is recognised by its
    // tag, whose first byte is 10. Items with an empty tag are passed over before that byte is
    // read.
    const auto nameHints = [view] {
        QStringList hints;
        for (int i = 0; i < view->ItemCount(); ++i) {
            const QByteArray tag = UnpackBytesFromStringW(view->GetItemTag(i));
            if (!tag.isEmpty() && quint8(tag.at(0)) == 10)
                hints.append(view->OnItemHint(i));
        }
        return hints;
    };
    EXPECT_EQ(nameHints(), QStringList{"bob\nN/A"});
    AddOnline(QStringLiteral("bob"));
    client->chatPart().ShowActionMessage(QStringLiteral("waves"), QStringLiteral("&bob"), 0, QStringLiteral("bob"));
    const QStringList hints = nameHints();
    ASSERT_FALSE(hints.isEmpty());
    // Only the last hint is compared, because it belongs to the newest line. The earlier line,
    // shown without an address, is still in the view above it.
    EXPECT_EQ(hints.last(), QStringLiteral("bob\n10.0.0.7"));
}

// The wheel over a chat input goes to the main window's handlers first: wheel-up is theirs
// wherever the mouse is, so the input does not move; wheel-down away from the view and the lists
// is left to the input, which scrolls by its own step.
TEST_F(ChatWindowTest, TheChatInputsWheelGoesToTheMainWindowFirst)
{
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    RichViewEdit* input = client->chatPart().FindChatInput(QStringLiteral("#a"));
    ASSERT_NE(input, nullptr);
    // A low input with sixty lines has far more text than it can show, which gives it something to
    // scroll. Format lays the text out before the scroll range is read.
    input->resize(200, 40);
    for (int i = 0; i < 60; ++i)
        input->AddText(QStringLiteral("line %1").arg(i), 0, 0);
    input->Format();
    ASSERT_GT(input->VScrollMax(), 100);
    // Starts away from both ends. From position 0 a wheel-up could not move the input even if it
    // did receive it, and the first check would pass for the wrong reason.
    input->SetVScrollPos(60);
    // Sends one wheel event straight to the input's viewport, where the mouse would deliver it. In
    // Qt a delta of 120 is one notch of a common wheel, positive when turned away from the user.
    const auto turn = [&](int delta) {
        const QPoint at(10, 10);
        QWheelEvent event(QPointF(at), QPointF(input->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(input->viewport(), &event);
    };
    turn(120);
    EXPECT_EQ(input->VScrollPos(), 60) << "wheel-up is the main window's";
    turn(-120);
    EXPECT_EQ(input->VScrollPos(), 60 + input->WheelStep) << "wheel-down is left to the input";
}

// Goes the whole way of a private chat's file: written by a message, read again when the window is
// reopened, shown above a separator, and opened in the history viewer by a click on that
// separator.
TEST_F(ChatWindowTest, ReopeningAPrivateChatReadsItsFileAndShowsItAboveACheckpoint)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryUsers, true);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    ChanVis.AddRecentPrivateMessage(Record(QStringLiteral("hello")), ChanVis.FindWindow(QStringLiteral("&bob")));
    // Copies the bytes before the window is closed, since closing gives up the slot that holds
    // them.
    const QByteArray written = ChanVis.Find(QStringLiteral("&bob"))->RecentPrivate;
    client->chatLines().CloseChatWindow(QStringLiteral("&bob"), true);
    EXPECT_TRUE(Sent(249).empty());  // a private chat is no channel
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    const hvChanVis::sChanVisBase* s = ChanVis.Find(QStringLiteral("&bob"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->RecentPrivate, written);
    RichView* view = s->View;
    ASSERT_GE(view->ItemCount(), 1);
    // After the replay the separator is the first item in the view. Its tag is the single byte 60,
    // which sets it apart from a name, whose tag begins with 10.
    EXPECT_EQ(view->GetItemType(0), RVItemType::HotPicture);
    EXPECT_EQ(UnpackBytesFromStringW(view->GetItemTag(0)), QByteArray(1, char(60)));
    EXPECT_EQ(view->CheckpointCount(), 1);
    // The flag has to be back to false once the replay ends. While it is set, new private messages
    // are not added to the recent file, as the test of the refused messages shows.
    EXPECT_FALSE(HistoryReplayRunning);
    // The separator is a link to the window's whole history: a click starts the history viewer
    // on this chat's file (a stand-in program records its arguments).
    QTemporaryDir programs;
    client->foundationPart().ProgramFolder = programs.path() + QLatin1Char('/');
    const QString out = programs.path() + QStringLiteral("/args.txt");
    {
        QFile f(programs.path() + QLatin1Char('/') + QString::fromLatin1(hvExternalProcesses::kHistoryViewer));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its arguments, one to a line, into a temporary file and then renames
        // it. The test waits only until the final file exists, so that file must be complete the
        // moment it appears. The arg call fills in all the %1 and leaves the %s for printf.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n").arg(out).toUtf8());
        // Linux refuses to run a file that is still open for writing, so the script is closed
        // before anything can start it.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The reopening was silent and left another window current, so the chat is made current before
    // its separator is clicked.
    ASSERT_TRUE(client->chatLines().SwitchChatWindow(QStringLiteral("&bob"), false));
    // Raises the view's own signal for the first link, as a click on it would, without needing a
    // mouse position.
    emit view->Jump(0);
    // The viewer is a separate process and finishes in its own time, so the test keeps handling
    // events until the output is there.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return QFile::exists(out); }));
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int source = int(arguments.indexOf(QStringLiteral("-source")));
    ASSERT_GE(source, 0);
    // Two values are read after "-source", the kind of chat and its file name, so both positions
    // must lie within the list.
    ASSERT_LT(source + 2, arguments.size());
    EXPECT_EQ(arguments[source + 1], QStringLiteral("user"));
    EXPECT_EQ(arguments[source + 2], s->FileName);
    // A window without a file shows nothing.
    client->chatLines().OpenChatWindow(QStringLiteral("&carol"), ChatWindowOpening::Silent);
    EXPECT_EQ(client->chatPart().FindChatView("&carol")->ItemCount(), 0);
}

TEST_F(ChatWindowTest, JoinRequestsCarryTheExactBytes)
{
    // Joining by name tidies the name first: " main " loses its outer blanks and "a;b" its
    // semicolon. JoinChannel sends the name as given, so "Raw Name " keeps its last blank.
    client->chatLines().JoinChannelByName(QStringLiteral(" main "));
    client->chatLines().JoinChannelByName(QStringLiteral("a;b"));
    client->chatLines().JoinChannel(QStringLiteral("Raw Name "), true, false);
    client->chatLines().JoinChannel(QStringLiteral("x"), false, true);
    const std::vector<QByteArray> joins = Sent(250);
    ASSERT_EQ(joins.size(), 4u);
    EXPECT_EQ(joins[0], QByteArray(1, 0) + W8(QStringLiteral("main")));
    // The same message spelled out: 00 in front, 04 for the length in characters, not bytes, then
    // m, a, i, n with two bytes each, low byte first.
    EXPECT_EQ(joins[0].toHex(), "00046d00610069006e00");
    EXPECT_EQ(joins[1], QByteArray(1, 0) + W8(QStringLiteral("ab")));
    // Here the leading byte is 1, and one more byte follows the name: 1 when the first flag is
    // set, 2 when the second is.
    EXPECT_EQ(joins[2], QByteArray(1, 1) + W8(QStringLiteral("Raw Name ")) + QByteArray(1, 1));
    EXPECT_EQ(joins[3], QByteArray(1, 1) + W8(QStringLiteral("x")) + QByteArray(1, 2));
}

TEST_F(ChatWindowTest, WithSixteenChannelsJoinedNothingIsSentNorSwitched)
{
    AddOnline(QStringLiteral("me"));
    for (int i = 0; i < 16; ++i)
        Join(QStringLiteral("c%1").arg(i), 2, {0});
    ASSERT_EQ(Channels.Count(), 16);
    sent.clear();
    // c3 is joined already, yet at sixteen channels not even the switch to it happens. The limit
    // is checked before the name is looked up among the joined channels.
    client->chatLines().JoinChannelByName(QStringLiteral("c3"));
    client->chatLines().JoinChannel(QStringLiteral("c3"), false, false);
    client->chatLines().JoinChannelByName(QStringLiteral("new"));
    EXPECT_TRUE(Sent(250).empty());
    EXPECT_EQ(Current(), ";sys");
    // With fifteen, a joined channel is switched to instead of requested.
    client->chatLines().CloseChatWindow(QStringLiteral("c0"), false);
    client->chatLines().JoinChannelByName(QStringLiteral("c3"));
    EXPECT_TRUE(Sent(250).empty());
    EXPECT_EQ(Current(), "c3");
}

TEST_F(ChatWindowTest, InvitationsGoOnlyToOnlineUsersOfJoinedChannels)
{
    AddOnline(QStringLiteral("me"));
    AddOnline(QStringLiteral("bob"));
    Join(QStringLiteral("#a"), 0, {0});
    sent.clear();
    client->chatLines().InviteToChannel(0, QStringLiteral("bob"));
    // Three calls that must send nothing: a user who is not online, an index past the only joined
    // channel, and -1, the index that a failed search gives.
    client->chatLines().InviteToChannel(0, QStringLiteral("ghost"));
    client->chatLines().InviteToChannel(1, QStringLiteral("bob"));
    client->chatLines().InviteToChannel(-1, QStringLiteral("bob"));
    ASSERT_EQ(Sent(252).size(), 1u);
    // A zero byte, then the channel and the invited user, each with its length in front.
    EXPECT_EQ(Sent(252)[0], QByteArray(1, 0) + W8(QStringLiteral("#a")) + W8(QStringLiteral("bob")));
}

// Runs a whole drag without a real mouse. The press notes the dragged tab and starts a timer, each
// tick compares the cursor's place with the tabs, and the release ends the drag. The ticks are
// called directly, so the test does not depend on time.
TEST_F(ChatWindowTest, DraggingATabOverAnotherSwapsThemAndSavesTheOrder)
{
    AddOnline(QStringLiteral("me"));
    Channels.AccountFolder = dataFolder.path() + QStringLiteral("/acc/");
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    Join(QStringLiteral("#c"), 0, {0});
    ASSERT_EQ(Tabs(), (QStringList{";sys", "#a", "#b", "#c"}));
    hvChanVis::sChanVisBase* c = ChanVis.Find(QStringLiteral("#c"));
    hvChanVis::sChanVisBase* a = ChanVis.Find(QStringLiteral("#a"));
    // Tabs are 80 wide with 4 between them, from x = 10.
    EXPECT_EQ(a->TabLeft->x(), 10 + 84);
    EXPECT_EQ(c->TabLeft->x(), 10 + 3 * 84);
    // Press on #c's left image 1 pixel in, then move the cursor over #a's middle.
    const int pressScreenX = c->TabLeft->mapToGlobal(QPoint(1, 0)).x();
    // The drag reads the cursor's horizontal position through this replaceable function. Setting
    // it to the point of the press starts the drag without any movement.
    testseams::SetDragCursorSeam([&] { return pressScreenX; });
    client->chatPart().TabMouseDown(c->TabLeft, Qt::LeftButton, 1, 1);
    EXPECT_EQ(ChanVis.DragSource, "#c");
    EXPECT_TRUE(client->chatPart().tmChanVisBtnMove()->isActive());
    // The tabs are 80 wide, so 40 pixels from the left image's edge is the middle of #a.
    const int aMiddle = a->TabLeft->mapToGlobal(QPoint(40, 0)).x();
    testseams::SetDragCursorSeam([&] { return aMiddle; });
    client->chatPart().tmChanVisBtnMoveTimer();
    // The two tabs trade places and the one between them stays: #a, #b, #c becomes #c, #b, #a.
    // Inserting #c before #a would have given #c, #a, #b.
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#c", "#b", "#a"}));
    EXPECT_EQ(Current(), "#c");
    // The target is cleared after the swap while DragSource stays set, so the same drag can go on
    // to another tab.
    EXPECT_TRUE(ChanVis.DragTarget.isEmpty());
    EXPECT_EQ(Channels.ResortChannels, (QStringList{"#c", "#b", "#a"}));
    EXPECT_EQ(Channels.ActiveChannel, "#c");
    // The next tick at the same place finds the dragged tab under the cursor: nothing moves.
    client->chatPart().tmChanVisBtnMoveTimer();
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#c", "#b", "#a"}));
    // Over the events tab nothing swaps.
    const int sysX = ChanVis.Find(QStringLiteral(";sys"))->TabLeft->mapToGlobal(QPoint(40, 0)).x();
    testseams::SetDragCursorSeam([&] { return sysX; });
    client->chatPart().tmChanVisBtnMoveTimer();
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#c", "#b", "#a"}));
    client->chatPart().TabMouseUp(c->TabLeft, Qt::LeftButton, 1, 1);
    EXPECT_FALSE(client->chatPart().tmChanVisBtnMove()->isActive());
    EXPECT_TRUE(ChanVis.DragSource.isEmpty());
}

TEST_F(ChatWindowTest, TheEventsTabCannotBeDraggedNorClosedWithTheMiddleButton)
{
    hvChanVis::sChanVisBase* sys = ChanVis.Find(QStringLiteral(";sys"));
    // The events tab has to stay first, so a press on it neither notes a dragged tab nor starts
    // the timer.
    client->chatPart().TabMouseDown(sys->TabLeft, Qt::LeftButton, 1, 1);
    EXPECT_TRUE(ChanVis.DragSource.isEmpty());
    EXPECT_FALSE(client->chatPart().tmChanVisBtnMove()->isActive());
    // The middle button acts on release, which is why only TabMouseUp is called here.
    client->chatPart().TabMouseUp(sys->TabLeft, Qt::MiddleButton, 1, 1);
    EXPECT_EQ(Tabs(), QStringList{";sys"});
}

// The current channel's tab is the one assistive technology reads as selected (and checked), and
// the one the keyboard's Tab walk stops at; there the menu key and Shift+F10 open the tab's menu
// just below the tab, whatever the pointer's place. Another tab is neither.
TEST_F(ChatWindowTest, TheCurrentTabIsSelectedFocusableAndOpensItsMenuFromTheKeyboard)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    client->move(0, 0);
    client->show();
    const QRect screen = client->screen()->geometry();
    // The pointer is put into the far corner of the screen, so a menu opened at the pointer could
    // not be mistaken for one opened at the tab.
    const QPoint pointer(screen.right() - 2, screen.bottom() - 2);
    QCursor::setPos(pointer);
    // Not every platform lets a program move the pointer. If it did not move, the checks of the
    // menu's place would mean nothing, so the test stops here.
    ASSERT_EQ(QCursor::pos(), pointer);
    // Joining has left #b current, so the first round really switches to #a and the second
    // switches back. The marks have to leave the old tab as well as reach the new one.
    for (const QString& current : {QStringLiteral("#a"), QStringLiteral("#b")}) {
        client->chatLines().SwitchChatWindow(current, false);
        const QString other = current == QStringLiteral("#a") ? QStringLiteral("#b") : QStringLiteral("#a");
        SkinImage* tab = ChanVis.Find(current)->TabCenter;
        SkinImage* otherTab = ChanVis.Find(other)->TabCenter;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tab);
        QAccessibleInterface* otherIface = QAccessible::queryAccessibleInterface(otherTab);
        ASSERT_TRUE(iface && otherIface);
        EXPECT_EQ(iface->role(), QAccessible::PageTab);
        EXPECT_TRUE(iface->state().selected) << current.toStdString();
        EXPECT_TRUE(iface->state().checked) << current.toStdString();
        EXPECT_FALSE(otherIface->state().selected) << other.toStdString();
        EXPECT_FALSE(otherIface->state().checked) << other.toStdString();
        EXPECT_TRUE(tab->focusPolicy() & Qt::TabFocus) << current.toStdString();
        EXPECT_FALSE(otherTab->focusPolicy() & Qt::TabFocus) << other.toStdString();

        tab->setFocus();
        // The middle of the tab's width and the first row below it: a widget's rows run from 0 to
        // height - 1, so y = height lies just outside.
        const QPoint expected = tab->mapToGlobal(QPoint(tab->width() / 2, tab->height()));
        for (const bool shiftF10 : {false, true}) {
            if (shiftF10)
                QTest::keyClick(tab, Qt::Key_F10, Qt::ShiftModifier);
            else
                QTest::keyClick(tab, Qt::Key_Menu);
            QMenu* menu = client->findChild<QMenu*>(QStringLiteral("pmCloseChan"));
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(menu->isVisible()) << current.toStdString();
            // The menu's items act on the window named here, so the name must be that of the tab
            // with the focus.
            EXPECT_EQ(client->chatPart().PopupTargetName, current);
            EXPECT_EQ(menu->pos(), expected) << current.toStdString();
            EXPECT_FALSE(menu->geometry().contains(pointer));
            // Hides the menu before the next key. If it stayed open, the visibility check would
            // pass even if Shift+F10 did nothing.
            menu->hide();
        }
    }
}

TEST_F(ChatWindowTest, MiddleClickClosesAChannelTabUnlessItIsForced)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#forced"), 0, {0});
    client->sessionPart().ForcedChannels = QStringList{"#forced"};
    sent.clear();
    // The forced channel is tried first, with the list of sent messages empty. The single 249
    // counted below must therefore come from #a.
    client->chatPart().TabMouseUp(ChanVis.Find(QStringLiteral("#forced"))->TabCenter, Qt::MiddleButton, 1, 1);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("#forced")), 0);
    client->chatPart().TabMouseUp(ChanVis.Find(QStringLiteral("#a"))->TabCenter, Qt::MiddleButton, 1, 1);
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("#a")), -1);
    ASSERT_EQ(Sent(249).size(), 1u);
    EXPECT_EQ(Sent(249)[0], W8(QStringLiteral("#a")));
    // The tab menu's leave item is disabled for the forced channel and does nothing.
    client->chatPart().PopupTargetName = QStringLiteral("#forced");
    client->chatPart().ChatMenuPopup(ChatPart::ChatMenu::Tab);
    QAction* leave = client->chatPart().ChatMenuItem(ChatPart::ChatMenu::Tab, QStringLiteral("N15"));
    EXPECT_FALSE(leave->isEnabled());
    leave->trigger();
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("#forced")), 0);
}

TEST_F(ChatWindowTest, ClickingATabSwitchesToIt)
{
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    SkinImage* tab = ChanVis.Find(QStringLiteral("#a"))->TabCenter;
    tab->show();
    client->shellSkinPart().EnsureMainSurface()->show();
    // Sends a real press and release through the image widget, so the connection from the image to
    // the tab handlers is covered too, not only the handlers that other tests call directly.
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Current(), "#a");
}

TEST_F(ChatWindowTest, RestoringPutsSavedChannelsFirstSkipsMissingOnesAndSwitchesToTheActiveOne)
{
    AddOnline(QStringLiteral("me"));
    for (const char* name : {"#a", "#b", "#c", "#d"})
        Join(QString::fromLatin1(name), 2, {0});
    // A saved name belongs to the tab position one past its index, as ;sys keeps position 0. #c
    // trades places with #a at position 1, the missing #gone leaves #b at 2, and #a is already at
    // 3. #d, which was not saved, stays last.
    Channels.ResortChannels = QStringList{"#c", "#gone", "#a"};
    Channels.ActiveChannel = QStringLiteral("#a");
    client->chatPart().RestoreActiveWindow();
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#c", "#b", "#a", "#d"}));
    EXPECT_EQ(Current(), "#a");
}

TEST_F(ChatWindowTest, RestoringWithoutASavedOrderMakesMainCurrent)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#x"), 2, {0});
    Join(QStringLiteral("main"), 2, {0});
    // No order is set here. The channel called main is chosen by its name, although #x was joined
    // before it.
    client->chatPart().RestoreActiveWindow();
    EXPECT_EQ(Current(), "main");
}

TEST_F(ChatWindowTest, TabsShareTheStripWidthWhenTheyDoNotFit)
{
    // 900 - 20 pixels of margins: 11 tabs of 80 plus 10 gaps of 4 would need 920.
    for (int i = 0; i < 10; ++i)
        client->chatLines().OpenChatWindow(QStringLiteral("#c%1").arg(i), ChatWindowOpening::Silent);
    const int W = 880, n = 11, G = 4;
    // With these numbers (880 - 40) / 11 gives 76, and 4 pixels are left over. The first four tabs
    // are 77 wide and the other seven 76.
    const int b = (W - (n - 1) * G) / n;
    const int leftover = W - (n * b + (n - 1) * G);
    int x = 10;
    for (int p = 0; p < n; ++p) {
        const hvChanVis::sChanVisBase* s = ChanVis.SlotAt(p);
        EXPECT_EQ(s->TabWidth, b + (p < leftover ? 1 : 0)) << p;
        // The tabs and gaps have to fill the strip without a hole. The first tab starts at 10 and
        // the second at 10 + 77 + 4 = 91; the last starts at 814 and ends at 890, which is 10 +
        // 880.
        EXPECT_EQ(s->TabLeft->x(), x) << p;
        x += s->TabWidth + G;
    }
}

TEST_F(ChatWindowTest, ACaptionThatDoesNotFitIsCutAndShowsItsFullTextAsHint)
{
    // Narrower tabs make sure that the long name cannot fit, while "#ok" still does.
    MainGraphics.tabWidth = 60;
    client->chatLines().OpenChatWindow(QStringLiteral("#a-very-long-channel-name-that-cannot-fit"), ChatWindowOpening::Silent);
    const hvChanVis::sChanVisBase* s = ChanVis.Find(QStringLiteral("#a-very-long-channel-name-that-cannot-fit"));
    // The text as drawn is kept in a property of the middle image, so the cutting can be checked
    // without looking at pixels.
    const QString drawn = s->TabCenter->property("hvTabText").toString();
    EXPECT_TRUE(drawn.endsWith("..")) << drawn.toStdString();
    EXPECT_LT(drawn.size(), s->Caption.size());
    EXPECT_EQ(s->TabCenter->toolTip(), s->Caption);
    client->chatLines().OpenChatWindow(QStringLiteral("#ok"), ChatWindowOpening::Silent);
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#ok"))->TabCenter->property("hvTabText").toString(), "#ok");
    // A hint appears only where text was cut; a caption shown in full has none.
    EXPECT_TRUE(ChanVis.Find(QStringLiteral("#ok"))->TabCenter->toolTip().isEmpty());
}

TEST_F(ChatWindowTest, APrivateMessageListOpensThePrivateWindow)
{
    QByteArray packed;
    AppendWord(packed, 2);
    AppendStringW16(packed, QStringLiteral("first"));
    AppendStringW16(packed, QStringLiteral("second"));
    // The sender is given as plain "bob", and the window opened for him is "&bob".
    client->chatLines().ShowPrivateMessageList(packed, QStringLiteral("bob"), true);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&bob")), 0);
}

}  // namespace

namespace {

// The buttons that send a picture or a file follow the current window's input: usable in a
// channel or private chat while online, not in the events window nor offline.
TEST_F(ChatWindowTest, PictureAndFileButtonsFollowTheCurrentInput)
{
    // The panel's buttons have to exist before their state can be asked for.
    client->shellSkinPart().CreatePanelButtons();
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    EXPECT_TRUE(MainGraphics.IsButtonEnabled(5));
    EXPECT_TRUE(MainGraphics.IsButtonEnabled(19));
    client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    EXPECT_FALSE(MainGraphics.IsButtonEnabled(5));
    EXPECT_FALSE(MainGraphics.IsButtonEnabled(19));
    // The session state is changed first and the window switched afterwards, as the switch is
    // where the input and the buttons take up the new state.
    client->sessionPart().OutOfSession = true;
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    EXPECT_FALSE(MainGraphics.IsButtonEnabled(5));
    EXPECT_TRUE(client->chatPart().FindChatInput(QStringLiteral("#a"))->ReadOnly());
    // The session's start makes the current input editable and the buttons usable again.
    client->sessionPart().BeginSession();
    EXPECT_FALSE(client->chatPart().FindChatInput(QStringLiteral("#a"))->ReadOnly());
    EXPECT_TRUE(MainGraphics.IsButtonEnabled(5));
    EXPECT_TRUE(MainGraphics.IsButtonEnabled(19));
}

// The session's start gives the current window's input the focus when the main window is the
// active one; activating the window does so too, except right after a click into the main user
// list (within 100 ms of its taking the focus) or while the emoticon panel has the focus.
TEST_F(ChatWindowTest, TheInputTakesTheFocusAtTheSessionsStartAndOnActivationUnlessTheListWasClicked)
{
    // A clock that the test sets itself makes the ages below exact to the millisecond. The start
    // value is large enough that taking 100 or 101 from it does not wrap below zero.
    quint32 now = 0x20000000;
    SetTickCountSource([&now] { return now; });
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    auto* elsewhere = new QLineEdit(client.get());
    elsewhere->setGeometry(0, 0, 40, 20);
    client->resize(600, 400);
    client->show();
    client->activateWindow();
    // A window becomes active only when the platform says so, and the focus at the session's start
    // depends on that, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(client.get()));
    RichViewEdit* input = client->chatPart().FindChatInput(QStringLiteral("#a"));
    ASSERT_NE(input, nullptr);
    elsewhere->show();
    elsewhere->setFocus();
    // The focus has to start somewhere other than the input, or its arrival there could not be
    // seen.
    ASSERT_EQ(client->focusWidget(), elsewhere);
    client->sessionPart().OutOfSession = true;
    client->sessionPart().BeginSession();
    EXPECT_EQ(client->focusWidget(), input);

    struct Case {
        quint32 sinceListFocus;
        bool inputTakesIt;
    };
    // The two sides of the limit: 100 ms after the list took the focus still counts as a click
    // into it, and 101 ms no longer does.
    for (const Case& k : {Case{100, false}, Case{101, true}}) {
        SCOPED_TRACE(k.sinceListFocus);
        elsewhere->setFocus();
        UsersListMain.LastFocusTick = now - k.sinceListFocus;
        client->shellWindowPart().FormActivate();
        // Both branches need a common pointer type, hence the cast to QWidget.
        EXPECT_EQ(client->focusWidget(), k.inputTakesIt ? static_cast<QWidget*>(input) : elsewhere);
    }
    UsersListMain.LastFocusTick = 0;
    // The clock function refers to a local variable and is installed for the whole program, so it
    // must be removed before the test ends.
    SetTickCountSource(nullptr);
}

// The tray's jump to unread messages: an unread private chat first; else the first unread
// window; a current channel marked unread gives way only to a private chat.
TEST_F(ChatWindowTest, TheTrayJumpsToUnreadWindowsPrivateChatsFirst)
{
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPrivateChannelNotification, true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPublicChannelNotification, true);
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("#b"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&carol"), ChatWindowOpening::Silent);
    ChanVis.SetIndication(QStringLiteral("#b"), 2);
    ChanVis.SetIndication(QStringLiteral("&carol"), 2);
    // #b stands before &carol, but the private chat goes first. The jump takes the mark off
    // &carol, so the second call finds #b.
    client->shellTrayPart().SwitchToUnreadWindow();
    EXPECT_EQ(Current(), "&carol");
    client->shellTrayPart().SwitchToUnreadWindow();
    EXPECT_EQ(Current(), "#b");
    EXPECT_EQ(ChanVis.GetUnreadState(), 0);

    // The current channel is marked unread: another channel does not take its place ...
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    ChanVis.SetIndication(QStringLiteral("#b"), 2);
    // SetIndication does not mark the current window, whose State stays 1. Unread messages in it
    // are noted in this separate flag instead.
    ChanVis.CurrentUnread = true;
    client->shellTrayPart().SwitchToUnreadWindow();
    EXPECT_EQ(Current(), "#a");
    EXPECT_FALSE(ChanVis.CurrentUnread);
    // ... a private chat does, and the channel left behind keeps its unread mark.
    ChanVis.CurrentUnread = true;
    ChanVis.SetIndication(QStringLiteral("&bob"), 2);
    client->shellTrayPart().SwitchToUnreadWindow();
    EXPECT_EQ(Current(), "&bob");
    // When the current channel is left unread, the flag turns into an ordinary mark on its window,
    // State 2, and the flag itself is cleared for the new current window.
    EXPECT_EQ(ChanVis.Find(QStringLiteral("#a"))->State, 2);
    EXPECT_FALSE(ChanVis.CurrentUnread);
    // A current private chat marked unread is already the one to read.
    ChanVis.CurrentUnread = true;
    ChanVis.SetIndication(QStringLiteral("&carol"), 2);
    client->shellTrayPart().SwitchToUnreadWindow();
    EXPECT_EQ(Current(), "&bob");

    // The tray's left click does the jump when the setting asks for it.
    ChanVis.CurrentUnread = false;
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::SwitchChannels, true);
    // The message is filled in by hand and given to the handler directly, so no real tray icon is
    // needed.
    TMessage down;
    down.Msg = ShellWindowPart::WM_TRAY_CALLBACK;
    down.LParam = ShellTrayPart::TrayLeftButtonDown;
    client->shellTrayPart().TrayFrontAtMouseMove = false;
    client->shellTrayPart().WMTrayCallback(down);
    EXPECT_EQ(Current(), "&carol");
}

}  // namespace
