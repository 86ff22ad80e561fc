// Plug-in events and premoderation through the real paths: server commands from the test peer
// reach the started plug-ins' queues and are delivered from the posted message, in order and
// in the interface's byte formats; premoderation rewrites or drops texts inline, in slot order.
#include "tests/extensions/PluginSessionFixture.h"

#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/model/hvMesVis.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/chat/ChatStores.h"

#include <QTemporaryDir>

using namespace plugintest;

namespace {

QByteArray JoinOrLeave(const QString& name, const QString& channel)
{
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringW8(p, channel);
    return p;
}

QByteArray TopicChange(const QString& setter, const QString& channel, const QString& topic)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, setter);
    AppendStringW8(p, channel);
    AppendStringW8(p, topic);
    AppendStringW8(p, setter);
    AppendDouble(p, 46000.25);
    return p;
}

std::vector<uint32_t> Ids(const SamplePluginState* s)
{
    std::vector<uint32_t> ids;
    for (const SampleEvent& e : s->events)
        ids.push_back(e.id);
    return ids;
}

const SampleEvent* Find(const SamplePluginState* s, uint32_t id)
{
    for (const SampleEvent& e : s->events)
        if (e.id == id)
            return &e;
    return nullptr;
}

using PluginEvents = PluginSessionTest;

TEST_F(PluginEvents, ChannelTrafficReachesThePluginInOrderWithItsBytes)
{
    Install(QStringLiteral("a.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_NE(s, nullptr);
    Receive(24, JoinOrLeave(QStringLiteral("ann"), QStringLiteral("#main")));
    Receive(23, JoinOrLeave(QStringLiteral("ann"), QStringLiteral("#main")));
    Receive(13, ChannelText(QStringLiteral("ann"), QStringLiteral("#main"), QStringLiteral("hello there"), 0));
    Receive(13, ChannelText(QStringLiteral("me"), QStringLiteral("#main"), QStringLiteral("waves"), 1));
    Pump();
    ASSERT_EQ(Ids(s), (std::vector<uint32_t>{33, 32, 5, 5}));
    EXPECT_EQ(s->events[0].data, W32(QStringLiteral("#main")) + Record(QStringLiteral("ann"), true));
    EXPECT_EQ(s->events[1].data, W32(QStringLiteral("#main")) + Record(QStringLiteral("ann"), true));
    EXPECT_EQ(s->events[2].data, Record(QStringLiteral("ann"), true) + W32(QStringLiteral("#main")) + U32(0)
                                     + W32(QStringLiteral("hello there")) + A32(""));
    EXPECT_EQ(s->events[3].data, Record(QStringLiteral("me"), false) + W32(QStringLiteral("#main")) + U32(1)
                                     + W32(QStringLiteral("waves")) + A32(""));
}

TEST_F(PluginEvents, EventsWaitForThePostedMessageAndSkipStoppedPlugins)
{
    Install(QStringLiteral("a.hvplug"));
    Install(QStringLiteral("b.hvplug"));
    SamplePluginState* a = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_NE(a, nullptr);
    c().extensionsPart().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(QStringLiteral("#main")));
    EXPECT_TRUE(a->events.empty()) << "delivered inside the code that raised it";
    Pump();
    ASSERT_EQ(Ids(a), (std::vector<uint32_t>{9}));
    // b is listed but stopped: what is raised now never reaches it, even after it starts.
    c().extensionsPart().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(QStringLiteral(";sys")));
    ASSERT_TRUE(c().extensionsPart().StartPlugin(1));
    SamplePluginState* b = Sample(QStringLiteral("b.hvplug"));
    Pump();
    EXPECT_TRUE(b->events.empty());
    EXPECT_EQ(Ids(a), (std::vector<uint32_t>{9, 9}));
    // An event without data arrives as a valid pointer with length 0.
    c().extensionsPart().NotifyPlugins(PluginEvent(42), QByteArray());
    Pump();
    ASSERT_EQ(b->events.size(), 1u);
    EXPECT_EQ(b->events[0].id, 42u);
    EXPECT_TRUE(b->events[0].data.empty());
}

