#include <gtest/gtest.h>

#include "client/chat/files/HistoryLogRecord.h"
#include "tests/support/LogFileRecords.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double at(int y, int m, int d, int h = 12) { return DateTimeToVcl(QDateTime(QDate(y, m, d), QTime(h, 0))); }

class ClientLogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = at(2025, 3, 15);
        SetVclClock([this] { return now; });
        SetTickCountSource([this] { return tick; });
        testseams::SetFreeSpaceSeam([this](const QString&) { return freeBytes; });
        logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        HistoryReplayRunning = false;
    }
    void TearDown() override
    {
        SetVclClock({});
        SetTickCountSource({});
        testseams::SetFreeSpaceSeam({});
        HistoryReplayRunning = false;
    }
    QString h(const QString& rel) const { return logs.HistoryFolder + rel; }
    std::vector<sLogRecord> readAll(const QString& path) { return ReadWholeLogFile(path); }

    QTemporaryDir dir;
    hvClientLogs logs;
    double now = 0;
    quint32 tick = 1000000;
    qint64 freeBytes = 100000000000LL;
};

TEST_F(ClientLogsTest, PrepareWritesEmptyUtf16SettingsAndEvents)
{
    EXPECT_EQ(ReadFileBytes(h(QStringLiteral("ViewerSettings.ini"))), QByteArray("\xFF\xFE", 2));
    EXPECT_TRUE(QDir(h(QStringLiteral("Events"))).exists());
    logs.SetAccount(QStringLiteral("alice"));
    logs.SaveViewerLanguage(QStringLiteral("English"));
    TMemIniFile ini(h(QStringLiteral("ViewerSettings.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("CurrentUser"), {}), QStringLiteral("alice"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language"), {}), QStringLiteral("English"));
    EXPECT_TRUE(QDir(h(QStringLiteral("alice/System"))).exists());
}

// Every folder and log the history makes is its owner's alone by its own mode, under the usual
// umask, wherever the profile lies (a portable or -cfg_ profile's folder may be open to others);
// so are folders made again when one went away while the program ran.
TEST(ClientLogsPrivacy, FoldersAndLogsAreClosedToOthers)
{
    QTemporaryDir dir;
    const mode_t oldMask = ::umask(022);
    SetVclClock([] { return at(2025, 3, 15); });
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    hvClientLogs logs;
    // A profile folder made open by the user, as a portable one beside the program may be.
    const QString profile = dir.path() + QStringLiteral("/AppData/");
    ASSERT_TRUE(QDir().mkpath(profile));
    ASSERT_EQ(::chmod(QFile::encodeName(profile).constData(), 0755), 0);
    const QString history = profile + QStringLiteral("History/");
    logs.PrepareHistoryFolder(history);
    logs.SetAccount(QStringLiteral("alice"));
    logs.WriteTextMessage(2, QStringLiteral("unused"), QStringLiteral("event"), {}, {}, 0, 0x04);
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("hello"), {}, QStringLiteral("bob"), 0, 0x09);
    logs.WriteUserEvent(1, LogKind::UserEntered, true, QString(), {}, QStringLiteral("ab"), QStringLiteral("&ab"));
    // The join line goes to disk when the event loop comes round.
    QCoreApplication::processEvents();
    for (const char* folder : {"", "Events", "alice", "alice/System", "alice/2025_03", "alice/2025_03/Channels",
                               "alice/2025_03/Users"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(modeOf(history + QLatin1String(folder)), 0700);
    }
    EXPECT_EQ(modeOf(history + QStringLiteral("Events/2025_03.hvlog")), 0600);
    EXPECT_EQ(modeOf(history + QStringLiteral("alice/2025_03/Channels/Lobby.hvlog")), 0600);
    const QStringList userLogs = QDir(history + QStringLiteral("alice/2025_03/Users")).entryList({QStringLiteral("*.hvlog")});
    ASSERT_EQ(userLogs.size(), 1);
    EXPECT_EQ(modeOf(history + QStringLiteral("alice/2025_03/Users/") + userLogs[0]), 0600);
    // The month folder goes while the program runs: the next record makes it again, closed.
    ASSERT_TRUE(QDir(history + QStringLiteral("alice/2025_03")).removeRecursively());
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("again"), {}, QStringLiteral("bob"), 0, 0x09);
    EXPECT_EQ(modeOf(history + QStringLiteral("alice/2025_03")), 0700);
    EXPECT_EQ(modeOf(history + QStringLiteral("alice/2025_03/Channels")), 0700);
    EXPECT_EQ(modeOf(history + QStringLiteral("alice/2025_03/Channels/Lobby.hvlog")), 0600);
    SetVclClock({});
    ::umask(oldMask);
}

