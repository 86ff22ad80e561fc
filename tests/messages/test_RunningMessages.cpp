// Personal messages in a client started as the program starts it and logged in to the test
// server, with the other users as bare clients of that server: the windows are made where the
// program makes them, so what they show is what a user sees.
#include "tests/messages/RunningMessagesFixture.h"

#include <QDirIterator>
#include <QFileInfo>

#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/ChatStores.h"
#include "client/parts/LanguageTexts.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/SendMesUsersModel.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvMesVis.h"
#include "client/shell/ShellSettingsPart.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "tests/support/LogFileRecords.h"
#include "tests/support/MainFormParts.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestPictures.h"

namespace {

QByteArray packedText(std::initializer_list<QString> items)
{
    QByteArray p;
    AppendWord(p, qint64(items.size()));
    for (const QString& item : items)
        AppendStringW16(p, item);
    return p;
}

class RunningMessages : public RunningMessagesClient {
protected:
    // dan, a bare client of the server, writes to ann's running client.
    void Write(WireClient& from, const QString& to, const QByteArray& packed, bool important = false,
               const QByteArray& kindedPicture = QByteArray(), int picturePosition = 0)
    {
        sPersonalMessageOut m;
        m.Recipient = to;
        m.Important = important;
        m.PackedText = packed;
        m.HasPicture = !kindedPicture.isEmpty();
        m.PicturePart = kindedPicture;
        m.PicturePosition = picturePosition;
        from.Send(242, BuildPersonalMessagePacket(m));
    }
    // Waits until the running client holds `count` received messages.
    static bool HoldsMessages(int count)
    {
        return testpeer::PumpUntil([count] { return ReceivedMessages.Count >= count; });
    }
    // The texts of the personal-message records in the history files of the own account.
    static QStringList LoggedPersonalTexts()
    {
        QStringList texts;
        QDirIterator it(ClientLogs.HistoryFolder, {QStringLiteral("*.hvlog")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            for (const sLogRecord& r : ReadWholeLogFile(it.next()))
                if (r.kind == LogKind::Personal)
                    texts << r.text;
        texts.sort();
        return texts;
    }
    // Every record of each history file of the own account's users, by file name.
    static std::map<QString, std::vector<sLogRecord>> UserLogs()
    {
        std::map<QString, std::vector<sLogRecord>> logs;
        QDirIterator it(ClientLogs.HistoryFolder, {QStringLiteral("*.hvlog")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).dir().dirName() == QLatin1String("Users"))
                logs[QFileInfo(path).fileName()] = ReadWholeLogFile(path);
        }
        return logs;
    }
    // The first item of the shown message whose text is `text`; -1 when none.
    static int ItemWithText(const RichView& view, const QString& text)
    {
        for (int i = 0; i < view.ItemCount(); ++i)
            if (view.GetItemText(i) == text)
                return i;
        return -1;
    }
};

}  // namespace

// A received message is drawn with the messages' style sheet of the main window: its bold run is
// bold and its link is a link the user can click, in the window the message itself brought up.
TEST_F(RunningMessages, AReceivedMessageShowsItsBoldRunAndItsLinkInTheWindowItBroughtUp)
{
    StartAs("ann");
    ASSERT_EQ(fMessages.Made(), nullptr);
    WireClient dan;
    ASSERT_TRUE(dan.Login(server, "dan"));
    Write(dan, "ann", packedText({"[b]strong[/b] and [url=http://example.com/]the place[/url]"}), true);
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages.IsVisible(); })) << "the important message shows its window";

    const RichView& view = *fMessages->rvMes;
    ASSERT_NE(view.Style(), nullptr);
    const int bold = ItemWithText(view, "strong");
    ASSERT_GE(bold, 0) << view.GetPlainText().toStdString();
    EXPECT_TRUE(view.Style()->TextStyle(view.GetItemStyle(bold)).Bold);
    const int plain = ItemWithText(view, " and ");
    ASSERT_GE(plain, 0);
    EXPECT_FALSE(view.Style()->TextStyle(view.GetItemStyle(plain)).Bold);
    const int link = ItemWithText(view, "the place");
    ASSERT_GE(link, 0);
    EXPECT_TRUE(view.Style()->TextStyle(view.GetItemStyle(link)).Jump) << "a link to click";
    const QByteArray tag = UnpackBytesFromStringW(view.GetItemTag(link));
    ASSERT_FALSE(tag.isEmpty());
    EXPECT_EQ(quint8(tag[0]), 1) << "a link item";
}

