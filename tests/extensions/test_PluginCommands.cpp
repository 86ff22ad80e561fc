// A started plug-in's commands (ProcessPluginRequest) give exact packets at the test peer, only
// when the user could do the same; its data requests (GetDataForPlugin) answer in the event
// formats, with the size probe and a short buffer.
#include "tests/extensions/PluginSessionFixture.h"

#include "client/foundation/wire/Md5Hex.h"

#include <QBuffer>
#include <QImage>
#include "tests/support/SystemLinesHeard.h"
#include "client/parts/ChatLines.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/shell/SoundPlayback.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"

using namespace plugintest;

namespace {

// Runs one started copy of the sample plug-in and speaks to the client through the callbacks that
// copy was given. Command and Data therefore take the same way in as a real plug-in's calls, key
// included, while Next looks at what came out at the peer.
class PluginCommands : public PluginSessionTest {
protected:
    void SetUp() override
    {
        PluginSessionTest::SetUp();
        // Later than 589, the lowest version at which the plug-in data test below sees its packet
        // sent.
        c().connectionPart().NoteServerVersion(595);
        Install(QStringLiteral("cmd.hvplug"));
        s = ScanAndStart(QStringLiteral("cmd.hvplug"));
        ASSERT_NE(s, nullptr);
    }
    // The bytes are lent for the length of the call. Effects inside the client, such as an opened
    // or closed window, can be checked as soon as it returns; packets need a wait at the peer.
    void Command(uint32_t id, const std::string& data)
    {
        s->request(s->key, id, reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()));
    }
    // The payload of the next packet of that command at the peer; empty when none came.
    QByteArray Next(int command, int waitMs = testpeer::kWaitMs)
    {
        // A missing packet gives a marker text instead of an empty array, so it can't be mistaken
        // for a packet with an empty payload. Tests that expect silence pass a short wait, as they
        // sit it out in full.
        PeerFrame f;
        return peer.TakePacket(command, &f, waitMs) ? f.payload : QByteArray("<none>");
    }
    // Asks twice, as a plug-in does: a null buffer of size 0 yields the size needed, then a buffer
    // of just that size must be filled completely. A size of 0 means no answer, so the second call
    // is left out and the result is empty.
    std::string Data(uint32_t request, const std::string& input = std::string())
    {
        const uint8_t* in = input.empty() ? nullptr : reinterpret_cast<const uint8_t*>(input.data());
        const uint32_t size = s->getData(s->key, request, nullptr, 0, in, uint32_t(input.size()));
        std::string out(size, '\0');
        if (size > 0) {
            EXPECT_EQ(s->getData(s->key, request, reinterpret_cast<uint8_t*>(out.data()), size, in,
                                 uint32_t(input.size())),
                      size);
        }
        return out;
    }
    // Points into the loaded library, so it is valid no longer than the plug-in stays loaded.
    SamplePluginState* s = nullptr;
};

TEST_F(PluginCommands, ChannelTextOnlyForTextAndActionWhileLoggedIn)
{
    // The two refused commands go first. Had either been sent, its packet would be the first 248
    // at the peer and the comparison with "waves" would fail.
    Command(HV_COMMAND_CHANNEL_TEXT, W32(QStringLiteral("Lobby")) + U32(2) + W32(QStringLiteral("picture kind")));
    Command(HV_COMMAND_CHANNEL_TEXT, W32(QStringLiteral("&ann")) + U32(0) + W32(QStringLiteral("not a channel")));
    Command(HV_COMMAND_CHANNEL_TEXT, W32(QStringLiteral("Lobby")) + U32(1) + W32(QStringLiteral("waves")));
    QByteArray expected;
    AppendByte(expected, 1);
    AppendStringW8(expected, QStringLiteral("Lobby"));
    AppendStringA16(expected, CompressString(StringWToBin(QStringLiteral("waves"))));
    EXPECT_EQ(Next(248), expected);
    // The accepted packet has been taken already, so a further 248 could come just from a refused
    // command.
    EXPECT_EQ(Next(248, 200), QByteArray("<none>")) << "kind 2 or a private name sent something";
    c().sessionPart().OutOfSession = true;
    Command(HV_COMMAND_CHANNEL_TEXT, W32(QStringLiteral("Lobby")) + U32(0) + W32(QStringLiteral("not yet")));
    EXPECT_EQ(Next(248, 200), QByteArray("<none>"));
}