TEST_F(ClientLogsTest, FirstWriteOfARunCarriesTheSessionMarker)
{
    logs.SetAccount(QStringLiteral("alice"));
    const QByteArray ip("\x0A\x00\x00\x05", 4);
    const double t = at(2025, 3, 15, 10);
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("hello"), ip, QStringLiteral("bob"), t, 0x09);
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("again"), ip, QStringLiteral("bob"), t, 0x09);
    const QByteArray file = ReadFileBytes(h(QStringLiteral("alice/2025_03/Channels/Lobby.hvlog")));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.left(13), QByteArray("\xBC\x09\x00\x00", 4) + DoubleToBin(t) + QByteArray("m"));
    EXPECT_EQ(file.count(QByteArray("\x09\x00\x00", 3) + DoubleToBin(t) + QByteArray("m")), 1);
    const auto records = readAll(h(QStringLiteral("alice/2025_03/Channels/Lobby.hvlog")));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].text, QStringLiteral("hello"));
    EXPECT_EQ(records[2].name, QStringLiteral("bob"));
    EXPECT_EQ(records[2].ipv4, ip);
    ASSERT_EQ(logs.MonthTotals().size(), 1u);
    EXPECT_EQ(logs.MonthTotals()[0].channels, file.size());
    EXPECT_EQ(logs.MonthTotals()[0].month, 2025 * 12 + 3);
}

TEST_F(ClientLogsTest, PathsAndSwitchesByKind)
{
    logs.SetAccount(QStringLiteral("alice"));
    int mode = 0;
    logs.ChannelHistoryMode = [&](const QString&) { return mode; };
    struct Case {
        int channels, mode;
        bool written;
    };
    const std::vector<Case> cases = {{1, 0, true}, {0, 0, false}, {0, 1, true}, {1, 2, false}, {1, 7, true}};
    int n = 0;
    for (const Case& c : cases) {
        logs.Channels = quint8(c.channels);
        mode = c.mode;
        const QString name = QStringLiteral("chan%1").arg(n++);
        logs.WriteTextMessage(0, name, QStringLiteral("x"), {}, {}, 0, 0);
        EXPECT_EQ(QFile::exists(h(QStringLiteral("alice/2025_03/Channels/%1.hvlog").arg(name))), c.written) << n;
    }
    logs.WriteUserEvent(1, LogKind::UserEntered, true, QStringLiteral("ignored"), {}, QStringLiteral("ab"), QStringLiteral("&ab"));
    logs.WriteTextMessage(2, QStringLiteral("unused"), QStringLiteral("event"), {}, {}, 0, 0x04);
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("Events/2025_03.hvlog"))));
    // An event record of a user: L = 8 + 1 + 1 + (1 + 4) + 4 = 19.
    const QStringList userLogs = QDir(h(QStringLiteral("alice/2025_03/Users"))).entryList({QStringLiteral("*.hvlog")});
    ASSERT_EQ(userLogs.size(), 1);
    const QByteArray userFile = ReadFileBytes(h(QStringLiteral("alice/2025_03/Users/")) + userLogs[0]);
    EXPECT_EQ(userFile.mid(13, 4), QByteArray("\xBC\x13\x00\x00", 4));
    EXPECT_EQ(quint8(userFile[13 + 13]), 0x01);   // the female flag
}