// The chat font reaches every style of the personal messages: the shown message takes it, its
// markers kept, and is laid out again.
TEST_F(RunningMessages, TheChatFontReachesTheShownMessage)
{
    StartAs("ann");
    WireClient dan;
    ASSERT_TRUE(dan.Login(server, "dan"));
    Write(dan, "ann", packedText({"[b]strong[/b] and [url=http://example.com/]the place[/url]"}), true);
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages.IsVisible(); }));
    RichView& view = *fMessages->rvMes;
    const int bold = ItemWithText(view, "strong"), link = ItemWithText(view, "the place");
    ASSERT_GE(bold, 0);
    ASSERT_GE(link, 0);
    const int heightBefore = view.DocumentHeight();

    sFontSettings font = shellSettingsPart().MainSettings().Font;
    font.Name = QStringLiteral("DejaVu Serif");
    font.Size = 3 * std::max(font.Size, 8);
    font.Bold = false;
    shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Font, font);

    for (const int item : {bold, link, ItemWithText(view, " and ")}) {
        const RVTextStyle& s = view.Style()->TextStyle(view.GetItemStyle(item));
        EXPECT_EQ(s.FontName, font.Name) << item;
        EXPECT_EQ(s.Size, font.Size) << item;
    }
    EXPECT_TRUE(view.Style()->TextStyle(view.GetItemStyle(bold)).Bold) << "its marker kept";
    EXPECT_TRUE(view.Style()->TextStyle(view.GetItemStyle(link)).Underline) << "a link stays underlined";
    EXPECT_GT(view.DocumentHeight(), heightBefore) << "laid out again in the larger font";
}

// "Keep personal-message history" takes effect for the next message whoever changes it: the user
// (the settings store, as the settings dialog's Apply writes it) or the server's enforced
// settings (10140), without a new log-in.
TEST_F(RunningMessages, TheHistorySwitchTakesEffectForTheNextMessage)
{
    StartAs("ann");
    ASSERT_TRUE(shellSettingsPart().MainSettings().HistoryUsers);
    WireClient dan;
    ASSERT_TRUE(dan.Login(server, "dan"));
    Write(dan, "ann", packedText({"kept one"}));
    ASSERT_TRUE(HoldsMessages(1));
    EXPECT_EQ(LoggedPersonalTexts(), QStringList{"kept one"});

    shellSettingsPart().MainSettingsStore().Change()->HistoryUsers = false;
    Write(dan, "ann", packedText({"not kept"}));
    ASSERT_TRUE(HoldsMessages(2));
    EXPECT_EQ(LoggedPersonalTexts(), QStringList{"kept one"}) << "switched off by the user";

    ServerSession* session = server.SessionOf("ann");
    ASSERT_NE(session, nullptr);
    session->Send(92, Command92({{10140, 1, {}}}, 0));
    ASSERT_TRUE(testpeer::PumpUntil([] { return shellSettingsPart().MainSettings().HistoryUsers; }));
    Write(dan, "ann", packedText({"kept again"}));
    ASSERT_TRUE(HoldsMessages(3));
    EXPECT_EQ(LoggedPersonalTexts(), (QStringList{"kept again", "kept one"})) << "switched on by the server";

    session->Send(92, Command92({{10140, 0, {}}}, 0));
    ASSERT_TRUE(testpeer::PumpUntil([] { return !shellSettingsPart().MainSettings().HistoryUsers; }));
    Write(dan, "ann", packedText({"refused by the server"}));
    ASSERT_TRUE(HoldsMessages(4));
    EXPECT_EQ(LoggedPersonalTexts(), (QStringList{"kept again", "kept one"})) << "switched off by the server";
}

// A reply to a message with a picture quotes its text without the picture: the sender gets back
// what he wrote, not a line saying that a picture cannot be shown.
TEST_F(RunningMessages, AReplyToAMessageWithAPictureQuotesItsTextAlone)
{
    StartAs("ann");
    WireClient dan;
    ASSERT_TRUE(dan.Login(server, "dan"));
    QByteArray kinded(1, '\x01');
    kinded += testpeer::SolidJpeg(40, 30, Qt::red);
    Write(dan, "ann", packedText({"look at this"}), true, kinded, 4);
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages.IsVisible(); }));
    ASSERT_FALSE(ReceivedMessages.GetPicture().isEmpty());
    dan.Forget();

    QTest::mouseClick(fMessages->btReply, Qt::LeftButton);
    ASSERT_TRUE(fSendMessages.IsVisible());
    QTest::keyClicks(fSendMessages->rvSendMes, "nice");
    ASSERT_TRUE(fSendMessages->btSend->isEnabled());
    QTest::mouseClick(fSendMessages->btSend, Qt::LeftButton);

    QByteArray body;
    ASSERT_TRUE(dan.Take(31, &body));
    hvDataGet d;
    d.SetData(body);
    d.ReadByte();
    EXPECT_EQ(d.ReadStringW8(), "ann");
    d.ReadDouble();
    const QByteArray packed = DecompressString(d.ReadStringA16());
    hvDataGet text;
    text.SetData(packed);
    ASSERT_EQ(text.ReadWord(), 2) << "the reply and its quote";
    EXPECT_EQ(text.ReadStringW16(), "nice");
    EXPECT_EQ(text.ReadStringW16(), "look at this");
}

