// The peer streams' parsers fed their input split at every byte and in random pieces: the data
// records a receiver reads and the control records a sender reads, over a direct link and as
// records relayed through the server. However the bytes are cut, the engine must do exactly what
// the whole records make it do.
#include "tests/transfer/EnginePair.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <random>

#include "tests/support/TestPeer.h"

using namespace transfertest;

namespace {

// How the bytes of a case are cut. Whole: each record in one piece, the baseline every cut is
// held to; every byte: each byte a piece (and a read) of its own; random: pieces of 1 to 32 bytes
// drawn from the seed.
struct Cut {
    const char* label;
    int seed;   // < 0 whole, 0 every byte
};
constexpr Cut kWhole{"whole", -1};
constexpr Cut kCuts[] = {{"everyByte", 0}, {"random1", 1}, {"random2", 2}, {"random3", 3}};

std::string describe(const char* label, const Cut& cut)
{
    std::string s = std::string(label) + ", cut " + cut.label;
    if (cut.seed > 0)
        s += " (seed " + std::to_string(cut.seed) + ")";
    return s;
}

QList<QByteArray> cutInto(const QByteArray& bytes, const Cut& cut, std::mt19937& rng)
{
    if (cut.seed < 0)
        return {bytes};
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = cut.seed == 0 ? 1 : qsizetype(1 + rng() % 32);
        pieces.append(bytes.mid(at, n));
        at += n;
    }
    return pieces;
}

QByteArray dataRecord(int type, const QByteArray& body)
{
    QByteArray record = U24ToBin(body.size() + 1);
    AppendByte(record, type);
    return record + body;
}

QByteArray controlRecord(int op, const QByteArray& payload = QByteArray())
{
    QByteArray record;
    AppendByte(record, 1 + payload.size());
    AppendByte(record, op);
    return record + payload;
}

QByteArray resumeRecord(int flag, qint32 index, qint64 total, qint64 offset)
{
    QByteArray p;
    AppendByte(p, flag);
    AppendInt(p, index);
    AppendInt64(p, total);
    AppendInt64(p, offset);
    return controlRecord(10, p);
}

QByteArray pattern(qint64 n, int seed)
{
    QByteArray b(int(n), Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 11;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return b;
}

// Bytes waiting unread in the socket behind a handle; 0 once it is closed.
int unread(SOCKET s)
{
    const int fd = hvSocketDescriptor(s);
    int n = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

// The test's own end of a loopback connection to an engine.
class RawLink {
public:
    RawLink() = default;
    ~RawLink()
    {
        if (fd >= 0)
            ::close(fd);
        if (listener >= 0)
            ::close(listener);
    }
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    bool Connect(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in a = loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        return ::fcntl(fd, F_SETFL, O_NONBLOCK) == 0;
    }
    // Listens on a free loopback port and returns it.
    quint16 Listen()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a = loopback(0);
        socklen_t size = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return 0;
        return ntohs(a.sin_port);
    }
    // Takes the engine's connection, running the event loop meanwhile.
    bool Accept()
    {
        testpeer::PumpUntil([&] {
            fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            return fd >= 0;
        });
        if (fd < 0)
            return false;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return true;
    }
    // Writes all bytes; false when the engine has closed the link, and a failure when it takes
    // none for 10 s.
    bool Send(const QByteArray& bytes)
    {
        QElapsedTimer stalled;
        stalled.start();
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                stalled.restart();
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (stalled.elapsed() > 10000) {
                ADD_FAILURE() << "the engine took no bytes for 10 s";
                return false;
            }
            Drain();
            testpeer::PumpFor(1);
        }
        return true;
    }
    // Takes what has arrived from the engine.
    void Drain()
    {
        char b[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, b, sizeof b, 0);
            if (n <= 0)
                return;
            received.append(b, int(n));
        }
    }
    QByteArray received;

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    int fd = -1;
    int listener = -1;
};

// Runs the event loop until the engine has read everything written to its socket; a failure
// when it leaves bytes unread for 5 s.
void waitUntilRead(const std::function<SOCKET()>& socket, const std::string& what)
{
    EXPECT_TRUE(testpeer::PumpUntil([&] { return unread(socket()) == 0; }, 5000))
        << what << ": the engine left " << unread(socket()) << " bytes unread";
}

// Control records as a receiver writes them, one after the other: ops only, in order.
QList<int> opsOf(const QByteArray& control)
{
    QList<int> ops;
    for (qsizetype at = 0; at + 1 < control.size(); at += 1 + quint8(control[at]))
        ops.append(quint8(control[at + 1]));
    return ops;
}