TEST_F(ClientLogsTest, NothingIsWrittenDuringReplayOrOnAFullDisk)
{
    logs.SetAccount(QStringLiteral("alice"));
    HistoryReplayRunning = true;
    logs.WriteTextMessage(1, QStringLiteral("bob"), QStringLiteral("x"), {}, {}, 0, 0);
    EXPECT_FALSE(QFile::exists(h(QStringLiteral("alice/2025_03/Users/bob.hvlog"))));
    HistoryReplayRunning = false;
    // The free space is read again only after its caching interval.
    freeBytes = 2000000;
    logs.WriteTextMessage(1, QStringLiteral("bob"), QStringLiteral("x"), {}, {}, 0, 0);
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_03/Users/bob.hvlog"))));
    freeBytes = 1999999;
    tick += 100;
    EXPECT_TRUE(logs.HasFreeDiskSpace());   // 2,000,000 was cached 100 ms ago (150 ms interval)
    tick += 51;
    EXPECT_FALSE(logs.HasFreeDiskSpace());
    freeBytes = -1;   // unreadable: carry on as if 50,000,000 were free
    tick += 151;
    EXPECT_TRUE(logs.HasFreeDiskSpace());
}

// Logs whose history folder was never prepared keep nothing: their relative paths would put
// account folders and the viewer's settings into whatever folder the program runs in.
TEST(ClientLogsUnprepared, WriteNothingIntoTheWorkingFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        hvClientLogs logs;
        logs.SetAccount(QStringLiteral("wanted"));
        logs.WriteTextMessage(1, QStringLiteral("bob"), QStringLiteral("x"), {}, {}, 0, 0);
        logs.WriteTextMessage(0, QStringLiteral("#main"), QStringLiteral("y"), {}, {}, 0, 0);
    }
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QDir::setCurrent(before);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ClientLogsTest, LateMessagesStayInTheCurrentMonthButDeletionsJoinTheirMonth)
{
    logs.SetAccount(QStringLiteral("alice"));
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("late"), {}, QStringLiteral("bob"), at(2025, 2, 28), 0x09);
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_03/Channels/Lobby.hvlog"))));
    logs.WriteDeletedMessage(QStringLiteral("Lobby"), QStringLiteral("bob"), QStringLiteral("spam"), at(2025, 2, 28));
    const QByteArray feb = ReadFileBytes(h(QStringLiteral("alice/2025_02/Channels/Lobby.hvlog")));
    ASSERT_FALSE(feb.isEmpty());
    EXPECT_EQ(feb[12], 'x');   // no session marker in front
    // No IPv4 in "x": the reason's count follows the author name directly.
    EXPECT_EQ(feb.mid(15 + 6, 3), QByteArray("\x04\x00\x00", 3));
}

