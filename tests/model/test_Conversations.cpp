// The conversations: appending logs at once and tells the listeners in order, keeping no entry; a
// history that cannot be written loses the record and nothing else.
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
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

namespace conversations_test {

// Hours on one fixed day: messages carry 10:00 and the fixture's clock stands at 11:00, so no
// result depends on when the tests run. QTime is valid for hours 0 to 23 only.
double at(int h) { return DateTimeToVcl(QDateTime(QDate(2025, 3, 15), QTime(h, 0))); }

// Only window and text vary; the other fields are constant. Two calls with the same arguments
// therefore give equal messages, which lets a case build its entry and its reference call
// separately.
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

// Holds two history writers under separate temporary roots. Only store is connected to
// conversations; direct is written by the tests themselves and serves as the reference to compare
// with.
class ConversationStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two histories are compared byte for byte, so both writers must see the same time and
        // tick count whenever they write.
        SetVclClock([] { return at(11); });
        SetTickCountSource([] { return 1000000u; });
        // A fixed amount of free space keeps the machine's real disk out of the result; the
        // failure test swaps in zero.
        testseams::SetFreeSpaceSeam([](const QString&) { return 100000000000LL; });
        // This flag is global and stops logging while true, so a value left by an earlier test
        // must not carry over.
        HistoryReplayRunning = false;
        // The pairs hold pointers, so the calls reach the fixture's members and not copies. Folder
        // name and account are the same for both; only the root differs.
        for (auto [logs, dir] : {std::pair{&store, &storeDir}, std::pair{&direct, &directDir}}) {
            logs->PrepareHistoryFolder(dir->path() + QStringLiteral("/History/"));
            logs->SetAccount(QStringLiteral("me"));
        }
        conversations.SetLogs(&store);
    }
    void TearDown() override
    {
        // The replacements are set outside the fixture object and would outlive it, so each one is
        // cleared here.
        SetVclClock({});
        SetTickCountSource({});
        testseams::SetFreeSpaceSeam({});
    }
    QString LogPath(const QString& window) { return store.BuildLogPath(HistoryLogNameOf(window), HistoryLogKindOf(window)); }

    // Members are destroyed in reverse order: conversations goes before the store it was pointed
    // at, and both writers go before their folders are removed.
    QTemporaryDir storeDir, directDir;
    hvClientLogs store, direct;
    hvConversations conversations;
};

// Each kind of entry leaves what the history writer's own call for it leaves, to the byte.
struct KindCase {
    // Becomes part of the test's name, so it must be unique among the cases.
    const char* what;
    sConversationEntry entry;
    // Takes the writer as a parameter because the cases are built before any fixture exists to
    // capture.
    std::function<void(hvClientLogs&)> direct;
};

sConversationEntry Entry(auto item, bool toHistory = true) { return {item, toHistory}; }

// The explicit length 4 is needed: without it the byte array would end at the first zero byte and
// hold one byte instead of four.
const sSentPersonalMessage kSent{QStringLiteral("bob"), QStringLiteral("me"), QByteArray(), QByteArray(), -1, false,
                                 QStringLiteral("see you"), QByteArray("\x0A\x00\x00\x01", 4)};

