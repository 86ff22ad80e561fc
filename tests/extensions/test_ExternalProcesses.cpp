// The companion programs started by the client: their command lines, and a started program
// receiving each item as one argument.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/chat/files/HistoryFileName.h"
#include "client/launcher/hvExternalProcesses.h"
#include "platform/NotifierContract.h"
#include "tests/support/TestPeer.h"

#include <QtTest/QTest>

#include <cerrno>
#include <csignal>

namespace {

TEST(ExternalProcesses, HistoryViewerSourceFollowsTheWindowOrTheUser)
{
    struct Case {
        const char* what;
        QString window, file, user;
        QStringList source;
    };
    const Case cases[] = {
        {"nothing: no source", "", "", "", {}},
        {"a user wins", "#main", "main", "ann", {"-source", "user", "ann"}},
        {"a user by the name of its history file", "", "", "a/b", {"-source", "user", HistoryFileName("a/b")}},
        {"the events window, whatever its file", ";sys", "Events", "", {"-source", "events"}},
        {"a private chat by its file name", "&bob", "bob_", "", {"-source", "user", "bob_"}},
        {"a channel by its file name", "#a b", "a_b", "", {"-source", "channel", "a_b"}},
        {"a file name alone is a channel", "", "x", "", {"-source", "channel", "x"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QStringList args =
            hvExternalProcesses::HistoryViewerArguments("/h/History/", "English", k.window, k.file, k.user, 1);
        EXPECT_EQ(args, QStringList({"-halvenor", "-ld", "/h/History/", "-language", "English"}) + k.source
                            + QStringList({"-monitor", "1"}));
    }
    EXPECT_EQ(hvExternalProcesses::ImageViewerArguments("/c/Cache/ab.jpg", "English", 0),
              QStringList({"-halvenor", "/c/Cache/ab.jpg", "-language", "English", "-monitor", "0"}));
}

struct ExternalProcessesRun : ::testing::Test {
    QTemporaryDir folder;
    hvExternalProcesses launcher;

    // A stand-in program that writes its arguments, one per line, and then waits a little.
    void writeProgram(const char* name, int seconds)
    {
        QFile f(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1/args.txt\"\nsleep %2\n")
                    .arg(folder.path())
                    .arg(seconds)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    void SetUp() override
    {
        launcher.Init();
        launcher.ProgramFolder = folder.path() + QLatin1Char('/');
        launcher.HistoryFolder = QStringLiteral("/h/");
        launcher.LanguageName = QStringLiteral("English");
    }
    void TearDown() override { launcher.Cleanup(); }
};

TEST_F(ExternalProcessesRun, ThePictureReachesTheViewerAsOneArgumentWithoutAShell)
{
    writeProgram(hvExternalProcesses::kImageViewer, 0);
    // Blanks, quotes and shell syntax in a path stay inside the one argument.
    const QString path = QStringLiteral("/tmp/my \"pics\"; $(touch x)/a b.jpg");
    ASSERT_TRUE(launcher.RunImageViewer(path, nullptr));
    const QString out = folder.path() + QStringLiteral("/args.txt");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return launcher.RunningCount() == 0 && QFile::exists(out); }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({"-halvenor", path, "-language", "English", "-monitor", "0"}));
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/x")));
}

TEST_F(ExternalProcessesRun, AMissingProgramFreesItsSlotAndTheHundredAndFirstWaits)
{
    // Not there: started and gone, the slot is free again.
    ASSERT_TRUE(launcher.RunHistoryViewer(QString(), QString(), nullptr, QString()));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return launcher.RunningCount() == 0; }));
    writeProgram(hvExternalProcesses::kHistoryViewer, 20);
    for (int i = 0; i < hvExternalProcesses::kSlots; ++i)
        ASSERT_TRUE(launcher.RunHistoryViewer(QString(), QString(), nullptr, QString())) << i;
    EXPECT_EQ(launcher.RunningCount(), hvExternalProcesses::kSlots);
    EXPECT_FALSE(launcher.RunHistoryViewer(QString(), QString(), nullptr, QString()));
}

}  // namespace

