// Personal messages from the test peer over loopback, with the real frames and cipher: code 31
// rendered into the store and answered with the receipt, its flags and rules, and the resend
// request of code 60 sub 2 answered with the pending packets.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/model/MessageStoreFiles.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/model/hvConversations.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/SessionTimers.h"
#include "richview/RichView.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/SystemLinesHeard.h"
#include "tests/support/TestPeer.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/language/LanguagePart.h"
#include "client/mainform/FoundationPart.h"
#include "tests/support/TestEnvironment.h"
#include "client/protocol/SessionPart.h"

namespace {

using msgtest::Packed;

struct Code31 {
    int flags = 0;
    QString sender = QStringLiteral("ann");
    double time = 46001.5;
    QByteArray packed = Packed({"hello"});
    QByteArray picture;      // A24 content
    QByteArray attachments;  // A16 content
    QByteArray key;          // A8 content
    QByteArray Body() const {
        QByteArray p;
        AppendByte(p, flags);
        AppendStringW8(p, sender);
        AppendDouble(p, time);
        AppendStringA16(p, CompressString(packed));
        AppendStringA24(p, picture);
        AppendStringA16(p, attachments);
        AppendStringA8(p, key);
        return p;
    }
};

struct PersonalMessagesPeer : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    TfChatClient& c = *rig.client;
    QTemporaryDir history;
    QString savedRoot;
    // Whether the messages window exists before the first message comes.
    bool makeWindow = true;

    void SetUp() override {
        ASSERT_TRUE(peer.Listen());
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        Accounts.MessageStoreLogin = QStringLiteral("me");
        savedRoot = ClientLogs.HistoryFolder;
        ClientLogs.HistoryFolder = history.path() + QLatin1Char('/');
        ReceivedMessageStore.Reset();
        PendingPersonalMessages.Clear();
        fChatClient = &c;
        if (makeWindow)
            fMessages = new TfMessages(hvLinks::OfMainForm());
        fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
        rig.ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
        c.connectionPart().NoteServerVersion(600);
    }
    void TearDown() override {
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        delete fSendMessages;
        delete fMessages;
        fChatClient = nullptr;
        ReceivedMessageStore.Reset();
        PendingPersonalMessages.Clear();
        ClientLogs.HistoryFolder = savedRoot;
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        Accounts.MessageStoreLogin.clear();
    }
    void Send(int code, const QByteArray& payload) {
        const int before = rig.bodies.size();
        peer.SendCommand(code, payload);
        ASSERT_TRUE(rig.WaitForBodies(before + 1));
        // A message is written to the disk away from the window's thread and answered then.
        ASSERT_TRUE(testpeer::PumpUntil([] { return !ReceivedMessageStore.ArrivalWritesPending(); }, 30000));
    }
    QString StorePath() const { return MessageStorePath(ClientLogs.HistoryFolder, "me", c.connectionPart().ServerAddressText()); }
    int Receipts() const {
        int n = 0;
        for (const PeerFrame& f : peer.Frames()) n += f.command == 206;
        return n;
    }
};

TEST_F(PersonalMessagesPeer, AMessageIsStoredUnreadAndAnsweredWithTheReceipt) {
    Code31 m;
    m.attachments = msgtest::Attachments({{QByteArray(16, 'f'), "notes.txt", 12}});
    Send(31, m.Body());
    PeerFrame receipt;
    ASSERT_TRUE(peer.TakePacket(206, &receipt));
    EXPECT_EQ(receipt.payload, PackStringW8("ann"));
    ASSERT_EQ(ReceivedMessages.Count, 1);
    const auto& r = ReceivedMessages.At(0);
    EXPECT_EQ(r.SenderName, "ann");
    EXPECT_EQ(r.Body, Packed({"hello"}));
    EXPECT_EQ(r.Time, 46001.5);
    EXPECT_EQ(r.Read, 0);
    EXPECT_EQ(r.FileCount, 1);
    EXPECT_EQ(r.Files[0].Name, "notes.txt");
    EXPECT_TRUE(r.Picture.isEmpty());
    // The store holds the record with the attachment list as received.
    const auto records = ParseStoreRecords(msgtest::FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].Id, r.Id);
    EXPECT_EQ(records[0].Files, m.attachments);
    EXPECT_EQ(msgtest::FileBytes(UnreadMessagesPath(ClientLogs.HistoryFolder, "me", c.connectionPart().ServerAddressText())),
              IntToBin(r.Id));
    // The window was not shown for an ordinary message.
    EXPECT_TRUE(fMessages->isHidden());
}

