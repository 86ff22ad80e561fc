// The transfer engine without widgets: two engines on loopback with a fake server pipe.
#include "tests/transfer/EnginePair.h"

#include "client/foundation/text/FileHelpers.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <functional>

using namespace transfertest;

namespace {

using Pair = LoopbackPair;

}  // namespace

// A folder tree moves and arrives byte for byte, by each of the three paths.
struct PathCase {
    const char* name;
    bool blockReceiverAnnouncement;
    bool blockSenderAnnouncement;
    int relayPolicy;
    bool reversed;
    bool relayed;
};

class TransferPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TransferPaths, FolderTreeArrivesIntact)
{
    const PathCase& c = GetParam();
    Pair p;
    p.pipe.blockAnnouncementFrom[1] = c.blockReceiverAnnouncement;
    p.pipe.blockAnnouncementFrom[0] = c.blockSenderAnnouncement;
    p.pipe.relayPolicy = c.relayPolicy;
    MakeTree(p.source(), 3 * 1000 * 1000 + 17);
    p.ann.StartSendingTo({p.source(), p.ann.folder + QStringLiteral("out/tree/a.txt")});
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
    EXPECT_TRUE(p.bob.ended.isEmpty()) << p.bob.ended.value(0);
    // Every file either side opened is closed again.
    EXPECT_EQ(DescriptorsOn(p.ann.folder), 0);
    EXPECT_EQ(DescriptorsOn(p.bob.folder), 0);
    EXPECT_EQ(Digests(p.received()), Digests(p.source()));
    EXPECT_EQ(Digests(p.bob.folder + QStringLiteral("in/")).value(QStringLiteral("a.txt")),
              Digests(p.source()).value(QStringLiteral("a.txt")));
    EXPECT_EQ(p.ann.engine.NormalDirection, !c.reversed);
    EXPECT_EQ(p.ann.engine.RelayMode, c.relayed);
    EXPECT_EQ(p.bob.engine.RelayMode, c.relayed);
    EXPECT_EQ(p.pipe.relayedBytes > 3000000, c.relayed);
    // One request for each record but the last: a block whose request went out before it was
    // written is not asked for again after.
    EXPECT_GT(p.ann.engine.RecordsHandedOn, 2);
    EXPECT_EQ(p.ann.engine.NextBlockRequests, p.ann.engine.RecordsHandedOn - 1);
}

