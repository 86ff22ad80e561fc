// Received blocks on their way to disk beside the socket: the stream cut anywhere, files that end
// on a block's edge, a cancel while blocks move, and writes that fail.
#include "tests/transfer/EnginePair.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace transfertest;

namespace {

// Raw data-stream bytes relayed in code 83 sub 20, cut wherever the caller likes.
QByteArray writingStreamPiece(const QByteArray& bytes)
{
    QByteArray rest;
    AppendStringA24(rest, bytes);
    return code83(20, QStringLiteral("eve"), rest);
}

QByteArray writingRecord(int type, const QByteArray& body)
{
    QByteArray record = U24ToBin(body.size() + 1);
    AppendByte(record, type);
    return record + body;
}

QByteArray writingPattern(qint64 n, int seed)
{
    QByteArray b(int(n), Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 7;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return b;
}

// Bob receives from a scripted Eve that keeps to the protocol: each block goes only once Bob
// has asked for it.
struct WritingScript : ScriptedRelaySender {
    // Waits until Bob has asked for the n-th record after the list (n = 1 the first block).
    bool WaitForRequest(int n) { return QTest::qWaitFor([&] { return opsSent().count(7) >= n; }, 5000); }
    // Sends the stream bytes cut at the given lengths (the rest in one last piece).
    void SendCut(const QByteArray& bytes, const QList<int>& cuts)
    {
        int at = 0;
        for (int length : cuts) {
            if (at >= bytes.size())
                return;
            bob.Receive(writingStreamPiece(bytes.mid(at, length)));
            at += length;
        }
        if (at < bytes.size())
            bob.Receive(writingStreamPiece(bytes.mid(at)));
    }
};

}  // namespace

// Files that end exactly on a block's edge, one byte before it and one byte past it, with the
// stream cut across record headers and bodies: every file arrives whole, a block is asked for
// after the list and after each block but the last, and everything-received goes once.
struct WritingEdgeCase {
    const char* name;
    qint64 firstSize;     // the first file; the blocks are kBlock long
    QList<int> cuts;      // how each record's bytes are cut into relay packets
};

class WritingBlockEdges : public ::testing::TestWithParam<WritingEdgeCase> {};

TEST_P(WritingBlockEdges, EveryFileArrivesWholeWhereverTheStreamIsCut)
{
    const WritingEdgeCase& c = GetParam();
    constexpr int kBlock = 50000;
    const QByteArray first = writingPattern(c.firstSize, 1);
    const QByteArray second = writingPattern(kBlock + 1, 2);
    const QByteArray third = writingPattern(123, 3);
    const QByteArray data = first + second + third;
    WritingScript s;
    s.Start(4, data.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), first.size()},
                                         {QStringLiteral("sub\\"), 0},
                                         {QStringLiteral("sub\\b.bin"), second.size()},
                                         {QStringLiteral("c.bin"), third.size()}})),
              c.cuts);
    int blocks = 0;
    for (int at = 0; at < data.size(); at += kBlock) {
        ASSERT_TRUE(s.WaitForRequest(blocks + 1)) << "block " << blocks;
        // Each block was asked for once: no request runs ahead of the blocks that came.
        EXPECT_EQ(s.opsSent().count(7), blocks + 1);
        s.SendCut(writingRecord(0, data.mid(at, kBlock)), c.cuts);
        ++blocks;
    }
    ASSERT_EQ(blocks, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.opsSent().contains(5); }, 5000));
    EXPECT_TRUE(s.bob.ended.isEmpty()) << s.bob.ended.value(0);
    // A last block that waited for the one before is asked for once more as it moves on to be
    // written, which the sender passes over; the all-received record comes last, once.
    EXPECT_LE(s.opsSent().count(7), blocks + 1);
    EXPECT_EQ(s.opsSent().count(5), 1);
    EXPECT_EQ(s.opsSent().last(), 5);
    EXPECT_EQ(s.bob.engine.TotalWritten, data.size());
    const auto read = [&](const QString& name) {
        QFile f(s.inFolder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    EXPECT_EQ(read(QStringLiteral("a.bin")), first);
    EXPECT_EQ(read(QStringLiteral("sub/b.bin")), second);
    EXPECT_EQ(read(QStringLiteral("c.bin")), third);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, WritingBlockEdges,
    ::testing::Values(WritingEdgeCase{"endsOnTheEdgeWhole", 50000, {}},
                      WritingEdgeCase{"endsOnTheEdgeHeaderCut2And2", 50000, {2, 2}},
                      WritingEdgeCase{"oneBytePastTheEdgeHeaderCut2And2", 50001, {2, 2}},
                      WritingEdgeCase{"oneByteBeforeTheEdgeHeaderCut2And2", 49999, {2, 2}},
                      WritingEdgeCase{"endsOnTheEdgeLengthByteAlone", 50000, {1, 3, 7}},
                      WritingEdgeCase{"oneBytePastTheEdgeBodyInManyPieces", 50001, {5, 1000, 1, 20000, 3}},
                      WritingEdgeCase{"headerAndBodyStartTogether", 50000, {4 + 10, 30000}}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that refuses a later file of a block ends the transfer as failed: the file written
// before it stays whole, the one that failed and those after it in the block are gone, and
// nothing says everything arrived.
TEST(TransferWriting, AWriteThatFailsInsideABlockEndsTheTransferAndLeavesNoCutFile)
{
    const QByteArray a = writingPattern(20000, 4), b = writingPattern(300000, 5), c = writingPattern(1000, 6);
    WritingScript s;
    s.Start(3, a.size() + b.size() + c.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), a.size()},
                                         {QStringLiteral("b.bin"), b.size()},
                                         {QStringLiteral("c.bin"), c.size()}})),
              {});
    ASSERT_TRUE(s.WaitForRequest(1));
    bool ended = false;
    {
        const FileSizeLimit limit(100000);
        s.SendCut(writingRecord(0, a + b + c), {});
        ended = QTest::qWaitFor([&] { return !s.bob.ended.isEmpty(); }, 5000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.bob.ended, QList<int>{9});
    EXPECT_FALSE(s.opsSent().contains(5));
    EXPECT_EQ(s.bob.finished, 0);
    QFile fa(s.inFolder() + QStringLiteral("a.bin"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), a);
    EXPECT_FALSE(QFile::exists(s.inFolder() + QStringLiteral("b.bin")));
    EXPECT_FALSE(QFile::exists(s.inFolder() + QStringLiteral("c.bin")));
}

