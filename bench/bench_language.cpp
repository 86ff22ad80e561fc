// The language file: loading and indexing a file the size of the shipped one (29 sections, about
// 1,200 lines), and the text lookups a load makes (a lower-cased section name and a scan of the
// section index).
#include "client/language/hvLanguageFile.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

QByteArray EnglishBytes()
{
    static const QByteArray bytes = [] {
        QString text;
        for (int s = 0; s < 29; ++s) {
            text += QString(30, QLatin1Char('=')) + QStringLiteral("Section%1=====\r\n").arg(s);
            for (int n = 0; n < 41; ++n)
                text += QStringLiteral("Text %1 of section %2 with a %NAME% placeholder\r\n").arg(n).arg(s);
        }
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }();
    return bytes;
}

void BM_LoadLanguageFile(benchmark::State& state)
{
    const QByteArray bytes = EnglishBytes();
    for (auto _ : state) {
        hvLanguageFile file;
        file.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(file.LangGroupsCount);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_LoadLanguageFile);

// About 920 lookups run on every load; this is one round of them spread over every section.
void BM_LookupRound(benchmark::State& state)
{
    hvLanguageFile file;
    file.LoadFromBytes(EnglishBytes());
    QStringList sections;
    for (int i = 0; i < file.LangGroupsCount; ++i)
        sections << file.LangGroups[i].Name;
    for (auto _ : state) {
        int found = 0;
        for (int n = 0; n < 920; ++n)
            found += file.Lookup(sections.at(n % sections.size()), n % 40).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 920);
}
BENCHMARK(BM_LookupRound);

}  // namespace