// The recipient chooser lists every account the server holds, those that came into being after
// this client logged in included: a first login, and an account switch to a new name.
TEST_F(RunningMessages, TheRecipientChooserListsAccountsMadeAfterTheLogIn)
{
    StartAs("ann");
    WireClient dan, eve;
    ASSERT_TRUE(dan.Login(server, "dan"));
    ASSERT_TRUE(eve.Login(server, "eve"));
    eve.Send(223, ByteToBin(0x01) + PackStringW8("zed"));   // no password: the test server keeps none
    ASSERT_TRUE(testpeer::PumpUntil([] { return ChatUsers.FindByName("zed") >= 0; }));

    fSendMesChoseUsers->PrepareShow();
    QStringList listed;
    const SendMesUsersModel& tree = *fSendMesChoseUsers->Model;
    for (int row = 0; row < tree.rowCount(); ++row)
        listed << tree.Node(tree.NodeOf(tree.index(row, 0))).Name;
    fSendMesChoseUsers->reject();
    for (const char* name : {"dan", "eve", "zed"})
        EXPECT_TRUE(listed.contains(QLatin1String(name))) << name << ": " << listed.join(", ").toStdString();
}

// A received message with a picture is logged with the picture's place in its text, so the
// history shows the picture there; with pictures not kept, the text ends with the line that stands
// for it and the record has no picture.
TEST_F(RunningMessages, AReceivedPictureIsLoggedAtItsPlaceInTheText)
{
    StartAs("ann");
    WireClient dan;
    ASSERT_TRUE(dan.Login(server, "dan"));
    QByteArray kinded(1, '\x01');
    kinded += testpeer::SolidJpeg(40, 30, Qt::red);
    const QString mark = languageTexts().GetLangString(QStringLiteral("MainWindow"), 19);
    const struct {
        bool keepPictures;
        quint8 flags;
        QString text;
    } cases[] = {{true, 0x01, "look at this"}, {false, 0x00, "look at this" + mark}};
    int received = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.keepPictures);
        shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::HistoryImages, k.keepPictures);
        Write(dan, "ann", packedText({"look at this"}), false, kinded, 4);
        ASSERT_TRUE(HoldsMessages(++received));
        const auto logs = UserLogs();
        ASSERT_EQ(logs.count("dan.hvlog"), 1u);
        const std::vector<sLogRecord>& records = logs.at("dan.hvlog");
        ASSERT_EQ(int(records.size()), received);
        const sLogRecord& r = records.back();
        EXPECT_EQ(r.kind, LogKind::Personal);
        EXPECT_EQ(r.name, "dan");
        EXPECT_EQ(r.flags, k.flags);
        EXPECT_EQ(r.text, k.text);
        if (k.keepPictures)
            EXPECT_EQ(r.picturePosition, 4);
    }
}

// One conversion makes a file name of a user's name, in the history writer: his personal messages,
// sent and received, and his private chat share one file, and names that differ only in
// characters a file name cannot hold keep files of their own. An ordinary name keeps its file name.
TEST_F(RunningMessages, AUsersMessagesAndChatShareOneFileApartFromLikeNames)
{
    StartAs("ann");
    const QStringList names{"a/b", "a:b", "ab"};
    std::vector<std::unique_ptr<WireClient>> users;
    int received = 0;
    for (const QString& name : names) {
        users.push_back(std::make_unique<WireClient>());
        ASSERT_TRUE(users.back()->Login(server, name)) << name.toStdString();
        Write(*users.back(), "ann", packedText({"message from " + name}));
        ASSERT_TRUE(HoldsMessages(++received));
    }
    // a/b writes in the private chat, and ann sends him a personal message from the composer.
    QByteArray chat;
    AppendByte(chat, 0);
    AppendStringW8(chat, "ann");
    AppendStringA16(chat, CompressString(StringWToBin("chat from a/b")));
    users[0]->Send(246, chat);
    messagesPart().StartMessage({"a/b"}, QString());
    ASSERT_TRUE(fSendMessages.IsVisible());
    QTest::keyClicks(fSendMessages->rvSendMes, "message to a/b");
    QTest::mouseClick(fSendMessages->btSend, Qt::LeftButton);
    ASSERT_TRUE(users[0]->Take(31));
    ASSERT_TRUE(testpeer::PumpUntil([this] {
        const auto logs = UserLogs();
        size_t n = 0;
        for (const auto& [file, records] : logs)
            for (const sLogRecord& r : records)
                n += r.text.isEmpty() ? 0 : 1;
        return n >= 5;
    }));

    const auto logs = UserLogs();
    ASSERT_EQ(logs.size(), 3u);
    std::map<QString, QStringList> textsOf;
    for (const auto& [file, records] : logs) {
        // The messages' texts (the private chat also logs lines about its partner).
        QStringList texts;
        for (const sLogRecord& r : records)
            if (!r.text.isEmpty())
                texts << r.text;
        texts.sort();
        for (const QString& name : names)
            if (texts.contains("message from " + name))
                textsOf[name] = texts;
    }
    EXPECT_EQ(textsOf["a/b"], (QStringList{"chat from a/b", "message from a/b", "message to a/b"}));
    EXPECT_EQ(textsOf["a:b"], QStringList{"message from a:b"});
    EXPECT_EQ(textsOf["ab"], QStringList{"message from ab"});
    ASSERT_EQ(logs.count("ab.hvlog"), 1u);
    EXPECT_EQ(logs.at("ab.hvlog").front().text, "message from ab");
}
