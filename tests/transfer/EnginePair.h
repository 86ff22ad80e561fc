#pragma once
// Two transfer engines on loopback with a fake server pipe between them: what one sends as
// packet 204 arrives at the other as code 83 with the sender's name, one event-loop turn later,
// the way the server passes signalling on. The pipe can break the direct path in either
// direction (the announced port is replaced by a closed one) and count what it carried.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/transfer/TransferEngine.h"
#include "platform/AsyncSocket.h"
#include "platform/TickCount.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RefusingPort.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace transfertest {

// A tick counter that follows the real clock and can be moved ahead, so that the engine's long
// waits (30 s of silence, 300 s of reconnecting) pass at once. A still clock moves only when it
// is moved, for figures computed from exact intervals.
class TestClock {
public:
    enum Kind { FollowsRealTime, Still };
    explicit TestClock(Kind kind = FollowsRealTime)
    {
        timer.start();
        const bool still = kind == Still;
        SetTickCountSource([this, still] { return quint32(1000000 + (still ? 0 : timer.elapsed()) + offset); });
    }
    ~TestClock() { SetTickCountSource({}); }
    void Advance(qint64 ms) { offset += ms; }

private:
    QElapsedTimer timer;
    qint64 offset = 0;
};

class FakeSide;

// The server between the two sides.
struct FakePipe {
    FakeSide* sides[2] = {nullptr, nullptr};
    // An announcement from this side gets a port nobody listens on.
    bool blockAnnouncementFrom[2] = {false, false};
    int relayPolicy = 1;
    // Counts of what went through, by sub-code.
    QMap<int, int> carried;
    qint64 relayedBytes = 0;
    // The two sides may run on two threads (the benchmark): the counts are kept under a lock.
    std::mutex countLock;
    quint16 deadPort = 0;
    // What goes to a side that is held waits here, in order, until Release: a receiver that
    // does not come round.
    bool holdTo[2] = {false, false};
    // The same for listening announcements alone (sub 1): the other side never hears where to
    // connect until Release.
    bool holdAnnouncementsTo[2] = {false, false};
    QList<QByteArray> held[2];
    void Deliver(FakeSide& from, const QByteArray& payload);
    void Release(int side);
};

class FakeSide : public TransferHost {
public:
    FakeSide(FakePipe& p, int index, const QString& own) : pipe(p), side(index), name(own), engine(*this)
    {
        pipe.sides[index] = this;
        folder = dir.path() + QLatin1Char('/');
    }

    FakePipe& pipe;
    int side;
    QString name;
    TransferEngine engine;
    QTemporaryDir dir;
    QString folder;
    bool peerOnline = true;
    QStringList alsoOnline;   // other users the fake server has online
    int peerVersion = 595;
    bool autoReplace = true;
    // The receive folder's last level ("in") is the peer's own, as when files are kept apart by peer.
    bool dividesByPeer = false;
    bool autoAccept = false;
    ReplaceAnswer replaceAnswer = ReplaceAnswer::Yes;
    int replaceQuestions = 0;
    QList<int> ended;
    int finished = 0;
    int offers = 0;
    int busy = 0;
    bool closeOnFinish = true;
    QList<QByteArray> sent;   // every packet 204 payload, while keepSent
    // A side that moves a large tree keeps nothing: every relayed block would stay in memory.
    bool keepSent = true;
    // A scripted side: what reaches it is only kept, its engine does nothing.
    bool scripted = false;
    QList<QByteArray> received;

    QString Peer() const;

