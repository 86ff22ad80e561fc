// The history viewer over a large account: opening it on the newest period, the first screen of
// a 100 MB month, opening that month for three months and finding a word in it, finding every hit
// of a word in it one "Find Next" at a time, the memory held after opening it, loading the whole
// month, a search scan over all month files measured beside grep -c, and the find dialog's search
// through a shown month measured beside grep -c and grep -ci on that file. The viewer and grep run alternately in one run; figures are medians.
#include "bench/BenchMain.h"
#include "historyviewer/TfLogViewerMain.h"
#include "historyviewer/LogFiles.h"
#include "richview/TFindDialog.h"
#include "client/chat/files/HistoryLogRecord.h"
#include "client/chat/files/VclTime.h"
#include "platform/IniFile.h"
#include "richview/RichView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <unistd.h>

namespace {

// The client's default text limit, and the month of the full-load goal.
constexpr qint64 kHistoryBytes = 500'000'000 / kBenchScale;
constexpr qint64 kMonthBytes = 100'000'000 / kBenchScale;
constexpr int kMonths = 12;
// The shown month the find dialog searches.
constexpr qint64 kFindMonthBytes = 50'000'000 / kBenchScale;
const char* const kWord = "quasar";
// A word only the big month's newest record holds: finding it from the top reads the whole month.
const char* const kRareWord = "pulsar";

struct Fixture {
    QTemporaryDir dir;
    QString hist;
    QStringList monthFiles;
    QString bigMonth;
    QString findMonth;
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
        Write(bigMonth, kMonthBytes, now - 29.9, now - 0.0002, 99);
        QFile last(bigMonth);
        last.open(QIODevice::Append);
        last.write(EncodeLogRecord([&] {
            sLogRecord r;
            r.time = now - 0.0001;
            r.kind = LogKind::Text;
            r.flags = 0x09;
            r.name = QStringLiteral("user1");
            r.text = QStringLiteral("the last word: ") + QString::fromLatin1(kRareWord);
            return r;
        }()));
        findMonth = hist + "acc/" + MonthFolderName(current) + "/Channels/#find.hvlog";
        WriteForFind(findMonth, kFindMonthBytes, now - 29.9, now - 0.0001);
    }

