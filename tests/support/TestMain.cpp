// The one main() of every test program: a QApplication on the offscreen platform, so widget
// tests, timers, sockets and posted window messages work the way they do in the client.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/SystemLinesHeard.h"
#include "tests/support/TestListeners.h"
#include "tests/support/TestProgramEnvironment.h"

namespace {

// Each test hears the program's lines from its own start.
class ForgetSystemLinesOfTheLastTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testpeer::SystemLines().Clear(); }
};

}  // namespace

int main(int argc, char** argv)
{
    SetTestProgramEnvironment();
    // A runtime folder of the test's own (mkdtemp makes it 0700): the single-instance sockets and
    // the program channel of one test never meet those of another test or of a running client.
    QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/halvenor-test-XXXXXX";
    const bool ownRuntime = mkdtemp(runtime.data()) != nullptr;
    if (ownRuntime) {
        qputenv("XDG_RUNTIME_DIR", runtime);
        // The desktop's configuration folder too: a client made with a new profile registers
        // itself to start with the session, and tests (and the client programs they start) must
        // not leave such entries among the user's own. Tests of those folders set their own.
        qputenv("XDG_CONFIG_HOME", runtime + "/config");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        InstallTestListeners();
        ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetSystemLinesOfTheLastTest);
        rc = RUN_ALL_TESTS();
    }
    if (ownRuntime)
        QDir(QString::fromLocal8Bit(runtime)).removeRecursively();
    return rc;
}
