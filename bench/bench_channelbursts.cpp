// What a big server sends a channel's user: the log-in list of 10,000 users, 5,000 users joining
// the current channel, and 20,000 stored lines of the channel replayed. Each arrives from the test
// peer through an AES session as a server keeps it, into a client with its main window, skin and
// user list shown and the channel's window open and current. Side by side, in the same run, its
// floor: only decrypting and parsing the same frames (the cipher, then the fields the command's
// handler reads, the replayed texts inflated). Reported: the client's CPU time until everything is
// shown (the in-process peer's writing included), the floor's, their ratio, the wall time, the
// worst lateness of a 20 ms timer on the window's thread (how late the window answers a ping),
// and how often the user list was painted.
//
// Every wait has a deadline; a burst that does not arrive whole is reported as an error.
//
// Run: build/bench/bench_channelbursts   (figures from an optimised build)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

#include "bench/BenchMain.h"
#include "bench/NewestShown.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/ChatViewItems.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/hvChanVis.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/mainform/TfChatClient.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/parts/ChatLines.h"
#include "client/parts/ChatSurface.h"
#include "client/parts/ChatWindowOpening.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/SessionTimers.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/SoundPlayback.h"
#include "richview/RichView.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"

namespace {

constexpr int kListUsers = 10000 / kBenchScale;
constexpr int kJoins = 5000 / kBenchScale;
constexpr int kReplayLines = 20000 / kBenchScale;
const QString kChannel = QStringLiteral("#main");

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

QStringList Names(const QString& stem, int n)
{
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << stem.arg(i);
    return names;
}

// Code 12 in mode 0: the user's own join of the channel, which becomes current; its members are
// the given positions of the online list.
QByteArray OwnJoin(const QString& channel, const std::vector<int>& members)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, channel);
    AppendByte(p, 0);
    AppendByte(p, 3);
    AppendStringW8(p, QStringLiteral("Welcome"));
    AppendStringW8(p, QStringLiteral("ann"));
    AppendDouble(p, 46000.5);
    AppendStringA16(p, QByteArray());
    QByteArray list;
    AppendWord(list, int(members.size()));
    for (int m : members)
        AppendWord(list, m);
    AppendStringA24(p, list);
    return p;
}

QByteArray Joined(const QString& name, const QString& channel)
{
    QByteArray p;
    AppendStringW8(p, name);
    AppendStringW8(p, channel);
    AppendByte(p, 0);
    return p;
}

QByteArray Replay(int sub, const QString& channel)
{
    QByteArray p;
    AppendByte(p, sub);
    AppendStringW8(p, channel);
    return p;
}

// A replayed channel message: the text with markup and emoticons, and its send time.
QByteArray ReplayedMessage(int number, const QString& author)
{
    static const char* words[] = {"the", "meeting", "[b]moved[/b]", "to", "Thursday", ":-)", "because", "half",
                                  "of", "us", "are", "[url=http://example.org/]away[/url]", "and", ";-)", "rooms"};
    QString text;
    for (int w = 0; text.size() < 80; ++w)
        text += QString::fromLatin1(words[(number * 7 + w) % 15]) + QLatin1Char(' ');
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, author);
    AppendStringW8(p, kChannel);
    AppendWord(p, number & 0xFFFF);
    AppendStringA16(p, CompressString(StringWToBin(text)));
    AppendDouble(p, 46000.25 + number / 86400.0);
    return p;
}

// ---- The floor: the same frames enciphered as they travel, decrypted and parsed ----

hvCryptClient& FloorCipher(QByteArray& key)
{
    static const QByteArray sessionKey = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    static hvCryptClient crypt;
    static bool keyed = false;
    if (!keyed) {
        QByteArray blob;
        crypt.BeginKeyExchange(blob);
        crypt.ImportSessionKey(TestPeer::WrapSessionKey(blob, sessionKey, 0x660E));
        crypt.SetMode(2);
        keyed = true;
    }
    key = sessionKey;
    return crypt;
}