    void SendSignal(const QByteArray& payload) override
    {
        if (keepSent)
            sent.append(payload);
        pipe.Deliver(*this, payload);
    }
    bool PeerOnline(const QString& n) const override { return peerOnline && (n == Peer() || alsoOnline.contains(n)); }
    int PeerVersion(const QString& n) const override { return PeerOnline(n) ? peerVersion : 0; }
    bool AcceptsWithoutAsking(const QString&) const override { return autoAccept; }
    QString ReceiveFolderFor(const QString&) const override { return folder + QStringLiteral("in/"); }
    bool DividesFilesByPeer() const override { return dividesByPeer; }
    int RelayPolicy() const override { return pipe.relayPolicy; }
    QByteArray OwnAddress() const override { return QByteArray("\x7F\x00\x00\x01", 4); }
    quint16 ListenPort() const override { return 0; }
    bool AutoReplaceFiles() const override { return autoReplace; }
    // The replace question, answered a turn later as the window's box would be; while
    // holdReplace is set it stays open until the test answers.
    bool holdReplace = false;
    QStringList replacePaths;
    int replaceWithdrawn = 0;
    void AskReplace(const QString& path, qint64, qint64) override
    {
        ++replaceQuestions;
        replacePaths.append(path);
        if (holdReplace)
            return;
        const ReplaceAnswer answer = replaceAnswer;
        QTimer::singleShot(0, &engine, [this, answer] { engine.AnswerReplaceQuestion(answer); });
    }
    void WithdrawReplaceQuestion() override { ++replaceWithdrawn; }
    // The address the fake server reports for the peer: loopback, where the peer is.
    QByteArray peerServerAddress{"\x7F\x00\x00\x01", 4};
    QByteArray PeerServerAddress(const QString& n) const override { return PeerOnline(n) ? peerServerAddress : QByteArray(); }
    // Questions about connections from unknown addresses, and the answer given a turn later
    // (none: the question stays open).
    QStringList questions;
    int withdrawn = 0;
    enum class Answer { None, Take, Refuse } answer = Answer::None;
    void AskAboutConnection(const QString& address) override
    {
        questions.append(address);
        if (answer == Answer::None)
            return;
        const bool take = answer == Answer::Take;
        QTimer::singleShot(0, &engine, [this, take] { engine.AnswerConnectionQuestion(take); });
    }
    void WithdrawConnectionQuestion() override { ++withdrawn; }
    void OfferArrived() override { ++offers; }
    void ProgressChanged(const TransferProgress& p) override { progress.append(p); }
    QList<TransferProgress> progress;
    void PeerBusy() override { ++busy; }
    void TransferEnded(TransferEndReason reason) override { ended.append(static_cast<int>(reason)); }
    void CloseCountdown(int n) override
    {
        if (n == 0)
            engine.CancelTransfer();
    }
    void TransferFinished() override
    {
        ++finished;
        if (closeOnFinish)
            engine.CancelTransfer();
    }

    // The sender's start: what a chat or list window does before the chooser's Ready.
    void StartSendingTo(const QStringList& paths)
    {
        engine.Idle = false;
        engine.IsReceiver = false;
        engine.PrepareSending(Peer());
        engine.BuildOffer(paths);
    }
    // A code 83 packet as the server would deliver it.
    void Receive(const QByteArray& code83)
    {
        if (scripted) {
            received.append(code83);
            return;
        }
        hvDataGet d;
        d.SetData(code83);
        engine.HandleServerSignal(d);
    }
};

inline QString FakeSide::Peer() const
{
    const FakeSide* other = pipe.sides[1 - side];
    return other ? other->name : QString();
}

inline void FakePipe::Deliver(FakeSide& from, const QByteArray& payload)
{
    hvDataGet d;
    d.SetData(payload);
    const int sub = d.ReadByte();
    d.ReadStringW8();
    QByteArray rest = d.GetRest();
    {
        std::lock_guard<std::mutex> lock(countLock);
        carried[sub] += 1;
        if (sub == 20)
            relayedBytes += payload.size();
    }
    if (sub == 1) {
        // The server adds the second address; this one has none.
        hvDataGet a;
        a.SetData(rest);
        int port = a.ReadWord();
        const QByteArray address = a.ReadStringA8();
        if (blockAnnouncementFrom[from.side] && port != 0)
            port = deadPort;
        rest.clear();
        AppendWord(rest, port);
        AppendStringA8(rest, address);
        AppendStringA8(rest, QByteArray());
    }
    QByteArray packet;
    AppendByte(packet, sub);
    AppendStringW8(packet, from.name);
    packet += rest;
    if (holdTo[1 - from.side] || (sub == 1 && holdAnnouncementsTo[1 - from.side])) {
        held[1 - from.side].append(packet);
        return;
    }
    QPointer<TransferEngine> target = &sides[1 - from.side]->engine;
    FakeSide* to = sides[1 - from.side];
    QTimer::singleShot(0, target, [to, packet] { to->Receive(packet); });
}

