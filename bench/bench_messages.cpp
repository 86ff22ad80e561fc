// Personal messages: opening a store of 4,999 messages and showing the newest one in the messages
// window; 1,000 personal messages arriving from the test peer in one burst (the longest time the
// event loop did not come round); and a message with a 10 MB picture built and sent to the peer
// (the largest resident size during the send above the size just before it, in all and for the
// client alone: the in-process peer's copy of the frame is part of the first). The board window:
// a section of 1,000 posts listed and sorted, a post page of 10 comments with a picture each
// drawn into the board's view, and the cost per comment of pages of 1,000 to 16,000 comments
// (flat when the cost grows linearly); the longest post list a reply carries (65,535 posts) with
// the memory it takes. Sending: a text of bare web addresses up to the private text's limit
// wrapped in link tags.
//
// Every wait has a deadline and every message box is answered, so a run that goes wrong ends with
// an error instead of hanging: the window never runs a modal loop here, and a burst that stops
// short (a full list, a refused store) is reported as such.
//
// Run on one core: taskset -c 2 build/bench/bench_messages
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/BenchMain.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostPacket.h"
#include "client/messages/BoardPostView.h"
#include "client/model/MessageStoreFiles.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/ReceivedMessageStore.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfMessages.h"
#include "client/inputtext/TfAddLink.h"
#include "client/model/hvMesVis.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/SessionTimers.h"
#include "client/shell/SoundPlayback.h"
#include "richview/RVStyle.h"
#include "richview/RVDocument.h"
#include "richview/RichView.h"
#include "tests/support/BoardPostBytes.h"
#include "tests/support/TestPictures.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "client/parts/ChatRendering.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/model/ReceivedMessageText.h"
#include "client/protocol/hvCryptClient.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/ShellSettingsPart.h"
#include "platform/NotifierContract.h"
#include "tests/support/TestEnvironment.h"
#include "client/parts/ChatSurface.h"

#include <algorithm>

#include <atomic>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

// Every fsync and fdatasync of the process, from any thread, counted on their way to the C
// library: the burst's synced writes are what its disk time is made of.
namespace {
std::atomic<int> syncCalls{0};
}
extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    ++syncCalls;
    return real(fd);
}
extern "C" int fdatasync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    ++syncCalls;
    return real(fd);
}

namespace {

constexpr int kBurst = 1000 / kBenchScale;
constexpr int kStoreSize = hvMesVis::MaxRecords;   // 4,999
const QString kServer = QStringLiteral("chat.example:9751");

QByteArray packedText(const QString& text)
{
    QByteArray p;
    AppendWord(p, 2);
    AppendStringW16(p, text);
    AppendStringW16(p, QStringLiteral("the text it answers, quoted under it"));
    return p;
}

QString someText(int n)
{
    return QStringLiteral("Message %1: the [b]meeting[/b] moved to Thursday, see "
                          "[url=http://example.org/]the plan[/url] :-) and bring the notes.")
        .arg(n);
}

qint64 ResidentKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Gives what the allocator holds free back to the system, so that a round does not grow into
// memory an earlier round (or repetition) freed and look the smaller for it.
void ReturnFreeMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
}