// The receiver's window closes while blocks move on a direct link, once from inside the
// progress report of a block (before it is handed to disk) and once a moment later (while it
// may be on its way): both sides end, and no cut-off file stays behind.
class WritingCancelReceiver : public FakeSide {
public:
    using FakeSide::FakeSide;
    bool cancelInsideProgress = false;
    bool armed = true;
    void ProgressChanged(const TransferProgress& pr) override
    {
        FakeSide::ProgressChanged(pr);
        // After a few megabytes: the blocks are large by then.
        if (!armed || pr.Done < 3 * 1000 * 1000)
            return;
        armed = false;
        if (cancelInsideProgress)
            engine.CancelTransfer();
        else
            QTimer::singleShot(0, &engine, [this] { engine.CancelTransfer(); });
    }
};

class WritingCancel : public ::testing::TestWithParam<bool> {};

TEST_P(WritingCancel, ClosingTheReceiverWhileBlocksMoveLeavesNoCutFile)
{
    TestClock clock;
    FakePipe pipe;
    FakeSide ann(pipe, 0, QStringLiteral("ann"));
    WritingCancelReceiver bob(pipe, 1, QStringLiteral("bob"));
    bob.autoAccept = true;
    bob.cancelInsideProgress = GetParam();
    const QString src = ann.folder + QStringLiteral("out/big/");
    WriteFile(src + QStringLiteral("one.dat"), 40 * 1000 * 1000, 11);
    ann.StartSendingTo({src});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bob.engine.Idle && !ann.ended.isEmpty(); }, 30000));
    // The sender that heard of the end has let go of the file, the stretches of it on their way
    // included, before its window closes.
    EXPECT_EQ(DescriptorsOn(src), 0);
    // The sender's window counts down from 5 before it closes.
    clock.Advance(6000);
    ASSERT_TRUE(WaitBothIdle(ann, bob));
    EXPECT_FALSE(bob.armed);
    EXPECT_EQ(bob.finished, 0);
    EXPECT_EQ(ann.finished, 0);
    EXPECT_FALSE(QFile::exists(bob.folder + QStringLiteral("in/big/one.dat")));
    // The sender heard that the receiver stopped (code 8).
    EXPECT_EQ(ann.ended, QList<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Engine, WritingCancel, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "insideProgress" : "aMomentLater"); });

