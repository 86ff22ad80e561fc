// A burst of personal messages from the test peer over loopback, into a client with the real
// notification program in its program folder and its program channel open: what the arrivals
// leave to the end of the burst (the notifiers of the newest messages, the sound, the messages
// window brought to an important message) ends where the same messages taken one at a time end,
// and a burst starts a notifier program only for each message that keeps one.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <QTemporaryDir>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "client/model/MessageStoreFiles.h"
#include "client/model/hvChatUsers.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/SessionTimers.h"
#include "client/shell/EventSound.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/SoundPlayback.h"
#include "platform/NotifierContract.h"
#include "richview/RichView.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"

namespace {

using msgtest::Packed;

QByteArray burstCode31(int n, bool important)
{
    QByteArray p;
    AppendByte(p, important ? 0x02 : 0);
    AppendStringW8(p, QStringLiteral("sender%1").arg(n % 7));
    AppendDouble(p, 46000.5 + n);
    AppendStringA16(p, CompressString(Packed({QStringLiteral("message %1").arg(n)})));
    AppendStringA24(p, QByteArray());
    AppendStringA16(p, QByteArray());
    AppendStringA8(p, QByteArray());
    return p;
}

// Message n of a burst whose every message has a sender of its own: a receipt (which names the
// sender) names its message.
QByteArray ownSenderCode31(int n)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, QStringLiteral("s%1").arg(n));
    AppendDouble(p, 46000.5 + n);
    AppendStringA16(p, CompressString(Packed({QStringLiteral("burst %1").arg(n)})));
    AppendStringA24(p, QByteArray());
    AppendStringA16(p, QByteArray());
    AppendStringA8(p, QByteArray());
    return p;
}

// What a burst leaves, with the messages named by their place in the list (ids are drawn at
// random, so two runs give the same messages other ids).
struct sEndState {
    QStringList listed;         // sender and text of each listed message, in order
    QList<int> unreadFile;      // the places of the ids in the unread file, in its order
    QStringList storeFile;      // sender and text of each record of the store, in order
    QList<QPair<int, bool>> notifiers;  // the place of each notifier's message, and its flashing
    int currentMessage = -1;    // the message the window shows
    bool windowShown = false;
    QString lastSound;
    int popups = 0;
    bool operator==(const sEndState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const sEndState& s)
{
    out << "listed " << s.listed.join(',').toStdString() << "; unread file";
    for (int i : s.unreadFile)
        out << ' ' << i;
    out << "; store " << s.storeFile.join(',').toStdString() << "; notifiers";
    for (const auto& n : s.notifiers)
        out << ' ' << n.first << (n.second ? "*" : "");
    return out << "; current " << s.currentMessage << (s.windowShown ? " shown" : " hidden") << "; sound "
               << s.lastSound.toStdString() << "; popups " << s.popups;
}

QString textOf(const QString& sender, const QByteArray& body)
{
    return sender + QLatin1Char(':')
           + (body.size() >= 4 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + 4),
                                                    (body.size() - 4) / 2)
                               : QString());
}

struct PersonalMessageBursts : ::testing::Test {
    std::unique_ptr<ConnectionRig> rig;
    std::unique_ptr<TestPeer> peer;
    QTemporaryDir history;
    QString savedRoot;
    bool savedStateSounds = true;
    QStringList sounds;

    void SetUp() override
    {
        savedRoot = ClientLogs.HistoryFolder;
        savedStateSounds = Accounts.StateSounds;
        soundplayback::SetHook([this](soundplayback::Request, const QString& path) { sounds << path; });
    }
    void TearDown() override
    {
        stop();
        soundplayback::SetHook(nullptr);
        Accounts.StateSounds = savedStateSounds;
        ClientLogs.HistoryFolder = savedRoot;
    }

