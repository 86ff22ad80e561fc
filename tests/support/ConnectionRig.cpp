/*
 * Puts one client into a controlled surrounding and turns what it receives and shows into records
 * a test can wait on and read. Incoming commands pass through wrappers in the command table, which
 * find the rig owning the client, record the body and then call the original handler. Message
 * boxes are answered by a hook and later merged with the system lines into one sequence. The
 * clock, the box hook, the cipher and the command table are shared by the whole program, so the
 * constructor and destructor order matters, and nested rigs must end in reverse order of their
 * making.
 */
#include "tests/support/ConnectionRig.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/protocol/hvCryptClient.h"
#include "platform/SingleInstance.h"
#include "platform/TickCount.h"
#include "tests/support/TestPeer.h"

#include <QRegularExpression>

#include <array>
#include <utility>
#include "tests/support/SystemLinesHeard.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

const QString SystemWindow = QStringLiteral(";sys");

// The newest rig; rigs nest (a second client beside the first), each links to the one before.
ConnectionRig* activeRig = nullptr;
// The command table's own handlers while the outermost rig has put its recording ones in place.
std::array<ServerCommandHandler, 256> ownHandlers{};

// Puts the whole body (code and fields) on the record, then runs the command's own handler on
// the same reader.
template <int Code>
void recordingHandler(hvLinks& client, hvDataGet& data)
{
    // The reader holds just the fields, so the code is put back in front: command 8 is recorded
    // with first byte 0x08, which RecordBody looks for. A client no rig owns is still handled,
    // just not recorded.
    if (ConnectionRig* rig = ConnectionRig::RigOf(client))
        rig->RecordBody(QByteArray(1, char(Code)) + data.GetRest());
    // A code without a handler of its own is recorded and otherwise ignored.
    if (ServerCommandHandler own = ownHandlers[Code])
        own(client, data);
}

// A handler is not told which code it was called for, so each code gets its own instance; the
// sequence 0 to 255 puts the instance for a code at that same index.
template <std::size_t... Codes>
constexpr std::array<ServerCommandHandler, sizeof...(Codes)> makeRecordingHandlers(std::index_sequence<Codes...>)
{
    return {&recordingHandler<int(Codes)>...};
}
const std::array<ServerCommandHandler, 256> recordingHandlers = makeRecordingHandlers(std::make_index_sequence<256>());

// "<Section>#<index>|..." of the rig's language file.
bool readLanguageTag(const QString& text, QString& section, int& index)
{
    // "System#12|..." gives section "System" and index 12. Text without such a tag returns false
    // and leaves both outputs unchanged.
    static const QRegularExpression tag(QStringLiteral("^([A-Za-z]+)#(\\d+)\\|"));
    const QRegularExpressionMatch m = tag.match(text);
    if (!m.hasMatch())
        return false;
    section = m.captured(1);
    index = m.captured(2).toInt();
    return true;
}

}  // namespace

ConnectionRig::ConnectionRig()
{
    // The clock is read through the rig at each call, so Advance takes effect at once. It is set
    // before the client is made, so the client never starts on the real clock.
    SetTickCountSource([this] { return now; });
    hvInstanceMutex::SetRuntimeFolder(runtimeFolder.path());
    CryptClient.Reset();
    CryptClient.Init();
    client = std::make_unique<TfChatClient>();
    client->foundationPart().DataFolder = dataFolder.path() + QLatin1Char('/');
    client->foundationPart().StartupOptions = QStringList{QStringLiteral("-repeat")};
    Application.ResetForTest();
    // The client is made first, then the outermost rig wraps every handler of the table.
    outerRig = activeRig;
    activeRig = this;
    // An inner rig must not do this again: it would save the recording handlers as the original
    // ones, and each would then call itself without end.
    if (!outerRig) {
        for (int code = 0; code < 256; ++code)
            ownHandlers[size_t(code)] = ReplaceServerCommandHandler(code, recordingHandlers[size_t(code)]);
    }
    // Yes/no questions are just counted and answered from questionAnswer; they appear neither in
    // messageBoxes nor in Lines.
    SetMessageBoxHook([this](const sShownMessageBox& box) {
        if (box.buttons == mbButtonsYesNo) {
            ++questions;
            return questionAnswer ? mbResultYes : mbResultNo;
        }
        messageBoxes.append(box.text);
        // The number of system lines present at this moment is the box's place in the order, which
        // Lines uses to merge the two.
        shownBoxes.append(ShownBox{box.text, box.icon, testpeer::SystemLines().Count(SystemWindow)});
        return mbResultOK;
    });
    // A small language file: every text names itself and carries every placeholder, so tests
    // see which text was used and what was put into it.
    QByteArray lng;
    // Each section gets texts 0 to 119 under its own heading.
    for (const char* section : {"MainWindow", "System", "Connection"}) {
        lng += QByteArray(30, '=') + section + "=====\r\n";
        for (int i = 0; i < 120; ++i)
            lng += QByteArray(section) + "#" + QByteArray::number(i)
                + "|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|%MINS%|%REASON%|%CHAN%\r\n";
    }
    client->languagePart().LanguageFile.LoadFromBytes(lng);
}