namespace {

// Bob receives from a scripted Eve over a real loopback connection: Eve connects to the port
// Bob announced and writes the data stream herself, in pieces that arrive as separate reads.
struct WritingDirect {
    FakePipe pipe;
    FakeSide eve{pipe, 0, QStringLiteral("eve")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    int socket = -1;
    QByteArray controlBytes;
    WritingDirect()
    {
        eve.scripted = true;
        bob.autoAccept = true;
        bob.closeOnFinish = false;
    }
    ~WritingDirect()
    {
        if (socket >= 0)
            ::close(socket);
    }
    void Start(qint32 count, qint64 total)
    {
        bob.Receive(offerFromEve(count, total));
        // Bob's announcement of the port he listens on.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const QByteArray& p : eve.received)
                if (!p.isEmpty() && p[0] == 1)
                    return true;
            return false;
        }));
        quint16 port = 0;
        for (const QByteArray& p : eve.received) {
            if (p.isEmpty() || p[0] != 1)
                continue;
            hvDataGet d;
            d.SetData(p);
            d.ReadByte();
            d.ReadStringW8();
            port = quint16(d.ReadWord());
        }
        ASSERT_NE(port, 0);
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::fcntl(socket, F_SETFL, O_NONBLOCK);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bob.engine.AcceptedSocket != INVALID_SOCKET; }));
    }
    // The ops of the control records Bob wrote so far.
    QList<int> ops()
    {
        char b[256];
        for (;;) {
            const ssize_t n = ::recv(socket, b, sizeof b, 0);
            if (n <= 0)
                break;
            controlBytes.append(b, int(n));
        }
        QList<int> out;
        for (int at = 0; at + 1 < controlBytes.size(); at += 1 + quint8(controlBytes[at]))
            out.append(quint8(controlBytes[at + 1]));
        return out;
    }
    bool WaitForRequest(int n) { return QTest::qWaitFor([&] { return ops().count(7) >= n; }, 5000); }
    // Writes the bytes in the given pieces, each given time to arrive as a read of its own. Stops
    // when Bob has closed the link (the test then checks how the transfer ended); fails when Bob
    // takes no bytes for 10 s.
    void SendCut(const QByteArray& bytes, const QList<int>& cuts)
    {
        int at = 0;
        QList<int> pieces = cuts;
        pieces.append(bytes.size());
        for (int length : pieces) {
            if (at >= bytes.size())
                return;
            const QByteArray piece = bytes.mid(at, length);
            QElapsedTimer stalled;
            stalled.start();
            for (qsizetype sent = 0; sent < piece.size();) {
                const ssize_t n = ::send(socket, piece.constData() + sent, size_t(piece.size() - sent), MSG_NOSIGNAL);
                if (n > 0) {
                    sent += n;
                    stalled.restart();
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return;
                if (stalled.elapsed() > 10000) {
                    ADD_FAILURE() << "Bob took no bytes for 10 s; " << piece.size() - sent << " bytes of a piece of "
                                  << piece.size() << " were left";
                    return;
                }
                QTest::qWait(1);
            }
            at += int(piece.size());
            QTest::qWait(5);
        }
    }
};

}  // namespace

// Over a direct link a block's bytes go from the socket into their files: files that end on a
// block's edge or one byte either side of it, a file that already exists (asked about, so the
// rest of that block waits in memory), and blocks cut across headers and bodies all arrive whole.
struct WritingDirectCase {
    const char* name;
    qint64 firstSize;
    QList<int> cuts;
    bool secondExists;
};

class WritingDirectEdges : public ::testing::TestWithParam<WritingDirectCase> {};

