// History log append and read-back, and emoticon pack loading.
#include <benchmark/benchmark.h>

#include "client/chat/files/FileCache.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/chat/files/VclTime.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/foundation/text/FileHelpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The running number makes every text different. Both the append benchmark and the generated log
// use it, so the two work on the same kind of record.
QString typicalText(int i)
{
    return QStringLiteral("Hello everyone, this is a fairly ordinary chat line number %1 :)").arg(i);
}

// 100,000 channel records appended through the writer, free-space check and totals included.
void BM_AppendChannelRecords(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Preparing the folder and setting the account stay off the clock. The logs object belongs
        // to the loop body, so its destruction at the end of the iteration is timed along with the
        // writes.
        state.PauseTiming();
        hvClientLogs logs;
        logs.PrepareHistoryFolder(dir.path() + QStringLiteral("/History%1/").arg(qint64(state.iterations())));
        logs.SetAccount(QStringLiteral("bench"));
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            logs.WriteTextMessage(0, QStringLiteral("Lobby"), typicalText(i), QByteArray("\x0A\x00\x00\x05", 4),
                                  QStringLiteral("someone"), 0, 0x09);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendChannelRecords)->Arg(100000)->Unit(benchmark::kMillisecond);

// Encodes whole records until the chunk reaches 1 MiB, then writes that same chunk until at least
// the requested bytes are there. The file therefore ends on a record boundary but may overshoot:
// 100,000,000 bytes take 96 writes, about 100.7 MB.
QString bigLogPath(QTemporaryDir& dir, qint64 bytes)
{
    const QString path = dir.filePath(QStringLiteral("big.hvlog"));
    QByteArray chunk;
    const double now = VclNow() - 1;
    for (int i = 0; chunk.size() < (1 << 20); ++i) {
        sLogRecord r;
        r.time = now;
        r.kind = LogKind::Text;
        r.flags = 0x09;
        r.name = QStringLiteral("someone");
        r.text = typicalText(i);
        chunk += EncodeLogRecord(r);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (qint64 written = 0; written < bytes; written += chunk.size())
        file.write(chunk);
    return path;
}

// Reading a 100 MB log back into whole records, in the viewer's chunks of 8 MB.
void BM_ReadLogFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = bigLogPath(dir, 100 * 1000 * 1000);
    // Taken from the disk because the file is longer than requested; the throughput below rests on
    // the real size.
    const qint64 size = qint64(GetFileSizeOf(path));
    qint64 records = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray buffer;
        sLogRecord r;
        for (;;) {
            const QByteArray chunk = file.read(8 * 1000 * 1000);
            if (chunk.isEmpty())
                break;
            // The buffer may still begin with the front part of a record that the previous chunk
            // cut off; appending completes it.
            buffer += chunk;
            qint64 p = 0, used = 0;
            // Stops at the first bytes that do not decode as a whole record, normally the one cut
            // off at the chunk's end. p then marks where it begins.
            while (DecodeWholeLogRecord(buffer.constData() + p, buffer.size() - p, r, used) == LogDecode::Record) {
                p += used;
                ++records;
            }
            // One removal per chunk moves the unfinished tail to the front once, not once for each
            // record.
            buffer.remove(0, p);
        }
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * size);
    // The count runs on over all iterations, so the division gives the records in one file.
    state.counters["records"] = double(records) / double(state.iterations());
}
BENCHMARK(BM_ReadLogFile)->Unit(benchmark::kMillisecond);

// The same file through plain read() calls: what `cat file > /dev/null` costs.
void BM_ReadLogFileRaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = bigLogPath(dir, 100 * 1000 * 1000);
    const qint64 size = qint64(GetFileSizeOf(path));
    QByteArray buffer(1 << 20, '\0');
    for (auto _ : state) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        // Both the end of the file (0) and an error (-1) end the loop.
        while (::read(fd, buffer.data(), size_t(buffer.size())) > 0) {
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ReadLogFileRaw)->Unit(benchmark::kMillisecond);

// A pack of 1,000 pictures (999 are taken), loaded from the program folder and indexed.
void BM_LoadSmiliesPack(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    static QGuiApplication* app = nullptr;
    // The library may call this function several times, and Qt allows one application object per
    // process, so it is made only if none exists. The platform must be set before the constructor,
    // which reads it.
    if (!app && !QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
    const QString source = qEnvironmentVariable("HALVENOR_SOURCE_DIR", QStringLiteral(HALVENOR_BENCH_SOURCE_DIR));
    hvSmilies shipped;
    shipped.PackData = ReadFileBytes(source + QStringLiteral("/data/DefaultSmilies.hvpack"));
    if (!shipped.ParsePack(false)) {
        state.SkipWithError("the shipped pack does not parse");
        return;
    }
    sSmiliesPackSource pack;
    pack.groups = {QStringLiteral("One"), QStringLiteral("Two")};
    for (int i = 0; i < 1000; ++i) {
        // Wraps round the shipped pictures when there are fewer than 1,000; the codes built from i
        // stay unique, and the groups alternate between 0 and 1.
        const auto& s = shipped.Smilies[size_t(i) % shipped.Smilies.size()];
        pack.smilies.push_back({quint8(i % 2), QStringLiteral(":s%1:").arg(i), s.type, s.picture});
    }
    QTemporaryDir dir;
    WriteFileBytes(EncodeSmiliesPack(pack), dir.path() + QStringLiteral("/DefaultSmilies.hvpack"));
    for (auto _ : state) {
        hvSmilies smilies;
        smilies.ProgramFolder = dir.path() + QStringLiteral("/");
        smilies.SelectPack(DefaultSmiliesPackId() + QByteArray(4, '\0'));
        if (smilies.SmilieCount() != 999)
            state.SkipWithError("pack not loaded");
    }
}
BENCHMARK(BM_LoadSmiliesPack)->Unit(benchmark::kMillisecond);

} // namespace
