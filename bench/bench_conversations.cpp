// The conversations: 3,000 personal messages appended as they arrive, from 3,000 senders (one
// message each) and from one sender (3,000 messages), each logged into the history and told to
// three listeners, as the chat views, the tray popup and the sound are told. An append looks up
// nothing by the conversation's name, so the two cost the same per message; the history writer's
// own cost is measured apart by the runs with the history switched off.
//
// Prints for each run the cost of one message (per_message_us, CPU time of this thread).
//
// Optimised build, pinned, load 13-17: without the history 0.026-0.035 us a message from 3,000
// senders, 0.030-0.037 us from one (was 9.7-11.2 us against 0.33-0.37 us, when every append
// walked all conversations to keep their kept entries within a total); with the history 44-52 us
// against 30-31 us (was 112-126 us against 51-52 us): the difference left is the file system
// making one history file for each new sender.
//
// Run on one core: taskset -c 2 build/bench/bench_conversations
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <ctime>

#include "bench/BenchMain.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/model/hvConversations.h"

namespace {

constexpr int kMessages = 3000 / kBenchScale;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

sConversationEntry Received(const QString& sender, int n)
{
    sReceivedPersonalMessage m;
    m.logName = sender;
    m.author = sender;
    m.text = QStringLiteral("message %1 of the burst, a line of an everyday length").arg(n);
    m.ipv4 = QByteArray("\x0A\x00\x00\x07", 4);
    return {m};
}

// args: the number of senders the messages come from, and whether the history is written.
void BM_PersonalMessagesBySenders(benchmark::State& state)
{
    const int senders = int(state.range(0));
    const bool history = state.range(1) != 0;
    QStringList names;
    for (int s = 0; s < senders; ++s)
        names.append(QStringLiteral("sender%1").arg(s));
    double cpu = 0;
    qint64 told = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        hvClientLogs logs;
        logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History/"));
        logs.SetAccount(QStringLiteral("me"));
        hvConversations conversations;
        conversations.SetLogs(history ? &logs : nullptr);
        for (int l = 0; l < 3; ++l)
            conversations.SubscribeAll([&told](const sConversationEntry& e) { told += e.As<sReceivedPersonalMessage>() ? 1 : 0; });
        // Each message carries its own copy of its sender's name, as one read off the wire does:
        // one sender's messages are not read from one string the cache keeps warm.
        std::vector<sConversationEntry> entries;
        entries.reserve(size_t(kMessages));
        for (int n = 0; n < kMessages; ++n) {
            const QString& sender = names[n % senders];
            entries.push_back(Received(QString(sender.constData(), sender.size()), n));
        }
        state.ResumeTiming();
        const double start = ThreadCpuSeconds();
        for (int n = 0; n < kMessages; ++n)
            conversations.Append(entries[size_t(n)]);
        cpu += ThreadCpuSeconds() - start;
    }
    if (told != qint64(state.iterations()) * kMessages * 3)
        state.SkipWithError("a message was not told to every listener");
    state.counters["per_message_us"] = cpu * 1e6 / double(qint64(state.iterations()) * kMessages);
    state.SetItemsProcessed(qint64(state.iterations()) * kMessages);
}
BENCHMARK(BM_PersonalMessagesBySenders)
    ->ArgNames({"senders", "history"})
    ->Args({kMessages, 1})
    ->Args({1, 1})
    ->Args({kMessages, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(MeasuringIterations(5));

}  // namespace
