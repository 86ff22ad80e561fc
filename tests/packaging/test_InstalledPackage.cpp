// The Debian package as a user gets it: made from this build tree by scripts/package.sh, unpacked
// into a scratch root as dpkg does (dpkg-deb -x), and the client started from there under a
// virtual display with a fresh home: it finds its data and its companions from its own place,
// keeps its profile in the user's folders and writes nothing beside itself.
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// A program run to its end (at most timeoutMs), this process's events going on meanwhile so that
// a test server here answers it.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const QString& workingFolder = QString(), int timeoutMs = 90000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    QByteArray output;
    QObject::connect(&p, &QProcess::readyRead, [&] { output += p.readAll(); });
    p.start(program, arguments);
    ProgramRun r;
    if (!p.waitForStarted(10000)) {
        r.output = p.errorString();
        return r;
    }
    r.finished = testpeer::PumpUntil([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    output += p.readAll();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(output);
    return r;
}

// Every file, folder and link below root with its size and time of change: what a run changed
// there shows as a difference.
QStringList snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        entries << QStringLiteral("%1 %2 %3").arg(QDir(root).relativeFilePath(path)).arg(fi.isDir() ? -1 : fi.size())
                       .arg(fi.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

// The value of key in the main group of a desktop entry.
QString desktopValue(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inMain = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith('['))
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return QString();
}

// The "found ..." line the client's quit-after-start run reports: its fields by name.
QMap<QString, QString> foundReport(const QString& output)
{
    QMap<QString, QString> fields;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^found (.*)$"), QRegularExpression::MultilineOption).match(output);
    if (!m.hasMatch())
        return fields;
    static const QRegularExpression field(QStringLiteral("([a-z-]+)=(\\S*)"));
    for (auto it = field.globalMatch(m.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch f = it.next();
        fields.insert(f.captured(1), f.captured(2));
    }
    return fields;
}

// The package of this build tree, made once for the test program and unpacked into a scratch
// root. The scratch folder lies in the build tree, not in the temporary folder: a program that
// lies where anybody may write registers nothing with the desktop session, and the tests look at
// what the installed client registers.
struct Package {
    std::unique_ptr<QTemporaryDir> scratch;
    QString deb;
    QString root;      // the scratch root the package is unpacked into
    QString control;   // the package's control file
    QString error;
};

Package& package()
{
    static Package p = [] {
        Package made;
        made.scratch = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + QStringLiteral("/package-XXXXXX"));
        if (!made.scratch->isValid()) {
            made.error = QStringLiteral("no scratch folder");
            return made;
        }
        const QString top = made.scratch->path();
        const QString build = QDir(testenv::programFolder() + QStringLiteral("..")).absolutePath();
        const ProgramRun script = runProgram(QStringLiteral("bash"),
                                      {testenv::sourceDir() + QStringLiteral("scripts/package.sh"), QStringLiteral("--from-build"), build,
                                       QStringLiteral("--out"), top + QStringLiteral("/out")},
                                      QProcessEnvironment::systemEnvironment(), QString(), 300000);
        const QStringList lines = script.output.trimmed().split(QLatin1Char('\n'));
        made.deb = lines.isEmpty() ? QString() : lines.last().trimmed();
        if (!script.finished || script.exitCode != 0 || !made.deb.endsWith(QLatin1String(".deb"))) {
            made.error = QStringLiteral("scripts/package.sh failed:\n") + script.output;
            return made;
        }
        made.root = top + QStringLiteral("/root");
        for (const QStringList& args : {QStringList{QStringLiteral("-x"), made.deb, made.root},
                                        QStringList{QStringLiteral("-f"), made.deb}}) {
            const ProgramRun r = runProgram(QStringLiteral("dpkg-deb"), args);
            if (!r.finished || r.exitCode != 0) {
                made.error = QStringLiteral("dpkg-deb ") + args.join(QLatin1Char(' ')) + QStringLiteral(" failed:\n") + r.output;
                return made;
            }
            if (args.first() == QLatin1String("-f"))
                made.control = r.output;
        }
        made.root = QDir(made.root).canonicalPath() + QLatin1Char('/');
        return made;
    }();
    return p;
}

class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(testenv::programFolder() + QStringLiteral("halvenor")))
            GTEST_SKIP() << "the client program is not built";
        ASSERT_TRUE(package().error.isEmpty()) << package().error.toStdString();
        ASSERT_TRUE(home.isValid());
        root = package().root;
    }

    // A fresh user: home, data, settings, cache and runtime folders of this test's own, on the
    // virtual display, and no program folder named by the environment.
    QProcessEnvironment userEnvironment(const QString& displayName) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("HALVENOR_PROGRAM_FOLDER"));
        const QString h = home.path();
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("DISPLAY"), displayName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Under the sanitizers the exit code must tell about the start and the quit only.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.contains(QLatin1String("detect_leaks")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
        return env;
    }

    QString root;
    QTemporaryDir home{QCoreApplication::applicationDirPath() + QStringLiteral("/package-home-XXXXXX")};
    QTemporaryDir runtime;
};

}  // namespace

