// The built client program, started from a copy of its program folder on a desktop that has not
// shown its window yet, so that the files its start holds back are still held when the log-in
// comes: the personal messages it receives then, the store it converts or mends and the unread
// marks it writes are on the disk when it is killed, survive the end of the hold, and a SIGTERM
// ends it as a quit does, with everything written.
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/EndSignals.h"
#include "client/model/MessageStoreFiles.h"
#include "platform/IniFile.h"
#include "tests/support/BlockedWrite.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString kAccount = QStringLiteral("returning");

QByteArray endingsPacked(const QString& text)
{
    QByteArray p;
    AppendWord(p, 1);
    AppendStringW16(p, text);
    return p;
}

sStoredMessage endingsMessage(qint32 id, const QString& sender, const QString& text)
{
    sStoredMessage m;
    m.Id = id;
    m.SenderName = sender;
    m.Time = 45000 + id;
    m.Body = endingsPacked(text);
    return m;
}

// Code 31 as the server sends it: no flags (a receipt is wanted), the sender, the time, the text.
QByteArray endingsCode31(const QString& sender, const QString& text)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, sender);
    AppendDouble(p, 46000);
    AppendStringA16(p, CompressString(endingsPacked(text)));
    AppendStringA24(p, QByteArray());
    AppendStringA16(p, QByteArray());
    AppendStringA8(p, QByteArray());
    return p;
}

QByteArray endingsFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void endingsWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The texts of the store's records, in order and joined by "|" (each body one item: a u16 count,
// a u16 length and the text).
std::string storedTexts(const QString& path)
{
    QStringList texts;
    for (const sStoredMessage& m : ParseStoreRecords(endingsFileBytes(path), false, 100))
        texts << (m.Body.size() >= 4 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(m.Body.constData() + 4),
                                                           (m.Body.size() - 4) / 2)
                                     : QString());
    return texts.join(QLatin1Char('|')).toStdString();
}

class ClientEndings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
            GTEST_SKIP() << "the client program is not built";
        if (!display.Start())
            GTEST_SKIP() << "no virtual display (Xvfb) to start the client on";
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program/");
        home = dir.path() + QStringLiteral("/home/");
        profile = dir.path() + QStringLiteral("/profile/");
        // Everything the program folder ships but the programs and an earlier run's data.
        const QString built = testenv::programFolder();
        QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(built).relativeFilePath(path);
            if (relative.startsWith(QLatin1String("AppData")) || relative.startsWith(QLatin1String("halvenor")))
                continue;
            QDir().mkpath(QFileInfo(program + relative).absolutePath());
            QFile::copy(path, program + relative);
        }
        ASSERT_TRUE(server.Listen());
        // A returning user: the server's address and a saved account that logs in by itself.
        endingsWrite(profile + QStringLiteral("Config/Network.ini"),
                     "[Main]\r\nServer_address=" + server.Address().toUtf8() + "\r\n");
        endingsWrite(profile + QStringLiteral("Config/Accounts/Accounts.ini"),
                     "[Accounts]\r\nCount=1\r\nCurrent=0\r\nHideWindow=1\r\n"
                     "[Account_0]\r\nLogin=returning\r\nSavePassword=1\r\nPassword=secret\r\n");
        // A message that comes with the log-in, as one held back for an offline user does.
        server.LoginHooks.push_back([](ServerSession& session) {
            session.Send(31, endingsCode31(QStringLiteral("ann"), QStringLiteral("came at log-in")));
        });
        // The client's window waits for the desktop: its start keeps holding what it holds.
        display.HoldNewWindows();
    }

    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }

    QString history() const { return profile + QStringLiteral("History/"); }
    QString storePath() const { return MessageStorePath(history(), kAccount, server.Address()); }
    QString oldStorePath() const { return OldMessageStorePath(history(), kAccount, server.Address()); }
    QString unreadPath() const { return UnreadMessagesPath(history(), kAccount, server.Address()); }

    void start(const QString& quitAfter = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HALVENOR_PROGRAM_FOLDER"), program);
        if (quitAfter.isEmpty())
            env.remove(QStringLiteral("HALVENOR_QUIT_AFTER_START"));
        else
            env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), quitAfter);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("config"));
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.contains(QLatin1String("detect_leaks")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(testenv::programFolder() + QStringLiteral("halvenor"), {QStringLiteral("-cfg_") + profile});
        ASSERT_TRUE(client.waitForStarted(10000));
    }

    // The message of the log-in was taken (its receipt came), and so was a second one sent after
    // it: by then the client has written all it does for the first, its unread mark included.
    void receiveTwoMessages()
    {
        ASSERT_TRUE(server.TakeCommand(kAccount, 206, nullptr, 30000)) << output().toStdString();
        server.SendTo(kAccount, 31, endingsCode31(QStringLiteral("bob"), QStringLiteral("second")));
        ASSERT_TRUE(server.TakeCommand(kAccount, 206, nullptr, 30000)) << output().toStdString();
    }

    void endWith(int signal)
    {
        ASSERT_EQ(::kill(pid_t(client.processId()), signal), 0);
        ASSERT_TRUE(testpeer::PumpUntil([this] { return client.state() == QProcess::NotRunning; }, 30000))
            << output().toStdString();
        // Gone from the server too, so that the next start logs in again.
        ASSERT_TRUE(server.WaitForLogout(kAccount, 30000));
    }

    QString output()
    {
        log += QString::fromUtf8(client.readAll());
        return log;
    }

    // The store's message with that text: its id, or -1.
    qint32 storedId(const QString& text) const
    {
        for (const sStoredMessage& m : ParseStoreRecords(endingsFileBytes(storePath()), false, 100))
            if (m.Body == endingsPacked(text))
                return m.Id;
        return -1;
    }

    testx11::VirtualDisplay display;
    QTemporaryDir dir;
    QString program, home, profile;
    TestServer server;
    QProcess client;
    QString log;
};

}  // namespace