TEST_F(ClientLogsTest, PersonalMessageGoesToEveryRecipientAndCountsOnce)
{
    logs.SetAccount(QStringLiteral("alice"));
    QByteArray recipients = U24ToBin(3) + PackStringW8(QStringLiteral("b1")) + PackStringW8(QStringLiteral("b2"))
        + PackStringW8(QStringLiteral("b3"));
    logs.WritePersonalMessage(QStringLiteral("other"), QStringLiteral("alice"), recipients,
                              QByteArray("\x01JPEGDATA", 9), 3, true, QStringLiteral("text"), {});
    qint64 size = 0;
    for (const char* n : {"b1", "b2", "b3"}) {
        const QString path = h(QStringLiteral("alice/2025_03/Users/%1.hvlog").arg(QLatin1String(n)));
        const auto records = readAll(path);
        ASSERT_EQ(records.size(), 1u) << n;
        EXPECT_EQ(records[0].pictureId, 100);
        EXPECT_EQ(records[0].picturePosition, 3);
        size = GetFileSizeOf(path);
    }
    EXPECT_FALSE(QFile::exists(h(QStringLiteral("alice/2025_03/Users/other.hvlog"))));
    EXPECT_EQ(logs.MonthTotals()[0].users, size);
    EXPECT_EQ(ReadFileBytes(h(QStringLiteral("alice/2025_03/Users/images_1.hvlid"))),
              QByteArray("\x11\x64\x00\x00\x00\x09\x00\x00\x01JPEGDATA", 17));
    // A picture whose type byte is not JPEG is not stored, though the record names an id.
    logs.WritePersonalMessage(QStringLiteral("other"), QStringLiteral("alice"), {}, QByteArray("\x03PNG", 4), 0, true,
                              QStringLiteral("t"), {});
    EXPECT_EQ(logs.NextPictureId, 101);
    // A recipient list claiming more names than its bytes hold adds nothing beyond them.
    logs.WritePersonalMessage(QStringLiteral("other"), QStringLiteral("alice"), U24ToBin(16000000), {}, 0, false,
                              QStringLiteral("t"), {});
}

TEST_F(ClientLogsTest, TrailingQuotationIsTrimmed)
{
    struct Case {
        QString in, out;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("a\r\nb\r\nc\r\nd\r\n> > q1\r\n> > q2"), QStringLiteral("a\r\nb\r\nc\r\nd")},
        {QStringLiteral("a\r\nb\r\nc\r\nd\r\n> \r\n> > q"), QStringLiteral("a\r\nb\r\nc\r\nd")},
        {QStringLiteral("a\r\nb\r\nc\r\n> > q"), QStringLiteral("a\r\nb\r\nc\r\n> > q")},   // index 3 is never trimmed
        {QStringLiteral("no quote"), QStringLiteral("no quote")},
        {QStringLiteral("a\nb\nc\nd  \n> > q"), QStringLiteral("a\r\nb\r\nc\r\nd")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hvClientLogs::TrimTrailingQuotation(c.in), c.out) << c.in.toStdString();
}

TEST_F(ClientLogsTest, PictureJustAfterMonthBoundaryGoesToTheRecordsMonth)
{
    logs.SetAccount(QStringLiteral("alice"));
    now = at(2025, 4, 1, 0);
    logs.WriteImageMessage(0, QStringLiteral("Lobby"), QByteArray("GIF89a"), 0, {}, QStringLiteral("bob"), at(2025, 3, 31, 23));
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_04/Channels/Lobby.hvlog"))));
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_03/Channels/images_1.hvlid"))));
    ASSERT_EQ(logs.ImageIndex().size(), 1u);
    EXPECT_EQ(logs.ImageIndex()[0].month, 2025 * 12 + 3);
    EXPECT_EQ(logs.ImageIndex()[0].bytes, 6 + 9);
}

TEST_F(ClientLogsTest, PictureIdsFillFilesOfOneHundredAndLimitsDeleteOldestFirst)
{
    logs.SetAccount(QStringLiteral("alice"));
    logs.LimitChannelsImages = 0;   // every stored picture is over the limit
    logs.NextPictureId = 199;
    logs.StoreImage(0, QByteArray(10, 'a'), 1);
    EXPECT_EQ(logs.NextPictureId, 200);
    // With a limit of 0 the picture's own file is deleted again, index and all.
    EXPECT_FALSE(QFile::exists(h(QStringLiteral("alice/2025_03/Channels/images_1.hvlid"))));
    EXPECT_TRUE(logs.ImageIndex().empty());
    logs.LimitChannelsImages = 1;
    logs.StoreImage(0, QByteArray(10, 'b'), 1);
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_03/Channels/images_2.hvlid"))));
    // The index is saved with the next id and reads back.
    hvClientLogs again;
    again.HistoryFolder = logs.HistoryFolder;
    again.LoadImageIndex(QStringLiteral("alice"));
    EXPECT_EQ(again.NextPictureId, 201);
    ASSERT_EQ(again.ImageIndex().size(), 1u);
    EXPECT_EQ(again.ImageIndex()[0].fileNumber, 2);
}

