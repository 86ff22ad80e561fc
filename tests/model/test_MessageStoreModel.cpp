// The received-message store on its own, with no window and no main form: arrivals reach the
// list and the store file, the unread marks follow once per burst, and the listeners hear of
// every change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/model/ReceivedMessageText.h"
#include "client/model/hvMesVis.h"
#include "client/model/hvMessageStoreModel.h"
#include "platform/FileWrite.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPeer.h"

namespace {

QByteArray packed(const QString& main)
{
    QByteArray p;
    AppendWord(p, 1);
    AppendStringW16(p, main);
    return p;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct RecordingHost : hvMessageStoreModel::Host {
    sMessageStorePlace place;
    QStringList failed;
    int listFull = 0;
    int unreadChanged = 0;
    QStringList damagedKept;
    sMessageStorePlace StorePlace() const override { return place; }
    void DamagedStoreKept(const QString& copy) override { damagedKept << copy; }
    void StoreWriteFailed(const QString& path) override { failed << path; }
    void ListFull() override { ++listFull; }
    void UnreadMarksChanged() override { ++unreadChanged; }
};

struct MessageStoreModel : ::testing::Test {
    QTemporaryDir history;
    RecordingHost host;
    // The list is large: kept off the stack.
    std::unique_ptr<hvMesVis> list = std::make_unique<hvMesVis>();
    std::unique_ptr<hvMessageStoreModel> model;

    void SetUp() override
    {
        ASSERT_TRUE(history.isValid());
        host.place.HistoryRoot = history.path() + QLatin1Char('/');
        host.place.Owner = QStringLiteral("me");
        host.place.ServerAddress = QStringLiteral("chat.example:9751");
        host.place.LoggedIn = true;
        model = std::make_unique<hvMessageStoreModel>(*list, host);
    }
    QString storePath() const
    {
        return MessageStorePath(host.place.HistoryRoot, QStringLiteral("me"), host.place.ServerAddress);
    }
    QString unreadPath() const
    {
        return UnreadMessagesPath(host.place.HistoryRoot, QStringLiteral("me"), host.place.ServerAddress);
    }
    sStoredMessage recordOf(int index) const
    {
        const hvMesVis::sMessageVisual& r = list->At(index);
        sStoredMessage m;
        m.Id = r.Id;
        m.SenderName = r.SenderName;
        m.Time = r.Time;
        m.Body = r.Body;
        m.Picture = r.Picture;
        m.Files = QByteArray();
        return m;
    }
};

}  // namespace

TEST_F(MessageStoreModel, AnArrivalIsStoredWithItsUnreadMarkAtOnceAndTheNotifiersHearOncePerBurst)
{
    QSignalSpy added(model.get(), &hvMessageStoreModel::MessageAdded);
    QList<qint32> ids;
    for (int i = 0; i < 3; ++i) {
        model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QString::number(i))), QByteArray(),
                           QByteArray(), 46000 + i);
        // Before the caller answers the server, and without a turn of the event loop: the record
        // and its unread mark are both on the disk.
        ids.append(list->At(i).Id);
        EXPECT_EQ(ParseStoreRecords(fileBytes(storePath()), false, 10).size(), i + 1);
        EXPECT_EQ(fileBytes(unreadPath()), BuildUnreadIds(ids));
    }
    ASSERT_EQ(list->Count, 3);
    ASSERT_EQ(added.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(added[i][0].toInt(), i);
    EXPECT_EQ(list->At(2).Body, packed(QStringLiteral("2")));
    EXPECT_EQ(list->At(2).Read, 0);
    EXPECT_EQ(fileBytes(storePath()), BuildStoreRecord(recordOf(0)) + BuildStoreRecord(recordOf(1))
                                          + BuildStoreRecord(recordOf(2)));
    // The notifiers follow the burst once.
    EXPECT_EQ(host.unreadChanged, 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return host.unreadChanged > 0; })) << "the notifiers never heard";
    QCoreApplication::processEvents();
    EXPECT_EQ(host.unreadChanged, 1);
    EXPECT_TRUE(host.failed.isEmpty());
}