// Decrypts each frame and hands its body (the command byte read) to parse; the CPU time spent.
template <typename Parse>
double FloorCpuMs(int code, const QList<QByteArray>& bodies, Parse parse)
{
    QByteArray key;
    hvCryptClient& crypt = FloorCipher(key);
    QList<QByteArray> wire;
    for (const QByteArray& b : bodies)
        wire << TestPeer::AesEncrypt(key, QByteArray(1, char(code)) + b);
    qint64 items = 0;
    const double start = ProcessCpuMs();
    QByteArray body;
    for (const QByteArray& w : wire) {
        if (crypt.DecryptTo(w.constData(), int(w.size()), body) > 0)
            return -1;
        hvDataGet data;
        data.SetData(body, body.size());
        data.ReadByte();
        items += parse(data);
    }
    const double spent = ProcessCpuMs() - start;
    benchmark::DoNotOptimize(items);
    return spent;
}

// The fields of code 17 in its long form, as the online list reads them.
qint64 ParseUserList(hvDataGet& d)
{
    qint64 n = 0;
    const int count = d.ReadWord();
    for (int i = 0; i < count; ++i) {
        n += d.ReadByte();
        n += d.ReadWord();
        n += d.ReadWord();
        n += d.ReadStringW8().size();
        n += d.ReadStringA8().size();
        n += d.ReadByte();
        n += d.ReadStringW8().size();
        n += d.ReadByte();
        n += d.ReadU24();
        n += d.ReadStringW8().size();
    }
    return n;
}

qint64 ParseJoin(hvDataGet& d)
{
    qint64 n = d.ReadStringW8().size();
    n += d.ReadStringW8().size();
    if (d.Remaining() > 0)
        n += d.ReadByte();
    return n;
}

qint64 ParseChannelMessage(hvDataGet& d)
{
    qint64 n = d.ReadByte();
    n += d.ReadStringW8().size();
    n += d.ReadStringW8().size();
    n += d.ReadWord();
    n += BinToStringW(DecompressString(d.ReadStringA16())).size();
    n += qint64(d.ReadDouble());
    return n;
}

// ---- The client ----

// A main form with its skinned main window and user list shown, a private history folder,
// connected to the peer through an AES session, every message box answered and no sound played.
// The commands measured run their own handlers, not the rig's recording ones.
struct ChannelClient {
    ChannelClient()
    {
        ownHandlers.fill(nullptr);
        for (int code : {12, 13, 17, 23, 91}) {
            ownHandlers[size_t(code)] = ReplaceServerCommandHandler(code, nullptr);
            ReplaceServerCommandHandler(code, ownHandlers[size_t(code)]);
        }
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        soundplayback::SetHook([](soundplayback::Request, const QString&) {});
        rig = std::make_unique<ConnectionRig>();
        for (int code : {12, 13, 17, 23, 91})
            recording[size_t(code)] = ReplaceServerCommandHandler(code, ownHandlers[size_t(code)]);
        TfChatClient& c = *rig->client;
        fChatClient = &c;
        ChatUsers.Clear();
        ClientLogs.PrepareHistoryFolder(history.path() + QLatin1Char('/'));
        ClientLogs.SetAccount(QStringLiteral("me"));
        Accounts.CurrentLogin = QStringLiteral("me");
        Accounts.MessageStoreLogin = QStringLiteral("me");
        c.foundationPart().ProgramFolder = testenv::programFolder();
        c.foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
        CreateMainUserList(c);
        c.shellSkinPart().CreatePanelButtons();
        c.shellSkinPart().ApplySkin(QStringLiteral(";std"));
        c.chatSurface().CreateTextStyles();
        c.resize(900, 600);
        c.show();
        QApplication::processEvents();
        c.shellSkinPart().RelayoutMainWindow(true);
        c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        QApplication::processEvents();
        peer.HelloReplyMode = 2;
        peer.Listen();
        rig->ConnectTo(peer);
        peer.TakePacket(244);
        ok = rig->WaitForMode(2);
        c.connectionPart().NoteServerVersion(600);
        // The client's packets (the answers to the list, the keepalives) are read and dropped.
        peer.OnFrame = [this](const PeerFrame&) { peer.ClearFrames(); };
        if (UsersListMain.Tree) {
            paintCounter = std::make_unique<PaintCounter>();
            UsersListMain.Tree->viewport()->installEventFilter(paintCounter.get());
        }
    }
    ~ChannelClient()
    {
        TfChatClient& c = *rig->client;
        peer.OnFrame = nullptr;
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        if (UsersListMain.Tree && paintCounter)
            UsersListMain.Tree->viewport()->removeEventFilter(paintCounter.get());
        for (int code : {12, 13, 17, 23, 91})
            ReplaceServerCommandHandler(code, recording[size_t(code)]);
        Channels.RemoveChannel(kChannel);
        rig.reset();
        fChatClient = nullptr;
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        Accounts.MessageStoreLogin.clear();
        soundplayback::SetHook(nullptr);
        SetMessageBoxHook(nullptr);
    }
    // The list, then the channel joined and its window current, with the given members.
    bool LogInAndJoin(const QStringList& online, const std::vector<int>& members)
    {
        peer.SendCommand(17, UserList(online));
        if (!testpeer::PumpUntil([&] { return ChatUsers.Count == online.size(); }, 60000))
            return false;
        peer.SendCommand(12, OwnJoin(kChannel, members));
        if (!testpeer::PumpUntil([&] { return ChanVis.ViewOf(kChannel) && CurrentChatWindowName() == kChannel; },
                                 60000))
            return false;
        if (RichView* view = ChanVis.ViewOf(kChannel))
            view->show();
        testpeer::PumpFor(100);
        return true;
    }
    static QString CurrentChatWindowName()
    {
        const hvChanVis::sChanVisBase* slot = ChanVis.SlotAt(ChanVis.Current);
        return slot ? slot->Name : QString();
    }

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    };

    QTemporaryDir history;
    std::unique_ptr<ConnectionRig> rig;
    TestPeer peer;
    bool ok = false;
    std::unique_ptr<PaintCounter> paintCounter;
    std::array<ServerCommandHandler, 256> ownHandlers{};
    std::array<ServerCommandHandler, 256> recording{};
};

