// The built client program started as a process on a private program folder: it starts, shows its
// window (or only the tray), lays out its data folder and quits cleanly.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

class StartupProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program/");
        home = dir.path() + QStringLiteral("/home/");
        QDir().mkpath(program);
        QDir().mkpath(home);
        // Everything the program folder ships but the programs and an earlier run's data.
        const QString built = testenv::programFolder();
        for (const QFileInfo& fi : QDir(built).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (fi.fileName().startsWith(QLatin1String("AppData")) || fi.fileName().startsWith(QLatin1String("halvenor")))
                continue;
            if (fi.isDir())
                copyTree(fi.absoluteFilePath() + QLatin1Char('/'), program + fi.fileName() + QLatin1Char('/'));
            else
                QFile::copy(fi.absoluteFilePath(), program + fi.fileName());
        }
    }

    RunResult run(const QStringList& arguments, const QString& quitAfter = QStringLiteral("1"),
                  const QString& programFile = testenv::programFolder() + QStringLiteral("halvenor"))
    {
        QProcess p;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), quitAfter);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programFile, arguments);
        RunResult r;
        if (!p.waitForStarted(10000))
            return r;
        // The events of this process go on meanwhile: a test server here answers the program.
        r.finished = testpeer::PumpUntil([&p] { return p.state() == QProcess::NotRunning; }, 60000);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    // The program's environment: the test's program folder, home and desktop folders.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVENOR_PROGRAM_FOLDER"), program);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("share"));
        env.insert(QStringLiteral("HOME"), home);
        // A new profile starts with the desktop session: its entry goes to the test's own folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("config"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        // Under the sanitizers the child's exit code must tell about the start and the quit only;
        // leak reports of the whole client belong to the in-process tests.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.contains(QLatin1String("detect_leaks")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
        return env;
    }

    // A saved server address (a loopback port nobody listens on), so no first-start dialog comes.
    void saveServerAddress(const QString& dataFolder)
    {
        QDir().mkpath(dataFolder + QStringLiteral("Config"));
        QFile f(dataFolder + QStringLiteral("Config/Network.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nServer_address=127.0.0.1:9\r\n");
    }

    QTemporaryDir dir;
    QString program;
    QString home;
};

TEST_F(StartupProgram, PortableStartShowsTheWindowAndQuitsCleanly)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    saveServerAddress(program + QStringLiteral("AppData/"));
    const RunResult r = run({QStringLiteral("-portable")});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("startup-ms=\\d+ rss-kb=\\d+ window=shown")).match(r.output).hasMatch())
        << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("ended failed=0"))) << r.output.toStdString();
    for (const char* sub : {"AppData/Config/Accounts", "AppData/Cache", "AppData/History"})
        EXPECT_TRUE(QFileInfo(program + QLatin1String(sub)).isDir()) << sub;
    // Portable mode leaves the user's folders alone.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("share/Halvenor/Default")));
}

