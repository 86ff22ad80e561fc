// Two real clients, each its own process from the program folder with its own profile folder,
// exchange personal messages through the test server: ann writes to ben while he is offline, the
// server holds the message back and after ben's login asks ann's client for it again; two more
// follow. Ben reads the first, deletes the second, thanks ann by personal message, and after a
// restart his store gives back exactly the read first and the unread third.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "client/foundation/text/PackedMessageText.h"
#include "client/model/MessageStoreFiles.h"
#include "tests/support/BlockedWrite.h"
#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {

using e2emedia::ClientRun;

// Starts the scripted client; its output gathers in run.output.
void runClient(ClientRun& run, const QStringList& args)
{
    const QString program = testenv::programFolder() + QStringLiteral("halvenor-e2e-messages");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("HALVENOR_PROGRAM_FOLDER"));
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&run.process, &QProcess::readyRead, [&run] { run.output += run.process.readAll(); });
    run.process.start(program, args);
    if (!run.process.waitForStarted(10000))
        run.output += "not started";
}

// The scripted messages clients take longer than the media ones: a restart is part of their run.
bool waitEnded(std::initializer_list<ClientRun*> runs)
{
    return e2emedia::WaitEnded(runs, 110000);
}

void expectClean(ClientRun& r)
{
    EXPECT_EQ(r.process.exitStatus(), QProcess::NormalExit) << r.output.toStdString();
    EXPECT_EQ(r.process.exitCode(), 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("all steps done")) << r.output.toStdString();
}

QString findFile(const QString& folder, const QString& pattern)
{
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test server and the two users' empty profile folders.
struct AnnAndBen {
    QTemporaryDir dir;
    TestServer server;
    QString annProfile, benProfile;
    // False when the scripted client is not built or a folder could not be made.
    bool Prepare()
    {
        annProfile = dir.filePath(QStringLiteral("ann")) + QLatin1Char('/');
        benProfile = dir.filePath(QStringLiteral("ben")) + QLatin1Char('/');
        return QFile::exists(testenv::programFolder() + QStringLiteral("halvenor-e2e-messages")) && dir.isValid()
            && server.Listen() && QDir().mkpath(annProfile) && QDir().mkpath(benProfile);
    }
};

TEST(PersonalMessagesEndToEnd, SentWhileOfflineReceivedReadDeletedAndKeptAcrossARestart)
{
    AnnAndBen users;
    ASSERT_TRUE(users.Prepare());
    TestServer& server = users.server;
    const QString& annProfile = users.annProfile;
    const QString& benProfile = users.benProfile;
    // Ben has an account on the server but is not online yet.
    server.RegisteredNames.append(QStringLiteral("ben"));

    ClientRun ann, ben;
    runClient(ann, {server.Address(), "ann", "ben", annProfile, "send"});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return HeldPersonalMessages(server, "ben") == 1; }, 60000))
        << ann.output.toStdString();
    runClient(ben, {server.Address(), "ben", "ann", benProfile, "receive"});
    ASSERT_TRUE(waitEnded({&ann, &ben})) << "ann:\n" << ann.output.toStdString() << "\nben:\n" << ben.output.toStdString();
    expectClean(ann);
    expectClean(ben);
    EXPECT_TRUE(ann.output.contains("ann: sent the first again")) << ann.output.toStdString();
    EXPECT_TRUE(ann.output.contains("ann: thanks arrived: Thanks, ann")) << ann.output.toStdString();
    EXPECT_TRUE(ben.output.contains("ben: received 3")) << ben.output.toStdString();
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 0);
    EXPECT_EQ(HeldPersonalMessages(server, "ann"), 0) << "ann's client answered the thanks with its receipt";

    // What ben's profile holds on disk: the first and the third, the third alone unread.
    const QList<sStoredMessage> stored =
        ParseStoreRecords(readAll(findFile(benProfile, QStringLiteral("msg_data_*.hvrm"))), false, 5000);
    ASSERT_EQ(stored.size(), 2) << filesUnder(benProfile).join(QLatin1Char('\n')).toStdString() << "\n"
                                << ben.output.toStdString();
    qint32 firstId = -1, thirdId = -1;
    for (const sStoredMessage& m : stored) {
        EXPECT_EQ(m.SenderName, "ann");
        EXPECT_FALSE(GetMainMessageText(m.Body).startsWith("Second"));
        if (GetMainMessageText(m.Body).startsWith("First"))
            firstId = m.Id;
        if (GetMainMessageText(m.Body).startsWith("Third"))
            thirdId = m.Id;
    }
    ASSERT_NE(firstId, -1);
    ASSERT_NE(thirdId, -1);
    // The unread file names the third and not the first (an id of a closed message may stay in
    // it: ids that no message has are passed over when it is read).
    const QList<qint32> unread = ParseUnreadIds(readAll(findFile(benProfile, QStringLiteral("msg_unread_*.hvpcl"))));
    EXPECT_TRUE(unread.contains(thirdId));
    EXPECT_FALSE(unread.contains(firstId));

    // Ben again, with the same profile: the store comes back as it was left.
    ClientRun again;
    runClient(again, {server.Address(), "ben", "ann", benProfile, "reopen"});
    ASSERT_TRUE(waitEnded({&again})) << again.output.toStdString();
    expectClean(again);
    EXPECT_TRUE(again.output.contains("ben: stored: ann | First: written while you were away | read"))
        << again.output.toStdString();
    EXPECT_TRUE(again.output.contains("ben: stored: ann | Third: keep me for later | unread"))
        << again.output.toStdString();
    EXPECT_FALSE(again.output.contains("Second")) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains("ben: stored: ann | Thanks")) << again.output.toStdString();
}