// The window's answers to a ping: a timer every 20 ms on its thread, and how late its latest tick
// came (the worst over the burst).
struct Ping {
    QTimer timer;
    QElapsedTimer since;
    qint64 worstLateMs = 0;
    Ping()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            worstLateMs = std::max(worstLateMs, since.restart() - 20);
        });
    }
    void Start()
    {
        since.start();
        timer.start();
    }
    void Stop() { timer.stop(); }
};

struct Figures {
    double clientCpu = 0, floorCpu = 0, wall = 0, paints = 0;
    qint64 worstLate = 0;
    int rounds = 0;
    void Add(double cpu, double floor, double took, int listPaints, qint64 late)
    {
        clientCpu += cpu;
        floorCpu += floor;
        wall += took;
        paints += listPaints;
        worstLate = std::max(worstLate, late);
        ++rounds;
    }
    void Report(benchmark::State& state) const
    {
        const double n = std::max(1, rounds);
        state.counters["client_cpu_ms"] = clientCpu / n;
        state.counters["floor_cpu_ms"] = floorCpu / n;
        state.counters["x_floor"] = floorCpu > 0 ? clientCpu / floorCpu : 0;
        state.counters["caught_up_ms"] = wall / n;
        state.counters["ping_worst_late_ms"] = double(worstLate);
        state.counters["list_paints"] = paints / n;
    }
};

// Sends the frames (enciphered and queued on the peer's socket before the clock starts: what is
// measured is the client taking them in), then runs the event loop until done() holds and one
// more turn has drawn what it left. Returns false when the deadline passed first.
using Frames = QList<QPair<int, QByteArray>>;

Frames Framed(int code, const QList<QByteArray>& bodies)
{
    Frames frames;
    for (const QByteArray& b : bodies)
        frames.append({code, b});
    return frames;
}

template <typename Done>
bool Measure(ChannelClient& client, const Frames& frames, Done done, double& cpu, double& took, int& paints,
             qint64& late)
{
    for (const auto& [code, body] : frames)
        client.peer.SendCommand(code, body);
    const int paintsBefore = client.paintCounter ? client.paintCounter->paints : 0;
    Ping ping;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = ProcessCpuMs();
    ping.Start();
    const bool all = testpeer::PumpUntil(done, 300000);
    QApplication::processEvents();
    ping.Stop();
    cpu = ProcessCpuMs() - cpu0;
    took = double(clock.nsecsElapsed()) / 1e6;
    // Anything the burst left to later turns is drawn too, and counted.
    testpeer::PumpFor(300);
    paints = client.paintCounter ? client.paintCounter->paints - paintsBefore : 0;
    late = ping.worstLateMs;
    return all;
}

int InChannelRows()
{
    const hvUsersList::Node* node = UsersListMain.InChannelNode;
    return node ? int(node->Children.size()) : -1;
}