TEST_P(WritingDirectEdges, EveryFileArrivesWholeFromTheSocket)
{
    const WritingDirectCase& c = GetParam();
    constexpr int kBlock = 300000;
    const QByteArray first = writingPattern(c.firstSize, 21);
    const QByteArray second = writingPattern(kBlock + 1, 22);
    const QByteArray third = writingPattern(70001, 23);
    const QByteArray data = first + second + third;
    WritingDirect s;
    if (c.secondExists) {
        s.bob.autoReplace = false;
        s.bob.replaceAnswer = ReplaceAnswer::Yes;
        WriteFile(s.bob.folder + QStringLiteral("in/sub/b.bin"), 10, 5);
    }
    s.Start(4, data.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), first.size()},
                                         {QStringLiteral("sub\\"), 0},
                                         {QStringLiteral("sub\\b.bin"), second.size()},
                                         {QStringLiteral("c.bin"), third.size()}})),
              {});
    int blocks = 0;
    for (int at = 0; at < data.size(); at += kBlock) {
        ASSERT_TRUE(s.WaitForRequest(blocks + 1)) << "block " << blocks;
        EXPECT_EQ(s.ops().count(7), blocks + 1);
        s.SendCut(writingRecord(0, data.mid(at, kBlock)), c.cuts);
        ++blocks;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.ops().contains(5); }, 5000));
    EXPECT_TRUE(s.bob.ended.isEmpty()) << s.bob.ended.value(0);
    EXPECT_EQ(s.ops().count(5), 1);
    EXPECT_EQ(s.ops().last(), 5);
    EXPECT_EQ(s.bob.replaceQuestions, c.secondExists ? 1 : 0);
    EXPECT_EQ(s.bob.engine.TotalWritten, data.size());
    const auto read = [&](const QString& name) {
        QFile f(s.bob.folder + QStringLiteral("in/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    EXPECT_EQ(read(QStringLiteral("a.bin")), first);
    EXPECT_EQ(read(QStringLiteral("sub/b.bin")), second);
    EXPECT_EQ(read(QStringLiteral("c.bin")), third);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, WritingDirectEdges,
    ::testing::Values(WritingDirectCase{"endsOnTheEdge", 300000, {2, 2, 100000}, false},
                      WritingDirectCase{"oneBytePastTheEdge", 300001, {2, 2, 100000}, false},
                      WritingDirectCase{"oneByteBeforeTheEdge", 299999, {1, 3, 5, 250000}, false},
                      WritingDirectCase{"bodyInManyPieces", 120000, {4 + 1, 1, 60000, 3, 100000}, false},
                      WritingDirectCase{"aFileThatExistsIsAskedAbout", 120000, {4 + 1000, 100000}, true},
                      // The first file ends inside the second block, a folder follows it.
                      WritingDirectCase{"aFolderAfterAFileThatEndsInsideABlock", 450000, {2, 2, 100000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder between two files that cannot be made in the middle of a block (a plain file stands
// where it should be) ends the transfer as unwritable: the file before it, whole, stays; the file
// in its way is left as it was, and nothing says everything arrived.
TEST(TransferWriting, AFolderThatCannotBeMadeInsideABlockEndsTheTransfer)
{
    constexpr int kBlock = 300000;
    const QByteArray first = writingPattern(120000, 41);
    const QByteArray second = writingPattern(250000, 42);
    const QByteArray data = first + second;
    WritingDirect s;
    WriteFile(s.bob.folder + QStringLiteral("in/sub"), 10, 7);
    const QByteArray inTheWay = [&] {
        QFile f(s.bob.folder + QStringLiteral("in/sub"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    s.Start(3, data.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), first.size()},
                                         {QStringLiteral("sub\\"), 0},
                                         {QStringLiteral("sub\\b.bin"), second.size()}})),
              {});
    ASSERT_TRUE(s.WaitForRequest(1));
    // The first block goes through memory and opens a.bin; the second, a.bin's end and b.bin's
    // start, reaches the folder while it goes from the socket into the files.
    s.SendCut(writingRecord(0, data.left(1000)), {});
    ASSERT_TRUE(s.WaitForRequest(2));
    s.SendCut(writingRecord(0, data.mid(1000, kBlock)), {4 + 1000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.bob.ended.isEmpty(); }, 5000)) << "the transfer did not end";
    EXPECT_EQ(s.bob.ended, QList<int>{9});
    EXPECT_FALSE(s.ops().contains(5));
    QFile a(s.bob.folder + QStringLiteral("in/a.bin"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), first);
    QFile way(s.bob.folder + QStringLiteral("in/sub"));
    ASSERT_TRUE(way.open(QIODevice::ReadOnly));
    EXPECT_EQ(way.readAll(), inTheWay);
}

// A block longer than the files the list names, whose last entry is a folder: the folders at the
// end are made and the bytes past the last file are never taken for a file the list does not
// name (nothing is looked up past the list's end); the file the list names arrives whole.
TEST(TransferWriting, ABlockRunningPastAListThatEndsInAFolderNamesNoFileBeyondIt)
{
    const QByteArray first = writingPattern(120000, 43);
    WritingDirect s;
    s.Start(2, first.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), first.size()}, {QStringLiteral("end\\"), 0}})), {});
    ASSERT_TRUE(s.WaitForRequest(1));
    // The first block opens a.bin; the second goes from the socket into it and runs past it.
    s.SendCut(writingRecord(0, first.left(1000)), {});
    ASSERT_TRUE(s.WaitForRequest(2));
    s.SendCut(writingRecord(0, first.mid(1000) + writingPattern(20, 44)), {4 + 1000});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.bob.ended.isEmpty() || s.ops().contains(5); }, 5000))
        << "the transfer neither ended nor finished";
    QFile a(s.bob.folder + QStringLiteral("in/a.bin"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), first);
    EXPECT_TRUE(QFileInfo(s.bob.folder + QStringLiteral("in/end")).isDir());
    EXPECT_EQ(QDir(s.bob.folder + QStringLiteral("in")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{QStringLiteral("a.bin"), QStringLiteral("end")}));
    EXPECT_EQ(s.bob.engine.TotalWritten, first.size());
}