INSTANTIATE_TEST_SUITE_P(Engine, TransferPaths,
                         ::testing::Values(PathCase{"direct", false, false, 1, false, false},
                                           PathCase{"reversed", true, false, 1, true, false},
                                           PathCase{"relayedAfterBothFailed", true, true, 1, true, true},
                                           PathCase{"relayAlways", false, false, 2, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sender that changes a file once it has begun reading it and sent some of it (a file is
// checked against its offered size when it is opened).
class ChangingSender : public FakeSide {
public:
    using FakeSide::FakeSide;
    QString changing;
    std::function<void()> onFirstBytes;
    void ProgressChanged(const TransferProgress& pr) override
    {
        FakeSide::ProgressChanged(pr);
        if (pr.Done > 0 && onFirstBytes && engine.InputFile.IsOpen() && engine.InputFile.Path == changing) {
            auto change = std::move(onFirstBytes);
            onFirstBytes = nullptr;
            change();
        }
    }
};

// A file that grows while it is sent goes at the size it was offered with, and the file after it
// arrives intact; one that shrinks ends the sending (reason 8) and the receiver never reports the
// transfer as received. Direct links send from the files, the relay reads them: both are held to
// the offered sizes, a single byte either way included.
struct ChangeCase {
    const char* name;
    int relayPolicy;
    qint64 change;   // bytes added to the first file, or taken off when negative
};

class TransferFileChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TransferFileChanges, AFileChangingSizeWhileSentNeverShiftsTheStream)
{
    const ChangeCase& c = GetParam();
    FakePipe pipe;
    pipe.relayPolicy = c.relayPolicy;
    ChangingSender ann(pipe, 0, QStringLiteral("ann"));
    FakeSide bob(pipe, 1, QStringLiteral("bob"));
    bob.autoAccept = true;
    const QString src = ann.folder + QStringLiteral("out/changing/");
    constexpr qint64 kFirst = 4 * 1000 * 1000 + 3;
    WriteFile(src + QStringLiteral("one.dat"), kFirst, 21);
    WriteFile(src + QStringLiteral("two.dat"), 1000 * 1000 + 5, 22);
    const QMap<QString, QByteArray> offered = Digests(src);
    bool changed = false;
    ann.changing = src + QStringLiteral("one.dat");
    ann.onFirstBytes = [&] {
        QFile f(src + QStringLiteral("one.dat"));
        if (!f.open(QIODevice::ReadWrite))
            return;
        if (c.change > 0) {
            f.seek(f.size());
            f.write(QByteArray(int(c.change), 'X'));
        } else {
            f.resize(kFirst + c.change);
        }
        changed = f.size() == kFirst + c.change;
    };
    ann.StartSendingTo({src});
    if (c.change > 0) {
        ASSERT_TRUE(WaitBothIdle(ann, bob));
        EXPECT_TRUE(changed);
        EXPECT_EQ(ann.finished, 1);
        EXPECT_EQ(bob.finished, 1);
        EXPECT_TRUE(ann.ended.isEmpty()) << ann.ended.value(0);
        EXPECT_EQ(DescriptorsOn(src), 0);
        EXPECT_EQ(Digests(bob.folder + QStringLiteral("in/changing/")), offered);
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ann.ended.isEmpty() && !bob.ended.isEmpty(); }, 30000));
        EXPECT_TRUE(changed);
        EXPECT_EQ(ann.ended, QList<int>{8});
        // The sender has let go of the file at its end, stretches of it on their way included.
        EXPECT_EQ(DescriptorsOn(src), 0);
        EXPECT_EQ(ann.finished, 0);
        EXPECT_EQ(bob.finished, 0);
        EXPECT_FALSE(bob.engine.AllReceived);
    }
    EXPECT_EQ(ann.engine.RelayMode, c.relayPolicy == 2);
}