TEST_F(PluginEvents, PremoderationRewritesOrDropsChannelAndPrivateTexts)
{
    struct Case {
        const char* what;
        int code, kind;
        uint32_t premoderationKind;
        QString window;
        uint32_t event;
    };
    const Case cases[] = {
        {"channel text", 13, 0, 0, QStringLiteral("#main"), 5},
        {"channel action", 13, 1, 1, QStringLiteral("#main"), 5},
        {"private text", 14, 0, 10, QStringLiteral("&ann"), 10},
        {"private action", 14, 1, 11, QStringLiteral("&ann"), 10},
    };
    Install(QStringLiteral("a.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_NE(s, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto send = [&](const QString& text) {
            Receive(k.code, k.code == 13 ? ChannelText(QStringLiteral("ann"), QStringLiteral("#main"), text, k.kind)
                                         : PrivateText(QStringLiteral("ann"), QStringLiteral("ann"), text, k.kind));
            Pump();
        };
        s->events.clear();
        s->premoderated.clear();
        s->rewrite = true;
        s->replacement = u"a clean text";
        s->replacementLength = -1;
        send(QStringLiteral("rude words"));
        ASSERT_EQ(s->premoderated.size(), 1u);
        EXPECT_EQ(s->premoderated[0].first, k.premoderationKind);
        EXPECT_EQ(s->premoderated[0].second, u"rude words");
        ASSERT_NE(Find(s, k.event), nullptr);
        EXPECT_NE(Find(s, k.event)->data.find(W32(QStringLiteral("a clean text"))), std::string::npos);
        EXPECT_TRUE(ViewText(k.window).contains(QStringLiteral("a clean text")));
        EXPECT_FALSE(ViewText(k.window).contains(QStringLiteral("rude words")));

        // Emptied: the message disappears without trace, also for the plug-ins.
        s->events.clear();
        s->replacementLength = 0;
        send(QStringLiteral("spam spam"));
        EXPECT_EQ(Find(s, k.event), nullptr);
        EXPECT_FALSE(ViewText(k.window).contains(QStringLiteral("spam")));

        // A changed buffer with the answer 0 counts as unchanged.
        s->replacementLength = -1;
        s->answer = 0;
        send(QStringLiteral("kept as sent"));
        EXPECT_TRUE(ViewText(k.window).contains(QStringLiteral("kept as sent")));
        s->answer = 1;
    }
}