// The next arrival writes the unread file whole from the list's marks: after a whole write that
// failed, or behind a torn id, no message read since comes back unread and no id is read out of
// step.
TEST_F(MessageStoreModel, AnUnreadFileThatDoesNotShowTheListIsWrittenWholeByTheNextArrival)
{
    const struct {
        const char* name;
        bool failedWrite;
        QByteArray tail;
    } cases[] = {{"a torn id at its end", false, QByteArray("\x01\x02", 2)},
                 {"a whole write that failed", true, QByteArray()}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        model->Reset();
        QFile::remove(unreadPath());
        QFile::remove(storePath());
        host.failed.clear();
        model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("a"))), QByteArray(),
                           QByteArray(), 1);
        const qint32 first = list->At(0).Id;
        if (k.failedWrite) {
            // Read, but the disk does not take the file without its mark.
            list->At(0).Read = 1;
            QFile::remove(unreadPath());
            ASSERT_TRUE(QDir().mkpath(unreadPath()));  // a folder in the file's place
            model->SaveUnreadList();
            EXPECT_EQ(host.failed, QStringList{unreadPath()});
            ASSERT_TRUE(QDir().rmdir(unreadPath()));
            ASSERT_TRUE(WriteStoreFile(IntToBin(first), unreadPath()));  // as it was before
        } else {
            QFile f(unreadPath());
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(k.tail);
        }
        model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QStringLiteral("b"))), QByteArray(),
                           QByteArray(), 2);
        const qint32 second = list->At(1).Id;
        EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())),
                  k.failedWrite ? QList<qint32>{second} : (QList<qint32>{first, second}));
        EXPECT_EQ(fileBytes(unreadPath()).size() % 4, 0);
    }
}

// An arrival writes the unread file whole from the list's marks: an id of a message no longer
// held drops out, and a mark of a message closed or read since stays out.
TEST_F(MessageStoreModel, AnArrivalWritesTheUnreadMarksOfTheListAndNoOtherId)
{
    sStoredMessage kept;
    kept.SenderName = QStringLiteral("ann");
    kept.Body = packed(QStringLiteral("kept"));
    kept.Time = 46000;
    QByteArray store;
    for (const qint32 id : {1, 2, 3}) {
        kept.Id = id;
        store += BuildStoreRecord(kept);
    }
    ASSERT_TRUE(WriteStoreFile(store, storePath()));
    // 99 and 7 are ids of messages no longer held (closed in a run that was killed before the
    // file was written again, or a file from another store).
    ASSERT_TRUE(WriteStoreFile(BuildUnreadIds({99, 2, 7, 3}), unreadPath()));
    model->LoadStore(QStringLiteral("me"));
    ASSERT_EQ(list->Count, 3);
    ASSERT_EQ(list->At(1).Read, 0);
    list->At(2).Read = 1;   // read since, its file not written yet
    model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QStringLiteral("new"))), QByteArray(),
                       QByteArray(), 46001);
    ASSERT_EQ(list->Count, 4);
    EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())), (QList<qint32>{2, list->At(3).Id}));
    EXPECT_TRUE(host.failed.isEmpty());
}

// A write of the unread file that failed loses no mark: the next arrival puts both on the disk,
// whole (the file is written beside and renamed, so a kill leaves the old one or the new one).
TEST_F(MessageStoreModel, AFailedUnreadWriteLosesNoMarkOnceTheNextArrivalIsWritten)
{
    // A folder in the file's place: the disk does not take the first arrival's mark.
    ASSERT_TRUE(QDir().mkpath(unreadPath()));
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("a"))), QByteArray(),
                       QByteArray(), 1);
    ASSERT_EQ(list->Count, 1);
    EXPECT_EQ(host.failed, QStringList{unreadPath()});
    EXPECT_EQ(ParseStoreRecords(fileBytes(storePath()), false, 10).size(), 1) << "the record itself went";
    ASSERT_TRUE(QDir().rmdir(unreadPath()));

    model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QStringLiteral("b"))), QByteArray(),
                       QByteArray(), 2);
    ASSERT_EQ(list->Count, 2);
    // Read back as the next start reads it: both messages unread.
    auto again = std::make_unique<hvMesVis>();
    hvMessageStoreModel reader(*again, host);
    reader.LoadStore(QStringLiteral("me"));
    ASSERT_EQ(again->Count, 2);
    EXPECT_EQ(again->At(0).Read, 0);
    EXPECT_EQ(again->At(1).Read, 0);
    EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())), (QList<qint32>{list->At(0).Id, list->At(1).Id}));
}

