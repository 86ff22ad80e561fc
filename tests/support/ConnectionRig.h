#pragma once
// A main form ready for protocol tests: what the connection showed read back from the system line
// store and the message boxes, every body the dispatcher received recorded, a small language
// file whose every text is "<Section>#<index>|%SERV%|%CODE%|..." (the placeholders follow in
// that order: SERV CODE PORT PORT DAYS HOURS MINS REASON CHAN), a private data
// folder, a private runtime folder for the single-instance names, "-repeat" on (so tests do not
// fight over the instance name unless they want to), and a hand-driven tick clock.
//
//     ConnectionRig rig;
//     TestPeer peer;  peer.Listen();
//     rig.ConnectTo(peer);                // Server_address = peer.Address(), Connect()
//     ASSERT_TRUE(peer.TakePacket(244));  // the hello
//     ASSERT_TRUE(rig.WaitForMode(1));    // command 8 handled
//     rig.client->connectionPart().SendPacket(200, {});

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

#include "tests/support/TestPeer.h"
#include "client/parts/Links.h"

class TfChatClient;

// Language sections the connection's lines come from.
namespace testpeer::sections {
inline const QString MW = QStringLiteral("MainWindow");
inline const QString SYS = QStringLiteral("System");
}  // namespace testpeer::sections
class TestPeer;

// A line the connection showed, with the language text it came from: the section and index are
// read off the test language file's self-naming texts. Window ";sys" is the system window, "box"
// a message box (style "information" or "error" from its icon).
struct ConnectionLineInfo {
    QString section;
    int index = 0;
    QString text;
    QString window;
    QString style;
};

class ConnectionRig {
public:
    ConnectionRig();
    ~ConnectionRig();

    std::unique_ptr<TfChatClient> client;
    QTemporaryDir dataFolder;
    QTemporaryDir runtimeFolder;

    // What the connection showed, in order: the language-text lines of the system window and the
    // message boxes. ClearLines forgets both.
    QList<ConnectionLineInfo> Lines() const;
    void ClearLines();
    // The "Error in module" lines of the system window, as (module, code).
    QList<QPair<int, int>> ModuleErrors() const;
    // True once the program was asked to end.
    bool Terminated() const;

    // Every body the command dispatcher received, in order (recorded at the command table, before
    // the command's own handler runs); onBody, when set, runs for each as it comes.
    QList<QByteArray> bodies;
    std::function<void(const QByteArray& body)> onBody;
    QList<QString> messageBoxes;
    bool questionAnswer = true;   // answer of the question box
    int questions = 0;

    // The tick clock the connection reads; Advance moves it.
    uint32_t now = 100000000;
    void Advance(uint32_t ms) { now += ms; }

    void ConnectTo(const TestPeer& peer);
    // Waits until the client holds a connected socket / until it handled the server's command 8
    // of the newest connection and its cipher mode is m.
    bool WaitConnected(int timeoutMs = testpeer::kWaitMs);
    bool WaitForMode(int m, int timeoutMs = testpeer::kWaitMs);
    // Marks the start of a connection the test makes without ConnectTo (a reconnect).
    void ExpectNewConnection();
    int cipherCommands = 0;          // command 8 bodies handled
    int cipherCommandsAtConnect = 0;
    bool WaitForBodies(int count, int timeoutMs = testpeer::kWaitMs);
    // True when a line of that language text was shown (optionally with that style).
    bool HasLine(const QString& section, int index, const QString& style = QString()) const;
    int CountLines(const QString& section, int index) const;

    // Used by the recording handlers the rig puts into the command table.
    static ConnectionRig* RigOf(const hvLinks& client);
    void RecordBody(const QByteArray& body);

private:
    struct ShownBox {
        QString text;
        int icon = 0;
        int linesBefore = 0;  // system-window lines shown before it
    };
    QList<ShownBox> shownBoxes;
    ConnectionRig* outerRig = nullptr;
};
