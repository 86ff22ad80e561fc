// The cost of the settings files that server commands make the client read and save: loading a
// small INI file, and saving one whose contents did not change (a server may send such
// commands many times a second).
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A settings file of the size of Main.ini: a few hundred keys in a dozen sections.
QString WriteSettingsFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("Main.ini"));
    TMemIniFile ini(path);
    for (int s = 0; s < 12; ++s)
        for (int k = 0; k < 30; ++k)
            ini.WriteInteger(QStringLiteral("Section%1").arg(s), QStringLiteral("Key%1").arg(k), s * 100 + k);
    ini.UpdateFile();
    return path;
}

void BM_LoadSmallSettingsFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteSettingsFile(dir);
    for (auto _ : state) {
        TMemIniFile ini(path);
        benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Section3"), QStringLiteral("Key7"), 0));
    }
}
BENCHMARK(BM_LoadSmallSettingsFile);

void BM_SaveUnchangedSettingsFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteSettingsFile(dir);
    for (auto _ : state) {
        TMemIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Section3"), QStringLiteral("Key7"), 307);
        benchmark::DoNotOptimize(ini.UpdateFile(0600));
    }
}
BENCHMARK(BM_SaveUnchangedSettingsFile);

void BM_SaveChangedSettingsFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteSettingsFile(dir);
    int value = 0;
    for (auto _ : state) {
        TMemIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Section3"), QStringLiteral("Key7"), ++value);
        benchmark::DoNotOptimize(ini.UpdateFile(0600));
    }
}
BENCHMARK(BM_SaveChangedSettingsFile);

}  // namespace
