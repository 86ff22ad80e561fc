#include "tests/support/ConnectionRig.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/SingleInstance.h"
#include "platform/TickCount.h"
#include "tests/support/TestPeer.h"

ConnectionRig::ConnectionRig()
{
    SetTickCountSource([this] { return now; });
    hvInstanceMutex::SetRuntimeFolder(runtimeFolder.path());
    CryptClient.Reset();
    CryptClient.Init();
    client = std::make_unique<TfChatClient>();
    ConnectionPart& c = *client;
    client->DataFolder = dataFolder.path() + QLatin1Char('/');
    client->StartupOptions = QStringList{QStringLiteral("-repeat")};
    c.ConnectionLineHook = [this](const ConnectionLineInfo& l) { lines.append(l); };
    c.ModuleErrorHook = [this](int m, int code) { moduleErrors.append({m, code}); };
    c.ServerBodyHook = [this](const QByteArray& b) {
        bodies.append(b);
        if (b.startsWith('\x08'))
            ++cipherCommands;
    };
    SetMessageBoxHook([this](const sShownMessageBox& box) {
        if (box.buttons == mbButtonsYesNo) {
            ++questions;
            return questionAnswer ? mbResultYes : mbResultNo;
        }
        messageBoxes.append(box.text);
        return mbResultOK;
    });
    c.TerminateHook = [this] { ++terminations; };
    // A small language file: every text names itself and carries every placeholder, so tests
    // see which text was used and what was put into it.
    QByteArray lng;
    for (const char* section : {"MainWindow", "System"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i)
                + "|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|%MINS%|%REASON%|%CHAN%\r\n";
    }
    client->LanguageFile.LoadFromBytes(lng);
}

ConnectionRig::~ConnectionRig()
{
    client.reset();
    SetMessageBoxHook(nullptr);
    CryptClient.Reset();
    CryptClient.Init();
    SetTickCountSource({});
    hvInstanceMutex::SetRuntimeFolder(QString());
}

void ConnectionRig::ConnectTo(const TestPeer& peer)
{
    client->ConnSettings.Server_address = peer.Address();
    ExpectNewConnection();
    client->Connect();
}

bool ConnectionRig::WaitConnected(int timeoutMs)
{
    return testpeer::PumpUntil([this] { return client->Connected; }, timeoutMs);
}

void ConnectionRig::ExpectNewConnection()
{
    cipherCommandsAtConnect = cipherCommands;
}

bool ConnectionRig::WaitForMode(int m, int timeoutMs)
{
    // The client starts in mode 1: only a handled command 8 of this connection says the mode
    // is the server's choice (and that the body lists hold it).
    return testpeer::PumpUntil([this, m] { return cipherCommands > cipherCommandsAtConnect && CryptClient.Mode() == m; },
                               timeoutMs);
}

bool ConnectionRig::WaitForBodies(int count, int timeoutMs)
{
    return testpeer::PumpUntil([this, count] { return bodies.size() >= count; }, timeoutMs);
}

bool ConnectionRig::HasLine(const QString& section, int index, const QString& style) const
{
    for (const auto& l : lines)
        if (l.section == section && l.index == index && (style.isEmpty() || l.style == style))
            return true;
    return false;
}

int ConnectionRig::CountLines(const QString& section, int index) const
{
    int n = 0;
    for (const auto& l : lines)
        if (l.section == section && l.index == index)
            ++n;
    return n;
}
