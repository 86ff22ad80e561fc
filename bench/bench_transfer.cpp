// Peer-to-peer file transfer: a direct loopback transfer of a tree of mixed file sizes between
// two transfer engines, beside the raw loopback socket throughput measured in the same run, the
// memory the transfer takes above idle, and the relay path's own throughput; and, for scale, the
// same files moved by a bare program with no protocol at all.
//
// The CI run moves a small tree. The full figures come from an optimised build:
//     HALVENOR_BENCH_TRANSFER_MB=2048 build-release/bench/bench_transfer
// (the tree is written once into a temporary folder; it needs that much free disk space).
// Counters: "MB/s" the throughput, "of_raw" the direct transfer's share of the raw socket
// throughput, "mem_above_idle_MB" the peak resident memory during the transfer above the
// resident memory before it.
#include "tests/transfer/EnginePair.h"
#include "tests/support/E2eMediaRun.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestServer.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "BenchMain.h"

using namespace transfertest;

namespace {

qint64 TreeBytes()
{
    const qint64 mb = qEnvironmentVariableIntValue("HALVENOR_BENCH_TRANSFER_MB");
    return (mb > 0 ? mb : 24) * 1000 * 1000 / kBenchScale;
}

// A tree of mixed sizes that adds up to about the wanted total: many small files, some of a
// few megabytes, and large ones.
struct Tree {
    QTemporaryDir dir;
    QString root;
    qint64 total = 0;
    Tree()
    {
        root = dir.path() + QStringLiteral("/tree/");
        const qint64 want = TreeBytes();
        int n = 0;
        auto add = [&](const QString& rel, qint64 size) {
            WriteFile(root + rel, size, n++);
            total += size;
        };
        for (int i = 0; i < 200 && total < want / 10; ++i)
            add(QStringLiteral("small/s%1.txt").arg(i), 1000 + 3001 * i);
        for (int i = 0; total < want / 2; ++i)
            add(QStringLiteral("medium/m%1.bin").arg(i), 3 * 1000 * 1000 + 7 * i);
        for (int i = 0; total < want; ++i)
            add(QStringLiteral("large/l%1.dat").arg(i), qMin<qint64>(want - total + 1, 400 * 1000 * 1000));
    }
};

Tree& SharedTree()
{
    static Tree tree;
    return tree;
}

qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Touches and frees memory of the given size. A virtual machine may hand memory the system freed
// back to its host, and the first write to each such page then costs a fault in the host: the
// transfer writes a fresh copy of the tree into the page cache, the raw measure reuses one buffer.
// Touching that much memory before each measure keeps the host's faults out of both figures.
void TouchMemory(qint64 bytes)
{
    const qint64 page = 4096;
    std::vector<char*> chunks;
    for (qint64 done = 0; done < bytes; done += 64 << 20) {
        char* p = static_cast<char*>(::malloc(64 << 20));
        if (!p)
            break;
        for (qint64 i = 0; i < (64 << 20); i += page)
            p[i] = 1;
        chunks.push_back(p);
    }
    for (char* p : chunks)
        ::free(p);
}

void ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A socket listening on a free loopback port, whose address goes into a.
int LoopbackListener(sockaddr_in& a)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    return listener;
}

