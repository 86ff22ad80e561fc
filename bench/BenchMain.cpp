// The one main() of every benchmark program: a QApplication on the offscreen platform that lives
// for the whole run and is destroyed before the process's exit handlers run (a QApplication torn
// down by those handlers meets Qt's own globals already gone).
#include "bench/BenchMain.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {
std::vector<std::function<void()>>& endWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}
}

void RunBeforeApplicationEnds(std::function<void()> work)
{
    endWork().push_back(std::move(work));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One device pixel is one pixel, as in the programs themselves.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    // The shipped data sits in the program folder beside the benchmarks' folder.
    if (qEnvironmentVariableIsEmpty("HALVENOR_PROGRAM_FOLDER"))
        qputenv("HALVENOR_PROGRAM_FOLDER",
                QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = endWork().rbegin(); it != endWork().rend(); ++it)
        (*it)();
    endWork().clear();
    return 0;
}
