// Messages, events and program lines rendered into the chat windows, driven through the server's
// commands from the test peer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <functional>
#include <tuple>

#include "tests/support/TestPictures.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/ChatViewItems.h"
#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/parts/ChannelEvents.h"
#include "client/parts/FormFacts.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvConversations.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/shell/SkinImage.h"
#include "client/shell/hvGraphics.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/UserActivity.h"
#include "richview/RVGraphic.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "tests/protocol/SessionFixture.h"
#include "tests/support/LogFileRecords.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestEnvironment.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/model/IgnoreRulesAndGroups.h"
#include "client/mainform/FoundationPart.h"
#include "client/messages/TfChatInTip.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "client/shell/ShellSoundPart.h"
#include "client/shell/SoundPlayback.h"
#include "client/parts/ChatSurface.h"

using namespace ChatViewItems;
using testpeer::PumpUntil;

namespace {


QByteArray TextBody(const QString& text) {
    QByteArray p;
    AppendStringA16(p, CompressString(StringWToBin(text)));
    return p;
}

// Code 13: kind, author, channel, number, body.
QByteArray ChannelMessage(int kind, const QString& author, const QString& channel, int number, const QByteArray& body) {
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, author);
    AppendStringW8(p, channel);
    AppendWord(p, number);
    return p + body;
}

QByteArray PrivateMessage(int kind, const QString& partner, const QString& author, const QByteArray& body) {
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, partner);
    AppendStringW8(p, author);
    return p + body;
}

QByteArray Jpeg(int w, int h) { return testpeer::SolidJpeg(w, h, Qt::darkCyan); }

// A small JPEG whose frame header claims another size: only decoding would find out.
QByteArray JpegClaiming(int w, int h)
{
    QByteArray j = Jpeg(16, 16);
    const int sof = int(j.indexOf(QByteArray("\xFF\xC0", 2)));
    if (sof < 0)
        return {};
    j[sof + 5] = char(h >> 8);
    j[sof + 6] = char(h & 0xFF);
    j[sof + 7] = char(w >> 8);
    j[sof + 8] = char(w & 0xFF);
    return j;
}

struct ChatRender : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    TfChatClient& c = *rig.client;
    ScriptedDesktop desktop;
    QTemporaryDir history;

    // A second channel beside #main, its window open and the tabs laid out wide enough for both.
    void OpenSecondChannel() {
        Channels.AddChannel(QStringLiteral("#second"), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                            ChatUsers.Count);
        c.chatLines().OpenChatWindow(QStringLiteral("#second"), ChatWindowOpening::Silent);
        ChanVis.LayoutTabs(2000);
    }

    void SetUp() override {
        ASSERT_TRUE(peer.Listen());
        SetUserActivitySource(&desktop);
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        sServerOptions.ChannelPictureLevel = 5;
        sServerOptions.PrivatePictureLevel = 5;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        ClientLogs.PrepareHistoryFolder(history.path() + QLatin1Char('/'));
        ClientLogs.SetAccount(QStringLiteral("me"));
        c.chatSurface().CreateTextStyles();
        rig.ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
        Send(20, testpeer::OnlineUserBody(QStringLiteral("me")));
        Send(20, testpeer::OnlineUserBody(QStringLiteral("ann"), true));
        ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 2; }));
        Channels.AddChannel(QStringLiteral("#main"), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                            ChatUsers.Count);
        // The events window always holds tab position 0, as after start-up.
        c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        c.chatLines().OpenChatWindow(QStringLiteral("#main"), ChatWindowOpening::Silent);
        ASSERT_NE(View(), nullptr);
        base = View()->ItemCount();
    }
    void TearDown() override {
        Channels.RemoveChannel(QStringLiteral("#main"));
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        SetUserActivitySource(nullptr);
    }
    void Send(int code, const QByteArray& payload) { peer.SendCommand(code, payload); }
    RichView* View(const QString& name = QStringLiteral("#main")) { return ChanVis.ViewOf(name); }
    bool WaitItems(int count, const QString& name = QStringLiteral("#main")) {
        return PumpUntil([&] { return View(name) && View(name)->ItemCount() >= count; });
    }
    QString StyleName(RichView& v, int item) { return c.chatPart().styleMain->TextStyle(v.GetItemStyle(item)).StyleName; }
    int base = 0;
};

TEST_F(ChatRender, ChannelMessageHasTheItemAndTagSequence)
{
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 0x0203,
                            TextBody(QStringLiteral("hello [b]all[/b]"))));
    ASSERT_TRUE(WaitItems(base + 6));
    RichView& v = *View();
    ASSERT_EQ(v.ItemCount(), base + 6);
    const int i = base;
    // 1: time stamp and a blank, system style, new paragraph.
    EXPECT_TRUE(v.IsParaStart(i));
    EXPECT_EQ(v.GetItemStyle(i), 1);
    EXPECT_TRUE(v.GetItemText(i).endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(v.GetItemTag(i).isEmpty());
    // 2: the sender header in the header style with the name tag (address, then the name).
    EXPECT_EQ(v.GetItemText(i + 1), "ann:");
    EXPECT_EQ(v.GetItemStyle(i + 1), 4);
    EXPECT_EQ(v.GetItemTag(i + 1), NameTag(QStringLiteral("10.0.0.7"), QStringLiteral("ann")));
    EXPECT_EQ(UnpackBytesFromStringW(v.GetItemTag(i + 1)),
              QByteArray("\x0A\x04\x0A\x00\x00\x07", 6) + StringWToBin(QStringLiteral("ann")));
    // 3: one blank with the message tag (low 16 bits of the number, then the time).
    EXPECT_EQ(v.GetItemText(i + 2), " ");
    int number = 0;
    double time = 0;
    ASSERT_TRUE(ReadMessageTag(v.GetItemTag(i + 2), number, time));
    EXPECT_EQ(number, 0x0203);
    EXPECT_GT(time, 40000.0);
    // The body with its markup, then the empty end item with the end tag.
    EXPECT_EQ(v.GetItemText(i + 3), "hello ");
    EXPECT_EQ(StyleName(v, i + 3), ":PLAIN:");
    EXPECT_EQ(v.GetItemText(i + 4), "all");
    EXPECT_EQ(StyleName(v, i + 4), ":PLAIN: :B:");
    EXPECT_EQ(v.GetItemText(i + 5), "");
    EXPECT_EQ(TagKind(v.GetItemTag(i + 5)), int(tagEnd));
    for (int k = i + 1; k <= i + 5; ++k)
        EXPECT_FALSE(v.IsParaStart(k)) << k;
    // The history got the message.
    EXPECT_TRUE(QFileInfo(ClientLogs.BuildLogPath(QStringLiteral("#main"), 0)).size() > 0);
}

TEST_F(ChatRender, MessagesFromUsersWhoAreNotOnlineAndForClosedWindowsLeaveNoTrace)
{
    Send(13, ChannelMessage(0, QStringLiteral("ghost"), QStringLiteral("#main"), 1, TextBody(QStringLiteral("boo"))));
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#other"), 2, TextBody(QStringLiteral("x"))));
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 3, TextBody(QStringLiteral("seen"))));
    ASSERT_TRUE(WaitItems(base + 5));
    EXPECT_EQ(View()->ItemCount(), base + 5);
    EXPECT_EQ(View()->GetItemText(base + 3), "seen");
    EXPECT_FALSE(QFileInfo::exists(ClientLogs.BuildLogPath(QStringLiteral("#other"), 0)));
}

TEST_F(ChatRender, ActionMessageIsTheNameAndTheTextInTheSystemStyle)
{
    Send(13, ChannelMessage(1, QStringLiteral("ann"), QStringLiteral("#main"), 4, TextBody(QStringLiteral("waves"))));
    ASSERT_TRUE(WaitItems(base + 4));
    RichView& v = *View();
    EXPECT_EQ(v.GetItemText(base), "ann");
    EXPECT_TRUE(v.IsParaStart(base));
    EXPECT_EQ(TagKind(v.GetItemTag(base)), int(tagName));
    EXPECT_EQ(TagKind(v.GetItemTag(base + 1)), int(tagMessage));
    EXPECT_EQ(v.GetItemText(base + 2), "waves");
    EXPECT_EQ(StyleName(v, base + 2), ":SYSTEM:");
    EXPECT_EQ(TagKind(v.GetItemTag(base + 3)), int(tagEnd));
}

TEST_F(ChatRender, PrivateMessagesOpenTheChatAndAnswerOnlyOnlineAuthors)
{
    // From an online user: the window "&ann" opens and packet 205 names her.
    Send(14, PrivateMessage(0, QStringLiteral("ann"), QStringLiteral("ann"), TextBody(QStringLiteral("hi me"))));
    ASSERT_TRUE(WaitItems(1, QStringLiteral("&ann")));
    PeerFrame frame;
    ASSERT_TRUE(peer.TakePacket(205, &frame));
    hvDataGet d;
    d.SetData(frame.payload);
    EXPECT_EQ(d.ReadStringW8(), "ann");
    // The echo of the own message and a message of an author who is not online get no answer;
    // the offline author's header shows his name and the name tag carries no address.
    Send(14, PrivateMessage(0, QStringLiteral("ann"), QStringLiteral("me"), TextBody(QStringLiteral("mine"))));
    Send(14, PrivateMessage(0, QStringLiteral("bob"), QStringLiteral("bob"), TextBody(QStringLiteral("from afar"))));
    ASSERT_TRUE(WaitItems(5, QStringLiteral("&bob")));
    RichView& bob = *View(QStringLiteral("&bob"));
    int header = -1;
    for (int i = 0; i < bob.ItemCount(); ++i)
        if (bob.GetItemText(i) == "bob:")
            header = i;
    ASSERT_GE(header, 0);
    EXPECT_EQ(UnpackBytesFromStringW(bob.GetItemTag(header)), QByteArray(1, '\x0A') + QByteArray(1, '\0')
                                                                  + StringWToBin(QStringLiteral("bob")));
    EXPECT_FALSE(peer.TakePacket(205, nullptr, 300));
}

TEST_F(ChatRender, ASavedPrivateChatFromTheServerIsUnpackedAndShownOldestFirst)
{
    // Code 14 kind 5: one zlib stream of a count and that many texts, the newest first.
    QByteArray list;
    AppendWord(list, 2);
    AppendStringW16(list, QStringLiteral("see you tomorrow"));
    AppendStringW16(list, QStringLiteral("are you there?"));
    QByteArray body;
    AppendStringA16(body, CompressString(list));
    Send(14, PrivateMessage(5, QStringLiteral("ann"), QStringLiteral("ann"), body));
    ASSERT_TRUE(WaitItems(10, QStringLiteral("&ann")));
    RichView& v = *View(QStringLiteral("&ann"));
    QStringList texts;
    for (int i = 0; i < v.ItemCount(); ++i)
        if (v.GetItemText(i).endsWith(QLatin1Char('?')) || v.GetItemText(i).endsWith(QStringLiteral("tomorrow")))
            texts.append(v.GetItemText(i));
    EXPECT_EQ(texts, QStringList({"are you there?", "see you tomorrow"}));
    // A saved list is no new message: no answer to the server.
    EXPECT_FALSE(peer.TakePacket(205, nullptr, 300));
}

TEST_F(ChatRender, JoinAndLeaveLinesUseTheServersReplacementTexts)
{
    // Code 93: one language entry with its own join and leave lines.
    const QByteArray joins = PackStringListW8({QStringLiteral("%NAME% came in")});
    const QByteArray leaves = PackStringListW8({QStringLiteral("gone: %NAME%")});
    if (c.shellSettingsPart().MainSettings().Language.isEmpty())
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    QByteArray texts;
    AppendByte(texts, 1);
    AppendStringW8(texts, c.shellSettingsPart().MainSettings().Language);
    AppendStringA16(texts, joins);
    AppendStringA16(texts, leaves);
    Send(93, texts);
    Send(20, testpeer::OnlineUserBody(QStringLiteral("[b]bob[/b]")));
    QByteArray join;
    AppendStringW8(join, QStringLiteral("[b]bob[/b]"));
    AppendStringW8(join, QStringLiteral("#main"));
    Send(23, join);
    ASSERT_TRUE(WaitItems(base + 3));
    RichView& v = *View();
    // Time and the text before the name; the name as typed (no markup) in the header style with
    // its name tag; the rest.
    EXPECT_TRUE(v.IsParaStart(base));
    EXPECT_TRUE(v.GetItemText(base).endsWith(QLatin1Char(' ')));
    EXPECT_EQ(v.GetItemText(base + 1), "[b]bob[/b]");
    EXPECT_EQ(v.GetItemStyle(base + 1), 4);
    EXPECT_EQ(NameTagName(v.GetItemTag(base + 1)), "[b]bob[/b]");
    EXPECT_EQ(v.GetItemText(base + 2), " came in");
    Send(24, join);
    ASSERT_TRUE(WaitItems(base + 5));
    EXPECT_TRUE(v.GetItemText(base + 3).endsWith(QStringLiteral("gone: ")));
    EXPECT_EQ(v.GetItemText(base + 4), "[b]bob[/b]");
}