    // A month for the find dialog. The word comes in three spellings, at most once a record, and
    // a record that holds it ends its text with a line break: grep's lines (cut at the byte
    // 0x0A) then hold at most one hit each, so grep -c counts what the find steps through.
    static void WriteForFind(const QString& path, qint64 bytes, double start, double stop)
    {
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QString filler = QStringLiteral("a quiet [b]evening[/b] in the channel, people asking about "
                                              "squares, quotas and quarters, the usual: Привет :-)");
        const QString spellings[3] = {QStringLiteral("quasar"), QStringLiteral("Quasar"), QStringLiteral("QUASAR")};
        sLogRecord r;
        r.kind = LogKind::Text;
        r.flags = 0x09;
        r.ipv4 = QByteArray("\x0a\x00\x00\x01", 4);
        const qint64 approx = 4 + 9 + 2 + 20 + 4 + 3 + 2 * filler.size();
        const qint64 count = bytes / approx;
        QByteArray block;
        for (qint64 i = 0; i < count; ++i) {
            r.time = start + (stop - start) * double(i) / double(count);
            r.name = QStringLiteral("user%1").arg(i % 50);
            r.text = (i % 89 == 0) ? filler + QStringLiteral(" seen a ") + spellings[(i / 89) % 3] + QStringLiteral(" here\n") : filler;
            block += EncodeLogRecord(r);
            if (block.size() > (1 << 22)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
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

qint64 GrepCount(const QString& file, const QString& word, bool matchCase, double& seconds);

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The medians of the viewer's and grep's times of a run, and their ratio.
void GrepCounters(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& greps)
{
    state.counters["ours_ms"] = Median(ours) * 1000;
    state.counters["grep_ms"] = Median(greps) * 1000;
    state.counters["ratio_to_grep"] = Median(ours) / Median(greps);
}

// Lets the view draw what it asks for after it is shown (the records above the first screen).
void Settle(TfLogViewerMain& w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    WaitShown(w);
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
        w.LoadWholePeriod();   // all of it drawn, as saving asks for it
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

// Paging through a whole shown month of 100 MB from the top to the end with every page painted:
// 512 pages spread evenly over the month stand for all of them (paging a view's height at a time
// would take minutes). Memory is the resident growth from before the viewer was made to after the
// last page, over the month's bytes; the peak is sampled after every page. Run it alone for the
// figure: memory an earlier benchmark freed may still count as resident before it starts.
void BM_PageThroughMonth(benchmark::State& state)
{
    Fixture& fx = Shared();
    const qint64 fileSize = QFileInfo(fx.bigMonth).size();
    constexpr int kPages = 512;
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
        w.resize(900, 700);
        w.show();
        WaitShown(w);
        w.cbPeriod->setCurrentIndex(3);   // the whole month
        WaitShown(w);
        w.LoadWholePeriod();
        RichView& v = *w.rvMainLog;
        QElapsedTimer t;
        t.start();
        v.ScrollToEnd();
        const qint64 end = v.VScrollPos();
        qint64 peak = ResidentBytes();
        for (int page = 0; page <= kPages; ++page) {
            v.SetVScrollPos(int(end * page / kPages));
            v.viewport()->repaint();
            QCoreApplication::processEvents();
            peak = std::max(peak, ResidentBytes());
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["file_MB"] = double(fileSize) / 1e6;
        state.counters["rss_growth_per_file_byte"] = double(ResidentBytes() - before) / double(fileSize);
        state.counters["rss_peak_growth_per_file_byte"] = double(peak - before) / double(fileSize);
        state.counters["items"] = v.ItemCount();
    }
}
BENCHMARK(BM_PageThroughMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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

// grep -c (or -ci) over one file for the word as the file stores it (UTF-16LE bytes, given in a
// pattern file since they hold NUL bytes), in the C locale, where -i folds ASCII letters: the
// same words the find dialog's search matches in this fixture. -1 when grep fails.
qint64 GrepCount(const QString& file, const QString& word, bool matchCase, double& seconds)
{
    QTemporaryDir dir;
    const QString pattern = dir.path() + "/pattern";
    QFile p(pattern);
    p.open(QIODevice::WriteOnly);
    p.write(reinterpret_cast<const char*>(word.utf16()), word.size() * 2);
    p.close();
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    grep.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    grep.start("grep", QStringList{matchCase ? "-c" : "-ci", "-a", "-F", "-f", pattern, file});
    grep.waitForFinished(-1);
    seconds = t.nsecsElapsed() / 1e9;
    bool ok = false;
    const qint64 n = grep.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// The first screen of a 100 MB month (the newest seven days of a channel), from making the
// viewer to the screen drawn, beside grep -c over the whole file.
void BM_FirstScreenOfAMonth(benchmark::State& state)
{
    Fixture& fx = Shared();
    const qint64 fileSize = QFileInfo(fx.bigMonth).size();
    std::vector<double> ours, greps;
    double bytesRead = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
            w.show();
            WaitShown(w);
            ours.push_back(t.nsecsElapsed() / 1e9);
            bytesRead = w.Period ? double(w.Period->BytesRead()) : 0;
        }
        double grepSeconds = 0;
        GrepCount(fx.bigMonth, QString::fromLatin1(kWord), true, grepSeconds);
        greps.push_back(grepSeconds);
        state.SetIterationTime(ours.back());
    }
    state.counters["file_MB"] = double(fileSize) / 1e6;
    state.counters["read_per_file_byte"] = bytesRead / double(fileSize);
    GrepCounters(state, ours, greps);
}
BENCHMARK(BM_FirstScreenOfAMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(7));

// Opening a 100 MB month for three months and finding a word in it: the viewer made, its period
// set to three months, and the find dialog's first "Find Next" downwards from the top, until the
// first hit is selected; grep -c (or -ci) over the file in the same run. Arguments: 1 to match case
// (grep -c), 0 without (grep -ci); then 0 for a word every 97th record holds, 1 for one only the
// newest record holds (found after reading the whole month from its start).
void BM_OpenMonthAndFind(benchmark::State& state)
{
    Fixture& fx = Shared();
    const bool matchCase = state.range(0) != 0;
    const QString word = QString::fromLatin1(state.range(1) ? kRareWord : kWord);
    std::vector<double> ours, greps;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bool found = false;
        {
            TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
            w.show();
            WaitShown(w);
            w.cbPeriod->setCurrentIndex(3);   // three months
            WaitShown(w);
            TFindDialog& f = *w.findMain;
            f.edFindText->setText(word);
            f.cbMatchCase->setChecked(matchCase);
            f.rbDown->setChecked(true);
            found = w.findMainFind() && w.rvMainLog->GetSelectedText().compare(word, Qt::CaseInsensitive) == 0;
            ours.push_back(t.nsecsElapsed() / 1e9);
        }
        double grepSeconds = 0;
        GrepCount(fx.bigMonth, word, matchCase, grepSeconds);
        greps.push_back(grepSeconds);
        state.SetIterationTime(ours.back());
        if (!found) {
            state.SkipWithError("the word was not found");
            return;
        }
    }
    GrepCounters(state, ours, greps);
}
BENCHMARK(BM_OpenMonthAndFind)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(MeasuringIterations(5));

// The memory the viewer holds after opening a 100 MB month for three months (and drawing what the
// view asks for around its first screen): the resident growth from before the viewer was made,
// over the month's bytes. Run it alone for the figure.
void BM_OpenMonthMemory(benchmark::State& state)
{
    Fixture& fx = Shared();
    const qint64 fileSize = QFileInfo(fx.bigMonth).size();
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        QElapsedTimer t;
        t.start();
        TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
        w.show();
        WaitShown(w);
        w.cbPeriod->setCurrentIndex(3);
        WaitShown(w);
        Settle(w);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["file_MB"] = double(fileSize) / 1e6;
        state.counters["rss_growth_per_file_byte"] = double(ResidentBytes() - before) / double(fileSize);
        state.counters["rss_total_per_file_byte"] = double(ResidentBytes()) / double(fileSize);
        state.counters["read_per_file_byte"] = w.Period ? double(w.Period->BytesRead()) / double(fileSize) : 0;
        state.counters["items"] = w.rvMainLog->ItemCount();
    }
}
BENCHMARK(BM_OpenMonthMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The find dialog's "Find Next" from the top of a 100 MB month opened for three months (not drawn
// as a whole) through every hit of a word, until nothing more is found, beside grep -c (or -ci)
// over the same file in the same run. Only the finds are timed. Memory is the resident growth
// from before the viewer was made, over the month's bytes: its peak, sampled every 64 finds, and
// after the last one. Argument: 1 to match case, 0 without (the dialog's default). The opening
// (the viewer made, shown, its period set to three months) and the finds together are the task
// a user waits for: task_ratio_to_grep.
void BM_FindEveryHitOfAMonth(benchmark::State& state)
{
    Fixture& fx = Shared();
    const bool matchCase = state.range(0) != 0;
    const QString word = QString::fromLatin1(kWord);
    const qint64 fileSize = QFileInfo(fx.bigMonth).size();
    std::vector<double> ours, greps, tasks;
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        qint64 peak = before, hits = 0, after = 0;
        double seconds = 0, opening = 0;
        {
            QElapsedTimer open;
            open.start();
            TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#big"});
            w.show();
            WaitShown(w);
            w.cbPeriod->setCurrentIndex(3);   // three months: the whole month
            WaitShown(w);
            opening = open.nsecsElapsed() / 1e9;
            TFindDialog& f = *w.findMain;
            f.edFindText->setText(word);
            f.cbMatchCase->setChecked(matchCase);
            f.rbDown->setChecked(true);
            // From the top: the caret at the start of the view, nothing selected.
            w.rvMainLog->SetSelectionBounds(0, 0, 0, 0);
            w.rvMainLog->Deselect();
            QElapsedTimer t;
            for (;;) {
                t.start();
                const bool found = w.findMainFind();
                seconds += t.nsecsElapsed() / 1e9;
                if (!found)
                    break;
                if (++hits % 64 == 0)
                    peak = std::max(peak, ResidentBytes());
            }
            after = ResidentBytes();
            peak = std::max(peak, after);
        }
        double grepSeconds = 0;
        const qint64 grepHits = GrepCount(fx.bigMonth, word, matchCase, grepSeconds);
        ours.push_back(seconds);
        greps.push_back(grepSeconds);
        tasks.push_back(opening + seconds);
        state.SetIterationTime(seconds);
        state.counters["hits"] = double(hits);
        state.counters["grep_hits"] = double(grepHits);
        state.counters["file_MB"] = double(fileSize) / 1e6;
        state.counters["rss_peak_growth_per_file_byte"] = double(peak - before) / double(fileSize);
        state.counters["rss_growth_per_file_byte"] = double(after - before) / double(fileSize);
        if (hits != grepHits || hits == 0) {
            state.SkipWithError("the find and grep counted different hits");
            return;
        }
    }
    GrepCounters(state, ours, greps);
    // Opening the month and finding every hit as one task, against the same grep.
    state.counters["task_ms"] = Median(tasks) * 1000;
    state.counters["task_ratio_to_grep"] = Median(tasks) / Median(greps);
}
BENCHMARK(BM_FindEveryHitOfAMonth)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(MeasuringIterations(5));

// A month of one channel full of deletions: every eighth record takes away the message before
// it (of its time, without a reason). Returns the number of deletions.
qint64 WriteWithDeletions(const QString& path, qint64 bytes, double start, double stop)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString filler = QStringLiteral("an ordinary line of a busy channel, nothing to see here :-)");
    sLogRecord r;
    r.kind = LogKind::Text;
    r.flags = 0x09;
    r.ipv4 = QByteArray("\x0a\x00\x00\x01", 4);
    sLogRecord gone;
    gone.kind = LogKind::Deleted;
    const qint64 approx = 4 + 9 + 2 + 20 + 4 + 3 + 2 * filler.size();
    const qint64 count = bytes / approx;
    qint64 deletions = 0;
    QByteArray block;
    for (qint64 i = 0; i < count; ++i) {
        r.time = start + (stop - start) * double(i) / double(count);
        r.name = QStringLiteral("user%1").arg(i % 50);
        r.text = filler;
        block += EncodeLogRecord(r);
        if (i % 7 == 6) {
            gone.time = r.time;
            block += EncodeLogRecord(gone);
            ++deletions;
        }
    }
    f.write(block);
    return deletions;
}

// The find dialog's "Find Next" from the top of a month full of deletions (opened for three
// months, not drawn as a whole) for the text the deletions put in place of their messages, one
// hit per deletion: the first find, and then every hit until nothing more is found. Argument:
// the month's size in kB; the cost per megabyte stays the same as the month grows. Measured
// (optimised, load 28-35): every hit of 0.5 / 1.1 / 2.1 MB took 1.7 / 6.7 / 15.0 s when each
// deletion looked at the last 7,000 messages and each place shown read the reach below it again,
// 22 / 18 / 102 ms after (290 ms for 4.2 MB); the first find 64-95 ms before, 6-10 ms after.
void BM_FindWithDeletions(benchmark::State& state)
{
    // A history of its own: the shared one takes long to write and is not needed here.
    QTemporaryDir dir;
    const QString hist = dir.path() + "/hist/";
    QDir().mkpath(hist + "acc/System");
    TMemIniFile ini(hist + "ViewerSettings.ini");
    ini.WriteString("Main", "CurrentUser", "acc");
    ini.UpdateFile();
    const double now = VclNow();
    const qint64 kb = state.range(0) / kBenchScale;
    const QString name = QStringLiteral("#del%1").arg(kb);
    const QString path = hist + "acc/" + MonthFolderName(VclMonthNumber(now)) + "/Channels/" + name + ".hvlog";
    const qint64 deletions = WriteWithDeletions(path, kb * 1000, now - 29.9, now - 0.0001);
    const double mb = double(QFileInfo(path).size()) / 1e6;
    std::vector<double> firsts, alls;
    for (auto _ : state) {
        TfLogViewerMain w({"-halvenor", "-ld", hist, "-source", "channel", name});
        w.show();
        WaitShown(w);
        w.cbPeriod->setCurrentIndex(3);   // three months: the whole month
        WaitShown(w);
        TFindDialog& f = *w.findMain;
        f.edFindText->setText(QStringLiteral("moderator"));
        f.cbMatchCase->setChecked(false);
        f.rbDown->setChecked(true);
        w.rvMainLog->SetSelectionBounds(0, 0, 0, 0);
        w.rvMainLog->Deselect();
        QElapsedTimer t;
        t.start();
        qint64 hits = 0;
        double first = 0;
        while (w.findMainFind()) {
            if (++hits == 1)
                first = t.nsecsElapsed() / 1e9;
        }
        const double all = t.nsecsElapsed() / 1e9;
        firsts.push_back(first);
        alls.push_back(all);
        state.SetIterationTime(all);
        state.counters["hits"] = double(hits);
        if (hits != deletions) {
            state.SkipWithError("the finds did not meet every deletion's text");
            return;
        }
    }
    state.counters["file_MB"] = mb;
    state.counters["first_find_ms"] = Median(firsts) * 1000;
    state.counters["all_finds_ms"] = Median(alls) * 1000;
    state.counters["first_ms_per_MB"] = Median(firsts) * 1000 / mb;
    state.counters["all_ms_per_MB"] = Median(alls) * 1000 / mb;
}
BENCHMARK(BM_FindWithDeletions)
    ->Arg(550)
    ->Arg(1100)
    ->Arg(2200)
    ->Arg(4400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(MeasuringIterations(3));

// The find dialog stepping through every hit of a word in a shown month, downwards from the top,
// as "Find Next" clicked until nothing more is found; grep counts the same file in the same run.
// Argument: 1 to match case (grep -c), 0 without (the dialog's default; grep -ci). The ratio is
// over all passes together; the first pass, the one that meets paragraphs never shown before, also
// has a ratio of its own.
void BM_FindInShownMonth(benchmark::State& state)
{
    Fixture& fx = Shared();
    const bool matchCase = state.range(0) != 0;
    TfLogViewerMain w({"-halvenor", "-ld", fx.hist, "-source", "channel", "#find"});
    w.show();
    WaitShown(w);
    w.cbPeriod->setCurrentIndex(3);   // the whole month
    WaitShown(w);
    w.LoadWholePeriod();   // a shown month: all of it drawn
    TFindDialog& f = *w.findMain;
    f.edFindText->setText(QString::fromLatin1(kWord));
    f.cbMatchCase->setChecked(matchCase);
    f.rbDown->setChecked(true);
    const QString word = QString::fromLatin1(kWord);
    double oursTotal = 0, grepTotal = 0;
    bool first = true;
    for (auto _ : state) {
        w.rvMainLog->SetSelectionBounds(0, 0, 0, 0);
        w.rvMainLog->Deselect();
        QElapsedTimer t;
        t.start();
        qint64 hits = 0;
        while (w.findMainFind())
            ++hits;
        const double ours = t.nsecsElapsed() / 1e9;
        double grepSeconds = 0;
        const qint64 grepHits = GrepCount(fx.findMonth, word, matchCase, grepSeconds);
        state.SetIterationTime(ours);
        oursTotal += ours;
        grepTotal += grepSeconds;
        if (first)
            state.counters["first_ratio_to_grep"] = ours / grepSeconds;
        first = false;
        state.counters["hits"] = double(hits);
        state.counters["grep_hits"] = double(grepHits);
        state.counters["grep_ms"] = grepSeconds * 1000;
        state.counters["ratio_to_grep"] = oursTotal / grepTotal;
        state.counters["file_MB"] = double(QFileInfo(fx.findMonth).size()) / 1e6;
        if (hits != grepHits || hits == 0) {
            state.SkipWithError("the find and grep counted different hits");
            return;
        }
    }
}
BENCHMARK(BM_FindInShownMonth)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}