// A store writer never writes without a history root: the paths would name the working folder.
TEST_F(MessageStoreModel, WithoutAHistoryRootNothingIsWrittenIntoTheWorkingFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    host.place.HistoryRoot.clear();
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("x"))), QByteArray(),
                       QByteArray(), 1);
    model->SaveUnreadList();
    model->MessagesRemoved();
    model->SaveStore(QStringLiteral("me"));
    EXPECT_EQ(list->Count, 1) << "still listed";
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    EXPECT_TRUE(host.failed.isEmpty());
    ASSERT_TRUE(QDir::setCurrent(saved));
}

TEST_F(MessageStoreModel, WithoutAnAccountOrFromTheServerAMessageIsListedButNotStored)
{
    const struct {
        const char* name;
        QString sender;
        QString owner;
        bool loggedIn;
    } cases[] = {
        {"logged out", QStringLiteral("ann"), QStringLiteral("me"), false},
        {"no store open", QStringLiteral("ann"), QString(), true},
        {"the server's notice", ServerSenderName, QStringLiteral("me"), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        model->Reset();
        host.place.Owner = k.owner;
        host.place.LoggedIn = k.loggedIn;
        model->AddReceived(k.sender, hvReceivedMessageText(packed(QStringLiteral("x"))), QByteArray(), QByteArray(), 1);
        EXPECT_EQ(list->Count, 1);
        EXPECT_FALSE(QFile::exists(storePath()));
    }
}

TEST_F(MessageStoreModel, AnArrivalTheFullListHasNoPlaceForWaitsOnDisk)
{
    for (int i = 0; i < hvMesVis::MaxRecords - 1; ++i)
        model->AddMessage(QStringLiteral("ann"), packed(QStringLiteral("old")), i + 1, 1, 0, QByteArray(),
                          QByteArray(), 1);
    QSignalSpy added(model.get(), &hvMessageStoreModel::MessageAdded);
    // The last place is taken; the arrival after it waits.
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("last"))), QByteArray(),
                       QByteArray(), 2);
    model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QStringLiteral("waits"))), QByteArray(),
                       QByteArray(), 3);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0][0].toInt(), hvMesVis::MaxRecords - 1);
    EXPECT_EQ(added[1][0].toInt(), -1);
    EXPECT_EQ(list->Count, hvMesVis::MaxRecords);
    EXPECT_EQ(host.listFull, 1);
    ASSERT_EQ(model->StoreOverflow.size(), 1);
    const sStoredMessage& waiting = model->StoreOverflow[0].Message;
    EXPECT_TRUE(model->StoreOverflow[0].Unread);
    EXPECT_EQ(waiting.SenderName, "bob");
    EXPECT_EQ(list->FindById(waiting.Id), -1);
    EXPECT_EQ(fileBytes(storePath()), BuildStoreRecord(recordOf(hvMesVis::MaxRecords - 1)) + BuildStoreRecord(waiting));
    // Closing a message brings it in, and the store is rewritten in the list's order.
    list->Delete(0);
    model->MessagesRemoved();
    EXPECT_TRUE(model->StoreOverflow.isEmpty());
    EXPECT_EQ(list->Count, hvMesVis::MaxRecords);
    EXPECT_EQ(list->At(list->Count - 1).SenderName, "bob");
    EXPECT_EQ(list->At(list->Count - 1).Read, 0);
}

TEST_F(MessageStoreModel, AnArrivalTheDiskRefusesIsReportedAndLeavesTheStoreWhole)
{
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("first"))), QByteArray(),
                       QByteArray(), 1);
    const QByteArray before = fileBytes(storePath());
    ASSERT_FALSE(before.isEmpty());
    {
        FileSizeLimit full(before.size() + 4);
        model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("second"))),
                           QByteArray(), QByteArray(), 2);
    }
    EXPECT_EQ(host.failed, QStringList{storePath()});
    EXPECT_EQ(fileBytes(storePath()), before);
    // The message is still listed: only its record did not reach the disk.
    EXPECT_EQ(list->Count, 2);
}