TEST_F(ChatRender, DeletionReachesOnlyMessagesAfterTheLastCheckpoint)
{
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 7, TextBody(QStringLiteral("old"))));
    ASSERT_TRUE(WaitItems(base + 5));
    View()->AddCheckpoint();
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 8, TextBody(QStringLiteral("new [b]x[/b]"))));
    ASSERT_TRUE(WaitItems(base + 11));
    RichView& v = *View();
    QByteArray del;
    AppendStringW8(del, QStringLiteral("#main"));
    AppendWord(del, 7);
    AppendStringW8(del, QString());
    Send(50, del);
    AppendStringW8(del = QByteArray(), QStringLiteral("#main"));
    AppendWord(del, 8);
    AppendStringW8(del, QStringLiteral("spam"));
    Send(50, del);
    ASSERT_TRUE(PumpUntil([&] { return v.ItemCount() == base + 9; }));
    EXPECT_EQ(v.GetItemText(base + 3), "old");
    // The second message keeps time, header and blank; its body is the notice in the end item.
    EXPECT_EQ(v.GetItemText(base + 5 + 1), "ann:");
    EXPECT_EQ(TagKind(v.GetItemTag(base + 5 + 3)), int(tagEnd));
    EXPECT_EQ(v.GetItemText(base + 5 + 3), ReplaceFirst(c.languageTexts().GetLangString("MainWindow", 18), "%REASON%", "spam"));
    // A second notice for the same number writes the notice again and removes nothing more.
    AppendStringW8(del = QByteArray(), QStringLiteral("#main"));
    AppendWord(del, 8);
    AppendStringW8(del, QString());
    Send(50, del);
    ASSERT_TRUE(PumpUntil([&] { return v.GetItemText(base + 8) == c.languageTexts().GetLangString("MainWindow", 17); }));
    EXPECT_EQ(v.ItemCount(), base + 9);
}

// A deletion goes through its conversation like every other line: it is logged before anyone is
// told (the chat view, the first listener, puts the notice in the body), so a later listener finds
// it in the history and the notice in the view. One the view cannot show (gone, or before the
// checkpoint) is neither kept nor logged.
TEST_F(ChatRender, ADeletedMessageGoesThroughItsConversationLoggedAndMarked)
{
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 9, TextBody(QStringLiteral("oops"))));
    ASSERT_TRUE(WaitItems(base + 5));
    RichView& v = *View();
    const QString mainLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#main")), 0);
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo::exists(mainLog); }));
    const size_t logged = ReadWholeLogFile(mainLog).size();
    struct Heard {
        QString author, reason, viewText;
        size_t records = 0;
    };
    QList<Heard> heard;
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        if (const sDeletedChatMessage* d = e.As<sDeletedChatMessage>(); d && d->window == QLatin1String("#main"))
            heard.append({d->author, d->reason, v.GetItemText(base + 3), ReadWholeLogFile(mainLog).size()});
    });
    const auto deletion = [](int number, const QString& reason) {
        QByteArray del;
        AppendStringW8(del, QStringLiteral("#main"));
        AppendWord(del, number);
        AppendStringW8(del, reason);
        return del;
    };
    // Not shown: nothing. Then the shown one, with a reason.
    Send(50, deletion(10, QStringLiteral("spam")));
    Send(50, deletion(9, QStringLiteral("spam")));
    const QString notice = ReplaceFirst(c.languageTexts().GetLangString("MainWindow", 18), "%REASON%", "spam");
    ASSERT_TRUE(PumpUntil([&] { return v.GetItemText(base + 3) == notice; }));
    Conversations.UnsubscribeAll(listener);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].author, "ann");
    EXPECT_EQ(heard[0].reason, "spam");
    EXPECT_EQ(heard[0].viewText, notice);
    EXPECT_EQ(heard[0].records, logged + 1);
    const std::vector<sLogRecord> records = ReadWholeLogFile(mainLog);
    ASSERT_EQ(records.size(), logged + 1);
    EXPECT_EQ(records.back().kind, quint8(LogKind::Deleted));
    EXPECT_EQ(records.back().name, "ann");
    EXPECT_EQ(records.back().text, "spam");
}

// The events window holds position 0, the first one there is: a line drawn there takes its closing
// steps like anywhere else. Current and the program not in front, an error line or a message marks
// it unread; a plain line does not.
TEST_F(ChatRender, TheEventsWindowAtTheFirstPositionTakesTheClosingStepsOfItsLines)
{
    ASSERT_EQ(ChanVis.FindWindow(QStringLiteral(";sys")), 0);
    ASSERT_TRUE(c.chatLines().SwitchChatWindow(QStringLiteral(";sys"), false));
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    struct Case {
        const char* name;
        std::function<void()> show;
        bool unread;
    };
    const Case cases[] = {
        {"plain program line", [&] { c.chatLines().AddSystemLine(QStringLiteral("fine"), QStringLiteral(";sys"), false, true, QStringLiteral("normal")); }, false},
        {"error program line", [&] { c.chatLines().AddSystemLine(QStringLiteral("broken"), QStringLiteral(";sys"), false, true, QStringLiteral("error")); }, true},
        {"message", [&] { c.chatPart().ShowTextMessage(QStringLiteral("hi"), QStringLiteral(";sys"), false, 3, QString(), QString(), 1); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.chatPart().SetCurrentWindowUnread(false);
        ASSERT_FALSE(ChanVis.CurrentUnread);
        const int before = View(QStringLiteral(";sys"))->ItemCount();
        k.show();
        EXPECT_GT(View(QStringLiteral(";sys"))->ItemCount(), before);
        EXPECT_EQ(ChanVis.CurrentUnread, k.unread);
    }
    c.chatPart().SetCurrentWindowUnread(false);
}

TEST_F(ChatRender, PicturesAreShownOrReplacedByTheirText)
{
    const QString missing = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 19);
    struct Case {
        const char* what;
        QByteArray picture;
        QByteArray id;
        bool shown;
        bool hot;
    };
    const QByteArray id16(16, '\x11');
    const Case cases[] = {
        {"jpeg with a full-size id", QByteArray(1, '\x01') + Jpeg(40, 30), id16, true, true},
        {"jpeg with a short id", QByteArray(1, '\x01') + Jpeg(40, 30), QByteArray(15, '\x11'), true, false},
        {"four pixels wide", QByteArray(1, '\x01') + Jpeg(4, 30), id16, false, false},
        {"five pixels wide", QByteArray(1, '\x01') + Jpeg(5, 30), id16, false, false},
        {"six pixels wide", QByteArray(1, '\x01') + Jpeg(6, 30), id16, true, true},
        // The channel's level 5 allows 250,000 pixels and 100 more.
        {"the most pixels the window allows", QByteArray(1, '\x01') + Jpeg(50, 5002), id16, true, true},
        {"past the window's pixels", QByteArray(1, '\x01') + Jpeg(6, 41684), id16, false, false},
        {"a header claiming 100 megapixels", QByteArray(1, '\x01') + JpegClaiming(10000, 10000), id16, false, false},
        {"not a jpeg type", QByteArray(1, '\x03') + Jpeg(40, 30), id16, false, false},
        {"empty", QByteArray(), id16, false, false},
    };
    c.connectionPart().NoteServerVersion(600);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RichView& v = *View();
        const int from = v.ItemCount();
        QByteArray body;
        AppendStringA24(body, k.picture);
        AppendStringA8(body, k.id);
        Send(13, ChannelMessage(2, QStringLiteral("ann"), QStringLiteral("#main"), 9, body));
        ASSERT_TRUE(WaitItems(from + 5));
        const RVItemType type = v.GetItemType(from + 3);
        if (k.shown) {
            EXPECT_EQ(type, k.hot ? RVItemType::HotPicture : RVItemType::Picture);
            EXPECT_EQ(UnpackBytesFromStringW(v.GetItemTag(from + 3)), QByteArray(1, char(tagFullPicture)) + k.id);
            EXPECT_TRUE(v.IsParaStart(from + 3));
        } else {
            EXPECT_EQ(type, RVItemType::Text);
            EXPECT_EQ(v.GetItemText(from + 3), missing);
            EXPECT_EQ(v.GetItemStyle(from + 3), 1);
        }
    }
}

TEST_F(ChatRender, ChatTextsAreCutToTheLongestChatText)
{
    // A message, an action and a channel greeting far longer than any the server may allow: the
    // view lays out at most a chat text of each, never half of a surrogate pair.
    const QString smile = QString::fromUtf16(u"\U0001F600");
    struct Case {
        const char* what;
        QString text;
        int kept;   // characters of the text the view shows
    };
    const Case cases[] = {
        {"the longest text", QString(ChatTextMaxUnits, QLatin1Char('a')), ChatTextMaxUnits},
        {"one more", QString(ChatTextMaxUnits + 1, QLatin1Char('b')), ChatTextMaxUnits},
        {"a pair across the end", QString(ChatTextMaxUnits - 1, QLatin1Char('c')) + smile, ChatTextMaxUnits - 1},
        {"a pair at the end", QString(ChatTextMaxUnits - 2, QLatin1Char('d')) + smile + QLatin1Char('x'),
         ChatTextMaxUnits},
        {"a million", QString(1000000, QLatin1Char('e')), ChatTextMaxUnits},
    };
    RichView& v = *View();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int kind : {0, 1}) {
            const int from = v.ItemCount();
            Send(13, ChannelMessage(kind, QStringLiteral("ann"), QStringLiteral("#main"), 5, TextBody(k.text)));
            ASSERT_TRUE(PumpUntil([&] { return v.ItemCount() > from + 2 && TagKind(v.GetItemTag(v.ItemCount() - 1)) == tagEnd; }));
            // The body: every item between the one with the message tag and the end item.
            QString shown;
            bool body = false;
            for (int i = from; i < v.ItemCount() - 1; ++i) {
                if (body)
                    shown += v.GetItemText(i);
                body = body || TagKind(v.GetItemTag(i)) == tagMessage;
            }
            EXPECT_EQ(shown, k.text.left(k.kept)) << kind;
        }
    }
    // A greeting of a million characters is kept and shown as a chat text.
    QByteArray join;
    AppendByte(join, 0);
    AppendStringW8(join, QStringLiteral("#long"));
    AppendByte(join, 0);
    AppendByte(join, 0);
    AppendStringW8(join, QString());
    AppendStringW8(join, QString());
    AppendDouble(join, 0);
    AppendStringA16(join, QByteArray(1, '\x01') + CompressString(StringWToBin(QString(1000000, QLatin1Char('g')))));
    AppendStringA24(join, QByteArray(2, '\0'));
    Send(12, join);
    ASSERT_TRUE(PumpUntil([&] { return Channels.FindByName(QStringLiteral("#long")) >= 0 && View(QStringLiteral("#long")); }));
    EXPECT_EQ(Channels.Items[size_t(Channels.FindByName(QStringLiteral("#long")))]->Greeting.size(), ChatTextMaxUnits);
    Channels.RemoveChannel(QStringLiteral("#long"));
}