// Sends all of a buffer on a blocking socket; false when the connection failed.
bool SendAll(int s, const char* data, qint64 length)
{
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::send(s, data + done, size_t(length - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Receives exactly length bytes on a blocking socket; false when the connection ended first.
bool ReceiveAll(int s, char* data, qint64 length)
{
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::recv(s, data + done, size_t(length - done), 0);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Raw loopback TCP: a thread writes the same number of bytes in 1 MB pieces, this one reads.
double RawLoopbackBytesPerSecond(qint64 bytes)
{
    sockaddr_in a{};
    const int listener = LoopbackListener(a);
    QElapsedTimer timer;
    timer.start();
    std::thread writer([a, bytes] {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        const QByteArray chunk(1 << 20, 'r');
        for (qint64 left = bytes; left > 0; left -= chunk.size())
            if (!SendAll(s, chunk.constData(), qMin<qint64>(left, chunk.size())))
                break;
        ::close(s);
    });
    int c = ::accept(listener, nullptr, nullptr);
    QByteArray buffer(1 << 20, 0);
    qint64 got = 0;
    while (got < bytes) {
        const ssize_t n = ::recv(c, buffer.data(), size_t(buffer.size()), 0);
        if (n <= 0)
            break;
        got += n;
    }
    writer.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(c);
    ::close(listener);
    return seconds > 0 ? double(got) / seconds : 0;
}

double& RawFigure()
{
    static double raw = 0;
    return raw;
}

// The figures every measure of the tree gives: its throughput, and its share of the raw one.
void ReportRate(benchmark::State& state, qint64 bytes, double rate)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] = rate / 1e6;
    if (RawFigure() > 0)
        state.counters["of_raw"] = rate / RawFigure();
}

void BM_RawLoopbackSocket(benchmark::State& state)
{
    const qint64 bytes = SharedTree().total;
    double rate = 0;
    for (auto _ : state) {
        TouchMemory(bytes + bytes / 4);
        rate = RawLoopbackBytesPerSecond(bytes);
    }
    RawFigure() = rate;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] = rate / 1e6;
}
BENCHMARK(BM_RawLoopbackSocket)->Unit(benchmark::kMillisecond)->Iterations(1);

// The least any program moving these files over one loopback connection does: the sender hands
// the files to the socket by sendfile, the receiver splices the bytes from the socket into fresh
// files; no event loop. What the machine itself charges for reading the source files and writing
// new copies of them, which the raw measure never does.
// With blockBytes 0 the files go as one stream. Otherwise they go in the peer stream's rhythm: a
// record header before each block of that many bytes, and the next block only in answer to the
// receiver's two-byte request, which it sends as soon as a block's last bytes are off the socket
// (before they are written), as the transfer does; both sockets send at once (no Nagle delay).
// That is the least a program keeping the protocol's one record in flight does.
double BareFileLoopbackBytesPerSecond(const Tree& tree, const QString& destination, qint64 blockBytes)
{
    QList<QFileInfo> files;
    QDirIterator it(tree.root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next());
    QDir().mkpath(destination);
    sockaddr_in a{};
    const int listener = LoopbackListener(a);
    const int one = 1;
    QElapsedTimer timer;
    timer.start();
    std::thread sender([a, &files, &tree, blockBytes, one] {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (blockBytes > 0)
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Without blocks the whole tree is one block.
        const qint64 block = blockBytes > 0 ? blockBytes : tree.total;
        int fd = -1;
        off_t at = 0;
        qsizetype next = 0;
        // Hands the next size bytes of the files to the socket.
        auto sendFiles = [&](qint64 size) {
            while (size > 0) {
                if (fd < 0) {
                    fd = ::open(QFile::encodeName(files[next].filePath()).constData(), O_RDONLY | O_CLOEXEC);
                    at = 0;
                }
                const ssize_t n = ::sendfile(s, fd, &at, size_t(qMin<qint64>(size, files[next].size() - at)));
                if (n <= 0)
                    return false;
                size -= n;
                if (at == files[next].size()) {
                    ::close(fd);
                    fd = -1;
                    ++next;
                }
            }
            return true;
        };
        char request[2];
        for (qint64 sent = 0; sent < tree.total;) {
            const qint64 size = qMin(block, tree.total - sent);
            if (blockBytes > 0 && ((sent > 0 && !ReceiveAll(s, request, 2)) || !SendAll(s, (U24ToBin(size + 1) + '\0').constData(), 4)))
                break;
            if (!sendFiles(size))
                break;
            sent += size;
        }
        if (fd >= 0)
            ::close(fd);
        ::close(s);
    });
    int c = ::accept(listener, nullptr, nullptr);
    if (blockBytes > 0)
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int pipe[2];
    ::pipe2(pipe, O_CLOEXEC);
    ::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20);
    qint64 got = 0;
    qint64 blockLeft = blockBytes > 0 ? 0 : tree.total;
    bool failed = false;
    for (int i = 0; i < files.size() && !failed; ++i) {
        const int fd = ::open(QFile::encodeName(destination + QStringLiteral("/%1").arg(i)).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        loff_t at = 0;
        for (qint64 left = files[i].size(); left > 0 && !failed;) {
            if (blockLeft == 0) {
                char head[4];
                if (!ReceiveAll(c, head, 4)) {
                    failed = true;
                    break;
                }
                blockLeft = qint64(quint8(head[0])) + (quint8(head[1]) << 8) + (quint8(head[2]) << 16) - 1;
            }
            const ssize_t n = ::splice(c, nullptr, pipe[1], nullptr, size_t(qMin<qint64>(qMin(left, blockLeft), 1 << 20)),
                                       SPLICE_F_MOVE);
            if (n <= 0) {
                failed = true;
                break;
            }
            blockLeft -= n;
            left -= n;
            got += n;
            static const char request[2] = {1, 7};
            if (blockBytes > 0 && blockLeft == 0 && got < tree.total && !SendAll(c, request, 2))
                failed = true;
            for (ssize_t k = n; k > 0;) {
                const ssize_t w = ::splice(pipe[0], nullptr, fd, &at, size_t(k), SPLICE_F_MOVE);
                if (w <= 0) {
                    failed = true;
                    break;
                }
                k -= w;
            }
        }
        ::close(fd);
    }
    sender.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::close(c);
    ::close(listener);
    QDir(destination).removeRecursively();
    return seconds > 0 && got == tree.total ? double(got) / seconds : 0;
}

void RunBare(benchmark::State& state, qint64 blockBytes)
{
    Tree& tree = SharedTree();
    double rate = 0;
    for (auto _ : state) {
        TouchMemory(tree.total + tree.total / 4);
        rate = BareFileLoopbackBytesPerSecond(tree, tree.dir.path() + QStringLiteral("/bare"), blockBytes);
    }
    if (rate == 0) {
        state.SkipWithError("the files did not all arrive");
        return;
    }
    ReportRate(state, tree.total, rate);
}

void BM_BareFileLoopback(benchmark::State& state) { RunBare(state, 0); }
BENCHMARK(BM_BareFileLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);

// The largest block the transfer sends on a fast link.
void BM_BareBlockLoopback(benchmark::State& state) { RunBare(state, 8000000); }
BENCHMARK(BM_BareBlockLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);

// The receiving side on a thread of its own with its own event loop, as the other client would be
// a process of its own: the two sides work at once, as the raw measure's writer and reader do.
class ReceiverThread {
public:
    ReceiverThread(FakePipe& pipe)
    {
        thread.start();
        home.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &home,
            [&] {
                side = new FakeSide(pipe, 1, QStringLiteral("bob"));
                side->autoAccept = true;
                side->keepSent = false;
            },
            Qt::BlockingQueuedConnection);
    }
    ~ReceiverThread()
    {
        QMetaObject::invokeMethod(&home, [this] { delete side; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Runs f on the receiver's thread and returns what it gives.
    template <typename F>
    auto Ask(F f)
    {
        decltype(f()) result{};
        QMetaObject::invokeMethod(&home, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
    FakeSide* side = nullptr;

private:
    QThread thread;
    QObject home;
};

// Runs the event loop of this thread until the condition holds or the time is up; a short timer
// wakes it for conditions that another thread changes.
bool RunUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One whole transfer of the tree, from the offer until every byte is written at the receiver and
// its all-received record reached the sender. The windows' closing afterwards (the receiver's
// half second before it reports the end) is not part of moving the files and is waited for
// outside the measure.
void RunTransfer(benchmark::State& state, int relayPolicy)
{
    Tree& tree = SharedTree();
    double rate = 0;
    qint64 above = 0;
    for (auto _ : state) {
        TouchMemory(tree.total + tree.total / 4);
        FakePipe pipe;
        pipe.relayPolicy = relayPolicy;
        FakeSide ann(pipe, 0, QStringLiteral("ann"));
        ann.keepSent = false;
        ReceiverThread bob(pipe);
        ResetPeakMemory();
        const qint64 idle = StatusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        ann.StartSendingTo({tree.root});
        const bool moved = RunUntil([&] { return ann.finished == 1 || ann.engine.Idle; }, 3600 * 1000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        above = StatusKb("VmHWM:") - idle;
        const bool closed = RunUntil([&] { return bob.Ask([&] { return bob.side->engine.Idle; }); }, 60000);
        if (!moved || ann.finished != 1 || !closed || bob.Ask([&] { return bob.side->finished; }) != 1) {
            state.SkipWithError("the transfer did not complete");
            return;
        }
        rate = double(tree.total) / seconds;
    }
    ReportRate(state, tree.total, rate);
    state.counters["mem_above_idle_MB"] = double(above) / 1024.0;
}

void BM_DirectTransfer(benchmark::State& state) { RunTransfer(state, 1); }
BENCHMARK(BM_DirectTransfer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RelayedTransfer(benchmark::State& state) { RunTransfer(state, 2); }
BENCHMARK(BM_RelayedTransfer)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Two client processes, beside the tools a user would compare them with ----
//
// The transfer as a user meets it: two real client processes (the scripted client of the
// end-to-end tests, halvenor-e2e-media) logged in to the test server, one sending a mixed tree of
// many small and some large files from the user menu, the other accepting it, directly and
// through the server's relay. Beside them, in the same run and on the same tree: the same bytes as
// one raw loopback stream through socat with 1 MB buffers from one file into one file, and the
// tree through `tar | nc` into `nc | tar`. Each iteration runs every series once, in turn, so that all meet the
// same machine; the figures are the medians. A series whose tools are not installed is left out
// with a message.
// The relayed transfer moves a smaller tree of the same kind (see RelayedMixedTree).
// Counters: direct_MB/s, relayed_MB/s, socat_MB/s, tar_nc_MB/s, direct_of_socat,
// direct_of_tar_nc, and sender_/receiver_mem_above_idle_MB (the direct transfer's highest resident
// size above the client's resident size before it).

// A tree as a user sends one: thousands of small files and some large ones. About the wanted
// total: 15 % in small files (1 to 60 kB, up to 10,000 of them), 25 % in 3 MB files, the rest in
// files of up to 100 MB.
struct MixedTree {
    QTemporaryDir dir;
    QString root;
    qint64 total = 0;
    int files = 0;
    explicit MixedTree(qint64 want)
    {
        root = dir.path() + QStringLiteral("/tree/");
        auto add = [&](const QString& rel, qint64 size) {
            WriteFile(root + rel, size, files++);
            total += size;
        };
        for (int i = 0; i < 10000 && total < want * 15 / 100; ++i)
            add(QStringLiteral("small/%1/s%2.txt").arg(i / 500).arg(i), 1000 + (i * 7919) % 60000);
        for (int i = 0; total < want * 40 / 100; ++i)
            add(QStringLiteral("medium/m%1.bin").arg(i), 3 * 1000 * 1000 + 7 * i);
        for (int i = 0; total < want; ++i)
            add(QStringLiteral("large/l%1.dat").arg(i), qMin<qint64>(want - total + 1, 100 * 1000 * 1000));
    }
    QStringList Files() const
    {
        QStringList out;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

MixedTree& SharedMixedTree()
{
    static MixedTree tree(TreeBytes());
    return tree;
}

// The relay runs through the test server's own event loop in this process, far slower than any
// direct path: it moves a tree of at most 64 MB, enough for its rate.
MixedTree& RelayedMixedTree()
{
    static MixedTree tree(qMin<qint64>(TreeBytes(), 64 * 1000 * 1000 / kBenchScale));
    return tree;
}

qint64 BytesUnder(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Whether something listens on the loopback port (the tools' receivers are waited for this way:
// a probe connection would be taken for the stream).
bool Listening(quint16 port)
{
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local) && fields[3] == "0A")
            return true;
    }
    return false;
}

// One run of a receiving and a sending shell pipeline; the seconds from the sender's start to the
// receiver's end, or a negative number when it failed.
double RunPipelines(const QString& receiver, const QString& sender, quint16 port)
{
    QProcess in, out;
    in.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), receiver});
    if (!in.waitForStarted(10000) || !RunUntil([&] { return Listening(port); }, 10000)) {
        in.kill();
        in.waitForFinished(5000);
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    out.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), sender});
    const bool ended = out.waitForFinished(3600 * 1000) && in.waitForFinished(3600 * 1000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ended || in.exitCode() != 0 || out.exitCode() != 0) {
        in.kill();
        out.kill();
        return -1;
    }
    return seconds;
}

QString Quoted(const QString& path) { return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\''); }

quint16 FreeLoopbackPort()
{
    sockaddr_in a{};
    const int s = LoopbackListener(a);
    ::close(s);
    return ntohs(a.sin_port);
}

// The tree's bytes as one stream through socat, from one file into one file: the seconds, or
// negative. The file holding the tree's bytes in a row is made once, before the first measure, so
// that the stream carries nothing but the bytes (reading 10,000 files through a pipe into socat
// would measure the pipe and the reads, not the stream).
double SocatSeconds(const MixedTree& tree, const QString& scratch)
{
    const quint16 port = FreeLoopbackPort();
    const QString source = scratch + QStringLiteral("/bytes");
    if (QFileInfo(source).size() != tree.total) {
        QFile out(source);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        for (const QString& path : tree.Files()) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly) || out.write(in.readAll()) != in.size())
                return -1;
        }
        out.close();
        if (QFileInfo(source).size() != tree.total)
            return -1;
    }
    const QString target = scratch + QStringLiteral("/stream");
    const double seconds = RunPipelines(
        QStringLiteral("socat -u -b 1048576 TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr CREATE:%2").arg(port).arg(Quoted(target)),
        QStringLiteral("socat -u -b 1048576 OPEN:%1,rdonly TCP:127.0.0.1:%2").arg(Quoted(source)).arg(port),
        port);
    const bool whole = QFileInfo(target).size() == tree.total;
    QFile::remove(target);
    return whole ? seconds : -1;
}