TEST_F(StartupProgram, QuitAfterLogInReportsTheClientOnceTheServerAcceptedItsSavedAccount)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    TestServer server;
    QStringList logins;
    server.LoginHooks.push_back([&logins](ServerSession& session) { logins << session.Login; });
    ASSERT_TRUE(server.Listen());
    // A returning user: the server's address and a saved account that logs in by itself.
    const QString profile = dir.path() + QStringLiteral("/profile/");
    QDir().mkpath(profile + QStringLiteral("Config/Accounts"));
    QFile network(profile + QStringLiteral("Config/Network.ini"));
    ASSERT_TRUE(network.open(QIODevice::WriteOnly));
    network.write("[Main]\r\nServer_address=" + server.Address().toUtf8() + "\r\n");
    network.close();
    QFile accounts(profile + QStringLiteral("Config/Accounts/Accounts.ini"));
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write("[Accounts]\r\nCount=1\r\nCurrent=0\r\nHideWindow=1\r\n"
                   "[Account_0]\r\nLogin=returning\r\nSavePassword=1\r\nPassword=secret\r\n");
    accounts.close();
    const RunResult r = run({QStringLiteral("-cfg_") + profile}, QStringLiteral("login"));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral("startup-ms=(\\d+) rss-kb=\\d+ window=shown")).match(r.output);
    const QRegularExpressionMatch login =
        QRegularExpression(QStringLiteral("login-ms=(\\d+) rss-kb=\\d+ window=shown")).match(r.output);
    ASSERT_TRUE(start.hasMatch()) << r.output.toStdString();
    ASSERT_TRUE(login.hasMatch()) << r.output.toStdString();
    // The report comes a second after the log-in, which came after the first window.
    EXPECT_GE(login.captured(1).toLongLong(), start.captured(1).toLongLong() + 1000) << r.output.toStdString();
    EXPECT_LT(start.capturedStart(), login.capturedStart());
    EXPECT_TRUE(r.output.contains(QStringLiteral("ended failed=0"))) << r.output.toStdString();
    EXPECT_EQ(logins, QStringList{QStringLiteral("returning")}) << r.output.toStdString();
}

TEST_F(StartupProgram, TrayStartWithoutServerStillShowsTheWindow)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    const RunResult r = run({QStringLiteral("-tray"), QStringLiteral("-cfg_") + dir.path() + QStringLiteral("/")});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output.contains(QStringLiteral("window=shown"))) << r.output.toStdString();
    // The full folder path given with -cfg_ holds the profile.
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/Config/Accounts")).isDir());
}

TEST_F(StartupProgram, TrayStartWithServerShowsOnlyTheTray)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    saveServerAddress(program + QStringLiteral("AppData/"));
    const RunResult r = run({QStringLiteral("-tray"), QStringLiteral("-cfg")});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    // Without a tray to live in (the test platform has none) the window starts minimised instead,
    // so the program stays reachable.
    const char* expected = QSystemTrayIcon::isSystemTrayAvailable() ? "window=hidden" : "window=shown";
    EXPECT_TRUE(r.output.contains(QLatin1String(expected))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("ended failed=0"))) << r.output.toStdString();
}

TEST_F(StartupProgram, CommandLineFileChoosesTheProfile)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    QFile f(program + QStringLiteral("commandline.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("-appdata_work\r\n");
    f.close();
    const RunResult r = run({});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("share/Halvenor/work/Config")).isDir()) << r.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("share/Halvenor/Default")));
}

// The files a new profile's start writes are held until its window has painted; a program that
// quits right then (or, started to the tray, paints nothing at all) still leaves every one on disk,
// whole.
TEST_F(StartupProgram, TheSettingsAStartWritesLandWhenItQuitsAtOnce)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    struct Case {
        const char* name;
        bool tray;
    } cases[] = {{"quits after the first paint", false}, {"tray start that paints nothing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString profile = dir.path() + QStringLiteral("/") + QLatin1String(c.tray ? "tray" : "shown") + QStringLiteral("/");
        // A profile folder given on the command line is used when it exists.
        QDir().mkpath(profile + QStringLiteral("Config"));
        QStringList arguments{QStringLiteral("-cfg_") + profile};
        if (c.tray) {
            saveServerAddress(profile);
            arguments.prepend(QStringLiteral("-tray"));
        }
        const RunResult r = run(arguments);
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        ASSERT_TRUE(r.output.contains(QStringLiteral("startup-ms="))) << r.output.toStdString();
        // The settings as the start completed them: the first start recorded and the day of the
        // update checks chosen.
        const TMemIniFile main(profile + QStringLiteral("Config/Main.ini"));
        EXPECT_EQ(main.ReadString(QStringLiteral("Main"), QStringLiteral("FirstStart"), QString()), QStringLiteral("0"))
            << r.output.toStdString();
        EXPECT_GT(main.ReadInteger(QStringLiteral("CheckForUpdates"), QStringLiteral("Last"), 0), 0);
        EXPECT_TRUE(QFileInfo(profile + QStringLiteral("Config/UsersList1.ini")).isFile());
        // The entry that starts a new profile with the desktop session (none for a program that
        // lies where anybody may write, as a build tree under the temporary folder would).
        const QStringList entries = QDir(home + QStringLiteral("config/autostart")).entryList(QDir::Files);
        const bool replaceable = !NearestPlaceAnybodyMayWrite(testenv::programFolder() + QStringLiteral("halvenor")).isEmpty();
        EXPECT_EQ(entries.size(), replaceable ? 0 : 1) << entries.join(QLatin1Char(' ')).toStdString();
        // Nothing half written is left beside them (a replacement is written as "name.XXXXXX").
        for (const QString& folder : {profile + QStringLiteral("Config"), home + QStringLiteral("config/autostart")}) {
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString& name : names)
                for (const QString& other : names)
                    EXPECT_FALSE(name.startsWith(other + QLatin1Char('.'))) << name.toStdString();
        }
        QDir(home + QStringLiteral("config/autostart")).removeRecursively();
    }
}

