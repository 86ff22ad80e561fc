// The store files of received personal messages: byte layout, appending on arrival, rewriting,
// the older store's conversion, the unread files, and the rules that keep stored messages from
// being lost or brought back.
#include "tests/messages/MessagesFixture.h"
#include "client/chat/ChatPart.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPeer.h"

#include <QDateTime>
#include <QDir>

#include <QFile>
#include <QFileInfo>
#include "client/parts/ChatSurface.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using msgtest::Packed;

class MessageStore : public MessagesTest {};

TEST_F(MessageStore, RecordLayoutIsByteExact) {
    sStoredMessage m;
    m.Id = 0x01020304;
    m.SenderName = QStringLiteral("Bo");
    m.Time = 2.0;
    m.Body = QByteArray("\x01\x00\x01\x00H\x00", 6);
    m.Picture = QByteArray("PQ");
    m.Files = QByteArray(1, '\0');
    const QByteArray expected = QByteArray::fromHex(
        "00" "04030201" "02" "42006f00" "0000000000000040" "060000" "010001004800" "020000" "5051" "0100" "00");
    EXPECT_EQ(BuildStoreRecord(m).toHex(), expected.toHex());
    const auto back = ParseStoreRecords(expected, false, 10);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Id, 0x01020304);
    EXPECT_EQ(back[0].SenderName, "Bo");
    EXPECT_EQ(back[0].Time, 2.0);
    EXPECT_EQ(back[0].Picture, "PQ");
    EXPECT_EQ(back[0].Files, QByteArray(1, '\0'));
}

TEST_F(MessageStore, FileNamesAndFolder) {
    const QString root = QStringLiteral("/h/");
    EXPECT_EQ(MessageStorePath(root, "me", "chat.example:9751"), "/h/me/System/msg_data_chat.example_9751.hvrm");
    EXPECT_EQ(OldMessageStorePath(root, "me", "chat.example"), "/h/me/System/messages5_chat.example_9750.hvrm");
    EXPECT_EQ(UnreadMessagesPath(root, "me", "chat.example:1"), "/h/me/System/msg_unread_chat.example_1.hvpcl");
    // No underscore after "prv_unread".
    EXPECT_EQ(UnreadPrivateChatsPath(root, "me", "chat.example:1"), "/h/me/System/prv_unreadchat.example_1.hvpcl");
}

TEST_F(MessageStore, SenderNamesAreCutTo255CodeUnits) {
    sStoredMessage m;
    m.SenderName = QString(300, QLatin1Char('n'));
    m.Body = Packed({"x"});
    const auto back = ParseStoreRecords(BuildStoreRecord(m), false, 10);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].SenderName.size(), 255);
}

TEST_F(MessageStore, ReadingStopsAtABodyShorterThanTwoBytes) {
    QByteArray bytes = StoreOf(2);
    sStoredMessage broken;
    broken.SenderName = "bad";
    broken.Body = QByteArray(1, 'x');
    bytes += BuildStoreRecord(broken) + StoreOf(1, 50);
    int end = 0;
    const auto records = ParseStoreRecords(bytes, false, 5000, &end);
    EXPECT_EQ(records.size(), 2);
    EXPECT_EQ(end, StoreOf(2).size());
    // The limit is one past the last record taken.
    EXPECT_EQ(ParseStoreRecords(StoreOf(5), false, 4).size(), 4);
    EXPECT_EQ(ParseStoreRecords(StoreOf(5), false, 5).size(), 5);
}

TEST_F(MessageStore, ArrivalCreatesTheStoreWithOneRecordAndTheUnreadFile) {
    ASSERT_FALSE(QFileInfo::exists(StorePath()));
    const QByteArray files = msgtest::Attachments({{QByteArray(16, 'f'), "a.txt", 3}});
    ReceivedMessageStore.AddMessage("ann", Packed({"hello"}), -1, 0, 1, files, QByteArray(), 45000.25);
    ASSERT_EQ(ReceivedMessages.Count, 1);
    const qint32 id = ReceivedMessages.At(0).Id;
    sStoredMessage expected;
    expected.Id = id;
    expected.SenderName = "ann";
    expected.Time = 45000.25;
    expected.Body = Packed({"hello"});
    expected.Files = files;  // as received: no Downloaded bytes
    EXPECT_EQ(FileBytes(StorePath()).toHex(), BuildStoreRecord(expected).toHex());
    // The unread file follows once the arrivals of this turn of the event loop are in.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return FileBytes(UnreadPath()) == IntToBin(id); }));
}

