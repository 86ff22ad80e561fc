// The conversation store: appending logs at once, keeps the latest entries and tells the
// listeners in order; a history that cannot be written loses the record and nothing else.
#include <gtest/gtest.h>

#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/model/hvConversations.h"
#include "platform/TickCount.h"
#include "tests/support/LogFileRecords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

namespace conversations_test {

double at(int h) { return DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(h, 0))); }

sChatMessage Message(const QString& window, const QString& text)
{
    sChatMessage m;
    m.window = window;
    m.author = QStringLiteral("ann");
    m.address = QStringLiteral("10.0.0.7");
    m.user = 1;
    m.number = 7;
    m.time = at(10);
    m.text = text;
    return m;
}

class ConversationStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetVclClock([] { return at(11); });
        SetTickCountSource([] { return 1000000u; });
        testseams::SetFreeSpaceSeam([](const QString&) { return 100000000000LL; });
        HistoryReplayRunning = false;
        for (auto [logs, dir] : {std::pair{&store, &storeDir}, std::pair{&direct, &directDir}}) {
            logs->PrepareHistoryFolder(dir->path() + QStringLiteral("/History/"));
            logs->SetAccount(QStringLiteral("me"));
        }
        conversations.SetLogs(&store);
    }
    void TearDown() override
    {
        SetVclClock({});
        SetTickCountSource({});
        testseams::SetFreeSpaceSeam({});
    }
    QString LogPath(const QString& window) { return store.BuildLogPath(HistoryLogNameOf(window), HistoryLogKindOf(window)); }

    QTemporaryDir storeDir, directDir;
    hvClientLogs store, direct;
    hvConversations conversations;
};

// Each kind of entry leaves what the history writer's own call for it leaves, to the byte.
struct KindCase {
    const char* what;
    sConversationEntry entry;
    std::function<void(hvClientLogs&)> direct;
};

sConversationEntry Entry(auto item, bool toHistory = true) { return {item, toHistory}; }

const sSentPersonalMessage kSent{QStringLiteral("bob"), QStringLiteral("me"), QByteArray(), QByteArray(), -1, false,
                                 QStringLiteral("see you"), QByteArray("\x0A\x00\x00\x01", 4)};