// The client in /usr/bin, its companions and shim libraries in /usr/lib/halvenor, its data in
// /usr/share/halvenor, and the desktop's files where a desktop looks for them; nothing else.
TEST_F(InstalledPackage, LaysOutTheProgramAsADebianSystemDoes)
{
    const QStringList expected{
        QStringLiteral("usr/bin/halvenor"),
        QStringLiteral("usr/lib/halvenor/halvenor-history-viewer"),
        QStringLiteral("usr/lib/halvenor/halvenor-image-viewer"),
        QStringLiteral("usr/lib/halvenor/halvenor-notify"),
        QStringLiteral("usr/lib/halvenor/halvenor-transfer-notify"),
        QStringLiteral("usr/lib/halvenor/sysshim_xp.so"),
        QStringLiteral("usr/lib/halvenor/sysshim_2k.so"),
        QStringLiteral("usr/lib/halvenor/libhv_multimedia.so"),
        QStringLiteral("usr/share/halvenor/Languages/English.lng"),
        QStringLiteral("usr/share/halvenor/DefaultSmilies.hvpack"),
        QStringLiteral("usr/share/halvenor/halvenor_client.html"),
        QStringLiteral("usr/share/halvenor/Skins/Modern/Main.ini"),
        QStringLiteral("usr/share/halvenor/Skins/Modern.pictures"),
        QStringLiteral("usr/share/halvenor/Graphics/Default/TrayIcons.zip"),
        QStringLiteral("usr/share/halvenor/Sounds/Default/message.wav"),
        QStringLiteral("usr/share/applications/chat.halvenor.halvenor.desktop"),
        QStringLiteral("usr/share/metainfo/chat.halvenor.halvenor.metainfo.xml"),
        QStringLiteral("usr/share/man/man1/halvenor.1.gz"),
        QStringLiteral("usr/share/doc/halvenor/copyright"),
        QStringLiteral("usr/share/doc/halvenor/changelog.gz"),
    };
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo(root + file).isFile()) << file.toStdString();
    for (const QString& program : {QStringLiteral("usr/bin/halvenor"), QStringLiteral("usr/lib/halvenor/halvenor-notify")})
        EXPECT_TRUE(QFileInfo(root + program).isExecutable()) << program.toStdString();
    // Only the client is a command; the programs it starts are not on the user's path.
    EXPECT_EQ(QDir(root + QStringLiteral("usr/bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("halvenor")});
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("usr")});
    // No test program or test helper of the build tree's program folder is shipped.
    for (const QString& name : QDir(root + QStringLiteral("usr/lib/halvenor")).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1String("e2e")) || name.contains(QLatin1String("test")) || name.contains(QLatin1String("audio-loop")))
            << name.toStdString();

    // The languages are the shipped ones, all of them.
    QStringList shipped = QDir(testenv::sourceDir() + QStringLiteral("data/Languages")).entryList({QStringLiteral("*.lng")}, QDir::Files);
    EXPECT_EQ(QDir(root + QStringLiteral("usr/share/halvenor/Languages")).entryList({QStringLiteral("*.lng")}, QDir::Files), shipped);

    // The dictionaries link the system's, relatively: the package runs from any root and finds a
    // dictionary as soon as its package is installed.
    for (const char* dict : {"en_US", "ru_RU", "uk_UA", "de_DE", "it_IT"}) {
        for (const char* ext : {".aff", ".dic"}) {
            const QString link = root + QStringLiteral("usr/share/halvenor/Spellcheck/") + QLatin1String(dict) + QLatin1String(ext);
            const QFileInfo fi(link);
            EXPECT_TRUE(fi.isSymLink()) << link.toStdString();
            EXPECT_EQ(QFile::symLinkTarget(link), QDir::cleanPath(root + QStringLiteral("usr/share/hunspell/") + QLatin1String(dict) + QLatin1String(ext)));
        }
    }

    // The icon at each usual size, of that size.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = root + QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/chat.halvenor.halvenor.png").arg(size);
        const QImage image(icon);
        EXPECT_EQ(image.size(), QSize(size, size)) << icon.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << icon.toStdString();
    }
}