INSTANTIATE_TEST_SUITE_P(Engine, TransferFileChanges,
                         ::testing::Values(ChangeCase{"directGrowsByOne", 1, 1},
                                           ChangeCase{"directGrowsByMegabytes", 1, 3 * 1000 * 1000},
                                           ChangeCase{"directShrinksByOne", 1, -1},
                                           ChangeCase{"relayedGrowsByOne", 2, 1},
                                           ChangeCase{"relayedShrinksByOne", 2, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that changed between the offer and its turn to be sent: one that grew or shrank by a
// single byte, one that is gone and one that is a folder now end the sending with reason 8 when
// its turn comes, on a direct link and through the relay alike, and nothing is reported as
// received. An empty file is held to being empty: one that is gone measures empty as it did when
// offered and goes as before, one that gained a byte ends the sending. Whichever way it ends, the
// sender keeps no file open.
struct OfferChangeCase {
    const char* name;
    int relayPolicy;
    qint64 offered;   // the size two.dat is offered with
    enum Change { None, GrowByOne, ShrinkByOne, Remove, ReplaceWithFolder } change;
    int reason;       // -1: the transfer completes
};

class TransferOfferChanges : public ::testing::TestWithParam<OfferChangeCase> {};

TEST_P(TransferOfferChanges, AFileThatChangedSinceTheOfferIsNeverSentAsOffered)
{
    const OfferChangeCase& c = GetParam();
    Pair p;
    p.pipe.relayPolicy = c.relayPolicy;
    const QString src = p.ann.folder + QStringLiteral("out/offered/");
    const QString two = src + QStringLiteral("two.dat");
    WriteFile(src + QStringLiteral("one.dat"), 300017, 41);
    WriteFile(two, c.offered, 42);
    WriteFile(src + QStringLiteral("three.dat"), 200003, 43);
    const QMap<QString, QByteArray> offered = Digests(src);
    p.ann.StartSendingTo({src + QStringLiteral("one.dat"), two, src + QStringLiteral("three.dat")});
    ASSERT_EQ(p.ann.engine.FileSizes.value(1), c.offered);
    // The offer is out, nothing has been read yet.
    switch (c.change) {
    case OfferChangeCase::None: break;
    case OfferChangeCase::GrowByOne: ASSERT_TRUE(QFile(two).resize(c.offered + 1)); break;
    case OfferChangeCase::ShrinkByOne: ASSERT_TRUE(QFile(two).resize(c.offered - 1)); break;
    case OfferChangeCase::Remove: ASSERT_TRUE(QFile::remove(two)); break;
    case OfferChangeCase::ReplaceWithFolder: ASSERT_TRUE(QFile::remove(two) && QDir().mkpath(two)); break;
    }
    if (c.reason < 0) {
        ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
        EXPECT_EQ(p.ann.finished, 1);
        EXPECT_EQ(p.bob.finished, 1);
        EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
        QMap<QString, QByteArray> received;
        for (const QString& name : {QStringLiteral("one.dat"), QStringLiteral("two.dat"), QStringLiteral("three.dat")})
            received[name] = Digests(p.bob.folder + QStringLiteral("in/")).value(name);
        EXPECT_EQ(received, offered);
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.ann.ended.isEmpty() && !p.bob.ended.isEmpty(); }, 30000));
        EXPECT_EQ(p.ann.ended, QList<int>{c.reason});
        EXPECT_TRUE(p.ann.engine.UnreadablePath.isEmpty());
        EXPECT_EQ(p.bob.finished, 0);
        EXPECT_FALSE(p.bob.engine.AllReceived);
    }
    EXPECT_EQ(p.ann.engine.RelayMode, c.relayPolicy == 2);
    EXPECT_EQ(DescriptorsOn(src), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, TransferOfferChanges,
    ::testing::Values(OfferChangeCase{"directUnchanged", 1, 5000, OfferChangeCase::None, -1},
                      OfferChangeCase{"directGrewByOne", 1, 5000, OfferChangeCase::GrowByOne, 8},
                      OfferChangeCase{"directShrankByOne", 1, 5000, OfferChangeCase::ShrinkByOne, 8},
                      OfferChangeCase{"directGone", 1, 5000, OfferChangeCase::Remove, 8},
                      OfferChangeCase{"directNowAFolder", 1, 5000, OfferChangeCase::ReplaceWithFolder, 8},
                      OfferChangeCase{"directEmptyAndGone", 1, 0, OfferChangeCase::Remove, -1},
                      OfferChangeCase{"directEmptyGainedAByte", 1, 0, OfferChangeCase::GrowByOne, 8},
                      OfferChangeCase{"relayedUnchanged", 2, 5000, OfferChangeCase::None, -1},
                      OfferChangeCase{"relayedGrewByOne", 2, 5000, OfferChangeCase::GrowByOne, 8},
                      OfferChangeCase{"relayedShrankByOne", 2, 5000, OfferChangeCase::ShrinkByOne, 8},
                      OfferChangeCase{"relayedGone", 2, 5000, OfferChangeCase::Remove, 8},
                      OfferChangeCase{"relayedEmptyAndGone", 2, 0, OfferChangeCase::Remove, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A sender whose stretches of the file it reads, on their way or prepared, are looked at: each
// holds the very descriptor the sender reads the file with, and nothing else of the process has
// that file open. They are looked at whenever either side reports progress. The sender's own
// reports come right after a record was handed on, when nothing is prepared yet and whether
// anything is still on its way depends on how much the socket took at once (a loaded machine
// answers slowly, the blocks stay small and leave whole); the receiver's reports come once it has
// written a block, and by then the sender has always prepared the next one.
class SharingSender : public FakeSide {
public:
    using FakeSide::FakeSide;
    int stretchesSeen = 0;
    int stretchesApart = 0;
    int mostDescriptors = 0;
    // Reports of the receiver at which none of the file was on its way or prepared, though
    // bytes of it were left to send.
    int receiverReportsWithout = 0;
    void ProgressChanged(const TransferProgress& pr) override
    {
        FakeSide::ProgressChanged(pr);
        Look();
    }
    // Looks at the stretches of the file now; how many it saw.
    int Look()
    {
        const TransferInputFile& input = engine.InputFile;
        if (!input.IsOpen())
            return 0;
        int seen = 0;
        for (const QVector<TransferFileSpan>* spans : {&engine.InFlightSpans, &engine.OutSpans})
            for (const TransferFileSpan& span : *spans) {
                if (span.FileIndex != engine.CurrentFile)
                    continue;
                ++seen;
                if (span.Source != input.Source)
                    ++stretchesApart;
            }
        stretchesSeen += seen;
        mostDescriptors = qMax(mostDescriptors, DescriptorsOn(input.Path));
        return seen;
    }
};

// A receiver that has the sender look at its stretches whenever it reports a written block.
class ReportingReceiver : public FakeSide {
public:
    using FakeSide::FakeSide;
    std::function<void(const TransferProgress&)> onProgress;
    void ProgressChanged(const TransferProgress& pr) override
    {
        FakeSide::ProgressChanged(pr);
        if (onProgress)
            onProgress(pr);
    }
};

// A large file goes in many records; while one of them is on its way the next is prepared from the
// same file. Its stretches share one descriptor, which closes once the last of them has gone.
TEST(TransferEngine, TheStretchesOfAFileShareItsOneDescriptor)
{
    FakePipe pipe;
    SharingSender ann(pipe, 0, QStringLiteral("ann"));
    ReportingReceiver bob(pipe, 1, QStringLiteral("bob"));
    bob.autoAccept = true;
    const QString src = ann.folder + QStringLiteral("out/shared/");
    constexpr qint64 kBig = 24 * 1000 * 1000 + 7;
    WriteFile(src + QStringLiteral("big.dat"), kBig, 51);
    WriteFile(src + QStringLiteral("small.dat"), 70001, 52);
    int receiverReports = 0;
    bob.onProgress = [&](const TransferProgress& pr) {
        // While the large file is still being read, a written block leaves the next one prepared.
        if (pr.Done <= 0 || ann.engine.TotalSent >= kBig)
            return;
        ++receiverReports;
        if (ann.Look() == 0)
            ++ann.receiverReportsWithout;
    };
    ann.StartSendingTo({src});
    ASSERT_TRUE(WaitBothIdle(ann, bob));
    EXPECT_EQ(bob.finished, 1);
    EXPECT_FALSE(ann.engine.RelayMode);
    EXPECT_GT(receiverReports, 0);
    EXPECT_EQ(ann.receiverReportsWithout, 0) << "a written block left nothing of the file prepared";
    EXPECT_GT(ann.stretchesSeen, 0);
    EXPECT_EQ(ann.stretchesApart, 0);
    EXPECT_EQ(ann.mostDescriptors, 1);
    EXPECT_EQ(DescriptorsOn(src), 0);
    EXPECT_EQ(Digests(bob.folder + QStringLiteral("in/shared/")), Digests(src));
}

// A receiver that progresses: the hook runs once, when the first file bytes are written.
class WatchedReceiver : public FakeSide {
public:
    using FakeSide::FakeSide;
    std::function<void()> onFirstWritten;
    void ProgressChanged(const TransferProgress& pr) override
    {
        FakeSide::ProgressChanged(pr);
        if (pr.Done > 0 && onFirstWritten)
            std::exchange(onFirstWritten, nullptr)();
    }
};

// Through the relay the sender waits for the receiver's acknowledgement of each block: while
// nothing reaches the receiver, one block at most waits for it at the server, whatever the size
// of what is left; once the receiver comes round the rest arrives intact.
TEST(TransferEngine, ARelayedSenderWaitsForTheReceiverWithOneBlockAtMost)
{
    FakePipe pipe;
    pipe.relayPolicy = 2;
    FakeSide ann(pipe, 0, QStringLiteral("ann"));
    WatchedReceiver bob(pipe, 1, QStringLiteral("bob"));
    bob.autoAccept = true;
    const QString src = ann.folder + QStringLiteral("out/slow/");
    WriteFile(src + QStringLiteral("big.dat"), 6 * 1000 * 1000 + 11, 31);
    qint64 relayedAtHold = -1;
    bob.onFirstWritten = [&] {
        pipe.holdTo[1] = true;
        std::lock_guard<std::mutex> lock(pipe.countLock);
        relayedAtHold = pipe.relayedBytes;
    };
    ann.StartSendingTo({src});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pipe.held[1].isEmpty(); }, 20000));
    // Nothing the sender does without an answer adds to what waits.
    QTest::qWait(100);
    ASSERT_EQ(pipe.held[1].size(), 1);
    const qint64 waiting = pipe.relayedBytes - relayedAtHold;
    EXPECT_GT(waiting, 0);
    EXPECT_LE(waiting, TransferEngine::kRelayBlockMax + 64);
    EXPECT_EQ(pipe.held[1].first().size(), waiting);
    EXPECT_LT(ann.engine.TotalSent, ann.engine.TotalSize);
    pipe.Release(1);
    ASSERT_TRUE(WaitBothIdle(ann, bob));
    EXPECT_EQ(bob.finished, 1);
    EXPECT_EQ(Digests(bob.folder + QStringLiteral("in/slow/")), Digests(src));
}

TEST(TransferEngine, WithoutRelayBothDirectionsFailingEndsWithReasons11And12)
{
    Pair p;
    p.pipe.blockAnnouncementFrom[0] = p.pipe.blockAnnouncementFrom[1] = true;
    p.pipe.relayPolicy = 0;
    MakeTree(p.source(), 1000);
    p.ann.closeOnFinish = false;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty() && !p.ann.ended.isEmpty(); }, 20000));
    EXPECT_EQ(p.bob.ended, QList<int>{11});
    EXPECT_EQ(p.ann.ended, QList<int>{12});
    EXPECT_EQ(p.pipe.carried.value(20), 0);
}