// Data records as a sender writes them: their types and the file bytes of the blocks.
struct SentRecords {
    QList<int> types;
    QByteArray payload;
};
SentRecords recordsOf(const QByteArray& stream)
{
    SentRecords out;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        const qsizetype n = BinToU24(stream.mid(at, 3));
        if (n < 1 || at + 3 + n > stream.size())
            break;
        const int type = quint8(stream[at + 3]);
        out.types.append(type);
        if (type == 0)
            out.payload += stream.mid(at + 4, n - 1);
        at += 3 + n;
    }
    EXPECT_EQ(at, stream.size()) << "the sender's stream ends inside a record";
    return out;
}

// ---- the data stream, read by a receiver ----

struct ReceivedFile {
    QString wireName;
    QByteArray content;   // a folder's is empty
};

// One receiving case: the list, the blocks the sender cuts the files' bytes into, and records
// without data (keep-alive 100, report-position 2) sent in front of a block.
struct DataCase {
    const char* label;
    QList<ReceivedFile> files;
    QList<int> blocks;
    QList<QPair<int, int>> extras;   // (block index, record type) sent just before that block
    QByteArray beforeList;           // sent in front of the list
};

QList<ReceivedFile> mixedFiles()
{
    return {{QStringLiteral("a.bin"), pattern(700, 1)},
            {QStringLiteral("sub\\"), QByteArray()},
            {QStringLiteral("sub\\b.bin"), pattern(900, 2)},
            {QStringLiteral("empty.txt"), QByteArray()},
            {QStringLiteral("c.bin"), pattern(300, 3)}};
}

QList<DataCase> dataCases()
{
    return {
        {"blocksAcrossFilesAndFolders", mixedFiles(), {500, 500, 500, 400}, {{1, 100}, {2, 2}}, QByteArray()},
        {"oneBlockForEverything", mixedFiles(), {1900}, {}, dataRecord(100, QByteArray())},
        {"blocksOnFileEdges", mixedFiles(), {700, 900, 300}, {{2, 100}, {2, 100}}, QByteArray()},
    };
}

QByteArray dataOf(const DataCase& c)
{
    QByteArray all;
    for (const ReceivedFile& f : c.files)
        all += f.content;
    return all;
}

QByteArray listOf(const DataCase& c)
{
    QList<ListEntry> entries;
    for (const ReceivedFile& f : c.files)
        entries.append({f.wireName, f.content.size()});
    return c.beforeList + dataRecord(1, listBody(entries));
}

// The bytes sent before block i (i = -1: the list).
QList<QByteArray> sendsOf(const DataCase& c)
{
    QList<QByteArray> sends{listOf(c)};
    const QByteArray all = dataOf(c);
    qsizetype at = 0;
    for (int i = 0; i < c.blocks.size(); ++i) {
        QByteArray bytes;
        for (const auto& extra : c.extras)
            if (extra.first == i)
                bytes += dataRecord(extra.second, QByteArray());
        bytes += dataRecord(0, all.mid(at, c.blocks[i]));
        at += c.blocks[i];
        sends.append(bytes);
    }
    return sends;
}

// What a receiver made of a stream: the files below the receive folder, the control records it
// answered with, how it ended and what it counted as written.
struct ReceiverOutcome {
    QMap<QString, QByteArray> files;
    QList<int> ops;
    QList<int> ended;
    qint64 written = 0;
};

void expectSame(const ReceiverOutcome& got, const ReceiverOutcome& whole, const std::string& what)
{
    EXPECT_EQ(got.files, whole.files) << what;
    EXPECT_EQ(got.ops, whole.ops) << what;
    EXPECT_EQ(got.ended, whole.ended) << what;
    EXPECT_EQ(got.written, whole.written) << what;
}

// The whole records' outcome is itself checked against the case: every file whole, one
// report-position answer (op 10) for each such record, everything-received (op 5) once, last.
void expectCaseDone(const DataCase& c, const ReceiverOutcome& whole, const std::string& what)
{
    QMap<QString, QByteArray> expected;
    for (const ReceivedFile& f : c.files) {
        QString name = f.wireName;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        expected[name] = name.endsWith(QLatin1Char('/'))
                             ? QByteArray("dir")
                             : QCryptographicHash::hash(f.content, QCryptographicHash::Md5).toHex();
    }
    EXPECT_EQ(whole.files, expected) << what;
    EXPECT_TRUE(whole.ended.isEmpty()) << what << ": ended with " << whole.ended.value(0);
    int reports = 0;
    for (const auto& extra : c.extras)
        reports += extra.second == 2 ? 1 : 0;
    EXPECT_EQ(whole.ops.count(10), reports) << what;
    EXPECT_GE(whole.ops.count(7), c.blocks.size()) << what;
    EXPECT_EQ(whole.ops.count(5), 1) << what;
    EXPECT_EQ(whole.ops.value(whole.ops.size() - 1), 5) << what;
    EXPECT_EQ(whole.written, dataOf(c).size()) << what;
}