class ConversationKinds : public ConversationStore, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConversationKinds, AnEntryIsLoggedAsTheWritersOwnCallLogsIt)
{
    const KindCase& c = GetParam();
    int told = 0;
    conversations.SubscribeAll([&](const sConversationEntry&) { ++told; });
    conversations.Append(c.entry);
    c.direct(direct);
    // The roots differ, so the maps can match only by paths relative to them. For the line not for
    // the history the reference call does nothing, and equality then means that Append wrote
    // nothing either.
    const QMap<QString, QByteArray> got = FilesBelow(storeDir.path()), want = FilesBelow(directDir.path());
    // Compared apart from the contents so that a missing or extra file shows up by name.
    EXPECT_EQ(got.keys(), want.keys());
    EXPECT_EQ(got, want);
    EXPECT_EQ(told, 1);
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
        // GoogleTest takes only letters, digits and underscores here: "sent personal message"
        // becomes "sent_personal_message". Other punctuation in a case's text would need replacing
        // too.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(ConversationStore, TheRecordIsWrittenBeforeTheListenersAreToldAndTheyAreToldInOrder)
{
    QStringList told;
    const QString path = LogPath(QStringLiteral("#main"));
    auto listener = [&](const QString& who) {
        // who is copied because the parameter is gone by the time the listener runs; path and told
        // are locals of the test and outlive the calls.
        return [&, who](const sConversationEntry& e) {
            // The record is there already: at least the session marker and this message.
            EXPECT_GE(ReadWholeLogFile(path).size(), 2u) << who.toStdString();
            told.append(who + QLatin1Char(':') + e.As<sChatMessage>()->text);
        };
    };
    const int first = conversations.SubscribeAll(listener(QStringLiteral("all1")));
    conversations.SubscribeAll(listener(QStringLiteral("all2")));
    conversations.Append({Message(QStringLiteral("#main"), QStringLiteral("a"))});
    // Leaving between the two appends means all1 hears "a" but not "b", while all2 goes on hearing
    // both.
    conversations.UnsubscribeAll(first);
    conversations.Append({Message(QStringLiteral("#main"), QStringLiteral("b"))});
    EXPECT_EQ(told, QStringList({"all1:a", "all2:a", "all2:b"}));
}

TEST_F(ConversationStore, AListenerMayAppendAndLeaveWhileItIsTold)
{
    QStringList told;
    // Declared before the subscription because the listener captures it by reference; it holds the
    // real number by the time the first entry is appended.
    int echo = 0;
    echo = conversations.SubscribeAll([&](const sConversationEntry& e) {
        const QString text = e.As<sChatMessage>()->text;
        told.append(text);
        // Must come before the nested Append, which would otherwise tell this same listener again,
        // without end.
        conversations.UnsubscribeAll(echo);
        conversations.Append({Message(QStringLiteral("#main"), text + QStringLiteral(" again"))});
    });
    conversations.SubscribeAll([&](const sConversationEntry& e) { told.append(QStringLiteral("second:") + e.As<sChatMessage>()->text); });
    conversations.Append({Message(QStringLiteral("#main"), QStringLiteral("hi"))});
    // The nested Append runs to its end inside the first listener, so the second one hears "hi
    // again" before the outer "hi" reaches it.
    EXPECT_EQ(told, QStringList({"hi", "second:hi again", "second:hi"}));
    // Three records: the session marker, "hi" and "hi again".
    EXPECT_EQ(ReadWholeLogFile(LogPath(QStringLiteral("#main"))).size(), 3u);
}

TEST_F(ConversationStore, AHistoryThatCannotBeWrittenLosesTheRecordAndTheEntryIsStillShown)
{
    // As before the store: a full disk or a history folder that cannot be made loses the record
    // silently; the message is kept and shown all the same.
    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        QTemporaryDir dir;
        // A fresh writer is needed, since the fixture's store has already prepared a usable
        // folder.
        hvClientLogs logs;
        if (failure == 0) {
            testseams::SetFreeSpaceSeam([](const QString&) { return 0LL; });
            logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        } else {
            // A file stands where the history folder would be made.
            QFile blocker(dir.path() + QStringLiteral("/History"));
            // Opening for writing is enough to create the file; its name equals the folder's
            // without the trailing slash.
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        }
        logs.SetAccount(QStringLiteral("me"));
        hvConversations failing;
        failing.SetLogs(&logs);
        int told = 0;
        failing.SubscribeAll([&](const sConversationEntry&) { ++told; });
        failing.Append({Message(QStringLiteral("#main"), QStringLiteral("lost record"))});
        EXPECT_EQ(told, 1);
        // Only log files are ruled out: in the second round the blocking file itself is still
        // found here.
        const QMap<QString, QByteArray> files = FilesBelow(dir.path());
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            EXPECT_FALSE(it.key().endsWith(QLatin1String(".hvlog"))) << it.key().toStdString();
        // Space is given back so that the second round can fail only through the blocking file.
        testseams::SetFreeSpaceSeam([](const QString&) { return 100000000000LL; });
    }
}

TEST_F(ConversationStore, NothingIsLoggedDuringAReplayOrWithoutAHistory)
{
    // Never given a writer through SetLogs: Append must still tell its listener.
    hvConversations unlogged;
    int told = 0;
    unlogged.SubscribeAll([&](const sConversationEntry&) { ++told; });
    unlogged.Append({Message(QStringLiteral("#main"), QStringLiteral("x"))});
    int toldAll = 0;
    conversations.SubscribeAll([&](const sConversationEntry&) { ++toldAll; });
    HistoryReplayRunning = true;
    conversations.Append({Message(QStringLiteral("#main"), QStringLiteral("y"))});
    HistoryReplayRunning = false;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldAll, 1);
    // The path lies in the fixture's store, so this checks the replay case; the append without a
    // writer has no file to look for.
    EXPECT_FALSE(QFile::exists(LogPath(QStringLiteral("#main"))));
}

TEST_F(ConversationStore, AnAppendedEntryIsKeptByNoStore)
{
    // What is shown lives in the view: once told, nothing holds a copy of the entry, a picture's
    // bytes included.
    sChatMessage m = Message(QStringLiteral("#main"), QStringLiteral("a picture"));
    // A byte array shares its buffer between copies, so a copy kept anywhere shows as isDetached()
    // being false.
    m.data = QByteArray(1 << 20, 'p');
    m.image = QImage(64, 64, QImage::Format_RGB32);
    // Moved, not copied: otherwise m would keep a second reference to the buffers and the checks
    // below would fail whatever Append did.
    sConversationEntry entry{std::move(m)};
    bool shared = false;
    const int listener = conversations.SubscribeAll([&](const sConversationEntry&) {
        // While told, the entry is the caller's alone.
        shared = !entry.As<sChatMessage>()->data.isDetached();
    });
    conversations.Append(entry);
    conversations.UnsubscribeAll(listener);
    EXPECT_FALSE(shared);
    EXPECT_TRUE(entry.As<sChatMessage>()->data.isDetached());
    EXPECT_TRUE(entry.As<sChatMessage>()->image.isDetached());
}

}  // namespace conversations_test
