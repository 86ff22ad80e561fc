// The server's channel commands as the chat windows show them: own joins (12), topic, options,
// closing and renaming (30), administrator notices (52), refusals (60), invitations (51) and the
// stored-message replay (91).
#include "tests/chat/windows/ChatWindowFixture.h"
#include "tests/support/SystemLinesHeard.h"
#include "tests/support/TestPeer.h"

#include "client/contacts/ContactStores.h"
#include "client/foundation/wire/TZlib.h"
#include "client/chat/ChatPart.h"
#include "client/chat/ChatViewItems.h"
#include "client/parts/ChatLines.h"
#include "client/parts/LanguageTexts.h"

namespace {

// Reads the recorded system lines of a window, not the items of its view; text put straight into a
// view with AddText does not appear here.
QStringList Lines(TfChatClient& c, const QString& window) { return testpeer::SystemLines().Texts(window); }

TEST_F(ChatWindowTest, JoinModesDecideCurrentWindowAndGreetingOrRejoinLine)
{
    // "me" is the login SetUp enters and becomes position 0, so the member list {0} in the joins
    // below means the user himself.
    AddOnline(QStringLiteral("me"));
    // Modes 2 and 4 open the window behind the current one, so ";sys" stays in front. Modes 0 and
    // 9 bring the new window forward.
    Join(QStringLiteral("#auto"), 2, {0});
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("#auto")), 0);
    EXPECT_EQ(Current(), ";sys");
    Join(QStringLiteral("#invited"), 4, {0});
    EXPECT_EQ(Current(), ";sys");
    Join(QStringLiteral("#plain"), 0, {0});
    EXPECT_EQ(Current(), "#plain");
    Join(QStringLiteral("#mode9"), 9, {0});
    EXPECT_EQ(Current(), "#mode9");
    // A fresh window: a checkpoint, then (no greeting) the no-greeting line; no rejoin line.
    RichView* view = client->chatPart().FindChatView("#plain");
    EXPECT_EQ(view->CheckpointCount(), 1);
    EXPECT_TRUE(Lines(*client, "#plain").isEmpty());
    // A window that shows text when the channel is joined again gets the rejoin line.
    view->AddText(QStringLiteral("old text"), 0, 0);
    // Mode 2 again, but now the view holds text, and that is what brings the rejoin line. The join
    // also adds a second checkpoint to the one from the first join.
    Join(QStringLiteral("#plain"), 2, {0});
    ASSERT_EQ(Lines(*client, "#plain").size(), 1);
    EXPECT_TRUE(Lines(*client, "#plain")[0].startsWith("MainWindow#35"));
    EXPECT_EQ(testpeer::SystemLines().Lines("#plain")[0].style, "system");
    EXPECT_EQ(view->CheckpointCount(), 2);
}

TEST_F(ChatWindowTest, TheLastAutomaticJoinClosesEmptyChannelsSilentlyAndRestoresTheActiveOne)
{
    AddOnline(QStringLiteral("me"));
    // The saved order is deliberately the reverse of the order in which the two channels are
    // joined below, so the tab check can tell which of them was followed.
    Channels.ResortChannels = QStringList{"#keep2", "#keep1"};
    Channels.ActiveChannel = QStringLiteral("#keep1");
    // An empty member list makes these the channels to be closed. They stay until the join in mode
    // 3, which marks the end of the automatic joins and starts the tidying.
    Join(QStringLiteral("#empty1"), 2, {});
    Join(QStringLiteral("#empty2"), 2, {});
    Join(QStringLiteral("#keep1"), 2, {0});
    Join(QStringLiteral("#keep2"), 3, {0});
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#keep2", "#keep1"}));
    EXPECT_EQ(Channels.Count(), 2);
    // 249 is the command for leaving a channel; the empty ones have to go without it.
    EXPECT_TRUE(Sent(249).empty());
    // None of the automatic joins brings its window forward, so "#keep1" can be current only
    // because ActiveChannel named it.
    EXPECT_EQ(Current(), "#keep1");
}