// Bob receives over a direct link from a scripted Eve, who connects to the port Bob announced.
ReceiverOutcome receiveDirect(const DataCase& c, const Cut& cut)
{
    const std::string what = describe(c.label, cut);
    FakePipe pipe;
    FakeSide eve{pipe, 0, QStringLiteral("eve")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    eve.scripted = true;
    bob.autoAccept = true;
    bob.closeOnFinish = false;
    RawLink link;
    ReceiverOutcome out;
    const QByteArray all = dataOf(c);
    bob.Receive(offerFromEve(c.files.size(), all.size()));
    quint16 port = 0;
    EXPECT_TRUE(testpeer::PumpUntil([&] {
        for (const QByteArray& p : eve.received)
            if (!p.isEmpty() && p[0] == 1) {
                hvDataGet d;
                d.SetData(p);
                d.ReadByte();
                d.ReadStringW8();
                port = quint16(d.ReadWord());
            }
        return port != 0;
    })) << what << ": Bob announced no port";
    if (port == 0 || !link.Connect(port)) {
        ADD_FAILURE() << what << ": no link to Bob";
        return out;
    }
    EXPECT_TRUE(testpeer::PumpUntil([&] { return bob.engine.AcceptedSocket != INVALID_SOCKET; })) << what;
    const auto bobSocket = [&] { return bob.engine.AcceptedSocket; };
    std::mt19937 rng(quint32(cut.seed));
    const QList<QByteArray> sends = sendsOf(c);
    for (int i = 0; i < sends.size(); ++i) {
        // Each block goes once Bob has asked for it, as a sender keeps one record in flight.
        if (i > 0 && !testpeer::PumpUntil([&] {
                link.Drain();
                return opsOf(link.received).count(7) >= i || !bob.ended.isEmpty();
            })) {
            ADD_FAILURE() << what << ": Bob never asked for block " << i - 1;
            break;
        }
        for (const QByteArray& piece : cutInto(sends[i], cut, rng)) {
            if (!link.Send(piece))
                break;
            waitUntilRead(bobSocket, what);
        }
    }
    EXPECT_TRUE(testpeer::PumpUntil([&] {
        link.Drain();
        return opsOf(link.received).contains(5) || !bob.ended.isEmpty();
    })) << what << ": Bob never said everything arrived";
    link.Drain();
    out.files = Digests(bob.folder + QStringLiteral("in/"));
    out.ops = opsOf(link.received);
    out.ended = bob.ended;
    out.written = bob.engine.TotalWritten;
    return out;
}

// Bob receives the same records relayed by the server, each piece in a packet of its own.
ReceiverOutcome receiveRelayed(const DataCase& c, const Cut& cut)
{
    const std::string what = describe(c.label, cut);
    ScriptedRelaySender s;
    ReceiverOutcome out;
    s.Start(c.files.size(), dataOf(c).size());
    std::mt19937 rng(quint32(cut.seed));
    const QList<QByteArray> sends = sendsOf(c);
    for (int i = 0; i < sends.size(); ++i) {
        if (i > 0 && !testpeer::PumpUntil([&] { return s.opsSent().count(7) >= i || !s.bob.ended.isEmpty(); })) {
            ADD_FAILURE() << what << ": Bob never asked for block " << i - 1;
            break;
        }
        for (const QByteArray& piece : cutInto(sends[i], cut, rng)) {
            QByteArray rest;
            AppendStringA24(rest, piece);
            s.bob.Receive(code83(20, QStringLiteral("eve"), rest));
        }
    }
    EXPECT_TRUE(testpeer::PumpUntil([&] { return s.opsSent().contains(5) || !s.bob.ended.isEmpty(); }))
        << what << ": Bob never said everything arrived";
    out.files = Digests(s.inFolder());
    out.ops = s.opsSent();
    out.ended = s.bob.ended;
    out.written = s.bob.engine.TotalWritten;
    return out;
}

// ---- the control records, read by a sender ----

// Ann sends a.bin (40,000 bytes) and b.bin (30,000); the receiver's control records come in the
// order given. Each request sends the block prepared before it and prepares the next at the size
// it set; on a still clock the sizes follow the requests alone: 16,000 for the first two blocks,
// eight times as much from the third.
struct ControlCase {
    const char* label;
    QList<QByteArray> records;
    QList<int> types;   // the data records Ann sends, in order (1 list, 0 block)
    QByteArray payload;   // the file bytes her blocks carry, in order
};

QByteArray sentFileA() { return pattern(40000, 21); }
QByteArray sentFileB() { return pattern(30000, 22); }

QList<ControlCase> controlCases()
{
    const QByteArray a = sentFileA(), b = sentFileB();
    return {
        {"requestsThenEverythingReceived",
         {controlRecord(7), controlRecord(7), controlRecord(7), controlRecord(5)},
         {1, 0, 0, 0},
         a + b},
        {"resumeInsideTheSecondFile",
         {controlRecord(7), resumeRecord(1, 1, 40000 + 500, 500), controlRecord(7), controlRecord(5)},
         {1, 0, 0, 0},
         a.left(16000) + b.mid(500)},
        // Back into the file still being sent, while a stretch of it may be on its way: it is
        // read again from the offset asked for.
        {"resumeInsideTheFileBeingSent",
         {controlRecord(7), resumeRecord(1, 0, 700, 700), controlRecord(7), controlRecord(7), controlRecord(5)},
         {1, 0, 0, 0, 0},
         a.left(16000) + a.mid(700) + b},
        // At the very end of a file: nothing more of it, the next one from its start.
        {"resumeAtTheEndOfTheFirstFile",
         {controlRecord(7), resumeRecord(1, 0, 40000, 40000), controlRecord(7), controlRecord(5)},
         {1, 0, 0, 0},
         a.left(16000) + b},
        {"theWholeListAgain",
         {controlRecord(7), resumeRecord(0, 0, 0, 0), controlRecord(7), controlRecord(7), controlRecord(5)},
         {1, 0, 1, 0, 0},
         a.left(16000) + a + b},
        // An empty record, an op nobody knows and a resume record of the wrong length are
        // passed over.
        {"recordsThatArePassedOver",
         {QByteArray(1, '\0'), controlRecord(99, "xy"), controlRecord(10, QByteArray(20, '\0')), controlRecord(7),
          controlRecord(7), controlRecord(7), controlRecord(5)},
         {1, 0, 0, 0},
         a + b},
    };
}

struct SenderOutcome {
    QByteArray stream;   // every data-record byte Ann sent
    int finished = 0;
    QList<int> ended;
};

void expectSame(const SenderOutcome& got, const SenderOutcome& whole, const std::string& what)
{
    EXPECT_EQ(got.stream.size(), whole.stream.size()) << what;
    EXPECT_TRUE(got.stream == whole.stream) << what << ": the sender's records differ";
    EXPECT_EQ(got.finished, whole.finished) << what;
    EXPECT_EQ(got.ended, whole.ended) << what;
}

void expectCaseDone(const ControlCase& c, const SenderOutcome& whole, const std::string& what)
{
    const SentRecords records = recordsOf(whole.stream);
    EXPECT_EQ(records.types, c.types) << what;
    EXPECT_TRUE(records.payload == c.payload) << what << ": the blocks carry " << records.payload.size()
                                              << " bytes, " << c.payload.size() << " expected";
    EXPECT_EQ(whole.finished, 1) << what;
    EXPECT_TRUE(whole.ended.isEmpty()) << what << ": ended with " << whole.ended.value(0);
}

// The control records as one stream, cut as asked (whole: each record a piece of its own).
QList<QByteArray> controlPieces(const ControlCase& c, const Cut& cut)
{
    std::mt19937 rng(quint32(cut.seed));
    if (cut.seed < 0)
        return c.records;
    return cutInto(c.records.join(), cut, rng);
}

// Ann sends over a direct link: she connects to the port the scripted Bob announced.
SenderOutcome sendDirect(const ControlCase& c, const Cut& cut)
{
    const std::string what = describe(c.label, cut);
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    bob.scripted = true;
    ann.closeOnFinish = false;
    SenderOutcome out;
    const QString src = ann.folder + QStringLiteral("out/");
    QDir().mkpath(src);
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("a.bin"), sentFileA()}, std::pair{QStringLiteral("b.bin"), sentFileB()}}) {
        QFile f(src + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << what;
    }
    ann.StartSendingTo({src + QStringLiteral("a.bin"), src + QStringLiteral("b.bin")});
    RawLink link;
    const quint16 port = link.Listen();
    QByteArray announce;
    AppendWord(announce, port);
    AppendStringA8(announce, QByteArray("\x7F\x00\x00\x01", 4));
    AppendStringA8(announce, QByteArray());
    ann.Receive(code83(1, QStringLiteral("bob"), announce));
    if (!link.Accept()) {
        ADD_FAILURE() << what << ": Ann never connected";
        return out;
    }
    // Her list comes first, unasked.
    EXPECT_TRUE(testpeer::PumpUntil([&] {
        link.Drain();
        return recordsOf(link.received).types.size() == 1;
    })) << what << ": no list from Ann";
    const auto annSocket = [&] { return ann.engine.ConnectingSocket; };
    for (const QByteArray& piece : controlPieces(c, cut)) {
        if (!link.Send(piece))
            break;
        waitUntilRead(annSocket, what);
        link.Drain();
    }
    EXPECT_TRUE(testpeer::PumpUntil([&] { return ann.finished > 0 || !ann.ended.isEmpty(); }))
        << what << ": Ann never finished";
    link.Drain();
    out.stream = link.received;
    out.finished = ann.finished;
    out.ended = ann.ended;
    return out;
}

