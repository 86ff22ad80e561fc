// The notifiers between two real clients, each its own process, through the test server: what ann
// does announces itself on ben's display (a virtual one, with no taskbar: the notifier stands open
// as a small window), and the test clicks that window as ben's mouse would. The click opens what
// the notifier announces: the request window for ann's wish to see ben's screen, the messages
// window with ann's personal message.
//
// Pictures of ben's screen with the notifier, and after the click, are kept in the folder
// HALVENOR_E2E_SHOTS names, when it is set.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <ostream>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {

struct Scenario {
    const char* name;
    const char* annRole;
    const char* benRole;
    const char* notifierLine;   // what ben says once the notifier runs: "<pid> <caption>" follows
    const char* opened;         // what ben says once the click opened it
    const char* openedText;     // what follows that line
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class NotifiersBetweenClients : public ::testing::TestWithParam<Scenario> {};

TEST_P(NotifiersBetweenClients, AClickOnTheNotifierOpensWhatItAnnounces)
{
    const Scenario& s = GetParam();
    testx11::VirtualDisplay benScreen;
    if (!benScreen.Start(QSize(1024, 768)))
        GTEST_SKIP() << "no Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServer server;
    ASSERT_TRUE(server.Listen());
    ClientRun ann, ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    const QString shots = qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS") ? qEnvironmentVariable("HALVENOR_E2E_SHOTS")
                                                                         : dir.path() + QStringLiteral("/shots");
    ben.display = benScreen.Name();
    const QString program = QStringLiteral("halvenor-e2e-notifiers");
    e2emedia::StartProgram(ben, program, {server.Address(), ben.name, ann.name, ben.profile, QString::fromLatin1(s.benRole), shots});
    e2emedia::StartProgram(ann, program, {server.Address(), ann.name, ben.name, ann.profile, QString::fromLatin1(s.annRole)});

    // ben's notifier: its process and caption, as ben's client says them.
    QString runs;
    const bool announced = testpeer::PumpUntil(
        [&] {
            runs = e2emedia::LineAfter(ben, QString::fromLatin1(s.notifierLine) + QLatin1Char(':'));
            return !runs.isNull() || ben.process.state() == QProcess::NotRunning;
        },
        90000);
    ASSERT_TRUE(announced && !runs.isNull()) << e2emedia::BothOutputs(ann, ben);
    const qint64 pid = runs.section(QLatin1Char(' '), 0, 0).toLongLong();
    const QString caption = runs.section(QLatin1Char(' '), 1);
    EXPECT_TRUE(caption.contains(ann.name)) << caption.toStdString();
    unsigned long window = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] { return (window = benScreen.FindWindow(pid, caption)) != 0; }, 10000))
        << "the notifier's window is not on ben's screen\n" << e2emedia::BothOutputs(ann, ben);
    // ben clicks it.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return benScreen.ClickWindow(window); }, 10000));

    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben}, 150000)) << e2emedia::BothOutputs(ann, ben);
    ASSERT_TRUE(e2emedia::EndedClean(ann) && e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben);
    const QString opened = e2emedia::LineAfter(ben, QString::fromLatin1(s.opened));
    ASSERT_FALSE(opened.isNull()) << e2emedia::BothOutputs(ann, ben);
    EXPECT_EQ(opened, QString::fromLatin1(s.openedText));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotifiersBetweenClients,
    ::testing::Values(Scenario{"screenRequest", "ask-screen", "screen-on-click", "the request's notifier runs",
                               "request window opened", ""},
                      Scenario{"message", "send-message", "read-on-click", "the message's notifier runs",
                               "messages window shows:", "Look at this when you can"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