// The control file names the release of the build and the dependencies the libraries state:
// those the programs link (Qt) and those they load by name on first use (the cipher's, the
// speech codec's, the spelling checker's).
TEST_F(InstalledPackage, DependsOnWhatTheProgramsLinkAndLoad)
{
    const QString control = package().control;
    EXPECT_TRUE(control.contains(QStringLiteral("Package: halvenor\n"))) << control.toStdString();
    EXPECT_TRUE(control.contains(QStringLiteral("Version: ") + QStringLiteral(HALVENOR_PACKAGE_VERSION) + QLatin1Char('\n'))) << control.toStdString();
    const QRegularExpressionMatch depends = QRegularExpression(QStringLiteral("^Depends: (.*)$"), QRegularExpression::MultilineOption).match(control);
    ASSERT_TRUE(depends.hasMatch()) << control.toStdString();
    const QString list = depends.captured(1);
    for (const char* needed : {"libc6 (>=", "libqt6core6", "libqt6widgets6", "libqt6multimedia6", "libssl3", "libspeex1", "libspeexdsp1",
                               "libturbojpeg0", "libhunspell-", "libxtst6", "libxi6", "libxss1"})
        EXPECT_TRUE(list.contains(QLatin1String(needed))) << needed << " in " << list.toStdString();
}

// Installed by dpkg into a scratch root of its own (its own database there; the dependencies are
// not there, so they are not asked for), the package's file list is exactly what lies on the disk,
// and a purge takes every file and folder away again.
TEST_F(InstalledPackage, InstallsAndRemovesLeavingNothingBehind)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString target = scratch.path();
    const QString admin = target + QStringLiteral("/var/lib/dpkg");
    for (const char* sub : {"info", "updates", "triggers"})
        ASSERT_TRUE(QDir().mkpath(admin + QLatin1Char('/') + QLatin1String(sub)));
    QFile status(admin + QStringLiteral("/status"));
    ASSERT_TRUE(status.open(QIODevice::WriteOnly));
    status.close();
    const QStringList dpkg{QStringLiteral("--root=") + target, QStringLiteral("--log=/dev/null"), QStringLiteral("--force-not-root"),
                           QStringLiteral("--force-depends"), QStringLiteral("--force-script-chrootless"),
                           QStringLiteral("--force-unsafe-io")};
    // Everything below the root but dpkg's own database.
    auto onDisk = [&target] {
        QStringList paths;
        QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QLatin1Char('/') + QDir(target).relativeFilePath(it.next());
            if (path != QLatin1String("/var") && path != QLatin1String("/var/lib") && !path.startsWith(QLatin1String("/var/lib/dpkg")))
                paths << path;
        }
        paths.sort();
        return paths;
    };

    const ProgramRun install = runProgram(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--install"), package().deb});
    ASSERT_TRUE(install.finished && install.exitCode == 0) << install.output.toStdString();
    const ProgramRun listed = runProgram(QStringLiteral("dpkg"), {QStringLiteral("--root=") + target, QStringLiteral("--listfiles"), QStringLiteral("halvenor")});
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    QStringList files = listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    files.removeAll(QStringLiteral("/."));
    files.sort();
    EXPECT_GT(files.size(), 100);
    EXPECT_EQ(onDisk(), files);

    const ProgramRun purge = runProgram(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--purge"), QStringLiteral("halvenor")});
    ASSERT_TRUE(purge.finished && purge.exitCode == 0) << purge.output.toStdString();
    EXPECT_EQ(onDisk(), QStringList());
}

// The menu entry and the AppStream metadata pass the desktop's own checkers.
TEST_F(InstalledPackage, MenuEntryAndMetadataPassTheirCheckers)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-utils or appstream is not installed (scripts/setup.sh installs them)";
    const ProgramRun desktop = runProgram(validator, {root + QStringLiteral("usr/share/applications/chat.halvenor.halvenor.desktop")});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    EXPECT_TRUE(desktop.output.trimmed().isEmpty()) << desktop.output.toStdString();
    const ProgramRun metadata = runProgram(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                                                root + QStringLiteral("usr/share/metainfo/chat.halvenor.halvenor.metainfo.xml")});
    EXPECT_EQ(metadata.exitCode, 0) << metadata.output.toStdString();
    EXPECT_FALSE(metadata.output.contains(QLatin1String("W:"))) << metadata.output.toStdString();
    EXPECT_FALSE(metadata.output.contains(QLatin1String("E:"))) << metadata.output.toStdString();
}