TEST_F(ChatRender, PicturesOfAViewAreBoundedInDecodedBytes)
{
    // Sixty small pictures are 300 items, well under the item limit, but 38 MB decoded.
    c.connectionPart().NoteServerVersion(600);
    const QByteArray picture = QByteArray(1, '\x01') + Jpeg(400, 400);
    const int pictures = 60;
    RichView& v = *View();
    for (int n = 0; n < pictures; ++n) {
        QByteArray body;
        AppendStringA24(body, picture);
        AppendStringA8(body, QByteArray(16, char(n)));
        Send(13, ChannelMessage(2, QStringLiteral("ann"), QStringLiteral("#main"), n, body));
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = v.ItemCount() - 1; i >= 0; --i) {
            int number = -1;
            double time = 0;
            if (ReadMessageTag(v.GetItemTag(i), number, time))
                return number == pictures - 1;
        }
        return false;
    }));
    qint64 bytes = 0;
    int shown = 0;
    for (int i = 0; i < v.ItemCount(); ++i) {
        bytes += PictureMessageBytes(v, i);
        shown += PictureMessageBytes(v, i) > 0;
    }
    EXPECT_LE(bytes, MaxPictureBytesPerView);
    EXPECT_GT(bytes, MaxPictureBytesPerView - 400 * 400 * 4);   // only as many went as had to
    EXPECT_LT(shown, pictures);
    EXPECT_EQ(PictureMessageBytes(v, v.ItemCount() - 2), 400 * 400 * 4) << "the newest picture stays";
}

namespace {
// A file record (store key, name, size), and a file message's body: the counted record.
QByteArray FileRecord(const QString& name, qint32 size)
{
    QByteArray record;
    AppendStringA8(record, QByteArray(16, '\x22'));
    AppendStringW16(record, name);
    AppendInt(record, size);
    return record;
}

QByteArray FileMessageBody(const QByteArray& record)
{
    QByteArray body;
    AppendStringA16(body, record);
    return body;
}
}  // namespace

TEST_F(ChatRender, FileMessageShowsTheDescriptionAndFourIconsCarryingTheRecord)
{
    const QByteArray record = FileRecord(QStringLiteral("notes.txt"), 700);
    Send(13, ChannelMessage(4, QStringLiteral("ann"), QStringLiteral("#main"), 10, FileMessageBody(record)));
    ASSERT_TRUE(WaitItems(base + 9));
    RichView& v = *View();
    EXPECT_EQ(v.GetItemText(base + 3), QStringLiteral("notes.txt (") + FormatFileSize(700) + QLatin1Char(')'));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v.GetItemType(base + 4 + k), RVItemType::HotPicture);
        EXPECT_EQ(UnpackBytesFromStringW(v.GetItemTag(base + 4 + k)), QByteArray(1, char(50 + k)) + record);
    }
    EXPECT_EQ(TagKind(v.GetItemTag(base + 8)), int(tagEnd));
}

namespace {
QByteArray PictureBody(const QByteArray& picture)
{
    QByteArray body;
    AppendStringA24(body, picture);
    return body;
}
}  // namespace

TEST_F(ChatRender, AJoinedChannelWithoutAWindowLeavesNoTraceNotEvenInTheHistory)
{
    // A channel the user is in whose window is not there (not made yet, or gone): its messages,
    // member lines and program lines are neither shown nor logged, while those of the channel
    // with its window open are. It stands first in the joined channels; "#main" stays open while
    // it is out of the list.
    Channels.RemoveChannel(QStringLiteral("#main"));
    Channels.AddChannel(QStringLiteral("#quiet"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.AddChannel(QStringLiteral("#main"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    ASSERT_EQ(Channels.FindByName(QStringLiteral("#quiet")), 0);
    SetVclClock([] { return DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); });
    const QByteArray bodies[][2] = {
        {QByteArray(1, '\x00'), TextBody(QStringLiteral("hello [b]all[/b]"))},
        {QByteArray(1, '\x01'), TextBody(QStringLiteral("waves"))},
        {QByteArray(1, '\x02'), PictureBody(QByteArray(1, '\x01') + Jpeg(40, 30))},
        {QByteArray(1, '\x04'), FileMessageBody(FileRecord(QStringLiteral("notes.txt"), 700))},
    };
    int heard = 0;
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry&) { ++heard; });
    int number = 1;
    for (const QString& channel : {QStringLiteral("#quiet"), QStringLiteral("#main")})
        for (const auto& b : bodies)
            Send(13, ChannelMessage(b[0][0], QStringLiteral("ann"), channel, number++, b[1]));
    const QString mainLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#main")), 0);
    const QString quietLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#quiet")), 0);
    // The session marker and the four messages.
    const bool arrived = PumpUntil([&] { return QFileInfo(mainLog).exists() && ReadWholeLogFile(mainLog).size() >= 5; });
    for (const QString& channel : {QStringLiteral("#quiet"), QStringLiteral("#main")}) {
        c.chatPart().ShowChannelEvent(ceTopic, 1, QStringLiteral("news"), channel, QStringLiteral("N/A"), QString());
        c.chatPart().ShowChannelEvent(ceJoined, 1, QString(), channel, QStringLiteral("N/A"), QString());
        c.chatLines().AddSystemLine(QStringLiteral("restricted"), channel, true, true, QStringLiteral("system"));
    }
    Conversations.UnsubscribeAll(listener);
    SetVclClock({});
    Channels.RemoveChannel(QStringLiteral("#quiet"));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(View(QStringLiteral("#quiet")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(quietLog));
    // The open channel's: the session marker, the four messages, the two member lines and the
    // program line; nothing else was told to anyone.
    const std::vector<sLogRecord> main = ReadWholeLogFile(mainLog);
    ASSERT_EQ(main.size(), 8u);
    EXPECT_EQ(main[1].text, QStringLiteral("hello [b]all[/b]"));
    EXPECT_EQ(main[3].kind, LogKind::Image);
    EXPECT_EQ(main[6].kind, LogKind::UserEntered);
    EXPECT_EQ(main[7].text, QStringLiteral("restricted"));
    EXPECT_EQ(heard, 7);
}

TEST_F(ChatRender, APrivateChatIsLoggedWhileItsWindowIsOpenAndLeavesNoTraceWhenClosed)
{
    c.chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    ASSERT_NE(View(QStringLiteral("&ann")), nullptr);
    for (const QString& window : {QStringLiteral("&ann"), QStringLiteral("&bob")}) {
        sChatMessage m = ChatPart::MakeChatMessage(ChatMessageKind::Text, window, QStringLiteral("ann"), QString(), 1, 0);
        m.time = DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
        m.text = QStringLiteral("psst");
        c.chatPart().ReceiveChatMessage(m);
        m.kind = ChatMessageKind::Action;
        m.text = QStringLiteral("winks");
        c.chatPart().ReceiveChatMessage(m);
    }
    c.chatLines().AddSystemLine(QStringLiteral("away"), QStringLiteral("&bob"), true, true, QStringLiteral("system"));
    EXPECT_EQ(View(QStringLiteral("&bob")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("&bob")), 1)));
    const std::vector<sLogRecord> ann = ReadWholeLogFile(ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("&ann")), 1));
    ASSERT_EQ(ann.size(), 3u);
    EXPECT_EQ(ann[1].text, QStringLiteral("psst"));
    EXPECT_EQ(ann[2].flags, 0x10);
    EXPECT_EQ(ann[1].ipv4, IPv4ToBin(QStringLiteral("10.0.0.7")));
}