    // A connected client with an empty history root, the notifiers for the 5 newest messages and
    // the message sound on.
    void start()
    {
        stop();
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        Accounts.MessageStoreLogin = QStringLiteral("me");
        Accounts.StateSounds = true;
        QDir(history.path()).removeRecursively();
        QDir().mkpath(history.path());
        ClientLogs.HistoryFolder = history.path() + QLatin1Char('/');
        ReceivedMessageStore.Reset();
        rig = std::make_unique<ConnectionRig>();
        peer = std::make_unique<TestPeer>();
        TfChatClient& c = *rig->client;
        fChatClient = &c;
        ExternalProcesses.Init();
        c.foundationPart().ProgramFolder = testenv::programFolder();
        ASSERT_TRUE(c.shellWindowPart().OpenProgramChannel());
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::MessageNotificationCount, 5);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
        c.shellSettingsPart().MainSettingsStore().Change()->SoundEvents[int(EventSound::Messages)] = true;
        c.foundationPart().EventSoundPaths.clear();
        for (int i = 0; i <= int(EventSound::Messages) + 1; ++i)
            c.foundationPart().EventSoundPaths << QStringLiteral("/sounds/%1.wav").arg(i);
        fMessages = new TfMessages(hvLinks::OfMainForm());
        fSendMessages = new TfSendMessages(hvLinks::OfMainForm());
        ASSERT_TRUE(peer->Listen());
        rig->ConnectTo(*peer);
        ASSERT_TRUE(peer->TakePacket(244));
        ASSERT_TRUE(rig->WaitForMode(1));
        c.connectionPart().NoteServerVersion(600);
        startsBefore = ExternalProcesses.NotifierStarts;
        sounds.clear();
    }
    void stop()
    {
        if (rig) {
            rig->client->connectionPart().CloseServerSocket();
            quitClient();
        }
        peer.reset();
        ReceivedMessageStore.Reset();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        Accounts.MessageStoreLogin.clear();
    }

    // The client goes as the program's end takes it apart, its link as it is: its windows, then
    // the main form with its parts. The peer stays, with what it read.
    void quitClient()
    {
        TfChatClient& c = *rig->client;
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        ExternalProcesses.Cleanup();
        c.shellWindowPart().CloseProgramChannel();
        if (fMessages.Made()) {
            fMessages->MessagesClosing = true;
            fMessages->close();
        }
        delete fSendMessages;
        delete fMessages;
        fChatClient = nullptr;
        rig.reset();
    }

    int receipts() const
    {
        int n = 0;
        for (const PeerFrame& f : peer->Frames())
            n += f.command == 206;
        return n;
    }
    static bool notified(qint32 id)
    {
        return ExternalProcesses.NotifierReported(ExternalProcesses.FindNotifier(notifier::MessageCustomData(id)));
    }
    // Everything the arrivals leave to later has been done: each of the newest messages has its
    // notifier running, and the sound went.
    bool settled(int messages) const
    {
        if (ReceivedMessages.Count != messages || receipts() != messages || sounds.isEmpty())
            return false;
        for (int i = qMax(0, messages - 5); i < messages; ++i)
            if (!notified(ReceivedMessages.At(i).Id))
                return false;
        return true;
    }

    sEndState endState() const
    {
        sEndState s;
        QHash<qint32, int> places;
        for (int i = 0; i < ReceivedMessages.Count; ++i) {
            const hvMesVis::sMessageVisual& m = ReceivedMessages.At(i);
            places[m.Id] = i;
            s.listed << textOf(m.SenderName, m.Body);
        }
        for (qint32 id : ParseUnreadIds(msgtest::FileBytes(unreadPath())))
            s.unreadFile << places.value(id, -1);
        for (const sStoredMessage& m : ParseStoreRecords(msgtest::FileBytes(storePath()), false, 100))
            s.storeFile << textOf(m.SenderName, m.Body) + QLatin1Char('#') + QString::number(places.value(m.Id, -1));
        for (int slot = 0; slot < hvExternalProcesses::kSlots; ++slot) {
            const QByteArray custom = ExternalProcesses.NotifierCustomData(slot);
            if (custom.size() == 5 && quint8(custom[0]) == notifier::KindMessage)
                s.notifiers << qMakePair(places.value(qFromLittleEndian<qint32>(custom.constData() + 1), -1),
                                         ExternalProcesses.NotifierFlashing(slot));
        }
        std::sort(s.notifiers.begin(), s.notifiers.end());
        s.currentMessage = fMessages.Made() ? ReceivedMessages.Current : -2;
        s.windowShown = fMessages.Made() && fMessages->isVisible();
        s.lastSound = sounds.value(sounds.size() - 1);
        s.popups = TrayPopupMessages.PopupCount;
        return s;
    }
    QString storePath() const
    {
        return MessageStorePath(ClientLogs.HistoryFolder, "me", rig->client->connectionPart().ServerAddressText());
    }
    QString unreadPath() const
    {
        return UnreadMessagesPath(ClientLogs.HistoryFolder, "me", rig->client->connectionPart().ServerAddressText());
    }

    int startsBefore = 0;
};