// The receipt tells the server it may forget the message: when it leaves, the message's record
// and its unread mark are already on the disk, so a kill at that moment loses nothing and brings
// nothing back as read. A message the rules drop is still answered.
TEST_F(PersonalMessagesPeer, TheReceiptGoesOnlyOnceTheMessageAndItsUnreadMarkAreOnTheDisk) {
    const QString unreadPath = UnreadMessagesPath(ClientLogs.HistoryFolder, "me", c.connectionPart().ServerAddressText());
    struct Seen {
        QByteArray store, unread;
    };
    QList<Seen> atReceipt;
    c.connectionPart().PacketCapture = [&](int command, const QByteArray&) {
        if (command == 206)
            atReceipt.append({msgtest::FileBytes(StorePath()), msgtest::FileBytes(unreadPath)});
    };
    const struct {
        const char* name;
        bool dropped;
    } cases[] = {{"a message kept", false}, {"a second message kept", false}, {"a message the rules drop", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, k.dropped);
        const int before = ReceivedMessages.Count;
        atReceipt.clear();
        Send(31, Code31().Body());
        ASSERT_EQ(atReceipt.size(), 1) << "one receipt per message";
        ASSERT_TRUE(peer.TakePacket(206));
        if (k.dropped) {
            EXPECT_EQ(ReceivedMessages.Count, before);
            continue;
        }
        ASSERT_EQ(ReceivedMessages.Count, before + 1);
        const qint32 id = ReceivedMessages.At(before).Id;
        const QList<sStoredMessage> stored = ParseStoreRecords(atReceipt[0].store, false, 10);
        ASSERT_EQ(stored.size(), before + 1) << "the record was not on the disk when the receipt went";
        EXPECT_EQ(stored.last().Id, id);
        EXPECT_TRUE(ParseUnreadIds(atReceipt[0].unread).contains(id))
            << "the unread mark was not on the disk when the receipt went";
    }
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, false);
    c.connectionPart().PacketCapture = nullptr;
}