TEST_F(MessageStore, ServerMessagesAndReadLoadsAreNotAppended) {
    ReceivedMessageStore.AddMessage("Halvenor server", Packed({"notice"}), -1, 1, 1, QByteArray(), QByteArray(), 1);
    ReceivedMessageStore.AddMessage("ann", Packed({"old"}), 5, 1, 0, QByteArray(), QByteArray(), 1);
    EXPECT_EQ(ReceivedMessages.Count, 2);
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    // A rewrite leaves the server's message out too.
    ReceivedMessageStore.SaveStore("me");
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].Id, 5);
}

TEST_F(MessageStore, RewriteAndLoadGiveTheSameMessagesWithTheirFlags) {
    const QByteArray files = msgtest::Attachments({{QByteArray(16, 'f'), "a.txt", 3}, {QByteArray(16, 'g'), "b", 4}});
    ReceivedMessageStore.AddMessage("ann", Packed({"one", "quoted"}), 11, 1, 0, files, QByteArray("\x00\x00\x00\x01\xff", 5), 2);
    ReceivedMessageStore.AddMessage("bob", Packed({"two"}), 12, 0, 0, QByteArray(), QByteArray(), 3);
    ReceivedMessages.At(0).Files[1].Downloaded = 1;
    ReceivedMessageStore.SaveStore("me");
    ReceivedMessageStore.SaveUnreadList();
    const QByteArray written = FileBytes(StorePath());

    ReceivedMessages.Clear();
    ReceivedMessages.Current = -1;
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 2);
    EXPECT_EQ(ReceivedMessages.At(0).Id, 11);
    EXPECT_EQ(ReceivedMessages.At(0).Read, 1);
    EXPECT_EQ(ReceivedMessages.At(1).Read, 0);
    EXPECT_EQ(ReceivedMessages.At(0).Files[0].Downloaded, 0);
    EXPECT_EQ(ReceivedMessages.At(0).Files[1].Downloaded, 1);
    EXPECT_EQ(ReceivedMessages.At(0).Picture, QByteArray("\x00\x00\x00\x01\xff", 5));
    // Written again from what was read: the same bytes.
    ReceivedMessageStore.SaveStore("me");
    EXPECT_EQ(FileBytes(StorePath()), written);
    // The rewritten list carries one Downloaded byte per entry.
    const auto records = ParseStoreRecords(written, false, 10);
    EXPECT_EQ(records[0].Files, files + QByteArray("\x00\x01", 2));
}

TEST_F(MessageStore, TheOlderStoreIsConvertedOnce) {
    // Three records of the older form: no kind byte, no id.
    QByteArray old;
    for (int i = 0; i < 3; ++i) {
        AppendStringW8(old, QStringLiteral("sender%1").arg(i));
        AppendDouble(old, 44000 + i);
        AppendStringA24(old, Packed({QStringLiteral("old %1").arg(i)}));
        AppendStringA24(old, QByteArray());
        AppendStringA16(old, QByteArray(1, '\0'));
    }
    const QString oldPath = OldMessageStorePath(ClientLogs.HistoryFolder, "me", "chat.example:9751");
    PutFile(oldPath, old);
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 3);
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 3);
    QSet<qint32> ids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].SenderName, QStringLiteral("sender%1").arg(i));
        EXPECT_EQ(records[i].Time, 44000 + i);
        EXPECT_EQ(records[i].Id, ReceivedMessages.At(i).Id);
        EXPECT_EQ(ReceivedMessages.At(i).Read, 1);
        ids.insert(records[i].Id);
    }
    EXPECT_EQ(ids.size(), 3);
    // The current store wins over an older one found beside it later.
    PutFile(oldPath, old);
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(ReceivedMessages.Count, 3);
    EXPECT_TRUE(QFileInfo::exists(oldPath));
}

TEST_F(MessageStore, UnreadIdsOfMissingMessagesAndADamagedTailAreIgnored) {
    PutFile(StorePath(), StoreOf(3));
    PutFile(UnreadPath(), IntToBin(2) + IntToBin(999) + QByteArray("\x03\x00", 2));
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 3);
    EXPECT_EQ(ReceivedMessages.At(0).Read, 1);
    EXPECT_EQ(ReceivedMessages.At(1).Read, 0);
    EXPECT_EQ(ReceivedMessages.At(2).Read, 1);
}