TEST_F(StartupProgram, MissingShimEndsTheStartWithoutAWindow)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    QFile::remove(program + QStringLiteral("sysshim_xp.so"));
    const RunResult r = run({QStringLiteral("-portable")});
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output.contains(QStringLiteral("ended failed=1"))) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("window=shown"))) << r.output.toStdString();
}

// A start that gives up once every window was made (no language file, or not even the default
// skin can be applied) says so in one error box and ends there: no first-start dialog follows,
// though no server address is set.
TEST_F(StartupProgram, AStartThatGaveUpAsksNothingMore)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    for (const char* missing : {"Languages", "Skins"}) {
        SCOPED_TRACE(missing);
        const QString folder = program + QLatin1String(missing);
        const QString aside = dir.path() + QStringLiteral("/aside");
        ASSERT_TRUE(QDir().rename(folder, aside));
        const QString profile = dir.path() + QStringLiteral("/profile-") + QLatin1String(missing) + QLatin1Char('/');
        QDir().mkpath(profile);
        const RunResult r = run({QStringLiteral("-cfg_") + profile});
        ASSERT_TRUE(QDir().rename(aside, folder));
        ASSERT_TRUE(r.finished) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.output.contains(QStringLiteral("ended failed=1"))) << r.output.toStdString();
        EXPECT_EQ(r.output.count(QStringLiteral("closed-modal=")), 1) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("closed-modal=QMessageBox"))) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("TfFirstStart"))) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("window=shown"))) << r.output.toStdString();
    }
}

// Every profile folder is its owner's alone, whichever way the profile was chosen: the folder the
// program makes for it and the folders it makes in it, and one an older start left open to others
// is closed. A profile folder the user named by its path keeps the mode he gave it.
TEST_F(StartupProgram, EveryProfileFolderIsItsOwnersAlone)
{
    if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
        GTEST_SKIP() << "the client program is not built";
    const QString given = dir.path() + QStringLiteral("/given/");
    const struct Case {
        QStringList arguments;
        QString folder;
        bool made;   // the program chose the folder's place
    } cases[] = {
        {{QStringLiteral("-portable")}, program + QStringLiteral("AppData/"), true},
        {{QStringLiteral("-cfg")}, program + QStringLiteral("AppData/"), true},
        {{QStringLiteral("-cfg_trial")}, program + QStringLiteral("AppData_trial/"), true},
        {{QStringLiteral("-appdata_work")}, home + QStringLiteral("share/Halvenor/work/"), true},
        {{}, home + QStringLiteral("share/Halvenor/Default/"), true},
        {{QStringLiteral("-cfg_") + given}, given, false},
    };
    const QStringList inside{QStringLiteral("Config"), QStringLiteral("Config/Accounts"), QStringLiteral("Cache"),
                             QStringLiteral("History")};
    auto modeOf = [](const QString& path) { return int(QFileInfo(path).permissions() & 0x7777); };
    constexpr int ownerOnly = 0x7700;   // rwx for the owner (and what Qt reports for the user)
    constexpr int openToAll = 0x7755;
    for (const bool leftOpen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + (leftOpen ? ", left open" : ""));
            QDir(c.folder).removeRecursively();
            if (leftOpen || !c.made) {
                // An older start made everything open to all (and the user his own folder).
                for (const QString& sub : inside) {
                    ASSERT_TRUE(QDir().mkpath(c.folder + sub));
                    QFile::setPermissions(c.folder + sub, QFileDevice::Permissions(openToAll));
                }
                QFile::setPermissions(c.folder, QFileDevice::Permissions(openToAll));
            }
            const RunResult r = run(c.arguments);
            ASSERT_TRUE(r.finished) << r.output.toStdString();
            ASSERT_TRUE(r.output.contains(QStringLiteral("startup-ms="))) << r.output.toStdString();
            EXPECT_EQ(modeOf(c.folder), c.made ? ownerOnly : openToAll);
            for (const QString& sub : inside)
                EXPECT_EQ(modeOf(c.folder + sub), ownerOnly) << sub.toStdString();
        }
    }
}