TEST_F(ChatWindowTest, ASeventeenthChannelGetsAWindowButNoCheckpoint)
{
    AddOnline(QStringLiteral("me"));
    // Fills the channel list with #c0 to #c15, in mode 2 so that none of them becomes current.
    for (int i = 0; i < 16; ++i)
        Join(QStringLiteral("#c%1").arg(i), 2, {0});
    // The list takes no more than sixteen, so "#c16" is not found in it. Its window opens all the
    // same and, the mode being 0, comes to the front, but there is no channel behind it to give it
    // a checkpoint.
    Join(QStringLiteral("#c16"), 0, {0});
    EXPECT_EQ(Channels.FindByName(QStringLiteral("#c16")), -1);
    ASSERT_NE(client->chatPart().FindChatView("#c16"), nullptr);
    EXPECT_EQ(client->chatPart().FindChatView("#c16")->CheckpointCount(), 0);
    EXPECT_EQ(Current(), "#c16");
}

// Builds the payload of code 30 in its topic form. The first byte selects the form: 0 topic, 1
// options, 2 closing, 3 renaming.
QByteArray Topic(const QString& setter, const QString& channel, const QString& topic, bool replay = false)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, setter);
    AppendStringW8(p, channel);
    AppendStringW8(p, topic);
    AppendStringW8(p, QStringLiteral("topic author"));
    AppendDouble(p, 45100.0);
    // The time of sending follows only in a replay; a live packet ends with the topic's own time.
    if (replay)
        AppendDouble(p, 45200.75);
    return p;
}

TEST_F(ChatWindowTest, ATopicFromAnOnlineUserIsStoredButIgnoredFromAnOfflineOneOrDuringAReplay)
{
    AddOnline(QStringLiteral("me"));
    AddOnline(QStringLiteral("bob"));
    Join(QStringLiteral("#a"), 0, {0, 1});
    Dispatch(30, Topic(QStringLiteral("bob"), QStringLiteral("#a"), QStringLiteral("new topic")));
    // "#a" is the only channel joined, so it is at index 0, and the reference shows each later
    // change or lack of one.
    const hvChannels::sChans& ch = *Channels.Items[0];
    EXPECT_EQ(ch.Topic, "new topic");
    EXPECT_EQ(ch.TopicAuthor, "topic author");
    EXPECT_DOUBLE_EQ(ch.TopicTime, 45100.0);
    // "ghost" was not announced with AddOnline, so his topic is dropped and bob's remains.
    Dispatch(30, Topic(QStringLiteral("ghost"), QStringLiteral("#a"), QStringLiteral("from ghost")));
    EXPECT_EQ(ch.Topic, "new topic");
    // Set directly instead of through a code 91 packet, which would also clear the view.
    HistoryReplayRunning = true;
    Dispatch(30, Topic(QStringLiteral("ghost"), QStringLiteral("#a"), QStringLiteral("replayed"), true));
    EXPECT_EQ(ch.Topic, "new topic");
    // The topic is ignored but its time of sending is still read: the 45200.75 at the end of the
    // packet becomes the replay time.
    EXPECT_DOUBLE_EQ(client->chatPart().ReplayedMessageTime, 45200.75);
    // Options, closing and renaming are ignored during a replay.
    QByteArray close;
    AppendByte(close, 2);
    AppendStringW8(close, QStringLiteral("#a"));
    // Outside a replay this same packet closes the window, so the window still being there shows
    // that the flag held it off.
    Dispatch(30, close);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("#a")), 0);
    HistoryReplayRunning = false;
}

TEST_F(ChatWindowTest, OptionsChangeFlagsPictureLevelAndGreetingInEitherForm)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    struct Case {
        const char* what;
        QByteArray field;
        QString greeting;
    };
    // The field's first byte tells the form: 0 is followed by the plain text, 1 by the compressed
    // text.
    QByteArray plain(1, 0);
    plain += StringWToBin(QStringLiteral("hi [b]all[/b]"));
    QByteArray packed(1, 1);
    packed += CompressString(StringWToBin(QStringLiteral("zipped")));
    // The order of the cases counts: the lone zero byte comes after "zipped", so the empty
    // greeting expected there shows that the old one was overwritten. The last case has no form
    // byte at all and must be taken as no greeting.
    const Case cases[] = {
        {"plain", plain, QStringLiteral("hi [b]all[/b]")},
        {"compressed", packed, QStringLiteral("zipped")},
        {"one zero byte", QByteArray(1, 0), QString()},
        {"empty field", QByteArray(), QString()},
    };
    for (const Case& k : cases) {
        QByteArray p;
        AppendByte(p, 1);
        AppendStringW8(p, QStringLiteral("#a"));
        // Flags and picture level come before the greeting in the packet, so they must be right
        // whatever form the greeting has.
        AppendByte(p, 0x04);
        AppendByte(p, 3);
        AppendStringA16(p, k.field);
        Dispatch(30, p);
        const hvChannels::sChans& ch = *Channels.Items[0];
        EXPECT_EQ(ch.Greeting, k.greeting) << k.what;
        EXPECT_EQ(ch.Flags, 0x04) << k.what;
        EXPECT_EQ(ch.PictureLevel, 3) << k.what;
    }
}