TEST(TransferEngine, APeerVersionOf510NeverRelays)
{
    Pair p;
    p.pipe.blockAnnouncementFrom[0] = p.pipe.blockAnnouncementFrom[1] = true;
    p.bob.peerVersion = 510;
    MakeTree(p.source(), 1000);
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty(); }, 20000));
    EXPECT_EQ(p.bob.ended, QList<int>{11});
    EXPECT_EQ(p.pipe.carried.value(20), 0);
}

// After data has flowed, a killed link is taken up again and the transfer resumes from the
// receiver's position: less than one block comes twice.
TEST(TransferEngine, ResumeAfterKilledLinkResendsLessThanOneBlock)
{
    TestClock clock;
    Pair p;
    const QString src = p.ann.folder + QStringLiteral("out/big/");
    WriteFile(src + QStringLiteral("one.dat"), 12 * 1000 * 1000, 7);
    WriteFile(src + QStringLiteral("two.dat"), 9 * 1000 * 1000, 8);
    p.ann.engine.tmReconnect.setInterval(300);
    p.ann.StartSendingTo({src});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.TotalWritten > 4 * 1000 * 1000; }, 30000));
    ASSERT_NE(p.bob.engine.AcceptedSocket, INVALID_SOCKET);
    // The link dies under both sides. A sender still writing a block finds it at its next write
    // and connects again; one that has handed its whole block on and waits for the receiver's
    // request writes nothing more, and a quiet end of its link changes nothing: the silence watch
    // below finds that one. Which of the two it meets depends on how far the block had gone.
    ::shutdown(hvSocketDescriptor(p.bob.engine.AcceptedSocket), SHUT_RDWR);
    ::shutdown(hvSocketDescriptor(p.ann.engine.ConnectingSocket), SHUT_RDWR);
    const auto senderNoticed = [&] {
        return p.ann.engine.ConnectingSocket == INVALID_SOCKET || p.ann.engine.tmReconnect.isActive();
    };
    const auto senderWaitsForRequest = [&] {
        return p.ann.engine.InFlightRecord.isEmpty() && p.ann.engine.InFlightSpans.isEmpty()
               && p.ann.engine.ConnectQueue.Used() == 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return senderNoticed() || senderWaitsForRequest(); }, 10000))
        << "the sender neither noticed the dead link nor finished writing its block";
    // The receiver finds its link silent after 30 s and listens again on the same port; a sender
    // that did not notice finds its own link silent and connects again.
    clock.Advance(31000);
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.ann.finished, 1);
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_EQ(Digests(p.bob.folder + QStringLiteral("in/big/")), Digests(src));
    const qint64 again = p.bob.engine.DataBytesReceived - p.bob.engine.TotalSize;
    EXPECT_GE(again, 0);
    EXPECT_LT(again, p.bob.engine.LargestBlockReceived);
}