// Each data folder starts with the desktop session by an entry of its own: two profiles started
// one after the other keep one each, and each entry starts its own profile.
TEST_F(StartupProgram, EachProfileRegistersItsOwnStartWithTheSession)
{
    const QString built = testenv::programFolder() + QStringLiteral("halvenor");
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "the client program is not built";
    if (!NearestPlaceAnybodyMayWrite(built).isEmpty())
        GTEST_SKIP() << "the built program lies where anybody may write: it registers nothing";
    const QString autostart = home + QStringLiteral("config/autostart/");
    QDir(autostart).removeRecursively();
    for (const char* name : {"ann", "ben"}) {
        const QString profile = dir.path() + QStringLiteral("/") + QLatin1String(name) + QLatin1Char('/');
        QDir().mkpath(profile);
        const RunResult r = run({QStringLiteral("-cfg_") + profile, QStringLiteral("-repeat")});
        ASSERT_TRUE(r.finished) << r.output.toStdString();
    }
    const QStringList entries = QDir(autostart).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 2) << entries.join(QLatin1Char(' ')).toStdString();
    QStringList started;
    for (const QString& entry : entries) {
        QFile f(autostart + entry);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Exec="))
                started << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
    }
    started.sort();
    EXPECT_EQ(started, (QStringList{QStringLiteral("-cfg_") + dir.path() + QStringLiteral("/ann/"),
                                    QStringLiteral("-cfg_") + dir.path() + QStringLiteral("/ben/")}));
    QDir(autostart).removeRecursively();
}

// The program started from a folder any user may write to (a copy under the temporary folder, or
// a folder opened to all) registers no start with the desktop session: another user could put a
// program of his own there under its name, and the next log-in would start it.
TEST_F(StartupProgram, AProgramWhereAnybodyMayWriteRegistersNoStartWithTheSession)
{
    const QString built = testenv::programFolder() + QStringLiteral("halvenor");
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "the client program is not built";
    const QString open = dir.path() + QStringLiteral("/open/");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::copy(built, open + QStringLiteral("halvenor")));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    const QString autostart = home + QStringLiteral("config/autostart/");
    QDir(autostart).removeRecursively();
    const QString profile = dir.path() + QStringLiteral("/new/");
    QDir().mkpath(profile);
    const RunResult r = run({QStringLiteral("-cfg_") + profile}, QStringLiteral("1"), open + QStringLiteral("halvenor"));
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    ASSERT_TRUE(r.output.contains(QStringLiteral("startup-ms="))) << r.output.toStdString();
    // The start went as any first start: the setting is on, only the entry is missing.
    const TMemIniFile main(profile + QStringLiteral("Config/Main.ini"));
    EXPECT_EQ(main.ReadString(QStringLiteral("Main"), QStringLiteral("FirstStart"), QString()), QStringLiteral("0"));
    EXPECT_TRUE(QDir(autostart).entryList(QDir::Files).isEmpty()) << QDir(autostart).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

