// The administration panel of real clients, each its own process, through the test server: an
// administrator opens the Activation tab of a server that has activation off (as a new server
// has), finds the settings standing alone with the switch that turns activation on, and turns it
// on; a second administrator who opens the tab afterwards finds it on, with the requests' tabs.
//
// Pictures of the panel at each point are kept in the folder HALVENOR_E2E_SHOTS names, when it
// is set.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerAdmin.h"

using e2emedia::ClientRun;

namespace {

std::string outputOf(const ClientRun& r) { return QString::fromUtf8(r.output).toStdString(); }

}  // namespace

TEST(AdminPanelBetweenClients, WithActivationOffTheTabShowsItsSettingsAndTheSwitchTurnsItOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServer server;
    server.AdminNames = {QStringLiteral("ann"), QStringLiteral("ben")};
    ASSERT_TRUE(server.Listen());
    const AdminServerState& state = AdminStateOf(server);
    ASSERT_FALSE(state.ActivationRequired);
    const QString shots = qEnvironmentVariableIsSet("HALVENOR_E2E_SHOTS") ? qEnvironmentVariable("HALVENOR_E2E_SHOTS")
                                                                         : dir.path() + QStringLiteral("/shots");
    const QString program = QStringLiteral("halvenor-e2e-admin");

    ClientRun ann;
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    e2emedia::StartProgram(ann, program, {server.Address(), ann.name, ann.profile, QStringLiteral("turn-on"), shots});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann}, 150000)) << outputOf(ann);
    ASSERT_TRUE(e2emedia::EndedClean(ann)) << outputOf(ann);
    // Off: the settings alone, no tab bar, the switch there to be clicked, the message read-only.
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("activation first: ")).toStdString(),
              "tabs 0 whole 1 requests 0 options 1 switch 1 checked 0 apply 1 editable 0")
        << outputOf(ann);
    // Switched on and applied: the server took it, and the page it sent back shows the requests'
    // tabs beside the settings, each whole (the bar that was hidden is laid out again for them),
    // the switch on and the message editable.
    EXPECT_TRUE(state.ActivationRequired);
    EXPECT_EQ(e2emedia::LineAfter(ann, QStringLiteral("activation after apply: ")).toStdString(),
              "tabs 1 whole 1 requests 1 options 1 switch 1 checked 1 apply 1 editable 1")
        << outputOf(ann);

    ClientRun ben;
    ASSERT_TRUE(e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    e2emedia::StartProgram(ben, program, {server.Address(), ben.name, ben.profile, QStringLiteral("look"), shots});
    ASSERT_TRUE(e2emedia::WaitEnded({&ben}, 150000)) << outputOf(ben);
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << outputOf(ben);
    const QString seen = e2emedia::LineAfter(ben, QStringLiteral("activation first: "));
    EXPECT_TRUE(seen.startsWith(QStringLiteral("tabs 1 whole 1 requests 1 "))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral(" checked 1 "))) << seen.toStdString();
    EXPECT_TRUE(state.ActivationRequired);
}
