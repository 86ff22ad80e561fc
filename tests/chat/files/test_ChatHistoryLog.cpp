/*
 * Checks that logging chat messages, event lines and program lines by their own types leaves the
 * same files, byte for byte, as calling the record methods of hvClientLogs directly. Each entry of
 * the case table pairs the two ways of writing one line. The fixture gives each way its own writer
 * and folder under one frozen clock; the parameterized test runs both, lets the event loop write
 * what is waiting and compares the folders. A separate test covers how a window's name selects the
 * log's kind and file name.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "client/chat/files/ChatHistoryLog.h"
#include "client/chat/files/HistoryFileName.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "platform/TickCount.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

#include <functional>

namespace chat_history_log_test {

double at(int y, int m, int d, int h = 12) { return DateTimeToVcl(QDateTime(QDate(y, m, d), QTime(h, 0))); }

// Every file below a folder by its path inside it, with its bytes.
QMap<QString, QByteArray> Tree(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a stray one on either side shows up as a difference.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths relative to the root make the trees of two different temporary folders comparable.
        files.insert(QDir(root).relativeFilePath(path), ReadFileBytes(path));
    }
    return files;
}

sChatMessage Message(ChatMessageKind kind, const QString& window, const QString& text)
{
    sChatMessage m;
    m.kind = kind;
    m.window = window;
    m.author = QStringLiteral("ann");
    m.address = QStringLiteral("10.0.0.7");
    m.user = 1;
    m.number = 7;
    // One hour before the fixture's clock of 11:00, so a record stamped with the clock instead of
    // the message's own time would differ.
    m.time = at(2025, 3, 15, 10);
    m.text = text;
    return m;
}

const QByteArray kAnnIp("\x0A\x00\x00\x07", 4);

// A picture message whose picture passed the window's limits: type byte, then the picture.
sChatMessage ShownPicture(const QString& window)
{
    sChatMessage m = Message(ChatMessageKind::Picture, window, QStringLiteral("[picture]"));
    m.data = QByteArray(1, '\x01') + QByteArray("JPEG bytes as received");
    // Any non-null image marks the picture as shown; its size and pixels are not compared with
    // anything.
    m.image = QImage(8, 8, QImage::Format_RGB32);
    return m;
}

// An event line carries no time, unlike a message.
sChatEventLine Event(sChatEventLine::Kind kind, const QString& text, bool female)
{
    return {kind, QStringLiteral("#main"), QStringLiteral("ann"), QStringLiteral("10.0.0.7"), female, text};
}

// What the chat windows wrote through the writer's record calls before messages had a type of
// their own: log kind, log name and flags as the renderers chose them.
struct WriteCase {
    // Names the test and is also compared with "stored text" in the test body, so renaming that
    // case means changing both.
    const char* what;
    std::function<void(hvClientLogs&)> now;
    std::function<void(hvClientLogs&)> before;
};

// Holds two writers that differ only in their folder, so a difference between the trees comes from
// the calls made on them.
class ChatHistoryLogTest : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        // Both writers see the same moment, so their month folders and any time taken from the
        // clock agree.
        SetVclClock([] { return at(2025, 3, 15, 11); });
        SetTickCountSource([] { return 1000000u; });
        // The writer keeps nothing when the disk is nearly full; a fixed large value makes the
        // result independent of the machine.
        testseams::SetFreeSpaceSeam([](const QString&) { return 100000000000LL; });
        // A global switch: left on by another test, it would suppress all writing.
        HistoryReplayRunning = false;
        for (hvClientLogs* logs : {&now, &before}) {
            // Preparing the folder comes first, since a writer without one writes nothing at all.
            logs->PrepareHistoryFolder((logs == &now ? nowDir : beforeDir).path() + QStringLiteral("/History/"));
            logs->SetAccount(QStringLiteral("me"));
        }
    }
    void TearDown() override
    {
        // The clock, tick and free space sources are global, so they are put back for the tests
        // that follow.
        SetVclClock({});
        SetTickCountSource({});
        testseams::SetFreeSpaceSeam({});
        HistoryReplayRunning = false;
    }
    // Declared before the writers and so destroyed after them: a writer that ends with lines still
    // kept writes them to its folder first.
    QTemporaryDir nowDir, beforeDir;
    hvClientLogs now, before;
};

const WriteCase kCases[] = {
    {"channel text",
     [](hvClientLogs& l) { LogChatMessage(l, Message(ChatMessageKind::Text, QStringLiteral("#main"), QStringLiteral("hi"))); },
     [](hvClientLogs& l) {
         // A channel's log name keeps the "#" and goes through MakeSafeFileName.
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("hi"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x08 | 0x01);
     }},
    {"private text to a partner whose name is no file name",
     [](hvClientLogs& l) { LogChatMessage(l, Message(ChatMessageKind::Text, QStringLiteral("&bo/b:*"), QStringLiteral("hi"))); },
     [](hvClientLogs& l) {
         // The "&" marks a private chat and is dropped before the name is made fit for a file:
         // "&bo/b:*" is logged under HistoryFileName("bo/b:*").
         l.WriteTextMessage(hlUsers, HistoryFileName(QStringLiteral("bo/b:*")), QStringLiteral("hi"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x08 | 0x01);
     }},
    {"stored text",
     [](hvClientLogs& l) {
         sChatMessage m = Message(ChatMessageKind::Text, QStringLiteral("&bob"), QStringLiteral("old"));
         // This flag alone keeps the message out of the log, hence the empty counterpart below.
         m.stored = true;
         LogChatMessage(l, m);
     },
     [](hvClientLogs&) {}},
    {"action",
     [](hvClientLogs& l) { LogChatMessage(l, Message(ChatMessageKind::Action, QStringLiteral("#main"), QStringLiteral("waves"))); },
     [](hvClientLogs& l) {
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("waves"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x10);
     }},
    {"file offer",
     [](hvClientLogs& l) {
         sChatMessage m = Message(ChatMessageKind::File, QStringLiteral("&bob"), QStringLiteral("a.txt (3 KB)"));
         // The record attached to the offer does not reach the log; its caption is written like
         // ordinary text.
         m.data = QByteArray("file record");
         LogChatMessage(l, m);
     },
     [](hvClientLogs& l) {
         l.WriteTextMessage(hlUsers, HistoryFileName(QStringLiteral("bob")), QStringLiteral("a.txt (3 KB)"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x08 | 0x01);
     }},
    {"shown picture: record and picture store",
     [](hvClientLogs& l) { LogChatMessage(l, ShownPicture(QStringLiteral("#main"))); },
     [](hvClientLogs& l) {
         // The leading type byte of the message data is split off and passed as the separate
         // argument 1.
         l.WriteImageMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QByteArray("JPEG bytes as received"), 1,
                             kAnnIp, QStringLiteral("ann"), at(2025, 3, 15, 10));
     }},
    {"refused picture: its caption",
     [](hvClientLogs& l) {
         sChatMessage m = ShownPicture(QStringLiteral("#main"));
         // The picture bytes are still there; the null image alone turns the entry into its
         // caption, with flag 0x08 and not the 0x08 | 0x01 of a text.
         m.image = QImage();
         LogChatMessage(l, m);
     },
     [](hvClientLogs& l) {
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("[picture]"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x08);
     }},
    {"picture while pictures are off: its caption",
     [](hvClientLogs& l) {
         // Here data and image are both missing, and the result is the same caption record.
         LogChatMessage(l, Message(ChatMessageKind::Picture, QStringLiteral("&bob"), QStringLiteral("[picture]")));
     },
     [](hvClientLogs& l) {
         l.WriteTextMessage(hlUsers, HistoryFileName(QStringLiteral("bob")), QStringLiteral("[picture]"), kAnnIp,
                            QStringLiteral("ann"), at(2025, 3, 15, 10), 0x08);
     }},
    {"member entered",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::Entered, QString(), true)); },
     [](hvClientLogs& l) {
         // The author comes before the log name here, while WriteTextMessage takes the log name
         // second; swapped strings would still compile.
         l.WriteUserEvent(hlChannels, LogKind::UserEntered, true, QString(), kAnnIp, QStringLiteral("ann"),
                          MakeSafeFileName(QStringLiteral("#main")));
     }},
    {"member left",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::Left, QString(), false)); },
     [](hvClientLogs& l) {
         l.WriteUserEvent(hlChannels, LogKind::UserLeft, false, QString(), kAnnIp, QStringLiteral("ann"),
                          MakeSafeFileName(QStringLiteral("#main")));
     }},
    {"topic",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::Topic, QStringLiteral("set the topic to x"), false)); },
     [](hvClientLogs& l) {
         // A topic is stored as a text record, not as a user event, with 0 for the time the line
         // does not have.
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("set the topic to x"),
                            kAnnIp, QStringLiteral("ann"), 0, 0x08);
     }},
    {"state text",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::State, QStringLiteral("away"), true)); },
     [](hvClientLogs& l) {
         l.WriteUserEvent(hlChannels, LogKind::UserState, true, QStringLiteral("away"), kAnnIp, QStringLiteral("ann"),
                          MakeSafeFileName(QStringLiteral("#main")));
     }},
    {"state cleared",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::State, QString(), false)); },
     [](hvClientLogs& l) {
         // An empty state is still recorded, as the same kind with no text.
         l.WriteUserEvent(hlChannels, LogKind::UserState, false, QString(), kAnnIp, QStringLiteral("ann"),
                          MakeSafeFileName(QStringLiteral("#main")));
     }},
    {"invited in",
     [](hvClientLogs& l) { LogChatEventLine(l, Event(sChatEventLine::InvitedIn, QStringLiteral("%NAME% is in #main"), false)); },
     [](hvClientLogs& l) {
         // The placeholder goes into the log unreplaced, with the name stored beside it as the
         // author.
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("%NAME% is in #main"),
                            kAnnIp, QStringLiteral("ann"), 0, 0x20 | 0x04);
     }},
    {"plain program line with time in the events window",
     [](hvClientLogs& l) { LogSystemLine(l, QStringLiteral(";sys"), QStringLiteral("connected"), true, SystemLineLook::Plain); },
     [](hvClientLogs& l) {
         // The events window has the fixed log name "Events", and a program line has neither
         // address nor author.
         l.WriteTextMessage(hlEvents, QStringLiteral("Events"), QStringLiteral("connected"), QByteArray(), QString(), 0,
                            0x04 | 0x01);
     }},
    {"error line without time in a private chat",
     [](hvClientLogs& l) { LogSystemLine(l, QStringLiteral("&bob"), QStringLiteral("failed"), false, SystemLineLook::Error); },
     [](hvClientLogs& l) {
         l.WriteTextMessage(hlUsers, HistoryFileName(QStringLiteral("bob")), QStringLiteral("failed"), QByteArray(),
                            QString(), 0, 0x02);
     }},
    {"system line in a channel",
     [](hvClientLogs& l) { LogSystemLine(l, QStringLiteral("#main"), QStringLiteral("restricted"), true, SystemLineLook::System); },
     [](hvClientLogs& l) {
         // Same time argument as the plain line above, but the System look gives 0x04 where Plain
         // gives 0x04 | 0x01.
         l.WriteTextMessage(hlChannels, MakeSafeFileName(QStringLiteral("#main")), QStringLiteral("restricted"),
                            QByteArray(), QString(), 0, 0x04);
     }},
};

TEST_P(ChatHistoryLogTest, WritesTheSameFilesAsTheRecordCallsOfTheWindows)
{
    GetParam().now(now);
    GetParam().before(before);
    // A join or leave line reaches its log when the event loop comes round.
    QCoreApplication::processEvents();
    const QMap<QString, QByteArray> written = Tree(nowDir.path());
    const QMap<QString, QByteArray> expected = Tree(beforeDir.path());
    // Comparing the names catches extra files, which the loop below, walking just the expected
    // ones, would miss.
    EXPECT_EQ(written.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(written.value(it.key()).toHex(), it.value().toHex()) << it.key().toStdString();
    // The case wrote what it says: a record, or nothing at all for a stored message.
    const bool wroteLog = std::any_of(expected.keyBegin(), expected.keyEnd(),
                                      [](const QString& k) { return k.endsWith(QLatin1String(".hvlog")); });
    EXPECT_EQ(wroteLog, QString::fromLatin1(GetParam().what) != QLatin1String("stored text"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatHistoryLogTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, so two cases may not differ in
                             // punctuation alone.
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber())
                                     ch = QLatin1Char('_');
                             return name.toStdString();
                         });

TEST(ChatHistoryLogNames, AWindowsLogIsNamedAndKindedByItsName)
{
    struct Case {
        QString window;
        int kind;
        QString name;
    } const cases[] = {
        {QStringLiteral("#main"), hlChannels, MakeSafeFileName(QStringLiteral("#main"))},
        {QStringLiteral("main/x"), hlChannels, MakeSafeFileName(QStringLiteral("main/x"))},
        {QStringLiteral("&bob"), hlUsers, QStringLiteral("bob")},
        {QStringLiteral("&bo/b"), hlUsers, HistoryFileName(QStringLiteral("bo/b"))},
        {QStringLiteral(";sys"), hlEvents, QStringLiteral("Events")},
        {QStringLiteral(";"), hlEvents, QStringLiteral("Events")},
    };
    // The first character decides: "&" gives a user log, ";" the events log even with nothing
    // after it, and anything else a channel, with or without "#".
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryLogKindOf(c.window), c.kind) << c.window.toStdString();
        EXPECT_EQ(HistoryLogNameOf(c.window), c.name) << c.window.toStdString();
    }
}

}  // namespace chat_history_log_test
