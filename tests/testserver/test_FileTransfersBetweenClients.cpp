// File transfers between two real clients, each its own process with its own profile, through
// the test server: ann chooses "send files" on ben in her user menu, drops a folder tree of mixed
// files onto the chooser and presses Ready; ben presses Accept in his transfer window. What ben's
// received-files folder then holds is, file for file, what ann sent (compared by digest) - once
// over the direct connection, once with every announced port blocked so that the server's relay
// carries the stream.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/AsyncSocket.h"
#include "tests/support/E2eMediaRun.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

#include <sys/socket.h>

using e2emedia::ClientRun;

namespace {

// The sizes around the steps the sender's block size takes (16,000 bytes at the start, the
// relay's cap of 700,000) and a few larger ones, so the block size climbs during the run.
struct TreeFile {
    const char* path;
    qint64 size;
};
const TreeFile kTreeFiles[] = {
    {"empty.txt", 0},
    {"one.bin", 1},
    {"notes/below-block.txt", 15999},
    {"notes/one-block.txt", 16000},
    {"notes/above-block.txt", 16001},
    {"pictures/photo.jpg", 250000},
    {"pictures/deep/er/relay-cap.raw", 700000},
    {"pictures/deep/er/above-relay-cap.raw", 700001},
    {"video/clip.mp4", 1500000},
    {"video/long clip.mp4", 2600000},
};

void writePatternFile(const QString& path, qint64 size, int seed)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    QByteArray chunk(65536, '\0');
    quint32 x = quint32(seed) * 2654435761u + 7;
    for (qint64 left = size; left > 0;) {
        for (char& c : chunk) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 16);
        }
        const qint64 n = qMin<qint64>(left, chunk.size());
        ASSERT_EQ(f.write(chunk.constData(), n), n);
        left -= n;
    }
}

// Relative path -> MD5 of every file under a folder, and "<path>/" for every folder.
QMap<QString, QByteArray> digestsUnder(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            out.insert(relative + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        QCryptographicHash md5(QCryptographicHash::Md5);
        if (f.open(QIODevice::ReadOnly))
            md5.addData(&f);
        out.insert(relative, md5.result().toHex());
    }
    return out;
}

enum class TransferPath { Direct, Relayed };

class FileTransfersBetweenClients : public ::testing::TestWithParam<TransferPath> {};

}  // namespace

TEST_P(FileTransfersBetweenClients, AFolderTreeSentFromTheUserMenuArrivesIntact)
{
    const bool relayed = GetParam() == TransferPath::Relayed;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("to send/holiday"));
    int seed = 1;
    for (const TreeFile& f : kTreeFiles)
        writePatternFile(tree + QLatin1Char('/') + QString::fromUtf8(f.path), f.size, seed++);
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/nothing here yet")));
    const QMap<QString, QByteArray> sent = digestsUnder(tree);
    ASSERT_EQ(sent.size(), int(std::size(kTreeFiles)) + 6) << "ten files and six folders";

    TestServer server;
    ASSERT_TRUE(server.Listen());
    RefusingPort refusing;
    if (relayed) {
        // Every listening announcement, in either direction, names the refusing port and no
        // second address: neither client can reach the other, only the relay is left.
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

    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("receive")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("send"), tree});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);

    const QString path = relayed ? QStringLiteral("relay 1") : QStringLiteral("relay 0");
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("sent: ")), path) << ann.output.toStdString();
    const QString received = e2emedia::LineAfter(ben, QStringLiteral("received into "));
    EXPECT_TRUE(received.endsWith(QStringLiteral(": ") + path)) << ben.output.toStdString();
    const QString folder = received.section(QStringLiteral(": "), 0, 0);
    ASSERT_TRUE(folder.startsWith(ben.home + QLatin1Char('/'))) << "received inside ben's own folders: "
                                                                 << folder.toStdString();
    EXPECT_EQ(digestsUnder(folder + QStringLiteral("holiday")), sent);
    EXPECT_EQ(digestsUnder(folder).size(), sent.size() + 1) << "nothing else beside the folder";
}

INSTANTIATE_TEST_SUITE_P(Paths, FileTransfersBetweenClients,
                         ::testing::Values(TransferPath::Direct, TransferPath::Relayed),
                         [](const ::testing::TestParamInfo<TransferPath>& info) {
                             return info.param == TransferPath::Direct ? "Direct" : "RelayedByTheServer";
                         });