// The same twelve messages (some important), one at a time with everything each leaves done
// before the next comes, and then all at once: the list, the store, the unread marks, the
// notifiers standing and flashing, the message the window was brought to, the last sound and the
// tray's pop-ups end the same. Each important message was brought to the front in its turn, so
// each ends read, not only the last.
struct PersonalMessageBurstsLikeOneByOne : PersonalMessageBursts, ::testing::WithParamInterface<QList<int>> {};

TEST_P(PersonalMessageBurstsLikeOneByOne, ABurstEndsWhereTheSameMessagesOneAtATimeEnd)
{
    constexpr int kMessages = 12;
    const QList<int> importantOnes = GetParam();
    auto important = [&](int n) { return importantOnes.contains(n); };

    start();
    for (int n = 0; n < kMessages; ++n) {
        peer->SendCommand(31, burstCode31(n, important(n)));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return settled(n + 1); }, 30000)) << "message " << n;
        if (n + 1 < kMessages)
            sounds.clear();
    }
    const sEndState oneByOne = endState();
    stop();

    start();
    for (int n = 0; n < kMessages; ++n)
        peer->SendCommand(31, burstCode31(n, important(n)));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return settled(kMessages); }, 30000));
    const sEndState burst = endState();
    EXPECT_EQ(burst, oneByOne);
    EXPECT_EQ(sounds.size(), 1) << "the burst sounded once";
    // What was compared: five notifiers, the newest important message in front and read by being
    // shown (its notifier no longer flashes), every important one read, every other one unread.
    EXPECT_EQ(burst.notifiers.size(), 5);
    EXPECT_EQ(burst.unreadFile.size(), kMessages - importantOnes.size());
    for (int n : importantOnes)
        EXPECT_FALSE(burst.unreadFile.contains(n)) << n;
    EXPECT_TRUE(burst.notifiers.contains(qMakePair(importantOnes.last(), false)));
    EXPECT_EQ(burst.currentMessage, importantOnes.last());
    EXPECT_TRUE(burst.windowShown);
}

INSTANTIATE_TEST_SUITE_P(Important, PersonalMessageBurstsLikeOneByOne,
                         ::testing::Values(QList<int>{8}, QList<int>{0, 8}, QList<int>{3, 8}, QList<int>{2, 5, 9}),
                         [](const ::testing::TestParamInfo<QList<int>>& info) {
                             std::string name = "Messages";
                             for (int n : info.param)
                                 name += "_" + std::to_string(n);
                             return name;
                         });

// The account changes while a burst's arrivals wait to settle: what they left waiting is done
// first, in the old account, as one message at a time left it there (its important message
// brought to the front, the sound played); the change then closes the window, and nothing brings
// it up again for a message the new account does not list.
TEST_F(PersonalMessageBursts, AnAccountChangeWhileABurstSettlesSettlesItFirst)
{
    start();
    for (int n = 0; n < 3; ++n)
        peer->SendCommand(31, burstCode31(n, n == 1));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ReceivedMessages.Count == 3; }, 30000));
    ASSERT_TRUE(sounds.isEmpty()) << "settled before the change: nothing to show here";
    rig->client->messagesPart().LoadAccountMessages(QStringLiteral("other"));
    EXPECT_EQ(sounds.size(), 1) << "the burst's sound left to after the change";
    EXPECT_EQ(ReceivedMessages.Count, 0);
    // Whatever was left to settle has settled by the time a sound played.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !sounds.isEmpty(); }, 10000));
    EXPECT_FALSE(fMessages->isVisible()) << "the window stands open on the new account's empty list";
}

// 300 messages at once come in several reads of the socket; the notifier programs are brought up
// to date once they are all in: exactly the five of the newest messages are started, and none of
// the messages before them ever had one.
TEST_F(PersonalMessageBursts, ABurstStartsOnlyTheNotifiersOfItsNewestMessages)
{
    constexpr int kMessages = 300;
    start();
    for (int n = 0; n < kMessages; ++n)
        peer->SendCommand(31, burstCode31(n, false));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return settled(kMessages); }, 120000))
        << ReceivedMessages.Count << " listed, " << receipts() << " receipts";
    EXPECT_EQ(ExternalProcesses.NotifierStarts - startsBefore, 5);
    EXPECT_EQ(sounds.size(), 1);
}