TEST_F(ChatWindowTest, AChannelClosedByTheServerLeavesALineInTheEventsWindowAndSendsNothing)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    // Drops what was recorded up to the join, so the check for 249 below sees only what the
    // closing sends.
    sent.clear();
    QByteArray p;
    AppendByte(p, 2);
    AppendStringW8(p, QStringLiteral("#a"));
    Dispatch(30, p);
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("#a")), -1);
    EXPECT_EQ(Channels.FindByName(QStringLiteral("#a")), -1);
    EXPECT_TRUE(Sent(249).empty());
    ASSERT_EQ(Lines(*client, ";sys").size(), 1);
    // Only the channel is filled in; the other placeholders stay as the language file has them.
    EXPECT_EQ(Lines(*client, ";sys")[0], "MainWindow#95|%ADMIN%|%USER%|%REASON%|#a|%NUM%");
    // The join in mode 0 had made "#a" current, so closing it has to hand the front back to the
    // events window.
    EXPECT_EQ(Current(), ";sys");
}

TEST_F(ChatWindowTest, ARenameMovesWindowChannelSettingsAndOrderToTheNewName)
{
    AddOnline(QStringLiteral("me"));
    // Both paths point into the test's own folder before the rename, so settings written on the
    // way do not land elsewhere.
    Channels.AccountFolder = dataFolder.path() + QStringLiteral("/acc/");
    Channels.SettingsFile = dataFolder.path() + QStringLiteral("/ChannelSettings.ini");
    sIndividualSettings settings;
    // An entry under the old name, so the test can see the rename reach the settings as well as
    // the window and the channel.
    settings.Channel = QStringLiteral("#old");
    settings.Sounds = 2;
    Channels.IndividualSettings.push_back(settings);
    Join(QStringLiteral("#old"), 0, {0});
    QByteArray p;
    AppendByte(p, 3);
    AppendStringW8(p, QStringLiteral("admin"));
    AppendStringW8(p, QStringLiteral("#old"));
    AppendStringW8(p, QStringLiteral("#new"));
    Dispatch(30, p);
    EXPECT_EQ(Tabs(), (QStringList{";sys", "#new"}));
    const hvChanVis::sChanVisBase* s = ChanVis.Find(QStringLiteral("#new"));
    EXPECT_EQ(s->Caption, "#new");
    EXPECT_EQ(Channels.FindByName(QStringLiteral("#new")), 0);
    EXPECT_EQ(Channels.IndividualSettings[0].Channel, "#new");
    // SetUp left this list empty; after the rename it must hold the new name alone, with no "#old"
    // beside it.
    EXPECT_EQ(Channels.ResortChannels, QStringList{"#new"});
    ASSERT_EQ(Lines(*client, "#new").size(), 1);
    EXPECT_EQ(Lines(*client, "#new")[0], "MainWindow#96|admin|%USER%|%REASON%|#new|%NUM%");
    // A rename of a channel that is not joined writes its line for the new name, whose window is
    // not open: like any line for a window that is not open, it goes nowhere.
    QByteArray q;
    AppendByte(q, 3);
    AppendStringW8(q, QStringLiteral("admin"));
    AppendStringW8(q, QStringLiteral("#elsewhere"));
    AppendStringW8(q, QStringLiteral("#renamed"));
    Dispatch(30, q);
    EXPECT_TRUE(Lines(*client, "#renamed").isEmpty());
}