// The server forgets a message once it has the receipt: a message whose record or unread mark
// the disk did not take (a full disk) is not answered, so that the server delivers it again at
// the next log-in instead of a kill losing it. It stays shown in this session, the error line
// names the file not written, and a later message, the disk back, is answered again.
TEST_F(PersonalMessagesPeer, AMessageTheDiskDidNotTakeIsNotAnsweredAndTheNextOneIsOnceTheDiskIsBack) {
    const QString unreadPath = UnreadMessagesPath(ClientLogs.HistoryFolder, "me", c.connectionPart().ServerAddressText());
    // The shipped texts, for the error line to read as the user sees it.
    QTemporaryDir programDir;
    ASSERT_TRUE(QDir(programDir.path()).mkpath(QStringLiteral("Languages")));
    ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                            programDir.path() + QStringLiteral("/Languages/English.lng")));
    c.foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
    c.languagePart().ListLanguages();
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    ASSERT_TRUE(c.languagePart().LoadLanguage());
    // Frames the client sends after a message tell when its receipt would have come.
    auto receiptsNow = [&] {
        c.connectionPart().SendPacket(200, {});
        EXPECT_TRUE(peer.TakePacket(200));
        return Receipts();
    };
    Code31 first;
    first.packed = Packed({"first"});
    Send(31, first.Body());
    ASSERT_EQ(receiptsNow(), 1);
    const struct {
        const char* name;
        bool storeFails;  // otherwise the unread mark fails
    } cases[] = {{"the record does not fit on the disk", true}, {"the unread mark cannot be written", false}};
    int expectedReceipts = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        testpeer::SystemLines().Clear();
        const int before = ReceivedMessages.Count;
        const QByteArray storeBefore = msgtest::FileBytes(StorePath());
        ASSERT_FALSE(storeBefore.isEmpty());
        Code31 lost;
        lost.packed = Packed({"not saved"});
        if (k.storeFails) {
            // Room for a few bytes more than the store holds: the record does not fit.
            FileSizeLimit full(rlim_t(storeBefore.size()) + 4);
            Send(31, lost.Body());
        } else {
            // A folder where the unread file goes: the marks cannot be renamed into place.
            ASSERT_TRUE(QFile::remove(unreadPath));
            ASSERT_TRUE(QDir().mkpath(unreadPath + QStringLiteral("/held")));
            Send(31, lost.Body());
        }
        EXPECT_EQ(receiptsNow(), expectedReceipts) << "a message not on the disk was answered";
        // Still shown in this session.
        ASSERT_EQ(ReceivedMessages.Count, before + 1);
        EXPECT_EQ(ReceivedMessages.At(before).Body, lost.packed);
        const QString failedPath = k.storeFails ? StorePath() : unreadPath;
        bool told = false;
        for (const sSystemLine& l : testpeer::SystemLines().Lines(QStringLiteral(";sys")))
            told = told || (l.style == QStringLiteral("error") && l.text.contains(failedPath));
        EXPECT_TRUE(told) << "no error line names " << failedPath.toStdString();
        if (k.storeFails)
            EXPECT_EQ(msgtest::FileBytes(StorePath()), storeBefore);
        else
            ASSERT_TRUE(QDir(unreadPath).removeRecursively());

        // The disk back: the next message is stored and answered.
        Code31 next;
        next.packed = Packed({"saved"});
        Send(31, next.Body());
        ++expectedReceipts;
        EXPECT_EQ(receiptsNow(), expectedReceipts) << "a message on the disk was not answered";
        ASSERT_EQ(ReceivedMessages.Count, before + 2);
        const qint32 id = ReceivedMessages.At(before + 1).Id;
        const QList<sStoredMessage> stored = ParseStoreRecords(msgtest::FileBytes(StorePath()), false, 100);
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(stored.last().Id, id);
        EXPECT_TRUE(ParseUnreadIds(msgtest::FileBytes(unreadPath)).contains(id));
    }
    PeerFrame receipt;
    ASSERT_TRUE(peer.TakePacket(206, &receipt));
    EXPECT_EQ(receipt.payload, PackStringW8("ann"));
}

// A received message goes through its conversation with the sender, which logs it and tells its
// listeners; the received store takes it after that and the receipt goes last. A message the
// rules drop reaches no conversation.
TEST_F(PersonalMessagesPeer, AReceivedMessageGoesThroughItsConversationBeforeTheStoreAndTheReceipt) {
    QStringList happened;
    int receipts = 0;
    c.connectionPart().PacketCapture = [&](int command, const QByteArray&) {
        if (command == 206) {
            ++receipts;
            happened.append(QStringLiteral("receipt stored %1").arg(ReceivedMessages.Count));
        }
    };
    int heard = 0;
    const int listener = Conversations.SubscribeAll([&](const sConversationEntry& e) {
        const sReceivedPersonalMessage* r = e.As<sReceivedPersonalMessage>();
        if (!r || r->logName != QLatin1String("ann"))
            return;
        ++heard;
        happened.append(QStringLiteral("heard %1 from %2 (%3) stored %4 receipts %5")
                            .arg(r->text, r->author, r->logName)
                            .arg(ReceivedMessages.Count)
                            .arg(receipts));
    });
    Code31 kept;
    kept.packed = Packed({"first"});
    Send(31, kept.Body());
    ASSERT_TRUE(peer.TakePacket(206));
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, true);
    Code31 dropped;
    dropped.packed = Packed({"dropped"});
    Send(31, dropped.Body());
    ASSERT_TRUE(peer.TakePacket(206));
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, false);
    Conversations.UnsubscribeAll(listener);
    c.connectionPart().PacketCapture = nullptr;
    EXPECT_EQ(happened.join(QStringLiteral(" | ")).toStdString(),
              "heard first from ann (ann) stored 0 receipts 0 | receipt stored 1 | receipt stored 1");
    EXPECT_EQ(heard, 1) << "the dropped message reached the conversation";
}