// The receipt lets the server forget a message. The client is killed while it writes a new
// message's record into the store (the file a full pipe, so the write waits): no receipt has gone
// out by then, so the server still holds the message and delivers it again, rather than it being
// lost or coming back read; nor is its unread mark on the disk, which follows the record. (The
// unread marks file is replaced whole, through a new file synced beside it, so a pipe in its place
// is replaced, never written into: that the mark is on the disk before the receipt leaves is
// checked inside the client, where the receipt can be caught as it is sent.)
TEST_F(ClientEndings, AKillWhileAMessageIsWrittenComesBeforeItsReceipt)
{
    QDir(history()).removeRecursively();
    log.clear();
    start();
    // The message of the log-in is in the store, and the store was read: the log-in is over.
    ASSERT_TRUE(server.TakeCommand(kAccount, 206, nullptr, 30000)) << output().toStdString();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return storedId(QStringLiteral("came at log-in")) >= 0; }, 30000));
    const qint32 first = storedId(QStringLiteral("came at log-in"));
    ASSERT_TRUE(testpeer::PumpUntil(
        [&] { return ParseUnreadIds(endingsFileBytes(unreadPath())) == QList<qint32>{first}; }, 30000))
        << "the message of the log-in is marked unread";
    FullPipe pipe;
    ASSERT_TRUE(pipe.Make(storePath()));
    server.SendTo(kAccount, 31, endingsCode31(QStringLiteral("bob"), QStringLiteral("second")));
    bool receipt = false;
    ASSERT_TRUE(testpeer::PumpUntil(
        [&] {
            receipt = receipt || server.TakeCommand(kAccount, 206, nullptr, 0);
            return receipt || HoldsOpen(client.processId(), storePath());
        },
        30000))
        << "the client never wrote the message: " << output().toStdString();
    endWith(SIGKILL);
    // Everything the client sent before its end has been read by now.
    receipt = receipt || server.TakeCommand(kAccount, 206, nullptr, 0);
    EXPECT_FALSE(receipt) << "the receipt went before the message was on the disk";
    EXPECT_EQ(ParseUnreadIds(endingsFileBytes(unreadPath())), QList<qint32>{first})
        << "a mark went to the disk before its record";
}