inline void FakePipe::Release(int side)
{
    holdTo[side] = false;
    holdAnnouncementsTo[side] = false;
    FakeSide* to = sides[side];
    QPointer<TransferEngine> target = &to->engine;
    for (const QByteArray& packet : std::exchange(held[side], {}))
        QTimer::singleShot(0, target, [to, packet] { to->Receive(packet); });
}

// Ann sends to Bob over loopback through the fake server; Bob accepts offers at once, and an
// announcement the pipe blocks names a port nobody listens on.
struct LoopbackPair {
    FakePipe pipe;
    FakeSide ann{pipe, 0, QStringLiteral("ann")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    RefusingPort dead;
    LoopbackPair()
    {
        pipe.deadPort = dead.port;
        bob.autoAccept = true;
    }
    QString source() const { return ann.folder + QStringLiteral("out/tree/"); }
    QString received() const { return bob.folder + QStringLiteral("in/tree/"); }
};

// Makes every new descriptor of this process fail (as when it has run out of them) until it goes
// out of scope.
class DescriptorLimit {
public:
    DescriptorLimit()
    {
        getrlimit(RLIMIT_NOFILE, &old);
        // The lowest free descriptor: nothing at or above it may be made.
        const int lowest = ::dup(0);
        if (lowest >= 0)
            ::close(lowest);
        struct rlimit none = old;
        none.rlim_cur = rlim_t(lowest >= 0 ? lowest : 0);
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &old); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    struct rlimit old {};
};

// Closes the process's standard input until it goes out of scope, so that the next descriptor
// made is 0 (as in a program started with its standard input closed). Whatever takes descriptor 0
// meanwhile must have let it go by then: it is made standard input again.
class StandardInputClosed {
public:
    StandardInputClosed() : saved(::fcntl(0, F_DUPFD_CLOEXEC, 3)) { ::close(0); }
    ~StandardInputClosed()
    {
        if (saved >= 0) {
            ::dup2(saved, 0);
            ::close(saved);
        }
    }
    StandardInputClosed(const StandardInputClosed&) = delete;
    StandardInputClosed& operator=(const StandardInputClosed&) = delete;

private:
    int saved;
};

// The bytes of the relay packets (code 20) among packets, one after another as the peer's stream
// carries them.
inline QByteArray RelayedStream(const QList<QByteArray>& packets)
{
    QByteArray stream;
    for (const QByteArray& p : packets) {
        hvDataGet d;
        d.SetData(p);
        if (d.ReadByte() != 20)
            continue;
        d.ReadStringW8();
        stream += d.ReadStringA24();
    }
    return stream;
}

// Descriptors of this process open on the file, or on anything below the folder (a path ending
// with "/"), a file deleted since it was opened included.
inline int DescriptorsOn(const QString& path)
{
    const bool folder = path.endsWith(QLatin1Char('/'));
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return 0;
    const QByteArray wanted = QFile::encodeName(target);
    int n = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    while (const dirent* entry = ::readdir(fds)) {
        char link[4096];
        const ssize_t length = ::readlinkat(::dirfd(fds), entry->d_name, link, sizeof link);
        if (length <= 0)
            continue;
        QByteArray opened(link, length);
        if (opened.endsWith(" (deleted)"))
            opened.chop(10);
        if (opened == wanted || (folder && opened.startsWith(wanted + '/')))
            ++n;
    }
    ::closedir(fds);
    return n;
}

// Writes a file of n bytes with a pattern that differs from file to file.
inline void WriteFile(const QString& path, qint64 n, int seed)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk(65536, 0);
    quint32 x = quint32(seed) * 2654435761u + 1;
    qint64 left = n;
    while (left > 0) {
        for (char& c : chunk) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 16);
        }
        const qint64 k = qMin<qint64>(left, chunk.size());
        f.write(chunk.constData(), k);
        left -= k;
    }
}