// Starts the peak resident size afresh (Linux: "5" into clear_refs resets VmHWM).
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A main form with the messages window, a private history root and the account "me", every
// message box answered and no sound played.
struct MessagesBench {
    MessagesBench()
    {
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        soundplayback::SetHook([](soundplayback::Request, const QString&) {});
        rig = std::make_unique<ConnectionRig>();
        fChatClient = rig->client.get();
        rig->client->connectionPart().ConnSettings.Server_address = kServer;
        savedRoot = ClientLogs.HistoryFolder;
        ClientLogs.PrepareHistoryFolder(history.path() + QLatin1Char('/'));
        ClientLogs.SetAccount(QStringLiteral("me"));
        Accounts.CurrentLogin = QStringLiteral("me");
        Accounts.MessageStoreLogin = QStringLiteral("me");
        ReceivedMessageStore.Reset();
        fMessages = new TfMessages(hvLinks::OfMainForm());
        rig->client->chatRendering().EnsureChatStyles();
        if (rig->client->chatRendering().StyleSheet(ChatStyleSheet::Messages))
            fMessages->rvMes->SetStyle(rig->client->chatRendering().StyleSheet(ChatStyleSheet::Messages));
        fMessages->resize(630, 400);
    }
    // The board window as the user sees it, at 800 x 600, with the chat's text styles.
    TfForum* ShowForum()
    {
        rig->client->chatSurface().CreateTextStyles();
        auto* forum = new TfForum(hvLinks::OfMainForm());
        fForum = forum;
        forum->resize(800, 600);
        forum->show();
        QApplication::processEvents();
        return forum;
    }
    ~MessagesBench()
    {
        delete fMessages;
        ReceivedMessageStore.Reset();
        Accounts.MessageStoreLogin.clear();
        Accounts.CurrentLogin.clear();
        ClientLogs.HistoryFolder = savedRoot;
        fChatClient = nullptr;
        rig.reset();
        soundplayback::SetHook(nullptr);
        SetMessageBoxHook(nullptr);
    }
    void Connect(TestPeer& peer)
    {
        peer.Listen();
        rig->ConnectTo(peer);
        peer.TakePacket(244);
        rig->WaitForMode(1);
        rig->client->connectionPart().NoteServerVersion(600);
    }
    void Disconnect()
    {
        TfChatClient& c = *rig->client;
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
    }
    QTemporaryDir history;
    QString savedRoot;
    std::unique_ptr<ConnectionRig> rig;
};

void BM_OpenStoreOf4999AndShowTheNewest(benchmark::State& state)
{
    MessagesBench bench;
    const QString path = MessageStorePath(ClientLogs.HistoryFolder, QStringLiteral("me"), kServer);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QByteArray bytes;
        QList<qint32> unread;
        for (int i = 0; i < kStoreSize; ++i) {
            sStoredMessage m;
            m.Id = 1000 + i;
            m.SenderName = QStringLiteral("user%1").arg(i % 37);
            m.Time = 46000 + i / 100.0;
            m.Body = packedText(someText(i));
            bytes += BuildStoreRecord(m);
            if (i % 3 == 0)
                unread << m.Id;
        }
        WriteStoreFile(bytes, path);
        WriteStoreFile(BuildUnreadIds(unread),
                       UnreadMessagesPath(ClientLogs.HistoryFolder, QStringLiteral("me"), kServer));
    }
    fMessages->show();
    for (auto _ : state) {
        state.PauseTiming();
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        state.ResumeTiming();
        ReceivedMessageStore.LoadStore(QStringLiteral("me"));
        if (ReceivedMessages.Count != kStoreSize) {
            state.SkipWithError("the store did not load whole");
            break;
        }
        fMessages->ShowMessageById(quint32(ReceivedMessages.At(ReceivedMessages.Count - 1).Id));
        // Drawn, as the user sees it.
        fMessages->repaint();
    }
    fMessages->hide();
    state.counters["messages"] = ReceivedMessages.Count;
}
BENCHMARK(BM_OpenStoreOf4999AndShowTheNewest)->Unit(benchmark::kMillisecond);

QByteArray Code31(int n)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, QStringLiteral("ann"));
    AppendDouble(p, 46000.5 + n / 86400.0);
    AppendStringA16(p, CompressString(packedText(someText(n))));
    AppendStringA24(p, QByteArray());
    AppendStringA16(p, QByteArray(1, '\0'));
    AppendStringA8(p, QByteArray());
    return p;
}