// Ann sends through the server's relay, each piece of the control records in a packet of its own.
SenderOutcome sendRelayed(const ControlCase& c, const Cut& cut)
{
    const std::string what = describe(c.label, cut);
    TestClock clock(TestClock::Still);
    FakePipe pipe;
    pipe.relayPolicy = 2;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    bob.scripted = true;
    ann.closeOnFinish = false;
    SenderOutcome out;
    const QString src = ann.folder + QStringLiteral("out/");
    QDir().mkpath(src);
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("a.bin"), sentFileA()}, std::pair{QStringLiteral("b.bin"), sentFileB()}}) {
        QFile f(src + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << what;
    }
    ann.StartSendingTo({src + QStringLiteral("a.bin"), src + QStringLiteral("b.bin")});
    QByteArray announce;
    AppendWord(announce, 0);
    AppendStringA8(announce, QByteArray(4, 0));
    AppendStringA8(announce, QByteArray());
    ann.Receive(code83(1, QStringLiteral("bob"), announce));
    EXPECT_TRUE(ann.engine.RelayMode) << what;
    const auto relayed = [&] { return RelayedStream(bob.received); };
    EXPECT_TRUE(testpeer::PumpUntil([&] { return recordsOf(relayed()).types.size() == 1; })) << what << ": no list from Ann";
    for (const QByteArray& piece : controlPieces(c, cut)) {
        QByteArray rest;
        AppendStringA24(rest, piece);
        ann.Receive(code83(20, QStringLiteral("bob"), rest));
    }
    EXPECT_TRUE(testpeer::PumpUntil([&] { return ann.finished > 0 || !ann.ended.isEmpty(); }))
        << what << ": Ann never finished";
    // The relay hands packets on one event-loop turn later.
    testpeer::PumpFor(20);
    out.stream = relayed();
    out.finished = ann.finished;
    out.ended = ann.ended;
    return out;
}

}  // namespace