// A tree of mixed files: empty ones, small ones, a few large ones, nested folders, an empty folder.
inline void MakeTree(const QString& root, qint64 largeSize)
{
    WriteFile(root + QStringLiteral("a.txt"), 1234, 1);
    WriteFile(root + QStringLiteral("empty.bin"), 0, 2);
    WriteFile(root + QStringLiteral("sub/big.dat"), largeSize, 3);
    WriteFile(root + QStringLiteral("sub/deeper/small.dat"), 70001, 4);
    WriteFile(root + QStringLiteral("sub/deeper/also empty"), 0, 5);
    QDir().mkpath(root + QStringLiteral("sub/empty folder"));
    for (int i = 0; i < 20; ++i)
        WriteFile(root + QStringLiteral("many/f%1.txt").arg(i), 100 + 997 * i, 10 + i);
    WriteFile(root + QStringLiteral("z-last.dat"), largeSize / 3, 6);
}

// Relative path -> MD5 (folders as "dir") of everything below root.
inline QMap<QString, QByteArray> Digests(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(root.size());
        if (it.fileInfo().isDir()) {
            out[rel + QLatin1Char('/')] = "dir";
            continue;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QCryptographicHash h(QCryptographicHash::Md5);
        h.addData(&f);
        out[rel] = h.result().toHex();
    }
    return out;
}

// Both sides idle again (the windows closed). The event loop runs without pauses in between, so
// that a transfer moves at the speed of the sockets.
inline bool WaitBothIdle(FakeSide& a, FakeSide& b, int ms = 60000)
{
    if (a.engine.Idle && b.engine.Idle)
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (a.engine.Idle && b.engine.Idle)
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, [&] { loop.quit(); });
    check.start();
    loop.exec();
    return a.engine.Idle && b.engine.Idle;
}

// ---- records of a scripted peer ----

inline QByteArray code83(int sub, const QString& from, const QByteArray& rest)
{
    QByteArray p;
    AppendByte(p, sub);
    AppendStringW8(p, from);
    return p + rest;
}

// Eve's offer as code 83 brings it: a transfer named "stuff" of count objects and total bytes.
inline QByteArray offerFromEve(qint32 count, qint64 total)
{
    QByteArray rest;
    AppendStringW8(rest, QStringLiteral("stuff"));
    AppendInt(rest, count);
    AppendInt64(rest, total);
    return code83(0, QStringLiteral("eve"), rest);
}

inline QByteArray controlCode(int code, const QString& from = QStringLiteral("eve"))
{
    QByteArray b;
    AppendByte(b, code);
    return code83(10, from, b);
}

// One data record relayed in code 83 sub 20.
inline QByteArray relayed(int type, const QByteArray& body, int claimedLength = -1, const QString& from = QStringLiteral("eve"))
{
    QByteArray record = U24ToBin(claimedLength >= 0 ? claimedLength : body.size() + 1);
    AppendByte(record, type);
    record += body;
    QByteArray rest;
    AppendStringA24(rest, record);
    return code83(20, from, rest);
}

struct ListEntry {
    QString name;   // as the wire carries it
    qint64 size;
};

inline QByteArray listBody(const QList<ListEntry>& entries)
{
    QByteArray raw;
    AppendInt(raw, entries.size());
    for (const ListEntry& e : entries) {
        AppendInt64(raw, e.size);
        AppendStringW16(raw, e.name);
    }
    return CompressString(raw);
}

// Bob receives from a scripted Eve through the relay: Eve's records are whatever a test hands Bob.
struct ScriptedRelaySender {
    FakePipe pipe;
    FakeSide eve{pipe, 0, QStringLiteral("eve")};
    FakeSide bob{pipe, 1, QStringLiteral("bob")};
    ScriptedRelaySender()
    {
        eve.scripted = true;
        bob.autoAccept = true;
        bob.closeOnFinish = false;
    }
    // The offer, acceptance and the switch to relaying.
    void Start(qint32 count, qint64 total)
    {
        bob.Receive(offerFromEve(count, total));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bob.engine.Accepted; }));
        bob.Receive(controlCode(20));
        ASSERT_TRUE(bob.engine.RelayMode);
    }
    QString inFolder() const { return bob.folder + QStringLiteral("in/"); }
    // Relay control records Bob sent, as op codes.
    QList<int> opsSent() const
    {
        QList<int> ops;
        for (const QByteArray& p : bob.sent) {
            hvDataGet d;
            d.SetData(p);
            if (d.ReadByte() != 20)
                continue;
            d.ReadStringW8();
            const QByteArray record = d.ReadStringA24();
            if (record.size() >= 2)
                ops.append(quint8(record[1]));
        }
        return ops;
    }
};

}  // namespace transfertest