TEST_F(MessageStoreModel, LoadingAStoreEmptiesTheListFirstAndListsEveryRecord)
{
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("a"))), QByteArray(),
                       QByteArray(), 1);
    model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QStringLiteral("b"))), QByteArray(),
                       QByteArray(), 2);
    model->SaveUnreadList();
    QSignalSpy cleared(model.get(), &hvMessageStoreModel::ListCleared);
    QSignalSpy added(model.get(), &hvMessageStoreModel::MessageAdded);
    const int changedBefore = host.unreadChanged;
    model->LoadStore(QStringLiteral("me"));
    EXPECT_EQ(cleared.size(), 1);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[1][0].toInt(), 1);
    ASSERT_EQ(list->Count, 2);
    EXPECT_EQ(list->At(1).SenderName, "bob");
    EXPECT_EQ(list->At(0).Read, 0);
    EXPECT_EQ(host.unreadChanged, changedBefore + 1);
    // An empty list is not cleared again.
    model->Reset();
    model->LoadStore(QStringLiteral("nobody"));
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(list->Count, 0);
}

TEST_F(MessageStoreModel, RecordsBeyondTheListKeepTheirStoredIdsZeroIncluded)
{
    // A full list's worth, then two that wait, with ids 0 and 7 as stored: only the older form's
    // records (read as id -1) are given an id of their own.
    QByteArray bytes;
    for (int i = 0; i < hvMesVis::MaxRecords; ++i) {
        sStoredMessage m;
        m.Id = 100 + i;
        m.SenderName = QStringLiteral("ann");
        m.Time = 1;
        m.Body = packed(QStringLiteral("m"));
        bytes += BuildStoreRecord(m);
    }
    for (qint32 id : {0, 7}) {
        sStoredMessage m;
        m.Id = id;
        m.SenderName = QStringLiteral("bob");
        m.Time = 2;
        m.Body = packed(QStringLiteral("waits"));
        bytes += BuildStoreRecord(m);
    }
    ASSERT_TRUE(WriteStoreFile(bytes, storePath()));
    model->LoadStore(QStringLiteral("me"));
    ASSERT_EQ(list->Count, hvMesVis::MaxRecords);
    ASSERT_EQ(model->StoreOverflow.size(), 2);
    EXPECT_EQ(model->StoreOverflow[0].Message.Id, 0);
    EXPECT_EQ(model->StoreOverflow[1].Message.Id, 7);
}

namespace {

// Ends a hold a failing test left behind.
struct StoreHoldGuard {
    ~StoreHoldGuard() { hvReleaseReplacements(); }
};

QStringList storeTexts(const QByteArray& bytes)
{
    QStringList texts;
    for (const sStoredMessage& m : ParseStoreRecords(bytes, false, 10000))
        texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(m.Body.constData() + 4), (m.Body.size() - 4) / 2);
    return texts;
}

}  // namespace