// Payload of code 52: channel, user, administrator, reason. The administrator is always "boss"
// here; an empty channel means every joined channel, and an empty user or reason changes the text
// chosen.
QByteArray Notice(const QString& channel, const QString& user, const QString& reason)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, channel);
    AppendStringW8(p, user);
    AppendStringW8(p, QStringLiteral("boss"));
    AppendStringW8(p, reason);
    return p;
}

TEST_F(ChatWindowTest, AdministratorNoticesPickTheirTextAndGoToOneOrEveryChannel)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    Join(QStringLiteral("#b"), 0, {0});
    struct Case {
        QString user, reason, expected;
    };
    // Which of user and reason are present decides the text: both give 92, the user alone 91, the
    // reason alone 94, neither 93. A missing one leaves its placeholder unfilled, as %REASON% in
    // text 91.
    const Case cases[] = {
        {"bob", "spam", "MainWindow#92|boss|bob|spam|%CHAN%|%NUM%"},
        {"bob", "", "MainWindow#91|boss|bob|%REASON%|%CHAN%|%NUM%"},
        {"", "spam", "MainWindow#94|boss|%USER%|spam|%CHAN%|%NUM%"},
        {"", "", "MainWindow#93|boss|%USER%|%REASON%|%CHAN%|%NUM%"},
    };
    for (const Case& k : cases) {
        // Cleared in every round, so exactly one line is expected and lines of the earlier cases
        // cannot be mistaken for it.
        testpeer::SystemLines().Clear();
        Dispatch(52, Notice(QStringLiteral("#b"), k.user, k.reason));
        EXPECT_EQ(Lines(*client, "#b"), QStringList{k.expected});
        EXPECT_TRUE(Lines(*client, "#a").isEmpty());
    }
    testpeer::SystemLines().Clear();
    // With the channel name empty, "#a" and "#b" must each get one line.
    Dispatch(52, Notice(QString(), QStringLiteral("bob"), QString()));
    EXPECT_EQ(Lines(*client, "#a").size(), 1);
    EXPECT_EQ(Lines(*client, "#b").size(), 1);
    EXPECT_EQ(testpeer::SystemLines().Lines("#a")[0].style, "system");
    // A name holding markup is put in as data: the line carries its characters, each "[" kept
    // from starting a tag by an invisible joiner.
    testpeer::SystemLines().Clear();
    Dispatch(52, Notice(QStringLiteral("#a"), QStringLiteral("[url=x]y[/url]"), QString()));
    // U+2060 is the invisible joiner. With it removed the name reads as it was sent; with it in
    // place, the next check finds no "[url=x]" that could be read as a tag.
    EXPECT_TRUE(Lines(*client, "#a")[0].remove(QChar(0x2060)).contains("[url=x]y[/url]"));
    EXPECT_FALSE(Lines(*client, "#a")[0].contains("[url=x]"));
}

TEST_F(ChatWindowTest, WithNoChannelJoinedANoticeForAllShowsNowhere)
{
    // The events window is open, yet it gets no line either: a notice for all goes to joined
    // channels only.
    Dispatch(52, Notice(QString(), QStringLiteral("bob"), QStringLiteral("r")));
    EXPECT_TRUE(testpeer::SystemLines().All().isEmpty());
}

TEST_F(ChatWindowTest, TheStoredReplayClearsShowsTheGreetingAndEndsWithACheckpointAndASeparator)
{
    AddOnline(QStringLiteral("me"));
    Join(QStringLiteral("#a"), 0, {0});
    RichView* view = client->chatPart().FindChatView("#a");
    view->AddText(QStringLiteral("before"), 0, 0);
    // Code 91 brackets the replay: first byte 0 begins it and 1 ends it, each followed by the
    // channel name.
    QByteArray begin;
    AppendByte(begin, 0);
    AppendStringW8(begin, QStringLiteral("#a"));
    Dispatch(91, begin);
    EXPECT_TRUE(HistoryReplayRunning);
    // The old lines are gone; the channel has no greeting, so its one line says so.
    ASSERT_EQ(view->ItemCount(), 1);
    EXPECT_EQ(view->GetItemText(0), client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 36));
    // The checkpoint made by the join went with the old lines.
    EXPECT_EQ(view->CheckpointCount(), 0);
    QByteArray end;
    AppendByte(end, 1);
    AppendStringW8(end, QStringLiteral("#a"));
    Dispatch(91, end);
    EXPECT_FALSE(HistoryReplayRunning);
    EXPECT_EQ(view->CheckpointCount(), 1);
    ASSERT_GE(view->ItemCount(), 1);
    EXPECT_EQ(view->GetItemType(view->ItemCount() - 1), RVItemType::Break);
    // The one checkpoint sits on the separator itself, the last item, so whatever arrives later
    // comes after both.
    EXPECT_EQ(view->GetLastCheckpoint(), view->ItemCount() - 1);
}

