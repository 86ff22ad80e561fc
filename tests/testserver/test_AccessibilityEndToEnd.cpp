// A screen reader's view of a logged-in client: one client on a display of the test's own with
// accessibility on, its own desktop bus and the accessibility bus behind it (at-spi2-core), a
// line sent into its channel through the test server by another user, and the client read back
// by a real accessibility client (pyatspi with the system's Python): the chat view's text holds
// the line (read by line as well), the user list names the users with their states, and the
// panel buttons carry their names from the language file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WireClient.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QByteArray channelText(const QString& channel, const QString& body)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, channel);
    AppendStringA16(p, CompressString(StringWToBin(body)));
    return p;
}

// A private desktop bus for one test; the accessibility bus is started on it when first asked for.
struct SessionBus {
    QProcess daemon;
    QString address;
    bool Start()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000))
            return false;
        QByteArray line;
        for (int i = 0; i < 50 && !line.contains('\n'); ++i) {
            daemon.waitForReadyRead(100);
            line += daemon.readAllStandardOutput();
        }
        address = QString::fromUtf8(line).trimmed();
        return !address.isEmpty();
    }
    ~SessionBus()
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(3000)) {
                daemon.kill();
                daemon.waitForFinished(3000);
            }
        }
    }
};

QJsonArray Items(const QJsonObject& tree, const char* kind) { return tree.value(QLatin1String(kind)).toArray(); }

QJsonObject Named(const QJsonArray& items, const QString& name)
{
    for (const QJsonValue& v : items)
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    return {};
}