// While the start holds its files, the store a log-in loads (converted from the older form,
// mended, or as it is), the arrival behind it and its unread mark are on the disk at once, and
// the end of the hold changes none of them.
TEST_F(MessageStoreModel, WhatTheUserReceivesReachesTheDiskWhileTheStartHoldsItsFiles)
{
    const struct {
        const char* name;
        bool older;
        bool torn;
    } cases[] = {{"an older store converted", true, false}, {"a torn store mended", false, true},
                 {"an intact store", false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(history.path()).removeRecursively();
        QDir().mkpath(history.path());
        model->Reset();
        QByteArray bytes;
        for (int i = 0; i < 2; ++i) {
            sStoredMessage m;
            m.Id = 10 + i;
            m.SenderName = QStringLiteral("carl");
            m.Time = 1;
            m.Body = packed(QStringLiteral("kept %1").arg(i));
            bytes += k.older ? BuildStoreRecord(m).mid(5) : BuildStoreRecord(m);
        }
        if (k.torn) {
            sStoredMessage cut;
            cut.Id = 12;
            cut.SenderName = QStringLiteral("carl");
            cut.Body = packed(QStringLiteral("torn"));
            bytes += BuildStoreRecord(cut).left(9);
        }
        const QString oldPath = OldMessageStorePath(host.place.HistoryRoot, QStringLiteral("me"), host.place.ServerAddress);
        ASSERT_TRUE(QDir().mkpath(MessageStoreFolder(host.place.HistoryRoot, QStringLiteral("me"))));
        {
            QFile f(k.older ? oldPath : storePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        StoreHoldGuard guard;
        hvHoldReplacements();
        model->LoadStore(QStringLiteral("me"));
        model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("arrived"))), QByteArray(),
                           QByteArray(), 2);
        model->SaveUnreadList();
        const QStringList expected{QStringLiteral("kept 0"), QStringLiteral("kept 1"), QStringLiteral("arrived")};
        EXPECT_EQ(storeTexts(fileBytes(storePath())), expected);
        EXPECT_FALSE(QFile::exists(oldPath));
        EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())), QList<qint32>{list->At(2).Id});
        const QByteArray store = fileBytes(storePath()), unread = fileBytes(unreadPath());
        hvReleaseReplacements();
        EXPECT_EQ(fileBytes(storePath()), store);
        EXPECT_EQ(fileBytes(unreadPath()), unread);
        EXPECT_TRUE(host.failed.isEmpty());
    }
}

// A store held by the start (written whole by another path) is let out before anything is
// appended to it: the arrival follows it on the disk and the release does not write over it.
TEST_F(MessageStoreModel, AnArrivalIsAppendedBehindAHeldStoreAndTheReleaseKeepsIt)
{
    sStoredMessage first;
    first.Id = 1;
    first.SenderName = QStringLiteral("carl");
    first.Time = 1;
    first.Body = packed(QStringLiteral("held"));
    StoreHoldGuard guard;
    ASSERT_TRUE(QDir().mkpath(MessageStoreFolder(host.place.HistoryRoot, QStringLiteral("me"))));
    hvHoldReplacements();
    ASSERT_TRUE(hvReplaceFile(storePath(), BuildStoreRecord(first)));
    ASSERT_TRUE(hvHeldReplacement(storePath()));
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("arrived"))), QByteArray(),
                       QByteArray(), 2);
    EXPECT_EQ(storeTexts(fileBytes(storePath())), (QStringList{QStringLiteral("held"), QStringLiteral("arrived")}));
    hvReleaseReplacements();
    EXPECT_EQ(storeTexts(fileBytes(storePath())), (QStringList{QStringLiteral("held"), QStringLiteral("arrived")}));
}

// With the list full, a message the store never keeps (the server's notice, one that came with
// no store open) waits in memory behind the list and comes in as messages are closed; it never
// reaches the store file.
TEST_F(MessageStoreModel, AFullListKeepsAMessageTheStoreNeverHoldsInMemory)
{
    const struct {
        const char* name;
        QString sender;
        QString owner;
        bool loggedIn;
    } cases[] = {
        {"the server's notice", ServerSenderName, QStringLiteral("me"), true},
        {"logged out", QStringLiteral("ann"), QStringLiteral("me"), false},
        {"no store open", QStringLiteral("ann"), QString(), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        model->Reset();
        QFile::remove(storePath());
        host.place.Owner = QStringLiteral("me");
        host.place.LoggedIn = true;
        host.listFull = 0;
        for (int i = 0; i < hvMesVis::MaxRecords; ++i)
            model->AddMessage(QStringLiteral("carl"), packed(QStringLiteral("old")), i + 1, 1, 0, QByteArray(),
                              QByteArray(), 1);
        host.place.Owner = k.owner;
        host.place.LoggedIn = k.loggedIn;
        QSignalSpy added(model.get(), &hvMessageStoreModel::MessageAdded);
        model->AddReceived(k.sender, hvReceivedMessageText(packed(QStringLiteral("notice"))), QByteArray(),
                           QByteArray(), 2);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added[0][0].toInt(), -1);
        EXPECT_EQ(host.listFull, 1) << "the user hears that the list is full";
        EXPECT_FALSE(QFile::exists(storePath()));
        // Closing a message brings it in, unread, and the rewrite leaves it out.
        host.place.Owner = QStringLiteral("me");
        host.place.LoggedIn = true;
        list->Delete(0);
        model->MessagesRemoved();
        ASSERT_EQ(list->Count, hvMesVis::MaxRecords);
        EXPECT_EQ(list->At(list->Count - 1).SenderName, k.sender);
        EXPECT_EQ(list->At(list->Count - 1).Body, packed(QStringLiteral("notice")));
        EXPECT_EQ(list->At(list->Count - 1).Read, 0);
        const QStringList stored = storeTexts(fileBytes(storePath()));
        if (k.sender == ServerSenderName) {
            EXPECT_FALSE(stored.contains(QStringLiteral("notice")));
        }
        EXPECT_EQ(stored.size(), hvMesVis::MaxRecords - (k.sender == ServerSenderName ? 1 : 0));
    }
}

