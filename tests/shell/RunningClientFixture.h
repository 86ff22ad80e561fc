#pragma once
// A client started the way the program entry starts it (-portable -repeat), with the English
// texts, connected to the test peer, and logged in through the real login dialog.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/mainform/FormCreation.h"
#include "client/mainform/ProgramEntry.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/text/WindowPlacement.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/WindowPositions.h"
#include "platform/SingleInstance.h"
#include "tests/mainform/StartupTestSupport.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"
#include "tests/support/MainFormParts.h"

// The greeting, with a login template when the flags are given.
inline QByteArray RunningGreeting(int templateFlags = -1, const QString& loginTemplate = QString())
{
    QByteArray p = WordToBin(592);
    AppendStringA16(p, CompressString(StringWToBin(QStringLiteral("Welcome"))));
    if (templateFlags >= 0) {
        AppendByte(p, templateFlags);
        AppendStringW8(p, loginTemplate);
    }
    return p;
}

inline QByteArray RunningLoginAccepted()
{
    QByteArray p;
    AppendByte(p, 0);                 // rights
    AppendStringA8(p, QByteArray());  // server options
    AppendStringW8(p, QString());     // no password issued
    p += QByteArray(20, '\0');        // emoticon pack
    return p;
}

class RunningClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(folders.programFolder + "Languages");
        ASSERT_TRUE(QFile::copy(testenv::sourceDir() + "data/Languages/English.lng",
                                folders.programFolder + "Languages/English.lng"));
        PrepareProgramFolder();
        hvInstanceMutex::SetRuntimeFolder(runtime.path());
        ASSERT_TRUE(peer.Listen());
        // A server address from the start: no first-start dialog.
        folders.writeFile(folders.programFolder + "Defaults.ini",
                          "[Defaults]\r\nServerAddress=" + peer.Address().toUtf8() + "\r\n");
    }
    void TearDown() override
    {
        Stop();
        CryptClient.Reset();
        CryptClient.Init();
        hvInstanceMutex::SetRuntimeFolder(QString());
    }
    // What a test's program folder holds beyond the language file.
    virtual void PrepareProgramFolder() {}

    // The program entry's steps up to the message loop, then the window shown as it shows it.
    void Start()
    {
        StartWithoutPostSteps();
        RunPostStartSteps();
        fChatClient->show();
    }
    // The main form and the other windows declared, before the post-start steps.
    void StartWithoutPostSteps()
    {
        Application.ResetForTest();
        Accounts.Init();
        WasLoggedIn = false;
        CryptClient.Reset();
        CryptClient.Init();
        ResetWindowPlaceFlags(WindowPlaces);
        fChatClient = new TfChatClient();
        foundationPart().ProcessParameters = QStringList{QStringLiteral("-portable"), QStringLiteral("-repeat")};
        foundationPart().FormCreate();
        ASSERT_FALSE(foundationPart().StartupFailed) << "stage " << foundationPart().StartupStage;
        CreateOtherForms();
    }
    void Stop()
    {
        if (!fChatClient)
            return;
        if (TfAuthorisation* login = fAuthorisation.Made())
            login->CloseQuitsProgram = false;
        DestroyOtherForms();
        delete fChatClient;
        fChatClient = nullptr;
        Application.ResetForTest();
        Accounts.Init();
    }
    // Greeting, the saved-or-new login "Tester" and "login accepted".
    void LogIn(const QByteArray& greeting = RunningGreeting())
    {
        ASSERT_TRUE(peer.TakePacket(244)) << "hello";
        peer.SendCommand(9, greeting);
        if (!peer.TakePacket(224, nullptr, 500)) {
            ASSERT_TRUE(testpeer::PumpUntil([] { return fAuthorisation->isVisible(); }));
            QTest::keyClicks(fAuthorisation->eFirstLogin, QStringLiteral("Tester"));
            QTest::keyClick(fAuthorisation->eFirstLogin, Qt::Key_Return);
            ASSERT_TRUE(peer.TakePacket(224));
        }
        peer.SendCommand(26, RunningLoginAccepted());
        ASSERT_TRUE(testpeer::PumpUntil([] { return WasLoggedIn; }));
    }

    StartupFolders folders;
    MessageBoxRecorder boxes;
    QTemporaryDir runtime;
    TestPeer peer;
};