// The receiver's listening socket takes the peer's first connection and closes with it: a second
// connection finds nobody listening.
TEST(TransferEngine, TheListenerTakesTheFirstConnectionAndClosesWithIt)
{
    Pair p;
    MakeTree(p.source(), 100000);
    quint16 listened = 0;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (p.bob.engine.ListeningSocket != INVALID_SOCKET)
            listened = p.bob.engine.ListenedPort;
        return p.bob.engine.AcceptedSocket != INVALID_SOCKET;
    }, 10000));
    ASSERT_NE(listened, 0);
    EXPECT_EQ(p.bob.engine.ListeningSocket, INVALID_SOCKET);
    EXPECT_EQ(p.bob.engine.AcceptedConnections, 1);
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, listened);
    EXPECT_FALSE(late.waitForConnected(2000)) << "a second connection was taken";
    ASSERT_TRUE(WaitBothIdle(p.ann, p.bob));
    EXPECT_EQ(p.bob.finished, 1);
    EXPECT_EQ(Digests(p.received()), Digests(p.source()));
}

// The listener is open only while the announced transfer waits for it: a transfer that ends
// before anyone connected closes it.
TEST(TransferEngine, AListenerNobodyReachedClosesWhenTheTransferEnds)
{
    Pair p;
    MakeTree(p.source(), 1000);
    p.pipe.holdTo[0] = true;  // the announcement never reaches the sender
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.bob.engine.ListeningSocket != INVALID_SOCKET; }, 10000));
    p.pipe.holdTo[0] = false;
    p.pipe.held[0].clear();
    // The sender withdraws the offer (its window closes before anything was sent).
    p.ann.engine.CancelTransfer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty(); }, 10000));
    EXPECT_EQ(p.bob.ended, QList<int>{2});
    EXPECT_EQ(p.bob.engine.ListeningSocket, INVALID_SOCKET);
}