// The installed client, started from the scratch root with a fresh home, reaches the first-start
// dialog having found its languages, skin, sounds, companions and shim library where the package
// put them; its profile and its autostart entry go to the user's folders, the entry showing the
// program as the menu entry does; nothing is written beside the program.
TEST_F(InstalledPackage, StartsFromAnyRootAndFindsItsOwnFiles)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no virtual display (Xvfb)";
    const QStringList before = snapshot(root);
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    QProcessEnvironment env = userEnvironment(display.Name());
    env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), QStringLiteral("1"));
    const ProgramRun r = runProgram(root + QStringLiteral("usr/bin/halvenor"), {}, env, working.path());
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // The first-start dialog is the one window the start asked (an error box about a corrupted
    // start-up folder would be another); closed unanswered, it ends the start as declined.
    const QStringList modals = QRegularExpression(QStringLiteral("^closed-modal=(\\S+)$"), QRegularExpression::MultilineOption)
                                   .match(r.output).capturedTexts().mid(1);
    EXPECT_EQ(modals, QStringList{QStringLiteral("TfFirstStart")}) << r.output.toStdString();
    EXPECT_EQ(r.output.count(QLatin1String("closed-modal=")), 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("ended failed=1"))) << r.output.toStdString();

    const QMap<QString, QString> found = foundReport(r.output);
    const QString data = root + QStringLiteral("usr/share/halvenor/");
    const QString companions = root + QStringLiteral("usr/lib/halvenor/");
    EXPECT_EQ(found.value(QStringLiteral("program-folder")), data) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("companions")), companions) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("languages")), QStringLiteral("English")) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("skin")), data + QStringLiteral("Skins/Modern/")) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("sounds")), QStringLiteral("11/11")) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("programs")), QStringLiteral("4/4")) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("shim")), QStringLiteral("1")) << r.output.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("multimedia")), companions + QStringLiteral("libhv_multimedia.so")) << r.output.toStdString();

    // The profile is the user's; the program's root is as the package left it.
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/.local/share/Halvenor/Default/Config")).isDir());
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(QDir(working.path()).isEmpty()) << "nothing in the working folder either";

    // The desktop session starts the installed client by its path, shown as its menu entry shows it.
    const QString entry = home.path() + QStringLiteral("/.config/autostart/Halvenor-client.desktop");
    const QString menu = root + QStringLiteral("usr/share/applications/chat.halvenor.halvenor.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry)) << r.output.toStdString();
    EXPECT_EQ(desktopValue(entry, QStringLiteral("Exec")), root + QStringLiteral("usr/bin/halvenor -tray"));
    EXPECT_EQ(desktopValue(entry, QStringLiteral("Name")), desktopValue(menu, QStringLiteral("Name")));
    EXPECT_EQ(desktopValue(entry, QStringLiteral("Icon")), desktopValue(menu, QStringLiteral("Icon")));
    EXPECT_EQ(desktopValue(menu, QStringLiteral("Exec")), QStringLiteral("halvenor"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("usr/share/icons/hicolor/48x48/apps/") + desktopValue(menu, QStringLiteral("Icon"))
                                  + QStringLiteral(".png")));
}

// The installed client of a fresh home, given the test server's address and an account, logs in.
TEST_F(InstalledPackage, LogsInToTheTestServer)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no virtual display (Xvfb)";
    TestServer server;
    QStringList logins;
    server.LoginHooks.push_back([&logins](ServerSession& session) { logins << session.Login; });
    ASSERT_TRUE(server.Listen());
    const QString profile = home.path() + QStringLiteral("/.local/share/Halvenor/Default/");
    ASSERT_TRUE(QDir().mkpath(profile + QStringLiteral("Config/Accounts")));
    QFile network(profile + QStringLiteral("Config/Network.ini"));
    ASSERT_TRUE(network.open(QIODevice::WriteOnly));
    network.write("[Main]\r\nServer_address=" + server.Address().toUtf8() + "\r\n");
    network.close();
    QFile accounts(profile + QStringLiteral("Config/Accounts/Accounts.ini"));
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write("[Accounts]\r\nCount=1\r\nCurrent=0\r\n[Account_0]\r\nLogin=installed\r\nSavePassword=1\r\nPassword=secret\r\n");
    accounts.close();

    QProcessEnvironment env = userEnvironment(display.Name());
    env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), QStringLiteral("login"));
    const ProgramRun r = runProgram(root + QStringLiteral("usr/bin/halvenor"), {}, env);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("login-ms=\\d+ rss-kb=\\d+ window=shown")).match(r.output).hasMatch()) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("ended failed=0"))) << r.output.toStdString();
    EXPECT_EQ(logins, QStringList{QStringLiteral("installed")}) << r.output.toStdString();
    // The history of the session went to the profile.
    EXPECT_TRUE(QFileInfo(profile + QStringLiteral("History")).isDir());
}