// ---- The benchmarks ----

void BM_LogInListOf10000UsersAgainstTheFloor(benchmark::State& state)
{
    Figures f;
    const QStringList names = Names(QStringLiteral("user%1"), kListUsers - 1) << QStringLiteral("me");
    const QList<QByteArray> bodies{UserList(names)};
    for (auto _ : state) {
        ChannelClient client;
        if (!client.ok) {
            state.SkipWithError("no AES session");
            break;
        }
        double cpu = 0, took = 0;
        int paints = 0;
        qint64 late = 0;
        const bool all = Measure(
            client, Framed(17, bodies),
            [&] { return ChatUsers.Count == kListUsers && UsersListMain.NameTableCount() == kListUsers; }, cpu, took,
            paints, late);
        if (!all) {
            state.SkipWithError("the list did not arrive whole");
            break;
        }
        const double floor = FloorCpuMs(17, bodies, ParseUserList);
        state.SetIterationTime(took / 1000.0);
        f.Add(cpu, floor, took, paints, late);
    }
    f.Report(state);
}
BENCHMARK(BM_LogInListOf10000UsersAgainstTheFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(MeasuringIterations(3));

void BM_5000JoinsAgainstTheFloor(benchmark::State& state)
{
    Figures f;
    const QStringList joining = Names(QStringLiteral("user%1"), kJoins);
    const QStringList online = QStringList{QStringLiteral("me")} + joining;
    QList<QByteArray> bodies;
    for (const QString& name : joining)
        bodies << Joined(name, kChannel);
    for (auto _ : state) {
        ChannelClient client;
        if (!client.ok || !client.LogInAndJoin(online, {0})) {
            state.SkipWithError("no session with the channel joined");
            break;
        }
        const int channel = Channels.FindByName(kChannel);
        double cpu = 0, took = 0;
        int paints = 0;
        qint64 late = 0;
        const bool all = Measure(
            client, Framed(23, bodies),
            [&] {
                return Channels.Items[size_t(channel)]->MemberCount() == kJoins + 1 && InChannelRows() == kJoins + 1;
            },
            cpu, took, paints, late);
        if (!all) {
            state.SkipWithError("the joins did not arrive whole");
            break;
        }
        const double floor = FloorCpuMs(23, bodies, ParseJoin);
        state.SetIterationTime(took / 1000.0);
        f.Add(cpu, floor, took, paints, late);
    }
    f.Report(state);
}
BENCHMARK(BM_5000JoinsAgainstTheFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(MeasuringIterations(3));

void BM_ReplayOf20000LinesAgainstTheFloor(benchmark::State& state)
{
    Figures f;
    // Forty authors, half of them gone since (a replay shows them too).
    const QStringList authors = Names(QStringLiteral("author%1"), 40);
    const QStringList online = QStringList{QStringLiteral("me")} + authors.mid(0, 20);
    QList<QByteArray> lines;
    for (int i = 0; i < kReplayLines; ++i)
        lines << ReplayedMessage(i, authors[i % authors.size()]);
    for (auto _ : state) {
        ChannelClient client;
        if (!client.ok || !client.LogInAndJoin(online, {0, 1, 2})) {
            state.SkipWithError("no session with the channel joined");
            break;
        }
        RichView* view = ChanVis.ViewOf(kChannel);
        // The replay's opening and end around the lines.
        const Frames frames = Frames{{91, Replay(0, kChannel)}} + Framed(13, lines) + Frames{{91, Replay(1, kChannel)}};
        double cpu = 0, took = 0;
        int paints = 0;
        qint64 late = 0;
        const int last = (kReplayLines - 1) & 0xFFFF;
        const bool whole = Measure(
            client, frames, [&] { return !HistoryReplayRunning && NewestShown(*view) == last; },
            cpu, took, paints, late);
        if (!whole) {
            state.SkipWithError("the replay did not arrive whole");
            break;
        }
        const double floor = FloorCpuMs(13, lines, ParseChannelMessage);
        state.SetIterationTime(took / 1000.0);
        f.Add(cpu, floor, took, paints, late);
        state.counters["view_items"] = view->ItemCount();
    }
    f.Report(state);
}
BENCHMARK(BM_ReplayOf20000LinesAgainstTheFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(MeasuringIterations(3));

}  // namespace