TEST(TransferStreamCuts, TheDataStreamOverADirectLinkGivesTheSameWhereverItIsCut)
{
    for (const DataCase& c : dataCases()) {
        const ReceiverOutcome whole = receiveDirect(c, kWhole);
        expectCaseDone(c, whole, describe(c.label, kWhole));
        for (const Cut& cut : kCuts)
            expectSame(receiveDirect(c, cut), whole, describe(c.label, cut));
    }
}

TEST(TransferStreamCuts, TheControlRecordsOverADirectLinkGiveTheSameWhereverTheyAreCut)
{
    for (const ControlCase& c : controlCases()) {
        const SenderOutcome whole = sendDirect(c, kWhole);
        expectCaseDone(c, whole, describe(c.label, kWhole));
        for (const Cut& cut : kCuts)
            expectSame(sendDirect(c, cut), whole, describe(c.label, cut));
    }
}

// Relayed records reach the same parsers in packets of the server's; a record may come in
// several of them.
TEST(TransferStreamCuts, RelayedRecordsGiveTheSameWhereverThePacketsCutThem)
{
    for (const DataCase& c : dataCases()) {
        const ReceiverOutcome whole = receiveRelayed(c, kWhole);
        expectCaseDone(c, whole, describe(c.label, kWhole));
        for (const Cut& cut : kCuts)
            expectSame(receiveRelayed(c, cut), whole, describe(c.label, cut));
    }
    for (const ControlCase& c : controlCases()) {
        const SenderOutcome whole = sendRelayed(c, kWhole);
        expectCaseDone(c, whole, describe(c.label, kWhole));
        for (const Cut& cut : kCuts)
            expectSame(sendRelayed(c, cut), whole, describe(c.label, cut));
    }
}