TEST_F(ChatRender, SystemLinesGoIntoTheEventsWindowWithTheirStyle)
{
    RichView* sys = View(QStringLiteral(";sys"));
    ASSERT_NE(sys, nullptr);
    const int from = sys->ItemCount();
    c.chatLines().AddSystemLine(QStringLiteral("broken [url=http://x.y/]link[/url]"), QStringLiteral(";sys"), true, true,
                    QStringLiteral("error"));
    ASSERT_EQ(sys->ItemCount(), from + 3);
    EXPECT_TRUE(sys->IsParaStart(from));
    EXPECT_TRUE(sys->GetItemText(from + 1).endsWith(QStringLiteral("broken ")));
    EXPECT_EQ(c.chatPart().styleMain->TextStyle(sys->GetItemStyle(from + 1)).StyleName, ":ERROR:");
    EXPECT_EQ(c.chatPart().styleMain->TextStyle(sys->GetItemStyle(from + 2)).StyleName, ":URL:");
    // The date goes with the time in the events window.
    EXPECT_TRUE(sys->GetItemText(from + 1).contains(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    EXPECT_TRUE(QFileInfo(ClientLogs.BuildLogPath(QStringLiteral("Events"), 2)).size() > 0);
    // A line for a closed window leaves nothing.
    c.chatLines().AddSystemLine(QStringLiteral("lost"), QStringLiteral("#closed"), true, true, QStringLiteral("normal"));
    EXPECT_FALSE(QFileInfo::exists(ClientLogs.BuildLogPath(QStringLiteral("#closed"), 0)));
}

TEST_F(ChatRender, TrimmingKeepsTheLimitOfTheJoinedChannelCount)
{
    struct Case {
        int joined;
        int limit;
    };
    for (const Case k : {Case{1, 5000}, Case{5, 3000}, Case{10, 2000}}) {
        SCOPED_TRACE(k.joined);
        for (int j = 1; j < k.joined; ++j)
            Channels.AddChannel(QStringLiteral("#x%1").arg(j), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                                ChatUsers.Count);
        RichView& v = *View();
        v.Clear();
        // Paragraphs of three items up to the limit, then one message more.
        for (int p = 0; p < (k.limit - 1) / 3; ++p) {
            v.AddText(QStringLiteral("p%1").arg(p), 0, 0);
            v.AddText(QStringLiteral("a"), 0, -1);
            v.AddText(QStringLiteral("b"), 0, -1);
        }
        v.AddText(QStringLiteral("x"), 0, 0);
        v.Format();
        ASSERT_LE(v.ItemCount(), k.limit);
        const int before = v.ItemCount();
        const QString first = v.GetItemText(0);
        c.chatPart().ShowTextMessage(QStringLiteral("trim"), QStringLiteral("#main"), false, 1, QString(), QString(), 1);
        EXPECT_LE(v.ItemCount(), k.limit);
        EXPECT_GT(v.ItemCount(), k.limit - 3);
        EXPECT_LT(v.ItemCount(), before + 5);
        EXPECT_NE(v.GetItemText(0), first);   // whole paragraphs went from the top
        EXPECT_EQ(v.GetItemText(v.ItemCount() - 2), "trim");
        for (int j = 1; j < k.joined; ++j)
            Channels.RemoveChannel(QStringLiteral("#x%1").arg(j));
    }
}

// The user scrolls up after a message that came while the view stood at its end: formatting the
// view again (a font or skin change formats every view) keeps his place; the next message at the
// end is followed again only once he is back there.
TEST_F(ChatRender, AViewScrolledUpAfterAMessageStaysWhenItIsFormattedAgain)
{
    RichView& v = *View();
    v.resize(300, 120);
    for (int i = 0; i < 40; ++i)
        c.chatPart().ShowTextMessage(QStringLiteral("line %1").arg(i), QStringLiteral("#main"), false, i, QString(), QString(), 1);
    v.Format();
    v.ScrollToEnd();
    c.chatPart().ShowTextMessage(QStringLiteral("at the end"), QStringLiteral("#main"), false, 50, QString(), QString(), 1);
    ASSERT_EQ(v.VScrollPos(), v.VScrollMax());
    v.SetVScrollPos(10);
    ChanVis.FormatAll();
    EXPECT_EQ(v.VScrollPos(), 10);
    v.FormatTail();
    EXPECT_EQ(v.VScrollPos(), 10);
    v.ScrollToEnd();
    c.chatPart().ShowTextMessage(QStringLiteral("back at the end"), QStringLiteral("#main"), false, 51, QString(), QString(), 1);
    EXPECT_EQ(v.VScrollPos(), v.VScrollMax());
}

TEST_F(ChatRender, TheViewFollowsTheEndOnlyWhenItStandsThere)
{
    RichView& v = *View();
    v.resize(300, 120);
    for (int i = 0; i < 40; ++i)
        c.chatPart().ShowTextMessage(QStringLiteral("line %1").arg(i), QStringLiteral("#main"), false, i, QString(), QString(), 1);
    v.Format();
    v.ScrollToEnd();
    ASSERT_GT(v.VScrollMax(), 0);
    c.chatPart().ShowTextMessage(QStringLiteral("at the end"), QStringLiteral("#main"), false, 50, QString(), QString(), 1);
    EXPECT_TRUE(v.FollowEnd);
    EXPECT_EQ(v.VScrollPos(), v.VScrollMax());
    // Scrolled up: the position stays.
    v.SetVScrollPos(10);
    c.chatPart().ShowTextMessage(QStringLiteral("while reading"), QStringLiteral("#main"), false, 51, QString(), QString(), 1);
    EXPECT_FALSE(v.FollowEnd);
    EXPECT_EQ(v.VScrollPos(), 10);
    EXPECT_LT(v.VScrollPos(), v.VScrollMax());
}

}

TEST_F(ChatRender, RestrictionNoticesNameTheAdministratorAndTheTimeInTheirChannels)
{
    Channels.AddChannel(QStringLiteral("#two"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    c.chatLines().OpenChatWindow(QStringLiteral("#two"), ChatWindowOpening::Silent);
    auto notice = [](int kind, const QString& user, double days, const QString& channel) {
        QByteArray p;
        AppendByte(p, kind);
        AppendStringW8(p, user);
        AppendDouble(p, days);
        AppendStringW8(p, QStringLiteral("boss"));
        AppendStringW8(p, QStringLiteral("flood"));
        AppendStringW8(p, channel);
        return p;
    };
    auto expected = [&](int index, const QString& user, const QString& d, const QString& h, const QString& m) {
        QString t = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), index);
        for (auto [k, v] : {std::pair<QString, QString>{"%ADMIN%", "boss"}, {"%USER%", user}, {"%DAYS%", d},
                            {"%HOURS%", h}, {"%MINS%", m}, {"%REASON%", "flood"}})
            t = ReplaceFirst(t, k, v);
        return t;
    };
    struct Case {
        int kind;
        QString user;
        double days;
        QString channel;
        int index;  // -1: no line
        const char *d, *h, *m;
    };
    const Case cases[] = {
        {0, "ann", 1.5, "#main", 66, "1", "12", "0"},
        {2, "ann", 0.25, "#main", 67, "0", "6", "0"},
        {3, "ann", 0, "#main", 68, "0", "0", "1"},      // no time at all reads as one minute
        {4, "", -2, "#main", 105, "0", "0", "1"},       // about the user himself; a negative span is none
        {0, "", 1.0 / 1440, "#main", 102, "0", "0", "1"},
        {2, "", 1, "", 103, "1", "0", "0"},            // no channel: every joined channel
        {1, "ann", 1, "#main", -1, "", "", ""},
        {5, "ann", 1, "#main", -1, "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        testpeer::SystemLines().Clear();
        const qsizetype received = rig.bodies.size();
        Send(40, notice(k.kind, k.user, k.days, k.channel));
        ASSERT_TRUE(PumpUntil([&] { return rig.bodies.size() > received; }));
        const QList<sSystemLine> main = testpeer::SystemLines().Lines(QStringLiteral("#main"));
        const QList<sSystemLine> two = testpeer::SystemLines().Lines(QStringLiteral("#two"));
        if (k.index < 0) {
            EXPECT_TRUE(main.isEmpty());
            EXPECT_TRUE(two.isEmpty());
            continue;
        }
        ASSERT_EQ(main.size(), 1);
        EXPECT_EQ(main[0].text, expected(k.index, k.user, k.d, k.h, k.m));
        EXPECT_EQ(main[0].style, "system");
        EXPECT_EQ(two.size(), k.channel.isEmpty() ? 1 : 0);
    }
    Channels.RemoveChannel(QStringLiteral("#two"));
}

namespace {

// A face drawn for the emoticon pictures of the screenshot below.
QByteArray DrawnFace(QColor colour)
{
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::darkGray);
    p.drawEllipse(1, 1, 16, 16);
    p.setBrush(Qt::black);
    p.drawEllipse(5, 6, 2, 2);
    p.drawEllipse(11, 6, 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawArc(5, 7, 8, 6, 200 * 16, 140 * 16);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

}  // namespace

// A channel conversation and the events window as a user sees them, saved beside the test programs
// for the eye (screens/chat-channel.png, screens/chat-events.png).
TEST_F(ChatRender, ScreenshotOfAChannelAndTheEventsWindow)
{
    for (auto [code, colour] : {std::pair<const char*, QColor>{":)", Qt::yellow}, {";)", QColor(255, 170, 60)}}) {
        const QByteArray jpeg = DrawnFace(colour);
        Smilies.Smilies.push_back({QString::fromLatin1(code), 0, 1, jpeg, QImage::fromData(jpeg).size()});
    }
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Smilies, true);
    c.connectionPart().NoteServerVersion(600);
    Send(20, testpeer::OnlineUserBody(QStringLiteral("bob")));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    QByteArray join;
    AppendStringW8(join, QStringLiteral("bob"));
    AppendStringW8(join, QStringLiteral("#main"));
    Send(23, join);
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 1,
                            TextBody(QStringLiteral("Good morning everyone :) The [b]release notes[/b] are up at "
                                                    "[url=https://example.org/notes]the usual place[/url]."))));
    Send(13, ChannelMessage(0, QStringLiteral("bob"), QStringLiteral("#main"), 2,
                            TextBody(QStringLiteral("me> thanks, reading them now ;) [i]coffee first[/i]"))));
    Send(13, ChannelMessage(1, QStringLiteral("bob"), QStringLiteral("#main"), 3,
                            TextBody(QStringLiteral("waves at the channel"))));
    QByteArray picture;
    AppendStringA24(picture, QByteArray(1, '\x01') + Jpeg(160, 90));
    AppendStringA8(picture, QByteArray(16, '\x11'));
    Send(13, ChannelMessage(2, QStringLiteral("ann"), QStringLiteral("#main"), 4, picture));
    Send(13, ChannelMessage(4, QStringLiteral("bob"), QStringLiteral("#main"), 5,
                            FileMessageBody(FileRecord(QStringLiteral("minutes.pdf"), 184320))));
    RichView& v = *View();
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < v.ItemCount(); ++i)
            if (v.GetItemText(i).startsWith(QStringLiteral("minutes.pdf")))
                return true;
        return false;
    }));
    c.chatLines().AddSystemLine(QStringLiteral("Connected to 127.0.0.1:7777"), QStringLiteral(";sys"), true, true,
                    QStringLiteral("normal"));
    c.chatLines().AddSystemLine(QStringLiteral("The server did not answer; trying again in 12 s"), QStringLiteral(";sys"), true,
                    true, QStringLiteral("error"));

    const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
    QDir().mkpath(out);
    struct Shot {
        RichView* view;
        const char* file;
    };
    for (const Shot& s : {Shot{&v, "chat-channel.png"}, Shot{View(QStringLiteral(";sys")), "chat-events.png"}}) {
        ASSERT_NE(s.view, nullptr);
        s.view->resize(640, 360);
        s.view->show();
        s.view->Format();
        QCoreApplication::processEvents();
        const QImage shot = s.view->grab().toImage();
        ASSERT_TRUE(shot.save(out + QString::fromLatin1(s.file)));
        // Text was drawn: the top rows hold dark pixels on the white paper.
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += shot.pixelColor(x, y).lightness() < 100;
        EXPECT_GT(dark, 50) << s.file;
    }
    // The emoticons are pictures in the first message, not their codes.
    bool face = false;
    for (int i = 0; i < v.ItemCount(); ++i)
        face = face || (v.GetItemType(i) == RVItemType::Picture && v.GetItemText(i) == QStringLiteral(":)"));
    EXPECT_TRUE(face);
    Smilies.Smilies.clear();
}

TEST_F(ChatRender, StarCorrectionsRewriteTheAuthorsShownLine)
{
    Send(20, testpeer::OnlineUserBody(QStringLiteral("bob")));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    auto say = [&](const QString& who, int number, const QString& text) {
        const qsizetype received = rig.bodies.size();
        Send(13, ChannelMessage(0, who, QStringLiteral("#main"), number, TextBody(text)));
        return PumpUntil([&] { return rig.bodies.size() > received; });
    };
    RichView& v = *View();
    auto shows = [&](const QString& text) {
        for (int i = base; i < v.ItemCount(); ++i)
            if (v.GetItemText(i) == text)
                return true;
        return false;
    };
    ASSERT_TRUE(say(QStringLiteral("ann"), 1, QStringLiteral("hellp world")));
    const int items = v.ItemCount();
    // Bob's correction is not Ann's: it stands as his own message.
    ASSERT_TRUE(say(QStringLiteral("bob"), 2, QStringLiteral("*hello")));
    EXPECT_TRUE(shows(QStringLiteral("*hello")));
    const int afterBob = v.ItemCount();
    EXPECT_GT(afterBob, items);
    // Ann's own correction rewrites her line and shows nothing new.
    ASSERT_TRUE(say(QStringLiteral("ann"), 3, QStringLiteral("*hello")));
    EXPECT_EQ(v.ItemCount(), afterBob);
    EXPECT_TRUE(shows(QStringLiteral("hello world")));
    EXPECT_FALSE(shows(QStringLiteral("hellp world")));
    // A correction of a line that is gone from the view is consumed without touching anything.
    v.Clear();
    ASSERT_TRUE(say(QStringLiteral("ann"), 4, QStringLiteral("*world")));
    EXPECT_EQ(v.ItemCount(), 0);
}

TEST_F(ChatRender, StarCorrectionsReadTheLineAsTheViewShowsIt)
{
    Send(20, testpeer::OnlineUserBody(QStringLiteral("bob")));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    int number = 1;
    auto say = [&](const QString& who, const QString& text) {
        const qsizetype received = rig.bodies.size();
        Send(13, ChannelMessage(0, who, QStringLiteral("#main"), number++, TextBody(text)));
        return PumpUntil([&] { return rig.bodies.size() > received; });
    };
    RichView& v = *View();
    auto find = [&](const QString& text) {
        for (int i = 0; i < v.ItemCount(); ++i)
            if (v.GetItemText(i) == text)
                return i;
        return -1;
    };
    const QString ann = QStringLiteral("ann"), bob = QStringLiteral("bob");
    // A line corrected once is corrected again from the text it shows now.
    ASSERT_TRUE(say(ann, QStringLiteral("hellp wprld")));
    const int line = find(QStringLiteral("hellp wprld"));
    ASSERT_GE(line, 0);
    const int items = v.ItemCount();
    ASSERT_TRUE(say(ann, QStringLiteral("*hello")));
    EXPECT_EQ(v.GetItemText(line), QStringLiteral("hello wprld"));
    ASSERT_TRUE(say(ann, QStringLiteral("*world")));
    EXPECT_EQ(v.GetItemText(line), QStringLiteral("hello world"));
    EXPECT_EQ(v.ItemCount(), items);

    // The view loses its first message without the corrections being told: the item of Ann's line
    // now holds Bob's line of the same layout. Her correction leaves his line alone and is consumed.
    v.Clear();
    ASSERT_TRUE(say(ann, QStringLiteral("hellp all")));
    const int mine = find(QStringLiteral("hellp all"));
    ASSERT_TRUE(say(bob, QStringLiteral("hellp you")));
    const int his = find(QStringLiteral("hellp you"));
    ASSERT_GE(mine, 0);
    ASSERT_EQ(v.FirstParagraphItemCount(), his - mine);
    v.DeleteFirstParagraph();
    ASSERT_EQ(v.GetItemText(mine), QStringLiteral("hellp you"));
    const int left = v.ItemCount();
    ASSERT_TRUE(say(ann, QStringLiteral("*hello")));
    EXPECT_EQ(v.GetItemText(mine), QStringLiteral("hellp you"));
    EXPECT_EQ(find(QStringLiteral("hello you")), -1);
    EXPECT_EQ(v.ItemCount(), left);

    // The server's replay of the channel starts on an emptied view: the lines from before it are
    // no one's to correct, and a star message that fits none of the lines shown stands as a message.
    for (int sub : {0, 1}) {
        QByteArray replay;
        AppendByte(replay, sub);
        AppendStringW8(replay, QStringLiteral("#main"));
        const qsizetype received = rig.bodies.size();
        Send(91, replay);
        ASSERT_TRUE(PumpUntil([&] { return rig.bodies.size() > received; }));
    }
    ASSERT_TRUE(say(ann, QStringLiteral("*waves*")));
    EXPECT_GE(find(QStringLiteral("*waves*")), 0);
}

