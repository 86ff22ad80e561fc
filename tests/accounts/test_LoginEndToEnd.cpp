// The whole way in: a fresh portable data folder, the real start-up, the first-start dialog, the
// connection to the test peer, the greeting, a new name, "login accepted" and the saved account;
// then a second start that logs in with the saved account on its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest/QTest>

#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/mainform/FormCreation.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/mainform/ProgramEntry.h"
#include "client/foundation/wire/TZlib.h"
#include "client/mainform/TfChatClient.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/FileWrite.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "tests/mainform/StartupTestSupport.h"
#include "tests/support/TestPeer.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "tests/support/MainFormParts.h"

namespace {

QByteArray greeting() {
    QByteArray p = WordToBin(592);
    AppendStringA16(p, CompressString(StringWToBin(QStringLiteral("Welcome to the test peer"))));
    return p;
}

QByteArray loginAccepted() {
    QByteArray p;
    AppendByte(p, 0);                 // rights
    AppendStringA8(p, QByteArray());  // server options
    AppendStringW8(p, QString());     // no password issued
    p += QByteArray(20, '\0');        // emoticon pack
    return p;
}

struct Login224 {
    int flags = 0;
    QString name;
};
Login224 readLogin(const QByteArray& payload) {
    hvDataGet d;
    d.SetData(payload);
    Login224 l;
    d.ReadWord();
    l.flags = d.ReadByte();
    d.ReadStringA8();
    l.name = d.ReadStringW8();
    return l;
}

class LoginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(folders.programFolder + "Languages");
        ASSERT_TRUE(QFile::copy(testenv::sourceDir() + "data/Languages/English.lng",
                                folders.programFolder + "Languages/English.lng"));
        // The shipped skins: a start without its default skin ends as a broken installation.
        ASSERT_TRUE(QFile::link(folders.builtProgramFolder() + "Skins", folders.programFolder + "Skins"));
        hvInstanceMutex::SetRuntimeFolder(runtime.path());
        ASSERT_TRUE(peer.Listen());
    }
    void TearDown() override {
        Stop();
        // No key objects may outlive the test: the key table goes before the cipher at exit.
        CryptClient.Reset();
        CryptClient.Init();
        hvInstanceMutex::SetRuntimeFolder(QString());
    }

    // The program entry's steps up to the message loop, with the loop run by the test.
    void Start() {
        Application.ResetForTest();
        Accounts.Init();
        FirstStartAccepted = false;
        WasLoggedIn = false;
        CryptClient.Reset();
        CryptClient.Init();
        fChatClient = new TfChatClient();
        foundationPart().ProcessParameters = QStringList{QStringLiteral("-portable"), QStringLiteral("-repeat")};
        foundationPart().FormCreate();
        ASSERT_FALSE(foundationPart().StartupFailed) << "stage " << foundationPart().StartupStage;
        CreateOtherForms();
        // The windows are declared; the start's own steps build the first-start and login
        // dialogs when they show them.
        ASSERT_TRUE(FormsOnDemand::Available());
        RunPostStartSteps();
    }
    void Stop() {
        if (!fChatClient) return;
        if (TfAuthorisation* login = fAuthorisation.Made()) login->CloseQuitsProgram = false;
        DestroyOtherForms();
        delete fChatClient;
        fChatClient = nullptr;
        Application.ResetForTest();
        Accounts.Init();
    }
    QString dataFolder() const { return fChatClient ? foundationPart().DataFolder : QString(); }

    StartupFolders folders;
    MessageBoxRecorder boxes;
    QTemporaryDir runtime;
    TestPeer peer;
    bool firstStartShown = false;
};

