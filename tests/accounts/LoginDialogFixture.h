#pragma once
// A main form that counts as connected, the login dialog and its prompts, a fixed machine, a
// temporary data folder, and a record of every packet the login code sends.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>
#include <vector>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/TfChatClient.h"
#include "platform/IniFile.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfChangePassword.h"
#include "client/accounts/hvAccounts.h"
#include "client/accounts/TfInputPassword.h"
#include "client/foundation/wire/hvDataGet.h"
#include "platform/MachineFacts.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/accounts/LoginPart.h"

struct FixedMachine : MachineFacts {
    bool VolumeInformation(quint32& s, quint32& l) const override {
        s = 0x01020304;
        l = 255;
        return true;
    }
    QByteArray VolumePathName() const override { return "\\\\?\\Volume{00000000-0000-0000-0000-000000000001}\\"; }
    QVector<Adapter> Adapters() const override { return {}; }
};

// Whether the program is the active application travels in every login request (flag 0x04). A
// window that an earlier test brought to the front leaves the application counted as active even
// after that window is gone (the window system never reports the loss), so what a test saw
// depended on which tests ran before it. Every login test starts from one known state instead:
// active, as when the user works in the login dialog.
inline void MakeApplicationActive() {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return;
    QWidget probe;
    probe.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    probe.resize(8, 8);
    probe.show();
    probe.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&probe));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
}

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        MakeApplicationActive();
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Config/Accounts"));
        setMachineFacts(&machine);
        Accounts.Init();
        NewAccountFemale = false;
        WasLoggedIn = false;
        client = new TfChatClient();
        fChatClient = client;
        client->foundationPart().DataFolder = root;
        client->connectionPart().Connected = true;
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        fAuthorisation = new TfAuthorisation(hvLinks::OfMainForm());
        fInputPassword = new TfInputPassword();
        fChangePassword = new TfChangePassword(hvLinks::OfMainForm());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            return box.buttons == mbButtonsYesNo ? boxAnswer : mbResultOK;
        });
    }

    void TearDown() override {
        SetMessageBoxHook(nullptr);
        fAuthorisation->CloseQuitsProgram = false;
        delete fChangePassword;
        delete fInputPassword;
        delete fAuthorisation;
        fChatClient = nullptr;
        delete client;
        Accounts.Init();
        setMachineFacts(nullptr);
    }

    static void Feed(void (LoginPart::*handler)(hvDataGet&), TfChatClient* c, const QByteArray& payload) {
        hvDataGet data;
        data.SetData(payload);
        (c->loginPart().*handler)(data);
    }
    void Refuse(int reason, const QByteArray& rest = QByteArray()) {
        Feed(&LoginPart::HandleLoginRefused, client, ByteToBin(reason) + rest);
    }
    void Greeting(const QByteArray& rest = QByteArray()) {
        Feed(&LoginPart::HandleGreeting, client, WordToBin(592) + PackStringA16(QByteArray()) + rest);
    }
    void Accept(const QString& issuedPassword = QString(), int rights = 0) {
        Feed(&LoginPart::HandleLoginAccepted, client,
             ByteToBin(rights) + PackStringA8(QByteArray()) + PackStringW8(issuedPassword) + QByteArray(20, '\0'));
    }
    void AddSaved(const QString& login, const QByteArray& digestHex = QByteArray()) {
        Accounts.SetPassword(login, digestHex, !digestHex.isEmpty());
    }
    // Answers the next modal prompt on its own once it is open.
    template <class F>
    void WhenModal(F action) {
        QTimer::singleShot(0, action);
    }
    std::vector<std::pair<int, QByteArray>> SentWith(int command) const {
        std::vector<std::pair<int, QByteArray>> out;
        for (const auto& p : sent)
            if (p.first == command) out.push_back(p);
        return out;
    }
    // The login name and flags of a 224 packet.
    static QString LoginNameOf224(const QByteArray& p) {
        hvDataGet d;
        d.SetData(p);
        d.ReadWord();
        d.ReadByte();
        d.ReadStringA8();
        return d.ReadStringW8();
    }

    QTemporaryDir dir;
    QString root;
    FixedMachine machine;
    TfChatClient* client = nullptr;
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList boxes;
    int boxAnswer = 6;
};
