// Throughput of the wire-format primitives: reading and building packet bodies, the send queue,
// and the zlib wrapper.
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/wire/hvMemString.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

constexpr int kBodyBytes = 1 << 20;

QString Text(int units, int seed)
{
    QString s(units, Qt::Uninitialized);
    for (int i = 0; i < units; ++i)
        s[i] = QChar(char16_t(0x0410 + (seed + i) % 64));
    return s;
}

// One record of mixed fields, the shape of a typical server command.
void AppendRecord(QByteArray& body, int i, const QString& name, const QString& text, const QByteArray& key)
{
    AppendByte(body, i & 0xFF);
    AppendWord(body, i & 0xFFFF);
    AppendU24(body, i & 0xFFFFFF);
    AppendInt(body, -i);
    body += Int64ToBin(qint64(i) << 20);
    AppendDouble(body, 45000.5 + i);
    AppendStringW8(body, name);
    AppendStringW16(body, text);
    AppendStringA8(body, key);
}

struct MixedBody {
    QString name = Text(12, 1);
    QString text = Text(60, 7);
    QByteArray key = QByteArray(16, '\x5A');
    QByteArray body;
    int records = 0;
    MixedBody()
    {
        while (body.size() < kBodyBytes)
            AppendRecord(body, records++, name, text, key);
    }
};

const MixedBody& Mixed()
{
    static const MixedBody m;
    return m;
}

void BM_ReadMixedBody(benchmark::State& state)
{
    const MixedBody& m = Mixed();
    for (auto _ : state) {
        hvDataGet d;
        d.SetData(m.body, m.body.size());
        qint64 sum = 0;
        for (int i = 0; i < m.records; ++i) {
            sum += d.ReadByte() + d.ReadWord() + d.ReadU24() + d.ReadInt() + d.ReadInt64();
            sum += qint64(d.ReadDouble());
            sum += d.ReadStringW8().size() + d.ReadStringW16().size() + d.ReadStringA8().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * m.body.size());
}
BENCHMARK(BM_ReadMixedBody);

void BM_WriteMixedBody(benchmark::State& state)
{
    const MixedBody& m = Mixed();
    for (auto _ : state) {
        QByteArray body;
        for (int i = 0; i < m.records; ++i)
            AppendRecord(body, i, m.name, m.text, m.key);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * m.body.size());
}
BENCHMARK(BM_WriteMixedBody);

// 64-byte texts (32 code units) as W16 fields, one after another.
void BM_ReadW16Strings(benchmark::State& state)
{
    QByteArray body;
    int count = 0;
    while (body.size() < kBodyBytes)
        AppendStringW16(body, Text(32, count++));
    for (auto _ : state) {
        hvDataGet d;
        d.SetData(body, body.size());
        qsizetype total = 0;
        for (int i = 0; i < count; ++i)
            total += d.ReadStringW16().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ReadW16Strings);

void BM_WriteW16Strings(benchmark::State& state)
{
    const QString text = Text(32, 3);
    const int count = kBodyBytes / 66;
    for (auto _ : state) {
        QByteArray body;
        for (int i = 0; i < count; ++i)
            AppendStringW16(body, text);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(count) * 66);
}
BENCHMARK(BM_WriteW16Strings);

void BM_ReadIntegers(benchmark::State& state)
{
    QByteArray body;
    while (body.size() < kBodyBytes) {
        AppendInt(body, int(body.size()));
        AppendWord(body, 7);
        AppendByte(body, 1);
    }
    const int records = int(body.size() / 7);
    for (auto _ : state) {
        hvDataGet d;
        d.SetData(body, body.size());
        qint64 sum = 0;
        for (int i = 0; i < records; ++i)
            sum += d.ReadInt() + d.ReadWord() + d.ReadByte();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ReadIntegers);

// The send queue of a file transfer: 16,000-byte records in, the socket taking odd amounts out.
void BM_MemStringQueue(benchmark::State& state)
{
    const QByteArray record(16000, 'r');
    qint64 moved = 0;
    for (auto _ : state) {
        hvMemString q;
        q.Reserve(50000, 10);
        for (int i = 0; i < 256; ++i) {
            q.Append(record);
            q.Consume(q.Used() > 40000 ? 15001 : 9000);
        }
        moved += 256 * qint64(record.size());
        benchmark::DoNotOptimize(q.Data());
    }
    state.SetBytesProcessed(moved);
}
BENCHMARK(BM_MemStringQueue);

// Draining a large queue in small chunks must stay linear.
void BM_MemStringDrainLarge(benchmark::State& state)
{
    const QByteArray big(8 << 20, 'b');
    for (auto _ : state) {
        hvMemString q;
        q.Reserve(50000, 10);
        q.Append(big);
        while (q.Used() > 0)
            q.Consume(1460);
        benchmark::DoNotOptimize(q.Used());
    }
    state.SetBytesProcessed(state.iterations() * big.size());
}
BENCHMARK(BM_MemStringDrainLarge);

QByteArray ChatText()
{
    QString s;
    QRandomGenerator random(3);
    while (s.size() < 100000)
        s += QStringLiteral("Hello, this is message number %1 in the channel. ").arg(random.bounded(1000));
    return StringWToBin(s);
}

void BM_CompressString(benchmark::State& state)
{
    const QByteArray text = ChatText();
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressString(text).size());
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_CompressString);

void BM_DecompressString(benchmark::State& state)
{
    const QByteArray text = ChatText();
    const QByteArray packed = CompressString(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecompressString(packed).size());
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DecompressString);

} // namespace