TEST_F(PersonalMessagesPeer, FlagsDecideTheReceipt) {
    const struct {
        int flags;
        bool receipt;
    } cases[] = {{0x00, true}, {0x02, true}, {0x04, true}, {0x01, false}, {0x08, false}, {0x10, false}};
    int expected = 0;
    for (const auto& k : cases) {
        Code31 m;
        m.flags = k.flags;
        if (k.flags & 0x04) m.picture = QByteArray::fromHex("000000") + QByteArray("\x01", 1);
        Send(31, m.Body());
        expected += k.receipt;
        // A frame the client sends after the message tells when the receipt would have come.
        c.connectionPart().SendPacket(200, {});
        ASSERT_TRUE(peer.TakePacket(200));
        EXPECT_EQ(Receipts(), expected) << k.flags;
    }
    EXPECT_EQ(ReceivedMessages.Count, 6);
}

TEST_F(PersonalMessagesPeer, TheReceiptGoesEvenForAMessageTheRulesDrop) {
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, true);
    Send(31, Code31().Body());
    ASSERT_TRUE(peer.TakePacket(206));
    EXPECT_EQ(ReceivedMessages.Count, 0);
    EXPECT_FALSE(QFile::exists(StorePath()));
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DisableMessages, false);
}

TEST_F(PersonalMessagesPeer, APictureBecomesThePictureBlockWithItsKey) {
    Code31 m;
    m.flags = 0x04;
    m.packed = Packed({"ab"});
    m.picture = QByteArray::fromHex("010000") + QByteArray("\x01JPEGDATA", 9);
    m.key = QByteArray(16, 'k');
    Send(31, m.Body());
    ASSERT_EQ(ReceivedMessages.Count, 1);
    EXPECT_EQ(ReceivedMessages.At(0).Picture, BuildPictureBlock(1, m.key, QByteArray("\x01JPEGDATA", 9)));
    // Without the flag the field is read but is no picture.
    Code31 plain;
    plain.picture = m.picture;
    Send(31, plain.Body());
    EXPECT_TRUE(ReceivedMessages.At(1).Picture.isEmpty());
}

TEST_F(PersonalMessagesPeer, OlderServersSendNeitherAttachmentsNorKey) {
    c.connectionPart().NoteServerVersion(530);
    Code31 m;
    QByteArray body = m.Body();
    body.chop(1 + 2 + 1);  // no attachment list and no key on the wire
    Send(31, body);
    ASSERT_EQ(ReceivedMessages.Count, 1);
    EXPECT_EQ(ReceivedMessages.At(0).FileCount, 0);
    EXPECT_EQ(ReceivedMessages.At(0).Body, Packed({"hello"}));
}

TEST_F(PersonalMessagesPeer, ABrokenTextDoesNotDamageTheStore) {
    Code31 bad;
    QByteArray body;
    AppendByte(body, 0);
    AppendStringW8(body, "ann");
    AppendDouble(body, 1);
    AppendStringA16(body, QByteArray("not zlib"));
    Send(31, body);
    Send(31, Code31().Body());
    ASSERT_EQ(ReceivedMessages.Count, 2);
    // Both records read back: the broken one does not end the store.
    EXPECT_EQ(ParseStoreRecords(msgtest::FileBytes(StorePath()), false, 10).size(), 2);
}