TEST(AccessibilityEndToEnd, AScreenReaderReadsTheLineTheUsersAndTheButtons)
{
    QElapsedTimer clock;
    clock.start();
    if (!QFile::exists(kPython) || QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup.sh installs it)";
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed (scripts/setup.sh installs it)";
    testx11::VirtualDisplay display;
    if (!display.Start(QSize(1024, 768)))
        GTEST_SKIP() << "no virtual display";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SessionBus bus;
    ASSERT_TRUE(bus.Start());

    TestServer server;
    server.PackPath = testenv::programFolder() + QStringLiteral("DefaultSmilies.hvpack");
    server.AddScriptedUser(QStringLiteral("alice"), true);
    ASSERT_TRUE(server.Listen());
    WireClient ben;
    ASSERT_TRUE(ben.Login(server, QStringLiteral("ben"), false, QStringLiteral("Busy testing")));
    ben.Send(250, ByteToBin(0) + PackStringW8(QStringLiteral("lobby")));
    ASSERT_TRUE(ben.Take(12));

    const QString profile = dir.filePath(QStringLiteral("ann")) + QLatin1Char('/');
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(profile) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stopFile = dir.filePath(QStringLiteral("stop"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("HALVENOR_AUDIO"), QStringLiteral("test"));
    env.remove(QStringLiteral("HALVENOR_PROGRAM_FOLDER"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));

    QProcess client;
    QByteArray output;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&client, &QProcess::readyRead, [&] { output += client.readAll(); });
    client.start(testenv::programFolder() + QStringLiteral("halvenor-e2e-a11y"),
                 {server.Address(), QStringLiteral("ann"), profile, stopFile, dir.filePath(QStringLiteral("shots"))});
    ASSERT_TRUE(client.waitForStarted(10000));
    struct Ender {
        QProcess& p;
        QString stop;
        ~Ender()
        {
            QFile f(stop);
            f.open(QIODevice::WriteOnly);
            f.close();
            if (p.state() != QProcess::NotRunning && !testpeer::PumpUntil([this] { return p.state() == QProcess::NotRunning; }, 15000)) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{client, stopFile};

    ASSERT_TRUE(testpeer::PumpUntil([&] { return output.contains("ann: in lobby") || client.state() == QProcess::NotRunning; }, 90000))
        << output.toStdString();
    ASSERT_TRUE(output.contains("ann: in lobby")) << output.toStdString();
    ben.Send(248, channelText(QStringLiteral("lobby"), QStringLiteral("Hello screen reader")));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return output.contains("ann: ready") || client.state() == QProcess::NotRunning; }, 30000))
        << output.toStdString();
    ASSERT_TRUE(output.contains("ann: ready")) << output.toStdString();

    // The accessibility client, with a deadline of its own and one from here.
    QProcess reader;
    QProcessEnvironment readerEnv = QProcessEnvironment::systemEnvironment();
    readerEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    readerEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    readerEnv.insert(QStringLiteral("DISPLAY"), display.Name());
    readerEnv.insert(QStringLiteral("HOME"), dir.path());
    reader.setProcessEnvironment(readerEnv);
    reader.start(kPython, {testenv::sourceDir() + QStringLiteral("tests/support/atspi/read_accessible.py"),
                           QString::number(client.processId()), QStringLiteral("30"), QStringLiteral("Hello screen reader")});
    ASSERT_TRUE(reader.waitForStarted(5000));
    const bool read = testpeer::PumpUntil([&] { return reader.state() == QProcess::NotRunning; }, 45000);
    if (!read)
        reader.kill();
    reader.waitForFinished(5000);
    const QByteArray json = reader.readAllStandardOutput();
    ASSERT_TRUE(read) << "the accessibility client did not end in time\n" << reader.readAllStandardError().toStdString();
    QJsonParseError error;
    const QJsonObject tree = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString() << reader.readAllStandardError().toStdString();
    ASSERT_FALSE(tree.contains(QStringLiteral("error"))) << json.toStdString() << "\n" << output.toStdString();
    const std::string dump = json.toStdString();

    // The chat view: a text object named after its channel, holding the line with its author,
    // read by line to exactly that line.
    const QJsonObject view = Named(Items(tree, "texts"), QStringLiteral("lobby"));
    ASSERT_FALSE(view.isEmpty()) << dump;
    EXPECT_TRUE(view.value(QStringLiteral("text")).toString().contains(QStringLiteral("Hello screen reader"))) << dump;
    const QString line = view.value(QStringLiteral("line")).toString();
    EXPECT_TRUE(line.contains(QStringLiteral("ben"))) << dump;
    EXPECT_TRUE(line.contains(QStringLiteral("Hello screen reader"))) << dump;
    EXPECT_FALSE(line.trimmed().contains(QLatin1Char('\n'))) << dump;
    EXPECT_EQ(view.value(QStringLiteral("char")).toString(), QStringLiteral("H")) << dump;

    // The user list: each user by name, with the states.
    const QJsonArray items = Items(tree, "treeItems");
    const QJsonObject benItem = Named(items, QStringLiteral("ben"));
    ASSERT_FALSE(benItem.isEmpty()) << dump;
    EXPECT_TRUE(benItem.value(QStringLiteral("description")).toString().contains(QStringLiteral("Online"))) << dump;
    EXPECT_TRUE(benItem.value(QStringLiteral("description")).toString().contains(QStringLiteral("Busy testing"))) << dump;
    EXPECT_FALSE(Named(items, QStringLiteral("alice")).isEmpty()) << dump;
    EXPECT_FALSE(Named(items, QStringLiteral("ann")).isEmpty()) << dump;

    // A panel button by its name from the language file, and the channel's tab, current.
    EXPECT_FALSE(Named(Items(tree, "buttons"), QStringLiteral("Channels")).isEmpty()) << dump;
    bool lobbyTab = false;
    for (const QJsonValue& v : Items(tree, "tabs"))
        if (v.toObject().value(QStringLiteral("name")).toString().startsWith(QStringLiteral("lobby")))
            lobbyTab = v.toObject().value(QStringLiteral("selected")).toBool();
    EXPECT_TRUE(lobbyTab) << dump;

    // Tab alone reaches every area of the main window: the input, the chat view and the user list.
    const int at = int(output.indexOf("ann: tab walk: "));
    ASSERT_GE(at, 0) << output.toStdString();
    const QString walk = QString::fromUtf8(output.mid(at, output.indexOf('\n', at) - at));
    EXPECT_TRUE(walk.contains(QStringLiteral("ChatInput_"))) << walk.toStdString();
    EXPECT_TRUE(walk.contains(QStringLiteral("ChatView_"))) << walk.toStdString();
    EXPECT_TRUE(walk.contains(QStringLiteral("UserListTree"))) << walk.toStdString();
    // The panel buttons are Tab stops too: the channel list's button and the state panel by name.
    EXPECT_TRUE(walk.contains(QStringLiteral("[Channels]"))) << walk.toStdString();
    EXPECT_TRUE(walk.contains(QStringLiteral("[Available]"))) << walk.toStdString();
    EXPECT_FALSE(walk.contains(QStringLiteral(" -"))) << "the focus left the window: " << walk.toStdString();

    QFile stop(stopFile);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(testpeer::PumpUntil([&] { return client.state() == QProcess::NotRunning; }, 15000)) << output.toStdString();
    EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("all steps done")) << output.toStdString();
    std::printf("accessibility end to end: %.1f s, %d accessible objects read; %s\n", clock.elapsed() / 1000.0,
                tree.value(QStringLiteral("objects")).toInt(), qPrintable(walk));
    if (qEnvironmentVariableIsSet("HALVENOR_A11Y_DUMP"))
        std::printf("%s\n", dump.c_str());
}

}  // namespace