// At the client's end every started program ends with it: one that takes the request to end at
// once and one deaf to it (a notifier still busy starting, say) alike. None is left running or
// unreaped, and the process objects go with them.
TEST_F(ExternalProcessesRun, AtTheEndEveryStartedProgramEndsEvenOneDeafToTheRequest)
{
    for (const bool deaf : {false, true}) {
        SCOPED_TRACE(deaf);
        QFile f(QDir(folder.path()).filePath(QLatin1String(hvExternalProcesses::kNotifier)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(deaf ? "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n" : "#!/bin/sh\nexec sleep 60\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        const int slot = launcher.RunNotifier(QStringLiteral("ann"), notifier::MessageCustomData(1), QStringLiteral("popup"),
                                              QStringLiteral("data"), false);
        ASSERT_GE(slot, 0);
        const pid_t pid = pid_t(launcher.NotifierPid(slot));
        ASSERT_GT(pid, 0);
        // Running (the shell has become the sleep, which ignores TERM when deaf).
        QTest::qWait(300);
        ASSERT_EQ(::kill(pid, 0), 0);
        launcher.Cleanup();
        EXPECT_EQ(launcher.RunningCount(), 0);
        // Gone and reaped: not even a zombie answers.
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

// A companion program the client starts under test sees the test's own desktop bus, the one that
// leads nowhere, as the client does: it never starts a bus of its own through the display.
TEST_F(ExternalProcessesRun, ACompanionProgramInheritsTheTestsBusIsolation)
{
    const QString out = folder.path() + QStringLiteral("/bus.txt");
    QFile f(QDir(folder.path()).filePath(QLatin1String(hvExternalProcesses::kNotifier)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"${DBUS_SESSION_BUS_ADDRESS-unset}\" > '%1'\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    ASSERT_GE(launcher.RunNotifier(QStringLiteral("ann"), notifier::MessageCustomData(2), QStringLiteral("popup"),
                                   QStringLiteral("data"), false),
              0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return launcher.RunningCount() == 0 && QFile::exists(out); }));
    QFile seen(out);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    EXPECT_EQ(seen.readAll(), qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
}

// A program that ended just before the client's end may leave its process object waiting to go
// (its end's handler cannot free it on the spot, and no event loop runs again); the end frees it
// with those of the programs still running.
TEST_F(ExternalProcessesRun, AtTheEndNoProcessObjectIsLeftBehind)
{
    writeProgram(hvExternalProcesses::kImageViewer, 20);
    ASSERT_TRUE(launcher.RunImageViewer(QStringLiteral("/x.jpg"), nullptr));
    // Not there: it fails to start, and its slot is free again.
    ASSERT_TRUE(launcher.RunHistoryViewer(QString(), QString(), nullptr, QString()));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return launcher.RunningCount() == 1; }));
    EXPECT_GE(launcher.ProcessObjects(), 1);
    launcher.Cleanup();
    EXPECT_EQ(launcher.ProcessObjects(), 0);
}

// The parts that keep one notifier per thing (messages, chat windows, screen requests) mark the
// slots of the things there still are and end the rest of their kind: a notifier of another kind,
// or a kept one, stays, whatever slot it holds.
TEST_F(ExternalProcessesRun, EndingTheNotifiersOfAKindSparesTheKeptAndTheOtherKinds)
{
    QFile f(QDir(folder.path()).filePath(QLatin1String(hvExternalProcesses::kNotifier)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\nexec sleep 60\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    const QList<QByteArray> customs = {notifier::MessageCustomData(1), notifier::ChatWindowCustomData(QStringLiteral("#a")),
                                       notifier::MessageCustomData(2), notifier::ScreenRequestCustomData(QStringLiteral("bob")),
                                       notifier::MessageCustomData(3)};
    std::array<bool, hvExternalProcesses::kSlots> kept{};
    for (const QByteArray& custom : customs) {
        const int slot = launcher.RunNotifier(QStringLiteral("n"), custom, QStringLiteral("popup"), QStringLiteral("data"), false);
        ASSERT_GE(slot, 0);
        // The last one started, in the highest slot taken, is kept.
        kept.fill(false);
        kept[size_t(slot)] = true;
    }
    launcher.EndNotifiersOfKind(notifier::KindMessage, kept);
    EXPECT_LT(launcher.FindNotifier(customs[0]), 0);
    EXPECT_GE(launcher.FindNotifier(customs[1]), 0);
    EXPECT_LT(launcher.FindNotifier(customs[2]), 0);
    EXPECT_GE(launcher.FindNotifier(customs[3]), 0);
    EXPECT_GE(launcher.FindNotifier(customs[4]), 0);
    // Nothing kept: the last message goes too, the others' kinds still stay.
    launcher.EndNotifiersOfKind(notifier::KindMessage, {});
    EXPECT_LT(launcher.FindNotifier(customs[4]), 0);
    EXPECT_GE(launcher.FindNotifier(customs[1]), 0);
    launcher.EndNotifiersOfKind(notifier::KindChatWindow, {});
    EXPECT_LT(launcher.FindNotifier(customs[1]), 0);
    EXPECT_GE(launcher.FindNotifier(customs[3]), 0);
}