void BM_BurstOf1000PersonalMessages(benchmark::State& state)
{
    qint64 worstGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MessagesBench bench;
        TestPeer peer;
        bench.Connect(peer);
        // The receipts come back by the thousand: the peer forgets them as they arrive.
        int receipts = 0;
        peer.OnFrame = [&](const PeerFrame& f) {
            receipts += f.command == 206;
            peer.ClearFrames();
        };
        QList<QByteArray> bodies;
        for (int i = 0; i < kBurst; ++i)
            bodies << Code31(i);
        // The event loop's heartbeat: the longest gap between two ticks of a 1 ms timer.
        QElapsedTimer beat;
        qint64 longestGap = 0;
        QTimer heart;
        heart.setInterval(1);
        QObject::connect(&heart, &QTimer::timeout, [&] { longestGap = std::max(longestGap, beat.restart()); });
        state.ResumeTiming();
        beat.start();
        heart.start();
        for (const QByteArray& b : bodies)
            peer.SendCommand(31, b);
        const bool all = testpeer::PumpUntil([&] { return ReceivedMessages.Count >= kBurst && receipts >= kBurst; },
                                             120000);
        heart.stop();
        state.PauseTiming();
        if (!all) {
            state.SkipWithError("the burst did not arrive whole");
            break;
        }
        worstGap = std::max(worstGap, longestGap);
        peer.OnFrame = nullptr;
        bench.Disconnect();
        state.ResumeTiming();
    }
    state.counters["longest_block_ms"] = double(worstGap);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBurst);
}
BENCHMARK(BM_BurstOf1000PersonalMessages)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a user back after a long absence gets: 3,000 personal messages from 100 senders at once,
// through an AES session as a server keeps it, into a client with the notification program in its
// program folder and its program channel open. Side by side, in the same run, its floor: only
// decrypting and parsing the same frames (the cipher, the packet's fields, the inflated text read
// item by item). Reported apart: the user CPU of the process (every thread, the in-process peer's
// reading of the receipts included) against the floor's, the system CPU (most of it the kernel's
// work for the synced writes, which this machine counts as the process's), the number of fsync
// and fdatasync calls, the notifier programs started, the wall time until every receipt went and
// the notifiers stand for the newest messages, and the window's answer to a ping every 20 ms: how
// much later than due the latest tick came.
constexpr int kBigBurst = 3000 / kBenchScale;

struct sCpu {
    double user = 0, system = 0;
};
sCpu ProcessUsage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) * 1000.0 + double(u.ru_utime.tv_usec) / 1000.0,
            double(u.ru_stime.tv_sec) * 1000.0 + double(u.ru_stime.tv_usec) / 1000.0};
}

QByteArray BurstCode31(int n)
{
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, QStringLiteral("sender%1").arg(n % 100));
    AppendDouble(p, 46000.5 + n / 86400.0);
    AppendStringA16(p, CompressString(packedText(someText(n))));
    AppendStringA24(p, QByteArray());
    AppendStringA16(p, QByteArray(1, '\0'));
    AppendStringA8(p, QByteArray());
    return p;
}

// The floor: the frames as they travel (AES-128 under a session key of its own, the same length
// as the peer's), decrypted and parsed as the client parses code 31. Its user CPU, measured the
// way the client's is.
sCpu FloorCpuMs(const QList<QByteArray>& bodies)
{
    static const QByteArray key = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    static hvCryptClient crypt;
    static bool keyed = false;
    if (!keyed) {
        QByteArray blob;
        crypt.BeginKeyExchange(blob);
        crypt.ImportSessionKey(TestPeer::WrapSessionKey(blob, key, 0x660E));
        crypt.SetMode(2);
        keyed = true;
    }
    QList<QByteArray> wire;
    for (const QByteArray& b : bodies)
        wire << TestPeer::AesEncrypt(key, QByteArray(1, char(31)) + b);
    qint64 items = 0;
    const sCpu start = ProcessUsage();
    QByteArray body;
    for (const QByteArray& w : wire) {
        if (crypt.DecryptTo(w.constData(), int(w.size()), body) > 0)
            return {-1, -1};
        hvDataGet data;
        data.SetData(body, body.size());
        data.ReadByte();
        const sIncomingPersonalMessage m = ReadPersonalMessage(data, 600);
        bool cut = false;
        const hvReceivedMessageText text(InflateReceivedText(m.CompressedText, MaxPersonalPackedText, &cut));
        items += text.ItemCount() + text.MainText().size() + m.Sender.size();
    }
    const sCpu end = ProcessUsage();
    benchmark::DoNotOptimize(items);
    return {end.user - start.user, end.system - start.system};
}