TEST_F(MessageStore, RemovalsAreWrittenAtOnceWhateverTheStoreSize) {
    PutFile(StorePath(), StoreOf(600));
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 600);
    ReceivedMessages.Current = 0;
    fMessages->CloseCurrentMessage(false);
    EXPECT_EQ(ParseStoreRecords(FileBytes(StorePath()), false, 5000).size(), 599);
    fMessages->DeleteMessage(2);  // id 2, the second record
    // After a restart neither comes back.
    ReceivedMessages.Clear();
    ReceivedMessages.Current = -1;
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(ReceivedMessages.Count, 598);
    EXPECT_EQ(ReceivedMessages.FindById(1), -1);
    EXPECT_EQ(ReceivedMessages.FindById(2), -1);
    EXPECT_EQ(ReceivedMessages.At(0).Id, 3);
}

TEST_F(MessageStore, AStoreLargerThanTheListKeepsTheRestOnRewrite) {
    PutFile(StorePath(), StoreOf(6000));
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(ReceivedMessages.Count, 4999);
    EXPECT_EQ(ReceivedMessages.At(4998).Id, 4999);
    ReceivedMessages.Current = 0;
    fMessages->CloseCurrentMessage(false);
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10000);
    ASSERT_EQ(records.size(), 5999);
    EXPECT_EQ(records[0].Id, 2);
    EXPECT_EQ(records.last().Id, 6000);
    // The next load fills the list again from what waited behind it.
    ReceivedMessages.Clear();
    ReceivedMessages.Current = -1;
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(ReceivedMessages.Count, 4999);
    EXPECT_EQ(ReceivedMessages.At(4998).Id, 5000);
}

TEST_F(MessageStore, AFullListKeepsEveryMessageAndTheArrivalWaitsOnDiskWithItsUnreadMark) {
    // The oldest message is read and has an attachment that was never fetched.
    QByteArray bytes;
    sStoredMessage first;
    first.Id = 1;
    first.SenderName = "ann";
    first.Time = 46000;
    first.Body = Packed({"with a file"});
    first.Files = msgtest::Attachments({{QByteArray(16, 'a'), "a.txt", 3}});
    bytes = BuildStoreRecord(first) + StoreOf(4998, 2);
    PutFile(StorePath(), bytes);
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 4999);
    ASSERT_EQ(ReceivedMessages.At(0).Read, 1);

    ReceivedMessageStore.AddMessage("zed", Packed({"new"}), -1, 0, 1, QByteArray(), QByteArray(), 47000);
    EXPECT_EQ(ReceivedMessages.Count, 4999);
    EXPECT_EQ(ReceivedMessages.FindById(1), 0) << "no held message gives up its place";
    EXPECT_TRUE(SentWith(201).empty()) << "no attachment is released on the server";
    auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10000);
    ASSERT_EQ(records.size(), 5000);
    EXPECT_EQ(records[0].Files, first.Files);
    EXPECT_EQ(records.last().SenderName, "zed");
    const qint32 zed = records.last().Id;
    EXPECT_EQ(ReceivedMessages.FindById(zed), -1);
    EXPECT_EQ(SystemLines("error").size(), 1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ParseUnreadIds(FileBytes(UnreadPath())).contains(zed); }))
        << "the waiting message is written as unread";

    // After a restart it still waits, still unread; closing a message brings it in.
    ReceivedMessages.Clear();
    ReceivedMessages.Current = -1;
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 4999);
    ASSERT_EQ(ReceivedMessages.FindById(zed), -1);
    ReceivedMessages.Current = 4998;
    fMessages->CloseCurrentMessage(false);
    const int at = ReceivedMessages.FindById(zed);
    ASSERT_EQ(at, 4998);
    EXPECT_EQ(ReceivedMessages.At(at).Read, 0);
    EXPECT_EQ(ReceivedMessages.At(at).SenderName, "zed");
    EXPECT_TRUE(ParseUnreadIds(FileBytes(UnreadPath())).contains(zed));
    records = ParseStoreRecords(FileBytes(StorePath()), false, 10000);
    ASSERT_EQ(records.size(), 4999);
    EXPECT_EQ(records.last().Id, zed);
}