// The server's replay of a channel redraws the window from its stored messages. A star message
// from someone who wrote before the replay is never swallowed: it corrects his line where the
// replay shows it again, and stands as a message where it does not, whatever now sits where his
// old line was.
TEST_F(ChatRender, AStarMessageAfterTheChannelReplayIsAppliedOrShownNeverLost)
{
    Send(20, testpeer::OnlineUserBody(QStringLiteral("bob")));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    int number = 1;
    auto send = [&](int code, const QByteArray& body) {
        const qsizetype received = rig.bodies.size();
        Send(code, body);
        return PumpUntil([&] { return rig.bodies.size() > received; });
    };
    auto say = [&](const QString& who, const QString& text) {
        return send(13, ChannelMessage(0, who, QStringLiteral("#main"), number++, TextBody(text)));
    };
    auto replayed = [&](const QString& who, const QString& text) {
        return send(13, ChannelMessage(0, who, QStringLiteral("#main"), number++, TextBody(text)) + DoubleToBin(45000.5));
    };
    auto replay = [&](int sub) {
        QByteArray body;
        AppendByte(body, sub);
        AppendStringW8(body, QStringLiteral("#main"));
        return send(91, body);
    };
    RichView& v = *View();
    auto find = [&](const QString& text) {
        for (int i = 0; i < v.ItemCount(); ++i)
            if (v.GetItemText(i) == text)
                return i;
        return -1;
    };
    const QString ann = QStringLiteral("ann"), bob = QStringLiteral("bob");
    // Ann's line is the first of the window: after the replay its place holds one of Bob's lines.
    v.Clear();
    ASSERT_TRUE(say(ann, QStringLiteral("Meet at 5")));
    ASSERT_GE(find(QStringLiteral("Meet at 5")), 0);
    ASSERT_TRUE(replay(0));
    for (const char* text : {"one", "two", "three", "four"})
        ASSERT_TRUE(replayed(bob, QString::fromLatin1(text)));
    ASSERT_TRUE(replay(1));
    ASSERT_EQ(find(QStringLiteral("Meet at 5")), -1);
    const int items = v.ItemCount();
    ASSERT_TRUE(say(ann, QStringLiteral("*at 6")));
    EXPECT_GE(find(QStringLiteral("*at 6")), 0) << "shown as a message";
    EXPECT_GT(v.ItemCount(), items);
    for (const char* text : {"one", "two", "three", "four"})
        EXPECT_GE(find(QString::fromLatin1(text)), 0) << text;

    // The replay shows her line again: her correction rewrites it there.
    ASSERT_TRUE(replay(0));
    ASSERT_TRUE(replayed(ann, QStringLiteral("Meet at 7")));
    ASSERT_TRUE(replayed(bob, QStringLiteral("five")));
    ASSERT_TRUE(replay(1));
    const int line = find(QStringLiteral("Meet at 7"));
    ASSERT_GE(line, 0);
    ASSERT_TRUE(say(ann, QStringLiteral("*at 8")));
    EXPECT_EQ(v.GetItemText(line), QStringLiteral("Meet at 8"));
    EXPECT_EQ(find(QStringLiteral("*at 8")), -1);
}

TEST_F(ChatRender, AddressingAUserPutsTheNameInFrontOfTheTypedText)
{
    c.chatLines().SwitchChatWindow(QStringLiteral("#main"), false);
    RichViewEdit* input = ChanVis.CurrentInput();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(c.chatPart().IsCurrentChatInputEmpty());
    input->SetReadOnly(false);  // as in a session
    input->InsertText(QStringLiteral("see you"));
    EXPECT_FALSE(c.chatPart().IsCurrentChatInputEmpty());
    c.chatLines().AddressUserInChatInput(QStringLiteral("ann"));
    EXPECT_EQ(input->GetPlainText(), QStringLiteral("ann> see you"));
    const int last = input->ItemCount() - 1;
    EXPECT_EQ(input->GetCurrentItemNo(), last);
    EXPECT_EQ(input->GetOffsetInCurrentItem(), input->GetItemText(last).size());
}

TEST_F(ChatRender, JoinsAndLeavesChangeTheMembersOutsideAReplayOnly)
{
    Send(20, testpeer::OnlineUserBody(QStringLiteral("bob")));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    const int bob = ChatUsers.FindByName(QStringLiteral("bob"));
    const int channel = Channels.FindByName(QStringLiteral("#main"));
    auto event = [&](int code, const QString& who) {
        QByteArray p;
        AppendStringW8(p, who);
        AppendStringW8(p, QStringLiteral("#main"));
        const qsizetype received = rig.bodies.size();
        Send(code, p);
        return PumpUntil([&] { return rig.bodies.size() > received; });
    };
    RichView& v = *View();
    int items = v.ItemCount();
    ASSERT_TRUE(event(23, QStringLiteral("bob")));
    EXPECT_GE(Channels.FindMember(channel, bob), 0);
    EXPECT_GT(v.ItemCount(), items);
    // A second join of a member is a fault of the server: a diagnostic line, nothing shown.
    items = v.ItemCount();
    ASSERT_TRUE(event(23, QStringLiteral("bob")));
    EXPECT_EQ(v.ItemCount(), items);
    ASSERT_TRUE(event(24, QStringLiteral("bob")));
    EXPECT_LT(Channels.FindMember(channel, bob), 0);
    EXPECT_GT(v.ItemCount(), items);
    // Someone who is not online: nothing outside a replay.
    items = v.ItemCount();
    ASSERT_TRUE(event(23, QStringLiteral("ghost")));
    EXPECT_EQ(v.ItemCount(), items);
    // During a replay the lines are shown, the members stay as they are.
    HistoryReplayRunning = true;
    ASSERT_TRUE(event(23, QStringLiteral("bob")));
    EXPECT_LT(Channels.FindMember(channel, bob), 0);
    EXPECT_GT(v.ItemCount(), items);
    HistoryReplayRunning = false;
}

TEST_F(ChatRender, PlayerLinksBecomeTheServicesNameOnlyWhenTheServerAllowsPlayers)
{
    const QString link = QStringLiteral("https://www.youtube.com/watch?v=abc123");
    struct Case {
        quint8 flags2;
        QString shown;
    };
    for (const Case& k : {Case{0x01, QStringLiteral("YouTube")}, Case{0x00, link}}) {
        SCOPED_TRACE(int(k.flags2));
        sServerOptions.Flags2 = k.flags2;
        RichView& v = *View();
        const int from = v.ItemCount();
        c.chatPart().ShowTextMessage(QStringLiteral("[url]") + link + QStringLiteral("[/url]"), QStringLiteral("#main"), false,
                          1, QString(), QString(), ChatUsers.FindByName(QStringLiteral("ann")));
        bool found = false;
        for (int i = from; i < v.ItemCount(); ++i)
            found = found || (v.GetItemText(i) == k.shown && TagKind(v.GetItemTag(i)) == int(tagLink));
        EXPECT_TRUE(found);
    }
}

TEST_F(ChatRender, TheBoardFontReachesEveryBoardStyleButTheSeventh)
{
    ASSERT_NE(c.chatPart().styleForumWindow, nullptr);
    ASSERT_GT(c.chatPart().styleForumWindow->TextStyleCount(), 8);
    const QString before7 = c.chatPart().styleForumWindow->TextStyle(7).FontName;
    c.shellSettingsPart().MainSettingsStore().Change()->FontBB.Name = QStringLiteral("DejaVu Serif");
    c.shellSettingsPart().MainSettingsStore().Change()->FontBB.Size = 13;
    c.chatSurface().ApplyForumFonts();
    for (int i = 0; i < c.chatPart().styleForumWindow->TextStyleCount(); ++i) {
        SCOPED_TRACE(i);
        if (i == 7) {
            EXPECT_EQ(c.chatPart().styleForumWindow->TextStyle(i).FontName, before7);
        } else {
            EXPECT_EQ(c.chatPart().styleForumWindow->TextStyle(i).FontName, "DejaVu Serif");
            EXPECT_EQ(c.chatPart().styleForumWindow->TextStyle(i).Size, 13);
        }
    }
}

namespace {

// Tabs of 2 + 4 + 2 pixel pictures, wide enough for a caption and its member count, in place of
// the skin's while a test runs.
struct PlainTabs {
    QImage left[3], center[3], right[3];
    int width = 0;
    PlainTabs()
    {
        for (int s = 0; s < 3; ++s) {
            left[s] = MainGraphics.tabLeft[s];
            center[s] = MainGraphics.tabCenter[s];
            right[s] = MainGraphics.tabRight[s];
            for (QImage* image : {&MainGraphics.tabLeft[s], &MainGraphics.tabCenter[s], &MainGraphics.tabRight[s]}) {
                *image = QImage(image == &MainGraphics.tabCenter[s] ? 4 : 2, 20, QImage::Format_ARGB32);
                image->fill(Qt::lightGray);
            }
        }
        width = MainGraphics.tabWidth;
        MainGraphics.tabWidth = 160;
        ChanVis.LayoutTabs(2000);
    }
    ~PlainTabs()
    {
        for (int s = 0; s < 3; ++s) {
            MainGraphics.tabLeft[s] = left[s];
            MainGraphics.tabCenter[s] = center[s];
            MainGraphics.tabRight[s] = right[s];
        }
        MainGraphics.tabWidth = width;
    }
    static QString Text(const QString& window)
    {
        const hvChanVis::sChanVisBase* s = ChanVis.Find(window);
        return s && s->TabCenter ? s->TabCenter->property("hvTabText").toString() : QString();
    }
};

QByteArray StateBody(const QString& name, const QString& state, int lineMode, const QStringList& excluded = {})
{
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringW8(p, state);
    AppendByte(p, lineMode);
    for (const QString& channel : excluded)
        AppendStringW8(p, channel);
    return p;
}

// Texts of a view's items that hold `part`.
int CountItemsWith(const RichView* v, const QString& part)
{
    int n = 0;
    for (int i = 0; v && i < v->ItemCount(); ++i)
        n += v->GetItemText(i).contains(part);
    return n;
}

// The records of a channel's month log of one kind (the log also holds session markers).
std::vector<sLogRecord> LogRecords(const QString& window, quint8 kind)
{
    std::vector<sLogRecord> out;
    for (const sLogRecord& r : ReadWholeLogFile(ClientLogs.BuildLogPath(window, 0)))
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

}  // namespace

// Sends one command and waits until the dispatcher had it.
static bool SendAndWait(ChatRender& t, int code, const QByteArray& payload)
{
    const qsizetype received = t.rig.bodies.size();
    t.peer.SendCommand(code, payload);
    return PumpUntil([&] { return t.rig.bodies.size() > received; });
}

TEST_F(ChatRender, AStateChangeShowsItsLineInTheChannelsHoldingTheUserButTheListedOnes)
{
    const int ann = ChatUsers.FindByName(QStringLiteral("ann"));
    ASSERT_GE(ann, 0);
    for (const char* name : {"#second", "#third"}) {
        Channels.AddChannel(QString::fromLatin1(name), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                            ChatUsers.Count);
        c.chatLines().OpenChatWindow(QString::fromLatin1(name), ChatWindowOpening::Silent);
    }
    Channels.AddMember(QStringLiteral("#main"), ann);
    Channels.AddMember(QStringLiteral("#second"), ann);
    // The test language's state line for a woman with a state text.
    const QString line = QStringLiteral("MainWindow#34");
    QStringList many;
    for (int i = 0; i < 252; ++i)
        many << QStringLiteral("#elsewhere%1").arg(i);
    struct Case {
        const char* what;
        int lineMode;
        QStringList excluded;
        int main, second;  // lines each of the two channels gets
    };
    const std::vector<Case> cases = {
        {"every channel holding her", 0, {}, 1, 1},
        {"all but the one listed", 1, {QStringLiteral("#second")}, 1, 0},
        {"both listed", 2, {QStringLiteral("#second"), QStringLiteral("#main")}, 0, 0},
        {"a listed name she is not in", 1, {QStringLiteral("#third")}, 1, 1},
        // The count says how many names belong to the list: a further one is not read as one.
        {"only the counted names", 1, {QStringLiteral("#third"), QStringLiteral("#second")}, 1, 1},
        {"the longest list", 254, many + QStringList{QStringLiteral("#main"), QStringLiteral("#x")}, 0, 1},
        {"no lines at all", 255, {}, 0, 0},
    };
    int state = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString text = QStringLiteral("state %1").arg(++state);
        const int main = CountItemsWith(View(), line), second = CountItemsWith(View(QStringLiteral("#second")), line);
        const size_t records = LogRecords(QStringLiteral("#main"), '\\').size();
        ASSERT_TRUE(SendAndWait(*this, 49, StateBody(QStringLiteral("ann"), text, k.lineMode, k.excluded)));
        EXPECT_EQ(CountItemsWith(View(), line), main + k.main);
        EXPECT_EQ(CountItemsWith(View(QStringLiteral("#second")), line), second + k.second);
        EXPECT_EQ(CountItemsWith(View(QStringLiteral("#third")), line), 0);
        EXPECT_EQ(ChatUsers.At(ann)->StateText, text);
        // The line's history record: kind "\" with her name and the state text.
        const std::vector<sLogRecord> after = LogRecords(QStringLiteral("#main"), '\\');
        ASSERT_EQ(after.size(), records + size_t(k.main));
        if (k.main) {
            EXPECT_EQ(after.back().kind, '\\');
            EXPECT_EQ(after.back().name, QStringLiteral("ann"));
            EXPECT_EQ(after.back().text, text);
            EXPECT_EQ(after.back().flags & 0x01, 0x01);
        }
    }
    // During a replay the line is shown but the history keeps no second record of it.
    const size_t records = LogRecords(QStringLiteral("#main"), '\\').size();
    HistoryReplayRunning = true;
    const int main = CountItemsWith(View(), line);
    ASSERT_TRUE(SendAndWait(*this, 49, StateBody(QStringLiteral("ann"), QStringLiteral("replayed"), 0)));
    HistoryReplayRunning = false;
    EXPECT_EQ(CountItemsWith(View(), line), main + 1);
    EXPECT_EQ(LogRecords(QStringLiteral("#main"), '\\').size(), records);
    // Someone who is not online changes nothing.
    ASSERT_TRUE(SendAndWait(*this, 49, StateBody(QStringLiteral("ghost"), QStringLiteral("x"), 0)));
    EXPECT_EQ(CountItemsWith(View(), line), main + 1);
    // A picture of the lines, for the eye.
    View()->resize(640, 240);
    View()->show();
    View()->Format();
    QCoreApplication::processEvents();
    View()->grab().save(QDir::tempPath() + QStringLiteral("/chat-state-lines.png"));
    for (const char* name : {"#second", "#third"})
        Channels.RemoveChannel(QString::fromLatin1(name));
}

