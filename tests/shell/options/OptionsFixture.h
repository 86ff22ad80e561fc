/*
 * Puts a real client and its settings windows into a state a test can drive without a server, a
 * network or a user. SetUp marks the connection as open and diverts outgoing packets and message
 * boxes into the lists sent and boxes, which the tests then check; Dispatch feeds commands in from
 * the server's side. The client and its windows are also reachable through global pointers, which
 * SetUp points at this test's objects, so two fixtures cannot be alive together. TearDown undoes
 * the hooks and destroys the windows before the client they work on.
 */
#pragma once
// A main form with the settings dialog, the proxy dialog and the address warning, a data folder
// and a program folder of its own, every packet the client sends and every message box shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/mainform/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"
#include "platform/IniFile.h"
#include "tests/support/SessionBodies.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"

class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; the window pointers
        // start as null, so its deletes then do nothing.
        ASSERT_TRUE(dataDir.isValid() && programDir.isValid());
        QDir(dataDir.path()).mkpath(QStringLiteral("Config"));
        QDir(programDir.path()).mkpath(QStringLiteral("Languages"));
        // Answering OK at once keeps a box from waiting for a user. The hook captures this
        // fixture, so TearDown has to remove it.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes.append(box.text);
            return mbResultOK;
        });
        Application.ResetForTest();
        // Both user lists start from their own defaults, with no settings file.
        UsersListMain.Options = hvUsersList::sULOptions{};
        UsersListMain.LoadSettings(1);
        UsersListStat.Options = hvUsersList::sULOptions{};
        UsersListStat.LoadSettings(0);
        // The tray-icon previews come from the program's own graphic packs.
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        client = std::make_unique<TfChatClient>();
        fChatClient = client.get();
        client->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        client->foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
        // The separator at the end matters: the dialog stores an empty folder setting when the
        // chosen path equals this text.
        client->foundationPart().ReceivedFilesFolder = dataDir.path() + QStringLiteral("/Received/");
        // Start-with-the-desktop entries go to the test's own folder, and are not written at all.
        qputenv("XDG_CONFIG_HOME", dataDir.path().toUtf8());
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, false);
        client->connectionPart().Connected = true;
        // Each entry pairs the command number with its payload, in sending order.
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        // Pending and current address start equal, so a test can see that Apply changes the
        // pending one and leaves the other.
        client->shellSettingsPart().sNetworkSettings.PendingServer_address = QStringLiteral("chat.example.org:5000");
        client->shellSettingsPart().sNetworkSettings.Server_address = QStringLiteral("chat.example.org:5000");
        proxy = new TfProxySetup;
        fProxySetup = proxy;
        warning = new TfChangeAddressWarningDialog;
        fChangeAddressWarningDialog = warning;
        options = new TfOptions;
        fOptions = options;
    }

    void TearDown() override
    {
        delete options;
        delete warning;
        delete proxy;
        // Cleared first, so that whatever looks at the global pointer while the client is being
        // destroyed finds null.
        fChatClient = nullptr;
        client.reset();
        SetMessageBoxHook(nullptr);
        testseams::SetFileChooserSeam(nullptr);
        testseams::SetFontChooserSeam(nullptr);
        Application.ResetForTest();
    }

    // Writes a language file: each section's lines in order.
    void WriteLanguage(const QString& name, const QMap<QString, QStringList>& sections)
    {
        // A header is 30 equals signs, the section name and five more. QMap hands the sections
        // over sorted by name, not in the order the test lists them.
        QString text;
        for (auto it = sections.begin(); it != sections.end(); ++it) {
            text += QString(30, QLatin1Char('=')) + it.key() + QStringLiteral("=====\r\n");
            for (const QString& line : it.value())
                text += line + QStringLiteral("\r\n");
        }
        QFile file(programDir.path() + QStringLiteral("/Languages/") + name + QStringLiteral(".lng"));
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    }

    // Hands one server command to the dispatcher.
    void Dispatch(int code, const QByteArray& payload = QByteArray())
    {
        // The body is the command code followed by the payload, so Dispatch(92) hands over the
        // code alone.
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        client->sessionPart().DispatchServerPacket(data);
    }

    std::vector<QByteArray> SentWith(int command) const
    {
        std::vector<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command)
                out.push_back(p.second);
        return out;
    }

    QString ConfigPath(const char* name) const
    {
        return dataDir.path() + QStringLiteral("/Config/") + QLatin1String(name);
    }

    // Control name and param together pick the binding. The result refers into the table itself
    // and is not a copy.
    const sOptionBinding& Binding(const char* control, int param = 0) const
    {
        for (const sOptionBinding& b : OptionBindings())
            if (qstrcmp(b.control, control) == 0 && b.param == param)
                return b;
        // A function that returns a value cannot use a fatal assertion, so a wrong name marks the
        // test as failed and the first binding stands in.
        ADD_FAILURE() << "no binding " << control;
        return OptionBindings().front();
    }

    QTemporaryDir dataDir;
    QTemporaryDir programDir;
    std::unique_ptr<TfChatClient> client;
    TfOptions* options = nullptr;
    TfProxySetup* proxy = nullptr;
    TfChangeAddressWarningDialog* warning = nullptr;
    QStringList boxes;
    std::vector<std::pair<int, QByteArray>> sent;
};