class ConversationKinds : public ConversationStore, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConversationKinds, AnEntryIsLoggedAsTheWritersOwnCallLogsIt)
{
    const KindCase& c = GetParam();
    conversations.Append(QStringLiteral("#main"), c.entry);
    c.direct(direct);
    const QMap<QString, QByteArray> got = FilesBelow(storeDir.path()), want = FilesBelow(directDir.path());
    EXPECT_EQ(got.keys(), want.keys());
    EXPECT_EQ(got, want);
    ASSERT_NE(conversations.Find(QStringLiteral("#main")), nullptr);
    EXPECT_EQ(conversations.Find(QStringLiteral("#main"))->Entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConversationKinds,
    ::testing::Values(
        KindCase{"message", Entry(Message(QStringLiteral("#main"), QStringLiteral("hi"))),
                 [](hvClientLogs& l) { LogChatMessage(l, Message(QStringLiteral("#main"), QStringLiteral("hi"))); }},
        KindCase{"member event",
                 Entry(sChatEventLine{sChatEventLine::State, QStringLiteral("#main"), QStringLiteral("ann"),
                                      QStringLiteral("10.0.0.7"), true, QStringLiteral("busy")}),
                 [](hvClientLogs& l) {
                     LogChatEventLine(l, {sChatEventLine::State, QStringLiteral("#main"), QStringLiteral("ann"),
                                          QStringLiteral("10.0.0.7"), true, QStringLiteral("busy")});
                 }},
        KindCase{"system line",
                 Entry(sConversationSystemLine{QStringLiteral("#main"), QStringLiteral("restricted"), false,
                                               SystemLineLook::Error}),
                 [](hvClientLogs& l) {
                     LogSystemLine(l, QStringLiteral("#main"), QStringLiteral("restricted"), false, SystemLineLook::Error);
                 }},
        KindCase{"sent personal message", Entry(kSent),
                 [](hvClientLogs& l) {
                     l.WritePersonalMessage(kSent.logName, kSent.author, kSent.recipients, kSent.pictureData,
                                            kSent.picturePosition, kSent.hasPicture, kSent.text, kSent.ipv4);
                 }},
        KindCase{"line not for the history", Entry(sConversationSystemLine{QStringLiteral("#main"), QStringLiteral("x")}, false),
                 [](hvClientLogs&) {}}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(ConversationStore, TheRecordIsWrittenBeforeTheListenersAreToldAndTheyAreToldInOrder)
{
    QStringList told;
    const QString path = LogPath(QStringLiteral("#main"));
    auto listener = [&](const QString& who) {
        return [&, who](const sConversationEntry& e) {
            // The record is there already: at least the session marker and this message.
            EXPECT_GE(ReadWholeLogFile(path).size(), 2u) << who.toStdString();
            told.append(who + QLatin1Char(':') + e.As<sChatMessage>()->text);
        };
    };
    const int first = conversations.SubscribeAll(listener(QStringLiteral("all1")));
    conversations.Of(QStringLiteral("#main")).Subscribe(listener(QStringLiteral("own1")));
    conversations.SubscribeAll(listener(QStringLiteral("all2")));
    conversations.Of(QStringLiteral("#main")).Subscribe(listener(QStringLiteral("own2")));
    conversations.Append(QStringLiteral("#main"), {Message(QStringLiteral("#main"), QStringLiteral("a"))});
    conversations.UnsubscribeAll(first);
    conversations.Append(QStringLiteral("#main"), {Message(QStringLiteral("#main"), QStringLiteral("b"))});
    EXPECT_EQ(told, QStringList({"own1:a", "own2:a", "all1:a", "all2:a", "own1:b", "own2:b", "all2:b"}));
    // Listeners of every conversation hear a conversation made after they subscribed; a store's
    // own hear only theirs.
    told.clear();
    conversations.Append(QStringLiteral("#other"), {Message(QStringLiteral("#other"), QStringLiteral("c"))});
    EXPECT_EQ(told, QStringList({"all2:c"}));
}

TEST_F(ConversationStore, AListenerMayAppendAndLeaveWhileItIsTold)
{
    hvConversationStore& main = conversations.Of(QStringLiteral("#main"));
    QStringList told;
    int echo = 0;
    echo = main.Subscribe([&](const sConversationEntry& e) {
        const QString text = e.As<sChatMessage>()->text;
        told.append(text);
        main.Unsubscribe(echo);
        main.Append({Message(QStringLiteral("#main"), text + QStringLiteral(" again"))});
    });
    main.Subscribe([&](const sConversationEntry& e) { told.append(QStringLiteral("second:") + e.As<sChatMessage>()->text); });
    main.Append({Message(QStringLiteral("#main"), QStringLiteral("hi"))});
    EXPECT_EQ(told, QStringList({"hi", "second:hi again", "second:hi"}));
    ASSERT_EQ(main.Entries().size(), 2u);
    EXPECT_EQ(ReadWholeLogFile(LogPath(QStringLiteral("#main"))).size(), 3u);
}

TEST_F(ConversationStore, AHistoryThatCannotBeWrittenLosesTheRecordAndTheEntryIsStillShown)
{
    // As before the store: a full disk or a history folder that cannot be made loses the record
    // silently; the message is kept and shown all the same.
    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        QTemporaryDir dir;
        hvClientLogs logs;
        if (failure == 0) {
            testseams::SetFreeSpaceSeam([](const QString&) { return 0LL; });
            logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        } else {
            // A file stands where the history folder would be made.
            QFile blocker(dir.path() + QStringLiteral("/History"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        }
        logs.SetAccount(QStringLiteral("me"));
        hvConversationStore main(QStringLiteral("#main"), &logs);
        int told = 0;
        main.Subscribe([&](const sConversationEntry&) { ++told; });
        main.Append({Message(QStringLiteral("#main"), QStringLiteral("lost record"))});
        EXPECT_EQ(told, 1);
        EXPECT_EQ(main.Entries().size(), 1u);
        const QMap<QString, QByteArray> files = FilesBelow(dir.path());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_FALSE(it.key().endsWith(QLatin1String(".hvlog"))) << it.key().toStdString();
        testseams::SetFreeSpaceSeam([](const QString&) { return 100000000000LL; });
    }
}

TEST_F(ConversationStore, NothingIsLoggedDuringAReplayOrWithoutAHistory)
{
    hvConversationStore unlogged(QStringLiteral("#main"));
    int told = 0;
    unlogged.Subscribe([&](const sConversationEntry&) { ++told; });
    unlogged.Append({Message(QStringLiteral("#main"), QStringLiteral("x"))});
    HistoryReplayRunning = true;
    conversations.Append(QStringLiteral("#main"), {Message(QStringLiteral("#main"), QStringLiteral("y"))});
    HistoryReplayRunning = false;
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(QFile::exists(LogPath(QStringLiteral("#main"))));
    EXPECT_EQ(conversations.Find(QStringLiteral("#main"))->Entries().size(), 1u);
}

TEST_F(ConversationStore, TheLatestEntriesAreKeptWithinTheirCountAndBytes)
{
    hvConversationStore main(QStringLiteral("#main"));
    for (int i = 0; i < hvConversationStore::MaxEntries; ++i)
        main.Append({Message(QStringLiteral("#main"), QString::number(i))});
    ASSERT_EQ(int(main.Entries().size()), hvConversationStore::MaxEntries);
    EXPECT_EQ(main.Entries().front().As<sChatMessage>()->text, QStringLiteral("0"));
    main.Append({Message(QStringLiteral("#main"), QStringLiteral("one more"))});
    ASSERT_EQ(int(main.Entries().size()), hvConversationStore::MaxEntries);
    EXPECT_EQ(main.Entries().front().As<sChatMessage>()->text, QStringLiteral("1"));
    EXPECT_EQ(main.Entries().back().As<sChatMessage>()->text, QStringLiteral("one more"));

    // Bytes: an entry exactly at the bound stays alone; one byte past it, the newest still stays.
    hvConversationStore big(QStringLiteral("#big"));
    sChatMessage m = Message(QStringLiteral("#big"), QString());
    m.author.clear();
    m.data = QByteArray(hvConversationStore::MaxBytes / 2, 'x');
    big.Append({m});
    big.Append({m});
    EXPECT_EQ(big.Entries().size(), 2u);
    EXPECT_EQ(big.Bytes(), hvConversationStore::MaxBytes);
    m.data = QByteArray(1, 'y');
    big.Append({m});
    ASSERT_EQ(big.Entries().size(), 2u);
    EXPECT_EQ(big.Bytes(), hvConversationStore::MaxBytes / 2 + 1);
    m.data = QByteArray(hvConversationStore::MaxBytes + 1, 'z');
    big.Append({m});
    ASSERT_EQ(big.Entries().size(), 1u);
    EXPECT_EQ(big.Entries().back().As<sChatMessage>()->data.size(), hvConversationStore::MaxBytes + 1);
}

TEST_F(ConversationStore, LogsSetLaterReachTheStoresMadeBefore)
{
    hvConversations later;
    later.Of(QStringLiteral("#main"));
    later.SetLogs(&store);
    later.Append(QStringLiteral("#main"), {Message(QStringLiteral("#main"), QStringLiteral("hi"))});
    EXPECT_EQ(ReadWholeLogFile(LogPath(QStringLiteral("#main"))).size(), 2u);
}

TEST_F(ConversationStore, AllConversationsTogetherKeepWithinTheirTotalTheLargestGivingFirst)
{
    // Conversations each at their own bound (four entries of a quarter of it), as many as fill
    // the total exactly: nothing goes.
    auto entry = [](const QString& window, qint64 size) {
        sChatMessage m = Message(window, QString());
        m.author.clear();
        m.data = QByteArray(size, 'x');
        return sConversationEntry{m};
    };
    const qint64 quarter = hvConversationStore::MaxBytes / 4;
    const int stores = int(hvConversations::MaxBytesTotal / hvConversationStore::MaxBytes);
    for (int s = 0; s < stores; ++s)
        for (int i = 0; i < 4; ++i)
            conversations.Append(QStringLiteral("#c") + QString::number(s), entry(QStringLiteral("#c") + QString::number(s), quarter));
    EXPECT_EQ(conversations.TotalBytes(), hvConversations::MaxBytesTotal);
    for (int s = 0; s < stores; ++s)
        EXPECT_EQ(conversations.Find(QStringLiteral("#c") + QString::number(s))->Entries().size(), 4u);
    // One byte past it: the oldest entry of the largest other conversation goes, nothing else.
    conversations.Append(QStringLiteral("#new"), entry(QStringLiteral("#new"), 1));
    EXPECT_EQ(conversations.TotalBytes(), hvConversations::MaxBytesTotal - quarter + 1);
    int dropped = 0;
    for (int s = 0; s < stores; ++s)
        dropped += 4 - int(conversations.Find(QStringLiteral("#c") + QString::number(s))->Entries().size());
    EXPECT_EQ(dropped, 1);
    // An entry beyond everything: all others go, it stays.
    conversations.Append(QStringLiteral("#new"), entry(QStringLiteral("#new"), hvConversations::MaxBytesTotal + 1));
    EXPECT_EQ(conversations.TotalBytes(), hvConversations::MaxBytesTotal + 1);
    ASSERT_EQ(conversations.Find(QStringLiteral("#new"))->Entries().size(), 1u);
    EXPECT_EQ(conversations.Find(QStringLiteral("#c0"))->Entries().size(), 0u);
}

}  // namespace conversations_test