// An older store is converted record by record up to the first one that cannot be read; the
// older file then stays beside the new store as its damaged copy (the records behind the damage
// are in it), and the user hears of it once. A store of the current form that is mended keeps
// its damaged copy the same way, and says so once too.
TEST_F(MessageStoreModel, ADamagedStoreIsKeptBesideTheNewOneAndSaidOnce)
{
    auto record = [](qint32 id, const QString& text) {
        sStoredMessage m;
        m.Id = id;
        m.SenderName = QStringLiteral("carl");
        m.Time = 45000;
        m.Body = packed(text);
        return m;
    };
    // A body shorter than its two count bytes ends the reading of the older form.
    sStoredMessage broken = record(2, QString());
    broken.Body = QByteArray(1, '\0');
    const struct {
        const char* name;
        bool older;
        QByteArray bytes;
        QStringList kept;  // what the new store holds
        bool damaged;
    } cases[] = {
        {"an older store, damaged inside", true,
         BuildStoreRecord(record(1, "one")).mid(5) + BuildStoreRecord(broken).mid(5)
             + BuildStoreRecord(record(3, "three")).mid(5),
         {QStringLiteral("one")}, true},
        {"an older store, whole", true,
         BuildStoreRecord(record(1, "one")).mid(5) + BuildStoreRecord(record(3, "three")).mid(5),
         {QStringLiteral("one"), QStringLiteral("three")}, false},
        {"a store torn at its end", false,
         BuildStoreRecord(record(1, "one")) + BuildStoreRecord(record(3, "three")).left(12),
         {QStringLiteral("one")}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QDir(history.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(MessageStoreFolder(host.place.HistoryRoot, QStringLiteral("me"))));
        model->Reset();
        host.damagedKept.clear();
        const QString oldPath =
            OldMessageStorePath(host.place.HistoryRoot, QStringLiteral("me"), host.place.ServerAddress);
        {
            QFile f(k.older ? oldPath : storePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.bytes);
        }
        model->LoadStore(QStringLiteral("me"));
        QStringList texts;
        for (const sStoredMessage& m : ParseStoreRecords(fileBytes(storePath()), false, 100))
            texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(m.Body.constData() + 4),
                                        (m.Body.size() - 4) / 2);
        EXPECT_EQ(texts, k.kept);
        EXPECT_EQ(list->Count, k.kept.size());
        EXPECT_FALSE(QFile::exists(oldPath)) << "converted once";
        const QString copy = DamagedStoreCopyPath(storePath());
        if (k.damaged) {
            EXPECT_EQ(fileBytes(copy), k.bytes) << "the damaged file is kept whole";
            EXPECT_EQ(host.damagedKept, QStringList{copy});
        } else {
            EXPECT_FALSE(QFile::exists(copy));
            EXPECT_TRUE(host.damagedKept.isEmpty());
        }
        // The next log-in reads the new store and says nothing more.
        model->LoadStore(QStringLiteral("me"));
        EXPECT_EQ(list->Count, k.kept.size());
        EXPECT_EQ(host.damagedKept.size(), k.damaged ? 1 : 0);
    }
}