TEST_F(MessageStore, MessagesWaitingBehindTheListComeInWhenAllAreClosed) {
    PutFile(StorePath(), StoreOf(5001));
    ReceivedMessageStore.LoadStore("me");
    ASSERT_EQ(ReceivedMessages.Count, 4999);
    boxAnswer = mbResultYes;
    fMessages->miAdditionalOptionsCloseAllClick();
    ASSERT_EQ(ReceivedMessages.Count, 2);
    EXPECT_EQ(ReceivedMessages.At(0).Id, 5000);
    EXPECT_EQ(ReceivedMessages.At(1).Id, 5001);
    EXPECT_EQ(ReceivedMessages.Current, 0);
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Id, 5000);
}

TEST_F(MessageStore, AFullListOfUnreadMessagesKeepsTheNewOneOnDisk) {
    PutFile(StorePath(), StoreOf(4999));
    ReceivedMessageStore.LoadStore("me");
    for (int i = 0; i < ReceivedMessages.Count; ++i) ReceivedMessages.At(i).Read = 0;
    ReceivedMessageStore.AddMessage("zed", Packed({"new"}), -1, 0, 1, QByteArray(), QByteArray(), 47000);
    EXPECT_EQ(ReceivedMessages.Count, 4999);
    auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10000);
    ASSERT_EQ(records.size(), 5000);
    EXPECT_EQ(records.last().SenderName, "zed");
    EXPECT_EQ(SystemLines("error").size(), 1);
    // A rewrite keeps it behind the list.
    ReceivedMessages.Current = 0;
    fMessages->CloseCurrentMessage(false);
    records = ParseStoreRecords(FileBytes(StorePath()), false, 10000);
    ASSERT_EQ(records.size(), 4999);
    EXPECT_EQ(records.last().SenderName, "zed");
}

TEST_F(MessageStore, AFailedWriteIsReportedAndTheMessageStays) {
    // A folder where the store file should be: neither appending nor rewriting can work.
    QDir().mkpath(StorePath());
    ReceivedMessageStore.AddMessage("ann", Packed({"kept"}), -1, 1, 1, QByteArray(), QByteArray(), 1);
    EXPECT_EQ(ReceivedMessages.Count, 1);
    ASSERT_EQ(SystemLines("error").size(), 1);
    EXPECT_TRUE(SystemLines("error")[0].contains(StorePath()));
    ReceivedMessageStore.SaveStore("me");
    EXPECT_EQ(SystemLines("error").size(), 2);
    EXPECT_EQ(ReceivedMessages.Count, 1);
}

TEST_F(MessageStore, ATornLastRecordIsCutBackWithACopyBeforeTheNextArrival) {
    const QByteArray whole = StoreOf(3);
    const int lastStart = StoreOf(2).size();
    // Cut at every byte of the last record: from its kind byte alone to all but its last byte.
    for (int cut = lastStart + 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        QFile::remove(DamagedStoreCopyPath(StorePath()));
        PutFile(StorePath(), whole.left(cut));
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        ReceivedMessageStore.LoadStore("me");
        ASSERT_EQ(ReceivedMessages.Count, 2);
        EXPECT_EQ(FileBytes(StorePath()), StoreOf(2));
        EXPECT_EQ(FileBytes(DamagedStoreCopyPath(StorePath())), whole.left(cut));
        // The next message is not swallowed by what was left of the torn one.
        ReceivedMessageStore.AddMessage("zed", Packed({"after the crash"}), -1, 1, 1, QByteArray(), QByteArray(), 46500);
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        ReceivedMessageStore.LoadStore("me");
        ASSERT_EQ(ReceivedMessages.Count, 3);
        EXPECT_EQ(ReceivedMessages.At(2).SenderName, "zed");
        EXPECT_EQ(ReceivedMessages.At(2).Body, Packed({"after the crash"}));
    }
}

TEST_F(MessageStore, AnIntactStoreIsNeitherRewrittenNorCopied) {
    for (const QByteArray& bytes : {QByteArray(), StoreOf(1), StoreOf(40)})
        EXPECT_EQ(RepairStoreBytes(bytes, 46500), bytes);
    PutFile(StorePath(), StoreOf(3));
    // An old time on the file shows whether anything wrote it again.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile f(StorePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(ReceivedMessages.Count, 3);
    EXPECT_EQ(QFileInfo(StorePath()).lastModified(), old);
    EXPECT_FALSE(QFileInfo::exists(DamagedStoreCopyPath(StorePath())));
}