// What the disk held as each receipt of a burst left the client: every answered message's record
// in the store and its unread mark in the unread file.
struct sReceiptCheck {
    int receipts = 0;
    QStringList notOnDisk;
};

void checkReceiptsAgainstTheDisk(TfChatClient& c, const QString& store, const QString& unread, sReceiptCheck& check)
{
    c.connectionPart().PacketCapture = [&check, store, unread](int command, const QByteArray& payload) {
        if (command != 206)
            return;
        ++check.receipts;
        hvDataGet d;
        d.SetData(payload);
        const QString sender = d.ReadStringW8();
        const QList<qint32> marks = ParseUnreadIds(msgtest::FileBytes(unread));
        for (const sStoredMessage& m : ParseStoreRecords(msgtest::FileBytes(store), false, 100000))
            if (m.SenderName == sender && marks.contains(m.Id))
                return;
        check.notOnDisk << sender;
    };
}

// A burst is written in groups, each by one synced append to the store and one to the unread
// file, away from the window's thread: every receipt still leaves only once its message's record
// and unread mark are on the disk, the receipts go in the order the messages came, and far fewer
// writes are made than messages came.
TEST_F(PersonalMessageBursts, EachReceiptOfABurstGoesOnlyOnceItsMessageIsOnTheDisk)
{
    constexpr int kMessages = 200;
    start();
    sReceiptCheck check;
    QStringList order;
    checkReceiptsAgainstTheDisk(*rig->client, storePath(), unreadPath(), check);
    auto capture = rig->client->connectionPart().PacketCapture;
    rig->client->connectionPart().PacketCapture = [&](int command, const QByteArray& payload) {
        capture(command, payload);
        if (command == 206) {
            hvDataGet d;
            d.SetData(payload);
            order << d.ReadStringW8();
        }
    };
    const int groupsBefore = ReceivedMessageStore.ArrivalWriteGroups();
    for (int n = 0; n < kMessages; ++n)
        peer->SendCommand(31, ownSenderCode31(n));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return check.receipts >= kMessages; }, 120000))
        << check.receipts << " receipts";
    rig->client->connectionPart().PacketCapture = nullptr;
    EXPECT_EQ(check.notOnDisk, QStringList()) << "receipts went before their messages were on the disk";
    QStringList expected;
    for (int n = 0; n < kMessages; ++n)
        expected << QStringLiteral("s%1").arg(n);
    EXPECT_EQ(order, expected);
    const int groups = ReceivedMessageStore.ArrivalWriteGroups() - groupsBefore;
    EXPECT_GE(groups, (kMessages + hvMessageStoreModel::kArrivalsPerWrite - 1) / hvMessageStoreModel::kArrivalsPerWrite);
    EXPECT_LT(groups, kMessages / 4) << "the burst was not written in groups";
    EXPECT_EQ(endState().unreadFile.size(), kMessages);
}

// A burst on a disk that fills up halfway: no message the disk did not take is answered (the
// server delivers it again), every answered one is on the disk with its mark, and every message
// is listed in this session all the same.
TEST_F(PersonalMessageBursts, ABurstOnAFullDiskAnswersOnlyWhatTheDiskTook)
{
    constexpr int kMessages = 200;
    start();
    sReceiptCheck check;
    checkReceiptsAgainstTheDisk(*rig->client, storePath(), unreadPath(), check);
    {
        FileSizeLimit full(2500);
        for (int n = 0; n < kMessages; ++n)
            peer->SendCommand(31, ownSenderCode31(n));
        ASSERT_TRUE(testpeer::PumpUntil(
            [&] { return ReceivedMessages.Count >= kMessages && !ReceivedMessageStore.ArrivalWritesPending(); },
            120000))
            << ReceivedMessages.Count << " listed";
    }
    rig->client->connectionPart().PacketCapture = nullptr;
    EXPECT_EQ(check.notOnDisk, QStringList()) << "messages the disk did not take were answered";
    EXPECT_LT(check.receipts, kMessages) << "the disk took every message: nothing was tested";
    EXPECT_LE(msgtest::FileBytes(storePath()).size(), 2500);
    EXPECT_EQ(ReceivedMessages.Count, kMessages);
}