TEST_F(PluginCommands, RestrictionOnlyWithTheRightAndAValidObject)
{
    const std::string reason = W32(QStringLiteral("  spam  "));
    // The blanks around the name and the reason are deliberate input: the expected packet holds
    // "bob" and "spam" without them.
    const std::string byName = U32(3) + W32(QStringLiteral("bob  ")) + U32(2) + W32(QStringLiteral("#main"))
                               + F64(1.5) + reason + U32(1);
    Command(HV_COMMAND_RESTRICTION, byName);
    EXPECT_EQ(Next(230, 200), QByteArray("<none>")) << "a user without restriction rights";
    // With this bit set, the very command that was refused above goes through further down.
    Accounts.Rights = 0x08;
    // 31 digits, one short of a computer id.
    Command(HV_COMMAND_RESTRICTION, U32(2) + W32(QString(31, QLatin1Char('a'))) + U32(0) + W32(QString()) + F64(1)
                                        + reason + U32(0));
    // Reuses the good command up to its reason. The reason is 4 + 8 * 2 = 20 bytes and the last
    // word 4, so 24 bytes are cut off and a blank reason with a new last word takes their place.
    Command(HV_COMMAND_RESTRICTION, byName.substr(0, byName.size() - reason.size() - 4) + W32(QStringLiteral("   ")) + U32(0));
    Command(HV_COMMAND_RESTRICTION, U32(3) + W32(QStringLiteral("bob")) + U32(6) + W32(QString()) + F64(1) + reason + U32(0));
    Command(HV_COMMAND_RESTRICTION, byName);
    // The expected packet in wire order: the type 2 and its channel, the duration as a double,
    // then the byte 0x01 followed by four fields, of which the name alone is filled, then the
    // reason and the anonymous byte.
    QByteArray expected;
    AppendByte(expected, 1);
    AppendByte(expected, 2);
    AppendStringW8(expected, QStringLiteral("#main"));
    AppendDouble(expected, 1.5);
    AppendByte(expected, 0x01);
    AppendStringW8(expected, QStringLiteral("bob"));
    AppendStringA8(expected, {});
    AppendStringA8(expected, {});
    AppendStringA8(expected, {});
    AppendStringW8(expected, QStringLiteral("spam"));
    AppendByte(expected, 1);
    EXPECT_EQ(Next(230), expected) << "the bad id, the blank reason and type 6 sent nothing";
    // A computer id of exactly 32 digits.
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The last word is 7 here, which must not count as anonymous.
    Command(HV_COMMAND_RESTRICTION, U32(2) + W32(id) + U32(0) + W32(QString()) + F64(2) + reason + U32(7));
    const QByteArray p = Next(230);
    // The 32 hex digits travel as 16 raw bytes behind a length byte. The search covers the whole
    // packet, so the position of the field is not checked.
    EXPECT_NE(p.indexOf(PackStringA8(HexToBin16(id.toLatin1()))), -1);
    EXPECT_EQ(p.at(p.size() - 1), 0) << "anonymous only for the value 1";
}

TEST_F(PluginCommands, GreetingOnlyForAJoinedChannelTheUserModerates)
{
    // The greeting packet carries the channel's flags and picture level along. Distinct values, 5
    // and 3, show that the current ones are sent back unchanged.
    Channels.Items[size_t(Channels.FindByName(QStringLiteral("#main")))]->Flags = 0x05;
    Channels.Items[size_t(Channels.FindByName(QStringLiteral("#main")))]->PictureLevel = 3;
    Command(HV_COMMAND_GREETING, W32(QStringLiteral("#main")) + W32(QStringLiteral("hi")));
    EXPECT_EQ(Next(227, 200), QByteArray("<none>")) << "no moderator right";
    Accounts.Rights = 0x10;
    Command(HV_COMMAND_GREETING, W32(QStringLiteral("#other")) + W32(QStringLiteral("hi")));
    EXPECT_EQ(Next(227, 200), QByteArray("<none>")) << "not joined";
    Command(HV_COMMAND_GREETING, W32(QStringLiteral("#main")) + W32(QStringLiteral("   ")));
    // A greeting of blanks is sent as an empty one. The 16 bytes are: the byte 1, the length 5,
    // ten bytes of name, flags 5, picture level 3 and a two-byte length of 0.
    EXPECT_EQ(Next(227), QByteArray("\x01\x05#\0m\0a\0i\0n\0\x05\x03\x00\x00", 16));
    Command(HV_COMMAND_GREETING, W32(QStringLiteral("#main")) + W32(QStringLiteral("hi")));
    // For "hi" the length word is 5: one byte 0 for uncompressed, then four bytes of UTF-16 text.
    EXPECT_EQ(Next(227).right(7), QByteArray("\x05\x00\x00h\0i\0", 7));
    const QString longGreeting(3000, QLatin1Char('g'));
    Command(HV_COMMAND_GREETING, W32(QStringLiteral("#main")) + W32(longGreeting));
    const QByteArray packed = Next(227);
    // Index 16 is the compression byte: 2 bytes, 10 of name, flags, level and the length word fill
    // 0 to 15. The packed text starts right after it.
    EXPECT_EQ(packed.at(16), 1) << "a greeting that compresses travels compressed";
    EXPECT_EQ(packed.mid(17), CompressString(StringWToBin(longGreeting)));
}

