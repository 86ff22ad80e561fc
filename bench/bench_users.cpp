// Online-user list under load: a full list of 10,000 users, then online and offline notices
// through the dispatcher. Each offline notice looks its user up by name and moves the last user
// into the freed position; each online notice appends.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <random>
#include <vector>

#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/SessionBodies.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

namespace {

QByteArray Body(int code, const QByteArray& payload) {
    QByteArray body;
    AppendByte(body, code);
    return body + payload;
}

QByteArray OnlineBody(const QString& name) {
    QByteArray p;
    AppendWord(p, 0);
    AppendByte(p, 0);
    AppendWord(p, 595);
    AppendStringW8(p, name);
    AppendStringA8(p, QByteArray("\x0A\x00\x00\x01", 4));
    AppendByte(p, 0);
    AppendByte(p, 1);
    return Body(20, p);
}

QByteArray OfflineBody(const QString& name) {
    QByteArray p;
    AppendStringW8(p, name);
    return Body(22, p);
}

QByteArray FullListBody(int n) {
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i) names << QStringLiteral("user%1").arg(i);
    return Body(17, UserList(names));
}

void Dispatch(TfChatClient& client, const QByteArray& body) {
    hvDataGet data;
    data.SetData(body);
    client.sessionPart().DispatchServerPacket(data);
}

void BM_OnlineOfflineEvents(benchmark::State& state) {
    TfChatClient client;
    client.connectionPart().Connected = true;

    constexpr int kUsers = 10000;
    constexpr int kEvents = 100000;
    const QByteArray fullList = FullListBody(kUsers);

    // The event script: pairs of one user going offline and a new one coming online, so the list
    // stays near full. Bodies are built before timing.
    std::mt19937 random(7);
    std::vector<QString> online;
    for (int i = 0; i < kUsers; ++i) online.push_back(QStringLiteral("user%1").arg(i));
    std::vector<QByteArray> events;
    events.reserve(kEvents);
    int next = kUsers;
    for (int i = 0; i < kEvents / 2; ++i) {
        const size_t pick = random() % online.size();
        events.push_back(OfflineBody(online[pick]));
        online[pick] = online.back();
        online.pop_back();
        const QString fresh = QStringLiteral("user%1").arg(next++);
        events.push_back(OnlineBody(fresh));
        online.push_back(fresh);
    }

    for (auto _ : state) {
        state.PauseTiming();
        Dispatch(client, fullList);
        state.ResumeTiming();
        for (const QByteArray& body : events) Dispatch(client, body);
        benchmark::DoNotOptimize(ChatUsers.Count);
    }
    if (ChatUsers.Count != kUsers) state.SkipWithError("the list lost users");
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["ns_per_event"] =
        benchmark::Counter(double(kEvents) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OnlineOfflineEvents)->Unit(benchmark::kMillisecond);

}  // namespace