// A disk that refuses bytes arriving straight from the socket ends the transfer as failed: the
// cut file goes and nothing says everything arrived.
TEST(TransferWriting, AFullDiskWhileBytesGoStraightFromTheSocketEndsTheTransfer)
{
    const QByteArray data = writingPattern(400000, 31);
    WritingDirect s;
    s.Start(1, data.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("big.bin"), data.size()}})), {});
    ASSERT_TRUE(s.WaitForRequest(1));
    // The first piece is taken through memory and opens the file; the rest goes straight in.
    s.SendCut(writingRecord(0, data.left(100000)), {4, 50000});
    ASSERT_TRUE(s.WaitForRequest(2));
    bool ended = false;
    {
        const FileSizeLimit limit(150000);
        s.SendCut(writingRecord(0, data.mid(100000)), {4});
        ended = QTest::qWaitFor([&] { return !s.bob.ended.isEmpty(); }, 5000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.bob.ended, QList<int>{9});
    EXPECT_FALSE(s.ops().contains(5));
    EXPECT_FALSE(QFile::exists(s.bob.folder + QStringLiteral("in/big.bin")));
}

// A file that arrived whole stays, whatever ends the transfer after it: the sender's abort that
// crosses the all-received record, or one that comes while the next file is half written (only
// that one, cut off, goes).
TEST(TransferWriting, AFileThatArrivedWholeStaysWhateverEndsTheTransferAfterIt)
{
    struct Case {
        const char* name;
        qint64 firstSize, secondSize;
        qint64 sentOfSecond;   // bytes of the second file sent before the abort
        bool secondKept;
    };
    const Case cases[] = {
        {"abort after the last byte of one file", 70000, 0, 0, false},
        {"abort after the last byte of two files", 70000, 50000, 50000, true},
        {"abort in the middle of the second file", 70000, 50000, 20000, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WritingScript w;
        w.bob.closeOnFinish = false;
        const int files = k.secondSize > 0 ? 2 : 1;
        w.Start(files, k.firstSize + k.secondSize);
        QList<ListEntry> list{{QStringLiteral("one.dat"), k.firstSize}};
        if (files == 2)
            list.append({QStringLiteral("two.dat"), k.secondSize});
        w.bob.Receive(relayed(1, listBody(list)));
        ASSERT_TRUE(w.WaitForRequest(1));
        const QByteArray one = writingPattern(k.firstSize, 1), two = writingPattern(k.secondSize, 2);
        w.bob.Receive(relayed(0, one + two.left(int(k.sentOfSecond))));
        const bool all = k.sentOfSecond == k.secondSize;
        if (all) {
            ASSERT_TRUE(w.bob.engine.AllReceived);
        }
        // The sender's abort arrives before the receiver's window closed.
        w.bob.Receive(controlCode(8));
        ASSERT_EQ(w.bob.ended, QList<int>{1});
        QFile first(w.inFolder() + QStringLiteral("one.dat"));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << "a file that arrived whole was removed";
        EXPECT_EQ(first.readAll(), one);
        if (files == 2) {
            QFile second(w.inFolder() + QStringLiteral("two.dat"));
            EXPECT_EQ(second.exists(), k.secondKept);
            if (k.secondKept) {
                ASSERT_TRUE(second.open(QIODevice::ReadOnly));
                EXPECT_EQ(second.readAll(), two);
            }
        }
        // The window closes after its countdown: still nothing whole is removed.
        w.bob.engine.CancelTransfer();
        EXPECT_TRUE(QFile::exists(w.inFolder() + QStringLiteral("one.dat")));
        EXPECT_EQ(QFile::exists(w.inFolder() + QStringLiteral("two.dat")), k.secondKept);
    }
}

// A file that is there is replaced by a new file, which takes its name only once it is whole: the
// old file's other hard links (here a file outside the receive folder) keep their bytes, whether
// the replacement was asked about or not. A transfer that ends before the new file is whole leaves
// the old file as it was, and nothing beside it.
TEST(TransferWriting, AReplacedFileIsANewFileAndNeverWritesThroughTheOldOnesLinks)
{
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    const auto inodeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "replaced without asking");
        const QByteArray a = writingPattern(30000, 31), b = writingPattern(70000, 32);
        WritingScript s;
        s.bob.autoReplace = !asked;
        s.bob.replaceAnswer = ReplaceAnswer::Yes;
        // b.bin in the receive folder is another name of a file outside it.
        const QString outside = s.bob.folder + QStringLiteral("outside.bin");
        WriteFile(outside, 5000, 33);
        const QByteArray outsideBytes = bytesOf(outside);
        QDir().mkpath(s.inFolder());
        ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(s.inFolder() + QStringLiteral("b.bin")).constData()), 0);
        s.Start(2, a.size() + b.size());
        s.SendCut(writingRecord(1, listBody({{QStringLiteral("a.bin"), a.size()}, {QStringLiteral("b.bin"), b.size()}})), {});
        ASSERT_TRUE(s.WaitForRequest(1));
        s.SendCut(writingRecord(0, a + b.left(20000)), {});
        ASSERT_TRUE(s.WaitForRequest(2));
        // Part of the new b.bin is received: neither name of the old file shows any of it.
        EXPECT_EQ(bytesOf(outside), outsideBytes);
        EXPECT_EQ(bytesOf(s.inFolder() + QStringLiteral("b.bin")), outsideBytes);
        s.SendCut(writingRecord(0, b.mid(20000)), {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.opsSent().contains(5); }, 5000));
        EXPECT_TRUE(s.bob.ended.isEmpty()) << s.bob.ended.value(0);
        EXPECT_EQ(s.bob.replaceQuestions, asked ? 1 : 0);
        EXPECT_EQ(bytesOf(s.inFolder() + QStringLiteral("a.bin")), a);
        EXPECT_EQ(bytesOf(s.inFolder() + QStringLiteral("b.bin")), b);
        EXPECT_EQ(bytesOf(outside), outsideBytes) << "written through the old file's other link";
        EXPECT_NE(inodeOf(s.inFolder() + QStringLiteral("b.bin")), inodeOf(outside));
        EXPECT_EQ(QDir(s.inFolder()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.bin", "b.bin"}));
    }
}