TEST_F(PluginCommands, PersonalMessageIsCutToTheServersLimit)
{
    // Two characters of the limit are kept back, so 5000 leaves 4998 of the 50000 given.
    sServerOptions.PrivateTextMax = 5000;
    Command(HV_COMMAND_PERSONAL_MESSAGE, W32(QStringLiteral("ann")) + U32(1) + W32(QString(50000, QLatin1Char('z'))));
    const QByteArray p = Next(242);
    hvDataGet d;
    d.SetData(p);
    // The command's word 1 appears in the packet as the byte 2; the next test shows that 0 stays
    // 0.
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
    // The text travels in a compressed block that starts with a word 1, followed by the text
    // behind a two-byte length.
    const QByteArray block = DecompressString(d.ReadStringA16());
    hvDataGet b;
    b.SetData(block);
    EXPECT_EQ(b.ReadWord(), 1);
    EXPECT_EQ(b.ReadStringW16(), QString(4998, QLatin1Char('z')));
    // Nothing may follow the text inside the block.
    EXPECT_EQ(b.Remaining(), 0);
}

TEST_F(PluginCommands, PersonalMessageNeedsALimitOfThree)
{
    // With two characters kept back, a limit of 2 leaves no text to send, so no packet goes out. A
    // limit of 3 leaves one: "abc" becomes "a".
    sServerOptions.PrivateTextMax = 2;
    Command(HV_COMMAND_PERSONAL_MESSAGE, W32(QStringLiteral("ann")) + U32(0) + W32(QStringLiteral("abc")));
    EXPECT_EQ(Next(242, 200), QByteArray("<none>"));
    sServerOptions.PrivateTextMax = 3;
    Command(HV_COMMAND_PERSONAL_MESSAGE, W32(QStringLiteral("ann")) + U32(0) + W32(QStringLiteral("abc")));
    QByteArray block;
    AppendWord(block, 1);
    AppendStringW16(block, QStringLiteral("a"));
    QByteArray expected;
    AppendByte(expected, 0);
    AppendStringW8(expected, QStringLiteral("ann"));
    AppendStringA16(expected, CompressString(block));
    EXPECT_EQ(Next(242), expected);
}

TEST_F(PluginCommands, PrivateChatOpensTheWindowAndSendsOnlyTextOrAction)
{
    // The window is opened before the kind is judged: kind 2 sends nothing, yet "&ann" exists
    // afterwards.
    Command(HV_COMMAND_PRIVATE_TEXT, W32(QStringLiteral("ann")) + U32(2) + W32(QStringLiteral("not sent")));
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral("&ann")), 0);
    EXPECT_EQ(Next(246, 200), QByteArray("<none>"));
    Command(HV_COMMAND_PRIVATE_TEXT, W32(QStringLiteral("ann")) + U32(1) + W32(QStringLiteral("nods")));
    QByteArray expected;
    AppendByte(expected, 1);
    AppendStringW8(expected, QStringLiteral("ann"));
    AppendStringA16(expected, CompressString(StringWToBin(QStringLiteral("nods"))));
    EXPECT_EQ(Next(246), expected);
    // The command takes the bare user name; the window is found under that name with "&" in front.
    Command(HV_COMMAND_CLOSE_PRIVATE, W32(QStringLiteral("ann")));
    EXPECT_LT(ChanVis.FindWindow(QStringLiteral("&ann")), 0);
}

TEST_F(PluginCommands, PrivateChatOpensWithItsOpeningSound)
{
    QStringList played;
    // The hook receives the path in place of playback and refers to a local list, so it has to be
    // removed before the test ends.
    soundplayback::SetHook([&](soundplayback::Request, const QString& path) { played.append(path); });
    Accounts.StateSounds = true;
    c().foundationPart().EventSoundPaths.clear();
    // The list is read by position, so the order of the names matters. The sound expected below,
    // "chanjoin.wav", sits at index 7.
    for (const char* s : {"message.wav", "chatret.wav", "chat.wav", "chat_priv.wav", "userjoin.wav", "userleav.wav",
                          "change.wav", "chanjoin.wav", "files.wav", "ringin.wav", "act_request.wav"})
        c().foundationPart().EventSoundPaths.append(c().foundationPart().ResolveSoundPath(QLatin1String(s)));
    // Kind 2 with an empty text opens the window without sending, so the one sound recorded
    // belongs to the opening.
    Command(HV_COMMAND_PRIVATE_TEXT, W32(QStringLiteral("ann")) + U32(2) + W32(QString()));
    // Removed ahead of the assertions, since a failed ASSERT leaves the test at once and would
    // skip it.
    soundplayback::SetHook(nullptr);
    ASSERT_GE(ChanVis.FindWindow(QStringLiteral("&ann")), 0);
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].endsWith(QStringLiteral("chanjoin.wav"))) << played[0].toStdString();
}