TEST_F(ClientLogsTest, TextLimitNeverDeletesTheMonthBeingWritten)
{
    logs.SetAccount(QStringLiteral("alice"));
    logs.LimitChannelsText = 0;
    now = at(2025, 2, 10);
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("february"), {}, {}, 0, 0);
    EXPECT_TRUE(QFile::exists(h(QStringLiteral("alice/2025_02/Channels/Lobby.hvlog"))));
    now = at(2025, 3, 10);
    logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("march"), {}, {}, 0, 0);
    // The older month went; the record just written stays.
    EXPECT_FALSE(QFile::exists(h(QStringLiteral("alice/2025_02/Channels/Lobby.hvlog"))));
    const auto records = readAll(h(QStringLiteral("alice/2025_03/Channels/Lobby.hvlog")));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].text, QStringLiteral("march"));
    ASSERT_EQ(logs.MonthTotals().size(), 1u);
    EXPECT_EQ(logs.MonthTotals()[0].month, 2025 * 12 + 3);
    EXPECT_TRUE(logs.TotalsSaved());
}

TEST_F(ClientLogsTest, ClearingChangesAreAppliedAtAccountSetUpAndDeleted)
{
    const QString system = h(QStringLiteral("alice/System/"));
    QDir().mkpath(system);
    WriteCheckedPair(EncodeMonthTotals({{24301, 100, 50}, {24302, 10, 0}}), system + QStringLiteral("clearing_data_0.hvlcd"),
                     system + QStringLiteral("clearing_data_1.hvlcd"));
    WriteCheckedPair(EncodeImageIndex(300, {{1, 24301, 0, 40}, {2, 24301, 3, 9}}), system + QStringLiteral("images_indx_0.hvlii"),
                     system + QStringLiteral("images_indx_1.hvlii"));
    WriteFileBytes(EncodeClearingChanges({{'<', 0, 24301, 0, 80},    // more than the total: 0
                                          {'<', 1, 24302, 0, 10},    // empties the month
                                          {'<', 0, 24000, 0, 5},     // unknown month: skipped
                                          {'F', 3, 24301, 2, 9},     // empties the entry
                                          {'F', 0, 24301, 7, 1}}),   // unknown file: skipped
                   system + QStringLiteral("clearing_changes.hvlcc"));
    logs.SetAccount(QStringLiteral("alice"));
    ASSERT_EQ(logs.MonthTotals().size(), 1u);
    EXPECT_EQ(logs.MonthTotals()[0].users, 100);
    EXPECT_EQ(logs.MonthTotals()[0].channels, 0);
    ASSERT_EQ(logs.ImageIndex().size(), 1u);
    EXPECT_EQ(logs.ImageIndex()[0].fileNumber, 1);
    EXPECT_EQ(logs.NextPictureId, 300);
    EXPECT_FALSE(QFile::exists(system + QStringLiteral("clearing_changes.hvlcc")));
    std::vector<sLogMonthTotal> saved;
    ASSERT_TRUE(DecodeMonthTotals(ReadFileBytes(system + QStringLiteral("clearing_data_1.hvlcd")), saved));
    EXPECT_EQ(saved.size(), 1u);

    // A changes file with a bad digest is deleted without being applied.
    QByteArray bad = EncodeClearingChanges({{'<', 1, 24301, 0, 100}});
    bad[5] = char(bad[5] ^ 0x40);
    WriteFileBytes(bad, system + QStringLiteral("clearing_changes.hvlcc"));
    logs.SetAccount(QStringLiteral("alice"));
    EXPECT_EQ(logs.MonthTotals()[0].users, 100);
    EXPECT_FALSE(QFile::exists(system + QStringLiteral("clearing_changes.hvlcc")));
}