TEST_F(MessageStore, ADamagedRecordInTheMiddleCostsOnlyItselfAtTheNextRewrite) {
    const QByteArray before = StoreOf(2);
    const QByteArray third = StoreOf(1, 3);
    const QByteArray after = StoreOf(2, 4);
    // Record 3 damaged in three ways: a body of one byte (where the plain reading stops), its
    // bytes overwritten, and a body length that runs into the records behind it.
    QByteArray shortBody = third;
    const int bodyLengthAt = 1 + 4 + 1 + 2 * 3 + 8;   // kind, id, "ann", time
    shortBody[bodyLengthAt] = 1;
    shortBody[bodyLengthAt + 1] = 0;
    shortBody[bodyLengthAt + 2] = 0;
    QByteArray overwritten = third;
    for (int i = 3; i < overwritten.size(); ++i) overwritten[i] = char(0xA5 ^ i);
    QByteArray swallowing = third;
    swallowing[bodyLengthAt] = char(quint8(swallowing[bodyLengthAt]) + 9);
    const struct {
        const char* name;
        QByteArray damaged;
    } cases[] = {{"short body", shortBody}, {"overwritten", overwritten}, {"swallowing length", swallowing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(DamagedStoreCopyPath(StorePath()));
        const QByteArray store = before + c.damaged + after;
        PutFile(StorePath(), store);
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        ReceivedMessageStore.LoadStore("me");
        ASSERT_EQ(ReceivedMessages.Count, 4);
        EXPECT_EQ(ReceivedMessages.At(2).Id, 4);
        EXPECT_EQ(ReceivedMessages.At(3).Id, 5);
        EXPECT_EQ(FileBytes(DamagedStoreCopyPath(StorePath())), store);
        // A removal rewrites the store: the records behind the damage stay.
        ReceivedMessages.Current = 0;
        fMessages->CloseCurrentMessage(false);
        const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(records[0].Id, 2);
        EXPECT_EQ(records[2].Id, 5);
    }
}

TEST_F(MessageStore, TheFirstDamagedCopyIsKeptAndWithoutOneTheNextArrivalRewritesTheStore) {
    const QByteArray torn = StoreOf(2) + StoreOf(1, 3).left(9);
    // A copy from an earlier repair is not replaced.
    PutFile(DamagedStoreCopyPath(StorePath()), "earlier damage");
    PutFile(StorePath(), torn);
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(FileBytes(DamagedStoreCopyPath(StorePath())), "earlier damage");
    EXPECT_EQ(FileBytes(StorePath()), StoreOf(2));

    // No copy can be made (a folder stands in its place): the store stays as it is, and the next
    // arrival writes it whole, without the torn record.
    QFile::remove(DamagedStoreCopyPath(StorePath()));
    ASSERT_TRUE(QDir().mkpath(DamagedStoreCopyPath(StorePath()) + "/x"));
    PutFile(StorePath(), torn);
    ReceivedMessages.Clear();
    ReceivedMessages.Current = -1;
    ReceivedMessageStore.LoadStore("me");
    EXPECT_EQ(FileBytes(StorePath()), torn);
    ReceivedMessageStore.AddMessage("zed", Packed({"new"}), -1, 1, 1, QByteArray(), QByteArray(), 46500);
    const QByteArray rewritten = FileBytes(StorePath());
    int end = 0;
    const auto records = ParseStoreRecords(rewritten, false, 10, &end);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].Id, 2);
    EXPECT_EQ(records[2].SenderName, "zed");
    EXPECT_EQ(end, rewritten.size()) << "nothing of the torn record is left";
}

TEST_F(MessageStore, AnAppendTheDiskRefusesIsCutBackAndReported) {
    PutFile(StorePath(), StoreOf(2));
    const qint64 size = QFileInfo(StorePath()).size();
    {
        // Room for a few bytes of the record, not for all of it.
        const FileSizeLimit limit(rlim_t(size + 5));
        ReceivedMessageStore.AddMessage("zed", Packed({"does not fit"}), -1, 1, 1, QByteArray(), QByteArray(), 46500);
    }
    EXPECT_EQ(QFileInfo(StorePath()).size(), size);
    EXPECT_EQ(FileBytes(StorePath()), StoreOf(2));
    ASSERT_EQ(SystemLines("error").size(), 1);
    EXPECT_TRUE(SystemLines("error")[0].contains(StorePath()));
    EXPECT_EQ(ReceivedMessages.Count, 1) << "the message stays in the list";
    // With room again the next arrival lands whole behind the stored records.
    ReceivedMessageStore.AddMessage("amy", Packed({"fits"}), -1, 1, 1, QByteArray(), QByteArray(), 46501);
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].SenderName, "amy");
}