void BM_BurstOf3000PersonalMessagesAgainstTheFloor(benchmark::State& state)
{
    double userCpu = 0, systemCpu = 0, floorCpu = 0, wall = 0;
    qint64 worstLate = 0;
    int starts = 0, syncs = 0;
    for (auto _ : state) {
        MessagesBench bench;
        ExternalProcesses.Init();
        TfChatClient& c = *bench.rig->client;
        c.foundationPart().ProgramFolder = testenv::programFolder();
        if (!c.shellWindowPart().OpenProgramChannel()) {
            state.SkipWithError("no program channel");
            break;
        }
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::MessageNotificationCount, 5);
        TestPeer peer;
        peer.HelloReplyMode = 2;
        peer.Listen();
        bench.rig->ConnectTo(peer);
        peer.TakePacket(244);
        if (!bench.rig->WaitForMode(2)) {
            state.SkipWithError("no AES session");
            break;
        }
        c.connectionPart().NoteServerVersion(600);
        int receipts = 0;
        peer.OnFrame = [&](const PeerFrame& f) {
            receipts += f.command == 206;
            peer.ClearFrames();
        };
        QList<QByteArray> bodies;
        for (int i = 0; i < kBigBurst; ++i)
            bodies << BurstCode31(i);
        const int startsBefore = ExternalProcesses.NotifierStarts;
        // The ping: a timer due every 20 ms on the window's thread; each tick's lateness is how
        // long after its due time it came.
        constexpr qint64 kPingMs = 20;
        QElapsedTimer beat;
        qint64 latest = 0;
        QTimer ping;
        ping.setTimerType(Qt::PreciseTimer);
        ping.setInterval(int(kPingMs));
        QObject::connect(&ping, &QTimer::timeout, [&] {
            latest = std::max(latest, beat.restart() - kPingMs);
        });
        // The frames are encrypted and queued on the peer's socket before the clock starts: what is
        // measured is the client taking them in.
        for (const QByteArray& b : bodies)
            peer.SendCommand(31, b);
        QElapsedTimer clock;
        clock.start();
        const sCpu cpu0 = ProcessUsage();
        const int syncs0 = syncCalls.load();
        beat.start();
        ping.start();
        auto newestNotified = [&] {
            return ReceivedMessages.Count > 0
                   && ExternalProcesses.FindNotifier(
                          notifier::MessageCustomData(ReceivedMessages.At(ReceivedMessages.Count - 1).Id))
                          >= 0;
        };
        const bool all = testpeer::PumpUntil(
            [&] { return ReceivedMessages.Count >= kBigBurst && receipts >= kBigBurst && newestNotified(); }, 300000);
        ping.stop();
        const sCpu cpu1 = ProcessUsage();
        const double took = double(clock.nsecsElapsed()) / 1e6;
        syncs += syncCalls.load() - syncs0;
        if (!all) {
            state.SkipWithError("the burst did not arrive whole");
            break;
        }
        // Anything a burst left to the next turns (a second round of notifiers) counts too.
        testpeer::PumpFor(500);
        starts += ExternalProcesses.NotifierStarts - startsBefore;
        const sCpu floor = FloorCpuMs(bodies);
        state.SetIterationTime(took / 1000.0);
        userCpu += cpu1.user - cpu0.user;
        systemCpu += cpu1.system - cpu0.system;
        floorCpu += floor.user;
        wall += took;
        worstLate = std::max(worstLate, latest);
        peer.OnFrame = nullptr;
        bench.Disconnect();
        ExternalProcesses.Cleanup();
        c.shellWindowPart().CloseProgramChannel();
    }
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["user_cpu_ms"] = userCpu / n;
    state.counters["floor_user_cpu_ms"] = floorCpu / n;
    state.counters["user_x_floor"] = floorCpu > 0 ? userCpu / floorCpu : 0;
    state.counters["system_cpu_ms"] = systemCpu / n;
    state.counters["x_floor_all_cpu"] = floorCpu > 0 ? (userCpu + systemCpu) / floorCpu : 0;
    state.counters["syncs"] = syncs / n;
    state.counters["notifier_starts"] = starts / n;
    state.counters["caught_up_ms"] = wall / n;
    state.counters["worst_ping_late_ms"] = double(worstLate);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBigBurst);
}
BENCHMARK(BM_BurstOf3000PersonalMessagesAgainstTheFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(MeasuringIterations(3));

void BM_SendMessageWith10MBPicture(benchmark::State& state)
{
    constexpr int kPicture = 10 * 1000 * 1000 / kBenchScale;
    qint64 peakAbove = 0;
    qint64 clientAbove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MessagesBench bench;
        TestPeer peer;
        peer.KeepLargePayloadsOnly = true;
        bench.Connect(peer);
        qint64 received = 0;
        peer.OnFrame = [&](const PeerFrame& f) {
            if (f.command == 242)
                received = f.payload.size();
            peer.ClearFrames();
        };
        QByteArray picture(kPicture, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 131 + (i >> 9));
        picture[0] = '\x01';   // the picture type: JPEG
        testpeer::PumpFor(50);
        const qint64 idle = ResidentKB("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        {
            sPersonalMessageOut m;
            m.Recipient = QStringLiteral("ben");
            m.PackedText = packedText(QStringLiteral("The photo of the whiteboard"));
            m.HasPicture = true;
            m.PicturePosition = 10;
            m.PicturePart = picture;
            m.PictureId = QByteArray(16, 'p');
            // Built and handed to the connection the way the composer sends: the packet is
            // written as its own frame, and the resend list keeps the message, sharing the picture.
            SendPersonalMessage(bench.rig->client->connectionPart(), m);
        }
        // The peer runs on this thread and has not read a byte yet: so far the peak is the
        // client's alone (building, framing and the first writes to the socket). While the loop
        // runs, the client only drains what it holds and the peer collects the frame.
        clientAbove = std::max(clientAbove, ResidentKB("VmHWM:") - idle);
        const bool sent = testpeer::PumpUntil([&] { return received > kPicture; }, 60000);
        state.PauseTiming();
        if (!sent) {
            state.SkipWithError("the message did not reach the peer");
            break;
        }
        peakAbove = std::max(peakAbove, ResidentKB("VmHWM:") - idle);
        PendingPersonalMessages.Clear();
        peer.OnFrame = nullptr;
        bench.Disconnect();
        state.ResumeTiming();
    }
    state.counters["rss_above_idle_MB"] = double(peakAbove) / 1024.0;
    state.counters["client_above_idle_MB"] = double(clientAbove) / 1024.0;
    state.counters["picture_MB"] = double(kPicture) / 1e6;
    // Multiples of the picture: with the in-process peer's copy of the frame, and the client's own.
    state.counters["x_picture"] = double(peakAbove) * 1024.0 / kPicture;
    state.counters["client_x_picture"] = double(clientAbove) * 1024.0 / kPicture;
}
BENCHMARK(BM_SendMessageWith10MBPicture)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// ---- the board's post view ----
// One post with a page of 10 comments, each with a 100 x 75 thumbnail, read from the server's
// bytes and drawn into the board's rich view, formatted at the window's width. Goal: under 50 ms.
namespace {

void BM_BoardPageOf10CommentsWithPictures(benchmark::State& state)
{
    boardbytes::Post p;
    p.flags = 0x04;
    p.question = QStringLiteral("Which day?");
    p.answers = {{QStringLiteral("Monday"), 3, {}}, {QStringLiteral("Friday"), 1, {}}};
    p.body = QStringLiteral("A post with ten comments on its page.");
    p.commentTotal = 25;
    for (int i = 0; i < 10; ++i) {
        boardbytes::Comment c;
        c.id = 100 + i;
        c.author = QStringLiteral("user%1").arg(i);
        c.time = 46000 + i;
        c.body = QStringLiteral("Comment %1 with a few words of text to lay out.").arg(i);
        c.pictures = {{QByteArray(16, char('a' + i)), testpeer::SolidJpeg(100, 75, QColor(20 * i, 100, 200))}};
        p.comments.append(c);
    }
    const QByteArray reply = boardbytes::Write(p);
    QWidget parent;
    RVStyle style;
    RichView view;
    view.SetStyle(&style);
    view.resize(584, 442);
    hvBoardPostView pv;
    pv.ControlParent = &parent;
    pv.Lang = [](const QString& section, int n) { return section + QLatin1Char('#') + QString::number(n); };
    pv.TimeText = [](double t) { return QString::number(t); };
    for (auto _ : state) {
        pv.Clear();
        view.Clear();
        hvDataGet d;
        d.SetData(reply);
        pv.Draw(view, ReadBoardPost(d), false);
        benchmark::DoNotOptimize(view.DocumentHeight());
    }
    state.counters["comments"] = 10;
}
BENCHMARK(BM_BoardPageOf10CommentsWithPictures)->Unit(benchmark::kMillisecond);

// The cost of a post page must grow with its comments no faster than their number: a reply
// that carries many comments (each with every field short, as a hostile server sends them) is
// read, drawn into the shown board window and its first screen painted, at three sizes four
// times apart. The time per comment (the items rate) stays about the same from one size to the
// next when the cost is linear.
void BM_BoardPostCostPerComment(benchmark::State& state)
{
    const int comments = int(state.range(0)) / kBenchScale;
    boardbytes::Post p;
    p.body = QStringLiteral("A post with many comments.");
    for (int i = 0; i < comments; ++i) {
        // Every field empty: the 28 bytes of the smallest comment.
        boardbytes::Comment c;
        c.id = i;
        c.address = QByteArray();
        p.comments.append(c);
    }
    const QByteArray reply = boardbytes::Write(p);
    MessagesBench bench;
    TfForum* forum = bench.ShowForum();
    QPixmap screen(forum->rvForumWindow->viewport()->size());
    for (auto _ : state) {
        hvDataGet d;
        d.SetData(reply);
        forum->ShowPost(d);
        forum->rvForumWindow->viewport()->render(&screen);
    }
    const RVTable* table = nullptr;
    for (int i = 0; i < forum->rvForumWindow->ItemCount() && !table; ++i)
        table = forum->rvForumWindow->GetTable(i);
    if (!table || table->RowCount() != comments + 2)
        state.SkipWithError("the post was not drawn with every comment");
    state.SetItemsProcessed(int64_t(state.iterations()) * comments);
    state.counters["comments"] = comments;
    delete forum;
    fForum = nullptr;
}
BENCHMARK(BM_BoardPostCostPerComment)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)
    ->Iterations(MeasuringIterations(3));

}  // namespace

