// The one main() of every benchmark program: a QApplication on the offscreen platform that lives
// for the whole run and is destroyed before the process's exit handlers run (a QApplication torn
// down by those handlers meets Qt's own globals already gone).
#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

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
    return 0;
}