TEST_F(MessageStore, ARewriteTheDiskRefusesLeavesTheStoredFileWhole) {
    PutFile(StorePath(), StoreOf(3));
    ReceivedMessageStore.LoadStore("me");
    ReceivedMessageStore.AddMessage("zed", Packed({"one more"}), -1, 1, 1, QByteArray(), QByteArray(), 46500);
    const QByteArray before = FileBytes(StorePath());
    ASSERT_EQ(ParseStoreRecords(before, false, 10).size(), 4);
    const QStringList filesBefore = QDir(QFileInfo(StorePath()).absolutePath()).entryList(QDir::Files);
    {
        // Room for a part of the first record only: a store rewritten in place would be cut there.
        const FileSizeLimit limit(rlim_t(StoreOf(1).size() / 2));
        ReceivedMessageStore.SaveStore("me");
    }
    EXPECT_EQ(FileBytes(StorePath()), before) << "the stored messages are still all there";
    ASSERT_EQ(SystemLines("error").size(), 1);
    EXPECT_TRUE(SystemLines("error")[0].contains(StorePath()));
    EXPECT_EQ(QDir(QFileInfo(StorePath()).absolutePath()).entryList(QDir::Files), filesBefore)
        << "nothing half written is left beside the store";
    EXPECT_EQ(ReceivedMessages.Count, 4);
    // With room again the same rewrite goes through.
    ReceivedMessageStore.SaveStore("me");
    EXPECT_EQ(ParseStoreRecords(FileBytes(StorePath()), false, 10).size(), 4);
    EXPECT_EQ(SystemLines("error").size(), 1);
}

TEST_F(MessageStore, CloseAllDeletesTheStoreFile) {
    PutFile(StorePath(), StoreOf(3));
    ReceivedMessageStore.LoadStore("me");
    boxAnswer = mbResultYes;
    fMessages->miAdditionalOptionsCloseAllClick();
    EXPECT_EQ(ReceivedMessages.Count, 0);
    EXPECT_EQ(ReceivedMessages.Current, -1);
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(MessageStore, UnreadPrivateChatsFile) {
    QStringList names;
    for (int i = 0; i < 130; ++i) names << QStringLiteral("u%1").arg(i);
    const QByteArray bytes = BuildUnreadPrivateChats(names);
    EXPECT_EQ(quint8(bytes[0]), 128);
    const QStringList back = ParseUnreadPrivateChats(bytes);
    EXPECT_EQ(back.size(), 128);
    EXPECT_EQ(back.last(), "u127");
    EXPECT_EQ(BuildUnreadPrivateChats({"ab"}).toHex(), QByteArray("01026100 6200").replace(" ", ""));
    // A count above the names present reads the rest as empty.
    EXPECT_EQ(ParseUnreadPrivateChats(QByteArray::fromHex("03016100")), QStringList({"a", "", ""}));
    EXPECT_TRUE(ParseUnreadPrivateChats(QByteArray()).isEmpty());
}

}  // namespace

#include "client/chat/ChatPart.h"
#include "client/chat/hvChanVis.h"
#include "client/messages/PersonalMessageReceiver.h"
#include "client/parts/ChatLines.h"
#include "client/messages/MessagesPart.h"

namespace {

class UnreadPrivateChats : public MessagesTest {
protected:
    QString ListPath() const {
        return UnreadPrivateChatsPath(ClientLogs.HistoryFolder, "me", client->connectionPart().ServerAddressText());
    }
    // ann's and bob's private chats with unread text behind the channel shown, both in the list.
    void ShowTwoUnreadPrivateChats() {
    client->chatLines().OpenChatWindow(QStringLiteral("#general"), ChatWindowOpening::WithSound);
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("#general"), false);
    ChanVis.SetIndication(QStringLiteral("&ann"), 2);
    ChanVis.SetIndication(QStringLiteral("&bob"), 2);
    ASSERT_EQ(ParseUnreadPrivateChats(msgtest::FileBytes(ListPath())), (QStringList{"ann", "bob"}));
    }
};