// A stranger on another address knows the offer's count and size (they pass through the server)
// and connects to the receiver's listening port before the sender, sending a list and files of its
// own. The receiver takes nothing from it; the sender's connection, from the address the server
// knows for her, is the one that carries the transfer, and what arrives is what she sent.
TEST(FileTransfersBetweenClients, AStrangerAtTheReceiversPortDeliversNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("to send/holiday"));
    writePatternFile(tree + QStringLiteral("/photo.jpg"), 250000, 1);
    writePatternFile(tree + QStringLiteral("/notes/one.txt"), 16001, 2);
    const QMap<QString, QByteArray> sent = digestsUnder(tree);

    TestServer server;
    ASSERT_TRUE(server.Listen());
    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));

    // The offer passes on as the server passes it, its count and size noted on the way.
    quint32 count = 0;
    quint64 total = 0;
    server.Register(204, 0, [&](TestServer& s, ServerSession& session, hvDataGet& data) {
        const QString peer = data.ReadStringW8();
        const QByteArray rest = data.GetRest();
        hvDataGet offer;
        offer.SetData(rest);
        offer.ReadStringW8();
        count = quint32(offer.ReadInt());
        total = quint64(offer.ReadInt64());
        QByteArray out;
        AppendByte(out, 0);
        AppendStringW8(out, session.Login);
        s.SendTo(peer, 83, out + rest);
    });
    // Before ben's announcement reaches ann, the stranger is at his port with its own stream.
    std::unique_ptr<QTcpSocket> stranger;
    bool strangerWrote = false;
    server.Register(204, 1, [&](TestServer& s, ServerSession& session, hvDataGet& data) {
        const QString peer = data.ReadStringW8();
        const quint16 port = data.ReadWord();
        const QByteArray first = data.ReadStringA8();
        if (!stranger && session.Login == ben.name && port != 0) {
            stranger = std::make_unique<QTcpSocket>();
            if (stranger->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
                stranger->connectToHost(QHostAddress::LocalHost, port);
                if (stranger->waitForConnected(5000)) {
                    QByteArray list;
                    AppendInt(list, qint32(count));
                    for (quint32 i = 0; i < count; ++i) {
                        AppendInt64(list, i == 0 ? qint64(total) : 0);
                        AppendStringW16(list, i == 0 ? QStringLiteral("planted.txt") : QStringLiteral("planted%1\\").arg(i));
                    }
                    const auto record = [](int type, const QByteArray& body) {
                        QByteArray r = U24ToBin(body.size() + 1);
                        AppendByte(r, type);
                        return r + body;
                    };
                    stranger->write(record(1, CompressString(list)) + record(0, QByteArray(qsizetype(total), 'P')));
                    strangerWrote = stranger->waitForBytesWritten(5000);
                }
            }
        }
        QByteArray out;
        AppendByte(out, 1);
        AppendStringW8(out, session.Login);
        AppendWord(out, port);
        AppendStringA8(out, first);
        AppendStringA8(out, QByteArray("\x7F\x00\x00\x01", 4));
        s.SendTo(peer, 83, out);
    });

    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("receive")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("send"), tree});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(strangerWrote) << "the stranger got in first";
    EXPECT_EQ(count, 4u) << "two files and two folders";

    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("sent: ")), QStringLiteral("relay 0"));
    EXPECT_EQ(e2emedia::LineAfter(ben, QStringLiteral("connections from elsewhere: ")), QStringLiteral("1"));
    const QString received = e2emedia::LineAfter(ben, QStringLiteral("received into "));
    const QString folder = received.section(QStringLiteral(": "), 0, 0);
    ASSERT_TRUE(folder.startsWith(ben.home + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_EQ(digestsUnder(folder + QStringLiteral("holiday")), sent);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("planted.txt")));
    EXPECT_EQ(digestsUnder(folder).size(), sent.size() + 1) << "nothing else beside the folder";
}