TEST_F(ChatRender, ASwitchedAccountAndALeaverGoFromTheirChannelsAndTheTabsCountWithoutThem)
{
    PlainTabs tabs;
    const int me = ChatUsers.FindByName(QStringLiteral("me"));
    const int ann = ChatUsers.FindByName(QStringLiteral("ann"));
    OpenSecondChannel();
    for (int user : {me, ann})
        Channels.AddMember(QStringLiteral("#main"), user);
    Channels.AddMember(QStringLiteral("#second"), ann);
    ChanVis.RedrawTabs();
    ASSERT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [2]"));
    const int leftMain = View()->ItemCount();

    // Code 37: ann becomes anna, keeps her place in the list, and leaves both channels.
    QByteArray switched;
    AppendStringW8(switched, QStringLiteral("ann"));
    AppendStringW8(switched, QStringLiteral("anna"));
    AppendByte(switched, 1);
    AppendStringA8(switched, QByteArray("\x0A\x00\x00\x08", 4));
    ASSERT_TRUE(SendAndWait(*this, 37, switched));
    EXPECT_EQ(ChatUsers.At(ann)->Name, QStringLiteral("anna"));
    const int mainIndex = Channels.FindByName(QStringLiteral("#main"));
    const int secondIndex = Channels.FindByName(QStringLiteral("#second"));
    EXPECT_LT(Channels.FindMember(mainIndex, ann), 0);
    EXPECT_LT(Channels.FindMember(secondIndex, ann), 0);
    EXPECT_GE(Channels.FindMember(mainIndex, me), 0);
    EXPECT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [1]"));
    EXPECT_EQ(PlainTabs::Text(QStringLiteral("#second")), QStringLiteral("#second [0]"));
    // A leave line (the test language's text for a woman) in each, recorded under the old name.
    EXPECT_GT(View()->ItemCount(), leftMain);
    for (const char* window : {"#main", "#second"}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(CountItemsWith(View(QString::fromLatin1(window)), QStringLiteral("MainWindow#26")), 1);
        const std::vector<sLogRecord> records = LogRecords(QString::fromLatin1(window), '[');
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.back().name, QStringLiteral("ann"));
    }

    // Code 22: anna comes back into #main and goes offline; the tab no longer counts her.
    QByteArray join;
    AppendStringW8(join, QStringLiteral("anna"));
    AppendStringW8(join, QStringLiteral("#main"));
    ASSERT_TRUE(SendAndWait(*this, 23, join));
    ASSERT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [2]"));
    QByteArray offline;
    AppendStringW8(offline, QStringLiteral("anna"));
    ASSERT_TRUE(SendAndWait(*this, 22, offline));
    EXPECT_LT(ChatUsers.FindByName(QStringLiteral("anna")), 0);
    EXPECT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [1]"));
    Channels.RemoveChannel(QStringLiteral("#second"));
}

// Code 30 sub-code 3: a channel renamed by an administrator keeps its tab's member count, drawn
// under the new name.
TEST_F(ChatRender, ARenamedChannelsTabKeepsItsCount)
{
    PlainTabs tabs;
    const int me = ChatUsers.FindByName(QStringLiteral("me"));
    const int ann = ChatUsers.FindByName(QStringLiteral("ann"));
    OpenSecondChannel();
    for (int user : {me, ann})
        Channels.AddMember(QStringLiteral("#second"), user);
    ChanVis.RedrawTabs();
    ASSERT_EQ(PlainTabs::Text(QStringLiteral("#second")), QStringLiteral("#second [2]"));

    QByteArray renamed;
    AppendByte(renamed, 3);
    AppendStringW8(renamed, QStringLiteral("boss"));
    AppendStringW8(renamed, QStringLiteral("#second"));
    AppendStringW8(renamed, QStringLiteral("#other"));
    ASSERT_TRUE(SendAndWait(*this, 30, renamed));
    EXPECT_EQ(ChanVis.FindWindow(QStringLiteral("#second")), -1);
    EXPECT_EQ(PlainTabs::Text(QStringLiteral("#other")), QStringLiteral("#other [2]"));
    Channels.RemoveChannel(QStringLiteral("#other"));
}

TEST_F(ChatRender, TheOnlineListRedrawsThePrivateTabsOfPartnersNowOnline)
{
    PlainTabs tabs;
    c.chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    c.chatLines().OpenChatWindow(QStringLiteral("&carl"), ChatWindowOpening::Silent);
    ChanVis.LayoutTabs(2000);
    ASSERT_TRUE(PlainTabs::Text(QStringLiteral("&bob")).endsWith(QStringLiteral(" [1]")));
    ASSERT_TRUE(SendAndWait(*this, 17, UserList({QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("bob")})));
    EXPECT_TRUE(PlainTabs::Text(QStringLiteral("&bob")).endsWith(QStringLiteral(" [2]")))
        << PlainTabs::Text(QStringLiteral("&bob")).toStdString();
    EXPECT_TRUE(PlainTabs::Text(QStringLiteral("&carl")).endsWith(QStringLiteral(" [1]")));
}

TEST_F(ChatRender, ALostConnectionEmptiesTheListsAndCountsAndEndsAReplay)
{
    PlainTabs tabs;
    CreateMainUserList(c);
    UsersListMain.Rebuild();
    ASSERT_EQ(UsersListMain.NameTableCount(), 2);
    for (const char* name : {"me", "ann"})
        Channels.AddMember(QStringLiteral("#main"), ChatUsers.FindByName(QString::fromLatin1(name)));
    ChanVis.RedrawTabs();
    ASSERT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [2]"));
    // The server starts replaying #main's stored messages and the connection drops before the end.
    QByteArray replay;
    AppendByte(replay, 0);
    AppendStringW8(replay, QStringLiteral("#main"));
    ASSERT_TRUE(SendAndWait(*this, 91, replay));
    ASSERT_TRUE(HistoryReplayRunning);
    peer.DropClient();
    ASSERT_TRUE(PumpUntil([&] { return c.sessionPart().OutOfSession && !c.connectionPart().Connected; }));
    EXPECT_FALSE(HistoryReplayRunning);
    EXPECT_EQ(ChatUsers.Count, 0);
    EXPECT_EQ(Channels.Items[size_t(Channels.FindByName(QStringLiteral("#main")))]->MemberCount(), 0);
    EXPECT_EQ(PlainTabs::Text(QStringLiteral("#main")), QStringLiteral("#main [0]"));
    EXPECT_EQ(UsersListMain.NameTableCount(), 0);
    // History is written again.
    c.chatLines().AddSystemLine(QStringLiteral("offline now"), QStringLiteral("#main"), true, true, QStringLiteral("normal"));
    bool written = false;
    for (const sLogRecord& r : LogRecords(QStringLiteral("#main"), 'n'))
        written = written || r.text == QStringLiteral("offline now");
    EXPECT_TRUE(written);
}

TEST_F(ChatRender, TheServersAnswerToTheOwnGenderSetsTheNamePanelAgainAndLeavesTheStatePanel)
{
    MainGraphics.namePanel.enabled = false;
    MainGraphics.namePanel.caption = QStringLiteral("waiting");
    MainGraphics.statePanel.enabled = false;
    // The session's saved account, the first of the list, takes the byte as it came.
    const qint32 count = Accounts.Count, index = Accounts.CurrentIndex;
    Accounts.Count = 1;
    Accounts.CurrentIndex = 0;
    Accounts.SavedAccounts[0].CurrentIcon = 0;
    QByteArray female;
    AppendStringW8(female, QStringLiteral("me"));
    AppendByte(female, 1);
    ASSERT_TRUE(SendAndWait(*this, 48, female));
    EXPECT_TRUE(MainGraphics.namePanel.enabled);
    EXPECT_EQ(MainGraphics.namePanel.caption, QStringLiteral("me"));
    EXPECT_FALSE(MainGraphics.statePanel.enabled);
    EXPECT_TRUE(ChatUsers.At(ChatUsers.FindByName(QStringLiteral("me")))->Female);
    EXPECT_EQ(Accounts.SavedAccounts[0].CurrentIcon, 1);
    Accounts.Count = count;
    Accounts.CurrentIndex = index;
    // Someone else's change leaves the panels alone.
    MainGraphics.namePanel.enabled = false;
    QByteArray other;
    AppendStringW8(other, QStringLiteral("ann"));
    AppendByte(other, 0);
    ASSERT_TRUE(SendAndWait(*this, 48, other));
    EXPECT_FALSE(MainGraphics.namePanel.enabled);
    MainGraphics.namePanel.enabled = true;
    MainGraphics.statePanel.enabled = true;
}

namespace {
// What was written into the history below a folder since `before`: each file that grew or came, its path and the
// bytes it gained (all of them when it was rewritten) in hex, in path order. The picture the
// sample sends stands as "<picture>", so the sample does not hang on the encoder.
QString HistoryWritesText(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after,
                          const QByteArray& picture)
{
    const QString pictureHex = QString::fromLatin1(picture.toHex());
    QString out;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QByteArray old = before.value(it.key());
        const QByteArray added = it.value().startsWith(old) ? it.value().mid(old.size()) : it.value();
        // The history's own files: logs, picture stores and picture indexes; the list of unread
        // private chats beside them is saved on a timer.
        const bool history = it.key().endsWith(QLatin1String(".hvlog")) || it.key().endsWith(QLatin1String(".hvlid"))
                             || it.key().endsWith(QLatin1String(".hvlii"));
        if (!history || added.isEmpty())
            continue;
        out += it.key() + QLatin1Char('\n')
               + QString::fromLatin1(added.toHex()).replace(pictureHex, QStringLiteral("<picture>")) + QLatin1Char('\n');
    }
    return out;
}
}  // namespace

