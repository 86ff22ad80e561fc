#pragma once
// A client started the way the program entry starts it, logged in to the test server through its
// real login dialog, with other users as bare wire clients of that server: personal messages as
// they reach and leave a running program.

#include "tests/shell/RunningClientFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WireClient.h"

class RunningMessagesClient : public RunningClientTest {
protected:
    void SetUp() override
    {
        RunningClientTest::SetUp();
        ASSERT_TRUE(server.Listen());
        // The test server, not the scripted peer, is the server of this client.
        folders.writeFile(folders.programFolder + "Defaults.ini",
                          "[Defaults]\r\nServerAddress=" + server.Address().toUtf8() + "\r\n");
    }
    // Starts the client and logs in as `name` through the login dialog.
    void StartAs(const QString& name)
    {
        Start();
        ASSERT_TRUE(testpeer::PumpUntil([] { return fAuthorisation.IsVisible(); })) << "the login dialog";
        QTest::keyClicks(fAuthorisation->eFirstLogin, name);
        QTest::keyClick(fAuthorisation->eFirstLogin, Qt::Key_Return);
        ASSERT_TRUE(server.WaitForLogin(name));
        ASSERT_TRUE(testpeer::PumpUntil([] { return WasLoggedIn; }));
    }

    TestServer server;
};
