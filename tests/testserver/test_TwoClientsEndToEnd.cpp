// Two real clients, each its own process from the program folder with its own profile folder,
// talk to each other through the test server: they log in, see each other, join a channel,
// exchange channel and private messages with emoticons and pictures, change their states, one
// sets the topic, and each opens the other's information with his photo. Afterwards the history
// files of both hold the exchange.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "client/chat/files/HistoryLogRecord.h"
#include "tests/support/LogFileRecords.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServer.h"

namespace {

// A test server runs inside the test while two client programs run as child processes and carry
// out the conversation on their own. The test prepares a profile folder, a photo and a picture for
// them, waits until both have ended, and then judges the run by their exit codes and output, by
// what the server kept and by the history files. The helpers at the top make the JPEGs and search
// the history logs, which can be read only after the clients have run.
QByteArray jpegOf(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    // Each row is a little lighter than the one above. At height 600 the factor is 100 in row 0,
    // which leaves the colour as it is, 130 in row 300 and 159 in row 599.
    for (int y = 0; y < height; ++y)
        p.fillRect(0, y, width, 1, colour.lighter(100 + y * 60 / height));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // The drawing has to be finished before the encoder reads the image.
    p.end();
    QByteArray jpeg;
    EncodeBitmapToJpeg(image, jpeg, 85);
    return jpeg;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open skips the write, and a short write counts as a failure too.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every record of every month log under a profile's history folder.
QList<sLogRecord> historyOf(const QString& profile)
{
    QList<sLogRecord> records;
    // The folder name is appended directly, so the profile path must end with a slash: "ann/"
    // gives "ann/History".
    QDirIterator it(profile + QStringLiteral("History"), {QStringLiteral("*.hvlog")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        for (const sLogRecord& r : ReadWholeLogFile(it.next()))
            records.append(r);
    }
    return records;
}

// The kind and name must match exactly, but the text need only occur somewhere in the record. When
// the text is left out, kind and name decide alone.
bool hasRecord(const QList<sLogRecord>& records, quint8 kind, const QString& name, const QString& text = QString())
{
    for (const sLogRecord& r : records)
        if (r.kind == kind && r.name == name && r.text.contains(text))
            return true;
    return false;
}

struct Client {
    QString name;
    QString profile;
    QProcess process;
    QByteArray output;
};

TEST(TwoClientsEndToEnd, TalkThroughTheTestServerAndKeepTheExchangeInTheirHistory)
{
    const QString program = testenv::programFolder() + QStringLiteral("halvenor-e2e-client");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    // Declared before the clients, so it is destroyed after them and their folders outlast the
    // processes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    TestServer server;
    server.PackPath = testenv::programFolder() + QStringLiteral("DefaultSmilies.hvpack");
    ASSERT_TRUE(server.Listen());

    // Each user's photo; clients never upload theirs, so the server is given them.
    const QString picture = dir.filePath(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(writeFile(picture, jpegOf(800, 600, QColor(40, 90, 160))));
    Client ann, ben;
    ann.name = QStringLiteral("ann");
    ben.name = QStringLiteral("ben");
    for (Client* c : {&ann, &ben}) {
        c->profile = dir.filePath(c->name) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(c->profile));
        // The same bytes go to the server and into the file whose path the client is given, and
        // the two colours keep the users' photos apart.
        const QByteArray photo = QByteArray(1, '\x01') + jpegOf(120, 160, c == &ann ? Qt::darkRed : Qt::darkGreen);
        server.AddPhoto(photo);
        ASSERT_TRUE(writeFile(dir.filePath(c->name + QStringLiteral(".photo")), photo));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the clients run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps a program folder set for the test run from being inherited by the clients.
    env.remove(QStringLiteral("HALVENOR_PROGRAM_FOLDER"));
    for (Client* c : {&ann, &ben}) {
        const bool first = c == &ann;
        // The order is the server, the own name, the partner's name, the profile, the photo and
        // the picture. Only Ann gets a seventh argument, so just one side sets the topic.
        QStringList args{server.Address(), c->name, first ? ben.name : ann.name, c->profile,
                         dir.filePath(c->name + QStringLiteral(".photo")), picture};
        if (first)
            args << QStringLiteral("Topic set by ann");
        c->process.setProcessEnvironment(env);
        c->process.setProcessChannelMode(QProcess::MergedChannels);
        // The pointer is captured by value because the loop variable is gone by the time output
        // arrives; the client it points to lives until the test ends.
        QObject::connect(&c->process, &QProcess::readyRead, [c] { c->output += c->process.readAll(); });
        c->process.start(program, args);
        ASSERT_TRUE(c->process.waitForStarted(10000));
    }
    // The server lives in this process, so events must keep being handled while the clients run; a
    // blocking wait on a process would stall it. Both clients share the one limit of 110 seconds.
    const bool ended = testpeer::PumpUntil(
        [&] { return ann.process.state() == QProcess::NotRunning && ben.process.state() == QProcess::NotRunning; },
        110000);
    // Runs before the assertion on purpose: a client that hangs is stopped, and the rest of its
    // output is collected for the failure message.
    for (Client* c : {&ann, &ben}) {
        if (c->process.state() != QProcess::NotRunning) {
            c->process.kill();
            c->process.waitForFinished(5000);
        }
        c->output += c->process.readAll();
    }
    ASSERT_TRUE(ended) << "ann:\n" << ann.output.toStdString() << "\nben:\n" << ben.output.toStdString();
    for (Client* c : {&ann, &ben}) {
        // Checked first because the exit code means nothing after a crash.
        EXPECT_EQ(c->process.exitStatus(), QProcess::NormalExit) << c->output.toStdString();
        EXPECT_EQ(c->process.exitCode(), 0) << c->output.toStdString();
        EXPECT_TRUE(c->output.contains("all steps done")) << c->output.toStdString();
    }

    // What the server kept: both profiles, the pictures' originals.
    EXPECT_TRUE(server.Profiles.contains(QStringLiteral("ann")));
    EXPECT_TRUE(server.Profiles.contains(QStringLiteral("ben")));
    EXPECT_FALSE(server.Originals.isEmpty()) << "the full-size picture went to the server";

    for (Client* c : {&ann, &ben}) {
        const QString other = c == &ann ? ben.name : ann.name;
        const QList<sLogRecord> log = historyOf(c->profile);
        SCOPED_TRACE(c->name.toStdString());
        // Each history must hold both sides of the talk. In Ann's log that is the greeting from
        // each of the two, Ben's "Just for you, ann ;)" and her own "Just for you, ben ;)".
        EXPECT_TRUE(hasRecord(log, LogKind::Text, c->name, QStringLiteral("Hello lobby from %1 :)").arg(c->name)));
        EXPECT_TRUE(hasRecord(log, LogKind::Text, other, QStringLiteral("Hello lobby from %1 :)").arg(other)));
        EXPECT_TRUE(hasRecord(log, LogKind::Text, other, QStringLiteral("Just for you, %1 ;)").arg(c->name)));
        EXPECT_TRUE(hasRecord(log, LogKind::Text, c->name, QStringLiteral("Just for you, %1 ;)").arg(other)));
        EXPECT_TRUE(hasRecord(log, LogKind::Image, other)) << "the partner's pictures";
        EXPECT_TRUE(hasRecord(log, LogKind::Image, c->name)) << "the own pictures";
        // Looked for under Ann's name in both logs, as she alone sets the topic.
        EXPECT_TRUE(hasRecord(log, LogKind::Text, ann.name, QStringLiteral("Topic set by ann"))) << "the topic line";
    }
}

}  // namespace