TEST_F(ChatRender, ASampleConversationLeavesTheHistoryFilesByteForByte)
{
    // Messages of every kind in a channel and a private chat, member lines and program lines, at a
    // fixed time: the history files they leave are those of the fixture, to the byte.
    ClientLogs.NextPictureId = 100;
    const QMap<QString, QByteArray> before = FilesBelow(history.path());
    SetVclClock([] { return DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(10, 0))); });
    c.chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    const QByteArray picture = Jpeg(40, 30);
    const QByteArray bodies[][2] = {
        {QByteArray(1, '\x00'), TextBody(QStringLiteral("hello [b]all[/b], me> see"))},
        {QByteArray(1, '\x01'), TextBody(QStringLiteral("waves"))},
        {QByteArray(1, '\x02'), PictureBody(QByteArray(1, '\x01') + picture)},
        {QByteArray(1, '\x02'), PictureBody(QByteArray(1, '\x01') + JpegClaiming(4000, 4000))},
        {QByteArray(1, '\x04'), FileMessageBody(FileRecord(QStringLiteral("notes.txt"), 700))},
    };
    int number = 1;
    for (const auto& b : bodies)
        Send(13, ChannelMessage(b[0][0], QStringLiteral("ann"), QStringLiteral("#main"), number++, b[1]));
    for (int kind : {0, 1})
        Send(14, PrivateMessage(kind, QStringLiteral("ann"), QStringLiteral("ann"), TextBody(QStringLiteral("psst"))));
    const QString mainLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#main")), 0);
    const QString annLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("&ann")), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return QFileInfo::exists(mainLog) && ReadWholeLogFile(mainLog).size() >= 6 && QFileInfo::exists(annLog)
               && ReadWholeLogFile(annLog).size() >= 3;
    }));
    ChatPart& chat = c.chatPart();
    chat.ShowChannelEvent(ceTopic, 1, QStringLiteral("news"), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceTopic, 1, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceJoined, 1, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceLeft, 1, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceState, 1, QStringLiteral("busy"), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceState, 1, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    chat.ShowChannelEvent(ceInvitedIn, 1, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    for (const char* style : {"normal", "system", "error", "error_nc", "normal_flash"})
        c.chatLines().AddSystemLine(QStringLiteral("line ") + QLatin1String(style), QStringLiteral("#main"), true, true,
                                    QLatin1String(style));
    c.chatLines().AddSystemLine(QStringLiteral("untimed"), QStringLiteral("&ann"), true, false, QStringLiteral("system"));
    c.chatLines().AddSystemLine(QStringLiteral("not kept"), QStringLiteral("#main"), false, true, QStringLiteral("normal"));
    c.chatLines().AddSystemLine(QStringLiteral("module failed"), QStringLiteral(";sys"), true, true, QStringLiteral("error"));
    SetVclClock({});

    const QString fixturePath = testenv::sourceDir() + QStringLiteral("tests/chat/render/SampleConversationHistory.txt");
    const QString actual = HistoryWritesText(before, FilesBelow(history.path()), picture);
    if (qEnvironmentVariableIsSet("HALVENOR_WRITE_HISTORY_FIXTURE")) {
        QFile out(fixturePath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toLatin1());
    }
    QFile fixture(fixturePath);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixturePath.toStdString();
    const QString expected = QString::fromLatin1(fixture.readAll());
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

TEST_F(ChatRender, MessagesMemberLinesAndProgramLinesGoThroughTheirConversation)
{
    // Each is appended to its window's conversation: a listener hears it once the history has it,
    // after the chat view (the first listener) has shown it.
    const QString mainLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#main")), 0);
    QStringList heard;
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        const int records = int(ReadWholeLogFile(mainLog).size());
        const int items = View()->ItemCount();
        const QString main = QStringLiteral("#main");
        QString what;
        if (const sChatMessage* m = e.As<sChatMessage>(); m && m->window == main)
            what = QStringLiteral("message ") + m->text;
        else if (const sChatEventLine* l = e.As<sChatEventLine>(); l && l->window == main)
            what = QStringLiteral("member ") + l->name + QLatin1Char(' ') + l->shown;
        else if (const sConversationSystemLine* s = e.As<sConversationSystemLine>(); s && s->window == main)
            what = QStringLiteral("line ") + s->text + (e.toHistory ? QString() : QStringLiteral(" (not kept)"));
        else
            return;
        heard.append(what + QStringLiteral(" | records ") + QString::number(records) + QStringLiteral(" items ")
                     + QString::number(items - base));
    });
    Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 1, TextBody(QStringLiteral("hello"))));
    ASSERT_TRUE(WaitItems(base + 5));
    const int shown = View()->ItemCount() - base;
    c.chatPart().ShowChannelEvent(ceTopic, 1, QStringLiteral("news"), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
    const int topicShown = View()->ItemCount() - base;
    c.chatLines().AddSystemLine(QStringLiteral("kept"), QStringLiteral("#main"), true, true, QStringLiteral("system"));
    c.chatLines().AddSystemLine(QStringLiteral("passing"), QStringLiteral("#main"), false, true, QStringLiteral("normal"));
    // A window that is not the user's has no conversation to go to.
    int elsewhere = 0;
    const int closedListener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        const sConversationSystemLine* s = e.As<sConversationSystemLine>();
        elsewhere += s && s->window == QLatin1String("#closed") ? 1 : 0;
    });
    c.chatLines().AddSystemLine(QStringLiteral("elsewhere"), QStringLiteral("#closed"), true, true, QStringLiteral("normal"));
    Conversations.UnsubscribeAll(closedListener);
    Conversations.UnsubscribeAll(listener);
    // ann is a woman: the line for her.
    const QString topic = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 30);
    ASSERT_EQ(heard.size(), 4);
    // The session marker comes with the first record.
    EXPECT_EQ(heard[0], QStringLiteral("message hello | records 2 items ") + QString::number(shown));
    EXPECT_EQ(heard[1], QStringLiteral("member ann ") + QString(topic).replace(QStringLiteral("%TOPIC%"), QStringLiteral("news"))
                            + QStringLiteral(" | records 3 items ") + QString::number(topicShown));
    EXPECT_EQ(heard[2].section(QLatin1Char('|'), 0, 0), QStringLiteral("line kept "));
    EXPECT_EQ(heard[3].section(QLatin1Char('|'), 0, 0), QStringLiteral("line passing (not kept) "));
    EXPECT_TRUE(heard[3].startsWith(QStringLiteral("line passing (not kept) | records 4 ")));
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(ChatRender, AnAppealToTheUserStandsOutWhereverItStands)
{
    // "me>" at the very start, further in, or not at all (a name without ">" is no appeal).
    struct Case {
        const char* text;
        const char* before;  // the text item before the appeal; null when there is no appeal
    };
    const Case cases[] = {{"me> at the start", ""}, {"hi me> further in", "hi "}, {"hi me, no appeal", nullptr}};
    int number = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const int from = View()->ItemCount();
        Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), number++, TextBody(QString::fromUtf8(k.text))));
        ASSERT_TRUE(WaitItems(from + 5));
        RichView& v = *View();
        int appeal = -1;
        for (int i = from; i < v.ItemCount(); ++i)
            if (v.GetItemStyle(i) == ChatStyles::stAppealToMe)
                appeal = i;
        if (!k.before) {
            EXPECT_EQ(appeal, -1);
            continue;
        }
        ASSERT_GE(appeal, 0);
        EXPECT_EQ(v.GetItemText(appeal), QStringLiteral("me>"));
        // The head's three items, then the text before the appeal (an empty run at the start).
        QString before;
        for (int i = from + 3; i < appeal; ++i)
            before += v.GetItemText(i);
        EXPECT_EQ(before, QString::fromUtf8(k.before));
    }
}

TEST_F(ChatRender, OnlyLinesShorterThanAThousandUnitsCanBeCorrected)
{
    // A line is remembered for the author's "*" corrections while it is shorter than 1000 code
    // units; a longer one stays as it is, and the correction stands as a message of its own.
    int number = 1;
    // Each line its own misspelt word, so that a correction can reach only its own line.
    for (const auto& [length, typo, fix] : {std::tuple{999, "hellp", "hello"}, std::tuple{1000, "wprld", "world"}}) {
        SCOPED_TRACE(length);
        const QString line = QLatin1String(typo) + QLatin1Char(' ') + QString(length - 6, QLatin1Char('x'));
        const qsizetype received = rig.bodies.size();
        Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), number++, TextBody(line)));
        ASSERT_TRUE(PumpUntil([&] { return rig.bodies.size() > received; }));
        RichView& v = *View();
        const int items = v.ItemCount();
        Send(13, ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), number++, TextBody(QLatin1Char('*') + QLatin1String(fix))));
        ASSERT_TRUE(PumpUntil([&] { return rig.bodies.size() > received + 1; }));
        QString corrected = line;
        corrected.replace(0, 5, QLatin1String(fix));
        bool showsCorrected = false;
        for (int i = base; i < v.ItemCount(); ++i)
            showsCorrected = showsCorrected || v.GetItemText(i) == corrected;
        EXPECT_EQ(showsCorrected, length < 1000);
        EXPECT_EQ(v.ItemCount() > items, length >= 1000) << "the correction shown as a message of its own";
    }
}

TEST_F(ChatRender, PicturesAreEnlargedFromOneAndAHalfTimesTheScreenScale)
{
    const double scale = c.formFacts().ScreenScale;
    c.connectionPart().NoteServerVersion(600);
    int number = 1;
    for (const auto& [screen, width] : {std::pair{1.49, 40}, std::pair{1.5, 60}}) {
        SCOPED_TRACE(screen);
        c.formFacts().ScreenScale = screen;
        RichView& v = *View();
        const int from = v.ItemCount();
        QByteArray body;
        AppendStringA24(body, QByteArray(1, '\x01') + Jpeg(40, 30));
        AppendStringA8(body, QByteArray(16, '\x11'));
        Send(13, ChannelMessage(2, QStringLiteral("ann"), QStringLiteral("#main"), number++, body));
        ASSERT_TRUE(WaitItems(from + 5));
        const std::shared_ptr<RVGraphic> picture = v.GetPicture(from + 3);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->CurrentImage().width(), width);
    }
    c.formFacts().ScreenScale = scale;
}