TEST(TransferWriting, AReplacementThatEndsCutOffLeavesTheOldFileAsItWas)
{
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    const QByteArray b = writingPattern(70000, 41);
    WritingScript s;
    WriteFile(s.inFolder() + QStringLiteral("b.bin"), 5000, 42);
    const QByteArray old = bytesOf(s.inFolder() + QStringLiteral("b.bin"));
    s.Start(1, b.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("b.bin"), b.size()}})), {});
    ASSERT_TRUE(s.WaitForRequest(1));
    s.SendCut(writingRecord(0, b.left(30000)), {});
    ASSERT_TRUE(s.WaitForRequest(2));
    s.bob.engine.CancelTransfer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.bob.engine.Idle || !s.bob.ended.isEmpty(); }, 5000));
    EXPECT_EQ(bytesOf(s.inFolder() + QStringLiteral("b.bin")), old);
    EXPECT_EQ(QDir(s.inFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.bin"});
}

// A disk that refuses the replacement of the list's first file ends the transfer as unwritable:
// the replacement goes, and the file it was to replace stays as it was.
TEST(TransferWriting, AFailedWriteOfTheFirstFilesReplacementLeavesTheOldFile)
{
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    const QByteArray b = writingPattern(300000, 51);
    WritingScript s;
    WriteFile(s.inFolder() + QStringLiteral("b.bin"), 5000, 52);
    const QByteArray old = bytesOf(s.inFolder() + QStringLiteral("b.bin"));
    s.Start(1, b.size());
    s.SendCut(writingRecord(1, listBody({{QStringLiteral("b.bin"), b.size()}})), {});
    ASSERT_TRUE(s.WaitForRequest(1));
    bool ended = false;
    {
        const FileSizeLimit limit(100000);
        s.SendCut(writingRecord(0, b), {});
        ended = QTest::qWaitFor([&] { return !s.bob.ended.isEmpty(); }, 5000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.bob.ended, QList<int>{9});
    EXPECT_EQ(bytesOf(s.inFolder() + QStringLiteral("b.bin")), old);
    EXPECT_EQ(QDir(s.inFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.bin"});
}