// A tray host that comes up after the program (a panel that starts late, a tray restarted)
// gets the program's icon: the program asks it to dock the icon as soon as it appears, as it asks
// a host that was there before it started.
TEST_F(StartupProgram, TheTrayIconDocksIntoATrayHostThatStartsLater)
{
    const QString built = testenv::programFolder() + QStringLiteral("halvenor");
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "the client program is not built";
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no virtual display (Xvfb is not installed)";
    for (const bool hostFirst : {true, false}) {
        SCOPED_TRACE(hostFirst ? "the host there first" : "the host comes later");
        const QString profile = dir.path() + (hostFirst ? QStringLiteral("/first/") : QStringLiteral("/later/"));
        saveServerAddress(profile);
        unsigned long host = hostFirst ? display.StartTrayHost() : 0;
        if (hostFirst)
            ASSERT_NE(host, 0u);
        QProcess p;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.Name());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(built, {QStringLiteral("-cfg_") + profile, QStringLiteral("-repeat")});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Started with a server to reach, the window shows: the start is over once it is there.
        const bool shown = testpeer::PumpUntil([&] {
            return display.FindWindow(p.processId(), QStringLiteral("Halvenor")) != 0
                   || display.FindWindow(p.processId(), QStringLiteral("Halvenor 5.92a")) != 0;
        }, 60000);
        if (!hostFirst)
            host = display.StartTrayHost();
        const QList<unsigned long> docked = host ? display.TakeDockRequests(host, 15000) : QList<unsigned long>();
        p.terminate();
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        ASSERT_TRUE(shown) << p.readAll().toStdString();
        ASSERT_NE(host, 0u);
        EXPECT_EQ(docked.size(), 1) << p.readAll().toStdString();
        display.DestroyWindow(host);
    }
}

}  // namespace

namespace {

// The message-bus programs (a bus daemon, or the launcher that starts one) whose environment holds
// this mark: only the processes this test's own program started carry it.
QList<qint64> busProgramsMarked(const QByteArray& mark)
{
    QList<qint64> found;
    for (const QFileInfo& fi : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = fi.fileName().toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile comm(fi.absoluteFilePath() + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name != "dbus-daemon" && name != "dbus-launch")
            continue;
        QFile environ(fi.absoluteFilePath() + QStringLiteral("/environ"));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            found.append(pid);
    }
    return found;
}

}  // namespace

// A desktop without a session bus (a bare X display, as under Xvfb): the program, the toolkit
// under it included, starts no bus of its own, so none stays behind when it ends.
TEST_F(StartupProgram, WithoutASessionBusNoBusIsStartedNorLeftBehind)
{
    const QString built = testenv::programFolder() + QStringLiteral("halvenor");
    if (!QFileInfo::exists(built))
        GTEST_SKIP() << "the client program is not built";
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no virtual display (Xvfb is not installed)";
    saveServerAddress(program + QStringLiteral("AppData/"));
    // A runtime folder of the user's with no bus socket in it.
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray mark = "HALVENOR_BUS_CHECK=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);

    QProcess p;
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), QStringLiteral("1"));
    const QList<QByteArray> markParts = mark.split('=');
    env.insert(QString::fromLatin1(markParts[0]), QString::fromLatin1(markParts[1]));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(built, {QStringLiteral("-portable")});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = testpeer::PumpUntil([&p] { return p.state() == QProcess::NotRunning; }, 60000);
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("window=shown"))) << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    const QList<qint64> left = busProgramsMarked(mark);
    // What the program started goes with the test, whatever the verdict.
    for (qint64 pid : left)
        ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " bus programs left behind";
}