// The tray popup and the sound of a message or a member's line listen to its conversation after
// the view: each comes once the line is shown, in that order, before any later listener, and
// exactly in the cases they came in when they were the closing steps of the rendering.
TEST_F(ChatRender, TheTrayPopupAndTheSoundOfAMessageFollowItsViewInEveryCase)
{
    struct Case {
        const char* name;
        int kind;  // code 13's kind: 0 a text, 1 an action
        const char* author;
        const char* window;
        const char* text;
        bool ignored;
        bool muted;
        bool skip;
        QStringList expected;  // what happened, in order; "@early": before the line was whole
        int event = -1;        // a member's line of this kind (ShowChannelEvent) instead of a message
        bool replay = false;
    };
    const QString heard = QStringLiteral("heard skip=0");
    const Case cases[] = {
        {"text", 0, "ann", "#main", "hello", false, false, false, {"popup", "sound chat.wav", heard}},
        // The user's own lines never pop up.
        {"own text", 0, "me", "#main", "mine", false, false, false, {heard}},
        {"own action", 1, "me", "#main", "waves", false, false, false, {"sound change.wav", heard}},
        {"action", 1, "ann", "#main", "waves", false, false, false, {"popup", "sound change.wav", heard}},
        {"appeal to the user", 0, "ann", "#main", "me>look", false, false, false, {"popup", "sound chat.wav", heard}},
        {"ignored author", 0, "ann", "#main", "hidden", true, false, false, {}},
        {"muted window", 0, "ann", "#main", "quiet", false, true, false, {"popup", heard}},
        {"skip set, text", 0, "ann", "#main", "first", false, false, true, {"popup", heard}},
        {"skip set, action", 1, "ann", "#main", "nods", false, false, true, {"popup", heard}},
        // A window that is not open (a joined channel whose window is not made): nobody hears of
        // the line, so nothing shows, pops up or sounds, and the silence asked for stays for the
        // next message shown.
        {"skip set, window not open", 0, "ann", "#shut", "unseen", false, false, true, {}},
        // A member's line pops up unless it is the user's own; only a topic or a state change
        // sounds, never in a replay, a muted window or while the silence asked for lasts.
        {"join", 0, "ann", "#main", "", false, false, false, {"popup", heard}, ceJoined},
        {"leave", 0, "ann", "#main", "", false, false, false, {"popup", heard}, ceLeft},
        {"invitation", 0, "ann", "#main", "", false, false, false, {"popup", heard}, ceInvitedIn},
        {"topic", 0, "ann", "#main", "news", false, false, false, {"popup", "sound change.wav", heard}, ceTopic},
        {"state", 0, "ann", "#main", "away", false, false, false, {"popup", "sound change.wav", heard}, ceState},
        {"own topic", 0, "me", "#main", "mine", false, false, false, {"sound change.wav", heard}, ceTopic},
        {"own join", 0, "me", "#main", "", false, false, false, {heard}, ceJoined},
        {"topic, muted window", 0, "ann", "#main", "hush", false, true, false, {"popup", heard}, ceTopic},
        {"topic, skip set", 0, "ann", "#main", "first", false, false, true, {"popup", heard}, ceTopic},
        {"topic in a replay", 0, "ann", "#main", "old", false, false, false, {"popup", heard}, ceTopic, true},
        {"ignored member's topic", 0, "ann", "#main", "hidden", true, false, false, {}, ceTopic},
        {"topic, skip set, window not open", 0, "ann", "#shut", "unseen", false, false, true, {}, ceTopic},
    };
    Channels.AddChannel(QStringLiteral("#shut"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.AddChannel(QStringLiteral("#fence"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    hvMainSettingsStore& store = c.shellSettingsPart().MainSettingsStore();
    const sMainSettingsRecord savedSettings = store.Values();
    const bool stateSounds = Accounts.StateSounds;
    const hvTrayPopupMessagesClass::sEnvironment savedEnv = TrayPopupMessages.Env;
    Accounts.StateSounds = true;
    {
        auto settings = store.Change();
        settings->Sounds = true;
        settings->TrayPopupMessagesEnabled = true;
        settings->SoundEvents[int(EventSound::ChatRet)] = true;
        settings->SoundEvents[int(EventSound::Changes)] = true;
    }
    c.foundationPart().EventSoundPaths.clear();
    for (const char* s : {"message.wav", "chatret.wav", "chat.wav", "chat_priv.wav", "userjoin.wav", "userleav.wav",
                          "change.wav", "chanjoin.wav", "files.wav", "ringin.wav", "act_request.wav"})
        c.foundationPart().EventSoundPaths.append(QStringLiteral("/sounds/") + QLatin1String(s));
    IgnoreList.Clear();
    IgnoreList.FilePath.clear();

    QStringList happened;
    // What a listener sees of the view: the items of the line so far, against the whole line.
    const auto shown = [&] { return View()->ItemCount(); };
    int whole = -1;
    QList<std::pair<QString, int>> steps;
    soundplayback::SetHook([&](soundplayback::Request, const QString& path) {
        steps.append({QStringLiteral("sound ") + QFileInfo(path).fileName(), shown()});
    });
    TrayPopupMessages.Env.PopupsAllowed = [] { return true; };
    TrayPopupMessages.Env.StartTickTimer = [&] {
        steps.append({QStringLiteral("popup"), shown()});
        return false;
    };
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        if (!e.As<sChatMessage>() && !e.As<sChatEventLine>())
            return;
        whole = shown();
        steps.append({QStringLiteral("heard skip=") + QString::number(int(c.chatPart().SkipNextMessageSound)), whole});
    });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        steps.clear();
        const qsizetype received = rig.bodies.size();
        TrayPopupMessages.LastKey.clear();
        c.shellSoundPart().LastUserEventSoundTick = 0;
        c.chatPart().SkipNextMessageSound = k.skip;
        if (k.ignored) {
            hvIgnoreList::sIgnoreList rule;
            rule.IdentifyValue = QStringLiteral("ann");
            rule.IgnoreValue = 0xFFFF;
            IgnoreList.SetItem(rule);
        }
        const quint8 modes[7] = {0, 0, quint8(k.muted ? 2 : 0), 0, 0, 0, 0};
        Channels.SetIndividualSettings(QStringLiteral("#main"), modes);
        if (k.event >= 0) {
            HistoryReplayRunning = k.replay;
            c.chatPart().ShowChannelEvent(k.event, ChatUsers.FindByName(QLatin1String(k.author)), QLatin1String(k.text),
                                          QLatin1String(k.window), QStringLiteral("N/A"), QString());
            HistoryReplayRunning = false;
        } else {
            Send(13, ChannelMessage(k.kind, QLatin1String(k.author), QLatin1String(k.window), 1,
                                    TextBody(QLatin1String(k.text))));
        }
        // The user's own line into a channel without a window, of which nothing comes: once the
        // dispatcher has it, the case's own message was handled before it.
        Send(13, ChannelMessage(0, QStringLiteral("me"), QStringLiteral("#fence"), 2, TextBody(QStringLiteral("fence"))));
        ASSERT_TRUE(PumpUntil([&] { return rig.bodies.size() >= received + (k.event >= 0 ? 1 : 2); }));
        EXPECT_EQ(c.chatPart().SkipNextMessageSound, k.skip && k.window == QLatin1String("#shut"));
        IgnoreList.Clear();
        happened.clear();
        for (const auto& [what, items] : steps)
            happened.append(what + (items != whole && k.window == QLatin1String("#main") ? QStringLiteral("@early") : QString()));
        QStringList expected;
        for (const QString& e : k.expected)
            expected.append(e);
        EXPECT_EQ(happened.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
    }
    Conversations.UnsubscribeAll(listener);
    soundplayback::SetHook(nullptr);
    TrayPopupMessages.Env = savedEnv;
    TrayPopupMessages.Clear();
    *store.Change() = savedSettings;
    Accounts.StateSounds = stateSounds;
    c.chatPart().SkipNextMessageSound = false;
    Channels.DeleteIndividualSettings(Channels.FindIndividualSettings(QStringLiteral("#main")));
    Channels.RemoveChannel(QStringLiteral("#shut"));
    Channels.RemoveChannel(QStringLiteral("#fence"));
}

// The popup of an invitation reads as the line does: the inviter's name (with the address when
// addresses are shown) and the channel both in place of their placeholders. A name that looks like
// markup shows as it is.
TEST_F(ChatRender, AnInvitationsPopupNamesTheInviterAndTheChannel)
{
    Send(20, testpeer::OnlineUserBody(QStringLiteral("[b]eve[/b]"), true));
    ASSERT_TRUE(PumpUntil([] { return ChatUsers.Count == 3; }));
    ASSERT_TRUE(c.languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
    const QString pattern = c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 74);
    ASSERT_TRUE(pattern.contains(QStringLiteral("%NAME%")) && pattern.contains(QStringLiteral("%CHAN%")))
        << pattern.toStdString();
    const int ann = ChatUsers.FindByName(QStringLiteral("ann"));
    const int eve = ChatUsers.FindByName(QStringLiteral("[b]eve[/b]"));
    ASSERT_GE(ann, 0);
    ASSERT_GE(eve, 0);
    const QString address = ChatUsers.At(ann)->Address;
    hvMainSettingsStore& store = c.shellSettingsPart().MainSettingsStore();
    const sMainSettingsRecord savedSettings = store.Values();
    const hvTrayPopupMessagesClass::sEnvironment savedEnv = TrayPopupMessages.Env;
    TrayPopupMessages.Env.PopupsAllowed = [] { return true; };
    TrayPopupMessages.Env.StartTickTimer = [] { return false; };
    const struct {
        int user;
        bool showAddresses;
        QString name;
    } cases[] = {{ann, false, QStringLiteral("ann")},
                 {ann, true, QStringLiteral("ann (") + address + QLatin1Char(')')},
                 {eve, false, QStringLiteral("[b]eve[/b]")}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        {
            auto settings = store.Change();
            settings->TrayPopupMessagesEnabled = true;
            settings->ChatWindow3 = k.showAddresses;
        }
        TrayPopupMessages.Clear();
        TrayPopupMessages.LastKey.clear();
        c.chatPart().ShowChannelEvent(ceInvitedIn, k.user, QString(), QStringLiteral("#main"), QStringLiteral("N/A"), QString());
        ASSERT_EQ(TrayPopupMessages.PopupCount, 1);
        const QString shown = TrayPopupMessages.Popups[0].Window->rvTrayPopupMessage->GetPlainText();
        QString expected = pattern;
        expected.replace(QStringLiteral("%NAME%"), k.name).replace(QStringLiteral("%CHAN%"), QStringLiteral("#main"));
        EXPECT_EQ(shown.simplified().toStdString(), expected.simplified().toStdString());
    }
    TrayPopupMessages.Clear();
    TrayPopupMessages.Env = savedEnv;
    *store.Change() = savedSettings;
}

// A private chat that opens in the middle of a channel's replay shows its recent lines, and the
// channel's replay goes on: its later stored messages are not written to the history again.
TEST_F(ChatRender, APrivateChatOpeningDuringAChannelReplayLeavesTheReplayRunning)
{
    // ann's private chat has a recent line saved; its window is closed again.
    c.foundationPart().HistoryFolder = history.path() + QLatin1Char('/');
    c.chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    ASSERT_NE(ChanVis.Find(QStringLiteral("&ann")), nullptr);
    const QString recent = ChanVis.RecentPrivatePath(ChanVis.Find(QStringLiteral("&ann"))->FileName);
    ASSERT_FALSE(recent.isEmpty());
    Send(14, PrivateMessage(0, QStringLiteral("ann"), QStringLiteral("ann"), TextBody(QStringLiteral("earlier"))));
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo(recent).size() > 0; }));
    c.chatLines().CloseChatWindow(QStringLiteral("&ann"), false);
    ASSERT_EQ(ChanVis.FindWindow(QStringLiteral("&ann")), -1);

    const QString mainLog = ClientLogs.BuildLogPath(HistoryLogNameOf(QStringLiteral("#main")), 0);
    const qint64 loggedBefore = QFileInfo(mainLog).size();
    QByteArray begin;
    AppendByte(begin, 0);
    AppendStringW8(begin, QStringLiteral("#main"));
    Send(91, begin);
    QByteArray first = ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 1, TextBody(QStringLiteral("stored one")));
    AppendDouble(first, 45000.25);
    Send(13, first);
    auto shows = [&](const QString& window, const QString& text) {
        RichView* v = View(window);
        for (int i = 0; v && i < v->ItemCount(); ++i)
            if (v->GetItemText(i) == text)
                return true;
        return false;
    };
    // ann writes meanwhile: her chat opens and replays its recent line; the channel replay keeps
    // the time of its last stored line.
    Send(14, PrivateMessage(0, QStringLiteral("ann"), QStringLiteral("ann"), TextBody(QStringLiteral("now"))));
    ASSERT_TRUE(PumpUntil([&] { return shows(QStringLiteral("&ann"), QStringLiteral("earlier")); }));
    EXPECT_DOUBLE_EQ(c.chatPart().ReplayedMessageTime, 45000.25);
    QByteArray second = ChannelMessage(0, QStringLiteral("ann"), QStringLiteral("#main"), 2, TextBody(QStringLiteral("stored two")));
    AppendDouble(second, 45000.5);
    Send(13, second);
    ASSERT_TRUE(PumpUntil([&] { return shows(QStringLiteral("#main"), QStringLiteral("stored two")); }));
    EXPECT_TRUE(shows(QStringLiteral("&ann"), QStringLiteral("earlier")));
    EXPECT_TRUE(HistoryReplayRunning);
    EXPECT_DOUBLE_EQ(c.chatPart().ReplayedMessageTime, 45000.5);
    EXPECT_EQ(QFileInfo(mainLog).size(), loggedBefore);

    QByteArray end;
    AppendByte(end, 1);
    AppendStringW8(end, QStringLiteral("#main"));
    Send(91, end);
    ASSERT_TRUE(PumpUntil([] { return !HistoryReplayRunning; }));
}