// Ben has two of the files ann sends already and does not let files be replaced unasked. Each
// question comes while his program goes on (it is seen from his own event loop), the transfer
// waiting with the old file untouched; one question at a time, the second only after the first
// is answered. Yes replaces a.bin, No keeps b.bin; everything else arrives whole.
TEST(FileTransfersBetweenClients, TheReplaceQuestionWaitsForTheAnswerWithoutHoldingTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("to send/holiday"));
    writePatternFile(tree + QStringLiteral("/a.bin"), 300000, 1);
    writePatternFile(tree + QStringLiteral("/b.bin"), 300000, 2);
    writePatternFile(tree + QStringLiteral("/c.bin"), 1000, 3);
    QMap<QString, QByteArray> expected = digestsUnder(tree);
    expected.insert(QStringLiteral("b.bin"), QCryptographicHash::hash("old", QCryptographicHash::Md5).toHex());

    TestServer server;
    ASSERT_TRUE(server.Listen());
    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    e2emedia::StartClient(ben, server.Address(), ann.name,
                          {QStringLiteral("receive-replacing"), QStringLiteral("holiday/a.bin"), QStringLiteral("Yes"),
                           QStringLiteral("holiday/b.bin"), QStringLiteral("No")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("send"), tree});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);

    const QStringList asked = QString::fromUtf8(ben.output).split(QLatin1Char('\n')).filter(QStringLiteral("ben: asked: "));
    ASSERT_EQ(asked.size(), 2) << ben.output.toStdString();
    // The folder's files go in the order the sender's folder lists them.
    QStringList names;
    for (const QString& line : asked) {
        names.append(line.section(QStringLiteral("asked: "), 1).section(QLatin1Char(','), 0, 0));
        EXPECT_TRUE(line.contains(QStringLiteral(", old kept 1, "))) << line.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("holiday/a.bin"), QStringLiteral("holiday/b.bin")}));
    const QString received = e2emedia::LineAfter(ben, QStringLiteral("received into "));
    const QString folder = received.section(QStringLiteral(": "), 0, 0);
    ASSERT_TRUE(folder.startsWith(ben.home + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_EQ(digestsUnder(folder + QStringLiteral("holiday")), expected);
}

namespace {

// Ann and ben through a test server, ann on a virtual display when one can be had (as a user's
// desktop), and a folder for what the test writes.
struct ClientsOnADesktop {
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;
    testx11::VirtualDisplay desktop;
    bool Ready()
    {
        if (!dir.isValid() || !server.Listen() || !e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
            || !e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")))
            return false;
        if (desktop.Start(QSize(1024, 700)))
            ann.display = desktop.Name();
        return true;
    }
};

}  // namespace

// Ann opens the file chooser for ben from her user menu, drops a folder on it and leaves it with
// Esc: the transfer is withdrawn (ben hears nothing of it) and the next one can start, its chooser
// empty. On a virtual display when one can be had, as a user's desktop.
TEST(FileTransfersBetweenClients, EscOnTheChooserWithdrawsTheTransferAndTheNextStartsEmpty)
{
    ClientsOnADesktop c;
    ASSERT_TRUE(c.Ready());
    auto& [dir, server, ann, ben, desktop] = c;
    const QString tree = dir.filePath(QStringLiteral("to send/holiday"));
    writePatternFile(tree + QStringLiteral("/photo.jpg"), 1000, 1);
    int offers = 0;
    server.Register(204, 0, [&offers](TestServer&, ServerSession&, hvDataGet&) { ++offers; });
    // Ben is only there to be chosen: he waits for an offer that never comes.
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("receive")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("choose-and-escape"), tree});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann})) << e2emedia::BothOutputs(ann, ben);
    ben.process.kill();
    ben.process.waitForFinished(10000);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << e2emedia::BothOutputs(ann, ben);
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("after Esc: ")), QStringLiteral("transfer running 0, window 0, listed 0"))
        << ann.output.toStdString();
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("again: ")), QStringLiteral("listed 0")) << ann.output.toStdString();
    EXPECT_EQ(offers, 0) << "nothing was offered";
}

// Ben writes ann a personal message; ann drops a file on it in her received-messages window, and
// the file goes to ben peer to peer.
TEST(FileTransfersBetweenClients, AFileDroppedOnAReceivedMessageGoesToItsSender)
{
    ClientsOnADesktop c;
    ASSERT_TRUE(c.Ready());
    auto& [dir, server, ann, ben, desktop] = c;
    const QString file = dir.filePath(QStringLiteral("to send/photo.jpg"));
    writePatternFile(file, 300000, 3);
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("message-then-receive")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("drop-on-message"), file});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("drop accepted: ")), QStringLiteral("1"));
    const QString received = e2emedia::LineAfter(ben, QStringLiteral("received into "));
    const QString folder = received.section(QStringLiteral(": "), 0, 0);
    ASSERT_TRUE(folder.startsWith(ben.home + QLatin1Char('/'))) << folder.toStdString();
    EXPECT_EQ(digestsUnder(folder), digestsUnder(QFileInfo(file).absolutePath()));
}