// The store a pipe filled up beforehand: a write into it waits until the test reads the pipe out.
// What the client wrote comes out behind the filling.
class WaitingStore {
public:
    ~WaitingStore()
    {
        if (drain_.joinable()) {
            stop_ = true;
            drain_.join();
        }
        for (int fd : {readEnd_, writeEnd_})
            if (fd >= 0)
                ::close(fd);
    }
    bool Make(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        const QByteArray native = QFile::encodeName(path);
        if (::mkfifo(native.constData(), 0600) != 0)
            return false;
        readEnd_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writeEnd_ = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (readEnd_ < 0 || writeEnd_ < 0)
            return false;
        while (::write(writeEnd_, "x", 1) > 0)
            ++filling_;
        return errno == EAGAIN;
    }
    // Reads the pipe out from now on, away from this thread.
    void StartReading()
    {
        drain_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
                if (n > 0) {
                    bytes_.append(buffer, n);
                    continue;
                }
                if (stop_)
                    return;
                pollfd p{readEnd_, POLLIN, 0};
                ::poll(&p, 1, 10);
            }
        });
    }
    // What the client wrote, once nothing more is written.
    QByteArray Written()
    {
        stop_ = true;
        if (drain_.joinable())
            drain_.join();
        return bytes_.mid(filling_);
    }

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    qsizetype filling_ = 0;
    QByteArray bytes_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

// The client goes (the user quits) while a burst is still being written: before its link closes,
// every message it listed is written and answered, so that the server delivers none of them again
// to be kept a second time; nothing was answered while its write waited. The notifiers' update
// that waited for the burst to pause goes with the client.
// How the client goes in the middle of a burst: the program ends, or the user logs out (the link
// closes with the session, the client stays).
struct PersonalMessageBurstEnds : PersonalMessageBursts, ::testing::WithParamInterface<bool> {};

TEST_P(PersonalMessageBurstEnds, AClientThatGoesInTheMiddleOfABurstAnswersEveryMessageItKept)
{
    const bool logsOut = GetParam();
    constexpr int kMessages = 200;
    start();
    const QString store = storePath(), unread = unreadPath();
    WaitingStore waiting;
    ASSERT_TRUE(waiting.Make(store));
    int receiptsBeforeTheEnd = 0;
    rig->client->connectionPart().PacketCapture = [&](int command, const QByteArray&) {
        receiptsBeforeTheEnd += command == 206;
    };
    for (int n = 0; n < kMessages; ++n)
        peer->SendCommand(31, ownSenderCode31(n));
    // The client goes once it took the whole burst from its socket (closed with bytes unread, it
    // resets the connection, and the peer drops what it had not read yet).
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ReceivedMessages.Count == kMessages; }, 60000));
    ASSERT_TRUE(ReceivedMessageStore.ArrivalWritesPending());
    ASSERT_TRUE(ReceivedMessageStore.NotifierUpdatePending());
    EXPECT_EQ(receiptsBeforeTheEnd, 0) << "answered while the write waited";
    rig->client->connectionPart().PacketCapture = nullptr;
    waiting.StartReading();
    if (logsOut) {
        rig->client->sessionPart().EndSession();
        EXPECT_FALSE(ReceivedMessageStore.ArrivalWritesPending()) << "left waiting past the link's end";
    } else {
        quitClient();
        EXPECT_FALSE(ReceivedMessageStore.NotifierUpdatePending()) << "left to come into the next client";
    }
    QSet<QString> stored;
    for (const sStoredMessage& m : ParseStoreRecords(waiting.Written(), false, 100000))
        stored.insert(m.SenderName);
    EXPECT_EQ(stored.size(), kMessages) << "a listed message was not written";
    // Everything the client sent before it went reaches the peer.
    QSet<QString> answered;
    ASSERT_TRUE(testpeer::PumpUntil(
        [&] {
            answered.clear();
            for (const PeerFrame& f : peer->Frames())
                if (f.command == 206) {
                    hvDataGet d;
                    d.SetData(f.payload);
                    answered.insert(d.ReadStringW8());
                }
            return answered.size() >= stored.size();
        },
        30000))
        << answered.size() << " of " << stored.size() << " written messages answered";
    EXPECT_EQ(answered, stored);
    EXPECT_EQ(ParseUnreadIds(msgtest::FileBytes(unread)).size(), kMessages);
}

INSTANTIATE_TEST_SUITE_P(Ways, PersonalMessageBurstEnds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LoggingOut" : "Quitting");
                         });

}  // namespace