// The caller answers the server only when the arrival says it reached the disk: false whenever
// its record or its unread mark was to be written and was not; true when everything to write
// was written, or when no store was to keep the message.
TEST_F(MessageStoreModel, AnArrivalSaysWhetherItsRecordAndUnreadMarkReachedTheDisk)
{
    enum class Fault { None, StoreFull, UnreadBlocked, DamagedStoreFull, NotLoggedIn };
    const struct {
        const char* name;
        Fault fault;
        bool written;
    } cases[] = {
        {"both written", Fault::None, true},
        {"the record does not fit", Fault::StoreFull, false},
        {"the unread mark cannot be renamed into place", Fault::UnreadBlocked, false},
        {"a damaged store rewritten whole does not fit", Fault::DamagedStoreFull, false},
        {"no store open: nothing to write", Fault::NotLoggedIn, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        model->Reset();
        host.failed.clear();
        host.place.LoggedIn = true;
        QFile::remove(storePath());
        QDir(unreadPath()).removeRecursively();
        QFile::remove(unreadPath());
        ASSERT_TRUE(model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("first"))),
                                       QByteArray(), QByteArray(), 1));
        const QByteArray storeBefore = fileBytes(storePath());
        ASSERT_FALSE(storeBefore.isEmpty());
        bool written = false;
        auto arrive = [&] {
            written = model->AddReceived(QStringLiteral("ann"),
                                         hvReceivedMessageText(packed(QStringLiteral("second"))), QByteArray(),
                                         QByteArray(), 2);
        };
        switch (k.fault) {
        case Fault::None:
            arrive();
            break;
        case Fault::StoreFull: {
            FileSizeLimit full(rlim_t(storeBefore.size()) + 4);
            arrive();
            break;
        }
        case Fault::UnreadBlocked:
            ASSERT_TRUE(QFile::remove(unreadPath()));
            ASSERT_TRUE(QDir().mkpath(unreadPath() + QStringLiteral("/held")));
            arrive();
            break;
        case Fault::DamagedStoreFull: {
            model->StoreDamaged = true;
            FileSizeLimit full(rlim_t(storeBefore.size()) + 4);
            arrive();
            break;
        }
        case Fault::NotLoggedIn:
            host.place.LoggedIn = false;
            arrive();
            break;
        }
        EXPECT_EQ(written, k.written);
        EXPECT_EQ(host.failed.isEmpty(), k.written) << host.failed.join(QLatin1Char(' ')).toStdString();
        // Listed in every case.
        EXPECT_EQ(list->Count, 2);
    }
    QDir(unreadPath()).removeRecursively();
    host.place.LoggedIn = true;
}

// Arrivals put their marks behind the ones the unread file holds; whatever changed the marks in
// between (a message read, a message closed, which leave the file as it was) makes the next
// arrival write the file whole. After every step the file holds exactly the marks of the list.
TEST_F(MessageStoreModel, TheUnreadFileHoldsTheListsMarksThroughArrivalsReadsAndRemovals)
{
    auto arrive = [&](int n) {
        model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QString::number(n))), QByteArray(),
                           QByteArray(), 46000 + n);
    };
    auto marks = [&] {
        QList<qint32> ids;
        for (int i = 0; i < list->Count; ++i)
            if (list->At(i).Read == 0)
                ids << list->At(i).Id;
        return ids;
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"three arrivals", [&] { arrive(0); arrive(1); arrive(2); }},
        {"the second read, then an arrival", [&] { list->At(1).Read = 1; arrive(3); }},
        {"the first closed without a write, then an arrival",
         [&] { list->Delete(0); arrive(4); }},
        {"the newest closed without a write, then an arrival",
         [&] { list->Delete(list->Count - 1); arrive(5); }},
        {"the file gone behind the list's back, then an arrival",
         [&] { QFile::remove(unreadPath()); arrive(6); }},
        {"every mark read and written, then two arrivals",
         [&] {
             for (int i = 0; i < list->Count; ++i)
                 list->At(i).Read = 1;
             model->SaveUnreadList();
             EXPECT_FALSE(QFile::exists(unreadPath()));
             arrive(7);
             arrive(8);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())), marks());
        EXPECT_EQ(fileBytes(unreadPath()).size(), marks().size() * 4);
    }
    EXPECT_TRUE(host.failed.isEmpty());
}