// The sender cannot even make the socket to connect with (out of descriptors): the attempt fails
// like one that nobody answered, and with no listener to be made either the transfer ends on
// both sides instead of connecting for ever.
TEST(TransferEngine, ASocketThatCannotBeMadeEndsTheTransfer)
{
    Pair p;
    MakeTree(p.source(), 1000);
    p.pipe.holdTo[0] = true;
    p.ann.StartSendingTo({p.source()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.pipe.held[0].isEmpty(); }, 10000)) << "no announcement";
    {
        DescriptorLimit none;
        p.pipe.Release(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.ann.ended.isEmpty(); }, 5000));
    }
    ASSERT_EQ(p.ann.ended, QList<int>{21}) << "the sender went on connecting";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bob.ended.isEmpty(); }, 5000));
    EXPECT_EQ(p.bob.ended, QList<int>{1});
    EXPECT_EQ(p.ann.engine.ConnectingSocket, INVALID_SOCKET);
}

// Block sizes at successive next-block requests, by the interval before each one.
TEST(TransferEngine, BlockSizeFollowsTheAcknowledgementPace)
{
    // The clock moves only by the intervals given: one that also ran with real time would put an
    // interval at a band's edge across it on a loaded machine.
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    struct Step {
        int interval;
        qint32 expected;
    };
    // The first request always gives 16,000. Fast answers multiply by 8, 4 and 2; from the sixth
    // adaptation on, the new size is averaged with the old; a slow link shrinks the size.
    const Step steps[] = {
        {0, 16000},        // first request
        {40, 128000},      // < 50: x8
        {100, 512000},     // < 150: x4
        {200, 1024000},    // < 300: x2
        {49, 8000000},     // x8 = 8,192,000, clamped
        {500, 8000000},    // < 700: unchanged (5th adaptation, no averaging)
        {800, 6000000},    // 6th: new 4,000,000, averaged with 8,000,000
        {1100, 4000000},   // 7th: new 2,000,000, averaged with 6,000,000
        {150, 6000000},    // 8th: x2 = 8,000,000, averaged
        {2000, 3375000},   // 9th: /8 = 750,000, averaged
        {1999, 2109375},   // 10th: /4 = 843,750, averaged
        {299, 2636718},    // 11th: x2 = 4,218,750, (3 x old + new) / 4
        {5000, 2059935},   // 12th: /8 = 329,589, (3 x old + new) / 4
    };
    for (const Step& st : steps) {
        clock.Advance(st.interval);
        s.engine.AdaptBlockSize();
        EXPECT_EQ(s.engine.BlockSize, st.expected) << "after " << st.interval << " ms";
    }
    // Relay mode caps the size.
    s.engine.RelayMode = true;
    clock.Advance(10);
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 700000);
}