// The tree through tar | nc into nc | tar: the seconds, or negative.
double TarNcSeconds(const MixedTree& tree, const QString& scratch)
{
    const quint16 port = FreeLoopbackPort();
    const QString target = scratch + QStringLiteral("/untarred");
    QDir().mkpath(target);
    const double seconds = RunPipelines(
        QStringLiteral("nc -l 127.0.0.1 %1 | tar -C %2 -xf -").arg(port).arg(Quoted(target)),
        QStringLiteral("tar -C %1 -cf - . | nc -N 127.0.0.1 %2").arg(Quoted(tree.root)).arg(port), port);
    const bool whole = BytesUnder(target) == tree.total;
    QDir(target).removeRecursively();
    return whole ? seconds : -1;
}

struct ClientsRun {
    double seconds = -1;
    double senderAboveMb = 0, receiverAboveMb = 0;
};

// "transfer: <ms> ms, idle <kB> kB, peak <kB> kB" of one client.
bool ParseCost(const e2emedia::ClientRun& run, double& ms, double& aboveMb)
{
    const QStringList parts = e2emedia::LineAfter(run, QStringLiteral("transfer: ")).split(QLatin1Char(' '));
    if (parts.size() < 8)
        return false;
    ms = parts[0].toDouble();
    aboveMb = (parts[6].toDouble() - parts[3].toDouble()) / 1024.0;
    return ms > 0;
}