// Outside a run of arrivals an arrival is on the disk, and its call made, before AddReceived
// returns; inside one, the record waits for the run to close and goes with the run's others in
// one write, the calls made in their order once it is on the disk.
TEST_F(MessageStoreModel, AnArrivalOutsideARunIsWrittenAtOnceAndARunsArrivalsWhenItCloses)
{
    QList<int> answered;
    model->AddReceived(QStringLiteral("ann"), hvReceivedMessageText(packed(QStringLiteral("alone"))), QByteArray(),
                       QByteArray(), 46000, [&](bool written) { answered << (written ? 0 : -1); });
    EXPECT_EQ(answered, QList<int>{0}) << "an arrival outside a run waited";
    EXPECT_EQ(ParseStoreRecords(fileBytes(storePath()), false, 10).size(), 1);
    const int groups = model->ArrivalWriteGroups();
    {
        const hvArrivalRun run;
        for (int i = 1; i <= 3; ++i)
            model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QString::number(i))), QByteArray(),
                               QByteArray(), 46000 + i, [&answered, i](bool written) { answered << (written ? i : -i); });
        EXPECT_EQ(answered.size(), 1) << "a run's arrival was answered before the run closed";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 4; }, 30000));
    EXPECT_EQ(answered, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(model->ArrivalWriteGroups() - groups, 1);
    EXPECT_EQ(ParseStoreRecords(fileBytes(storePath()), false, 10).size(), 4);
    EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())).size(), 4);
}

// A run longer than kArrivalsPerWrite is written in groups of that many: one arrival past a full
// group starts a second group, a run that fills one exactly is one write; every arrival is
// answered, in order, and on the disk.
TEST_F(MessageStoreModel, ARunIsWrittenInGroupsOfAtMostKArrivalsPerWrite)
{
    constexpr int k = hvMessageStoreModel::kArrivalsPerWrite;
    const struct {
        int arrivals;
        int groups;
    } cases[] = {{k - 1, 1}, {k, 1}, {k + 1, 2}, {2 * k, 2}, {2 * k + 1, 3}};
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrivals);
        QList<int> answered;
        const int groups = model->ArrivalWriteGroups();
        {
            const hvArrivalRun run;
            for (int i = 0; i < c.arrivals; ++i)
                model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QString::number(i))),
                                   QByteArray(), QByteArray(), 46000 + i,
                                   [&answered, i](bool written) { answered << (written ? i : -1 - i); });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == c.arrivals; }, 30000));
        QList<int> inOrder;
        for (int i = 0; i < c.arrivals; ++i)
            inOrder << i;
        EXPECT_EQ(answered, inOrder);
        EXPECT_EQ(model->ArrivalWriteGroups() - groups, c.groups);
        stored += c.arrivals;
        EXPECT_EQ(ParseStoreRecords(fileBytes(storePath()), false, 100000).size(), stored);
    }
}

// A run's new marks are appended only to the unread file as the last run left it: a file that
// changed meanwhile (here: gone) is written whole, so it holds every mark the list has.
TEST_F(MessageStoreModel, ARunsMarksGoBehindOnlyTheUnreadFileItLastWrote)
{
    QList<int> answered;
    const auto arrive = [&](int i) {
        model->AddReceived(QStringLiteral("bob"), hvReceivedMessageText(packed(QString::number(i))), QByteArray(),
                           QByteArray(), 46000 + i, [&answered, i](bool written) { answered << (written ? i : -1 - i); });
    };
    {
        const hvArrivalRun run;
        for (int i = 0; i < 3; ++i)
            arrive(i);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 3; }, 30000));
    ASSERT_EQ(ParseUnreadIds(fileBytes(unreadPath())).size(), 3);
    ASSERT_TRUE(QFile::remove(unreadPath()));
    {
        const hvArrivalRun run;
        for (int i = 3; i < 5; ++i)
            arrive(i);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 5; }, 30000));
    EXPECT_EQ(answered, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ParseUnreadIds(fileBytes(unreadPath())).size(), 5) << "marks appended to a file that changed";
}
