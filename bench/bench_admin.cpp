// The administration panel: a 100 MB server log whose last piece arrives, measured from that piece
// until the first screen of lines is on the view (the first pause of the fill, goal under 200 ms),
// and from a cancellation at that pause until the fill has ended.
//
// Run on one core: taskset -c 2 build/bench/bench_admin
//
// The administration panel's accounts list with 100,000 accounts: one rebuild from the stored
// bytes per keystroke of the fast search (parse, filter, sort), with a filter that keeps few rows
// and with an empty one that keeps them all, and a re-sort by name after a header click.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "bench/BenchMain.h"
#include "client/accounts/hvAccounts.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/AdminReplies.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "richview/RichView.h"
#include <QDate>
#include "client/admin/AccountsListModel.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"

namespace {

constexpr qint64 kLogBytes = 100LL * 1024 * 1024 / kBenchScale;

// A log of lines of about 60 characters, as UTF-16 with a byte-order mark.
QByteArray MakeLog()
{
    QString text;
    text.reserve(kLogBytes / 2);
    for (int i = 0; text.size() * 2 < kLogBytes - 200; ++i)
        text += QStringLiteral("2026-12-14 12:%1:%2 user%3 joined channel #main from 10.0.0.1\r\n")
                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 1000);
    return QByteArray("\xFF\xFE", 2) + StringWToBin(text);
}

struct AdminBench {
    AdminBench()
    {
        client = new TfChatClient();
        fChatClient = client;
        client->connectionPart().Connected = true;
        client->connectionPart().PacketCapture = [](int, const QByteArray&) {};
        client->connectionPart().NoteServerVersion(592);
        fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
        client->shellMenuPart().ApplyAdminRights(0x0200, {});
        fAdminPanel->OpenTab(QString(), QString(), 0);
        log = MakeLog();
    }
    ~AdminBench()
    {
        delete fAdminPanel;
        fChatClient = nullptr;
        delete client;
    }
    // The log as code 90 pieces: all but its last kilobyte, then the rest.
    static constexpr int kLastPiece = 1024;
    QByteArray FirstPiece() const
    {
        QByteArray body;
        AppendByte(body, 90);
        AppendByte(body, 0);
        AppendInt(body, qint32(log.size()));
        AppendInt(body, 0);
        AppendStringA32(body, log.left(log.size() - kLastPiece));
        return body;
    }
    QByteArray LastPiece() const
    {
        QByteArray body;
        AppendByte(body, 90);
        AppendByte(body, 1);
        AppendInt(body, qint32(log.size() - kLastPiece));
        AppendStringA32(body, log.right(kLastPiece));
        return body;
    }
    TfChatClient* client = nullptr;
    QByteArray log;
};

AdminBench& Bench()
{
    static AdminBench* bench = [] {
        auto* b = new AdminBench();
        RunBeforeApplicationEnds([b] { delete b; });
        return b;
    }();
    return *bench;
}

// From the last piece's arrival to the first pause of the fill, where the view shows its first
// screen; the fill is cancelled there, and the time until it has ended is counted too.
void BM_ServerLogFirstScreen(benchmark::State& state)
{
    AdminBench& b = Bench();
    const QByteArray first = b.FirstPiece();
    const QByteArray piece = b.LastPiece();
    double firstScreenMs = 0, cancelMs = 0;
    for (auto _ : state) {
        // The download up to its last piece is not what the goal is about.
        state.PauseTiming();
        hvDataGet head;
        head.SetData(first);
        b.client->sessionPart().DispatchServerPacket(head);
        state.ResumeTiming();
        QElapsedTimer clock;
        qint64 firstScreenAt = -1, cancelAt = -1;
        int shownLines = 0;
        // Runs inside the fill's first pause.
        QTimer::singleShot(0, [&] {
            firstScreenAt = clock.nsecsElapsed();
            shownLines = fAdminPanel->rvServerLog->ItemCount();
            ServerLogInterrupt = true;
            cancelAt = clock.nsecsElapsed();
        });
        hvDataGet data;
        data.SetData(piece);
        clock.start();
        b.client->sessionPart().DispatchServerPacket(data);
        const qint64 endedAt = clock.nsecsElapsed();
        if (firstScreenAt < 0) {
            state.SkipWithError("the fill ended without a pause");
            break;
        }
        firstScreenMs += firstScreenAt / 1e6;
        cancelMs += (endedAt - cancelAt) / 1e6;
        benchmark::DoNotOptimize(shownLines);
    }
    state.counters["first_screen_ms"] = benchmark::Counter(firstScreenMs, benchmark::Counter::kAvgIterations);
    state.counters["cancel_ms"] = benchmark::Counter(cancelMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerLogFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

constexpr int kAccounts = 100000;

QByteArray HundredThousandAccounts()
{
    QByteArray payload = WordToBin(kAccounts);   // the server's count wraps at 65,536
    for (int i = 0; i < kAccounts; ++i) {
        AppendByte(payload, i % 3 == 0 ? 1 : 0);
        AppendStringW8(payload, QStringLiteral("account_%1_%2").arg((i * 7919) % kAccounts).arg(i % 97));
        AppendInt(payload, 40000 + (i * 31) % 5000);
        AppendStringA8(payload, QByteArray::fromRawData(reinterpret_cast<const char*>(&i), 4));
        QByteArray id(16, char(i & 0xff));
        AppendStringA8(payload, id);
    }
    return MakeAccountsListData(QStringLiteral("bench.host"), 46000, payload);
}

const QByteArray& AccountsData()
{
    static const QByteArray data = HundredThousandAccounts();
    return data;
}

void BM_AccountsSearchKeystroke(benchmark::State& state)
{
    AccountsListModel model;
    model.SetListData(AccountsData());
    const QString filter = state.range(0) == 0 ? QString() : QStringLiteral("account_123");
    for (auto _ : state) {
        model.Rebuild(filter);
        benchmark::DoNotOptimize(model.RowCount());
    }
    state.counters["rows"] = model.RowCount();
}
BENCHMARK(BM_AccountsSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AccountsSortByName(benchmark::State& state)
{
    AccountsListModel model;
    model.SetListData(AccountsData());
    model.Rebuild({});
    for (auto _ : state) {
        model.HeaderClick(1);
        benchmark::DoNotOptimize(model.Row(0).name);
    }
}
BENCHMARK(BM_AccountsSortByName)->Unit(benchmark::kMillisecond);

}  // namespace
