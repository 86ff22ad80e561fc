// The history viewer over a large account: opening it on the newest period, loading a whole
// 100 MB month, and a search scan over all month files measured beside grep -c.
#include "bench/BenchMain.h"
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/LogFiles.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// The client's default text limit, and the month of the full-load goal.
constexpr qint64 kHistoryBytes = 500'000'000 / kBenchScale;
constexpr qint64 kMonthBytes = 100'000'000 / kBenchScale;
constexpr int kMonths = 12;
const char* const kWord = "quasar";

struct Fixture {
    QTemporaryDir dir;
    QString hist;
    QStringList monthFiles;
    QString bigMonth;
    double now = 0;

    Fixture()
    {
        hist = dir.path() + "/hist/";
        QDir().mkpath(hist + "acc/System");
        TMemIniFile ini(hist + "ViewerSettings.ini");
        ini.WriteString("Main", "CurrentUser", "acc");
        ini.UpdateFile();
        now = VclNow();
        const int current = VclMonthNumber(now);
        // Twelve months of one busy channel, oldest first, about 500 MB together.
        const qint64 perMonth = kHistoryBytes / kMonths;
        for (int m = 0; m < kMonths; ++m) {
            const int month = current - (kMonths - 1 - m);
            const QDate first(month / 12 - (month % 12 == 0), month % 12 == 0 ? 12 : month % 12, 1);
            double start = DateTimeToVcl(QDateTime(first, QTime(0, 0)));
            double stop = month == current ? now - 0.0001 : DateTimeToVcl(QDateTime(first.addMonths(1), QTime(0, 0))) - 0.0001;
            const QString path = hist + "acc/" + MonthFolderName(month) + "/Channels/#main.hvlog";
            Write(path, perMonth, start, stop, m);
            monthFiles << path;
        }
        bigMonth = hist + "acc/" + MonthFolderName(current) + "/Channels/#big.hvlog";
        Write(bigMonth, kMonthBytes, now - 29.9, now - 0.0001, 99);
    }

    static void Write(const QString& path, qint64 bytes, double start, double stop, int seed)
    {
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QString filler = QStringLiteral("the [b]history[/b] of a busy channel, with some words and a link "
                                              "[url=http://example.org/]here[/url] and more plain text to read :-)");
        sLogRecord r;
        r.kind = LogKind::Text;
        r.flags = 0x09;
        r.ipv4 = QByteArray("\x0a\x00\x00\x01", 4);
        const qint64 approx = 4 + 9 + 2 + 20 + 4 + 3 + 2 * filler.size();
        const qint64 count = bytes / approx;
        QByteArray block;
        for (qint64 i = 0; i < count; ++i) {
            r.time = start + (stop - start) * double(i) / double(count);
            r.name = QStringLiteral("user%1").arg((i * 7 + seed) % 50);
            r.text = (i % 97 == 0) ? filler + QStringLiteral(" quasar ") + QString::number(i) : filler;
            block += EncodeLogRecord(r);
            if (block.size() > (1 << 22)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void WaitShown(TfLogViewerMain& w)
{
    while (!w.ShownOnce || w.Reading)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qint64 ResidentBytes()
{
    QFile statm("/proc/self/statm");
    statm.open(QIODevice::ReadOnly);
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.size() > 1 ? f[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Start-up to the first screen of the newest period (seven days of a channel) over 500 MB.
void BM_OpenNewestPeriod(benchmark::State& state)
{
    Fixture& fx = Shared();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#main"});
        w.show();
        WaitShown(w);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["items"] = w.rvMainLog->ItemCount();
    }
}
BENCHMARK(BM_OpenNewestPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole month of 100 MB shown at once; memory is the resident growth over the file's size.
void BM_FullLoadMonth(benchmark::State& state)
{
    Fixture& fx = Shared();
    TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
    w.show();
    WaitShown(w);
    const qint64 fileSize = QFileInfo(fx.bigMonth).size();
    for (auto _ : state) {
        w.rvMainLog->Clear();
        const qint64 before = ResidentBytes();
        QElapsedTimer t;
        t.start();
        w.cbPeriod->setCurrentIndex(3);   // three months: the whole file
        WaitShown(w);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["file_MB"] = double(fileSize) / 1e6;
        state.counters["rss_growth_per_file_byte"] = double(ResidentBytes() - before) / double(fileSize);
        state.counters["rss_total_per_file_byte"] = double(ResidentBytes()) / double(fileSize);
        state.counters["items"] = w.rvMainLog->ItemCount();
        w.cbPeriod->setCurrentIndex(0);
        WaitShown(w);
    }
}
BENCHMARK(BM_FullLoadMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Counting the records that hold a word in every month file with the viewer's raw-record scan,
// beside grep -c over the same files in the same run.
void BM_SearchHistory(benchmark::State& state)
{
    Fixture& fx = Shared();
    const QString word = QString::fromLatin1(kWord);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 hits = 0;
        for (const QString& path : fx.monthFiles)
            hits += LogFiles::CountRecordsWithText(path, word, true);
        const double ours = t.nsecsElapsed() / 1e9;
        t.restart();
        QProcess grep;
        grep.start("grep", QStringList{"-c", "-a", kWord} + fx.monthFiles);
        grep.waitForFinished(-1);
        const double grepSeconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(ours);
        state.counters["hits"] = double(hits);
        state.counters["grep_ms"] = grepSeconds * 1000;
        state.counters["ratio_to_grep"] = ours / grepSeconds;
    }
}
BENCHMARK(BM_SearchHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}