TEST_F(UnreadPrivateChats, PrivateChatsWithNewTextAreWrittenAndOpenedAgain) {
    client->chatLines().OpenChatWindow(QStringLiteral("#general"), ChatWindowOpening::WithSound);
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("&bob"), ChatWindowOpening::Silent);
    ChanVis.SetIndication(QStringLiteral("#general"), 2);
    ChanVis.SetIndication(QStringLiteral("&bob"), 2);
    SaveUnreadPrivateChats(*client);
    EXPECT_EQ(msgtest::FileBytes(ListPath()), BuildUnreadPrivateChats({"bob"}));

    // After a restart (the file as the last run left it, no window open) the chat is open again
    // and marked as holding new text.
    const QByteArray saved = msgtest::FileBytes(ListPath());
    client->chatLines().CloseChatWindowsKeeping(0);
    ASSERT_LT(ChanVis.FindWindow(QStringLiteral("&bob")), 0);
    PutFile(ListPath(), saved);
    client->messagesPart().LoadUnreadPrivateChats(QStringLiteral("me"));
    const int position = ChanVis.FindWindow(QStringLiteral("&bob"));
    ASSERT_GE(position, 0);
    EXPECT_EQ(ChanVis.SlotAt(position)->State, 2);
    EXPECT_FALSE(client->messagesPart().UnreadChatsLoading);
    EXPECT_LT(ChanVis.FindWindow(QStringLiteral("&ann")), 0);

    // Nothing unread any more: the file goes.
    ChanVis.SetIndication(QStringLiteral("&bob"), 0);
    SaveUnreadPrivateChats(*client);
    EXPECT_FALSE(QFileInfo::exists(ListPath()));
}

// A private chat read by switching to it from the tray is no longer in the list: after a restart
// it does not come back unread.
TEST_F(UnreadPrivateChats, APrivateChatReadThroughTheTrayLeavesTheList) {
    ASSERT_NO_FATAL_FAILURE(ShowTwoUnreadPrivateChats());
    client->chatSurface().SwitchToUnreadChatWindow();
    ASSERT_EQ(ChanVis.GetCurrentName(), QStringLiteral("&ann"));
    EXPECT_EQ(ParseUnreadPrivateChats(msgtest::FileBytes(ListPath())), QStringList{"bob"});
    client->chatSurface().SwitchToUnreadChatWindow();
    ASSERT_EQ(ChanVis.GetCurrentName(), QStringLiteral("&bob"));
    EXPECT_FALSE(QFileInfo::exists(ListPath())) << "nothing unread any more: the file goes";
}

// A private chat read by picking its tab is no longer in the list either: a normal quit and start
// must not bring it back unread.
TEST_F(UnreadPrivateChats, APrivateChatReadByItsTabLeavesTheList) {
    ASSERT_NO_FATAL_FAILURE(ShowTwoUnreadPrivateChats());
    const int slot = ChanVis.FindSlot(QStringLiteral("&bob"));
    ASSERT_GE(slot, 0);
    client->chatPart().TabClick(ChanVis.Slots[slot].TabCenter.data());
    ASSERT_EQ(ChanVis.GetCurrentName(), QStringLiteral("&bob"));
    EXPECT_EQ(ParseUnreadPrivateChats(msgtest::FileBytes(ListPath())), QStringList{"ann"});

    // The next start (the file as this run left it, no window open) opens only the chat still
    // unread.
    const QByteArray saved = msgtest::FileBytes(ListPath());
    client->chatLines().CloseChatWindowsKeeping(0);
    PutFile(ListPath(), saved);
    client->messagesPart().LoadUnreadPrivateChats(QStringLiteral("me"));
    EXPECT_LT(ChanVis.FindWindow(QStringLiteral("&bob")), 0);
    const int ann = ChanVis.FindWindow(QStringLiteral("&ann"));
    ASSERT_GE(ann, 0);
    EXPECT_EQ(ChanVis.SlotAt(ann)->State, 2);
}

TEST_F(UnreadPrivateChats, NothingIsWrittenWhileTheListIsLoaded) {
    client->messagesPart().UnreadChatsLoading = true;
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    ChanVis.SetIndication(QStringLiteral("&ann"), 2);
    SaveUnreadPrivateChats(*client);
    EXPECT_FALSE(QFileInfo::exists(ListPath()));
    client->messagesPart().UnreadChatsLoading = false;
    SaveUnreadPrivateChats(*client);
    EXPECT_TRUE(QFileInfo::exists(ListPath()));
}

}  // namespace