// Ann writes ben a message in the composer with a picture and two attached files; the files go
// into the server's store piece by piece, the message reaches ben with its picture, and the two
// files he saves from the messages window are byte for byte what ann attached.
TEST(PersonalMessagesEndToEnd, AComposedMessageWithAPictureAndTwoAttachmentsArrivesIntact)
{
    AnnAndBen users;
    ASSERT_TRUE(users.Prepare());
    TestServer& server = users.server;
    const QString& annProfile = users.annProfile;
    const QString& benProfile = users.benProfile;

    ClientRun ann, ben;
    runClient(ben, {server.Address(), "ben", "ann", benProfile, "collect"});
    runClient(ann, {server.Address(), "ann", "ben", annProfile, "compose"});
    ASSERT_TRUE(waitEnded({&ann, &ben})) << "ann:\n" << ann.output.toStdString() << "\nben:\n" << ben.output.toStdString();
    expectClean(ann);
    expectClean(ben);
    EXPECT_TRUE(ann.output.contains("ann: attached 2")) << ann.output.toStdString();
    EXPECT_EQ(server.Files.size(), 2) << "both files are in the server's store";

    // The digests ann printed of her files, and those ben printed of what he saved.
    const QString annOut = QString::fromUtf8(ann.output), benOut = QString::fromUtf8(ben.output);
    const int sentAt = annOut.indexOf(QStringLiteral("ann: sent: "));
    ASSERT_GE(sentAt, 0) << ann.output.toStdString();
    const QStringList sent = annOut.mid(sentAt + 11).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].size(), 32);
    EXPECT_TRUE(benOut.contains(QStringLiteral("ben: text: Here are the files"))) << ben.output.toStdString();
    EXPECT_TRUE(benOut.contains(QStringLiteral("ben: picture: yes"))) << ben.output.toStdString();
    EXPECT_TRUE(benOut.contains(QStringLiteral("ben: files 2: %1 %2").arg(sent[0], sent[1])))
        << "ann:\n" << ann.output.toStdString() << "\nben:\n" << ben.output.toStdString();
}

// Ben's client is killed while it writes ann's message into his store (the store a full pipe,
// so the write waits): his receipt has not gone, so the server holds the message back for him,
// and after he starts again the message is delivered once more and kept, unread.
TEST(PersonalMessagesEndToEnd, AMessageWhoseRecipientIsKilledWhileStoringItIsDeliveredAgain)
{
    AnnAndBen users;
    ASSERT_TRUE(users.Prepare());
    TestServer& server = users.server;
    const QString& annProfile = users.annProfile;
    const QString& benProfile = users.benProfile;
    const QString store = MessageStorePath(benProfile + QStringLiteral("History/"), QStringLiteral("ben"), server.Address());

    ClientRun ben;
    runClient(ben, {server.Address(), "ben", "ann", benProfile, "await"});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ben.output.contains("ben: store open"); }, 60000)) << ben.output.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    FullPipe pipe;
    ASSERT_TRUE(pipe.Make(store));
    ClientRun ann;
    runClient(ann, {server.Address(), "ann", "ben", annProfile, "note"});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return HoldsOpen(ben.process.processId(), store); }, 60000))
        << "ben's client never wrote the message:\n" << ben.output.toStdString() << "\nann:\n" << ann.output.toStdString();
    ben.process.kill();
    ASSERT_TRUE(ben.process.waitForFinished(10000));
    ASSERT_TRUE(server.WaitForLogout(QStringLiteral("ben"), 30000));
    ASSERT_TRUE(waitEnded({&ann})) << ann.output.toStdString();
    expectClean(ann);
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 1) << "the server took the message as delivered";

    // Ben again, his store a file once more: the message comes and stays.
    pipe.Close();
    ASSERT_TRUE(QFile::remove(store));
    ClientRun again;
    runClient(again, {server.Address(), "ben", "ann", benProfile, "await"});
    ASSERT_TRUE(waitEnded({&again})) << again.output.toStdString();
    expectClean(again);
    EXPECT_TRUE(again.output.contains("ben: received: ann | Kept across a kill | unread of 1")) << again.output.toStdString();
    const QList<sStoredMessage> stored = ParseStoreRecords(readAll(store), false, 10);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(GetMainMessageText(stored[0].Body), QStringLiteral("Kept across a kill"));
    EXPECT_EQ(HeldPersonalMessages(server, "ben"), 0);
}

}  // namespace

// Links to received objects come in a message from another user: the one to a file that exists
// here shows its folder at once; one to a web address and one to a program are asked about
// (answered No here) and open nothing.
TEST(PersonalMessagesEndToEnd, ShowFileLinksInAMessageOpenNothingButAnExistingFilesFolderWithoutAsking)
{
    AnnAndBen users;
    ASSERT_TRUE(users.Prepare());
    TestServer& server = users.server;
    ClientRun ann, ben;
    runClient(ben, {server.Address(), "ben", "ann", users.benProfile, "click-links"});
    runClient(ann, {server.Address(), "ann", "ben", users.annProfile, "send-links"});
    ASSERT_TRUE(waitEnded({&ann, &ben})) << "ann:\n" << ann.output.toStdString() << "\nben:\n" << ben.output.toStdString();
    expectClean(ann);
    expectClean(ben);
    const QString folder = users.annProfile + QStringLiteral("shown/");
    const QString out = QString::fromUtf8(ben.output);
    EXPECT_TRUE(out.contains(QStringLiteral("ben: link 0 (notes): asked 0, opened ") + folder + QLatin1Char('\n'))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ben: link 1 (web): asked 1, opened nothing"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("ben: link 2 (program): asked 1, opened nothing"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("ben: link 3"))) << out.toStdString();
}