TEST_F(PersonalMessagesPeer, ATextInflatesNoFurtherThanTheLongestAComposerSendsAndSaysWhatWasCut) {
    // The notice a cut message ends with.
    QByteArray lng = QByteArray(30, '=') + "Messages=====\r\n";
    for (int i = 0; i < 49; ++i)
        lng += "Messages#" + QByteArray::number(i) + "\r\n";
    lng += "[longer than %NUM%]\r\n";
    c.languagePart().LanguageFile.LoadFromBytes(lng);
    // The composer's longest text: one item of 39,998 code units, 80,000 bytes packed.
    const QByteArray longest = Packed({QString(39998, QLatin1Char('a'))});
    ASSERT_EQ(longest.size(), MaxPersonalPackedText);
    // What is kept of a longer one: as much of it as leaves room for the notice (its 19
    // characters with a count of up to ten digits, and the "\n\n" before it).
    const QString kept(39998 - (2 + 19 + 5), QLatin1Char('a'));
    const QString notice = QStringLiteral("\n\n[longer than %1]").arg(kept.size());
    const struct {
        const char* name;
        QByteArray packed;
        QByteArray body;
    } cases[] = {
        {"the longest", longest, longest},
        {"one byte more", longest + QByteArray(1, 'b'), Packed({kept + notice})},
        {"a quote behind the longest", Packed({QString(39998, QLatin1Char('a')), "quoted"}), Packed({kept + notice})},
        {"sixteen megabytes of nothing", QByteArray(16 << 20, '\0'), Packed({"[longer than 0]"})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Code31 m;
        m.packed = k.packed;
        ASSERT_LT(CompressString(k.packed).size(), 65536);
        const int before = ReceivedMessages.Count;
        Send(31, m.Body());
        ASSERT_EQ(ReceivedMessages.Count, before + 1);
        const QByteArray body = ReceivedMessages.At(before).Body;
        EXPECT_EQ(body.size(), k.body.size());
        EXPECT_TRUE(body == k.body);
        EXPECT_LE(body.size(), MaxPersonalPackedText);
    }
    // Stored as listed: the store reads every one of them back.
    EXPECT_EQ(ParseStoreRecords(msgtest::FileBytes(StorePath()), false, 10).size(), 4);
}

TEST_F(PersonalMessagesPeer, AnImportantMessageShowsTheWindowOnIt) {
    Send(31, Code31().Body());
    Code31 urgent;
    urgent.flags = 0x02;
    urgent.packed = Packed({"urgent"});
    Send(31, urgent.Body());
    // Once the arrivals pause (a burst brings the window forward once, at its end).
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages->isVisible(); }, 30000));
    EXPECT_EQ(ReceivedMessages.Current, 1);
    EXPECT_EQ(fMessages->rvMes->GetPlainText().trimmed(), "urgent");
    fMessages->MessagesClosing = true;
    fMessages->close();
}

// The messages window is made only after the first message came.
struct PersonalMessagesWithoutWindow : PersonalMessagesPeer {
    PersonalMessagesWithoutWindow() { makeWindow = false; }
};

TEST_F(PersonalMessagesWithoutWindow, AMessageIsStoredWithoutTheWindowAndListedByTheWindowMadeLater) {
    Code31 m;
    m.packed = Packed({"before any window", "quoted"});
    Send(31, m.Body());
    ASSERT_TRUE(peer.TakePacket(206));
    ASSERT_EQ(fMessages, nullptr);
    ASSERT_EQ(ReceivedMessages.Count, 1);
    const qint32 id = ReceivedMessages.At(0).Id;
    // The store holds exactly its record, and the unread list its id.
    sStoredMessage record;
    record.Id = id;
    record.SenderName = "ann";
    record.Time = m.time;
    record.Body = m.packed;
    EXPECT_EQ(msgtest::FileBytes(StorePath()), BuildStoreRecord(record));
    const QString unread = UnreadMessagesPath(ClientLogs.HistoryFolder, "me", c.connectionPart().ServerAddressText());
    EXPECT_EQ(msgtest::FileBytes(unread), IntToBin(id));

    // The window made now shows the message, and hears of the next one.
    fMessages = new TfMessages(hvLinks::OfMainForm());
    EXPECT_EQ(fMessages->lbSenderName->text(), "ann");
    EXPECT_TRUE(fMessages->rvMes->GetPlainText().contains("before any window"));
    EXPECT_FALSE(fMessages->btNext->isEnabled());
    Send(31, Code31().Body());
    ASSERT_EQ(ReceivedMessages.Count, 2);
    EXPECT_TRUE(fMessages->btNext->isEnabled());
    EXPECT_EQ(fMessages->lbSenderName->text(), "ann");
    EXPECT_TRUE(fMessages->rvMes->GetPlainText().contains("before any window"));
}

TEST_F(PersonalMessagesPeer, Code60Sub2ResendsPendingPacketsAfterAReconnect) {
    sPersonalMessageOut out;
    out.Recipient = "bob";
    out.PackedText = Packed({"for bob"});
    const QByteArray payload = BuildPersonalMessagePacket(out);
    PendingPersonalMessages.Add("bob", payload);
    QByteArray ask;
    AppendByte(ask, 2);
    AppendStringW8(ask, "bob");
    AppendByte(ask, 1);
    Send(60, ask);
    PeerFrame resent;
    ASSERT_TRUE(peer.TakePacket(242, &resent));
    EXPECT_EQ(resent.payload, payload);
    EXPECT_EQ(PendingPersonalMessages.Count(), 0);
}

}  // namespace