TEST(TransferEngine, AnIntervalOf300To999LeavesASmallBlockSizeUnchanged)
{
    // The clock moves only by the intervals given: one that also ran with real time would put an
    // interval at a band's edge across it on a loaded machine.
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide s(pipe, 0, QStringLiteral("ann"));
    FakeSide other(pipe, 1, QStringLiteral("bob"));
    s.engine.AdaptBlockSize();
    for (int t : {300, 999, 500}) {
        clock.Advance(t);
        s.engine.AdaptBlockSize();
        EXPECT_EQ(s.engine.BlockSize, 16000) << t;
        EXPECT_EQ(s.engine.AckSamples, 0) << t;
    }
    clock.Advance(299);   // one below the band: doubles
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 32000);
    clock.Advance(1000);  // one above the band: a third
    s.engine.AdaptBlockSize();
    EXPECT_EQ(s.engine.BlockSize, 16000);
    EXPECT_EQ(s.engine.AckSamples, 2);
}

namespace {

// The list record as the sender makes it from these names and sizes: the type byte and the zlib
// stream of the raw list (count; per entry u64 size and the W16 name with "\" separators).
qsizetype listLimitRecordSize(const QStringList& names, const QList<qint64>& sizes)
{
    QByteArray raw;
    AppendInt(raw, qint32(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        AppendInt64(raw, sizes[i]);
        QString wire = names[i];
        wire.replace(QLatin1Char('/'), QLatin1Char('\\'));
        AppendStringW16(raw, wire);
    }
    return 1 + CompressString(raw).size();
}

// A name of n characters that compresses poorly: ideographs from a fixed sequence.
QString listLimitName(quint32& x, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s += QChar(char16_t(0x4E00 + (x >> 16) % 0x5000));
    }
    return s;
}

// A name of n decimal digits from a fixed sequence (each adds about half a byte to the list).
QString listLimitDigits(int n, quint32 seed = 77)
{
    QString s;
    quint32 x = seed;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s += QChar(char16_t('0' + (x >> 16) % 10));
    }
    return s;
}