TEST_F(ClientLogsTest, SessionListKeepsFiveHundredPaths)
{
    for (int i = 0; i < 501; ++i)
        EXPECT_TRUE(logs.IsFirstWriteThisSession(QStringLiteral("p%1").arg(i)));
    EXPECT_FALSE(logs.IsFirstWriteThisSession(QStringLiteral("p500")));
    EXPECT_TRUE(logs.IsFirstWriteThisSession(QStringLiteral("p0")));   // the oldest was dropped
}

} // namespace

namespace {

TEST_F(ClientLogsTest, IndexAndTotalsAreReplacedNotRewrittenInPlace)
{
    logs.SetAccount(QStringLiteral("alice"));
    logs.StoreImage(0, QByteArray("one"), 1);
    const QString index = h(QStringLiteral("alice/System/images_indx_0.hvlii"));
    const QByteArray before = ReadFileBytes(index);
    ASSERT_FALSE(before.isEmpty());
    // A reader that holds the old copy open keeps seeing it whole: the new copy takes the old
    // one's place in one step, so a crash leaves one or the other, never a mix.
    QFile old(index);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    logs.StoreImage(0, QByteArray("two"), 1);
    EXPECT_EQ(old.readAll(), before);
    EXPECT_NE(ReadFileBytes(index), before);
    const QStringList leftovers = QDir(h(QStringLiteral("alice/System"))).entryList(QDir::Files);
    for (const QString& name : leftovers)
        EXPECT_TRUE(name.endsWith(QStringLiteral(".hvlii")) || name.endsWith(QStringLiteral(".hvlcd"))) << name.toStdString();
}

// A burst of join and leave lines in two logs, with a message, a state line and a topic between
// them, written by the writer as a session writes them; `settle` is called after each line.
void WriteBurst(hvClientLogs& logs, const std::function<void()>& settle)
{
    const QByteArray ip("\x0A\x00\x00\x05", 4);
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("user%1").arg(i);
        logs.WriteUserEvent(0, i % 3 ? LogKind::UserEntered : LogKind::UserLeft, i % 2, QString(), ip, name,
                            QStringLiteral("Lobby"));
        settle();
        if (i % 7 == 0) {
            logs.WriteUserEvent(1, LogKind::UserLeft, false, QString(), ip, name, QStringLiteral("ab"));
            settle();
        }
        if (i % 50 == 25) {
            logs.WriteTextMessage(0, QStringLiteral("Lobby"), QStringLiteral("hello %1").arg(i), ip, name, 0, 0x09);
            settle();
            logs.WriteUserEvent(1, LogKind::UserState, true, QStringLiteral("away"), ip, name, QStringLiteral("ab"));
            settle();
        }
    }
}

// The join and leave lines of a burst wait for the event loop's turn, and the logs end byte for
// byte as one append per line leaves them: the same records and session markers, each log in the
// order its lines came, the lines written between them in their places, and the same totals.
TEST_F(ClientLogsTest, ABurstOfJoinLinesEndsAsOneAppendPerLine)
{
    QTemporaryDir otherDir;
    hvClientLogs oneAtATime;
    oneAtATime.PrepareHistoryFolder(otherDir.path() + QStringLiteral("/History/"));
    oneAtATime.SetAccount(QStringLiteral("alice"));
    logs.SetAccount(QStringLiteral("alice"));
    WriteBurst(oneAtATime, [&] { oneAtATime.FlushGroupedRecords(); });
    WriteBurst(logs, [] {});
    const QString lobby = QStringLiteral("alice/2025_03/Channels/Lobby.hvlog");
    // The lines after the last message wait for the turn's end; the loop's turn writes them.
    EXPECT_TRUE(logs.GroupedRecordsPending());
    EXPECT_LT(ReadFileBytes(h(lobby)).size(), ReadFileBytes(oneAtATime.HistoryFolder + lobby).size());
    QCoreApplication::processEvents();
    EXPECT_FALSE(logs.GroupedRecordsPending());
    const auto written = FilesBelow(h(QStringLiteral("alice")));
    const auto expected = FilesBelow(oneAtATime.HistoryFolder + QStringLiteral("alice"));
    EXPECT_EQ(written.keys(), expected.keys());
    for (const QString& file : expected.keys())
        EXPECT_TRUE(written.value(file) == expected.value(file)) << file.toStdString();
    EXPECT_EQ(readAll(h(lobby)).size(), 1u + 300u + 6u);
    ASSERT_EQ(logs.MonthTotals().size(), 1u);
    EXPECT_EQ(logs.MonthTotals()[0].channels, oneAtATime.MonthTotals()[0].channels);
    EXPECT_EQ(logs.MonthTotals()[0].users, oneAtATime.MonthTotals()[0].users);
}