// The tree between two client processes through the test server; relayed when no direct
// connection can be made (every listening announcement names a refusing port).
ClientsRun TwoClientsRun(const MixedTree& tree, bool relayed)
{
    ClientsRun r;
    QTemporaryDir dir;
    TestServer server;
    if (!server.Listen())
        return r;
    RefusingPort refusing;
    if (relayed) {
        const quint16 port = refusing.port;
        server.Register(204, 1, [port](TestServer& s, ServerSession& session, hvDataGet& data) {
            const QString peer = data.ReadStringW8();
            data.ReadWord();
            QByteArray out;
            AppendByte(out, 1);
            AppendStringW8(out, session.Login);
            AppendWord(out, port);
            AppendStringA8(out, data.ReadStringA8());
            AppendStringA8(out, QByteArray());
            s.SendTo(peer, 83, out);
        });
    }
    e2emedia::ClientRun ann, ben;
    if (!e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
        || !e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")))
        return r;
    // The tree's own folder is sent, so that it arrives as one folder in the receiver's.
    QString folder = tree.root;
    folder.chop(1);
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("receive")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("send"), folder});
    const bool ended = e2emedia::WaitEnded({&ann, &ben}, 3600 * 1000);
    double sentMs = 0, receivedMs = 0;
    if (!ended || !e2emedia::EndedClean(ann) || !e2emedia::EndedClean(ben) || !ParseCost(ann, sentMs, r.senderAboveMb)
        || !ParseCost(ben, receivedMs, r.receiverAboveMb)) {
        std::fprintf(stderr, "%s\n", e2emedia::BothOutputs(ann, ben).c_str());
        return r;
    }
    const QString received = e2emedia::LineAfter(ben, QStringLiteral("received into ")).section(QStringLiteral(": "), 0, 0);
    if (BytesUnder(received + QStringLiteral("tree")) != tree.total)
        return r;
    r.seconds = receivedMs / 1000;
    return r;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Installed(const char* tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

void BM_TwoClientsBesideSocatAndTarNc(benchmark::State& state)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor-e2e-media"))) {
        state.SkipWithError("the scripted client (halvenor-e2e-media) is not built");
        return;
    }
    MixedTree& tree = SharedMixedTree();
    const bool socat = Installed("socat");
    const bool tarNc = Installed("nc") && Installed("tar");
    if (!socat)
        std::fprintf(stderr, "socat is not installed: the raw stream is left out\n");
    if (!tarNc)
        std::fprintf(stderr, "nc or tar is not installed: tar | nc is left out\n");
    QTemporaryDir scratch;
    std::vector<double> direct, relayed, socatS, tarS, senderMb, receiverMb;
    for (auto _ : state) {
        if (socat) {
            TouchMemory(tree.total);
            socatS.push_back(SocatSeconds(tree, scratch.path()));
        }
        if (tarNc) {
            TouchMemory(tree.total);
            tarS.push_back(TarNcSeconds(tree, scratch.path()));
        }
        TouchMemory(tree.total);
        const ClientsRun d = TwoClientsRun(tree, false);
        MixedTree& relayTree = RelayedMixedTree();
        TouchMemory(relayTree.total);
        const ClientsRun r = TwoClientsRun(relayTree, true);
        if (d.seconds <= 0 || r.seconds <= 0 || (socat && socatS.back() <= 0) || (tarNc && tarS.back() <= 0)) {
            state.SkipWithError("a transfer did not complete");
            return;
        }
        state.SetIterationTime(d.seconds);
        direct.push_back(d.seconds);
        relayed.push_back(r.seconds * double(tree.total) / double(relayTree.total));
        senderMb.push_back(d.senderAboveMb);
        receiverMb.push_back(d.receiverAboveMb);
    }
    const double mb = double(tree.total) / 1e6;
    state.SetBytesProcessed(state.iterations() * tree.total);
    state.counters["files"] = tree.files;
    state.counters["direct_MB/s"] = mb / Median(direct);
    state.counters["relayed_MB/s"] = mb / Median(relayed);
    state.counters["sender_mem_above_idle_MB"] = Median(senderMb);
    state.counters["receiver_mem_above_idle_MB"] = Median(receiverMb);
    if (socat) {
        state.counters["socat_MB/s"] = mb / Median(socatS);
        state.counters["direct_of_socat"] = Median(socatS) / Median(direct);
    }
    if (tarNc) {
        state.counters["tar_nc_MB/s"] = mb / Median(tarS);
        state.counters["direct_of_tar_nc"] = Median(tarS) / Median(direct);
    }
}
BENCHMARK(BM_TwoClientsBesideSocatAndTarNc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(3));

}  // namespace
