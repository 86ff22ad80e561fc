// The widths of the time texts of the longest board list (65,535 posts, one in eight with a
// comment: about 74,000 texts), as the list measures them to size its two time columns: every
// text shaped on its own, against each shape (the text with its digits as zeros) measured once
// where the font's digits are interchangeable. Side by side in one run, in turns; the widest text
// must come out the same. The texts are the locale's short date and long time, as the board's.
//
// Run: build/bench/bench_boardwidths
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>

#include "bench/BenchMain.h"
#include "client/messages/BoardTextWidths.h"

namespace {

QStringList TimeTexts()
{
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat);
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    auto text = [&](double days) { return locale.toString(epoch.addMSecs(qint64(days * 86400000.0)), format); };
    const int posts = 65535 / kBenchScale;
    QStringList texts;
    for (int i = 0; i < posts; ++i) {
        texts << text(46000.0 + double((i * 7919) % posts) / 24.0);
        if (i % 8 == 0)
            texts << text(46100.0 + double(i) / 48.0);
    }
    return texts;
}

// Argument 0: every text shaped; 1: by shape.
void BM_TimeTextWidthsOfTheLongestList(benchmark::State& state)
{
    const QStringList texts = TimeTexts();
    const QFont font = QApplication::font();
    int widest = 0;
    for (auto _ : state) {
        widest = 0;
        if (state.range(0) == 0) {
            const QFontMetrics metrics(font);
            for (const QString& t : texts)
                widest = std::max(widest, metrics.horizontalAdvance(t));
        } else {
            BoardTextWidths widths(font);
            for (const QString& t : texts)
                widest = std::max(widest, widths.Width(t));
            state.counters["measured"] = widths.Measured;
        }
    }
    const QFontMetrics metrics(font);
    int expected = 0;
    for (const QString& t : texts)
        expected = std::max(expected, metrics.horizontalAdvance(t));
    if (widest != expected)
        state.SkipWithError("the widest text's width differs");
    state.counters["texts"] = double(texts.size());
    state.counters["widest_px"] = widest;
}
BENCHMARK(BM_TimeTextWidthsOfTheLongestList)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