// A writer that ends (the program quits) with lines kept writes them first.
TEST_F(ClientLogsTest, KeptJoinLinesAreWrittenWhenTheWriterEnds)
{
    QTemporaryDir otherDir;
    const QString folder = otherDir.path() + QStringLiteral("/History/");
    {
        hvClientLogs ending;
        ending.PrepareHistoryFolder(folder);
        ending.SetAccount(QStringLiteral("alice"));
        for (int i = 0; i < 3; ++i)
            ending.WriteUserEvent(0, LogKind::UserEntered, false, QString(), {}, QStringLiteral("u%1").arg(i),
                                  QStringLiteral("Lobby"));
        EXPECT_TRUE(ending.GroupedRecordsPending());
    }
    const auto records = ReadWholeLogFile(folder + QStringLiteral("alice/2025_03/Channels/Lobby.hvlog"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, LogKind::SessionMarker);
    EXPECT_EQ(records[3].name, QStringLiteral("u2"));
}

// Killed in the middle of bursts, the writer leaves whole records only: the lines of the turns
// written before the kill, nothing torn. The child writes bursts and ends each as the loop's turn
// does, until it is killed once the log has grown.
TEST_F(ClientLogsTest, AKillInTheMiddleOfBurstsLeavesWholeRecords)
{
    logs.SetAccount(QStringLiteral("alice"));
    const QString lobby = h(QStringLiteral("alice/2025_03/Channels/Lobby.hvlog"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int burst = 0;; ++burst) {
            for (int i = 0; i < 500; ++i)
                logs.WriteUserEvent(0, LogKind::UserEntered, false, QString(), {},
                                    QStringLiteral("user%1_%2").arg(burst).arg(i), QStringLiteral("Lobby"));
            logs.FlushGroupedRecords();
        }
    }
    const auto sizeOf = [&] { return QFileInfo(lobby).size(); };
    QElapsedTimer clock;
    clock.start();
    while (sizeOf() < 2000000 && clock.elapsed() < 60000)
        ::usleep(1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_GE(sizeOf(), 2000000) << "the child wrote too little before the deadline";
    const QByteArray bytes = ReadFileBytes(lobby);
    sLogRecord r;
    qint64 used = 0, p = 0;
    int joins = 0;
    for (; p < bytes.size(); p += used) {
        ASSERT_EQ(DecodeWholeLogRecord(bytes.constData() + p, bytes.size() - p, r, used), LogDecode::Record)
            << "torn at " << p << " of " << bytes.size();
        if (r.kind == LogKind::UserEntered) {
            // In order: the n-th join line of the file is the n-th written.
            EXPECT_EQ(r.name, QStringLiteral("user%1_%2").arg(joins / 500).arg(joins % 500));
            ++joins;
        }
    }
    EXPECT_EQ(p, bytes.size());
    EXPECT_GT(joins, 0);
}

} // namespace