// The board window: a section's post list of 1,000 posts (every tenth important, most with
// comments) read from its code 80 reply, ordered, drawn as one table, and its first screen
// painted: what the user waits for. The rows below the first screen (and a screen's height of
// margin) keep estimated heights until they are scrolled to.
namespace {

// A section's post list. `small`: the longest list a reply carries, of short titles and names and
// most posts without comments, as the shortest posts come.
QByteArray boardPostList(int posts, bool small = false)
{
    QByteArray p;
    AppendInt(p, 7);
    AppendStringW8(p, QStringLiteral("Talk"));
    AppendByte(p, 0);
    AppendWord(p, posts);
    for (int i = 0; i < posts; ++i) {
        AppendInt(p, 1000 + i);
        if (small)
            AppendByte(p, i % 100 == 0 ? 0x01 : 0x00);
        else
            AppendByte(p, i % 10 == 0 ? 0x01 : (i % 7 == 0 ? 0x04 : 0x00));
        // Times out of order, a few equal.
        AppendDouble(p, 46000.0 + double((i * 7919) % posts) / 24.0);
        AppendStringW8(p, (small ? QStringLiteral("Post %1") : QStringLiteral("Post number %1 about something")).arg(i));
        AppendStringW8(p, (small ? QStringLiteral("a%1") : QStringLiteral("author%1")).arg(i % 40));
        AppendStringA8(p, QByteArray("\x0a\x00\x00\x01", 4));
        const int comments = small ? (i % 8 == 0 ? 1 + i % 5 : 0) : (i % 3 == 0 ? 0 : i % 50);
        AppendWord(p, comments);
        if (comments > 0) {
            AppendDouble(p, 46100.0 + double(i) / 48.0);
            AppendStringW8(p, (small ? QStringLiteral("r%1") : QStringLiteral("reader%1")).arg(i % 25));
            AppendStringA8(p, QByteArray("\x0a\x00\x00\x02", 4));
        }
    }
    return p;
}

void BM_BoardSectionOf1000PostsListedAndSorted(benchmark::State& state)
{
    MessagesBench bench;
    TfForum* forum = bench.ShowForum();
    const QByteArray reply = boardPostList(1000 / kBenchScale);
    int rows = 0;
    QPixmap screen(forum->rvForumWindow->viewport()->size());
    for (auto _ : state) {
        hvDataGet d;
        d.SetData(reply);
        forum->ShowSectionPosts(d);
        forum->rvForumWindow->viewport()->render(&screen);
        state.PauseTiming();
        for (int i = 0; i < forum->rvForumWindow->ItemCount(); ++i)
            if (RVTable* t = forum->rvForumWindow->GetTable(i))
                rows = t->RowCount() - 1;
        forum->SeenSectionList.clear();
        state.ResumeTiming();
    }
    if (rows != 1000 / kBenchScale)
        state.SkipWithError("the post list did not show every post");
    const RVParaLayout* shown = forum->rvForumWindow->Doc().paras.empty()
                                    ? nullptr
                                    : forum->rvForumWindow->Doc().paras[0].layout.get();
    if (!shown || !shown->table || !shown->table->rowExact[1])
        state.SkipWithError("the first screen was not laid out");
    state.counters["posts"] = rows;
    delete forum;
    fForum = nullptr;
}
BENCHMARK(BM_BoardSectionOf1000PostsListedAndSorted)->Unit(benchmark::kMillisecond);

}  // namespace

