// Loading and applying the default skin (folder and zip form), one relayout of the main window
// with it, and opening an archive whose tail is full of end records.
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinPackFormat.h"
#include "client/shell/SkinPrefetch.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/hvGraphics.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipWriting.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include <benchmark/benchmark.h>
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
    QList<zipwriting::Entry> entries;
    QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        entries.append({QDir(src).relativeFilePath(path).toLower().toUtf8(), f.readAll()});
    }
    zipwriting::writeZip(program + QStringLiteral("Skins/Modern.zip"), entries);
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
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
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

// A 16 MB archive followed by 2,900 end records, each claiming a directory of the whole 16 MB
// that is no directory: the archive does not open, and finding that out must not read the claimed
// directory once for every record.
void BM_OpenArchiveWithThousandsOfEndRecords(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ends.zip");
    if (!QFile::exists(path)) {
        QByteArray data(16 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char((i * 2654435761u) >> 24);
        zipwriting::writeZip(path, {{"big.bin", data, zipwriting::Method::Stored}});
        QByteArray fake("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12);
        for (quint32 v : {quint32(data.size()), 0u})
            for (int shift : {0, 8, 16, 24})
                fake.append(char((v >> shift) & 0xFF));
        fake.append(QByteArray(2, '\0'));
        QFile f(path);
        f.open(QIODevice::Append);
        f.write(fake.repeated(2900));
    }
    for (auto _ : state) {
        hvSkinArchive archive;
        benchmark::DoNotOptimize(archive.Bind(path));
    }
}

// A skin's picture pack of the given size whose folder records all name one long shared path
// ("a/a/a/.../"): half of the pack the records, half the path. Reading it must take steps in
// proportion to its size (bytes per second the same at every size), not records x path.
void BM_ReadPackOfFoldersSharingOnePath(benchmark::State& state)
{
    namespace F = SkinPackFormat;
    const quint64 size = quint64(state.range(0));
    QTemporaryDir dir;
    const QString skin = dir.path() + QStringLiteral("/Shared/");
    QDir().mkpath(skin);
    const quint64 folders = size / 2 / sizeof(F::Folder);
    QString path;
    path.reserve(qsizetype(size / 4));
    while (quint64(path.size()) + 2 <= size / 4)
        path += QStringLiteral("a/");
    F::Header h{};
    h.magic = F::Magic;
    h.version = F::Version;
    h.folderCount = quint32(folders);
    h.foldersAt = sizeof h;
    h.entriesAt = h.picturesAt = h.textAt = h.foldersAt + folders * sizeof(F::Folder);
    h.textChars = quint64(path.size());
    h.pixelsAt = (h.textAt + h.textChars * 2 + F::PixelAlignment - 1) / F::PixelAlignment * F::PixelAlignment;
    QByteArray pack(qsizetype(h.pixelsAt), '\0');
    const F::Folder record{0, quint32(path.size()), 0, 0, 0};
    for (quint64 i = 0; i < folders; ++i)
        std::memcpy(pack.data() + h.foldersAt + i * sizeof record, &record, sizeof record);
    std::memcpy(pack.data() + h.textAt, path.utf16(), size_t(path.size()) * 2);
    h.indexCrc = F::IndexCrc(reinterpret_cast<const uchar*>(pack.constData()), h);
    std::memcpy(pack.data(), &h, sizeof h);
    QFile f(SkinPrefetch::PackPathOf(skin));
    if (!f.open(QIODevice::WriteOnly) || f.write(pack) != pack.size()) {
        state.SkipWithError("the pack could not be written");
        return;
    }
    f.close();
    for (auto _ : state) {
        SkinPrefetch::Start(skin);
        benchmark::DoNotOptimize(SkinPrefetch::Lookup(skin));
        SkinPrefetch::Finish();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * pack.size());
}

BENCHMARK(BM_ApplyDefaultSkinFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyDefaultSkinZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenArchiveWithThousandsOfEndRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackOfFoldersSharingOnePath)->Arg(256 << 10)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