// Makes a folder of empty files and one byte of data, and for each wanted size a last file of its
// own whose name's length puts the relayed list record at exactly that size. The list holds the
// folder's tree in the order the sender lists it, then the last file.
struct ListLimitFixture {
    QTemporaryDir dir;
    QString tree;
    QStringList lastPaths;
    bool Make(const QList<qsizetype>& wanted)
    {
        const QString root = dir.path() + QLatin1Char('/');
        tree = root + QStringLiteral("list/");
        QDir().mkpath(tree);
        WriteFile(tree + QStringLiteral("data.bin"), 1, 1);
        // Empty files with long names that compress poorly, about 150 bytes of list each: as
        // many as bring the list some 50 bytes below the smallest wanted size (estimated in
        // memory; the names share nothing, so the order the folder gives them in hardly changes
        // the size).
        quint32 x = 5;
        QStringList fill;
        for (int i = 0; i < 6000; ++i)
            fill.append(listLimitName(x, 70));
        auto estimate = [&](int n) {
            QStringList names{QStringLiteral("list/"), QStringLiteral("list/data.bin")};
            QList<qint64> sizes{0, 1};
            for (int i = 0; i < n; ++i) {
                names.append(QStringLiteral("list/") + fill[i]);
                sizes.append(0);
            }
            names.append(QStringLiteral("last-"));
            sizes.append(0);
            return listLimitRecordSize(names, sizes);
        };
        int n = 4000;
        for (int round = 0; round < 5; ++round) {
            const qsizetype size = estimate(n);
            const qsizetype gap = wanted.first() - 50 - size;
            if (qAbs(gap) < 15)
                break;
            n = qBound(1, int(n + gap * n / size), int(fill.size()));
        }
        for (int i = 0; i < n; ++i)
            QFile(tree + fill[i]).open(QIODevice::WriteOnly);
        // The list in the order the sender walks the folder, then the last file.
        QStringList bases, names{QStringLiteral("list/")};
        int count = 0;
        ListFolderTreeLimited(tree, int(root.size()), bases, count, 2000000, QString(), names);
        QList<qint64> sizes;
        for (const QString& name : names)
            sizes.append(name == QStringLiteral("list/data.bin") ? 1 : 0);
        names.append(QString());
        sizes.append(0);
        auto sizeWith = [&](int digits, quint32 seed) {
            names.last() = QStringLiteral("last-") + listLimitDigits(digits, seed);
            return listLimitRecordSize(names, sizes);
        };
        for (const qsizetype target : wanted) {
            if (!findLast(sizeWith, target))
                return false;
            const QString path = root + QStringLiteral("single%1/").arg(target) + names.last();
            WriteFile(path, 0, 0);
            lastPaths.append(path);
        }
        return true;
    }

    // The size grows with the last name's length, a byte every two digits or so but not evenly:
    // finds the first length that reaches the wanted size, then tries other digits of about that
    // length until one hits it exactly (the last name is then the one that does).
    template <typename SizeWith>
    static bool findLast(SizeWith& sizeWith, qsizetype wanted)
    {
        int lo = 1, hi = 240;
        if (sizeWith(lo, 77) > wanted || sizeWith(hi, 77) < wanted)
            return false;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (sizeWith(mid, 77) < wanted)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (quint32 seed = 77; seed < 77 + 60; ++seed)
            for (int d = qMax(1, lo - 3); d <= lo + 3; ++d)
                if (sizeWith(d, seed) == wanted)
                    return true;
        return false;
    }
};

}  // namespace

// In relay mode the list record may be 700,000 bytes long; one byte more ends the transfer on the
// sender with reason 6 before anything of it is relayed.
TEST(TransferEngine, RelayedListRecordOfTheLimitGoesAndOneByteMoreEndsWithReason6)
{
    ListLimitFixture f;
    ASSERT_TRUE(f.Make({700000, 700001}));
    for (int i = 0; i < 2; ++i) {
        const bool fits = i == 0;
        Pair p;
        p.pipe.relayPolicy = 2;
        p.ann.StartSendingTo({f.tree, f.lastPaths[i]});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.ann.ended.isEmpty() || p.bob.engine.ListReceived; }, 30000))
            << f.lastPaths[i].toStdString();
        if (fits) {
            // The list went through the relay whole and the receiver took it.
            EXPECT_TRUE(p.ann.ended.isEmpty()) << p.ann.ended.value(0);
            EXPECT_EQ(p.bob.engine.ListReceived, 1);
            EXPECT_EQ(p.bob.engine.FileCount, p.ann.engine.FileCount);
            EXPECT_GT(p.pipe.relayedBytes, 700000);
        } else {
            EXPECT_EQ(p.ann.ended, QList<int>{6});
            EXPECT_EQ(p.pipe.relayedBytes, 0) << "nothing of the list was relayed";
            EXPECT_EQ(p.bob.engine.ListReceived, 0);
        }
    }
}