// A user back after a long absence: thousands of messages come at once, and the client is killed in
// the middle of taking them in. Every message whose receipt reached the server (which then
// forgets it) is in the store with its unread mark; the others the server still holds. Each
// message has a sender of its own, so that a receipt (which names the sender) names its message.
TEST_F(ClientEndings, AKillInTheMiddleOfABurstLeavesEveryAcknowledgedMessageOnTheDisk)
{
    // Thousands: the burst is written in groups and answered within about a second, and the kill
    // must still land in its middle.
    constexpr int kMessages = 3000;
    QDir(history()).removeRecursively();
    log.clear();
    start();
    ASSERT_TRUE(server.TakeCommand(kAccount, 206, nullptr, 30000)) << output().toStdString();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return storedId(QStringLiteral("came at log-in")) >= 0; }, 30000));
    for (int i = 0; i < kMessages; ++i)
        server.SendTo(kAccount, 31, endingsCode31(QStringLiteral("s%1").arg(i), QStringLiteral("burst %1").arg(i)));
    QSet<QString> acknowledged;
    auto takeReceipts = [&] {
        ServerCommand receipt;
        while (server.TakeCommand(kAccount, 206, &receipt, 0)) {
            hvDataGet d;
            d.SetData(receipt.payload);
            acknowledged.insert(d.ReadStringW8());
        }
    };
    // Killed once some, not all, of the burst was answered.
    ASSERT_TRUE(testpeer::PumpUntil([&] { takeReceipts(); return acknowledged.size() >= kMessages / 8; }, 60000))
        << output().toStdString();
    endWith(SIGKILL);
    // Everything the client sent before its end has been read by now.
    takeReceipts();
    ASSERT_LT(acknowledged.size(), kMessages) << "the kill came after the whole burst: nothing was tested";
    const QList<sStoredMessage> stored = ParseStoreRecords(endingsFileBytes(storePath()), false, 100000);
    QHash<QString, sStoredMessage> storedBySender;
    for (const sStoredMessage& m : stored)
        storedBySender.insert(m.SenderName, m);
    const QList<qint32> unread = ParseUnreadIds(endingsFileBytes(unreadPath()));
    const QSet<qint32> unreadIds(unread.begin(), unread.end());
    for (const QString& sender : acknowledged) {
        SCOPED_TRACE(sender.toStdString());
        ASSERT_TRUE(storedBySender.contains(sender)) << "an acknowledged message is not in the store";
        const sStoredMessage& m = storedBySender[sender];
        EXPECT_EQ(m.Body, endingsPacked(QStringLiteral("burst %1").arg(sender.mid(1))));
        EXPECT_TRUE(unreadIds.contains(m.Id)) << "an acknowledged message lost its unread mark";
    }
}