// A replayed channel message of `author` with markup, an emoticon and its send time.
QByteArray ReplayedLine(int number, const QString& author)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, author);
    AppendStringW8(p, QStringLiteral("#a"));
    AppendWord(p, number);
    AppendStringA16(p, CompressString(StringWToBin(QStringLiteral("line %1 [b]bold[/b] :-) and more").arg(number))));
    AppendDouble(p, 45200.5 + number / 86400.0);
    return p;
}

// What a view holds: every item's type, text and tag, and its checkpoints.
QStringList ViewItems(const RichView& view)
{
    // Turns a view into comparable text, so two replays can be held against each other item by
    // item.
    QStringList out;
    for (int i = 0; i < view.ItemCount(); ++i) {
        // A message tag carries the time the line arrived: its number is compared.
        int number = 0;
        double arrived = 0;
        QString tag = view.GetItemTag(i);
        // The two replays run at different moments, so their raw tags would differ through the
        // arrival time alone. Message tags are cut down to their number; other tags are compared
        // as they are.
        if (ChatViewItems::ReadMessageTag(tag, number, arrived))
            tag = QStringLiteral("message %1").arg(number);
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(int(view.GetItemType(i)))
                   .arg(view.GetItemText(i), tag)
                   .arg(view.IsParaStart(i) ? 1 : 0);
    }
    // The checkpoint position is part of the comparison because trimming old items moves the
    // indexes, and a slip there would not show in the items themselves.
    out << QStringLiteral("checkpoint %1 of %2").arg(view.GetLastCheckpoint()).arg(view.CheckpointCount());
    return out;
}

// A replay longer than the view keeps, all in one turn of the event loop: the lines after the
// turn's first are laid out when painted, and the view (trimmed to its limit as it goes) ends
// exactly as it does when every line comes in a turn of its own.
TEST_F(ChatWindowTest, AReplayInOneTurnEndsAsOneLineAtATime)
{
    AddOnline(QStringLiteral("me"));
    AddOnline(QStringLiteral("ann"));
    Join(QStringLiteral("#a"), 0, {0, 1});
    RichView* view = client->chatPart().FindChatView("#a");
    ASSERT_NE(view, nullptr);
    view->resize(400, 300);
    // The view has to be visible, since the delayed layout is done when it is painted.
    view->show();
    QByteArray begin, end;
    AppendByte(begin, 0);
    AppendStringW8(begin, QStringLiteral("#a"));
    AppendByte(end, 1);
    AppendStringW8(end, QStringLiteral("#a"));
    // A message breaks into several items because of its markup and emoticon, so a sixth of the
    // limit in messages is enough to fill the view.
    const int lines = client->chatPart().GetViewLineLimit() / 6;
    auto replay = [&](bool oneAtATime) {
        // Starts each replay in a fresh turn, so nothing left from the previous one counts as its
        // first line.
        QCoreApplication::processEvents();
        Dispatch(91, begin);
        for (int n = 0; n < lines; ++n) {
            // Authors online and gone alike.
            Dispatch(13, ReplayedLine(n, n % 3 ? QStringLiteral("ann") : QStringLiteral("gone")));
            if (oneAtATime)
                QCoreApplication::processEvents();
            else if (n == 1)
                EXPECT_TRUE(view->DeferTailLayout);
        }
        Dispatch(91, end);
        // Gives the view its chance to paint, which does the delayed layout and clears the flag;
        // checked before this, the burst could still have it set.
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->DeferTailLayout);
        EXPECT_LE(view->ItemCount(), client->chatPart().GetViewLineLimit());
        return ViewItems(*view);
    };
    // Both runs use the same view. The packet that begins a replay clears it, so the second does
    // not build on the first.
    const QStringList single = replay(true);
    const QStringList burst = replay(false);
    // Two empty views would also be equal; this makes sure there is something to compare.
    ASSERT_GT(single.size(), lines);
    EXPECT_EQ(burst, single);
    // The newest line is the last message before the separator.
    EXPECT_TRUE(view->GetPlainText().contains(QStringLiteral("line %1 bold").arg(lines - 1)));
}