TEST_F(PluginCommands, PictureInAKnownFormatGoesToTheChannel)
{
    QImage image(16, 12, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const std::string bytes(png.constData(), size_t(png.size()));
    // Pictures go to a joined channel that takes them (no flood limit for this user).
    Accounts.Rights = 0x80;
    Channels.AddChannel(QStringLiteral("Lobby"), 0, 5, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    // The same valid bytes under format 3, which is unknown; the next command has the known format
    // 2 but no bytes. Both must be dropped before anything reaches the peer.
    Command(HV_COMMAND_CHANNEL_PICTURE, W32(QStringLiteral("Lobby")) + U32(3) + A32(bytes));
    Command(HV_COMMAND_CHANNEL_PICTURE, W32(QStringLiteral("Lobby")) + U32(2) + A32(""));
    EXPECT_EQ(Next(248, 300), QByteArray("<none>")) << "an unknown format or no picture sent something";
    Command(HV_COMMAND_CHANNEL_PICTURE, W32(QStringLiteral("Lobby")) + U32(2) + A32(bytes));
    // Neither the refused commands nor the accepted one may bring up a message box, which the user
    // could not connect with anything they did.
    EXPECT_TRUE(rig->messageBoxes.isEmpty()) << qPrintable(rig->messageBoxes.join(QLatin1Char('|')));
    const QByteArray p = Next(248);
    hvDataGet d;
    d.SetData(p);
    // The byte 2 is the picture kind, the one that the text command refuses. The picture follows
    // the channel name behind a three-byte length; the test asks that there is one, not that its
    // bytes equal the input.
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("Lobby"));
    EXPECT_FALSE(d.ReadStringA24().isEmpty());
}

TEST_F(PluginCommands, ClearingAWindowWhileTheFirstTabIsCurrent)
{
    // Gives the view a line that must be gone later; without it the final check would pass on an
    // empty window.
    c().chatLines().AddSystemLine(QStringLiteral("old line"), QStringLiteral("#main"));
    RichView* view = ChanVis.ViewOf(QStringLiteral("#main"));
    ASSERT_NE(view, nullptr);
    c().chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    // Index 0 is a valid current tab. The command names another window, so clearing must go by the
    // name and not by what is current.
    ASSERT_EQ(ChanVis.Current, 0);
    Command(HV_COMMAND_CLEAR_WINDOW, W32(QStringLiteral("#main")));
    EXPECT_FALSE(ViewText(QStringLiteral("#main")).contains(QStringLiteral("old line")));
}

TEST_F(PluginCommands, CallbackBlocksUpToSixteenMebibytes)
{
    // A request's input of exactly the bound is read; one byte more is not taken at all.
    std::string input = W32(QStringLiteral("#main"));
    // The name takes 4 + 10 bytes and zeros fill the rest up to 16777216. The answer is still that
    // of "#main", so bytes after the name do not disturb the reading.
    input.resize(16 * 1024 * 1024, '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(input.data());
    EXPECT_GT(s->getData(s->key, HV_REQUEST_CHANNEL_MEMBERS, nullptr, 0, in, uint32_t(input.size())), 0u);
    // Appending may move the string's storage, so the pointer has to be taken again before the
    // next call.
    input.push_back('\0');
    in = reinterpret_cast<const uint8_t*>(input.data());
    EXPECT_EQ(s->getData(s->key, HV_REQUEST_CHANNEL_MEMBERS, nullptr, 0, in, uint32_t(input.size())), 0u);
}

TEST_F(PluginCommands, PluginDataUpToTwoHundredThousandBytesToAnOnlineUser)
{
    const std::string atLimit(200000, 'd');
    // 200001 bytes, one over the limit. This and the command to a user who is not online come
    // before the good one, so a packet from either would be read first and fail the comparison.
    Command(HV_COMMAND_SEND_PLUGIN_DATA, W32(QStringLiteral("ann")) + A32(atLimit + "x"));
    Command(HV_COMMAND_SEND_PLUGIN_DATA, W32(QStringLiteral("nobody")) + A32("x"));
    Command(HV_COMMAND_SEND_PLUGIN_DATA, W32(QStringLiteral("ann")) + A32(atLimit));
    QByteArray expected;
    AppendByte(expected, 0);
    AppendStringW8(expected, QStringLiteral("ann"));
    // The data goes behind a three-byte length, as 200000 does not fit into two bytes.
    AppendStringA24(expected, Bytes(atLimit));
    EXPECT_EQ(Next(195), expected);
    EXPECT_EQ(Next(195, 200), QByteArray("<none>"));
    // The boundary from both sides: at version 588 the command is dropped, at 589 it is sent.
    c().connectionPart().NoteServerVersion(588);
    Command(HV_COMMAND_SEND_PLUGIN_DATA, W32(QStringLiteral("ann")) + A32("x"));
    EXPECT_EQ(Next(195, 200), QByteArray("<none>"));
    c().connectionPart().NoteServerVersion(589);
    Command(HV_COMMAND_SEND_PLUGIN_DATA, W32(QStringLiteral("ann")) + A32("x"));
    EXPECT_NE(Next(195), QByteArray("<none>"));
}

TEST_F(PluginCommands, SystemLinesLeavingAndStoppingItself)
{
    // The words 2, 1, 1 must come out as a line in the error style, without a time and kept out of
    // the history.
    Command(HV_COMMAND_SYSTEM_LINE, U32(2) + U32(1) + U32(1) + W32(QStringLiteral("from the plug-in")));
    const QList<sSystemLine> lines = testpeer::SystemLines().Lines(QStringLiteral(";sys"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().text, QStringLiteral("from the plug-in"));
    EXPECT_EQ(lines.last().style, QStringLiteral("error"));
    EXPECT_FALSE(lines.last().withTime);
    EXPECT_FALSE(lines.last().toHistory);

    // The system window is not a channel to leave, so the command must not close it.
    Command(HV_COMMAND_LEAVE_CHANNEL, W32(QStringLiteral(";sys")));
    EXPECT_GE(ChanVis.FindWindow(QStringLiteral(";sys")), 0);

    // Stopping itself from inside its own call: still running when the call returns.
    WriteStartedIni(QStringLiteral("cmd.hvplug"), true);
    bool activeAfterCommand = false;
    // Runs inside the plug-in's own event call. The handler keeps a reference to the local flag,
    // which outlives it here because the plug-in is unloaded before the test returns.
    s->onEvent = [&](const SampleEvent&) {
        s->request(s->key, HV_COMMAND_STOP_ME, nullptr, 0);
        // Slot 0 is the one in use, as a single plug-in was installed.
        activeAfterCommand = Plugins.Slots[0].active != 0;
    };
    // The event is queued; the processEvents call that follows delivers it and with it runs the
    // handler.
    c().extensionsPart().NotifyPlugins(PluginEvent::WindowSwitched, PackStringW32(QStringLiteral("#main")));
    QCoreApplication::processEvents();
    // Unloading at once would remove the code that the call has yet to return to. The stop is
    // therefore carried out later from the event loop, which the next step waits for.
    EXPECT_TRUE(activeAfterCommand);
    ASSERT_TRUE(testpeer::PumpUntil([] { return Plugins.Slots[0].active == 0; }));
    EXPECT_FALSE(IsLoaded(QStringLiteral("cmd.hvplug")));
    // The fallback is true, so a missing entry would fail too: the ini file must really hold
    // false. It was set to true above to make this a change.
    EXPECT_FALSE(StartedInIni(QStringLiteral("cmd.hvplug"), true));
}

TEST_F(PluginCommands, DataRequestsAnswerTheClientsState)
{
    // Size probe, then the answer; a short buffer takes the first bytes.
    const std::string users = Data(HV_REQUEST_ONLINE_USERS);
    // A count, then one record per user in the order of the online list.
    EXPECT_EQ(users, U32(2) + Record(QStringLiteral("me"), false) + Record(QStringLiteral("ann"), true));
    uint8_t two[2] = {0, 0};
    // The return value is the number of bytes written, not the size needed. The count 2 is stored
    // low byte first, so the first of the two bytes is 2.
    EXPECT_EQ(s->getData(s->key, HV_REQUEST_ONLINE_USERS, two, 2, nullptr, 0), 2u);
    EXPECT_EQ(two[0], 2);

    // 2 stands for a session that has been entered; further down the same connection answers 1
    // once it is out of session.
    EXPECT_EQ(Data(HV_REQUEST_CONNECTION_STATE), U32(2));
    EXPECT_EQ(Data(HV_REQUEST_OWN_USER), Record(QStringLiteral("me"), false));
    EXPECT_EQ(Data(HV_REQUEST_CURRENT_WINDOW), W32(QStringLiteral("#main")));
    EXPECT_EQ(Data(HV_REQUEST_CHANNELS), U32(1) + W32(QStringLiteral("#main")) + W32(QString()));
    EXPECT_EQ(Data(HV_REQUEST_CHANNEL_MEMBERS, W32(QStringLiteral("#main"))),
              U32(2) + Record(QStringLiteral("me"), false) + Record(QStringLiteral("ann"), true));
    EXPECT_EQ(s->getData(s->key, HV_REQUEST_CHANNEL_MEMBERS, two, 2, nullptr, 0), 0u) << "no input";
    const std::string nope = W32(QStringLiteral("#nope"));
    // A value the answer would not put there, so that a write into the buffer would be noticed.
    two[0] = 9;
    EXPECT_EQ(s->getData(s->key, HV_REQUEST_CHANNEL_MEMBERS, two, 2, reinterpret_cast<const uint8_t*>(nope.data()),
                         uint32_t(nope.size())),
              0u);
    EXPECT_EQ(two[0], 9) << "nothing written for a channel that is not joined";
    EXPECT_EQ(Data(HV_REQUEST_INTERFACE), U32(1));
    EXPECT_EQ(Data(HV_REQUEST_VERSION), W32(c().foundationPart().ProgramVersionText));
    EXPECT_EQ(Data(HV_REQUEST_DATA_FOLDER), W32(c().foundationPart().DataFolder + QStringLiteral("PluginsData/")));
    // An unknown request number has the size 0, so nothing is read.
    EXPECT_EQ(Data(12345), std::string());

    c().chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    // The system window is not given by its inner name: a plug-in gets an empty text while it is
    // current.
    EXPECT_EQ(Data(HV_REQUEST_CURRENT_WINDOW), W32(QString()));
    c().sessionPart().OutOfSession = true;
    EXPECT_EQ(Data(HV_REQUEST_CONNECTION_STATE), U32(1));
    Accounts.CurrentLogin.clear();
    // Without a login the answer keeps the form of a record but names nobody: an empty name, "N/A"
    // for the address and 2 where 0 and 1 tell the gender.
    EXPECT_EQ(Data(HV_REQUEST_OWN_USER), W32(QString()) + W32(QStringLiteral("N/A")) + U32(2));
}

TEST_F(PluginCommands, UserChannelAndProfileAnswers)
{
    // 16: the private chats in tab order.
    c().chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    c().chatLines().OpenChatWindow(QStringLiteral("&zed"), ChatWindowOpening::Silent);
    // The names come without their "&". "zed" is not online and is listed all the same, as the
    // open windows decide.
    EXPECT_EQ(Data(HV_REQUEST_PRIVATE_CHATS), U32(2) + W32(QStringLiteral("ann")) + W32(QStringLiteral("zed")));

    // 20: an online user's facts; idle seconds above 9 grow by the time since they arrived.
    hvChatUsers::sUsers& ann = *ChatUsers.At(1);
    ann.StateText = QStringLiteral("Away");
    ann.AppActive = true;
    ann.ActiveProgram = QStringLiteral("editor");
    // The tick offset is in milliseconds from now. 9 stays 9 although 5 seconds passed; 10 with
    // the same 5 seconds gives 15; a tick 3 seconds ahead adds nothing to 10; an unknown idle time
    // is answered as 0.
    const struct {
        int32_t idle;
        int32_t tickOffset;
        uint32_t answer;
    } idles[] = {{9, -5000, 9}, {10, -5000, 15}, {10, 3000, 10}, {hvChatUsers::IdleUnknown, -5000, 0}};
    for (const auto& k : idles) {
        SCOPED_TRACE(k.idle);
        ann.IdleSeconds = k.idle;
        // A negative offset wraps when made unsigned, and the addition wraps back, so -5000 gives
        // a tick five seconds before now.
        ann.IdleTick = rig->now + uint32_t(k.tickOffset);
        EXPECT_EQ(Data(HV_REQUEST_USER_INFO, W32(QStringLiteral("ann"))),
                  W32(QStringLiteral("10.0.0.7")) + U32(1) + W32(QStringLiteral("Away")) + U32(1) + U32(k.answer)
                      + W32(QStringLiteral("editor")));
    }
    // At this level the program "editor" is withheld, while the address, gender, state text and
    // active switch are still given.
    sServerOptions.ActivityLevel = 4;
    EXPECT_EQ(Data(HV_REQUEST_USER_INFO, W32(QStringLiteral("ann"))),
              W32(QStringLiteral("10.0.0.7")) + U32(1) + W32(QStringLiteral("Away")) + U32(1) + U32(0) + W32(QString()));
    EXPECT_EQ(Data(HV_REQUEST_USER_INFO, W32(QStringLiteral("nobody"))), std::string());

    // 21: a joined channel's topic, greeting and flags; 0 for one that is not joined.
    hvChannels::sChans& main = *Channels.Items[size_t(Channels.FindByName(QStringLiteral("#main")))];
    main.Topic = QStringLiteral("news");
    main.TopicAuthor = QStringLiteral("ann");
    main.TopicTime = 46000.5;
    main.Greeting = QStringLiteral("welcome");
    main.PictureLevel = 4;
    // The flags are answered as separate words: 0x05 has its first and third bit set, hence 1, 0,
    // 1 after the picture level 4.
    main.Flags = 0x05;
    EXPECT_EQ(Data(HV_REQUEST_CHANNEL_INFO, W32(QStringLiteral("#main"))),
              W32(QStringLiteral("news")) + W32(QStringLiteral("ann")) + F64(46000.5) + W32(QStringLiteral("welcome"))
                  + U32(4) + U32(1) + U32(0) + U32(1));
    EXPECT_EQ(Data(HV_REQUEST_CHANNEL_INFO, W32(QStringLiteral("#nope"))), std::string());

    // 22: the own profile with the photo's kind byte taken off.
    Accounts.FullName = QStringLiteral("Me Myself");
    Accounts.Photo = QByteArray("\x01JPEGDATA", 9);
    const std::string profile = Data(HV_REQUEST_OWN_PROFILE);
    // The gender word takes the first 4 bytes. The full name follows as 4 bytes of length and 9 *
    // 2 = 18 bytes of text.
    EXPECT_EQ(profile.substr(4, 4 + 18), W32(QStringLiteral("Me Myself")));
    // The last 16 bytes are a word 1, the length 8 and the 8 bytes of the photo. The stored photo
    // has 9 bytes, the first of them its kind.
    EXPECT_EQ(profile.substr(profile.size() - 16), U32(1) + A32("JPEGDATA"));
    Accounts.FullName.clear();
    Accounts.Photo.clear();
}

// A channel member the online list does not hold still counts, named by the record of a user who
// is not online: the count and the records agree, in member order.
TEST_F(PluginCommands, ChannelMembersCountEveryMemberTheOnlineListLacksIncluded)
{
    const int ch = Channels.FindByName(QStringLiteral("#main"));
    ASSERT_GE(ch, 0);
    // A reference to the channel's own list, so the insertion below changes what the client sees;
    // the copy next to it keeps the real members.
    auto& members = Channels.Items[size_t(ch)]->Members;
    const auto before = members;
    // Members are indexes into the online list. With two users online, index 7 points past its
    // end; it is put between "me" and "ann" to show that the order is kept.
    members.insert(members.begin() + 1, quint16(ChatUsers.Count + 5));
    EXPECT_EQ(Data(HV_REQUEST_CHANNEL_MEMBERS, W32(QStringLiteral("#main"))),
              U32(3) + Record(QStringLiteral("me"), false) + W32(QString()) + W32(QStringLiteral("N/A")) + U32(2)
                  + Record(QStringLiteral("ann"), true));
    // Takes the index without a user out again before the fixture is torn down.
    members = before;
}

TEST_F(PluginCommands, RightsQueriesFollowTheOwnRightsWord)
{
    // The channels in which the user has rights of their own; in the table below they matter to
    // query 5 together with the bit 0x20.
    Accounts.ChannelRights = std::make_unique<QStringList>(QStringList{QStringLiteral("#mod")});
    // Mostly one bit per query. 0x00FD has the low bits except 0x02, so query 0 must not accept a
    // neighbour. Query 5 is yes for any channel with 0x10, but with 0x20 just for a channel on the
    // list: "#mod" yes, "#other" no, and without either bit "#mod" is refused too. Query 11 does
    // not exist and gets 0 even with every bit set.
    const struct {
        quint16 rights;
        uint32_t query;
        QString channel;
        uint32_t answer;
    } cases[] = {
        {0x0002, 0, {}, 1}, {0x00FD, 0, {}, 0}, {0x0001, 1, {}, 1}, {0x0100, 2, {}, 1}, {0x0008, 3, {}, 1},
        {0x0010, 4, {}, 1}, {0x0010, 5, QStringLiteral("#any"), 1}, {0x0020, 5, QStringLiteral("#mod"), 1},
        {0x0020, 5, QStringLiteral("#other"), 0}, {0x0000, 5, QStringLiteral("#mod"), 0}, {0x0004, 6, {}, 1},
        {0x0040, 7, {}, 1}, {0x0080, 8, {}, 1}, {0x0200, 9, {}, 1}, {0x0400, 10, {}, 1}, {0xFFFF, 11, {}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "rights " << k.rights << " query " << k.query);
        Accounts.Rights = k.rights;
        EXPECT_EQ(Data(HV_REQUEST_RIGHT, U32(k.query) + W32(k.channel)), U32(k.answer));
    }
    // The list belongs to a global record and would otherwise reach into the next test.
    Accounts.ChannelRights.reset();
}

}  // namespace

namespace {

// Builds the expected bytes by hand, apart from the client's own writers: a length byte counting
// characters, then each UTF-16 unit low byte first. "new" gives 03 6E 00 65 00 77 00. The single
// length byte limits it to 255 characters.
QByteArray W8(const QString& s)
{
    QByteArray b(1, char(s.size()));
    for (QChar ch : s) {
        b += char(ch.unicode() & 0xFF);
        b += char(ch.unicode() >> 8);
    }
    return b;
}

}  // namespace

TEST_F(PluginCommands, StateTopicAndJoinGoOutAsTheUsersOwnWouldAndOnlyWhileLoggedIn)
{
    // Each row pairs a command with the packet number it causes and the whole payload, so a stray
    // extra byte fails as well. The rows are reused at the end for the refusal.
    const struct {
        const char* what;
        uint32_t command;
        std::string data;
        int packet;
        QByteArray expected;
    } cases[] = {
        // The state text, with its three switches kept for the user's own use.
        {"state", HV_COMMAND_STATE, W32(QStringLiteral("lunch")) + U32(1) + U32(0) + U32(1), 221,
         W8(QStringLiteral("lunch"))},
        {"topic", HV_COMMAND_TOPIC, W32(QStringLiteral("#main")) + W32(QStringLiteral("news")), 227,
         QByteArray(1, '\0') + W8(QStringLiteral("#main")) + W8(QStringLiteral("news"))},
        // Flags 3: listed and invitation-only.
        // The name is cleaned as one the user types: what cannot start a name goes.
        {"join", HV_COMMAND_JOIN_CHANNEL, U32(3) + W32(QStringLiteral("#new")), 250,
         QByteArray(1, '\x01') + W8(QStringLiteral("new")) + QByteArray(1, '\x03')},
        {"join, unlisted", HV_COMMAND_JOIN_CHANNEL, U32(0) + W32(QStringLiteral("quiet")), 250,
         QByteArray(1, '\x01') + W8(QStringLiteral("quiet")) + QByteArray(1, '\0')},
    };
    for (const auto& k : cases) {
        Command(k.command, k.data);
        // The packet is taken before the next command is given, which keeps the two joins, both
        // packet 250, apart.
        EXPECT_EQ(Next(k.packet), k.expected) << k.what;
    }
    // The words 1, 0, 1 after the state text turn things off: a 1 leaves its switch false, the 0
    // leaves the sounds on. They stay in the client, as packet 221 holds the text alone.
    EXPECT_FALSE(Accounts.StateMesImportance) << "no important messages, as the plug-in asked";
    EXPECT_TRUE(Accounts.StateSounds);
    EXPECT_FALSE(Accounts.StateTrayPopupMessages);
    // A name with nothing left once cleaned joins nothing.
    Command(HV_COMMAND_JOIN_CHANNEL, U32(0) + W32(QStringLiteral(";&")));
    // Both characters are ones that cannot start a name, so cleaning leaves an empty name.
    EXPECT_EQ(Next(250, 200), QByteArray("<none>"));
    // The commands that were just accepted are given again unchanged; the session state is the one
    // thing that differs.
    c().sessionPart().OutOfSession = true;
    for (const auto& k : cases) {
        Command(k.command, k.data);
        EXPECT_EQ(Next(k.packet, 200), QByteArray("<none>")) << k.what << " out of session";
    }
}

TEST_F(PluginCommands, ProfileIsStoredCutToItsLimitsAndSentWithTheGenderOnlyWhenItChanges)
{
    // The account record sends through the program's main form.
    TfChatClient* const before = fChatClient;
    // The global pointer is aimed at this test's form for the length of the test. The guard below
    // puts the old one back on leaving the scope, before the fixture destroys the form.
    fChatClient = &c();
    struct Restore {
        TfChatClient* form;
        ~Restore() { fChatClient = form; }
    } restore{before};
    // The profile as a run before this one (or another test) left it would make the first send
    // look unchanged: start from none and give the account its profile back afterwards.
    struct RestoreProfile {
        // The members copy the account's values when the guard is created, so it has to stand
        // before the first change to the profile.
        QString fullName = Accounts.FullName, birthday = Accounts.Birthday, contacts = Accounts.Contacts,
                work = Accounts.Work, notes = Accounts.Notes;
        QByteArray photo = Accounts.Photo, photoDigest = Accounts.PhotoDigest, blob = Accounts.ProfileBlob,
                   digest = Accounts.ProfileDigest;
        ~RestoreProfile()
        {
            Accounts.FullName = fullName, Accounts.Birthday = birthday, Accounts.Contacts = contacts;
            Accounts.Work = work, Accounts.Notes = notes, Accounts.Photo = photo;
            Accounts.PhotoDigest = photoDigest, Accounts.ProfileBlob = blob, Accounts.ProfileDigest = digest;
        }
    } restoreProfile;
    Accounts.ProfileDigest.clear();
    Accounts.ProfileBlob.clear();
    // Read before the first command, since the gender is what the second command changes.
    const bool female = Accounts.IsCurrentFemale();
    // Ten characters over the limit of 50 that the stored name shows below.
    const QString longName(60, QLatin1Char('n'));
    // Builds the same profile for either gender, so that the two commands differ in the first word
    // alone. The two zero words at the end mean that no photo is given, in the layout of the
    // own-profile answer.
    auto profile = [&](bool asFemale) {
        return U32(asFemale ? 1 : 0) + W32(longName) + W32(QStringLiteral("1 May")) + W32(QStringLiteral("mail")) +
               W32(QStringLiteral("work")) + W32(QStringLiteral("notes")) + U32(0) + std::string(4, '\0');
    };
    Command(HV_COMMAND_PROFILE, profile(female));
    EXPECT_EQ(Accounts.FullName, QString(50, QLatin1Char('n')));
    EXPECT_EQ(Accounts.Birthday, QStringLiteral("1 May"));
    EXPECT_EQ(Accounts.Notes, QStringLiteral("notes"));
    const QByteArray sent = Next(213);
    // The packet is the 16-byte digest behind a one-byte length, then the profile block behind a
    // two-byte length.
    EXPECT_EQ(sent, PackStringA8(Accounts.ProfileDigest) + PackStringA16(Accounts.ProfileBlob))
        << "the profile goes to the server";
    // The digest belongs to the block as stored, after the cut to the limits. An equal digest is
    // how an unchanged profile can be told.
    EXPECT_EQ(Accounts.ProfileDigest, QCryptographicHash::hash(Accounts.ProfileBlob, QCryptographicHash::Md5));
    EXPECT_EQ(Next(222, 200), QByteArray("<none>")) << "the same gender sends no change";
    Command(HV_COMMAND_PROFILE, profile(!female));
    EXPECT_EQ(Next(213, 200), QByteArray("<none>")) << "an unchanged profile is not sent again";
    // The gender has a packet of its own with one byte, the new value: 1 for female and 0
    // otherwise.
    EXPECT_EQ(Next(222), QByteArray(1, female ? '\0' : '\x01'));
}