TEST_F(LoginEndToEnd, FirstStartThenNewNameThenAutomaticLogin) {
    // The first-start dialog is modal: answer it from inside its own loop, once it shows (the main
    // window paints before it is built).
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [this, &answer] {
        TfFirstStart* dialog = fFirstStart.Made();
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        firstStartShown = true;
        QTest::keyClicks(dialog->eAddress, peer.Address());
        QTest::mouseClick(dialog->btOK, Qt::LeftButton);
    });
    answer.start();
    Start();
    answer.stop();
    ASSERT_TRUE(firstStartShown);
    EXPECT_FALSE(Application.Terminated());
    const QString data = dataFolder();
    ASSERT_TRUE(data.startsWith(folders.programFolder)) << data.toStdString();

    ASSERT_TRUE(peer.TakePacket(244)) << "hello";
    peer.SendCommand(9, greeting());
    ASSERT_TRUE(testpeer::PumpUntil([] { return fAuthorisation->isVisible(); }));
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pFirstAuthorisation"));
    QTest::keyClicks(fAuthorisation->eFirstLogin, QStringLiteral("Tester"));
    QTest::keyClick(fAuthorisation->eFirstLogin, Qt::Key_Return);

    PeerFrame login;
    ASSERT_TRUE(peer.TakePacket(224, &login));
    const Login224 l = readLogin(login.payload);
    EXPECT_EQ(l.name, QStringLiteral("Tester"));
    EXPECT_EQ(l.flags & 0x01, 0x01);
    // A start that still holds its files (its window not painted yet, or started to the tray)
    // lets them out at the log-in: the account saved then is on the disk at once, not only when
    // the window paints or the program ends, so a kill right after the log-in keeps it.
    const QString accountsPath = data + "Config/Accounts/Accounts.ini";
    const auto endHold = qScopeGuard([] { hvReleaseReplacements(); });
    hvHoldReplacements();
    peer.SendCommand(26, loginAccepted());
    ASSERT_TRUE(testpeer::PumpUntil([] { return Accounts.CurrentLogin == QLatin1String("Tester"); }));
    EXPECT_FALSE(hvHeldReplacement(accountsPath)) << "the account saved at the log-in is still held";
    {
        QFile onDisk(accountsPath);
        ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly)) << "the account saved at the log-in is not on the disk";
        EXPECT_TRUE(TMemIniFile::DecodeFileText(onDisk.readAll()).contains(QStringLiteral("Tester")));
    }
    EXPECT_TRUE(WasLoggedIn);
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_FALSE(fAuthorisation->CloseQuitsProgram);

    // Every later hello of this run says that a login was accepted (bit 1).
    EXPECT_EQ(peer.LastHello().helloFlags, 0x08) << "the first hello, before any login";
    ASSERT_NE(fChatClient, nullptr);
    EXPECT_TRUE(connectionPart().LoginAcceptedThisRun);
    connectionPart().CloseServerSocket();
    connectionPart().Connect();
    ASSERT_TRUE(peer.TakePacket(244)) << "hello of the reconnect";
    EXPECT_EQ(peer.LastHello().helloFlags, 0x0A);

    // On disk afterwards: the saved account and the network settings.
    TMemIniFile accounts(data + "Config/Accounts/Accounts.ini");
    EXPECT_EQ(accounts.ReadInteger("Accounts", "Count", 0), 1);
    EXPECT_EQ(accounts.ReadString("Account_0", "Login", ""), QStringLiteral("Tester"));
    EXPECT_TRUE(QFileInfo(data + "Config/Accounts/Tester/").isDir());
    TMemIniFile network(data + "Config/Network.ini");
    EXPECT_TRUE(network.ReadSections().join(' ').size() > 0);
    QFile nf(data + "Config/Network.ini");
    ASSERT_TRUE(nf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(TMemIniFile::DecodeFileText(nf.readAll()).contains(peer.Address()));

    // Second run: no first-start dialog, the saved account logs in by itself.
    Stop();
    peer.ClearFrames();
    firstStartShown = false;
    QTimer::singleShot(0, [this] {
        firstStartShown = fFirstStart.IsVisible();
        if (firstStartShown) fFirstStart->close();
    });
    Start();
    EXPECT_FALSE(firstStartShown);
    ASSERT_TRUE(peer.TakePacket(244)) << "hello of the second run";
    peer.SendCommand(9, greeting());
    PeerFrame again;
    ASSERT_TRUE(peer.TakePacket(224, &again));
    const Login224 l2 = readLogin(again.payload);
    EXPECT_EQ(l2.name, QStringLiteral("Tester"));
    EXPECT_EQ(l2.flags & 0x09, 0x08) << "saved account, not a new name";
    EXPECT_FALSE(fAuthorisation->isVisible());
    peer.SendCommand(26, loginAccepted());
    ASSERT_TRUE(testpeer::PumpUntil([] { return Accounts.CurrentLogin == QLatin1String("Tester"); }));
}

}  // namespace
