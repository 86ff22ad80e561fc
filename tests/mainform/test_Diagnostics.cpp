// Checkpoints, application-error lines and module lines in the system window.
#include "client/mainform/hvApplication.h"
#include "tests/mainform/StartupTestSupport.h"
#include "platform/TickCount.h"

#include <stdexcept>
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "tests/support/SystemLinesHeard.h"

namespace {

// Drives a form's foundation part with faults and module errors, then compares the lines recorded
// for the ";sys" window word for word. The tick count comes from the fixture's own counter, so
// elapsed times are exact and nothing waits. A typical test sets a checkpoint, moves the counter,
// reports a fault and reads the lines back. The last test feeds the chat lines directly, to show
// that other windows stay separate from ";sys".
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source reads the member on each call, so adding to it in a test moves the clock at
        // once. The form is a member and is therefore built before this source is installed.
        SetTickCountSource([this] { return now; });
    }
    // The source captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { SetTickCountSource(nullptr); }
    QStringList sysLines() const { return testpeer::SystemLines().Texts(QStringLiteral(";sys")); }

    uint32_t now = 1000000;
    MainFormFixture f;
};

TEST_F(Diagnostics, ApplicationErrorLineNamesBuildServerCheckpointAndElapsedTime)
{
    f.form->foundationPart().TraceCheckpoint(110);
    now += 15;
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("Access violation"));
    ASSERT_EQ(sysLines().size(), 1);
    // The third number is the checkpoint, the fourth the milliseconds since it was set: 1000015 -
    // 1000000 = 15.
    EXPECT_EQ(sysLines()[0], QStringLiteral("Application error (595, 100, 110, 15): \"Access violation\""));
    const sSystemLine line = testpeer::SystemLines().Lines(QStringLiteral(";sys")).at(0);
    EXPECT_EQ(line.style, QStringLiteral("error"));
    EXPECT_TRUE(line.toHistory);
    EXPECT_TRUE(line.withTime);
    EXPECT_TRUE(line.shownText.endsWith(QStringLiteral(" ") + line.text));
    EXPECT_GT(line.shownText.size(), line.text.size() + 8);
}

TEST_F(Diagnostics, SameFaultWithinASecondIsReportedOnce)
{
    f.form->foundationPart().TraceCheckpoint(200);
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("x"));
    now += 999;
    // Dropped at 999 ms. The dropped repeat must not restart the second, or the next call, 1 ms
    // later, would be dropped too.
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("x"));
    EXPECT_EQ(sysLines().size(), 1);
    now += 1;  // 1000 ms after the first line
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("x"));
    ASSERT_EQ(sysLines().size(), 2);
    // The elapsed time counts from the checkpoint, not from the last report.
    EXPECT_EQ(sysLines()[1], QStringLiteral("Application error (595, 100, 200, 1000): \"x\""));
}

TEST_F(Diagnostics, OtherPlaceOrOtherMessageIsReportedAgain)
{
    f.form->foundationPart().TraceCheckpoint(300);
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("same"));
    f.form->foundationPart().TraceCheckpoint(301);
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("same"));
    // Checkpoint and clock are unchanged here, so the new message alone earns the third line.
    f.form->foundationPart().ApplicationException(nullptr, QStringLiteral("other"));
    ASSERT_EQ(sysLines().size(), 3);
    EXPECT_TRUE(sysLines()[1].startsWith(QStringLiteral("Application error (595, 100, 301, 0)")));
}

TEST_F(Diagnostics, ModuleLines)
{
    f.form->foundationPart().ReportModuleError(ErrorModule::InputFocus, 11, false);
    // Leaving out the last argument gives the "Error in module" wording, as true does; false gives
    // "is activated".
    f.form->foundationPart().ReportModuleError(ErrorModule::FrameType, 0);
    f.form->foundationPart().ReportModuleError(ErrorModule::OversizedFrame, 214, true);
    EXPECT_EQ(sysLines(), QStringList({QStringLiteral("Module 60 (11) is activated"),
                                       QStringLiteral("Error in module 51 (0)"),
                                       QStringLiteral("Error in module 55 (214)")}));
    // The "is activated" line carries the error style as well.
    for (const sSystemLine& l : testpeer::SystemLines().Lines(QStringLiteral(";sys")))
        EXPECT_EQ(l.style, QStringLiteral("error"));
}

TEST_F(Diagnostics, ExceptionsLeavingAnEventHandlerBecomeLinesNotCrashes)
{
    // GuardedNotify is handed no form, so the global must hold this one for the lines to be found
    // here.
    fChatClient = f.form;
    f.form->foundationPart().TraceCheckpoint(157);
    const bool delivered = GuardedNotify(nullptr, [] () -> bool { throw std::runtime_error("boom"); });
    EXPECT_FALSE(delivered);
    now += 5000;
    // A thrown int carries no text, so the quotes stay empty.
    GuardedNotify(nullptr, [] () -> bool { throw 42; });
    // A handler that returns normally passes its result through and adds no line, so the count
    // stays at two.
    EXPECT_TRUE(GuardedNotify(nullptr, [] { return true; }));
    ASSERT_EQ(sysLines().size(), 2);
    EXPECT_EQ(sysLines()[0], QStringLiteral("Application error (595, 100, 157, 0): \"boom\""));
    EXPECT_EQ(sysLines()[1], QStringLiteral("Application error (595, 100, 157, 5000): \"\""));
}

TEST_F(Diagnostics, EventsWindowAndChannelLinesAreKeptApart)
{
    // A channel's line goes to its open window.
    f.form->chatLines().OpenChatWindow(QStringLiteral("main"), ChatWindowOpening::Silent);
    f.form->chatLines().AddSystemLine(QStringLiteral("joined"), QStringLiteral(";"), false, false, QStringLiteral("system"));
    f.form->chatLines().AddSystemLine(QStringLiteral("hello"), QStringLiteral("main"));
    EXPECT_EQ(testpeer::SystemLines().Texts(QStringLiteral(";")), QStringList({QStringLiteral("joined")}));
    const sSystemLine plain = testpeer::SystemLines().Lines(QStringLiteral(";")).at(0);
    EXPECT_EQ(plain.shownText, QStringLiteral("joined"));
    EXPECT_FALSE(plain.toHistory);
    const sSystemLine chan = testpeer::SystemLines().Lines(QStringLiteral("main")).at(0);
    EXPECT_EQ(chan.style, QStringLiteral("normal"));
    // A channel line carries the time only; the program's own windows carry date and time.
    EXPECT_EQ(chan.shownText.size(), 8 + 1 + 5);
    EXPECT_TRUE(sysLines().isEmpty());
}

}  // namespace
