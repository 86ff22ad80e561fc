// What the client maps to show its first window: the libraries it loads on first use (the
// multimedia module with Qt Multimedia and the sound server behind it, the speech and JPEG codecs,
// the spelling checker, the X extensions and the resolver's parser) are neither linked into the program nor loaded before its first window has
// painted.
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString clientProgram() { return testenv::programFolder() + QStringLiteral("halvenor"); }

// Libraries of the first use: none may come before the first window.
const char* const kLoadedOnFirstUse[] = {"libhv_multimedia", "libQt6Multimedia", "libpulse", "libspeex", "libspeexdsp",
                                         "libturbojpeg", "libhunspell", "libXext", "libXtst", "libXss",
                                         "libXfixes", "libresolv"};

}  // namespace

// The system's loader lists every library the program maps before main().
TEST(StartupLibraries, TheProgramLinksNoneOfTheLibrariesItLoadsOnFirstUse)
{
    if (!QFile::exists(clientProgram()))
        GTEST_SKIP() << "the client program is not built";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(clientProgram(), {});
    ASSERT_TRUE(p.waitForFinished(30000)) << "the loader's listing did not end";
    const QString listing = QString::fromLocal8Bit(p.readAllStandardOutput());
    ASSERT_TRUE(listing.contains(QStringLiteral("libQt6Widgets"))) << listing.toStdString();
    for (const char* lazy : kLoadedOnFirstUse)
        EXPECT_FALSE(listing.contains(QLatin1String(lazy))) << lazy << " is linked:\n" << listing.toStdString();
}

// A first start with a fresh profile, as a new user meets it, up to the first painted window: the
// loader's own account of every library opened while running shows none of them before the
// window's report.
TEST(StartupLibraries, NoneIsLoadedBeforeTheFirstWindowHasPainted)
{
    if (!QFile::exists(clientProgram()))
        GTEST_SKIP() << "the client program is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString profile = dir.filePath(QStringLiteral("profile/"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HALVENOR_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("share")));
    // A new profile starts with the desktop session: its autostart entry goes to the test's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.remove(QStringLiteral("HALVENOR_AUDIO"));
    env.remove(QStringLiteral("HALVENOR_CAMERA"));
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(clientProgram(), {QStringLiteral("-cfg_") + profile});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the client did not start and quit";
    const QString output = QString::fromLocal8Bit(p.readAll());
    const qsizetype report = output.indexOf(QStringLiteral("startup-ms="));
    ASSERT_GE(report, 0) << "no report of the first window:\n" << output.right(2000).toStdString();
    ASSERT_TRUE(output.left(report).contains(QStringLiteral("libQt6Widgets"))) << "the loader said nothing";
    for (const char* lazy : kLoadedOnFirstUse)
        EXPECT_FALSE(output.left(report).contains(QLatin1String(lazy))) << lazy << " came before the first window";
    // The start's pictures (the skin's bitmaps, the packs' icons) are read without image plug-ins.
    EXPECT_FALSE(output.left(report).contains(QLatin1String("/imageformats/"))) << "an image plug-in came before the first window";
}