// Sending a text of bare web addresses (a personal message, a chat line and a board post all
// wrap them before sending): 5,000 to 40,000 characters, the private text's limit, of addresses
// of the three schemes with a few written links and code blocks among them. The time per 1,000
// characters stays flat when the wrapping is linear; at the limit it must stay under 5 ms.
namespace {

QString textOfBareLinks(int characters)
{
    QString text;
    for (int i = 0; text.size() < characters; ++i) {
        if (i % 50 == 7)
            text += QStringLiteral("[url=http://written.example/%1]a link[/url] ").arg(i);
        else if (i % 50 == 21)
            text += QStringLiteral("[code]http://in.code.example/%1[/code] ").arg(i);
        else
            text += QStringLiteral("%1://site%2.example/page?n=%2 ")
                        .arg(i % 3 == 0 ? QStringLiteral("https") : i % 3 == 1 ? QStringLiteral("http") : QStringLiteral("ftp"))
                        .arg(i);
    }
    text.truncate(characters);
    return text;
}

void BM_WrapBareLinksAtTheLimit(benchmark::State& state)
{
    const QString text = textOfBareLinks(int(state.range(0)) / kBenchScale);
    qsizetype wrapped = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QString t = text;
        TfAddLink::WrapBareLinks(t);
        wrapped = t.size();
        benchmark::DoNotOptimize(t.data());
    }
    if (wrapped <= text.size())
        state.SkipWithError("no address was wrapped");
    state.counters["links"] = double(text.count(QStringLiteral("://")));
    state.counters["us_per_1000_chars"] =
        double(clock.nsecsElapsed()) / 1000.0 / double(state.iterations()) / (double(text.size()) / 1000.0);
}
BENCHMARK(BM_WrapBareLinksAtTheLimit)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The board window: the longest post list a reply can carry (65,535 posts, short titles, most
// without comments: a frame of about 2.5 MB) listed, ordered, drawn as one table and its first
// screen painted. Goals: under a second, and under 100 MB more resident than the empty window,
// at the peak as well as after (the largest of the rounds; each round starts with the allocator's
// free memory given back, so a round never reuses what the round or repetition before it freed and
// every repetition measures what the first does). Measured on 8 busy cores (load 9-11), medians of
// five: 130 MB and 1.20-1.32 s with cells of 208 bytes and the records' strings left as holes;
// 89 MB and 1.06-1.31 s with cells of 128 bytes and the texts packed as read (0.83-0.88 s at a
// load of 9-16 an hour earlier, before and after alike). With the clock texts kept, the
// authors' addresses written out only for an ignore list with rules and the tags built in one
// buffer (profiled, they had taken 14 %, 9 % and 9 % of the time): 0.54-0.73 s against
// 0.70-1.03 s before them (medians of seven, in turns, load 4-5; 0.64-0.99 s against 0.79-1.18 s
// with the first two alone, load 2-5). Half of what is left is each time text's width, measured
// with the font for the column: every post's time text differs (hours apart here, seconds in
// life), so each is shaped once. Counters: list_ms (median of the rounds), floor_ms (decrypting and
// reading the same frame, median of the same rounds), x_floor, frame_mb, rss_mb (resident after the
// list, above the window before it), peak_mb (the peak during it, above the same).
namespace {

// The floor of the post list: its frame as it travels (code 80, sub 1, AES-128 under a session key
// of its own), decrypted and every field of every post read as the client reads them, strings
// made. Wall time of the one thread, as the list's own.
double BoardListFloorMs(const QByteArray& reply)
{
    static const QByteArray key = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    static hvCryptClient crypt;
    static bool keyed = false;
    if (!keyed) {
        QByteArray blob;
        crypt.BeginKeyExchange(blob);
        crypt.ImportSessionKey(TestPeer::WrapSessionKey(blob, key, 0x660E));
        crypt.SetMode(2);
        keyed = true;
    }
    const QByteArray wire = TestPeer::AesEncrypt(key, QByteArray(1, char(80)) + QByteArray(1, char(1)) + reply);
    QElapsedTimer clock;
    clock.start();
    QByteArray body;
    if (crypt.DecryptTo(wire.constData(), int(wire.size()), body) > 0)
        return -1;
    hvDataGet d;
    d.SetData(body, body.size());
    d.ReadByte();
    d.ReadByte();
    qint64 items = d.ReadInt();
    items += d.ReadStringW8().size();
    items += d.ReadByte();
    const int m = d.ReadWord();
    for (int i = 0; i < m && d.Remaining() >= 18; ++i) {
        items += d.ReadInt() + d.ReadByte();
        items += qint64(d.ReadDouble());
        items += d.ReadStringW8().size() + d.ReadStringW8().size() + d.ReadStringA8().size();
        const int comments = d.ReadWord();
        if (comments > 0) {
            items += qint64(d.ReadDouble());
            items += d.ReadStringW8().size() + d.ReadStringA8().size();
        }
    }
    benchmark::DoNotOptimize(items);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_BoardListOf65535Posts(benchmark::State& state)
{
    MessagesBench bench;
    TfForum* forum = bench.ShowForum();
    const int posts = 65535 / kBenchScale;
    const QByteArray reply = boardPostList(posts, true);
    std::vector<double> listed, floors;
    QPixmap screen(forum->rvForumWindow->viewport()->size());
    forum->rvForumWindow->viewport()->render(&screen);
    double rssMB = 0, peakMB = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The list before goes first, so that each round starts from the empty window.
        forum->rvForumWindow->Clear();
        forum->rvForumWindow->Format();
        forum->SeenSectionList.clear();
        QApplication::processEvents();
        ReturnFreeMemory();
        const qint64 before = ResidentKB("VmRSS:");
        ResetPeak();
        QElapsedTimer clock;
        state.ResumeTiming();
        clock.start();
        hvDataGet d;
        d.SetData(reply);
        forum->ShowSectionPosts(d);
        forum->rvForumWindow->viewport()->render(&screen);
        listed.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // The largest of the rounds: a later round may reuse what the allocator kept of the last.
        rssMB = std::max(rssMB, double(ResidentKB("VmRSS:") - before) / 1024.0);
        peakMB = std::max(peakMB, double(ResidentKB("VmHWM:") - before) / 1024.0);
        rows = 0;
        for (int i = 0; i < forum->rvForumWindow->ItemCount(); ++i)
            if (RVTable* t = forum->rvForumWindow->GetTable(i))
                rows = t->RowCount() - 1;
        // The floor in the same round, on the same load.
        floors.push_back(BoardListFloorMs(reply));
        state.ResumeTiming();
    }
    if (rows != posts)
        state.SkipWithError("the post list did not show every post");
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["list_ms"] = median(listed);
    state.counters["floor_ms"] = median(floors);
    state.counters["x_floor"] = median(floors) > 0 ? median(listed) / median(floors) : 0;
    state.counters["frame_mb"] = double(reply.size()) / 1048576.0;
    state.counters["rss_mb"] = rssMB;
    state.counters["peak_mb"] = peakMB;
    delete forum;
    fForum = nullptr;
}
BENCHMARK(BM_BoardListOf65535Posts)->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(5));

}  // namespace