// Killed while its start still holds its files, the client has left on the disk every message it
// had: an older store it converted at the log-in is in the new store (and the older file goes only
// after that), the message that came with the log-in is behind it, and that message's unread mark
// is there.
TEST_F(ClientEndings, AKillWhileTheStartHoldsItsFilesLosesNoMessageNorUnreadMark)
{
    struct Case {
        const char* name;
        bool olderStore;
    } cases[] = {{"an older store converted at the log-in", true}, {"a store in the current form", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray bytes;
        for (int i = 0; i < 3; ++i) {
            const sStoredMessage m = endingsMessage(10 + i, QStringLiteral("carl"), QStringLiteral("kept %1").arg(i));
            // A record of the older form lacks the kind byte and the id.
            bytes += k.olderStore ? BuildStoreRecord(m).mid(5) : BuildStoreRecord(m);
        }
        QDir(history()).removeRecursively();
        endingsWrite(k.olderStore ? oldStorePath() : storePath(), bytes);
        start();
        receiveTwoMessages();
        endWith(SIGKILL);
        // Everything that was there, then what came (the second message may or may not have been
        // appended when the kill came).
        EXPECT_EQ(storedTexts(storePath()).substr(0, 35), "kept 0|kept 1|kept 2|came at log-in");
        if (k.olderStore) {
            EXPECT_FALSE(QFileInfo::exists(oldStorePath())) << "converted once, and the older file gone";
        }
        const qint32 id = storedId(QStringLiteral("came at log-in"));
        EXPECT_TRUE(ParseUnreadIds(endingsFileBytes(unreadPath())).contains(id)) << "the new message shows as read";
    }
}

// A store torn by an earlier crash is mended at the log-in while the start still holds its files;
// the message that comes with the log-in is added behind the mended records, and stays there when
// the hold ends (the window shown at last) and the client quits by itself.
TEST_F(ClientEndings, TheMessageOfTheLogInStaysBehindAStoreMendedWhileTheStartHoldsItsFiles)
{
    QByteArray bytes;
    for (int i = 0; i < 2; ++i)
        bytes += BuildStoreRecord(endingsMessage(10 + i, QStringLiteral("carl"), QStringLiteral("kept %1").arg(i)));
    const QByteArray torn = BuildStoreRecord(endingsMessage(12, QStringLiteral("carl"), QStringLiteral("torn")));
    endingsWrite(storePath(), bytes + torn.left(torn.size() / 2));
    start(QStringLiteral("login"));
    ASSERT_TRUE(server.TakeCommand(kAccount, 206, nullptr, 30000)) << output().toStdString();
    // The desktop shows the window; the start lets its files out, and the client quits a second
    // after its log-in.
    display.ShowHeldWindows();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return client.state() == QProcess::NotRunning; }, 30000))
        << output().toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("ended failed=0"))) << log.toStdString();
    EXPECT_EQ(storedTexts(storePath()), "kept 0|kept 1|came at log-in");
    EXPECT_EQ(endingsFileBytes(DamagedStoreCopyPath(storePath())), bytes + torn.left(torn.size() / 2))
        << "the damaged store is kept beside it";
}

// SIGTERM (the session ending, a service manager) ends the client as a quit does: the process
// exits by itself, and the settings its start held, the messages and their unread marks are all
// on the disk.
TEST_F(ClientEndings, SigtermEndsTheClientCleanlyWithEverythingWritten)
{
    start();
    receiveTwoMessages();
    endWith(SIGTERM);
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << output().toStdString();
    EXPECT_EQ(client.exitCode(), 0) << output().toStdString();
    EXPECT_EQ(storedTexts(storePath()), "came at log-in|second");
    const QList<qint32> unread = ParseUnreadIds(endingsFileBytes(unreadPath()));
    EXPECT_EQ(unread, (QList<qint32>{storedId(QStringLiteral("came at log-in")), storedId(QStringLiteral("second"))}));
    // The settings as the start completed them.
    const TMemIniFile main(profile + QStringLiteral("Config/Main.ini"));
    EXPECT_EQ(main.ReadString(QStringLiteral("Main"), QStringLiteral("FirstStart"), QString()), QStringLiteral("0"));
    // Nothing half written is left beside the files (a replacement is written as "name.XXXXXX").
    for (const QString& folder : {profile + QStringLiteral("Config"), MessageStoreFolder(history(), kAccount)}) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : names)
            for (const QString& other : names)
                EXPECT_FALSE(name.startsWith(other + QLatin1Char('.'))) << name.toStdString();
    }
}

// SIGTERM becomes one call on the event loop; after it the signal has its default action again,
// so a second one ends a quit that hangs. A program started with SIGTERM ignored keeps ignoring it.
TEST(EndSignals, ASigtermIsOneCallOnTheEventLoopAndTheNextOneEndsTheProcess)
{
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &saved), 0);
    auto disposition = [] {
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        return now.sa_handler;
    };
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGTERM, &ignore, nullptr);
        auto owner = std::make_unique<QObject>();
        InstallEndSignalHandler(owner.get(), [] { ADD_FAILURE() << "an ignored signal was handled"; });
        EXPECT_EQ(disposition(), SIG_IGN);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &standard, nullptr);
    auto owner = std::make_unique<QObject>();
    int calls = 0;
    InstallEndSignalHandler(owner.get(), [&calls] { ++calls; });
    ASSERT_NE(disposition(), SIG_DFL);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // Nothing runs inside the handler: the call waits for the event loop.
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(testpeer::PumpUntil([&calls] { return calls > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(disposition(), SIG_DFL) << "the next SIGTERM ends the process";
    owner.reset();
    ::sigaction(SIGTERM, &saved, nullptr);
}