TEST_F(ChatWindowTest, AStoredReplayForAChannelNotJoinedChangesNothing)
{
    QByteArray begin;
    AppendByte(begin, 0);
    AppendStringW8(begin, QStringLiteral("#nowhere"));
    Dispatch(91, begin);
    // The flag covers the whole client, not one channel: left on by a channel that is not joined,
    // it would make later live topics and closings be ignored.
    EXPECT_FALSE(HistoryReplayRunning);
}

TEST_F(ChatWindowTest, RefusalNoticesOpenThePrivateChatOrTellTheEventsWindow)
{
    // Kind 0 carries a user name and a number. The private chat is named "&" plus the user and is
    // opened if needed, and the 7 ends up in place of %NUM%.
    QByteArray p0;
    AppendByte(p0, 0);
    AppendStringW8(p0, QStringLiteral("bob"));
    AppendByte(p0, 7);
    Dispatch(60, p0);
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&bob")), 0);
    EXPECT_EQ(Lines(*client, "&bob"), QStringList{"MainWindow#79|%ADMIN%|%USER%|%REASON%|%CHAN%|7"});
    EXPECT_EQ(testpeer::SystemLines().Lines("&bob")[0].style, "error");
    QByteArray p3;
    // Kind 3 has no further fields and is answered with a message box instead of a line.
    AppendByte(p3, 3);
    Dispatch(60, p3);
    // The box opens once the handler has returned, from the event loop.
    EXPECT_TRUE(MessageBoxes.isEmpty());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !MessageBoxes.isEmpty(); }));
    EXPECT_EQ(MessageBoxes, QStringList{"Messages#12|%ADMIN%|%USER%|%REASON%|%CHAN%|%NUM%"});
    // Another window is brought to the front first, so that finding ";sys" current at the end is
    // the work of the next refusal.
    client->chatLines().OpenChatWindow(QStringLiteral("#a"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#a"), false);
    QByteArray p4;
    AppendByte(p4, 4);
    AppendStringW8(p4, QStringLiteral("#full"));
    Dispatch(60, p4);
    // Exactly one line is expected, which also shows that the two earlier refusals left nothing in
    // the events window.
    EXPECT_EQ(Lines(*client, ";sys"), QStringList{"MainWindow#72|%ADMIN%|%USER%|%REASON%|#full|%NUM%"});
    EXPECT_EQ(Current(), ";sys");
}

// Payload of code 51. The last byte tells whether the user is to be asked.
QByteArray Invitation(const QString& inviter, const QString& channel, int ask)
{
    QByteArray p;
    AppendStringW8(p, inviter);
    AppendStringW8(p, channel);
    AppendByte(p, ask);
    return p;
}

TEST_F(ChatWindowTest, InvitationsFromOfflineOrIgnoredUsersAreDeclinedOthersAcceptedWithoutAsking)
{
    AddOnline(QStringLiteral("bob"));
    Dispatch(51, Invitation(QStringLiteral("bob"), QStringLiteral("#x"), 0));
    // The sender is not online, so the invitation is declined at once although its last byte is 1.
    Dispatch(51, Invitation(QStringLiteral("ghost"), QStringLiteral("#y"), 1));
    // Both answers are there without pumping events, because they are sent while Dispatch runs.
    const std::vector<QByteArray> answers = Sent(252);
    ASSERT_EQ(answers.size(), 2u);
    // Command 252 starts with the answer: 1 accepts and names channel and inviter, 2 declines and
    // names the channel only.
    EXPECT_EQ(answers[0], QByteArray(1, 1) + W8(QStringLiteral("#x")) + W8(QStringLiteral("bob")));
    EXPECT_EQ(answers[1], QByteArray(1, 2) + W8(QStringLiteral("#y")));
}

}  // namespace