ConnectionRig::~ConnectionRig()
{
    // The client goes first, while the clock, hook and handlers it may still use are in place. The
    // hook and clock capture this rig, so they must be taken out before it is gone.
    client.reset();
    activeRig = outerRig;
    // An inner rig leaves the wrappers in place, since the outer one still records through them.
    if (!outerRig) {
        for (int code = 0; code < 256; ++code)
            ReplaceServerCommandHandler(code, ownHandlers[size_t(code)]);
        ownHandlers = {};
    }
    Application.ResetForTest();
    SetMessageBoxHook(nullptr);
    CryptClient.Reset();
    CryptClient.Init();
    SetTickCountSource({});
    hvInstanceMutex::SetRuntimeFolder(QString());
}

void ConnectionRig::ConnectTo(const TestPeer& peer)
{
    // The mark is set before Connect, so a command 8 arriving at any later point counts for the
    // new connection.
    client->connectionPart().ConnSettings.Server_address = peer.Address();
    ExpectNewConnection();
    client->connectionPart().Connect();
}

bool ConnectionRig::WaitConnected(int timeoutMs)
{
    return testpeer::PumpUntil([this] { return client->connectionPart().Connected; }, timeoutMs);
}

void ConnectionRig::ExpectNewConnection()
{
    // If one command 8 was handled so far, the mark is 1 and WaitForMode holds out for the second,
    // even when the mode already matches.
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
    // Counts from the rig's start, not from this call, and bodies already recorded satisfy it at
    // once.
    return testpeer::PumpUntil([this, count] { return bodies.size() >= count; }, timeoutMs);
}

// Goes from the newest rig outwards and compares the identity of the links objects. A rig whose
// client is already gone is skipped; null means no rig owns it.
ConnectionRig* ConnectionRig::RigOf(const hvLinks& client)
{
    for (ConnectionRig* rig = activeRig; rig; rig = rig->outerRig)
        if (rig->client && &rig->client->links() == &client.links())
            return rig;
    return nullptr;
}

void ConnectionRig::RecordBody(const QByteArray& body)
{
    bodies.append(body);
    if (body.startsWith('\x08'))
        ++cipherCommands;
    // Runs after the body is stored but before the command's own handler, so the callback sees the
    // client not yet changed by this command.
    if (onBody)
        onBody(body);
}

// Merges boxes and lines by the line count stored with each box. A box shown after two lines has
// linesBefore 2 and comes out when i reaches 2, ahead of the third line. Texts without a language
// tag are dropped from the result but still count as positions.
QList<ConnectionLineInfo> ConnectionRig::Lines() const
{
    QList<ConnectionLineInfo> out;
    const QList<sSystemLine> shown = testpeer::SystemLines().Lines(SystemWindow);
    int box = 0;
    auto addBoxesBefore = [&](int line) {
        for (; box < shownBoxes.size() && shownBoxes[box].linesBefore <= line; ++box) {
            ConnectionLineInfo l;
            l.text = shownBoxes[box].text;
            l.window = QStringLiteral("box");
            l.style = shownBoxes[box].icon == mbIconError ? QStringLiteral("error") : QStringLiteral("information");
            if (readLanguageTag(l.text, l.section, l.index))
                out.append(l);
        }
    };
    for (int i = 0; i < shown.size(); ++i) {
        addBoxesBefore(i);
        ConnectionLineInfo l;
        l.text = shown[i].text;
        l.window = shown[i].window;
        l.style = shown[i].style;
        if (readLanguageTag(l.text, l.section, l.index))
            out.append(l);
    }
    // Boxes shown after the last line are still waiting here.
    addBoxesBefore(int(shown.size()));
    return out;
}

// Both must go together, because the stored positions count lines that no longer exist. The
// messageBoxes list, bodies and counters stay.
void ConnectionRig::ClearLines()
{
    testpeer::SystemLines().Clear();
    shownBoxes.clear();
}

// These lines carry no language tag, so Lines leaves them out. "Error in module 3 (-5)" becomes
// the pair (3, -5).
QList<QPair<int, int>> ConnectionRig::ModuleErrors() const
{
    static const QRegularExpression error(QStringLiteral("^Error in module (\\d+) \\((-?\\d+)\\)$"));
    QList<QPair<int, int>> out;
    for (const QString& text : testpeer::SystemLines().Texts(SystemWindow)) {
        const QRegularExpressionMatch m = error.match(text);
        if (m.hasMatch())
            out.append({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return out;
}

bool ConnectionRig::Terminated() const { return Application.Terminated(); }

bool ConnectionRig::HasLine(const QString& section, int index, const QString& style) const
{
    for (const auto& l : Lines())
        if (l.section == section && l.index == index && (style.isEmpty() || l.style == style))
            return true;
    return false;
}

// Counts system lines and boxes alike, whatever their style.
int ConnectionRig::CountLines(const QString& section, int index) const
{
    int n = 0;
    for (const auto& l : Lines())
        if (l.section == section && l.index == index)
            ++n;
    return n;
}
