// A channel receiving 1,000 messages a second from the test peer for 10 seconds: every message is
// framed and enciphered by the peer, parsed, rendered with markup and emoticons, written to the
// history and trimmed (the view is kept at its 5,000-item limit). Reports the process's CPU time
// per message (peer included, it runs in the same thread), the longest time the event loop did
// not come round, and the backlog at the end (messages sent but not yet shown).
#include "bench/BenchMain.h"
#include "bench/NewestShown.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/ChatStyles.h"
#include "client/chat/ChatViewItems.h"
#include "client/chat/markup/MarkupWriter.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/TestPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>
#include "client/parts/ChatLines.h"
#include "client/parts/ChatWindowOpening.h"
#include "client/parts/ChatSurface.h"

namespace {

constexpr int kRate = 1000 / kBenchScale;   // messages per second
constexpr int kSeconds = 10;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}


QByteArray Message(int number)
{
    static const char* words[] = {"the", "meeting", "[b]moved[/b]", "to", "Thursday", ":-)", "because", "half",
                                  "of", "us", "are", "[url=http://example.org/]away[/url]", "and", ";-)", "rooms"};
    QString text;
    for (int w = 0; text.size() < 80; ++w)
        text += QString::fromLatin1(words[(number * 7 + w) % 15]) + QLatin1Char(' ');
    QByteArray p;
    AppendByte(p, 0);
    AppendStringW8(p, QStringLiteral("ann"));
    AppendStringW8(p, QStringLiteral("#bench"));
    AppendWord(p, number & 0xFFFF);
    AppendStringA16(p, CompressString(StringWToBin(text)));
    return p;
}

void BM_Chat_1000PerSecondFromThePeer(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir history;
        auto rig = std::make_unique<ConnectionRig>();
        TestPeer peer;
        peer.Listen();
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        ClientLogs.PrepareHistoryFolder(history.path() + QLatin1Char('/'));
        ClientLogs.SetAccount(QStringLiteral("me"));
        TfChatClient& c = *rig->client;
        c.chatSurface().CreateTextStyles();
        rig->ConnectTo(peer);
        peer.TakePacket(244);
        rig->WaitForMode(1);
        peer.SendCommand(20, testpeer::OnlineUserBody(QStringLiteral("me")));
        peer.SendCommand(20, testpeer::OnlineUserBody(QStringLiteral("ann")));
        testpeer::PumpUntil([] { return ChatUsers.Count == 2; });
        Channels.AddChannel(QStringLiteral("#bench"), 0, 0, QString(), QString(), 0, QString(), QByteArray(),
                            ChatUsers.Count);
        // The events window holds tab position 0, as after start-up.
        c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        c.chatLines().OpenChatWindow(QStringLiteral("#bench"), ChatWindowOpening::Silent);
        RichView* view = ChanVis.ViewOf(QStringLiteral("#bench"));
        if (!view) {
            state.SkipWithError("the chat window did not open");
            break;
        }
        view->resize(800, 600);
        view->show();

        // The event loop's heartbeat: the longest gap between two ticks of a 1 ms timer.
        QElapsedTimer beat;
        qint64 longestGap = 0;
        QTimer heart;
        heart.setInterval(1);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, beat.restart());
        });

        int sent = 0;
        QElapsedTimer clock;
        const qint64 total = qint64(kRate) * kSeconds;
        // The messages are packed beforehand: compressing is the server's work, not the client's.
        std::vector<QByteArray> messages;
        messages.reserve(size_t(total));
        for (int n = 0; n < total; ++n)
            messages.push_back(Message(n));
        QTimer sender;
        sender.setInterval(10);
        QObject::connect(&sender, &QTimer::timeout, [&] {
            // Catch up with the schedule: 1,000 a second whatever the timer's jitter.
            const qint64 due = std::min<qint64>(total, clock.elapsed() * kRate / 1000);
            while (sent < due)
                peer.SendCommand(13, messages[size_t(sent++)]);
        });
        const double cpu0 = CpuSeconds();
        clock.start();
        beat.start();
        heart.start();
        sender.start();
        int backlogAtEnd = 0;
        int maxBacklog = 0;
        // The loop waits for events (no polling), so the process's CPU time is the work alone.
        QTimer sampler;
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            maxBacklog = std::max(maxBacklog, sent - 1 - NewestShown(*view));
        });
        sampler.start();
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        sampler.stop();
        sender.stop();
        backlogAtEnd = sent - 1 - NewestShown(*view);
        const double cpu = CpuSeconds() - cpu0;
        // Let the rest come in, so the counts below are final.
        testpeer::PumpUntil([&] { return NewestShown(*view) == ((sent - 1) & 0xFFFF); }, 5000);
        heart.stop();
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["messages"] = sent;
        state.counters["cpu_us_per_message"] = cpu * 1e6 / std::max(1, sent);
        state.counters["longest_block_ms"] = double(longestGap);
        state.counters["backlog_at_end"] = backlogAtEnd;
        state.counters["max_backlog"] = maxBacklog;
        state.counters["items"] = view->ItemCount();
        Channels.RemoveChannel(QStringLiteral("#bench"));
        rig.reset();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
    }
}
BENCHMARK(BM_Chat_1000PerSecondFromThePeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Markup that a hostile server sends: a text of n link tags and one closing tag at its end. Each
// kind must take time in proportion to the text (the reported complexity is O(N)), not search
// the rest of the text again for every tag.
enum MarkupKind { kUrlTags, kUnfinishedUrlTags, kUrlTagsWithText };

QString HostileMarkup(MarkupKind kind, int n)
{
    switch (kind) {
    case kUrlTags: return QStringLiteral("[url]").repeated(n) + QStringLiteral("[/url]");
    case kUnfinishedUrlTags: return QStringLiteral("[url=").repeated(n) + QStringLiteral("[/url]");
    case kUrlTagsWithText: return QStringLiteral("[url]abcdefghij").repeated(n) + QStringLiteral("[/url]");
    }
    return {};
}

void BM_Markup_HostileLinkTags(benchmark::State& state, MarkupKind kind)
{
    RVStyle styles, mes, forum, info;
    ChatStyles::CreateTextStyles(styles, mes, forum, info);
    const QString text = HostileMarkup(kind, int(state.range(0)));
    for (auto _ : state) {
        RichView view;
        view.SetStyle(&styles);
        MarkupWriter writer;
        writer.AddMarkupText(view, text, false, 0);
        benchmark::DoNotOptimize(view.ItemCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_Markup_HostileLinkTags, url_tags, kUrlTags)
    ->RangeMultiplier(4)->Range(1000 / kBenchScale, 64000 / kBenchScale)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Markup_HostileLinkTags, unfinished_url_tags, kUnfinishedUrlTags)
    ->RangeMultiplier(4)->Range(1000 / kBenchScale, 64000 / kBenchScale)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Markup_HostileLinkTags, url_tags_with_text, kUrlTagsWithText)
    ->RangeMultiplier(4)->Range(1000 / kBenchScale, 64000 / kBenchScale)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}
