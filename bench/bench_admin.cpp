// The administration panel's accounts list with 100,000 accounts: one rebuild from the stored
// bytes per keystroke of the fast search (parse, filter, sort), with a filter that keeps few rows
// and with an empty one that keeps them all, and a re-sort by name after a header click.
#include <benchmark/benchmark.h>

#include <QDate>

#include "bench/BenchMain.h"
#include "client/admin/AccountsListModel.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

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
