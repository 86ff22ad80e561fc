// The plug-in host's costs with the sample plug-in (tests/support/plugin): one event delivered to
// 32 started plug-ins (queued by NotifyPlugins, handed over by the posted message's pass), and the
// premoderation of one chat message through 4 started plug-ins that leave it as it is.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "client/model/UserRecords.h"
#include "client/extensions/hvPluginsClass.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/WideStrings.h"
#include "tests/support/plugin/SamplePluginState.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/FoundationPart.h"

namespace {

// Sets up a chat client with a chosen number of copies of the sample plug-in started, and times
// the host calling them. The constructor fills a temporary folder, lets the client scan and start
// what is there, then collects a pointer to each plug-in's recorded state. The benchmarks compare
// the number of pointers with the number requested before timing, then drive the global Plugins
// object directly. A rig must outlive the loop that uses it, and its records are emptied at
// intervals.
class PluginRig {
public:
    explicit PluginRig(int count)
    {
        const QString sample = QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../tests/plugins/halvenor_sample_plugin.hvplug");
        QDir().mkpath(folder.path() + QStringLiteral("/Plugins"));
        // Names run p00, p01 and so on. Separate files matter because dlopen returns the same
        // library for the same file, and its static state would then be shared.
        for (int i = 0; i < count; ++i)
            QFile::copy(sample, folder.path() + QStringLiteral("/Plugins/p%1.hvplug").arg(i, 2, 10, QLatin1Char('0')));
        client = std::make_unique<TfChatClient>();
        client->foundationPart().ProgramFolder = folder.path() + QLatin1Char('/');
        client->extensionsPart().ScanPlugins();
        // Runs over what the scan found, not over count, so states can end up shorter than
        // requested.
        for (int i = 0; i < int(Plugins.count); ++i) {
            client->extensionsPart().StartPlugin(i);
            // RTLD_NOLOAD loads nothing: it yields a handle only if the library is already in the
            // process, so null means this plug-in is not loaded and it is skipped.
            void* h = dlopen(QFile::encodeName(folder.path() + QStringLiteral("/Plugins/") + Plugins.Slots[size_t(i)].fileName)
                                 .constData(),
                             RTLD_NOW | RTLD_NOLOAD);
            if (!h)
                continue;
            auto fn = reinterpret_cast<void* (*)()>(dlsym(h, "SampleState"));
            // Gives back only the reference taken by the dlopen above. The one that already kept
            // the library loaded remains, so fn can still be called.
            dlclose(h);
            if (fn)
                states.push_back(static_cast<SamplePluginState*>(fn()));
        }
    }
    void Forget()
    {
        for (SamplePluginState* s : states) {
            s->events.clear();
            s->premoderated.clear();
        }
    }
    // Members are destroyed in reverse order, so the client goes before the folder holding its
    // plug-in files is deleted.
    QTemporaryDir folder;
    std::unique_ptr<TfChatClient> client;
    // Not owned: these point to state handed out by the plug-ins.
    std::vector<SamplePluginState*> states;
};

void BM_EventToThirtyTwoPlugins(benchmark::State& state)
{
    auto rig = std::make_unique<PluginRig>(32);
    // The counter below divides by 32, so a smaller set would give a false cost per plug-in.
    if (rig->states.size() != 32) {
        state.SkipWithError("the sample plug-in did not start 32 times");
        return;
    }
    QByteArray event = BuildUnknownUserRecord(QStringLiteral("ann"));
    event += PackStringW32(QStringLiteral("#main")) + PackStringW32(QStringLiteral("a channel message of ordinary length"));
    int n = 0;
    for (auto _ : state) {
        Plugins.QueueEvent(PluginEvent::ChannelMessage, event);
        Plugins.DeliverEvents();
        // The records would otherwise grow for the whole run. Clearing every 1024 passes, with the
        // clock stopped, keeps the cost of pausing rare.
        if (++n % 1024 == 0) {
            state.PauseTiming();
            rig->Forget();
            state.ResumeTiming();
        }
    }
    // Rate plus invert gives elapsed seconds divided by deliveries: 1000 iterations in 3.2 ms make
    // 32000 deliveries, or 1e-7 s (100 ns) each.
    state.counters["per_plugin_ns"] =
        benchmark::Counter(double(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventToThirtyTwoPlugins)->Unit(benchmark::kMicrosecond);

void BM_PremoderationThroughFourPlugins(benchmark::State& state)
{
    auto rig = std::make_unique<PluginRig>(4);
    if (rig->states.size() != 4) {
        state.SkipWithError("the sample plug-in did not start 4 times");
        return;
    }
    const QString message = QStringLiteral("a channel message of ordinary length, with a few more words in it");
    int n = 0;
    for (auto _ : state) {
        // Each pass starts from the original text, and a change to this copy would leave message
        // untouched.
        QString text = message;
        benchmark::DoNotOptimize(Plugins.Premoderate(0, text, 40000));
        if (++n % 1024 == 0) {
            state.PauseTiming();
            rig->Forget();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PremoderationThroughFourPlugins)->Unit(benchmark::kMicrosecond);

}  // namespace
