// Loading and applying the default skin (folder and zip form) and one relayout of the main
// window with it.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

QApplication* app()
{
    static int argc = 1;
    static char name[] = "bench_skins";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return a;
}

// The shipped default skin packed into an archive in a program folder of its own.
QString zippedProgramFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    const QString program = dir.path() + QLatin1Char('/');
    if (made)
        return program;
    made = true;
    const QString src = testenv::programFolder() + QStringLiteral("Skins/Modern");
    QDir().mkpath(program + QStringLiteral("Skins"));
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(program + QStringLiteral("Skins/Modern.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QList<QByteArray> keep;
    QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        keep.append(f.readAll());
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, QDir(src).relativeFilePath(path).toLower().toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    return program;
}

struct Form {
    QTemporaryDir data;
    TfChatClient* form = nullptr;
    explicit Form(const QString& programFolder)
    {
        app();
        Application.ResetForTest();
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        form = new TfChatClient();
        fChatClient = form;
        form->foundationPart().ProgramFolder = programFolder;
        form->foundationPart().DataFolder = data.path() + QLatin1Char('/');
        QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
        form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
        form->shellSettingsPart().sMainSettings.CurrentSkin = QStringLiteral("Modern");
        form->shellSkinPart().CreatePanelButtons();
        form->resize(900, 600);
    }
    ~Form()
    {
        delete form;
        fChatClient = nullptr;
        SetMessageBoxHook(nullptr);
    }
};

void applySkin(benchmark::State& state, const QString& programFolder)
{
    Form f(programFolder);
    for (auto _ : state) {
        f.form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
        benchmark::DoNotOptimize(f.form->shellSkinPart().SkinApplied);
    }
    if (!f.form->shellSkinPart().SkinApplied)
        state.SkipWithError("the default skin did not apply");
}

void BM_ApplyDefaultSkinFolder(benchmark::State& state) { applySkin(state, testenv::programFolder()); }
void BM_ApplyDefaultSkinZip(benchmark::State& state) { applySkin(state, zippedProgramFolder()); }

void BM_RelayoutMainWindow(benchmark::State& state)
{
    Form f(testenv::programFolder());
    f.form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    f.form->show();
    int w = 900;
    for (auto _ : state) {
        // Alternate the size so every pass moves and repaints what a real resize does.
        w = w == 900 ? 901 : 900;
        f.form->shellSkinPart().MainSurface->resize(w, 600);
        f.form->shellSkinPart().RelayoutMainWindow(true);
    }
}

BENCHMARK(BM_ApplyDefaultSkinFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDefaultSkinZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