TEST_F(PluginEvents, PremoderationIsAChainInSlotOrderCutToTheCallersLimit)
{
    Install(QStringLiteral("a.hvplug"));
    Install(QStringLiteral("b.hvplug"));
    Install(QStringLiteral("c.hvplug"));
    SamplePluginState* a = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_TRUE(c().extensionsPart().StartPlugin(2));
    SamplePluginState* cc = Sample(QStringLiteral("c.hvplug"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(cc, nullptr);
    a->append = u" +a";
    cc->append = u" +c";
    Receive(13, ChannelText(QStringLiteral("ann"), QStringLiteral("#main"), QStringLiteral("base")));
    ASSERT_EQ(cc->premoderated.size(), 1u);
    EXPECT_EQ(cc->premoderated[0].second, u"base +a");
    EXPECT_TRUE(ViewText(QStringLiteral("#main")).contains(QStringLiteral("base +a +c")));

    // A topic is cut to 255 code units, whatever length the plug-in claims; the event carries
    // the setter's record, the channel and the topic as stored.
    a->append.clear();
    cc->append.clear();
    cc->rewrite = true;
    cc->replacement = std::u16string(300, u'x');
    cc->replacementLength = 70000;
    Receive(30, TopicChange(QStringLiteral("ann"), QStringLiteral("#main"), QStringLiteral("old news")));
    Pump();
    EXPECT_EQ(cc->premoderated.back().first, 5u);
    const QString stored = Channels.Items[size_t(Channels.FindByName(QStringLiteral("#main")))]->Topic;
    EXPECT_EQ(stored, QString(255, QLatin1Char('x')));
    const SampleEvent* topic = Find(a, 6);
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->data, Record(QStringLiteral("ann"), true) + W32(QStringLiteral("#main")) + W32(stored));
}

TEST_F(PluginEvents, APluginThatThrowsIsReportedAndStopped)
{
    Install(QStringLiteral("a.hvplug"));
    Install(QStringLiteral("b.hvplug"));
    SamplePluginState* a = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_TRUE(c().extensionsPart().StartPlugin(1));
    SamplePluginState* b = Sample(QStringLiteral("b.hvplug"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Premoderation: reported with the fixed text, stopped, and the next plug-in still runs.
    a->throwOnPremoderation = true;
    b->rewrite = true;
    b->replacement = u"from b";
    Receive(13, ChannelText(QStringLiteral("ann"), QStringLiteral("#main"), QStringLiteral("original")));
    EXPECT_EQ(ErrorLines(), QStringList{QStringLiteral("Error in plugin 'a.hvplug' (Premoderation 0). Plugin is disactivated.")});
    EXPECT_FALSE(IsLoaded(QStringLiteral("a.hvplug")));
    EXPECT_TRUE(ViewText(QStringLiteral("#main")).contains(QStringLiteral("from b")));
    // Started list untouched: it starts again with the client.
    EXPECT_TRUE(StartedInIni(QStringLiteral("a.hvplug"), true));

    // An event: reported with text 6, the plug-in stopped, the rest of its queue dropped.
    Pump();
    b->rewrite = false;
    b->events.clear();
    b->throwOnEvent = 9;
    c().extensionsPart().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(QStringLiteral("one")));
    c().extensionsPart().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(QStringLiteral("two")));
    Pump();
    ASSERT_EQ(ErrorLines().size(), 2);
    EXPECT_EQ(ErrorLines()[1], QStringLiteral("Plugins#6|%SERV%|%CODE%|b.hvplug|9|%CHAN%"));
    EXPECT_FALSE(IsLoaded(QStringLiteral("b.hvplug")));
    EXPECT_EQ(Plugins.Slots[1].active, 0);
    EXPECT_TRUE(Plugins.Slots[1].queue.isEmpty());
}

TEST_F(PluginEvents, PersonalMessageMainTextIsPremoderatedTheOtherItemsKept)
{
    fChatClient = &c();
    fMessages = new TfMessages(hvLinks::OfMainForm());
    fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
    // The arrival is stored and its unread mark written under this test's own history folder.
    QTemporaryDir history;
    ASSERT_TRUE(history.isValid());
    const QString savedHistoryRoot = ClientLogs.HistoryFolder;
    ClientLogs.HistoryFolder = history.path() + QLatin1Char('/');
    Accounts.MessageStoreLogin = QStringLiteral("me");
    ReceivedMessageStore.Reset();
    Install(QStringLiteral("a.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_NE(s, nullptr);
    s->rewrite = true;
    s->replacement = u"polite";
    QByteArray packed;
    AppendWord(packed, 2);
    AppendStringW16(packed, QStringLiteral("rude"));
    AppendStringW16(packed, QStringLiteral("second item"));
    QByteArray body;
    AppendByte(body, 0);
    AppendStringW8(body, QStringLiteral("ann"));
    AppendDouble(body, 46001.5);
    AppendStringA16(body, CompressString(packed));
    AppendStringA24(body, QByteArray());
    AppendStringA16(body, QByteArray());
    AppendStringA8(body, QByteArray());
    Receive(31, body);
    Pump();
    ASSERT_FALSE(s->premoderated.empty());
    EXPECT_EQ(s->premoderated.back().first, 12u);
    EXPECT_EQ(s->premoderated.back().second, u"rude");
    const SampleEvent* e = Find(s, 10);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, Record(QStringLiteral("ann"), true) + U32(3) + W32(QStringLiteral("polite")) + A32("")
                           + U32(0xFFFFFFFF));
    ASSERT_EQ(ReceivedMessages.Count, 1);
    QByteArray expected;
    AppendWord(expected, 2);
    AppendStringW16(expected, QStringLiteral("polite"));
    AppendStringW16(expected, QStringLiteral("second item"));
    EXPECT_EQ(ReceivedMessages.At(0).Body, expected);
    rig.reset();
    delete fSendMessages;
    delete fMessages;
    fSendMessages = nullptr;
    fMessages = nullptr;
    fChatClient = nullptr;
    ReceivedMessageStore.Reset();
    Accounts.MessageStoreLogin.clear();
    ClientLogs.HistoryFolder = savedHistoryRoot;
}

TEST_F(PluginEvents, PersonalMessageEventMarksWhereThePictureStands)
{
    fChatClient = &c();
    ReceivedMessageStore.Reset();
    Install(QStringLiteral("a.hvplug"));
    SamplePluginState* s = ScanAndStart(QStringLiteral("a.hvplug"));
    ASSERT_NE(s, nullptr);
    const QString mark = c().languageTexts().GetLangString(QStringLiteral("MainWindow"), 19);
    ASSERT_FALSE(mark.isEmpty());
    // The picture's place in "hello": at the start, inside, at the end, and past the end (where
    // the text is handed on as it is).
    const struct {
        int position;
        QString text;
    } cases[] = {
        {0, mark + QStringLiteral("hello")},
        {2, QStringLiteral("he") + mark + QStringLiteral("llo")},
        {5, QStringLiteral("hello") + mark},
        {6, QStringLiteral("hello")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.position);
        QByteArray packed;
        AppendWord(packed, 1);
        AppendStringW16(packed, QStringLiteral("hello"));
        QByteArray picture;
        AppendU24(picture, k.position);
        AppendByte(picture, 1);
        picture += "jpeg";
        QByteArray body;
        AppendByte(body, 0x04);
        AppendStringW8(body, QStringLiteral("ann"));
        AppendDouble(body, 46001.5);
        AppendStringA16(body, CompressString(packed));
        AppendStringA24(body, picture);
        AppendStringA16(body, QByteArray());
        AppendStringA8(body, QByteArray());
        const size_t before = s->events.size();
        Receive(31, body);
        Pump();
        const SampleEvent* e = nullptr;
        for (size_t i = before; i < s->events.size(); ++i)
            if (s->events[i].id == 10)
                e = &s->events[i];
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->data, Record(QStringLiteral("ann"), true) + U32(3) + W32(k.text) + A32("jpeg")
                               + U32(uint32_t(k.position)));
    }
    rig.reset();
    fChatClient = nullptr;
    ReceivedMessageStore.Reset();
}

}  // namespace
