// The skin's pictures decoded on a second thread at the start: the loader gets from it exactly
// what it would have read itself, and reads itself whatever the prefetch does not hold.
#include "client/mainform/FoundationPart.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinPackFormat.h"
#include "client/shell/SkinPrefetch.h"
#include "client/shell/hvGraphics.h"
#include "platform/ProcessorInfo.h"
#include "tests/shell/skins/SkinFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

namespace {

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(picture)) << format;
    return bytes;
}

QImage sample(int w, int h, int seed)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixelColor(x, y, QColor((x * 40 + seed) % 256, (y * 60 + seed) % 256, seed % 256, 255 - x * 10));
    return picture;
}

void writeSkinFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct PrefetchEnd {
    ~PrefetchEnd() { SkinPrefetch::Finish(); }
};

// The prefetch runs only beside a second processor.
#define NEEDS_TWO_PROCESSORS()                                                                      \
    if (ProcessorCount() < 2)                                                                        \
    GTEST_SKIP() << "this test runs on one processor only, where the start prefetches nothing"

// Keeps the calling thread (and the threads it starts) on the first count processors it may use;
// pinned is false when it may use fewer.
struct OneProcessor {
    cpu_set_t saved;
    bool pinned = false;
    explicit OneProcessor(int count = 1)
    {
        CPU_ZERO(&saved);
        if (::sched_getaffinity(0, sizeof saved, &saved) != 0 || CPU_COUNT(&saved) < count)
            return;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        pinned = ::sched_setaffinity(0, sizeof some, &some) == 0;
    }
    ~OneProcessor()
    {
        if (pinned)
            ::sched_setaffinity(0, sizeof saved, &saved);
    }
};

TEST(SkinPrefetch, HandsOutOnceWhatTheLoaderWouldDecodeAndNothingElse)
{
    NEEDS_TWO_PROCESSORS();
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Skin/");
    struct File {
        const char* name;
        QByteArray bytes;
        bool held;  // the prefetch hands it out
    };
    const std::vector<File> files = {
        {"Buttons/x/normal.png", encoded(sample(9, 5, 1), "png"), true},
        {"Top/focused/borders/left.bmp", encoded(sample(1, 8, 2).convertToFormat(QImage::Format_RGB888), "bmp"), true},
        {"a/b/c/d/deep.bmp", encoded(sample(3, 3, 3).convertToFormat(QImage::Format_RGB888), "bmp"), true},
        {"UserListIcons/man_1.ico", encoded(sample(16, 16, 4), "ico"), true},
        {"Upper/CASE.PNG", encoded(sample(2, 2, 5), "png"), true},
        // A main-panel button's other looks are read when the button first shows them: the start
        // does not decode them. The same names anywhere else are pictures like any other.
        {"Buttons/x/over.png", encoded(sample(9, 5, 6), "png"), false},
        {"Buttons/x/Pressed.PNG", encoded(sample(9, 5, 7), "png"), false},
        {"Buttons/x/disabled.png", encoded(sample(9, 5, 8), "png"), false},
        {"Buttons/x/other.png", encoded(sample(9, 5, 9), "png"), true},
        {"Buttons/over.png", encoded(sample(9, 5, 10), "png"), true},
        {"SmiliesPanel/Buttons/y/over.png", encoded(sample(9, 5, 11), "png"), true},
        {"Knobs/x/over.png", encoded(sample(9, 5, 12), "png"), true},
        // Named as a picture but not one by its bytes: the loader's own reader decides.
        {"Named/wrong.png", QByteArray("/* XPM */\nstatic char *p[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"), false},
        {"Named/broken.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(30, 'x'), false},
        {"Named/empty.bmp", QByteArray(), false},
        // Not a picture's name: never read.
        {"properties.ini", QByteArray("[Size]\r\nHeight=3\r\n"), false},
    };
    for (const File& f : files)
        writeSkinFile(root + QLatin1String(f.name), f.bytes);

    PrefetchEnd end;
    SkinPrefetch::Start(root);
    ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    for (const File& f : files) {
        const QString path = root + QLatin1String(f.name);
        QImage taken;
        EXPECT_EQ(SkinPrefetch::Take(path, taken), f.held) << f.name;
        if (f.held) {
            EXPECT_EQ(taken, DecodeSkinPicture(f.bytes)) << f.name;
            EXPECT_EQ(taken.format(), QImage::Format_ARGB32_Premultiplied) << f.name;
        }
        QImage again;
        EXPECT_FALSE(SkinPrefetch::Take(path, again)) << f.name << ": handed out twice";
        // Held or not, the walk saw every file there.
        EXPECT_EQ(SkinPrefetch::Lookup(path), SkinPrefetch::Seen::File) << f.name;
    }
    QImage none;
    EXPECT_FALSE(SkinPrefetch::Take(root + QStringLiteral("Buttons/x/missing.png"), none));
    EXPECT_FALSE(SkinPrefetch::Take(QStringLiteral("/elsewhere/normal.png"), none));

    // Once finished it holds nothing, and a folder that is not there gives nothing.
    SkinPrefetch::Start(root);
    ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    SkinPrefetch::Finish();
    EXPECT_FALSE(SkinPrefetch::Take(root + QLatin1String(files[0].name), none));
    SkinPrefetch::Start(dir.path() + QStringLiteral("/NoSuchSkin/"));
    ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    EXPECT_FALSE(SkinPrefetch::Take(dir.path() + QStringLiteral("/NoSuchSkin/a.png"), none));
}

// A copy of the shipped skin in folder, without its pack: the skin's root, ending in '/'.
QString copyOfShippedSkin(const QTemporaryDir& folder)
{
    skinfixture::copyDefaultSkin(folder.path() + QStringLiteral("/"), QStringLiteral("Modern"));
    return folder.path() + QStringLiteral("/Skins/Modern/");
}

// Every picture of the shipped skin, wherever it lands in the loaded skin.
std::vector<QImage> skinPictures(hvGraphics& g)
{
    std::vector<QImage> all;
    auto borders = [&all](const hvBorders& b) {
        for (const hvBorders::sBorderObject& p : b.pieces) {
            all.push_back(p.focused);
            all.push_back(p.unfocused);
        }
        all.push_back(b.focusedBackground);
        all.push_back(b.unfocusedBackground);
    };
    for (const hvBorders& b : g.borders)
        borders(b);
    for (const hvBorders& b : g.userListBorders)
        borders(b);
    borders(g.trayPopupBorders);
    for (const hvBtPanel* panel : {&g.topicPanel, &g.namePanel, &g.statePanel})
        for (const hvBtPanel::sBtPanelObject& state : panel->states)
            for (const hvBtPanel::sPanelBorderObject& piece : state.pieces) {
                all.push_back(piece.sourceActive);
                all.push_back(piece.sourceInactive);
            }
    for (int i = 0; i < hvGraphics::ButtonCount; ++i)
        all.push_back(g.buttons[i].normal);
    for (int i = 0; i < 3; ++i) {
        all.push_back(g.tabLeft[i]);
        all.push_back(g.tabCenter[i]);
        all.push_back(g.tabRight[i]);
    }
    for (auto& row : g.userListIcons)
        for (const QImage& icon : row)
            all.push_back(icon);
    all.push_back(g.trayPopupBackground);
    all.push_back(g.chatBackground);
    all.push_back(g.inputBackground);
    all.push_back(g.smiliesBackground);
    return all;
}

// The shipped skin loads to the same pictures with the prefetch as without it: whether the worker
// is done before the loader asks (every picture from the prefetch) or the two go side by side.
TEST(SkinPrefetch, TheShippedSkinLoadsTheSameWithIt)
{
    NEEDS_TWO_PROCESSORS();
    const QTemporaryDir dir;
    const QString root = copyOfShippedSkin(dir);
    ASSERT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));
    auto load = [&root](const std::function<void()>& before) {
        auto g = std::make_unique<hvGraphics>();
        g->installedFonts = {QStringLiteral("DejaVu Sans")};
        PrefetchEnd end;
        before();
        EXPECT_TRUE(g->LoadSkin(root));
        return skinPictures(*g);
    };
    const std::vector<QImage> plain = load([] {});
    size_t shown = 0;
    for (const QImage& picture : plain)
        shown += picture.isNull() ? 0 : 1;
    ASSERT_GT(shown, 100u) << "the skin's pictures are there to compare";
    const std::vector<QImage> prefetched = load([&root] {
        SkinPrefetch::Start(root);
        ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    });
    const std::vector<QImage> sideBySide = load([&root] { SkinPrefetch::Start(root); });
    ASSERT_EQ(prefetched.size(), plain.size());
    ASSERT_EQ(sideBySide.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(prefetched[i], plain[i]) << "picture " << i;
        EXPECT_EQ(sideBySide[i], plain[i]) << "picture " << i;
    }
}

// A start that may run on one processor only prefetches nothing: the worker would only take turns
// with the loader, decoding what the loader never asks for on top. The skin loads the same.
TEST(SkinPrefetch, OnOneProcessorNothingIsPrefetchedAndTheSkinLoadsTheSame)
{
    const QTemporaryDir dir;
    const QString root = copyOfShippedSkin(dir);
    ASSERT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));
    auto load = [&root](bool prefetch) {
        auto g = std::make_unique<hvGraphics>();
        g->installedFonts = {QStringLiteral("DejaVu Sans")};
        PrefetchEnd end;
        if (prefetch) {
            SkinPrefetch::Start(root);
            EXPECT_TRUE(SkinPrefetch::WaitForWorker(0));
            EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::Unknown);
            QImage none;
            EXPECT_FALSE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), none));
        }
        EXPECT_TRUE(g->LoadSkin(root));
        return skinPictures(*g);
    };
    const std::vector<QImage> plain = load(false);
    std::vector<QImage> onOne;
    {
        OneProcessor one;
        ASSERT_TRUE(one.pinned);
        ASSERT_EQ(ProcessorCount(), 1);
        onOne = load(true);
    }
    ASSERT_EQ(onOne.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(onOne[i], plain[i]) << "picture " << i;

    // Two processors are enough for the worker.
    OneProcessor two(2);
    if (!two.pinned)
        return;
    PrefetchEnd end;
    SkinPrefetch::Start(root);
    ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::File);
    QImage normal;
    EXPECT_TRUE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), normal));
}

}  // namespace

// What the start's walk of the skin's folder saw answers whether a skin file is there exactly as
// the disk does: by kind, in another case, through a link, below a folder that is not there, and
// for names the walk never read.
TEST(SkinPrefetch, TheWalkAnswersWhetherAFileIsThereAsTheDiskDoes)
{
    NEEDS_TWO_PROCESSORS();
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Skin/");
    auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(root + QStringLiteral("Main.ini"), QByteArray("[Main]\r\n"));
    put(root + QStringLiteral("Top/focused/borders/left.bmp"), QByteArray("BM"));
    put(root + QStringLiteral("Mixed/Case.PNG"), QByteArray("x"));
    put(root + QStringLiteral("a/b/c/d/e/f/g/h/i/j/deep.png"), QByteArray("x"));
    put(dir.path() + QStringLiteral("/Outside/linked.png"), QByteArray("x"));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/Outside"), root + QStringLiteral("Linked")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("Main.ini"), root + QStringLiteral("Alias.ini")));
    ASSERT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));

    struct Case {
        const char* path;
        bool exists;
        bool readable;  // ReadSkinFileBytes gives its bytes
    };
    const std::vector<Case> cases = {
        {"Main.ini", true, true},
        {"Top/", true, false},
        {"Top", false, false},                        // a folder asked for as a file
        {"Main.ini/", false, false},                  // a file asked for as a folder
        {"Top/focused/borders/left.bmp", true, true},
        {"Top/focused/borders/top.bmp", false, false},  // not there in a folder the walk read
        {"Top/unfocused/borders/top.bmp", false, false},  // below a folder that is not there
        {"NoSuch/", false, false},
        {"mixed/case.png", true, true},                 // there only in another case
        {"MIXED/", true, false},
        {"Linked/linked.png", true, true},              // through a link to a folder
        {"Linked/", true, false},
        {"Alias.ini", true, true},                      // a link to a file
        {"a/b/c/d/e/f/g/h/i/j/deep.png", true, true},   // deeper than the walk goes
        {"a/b/c/d/e/f/g/h/i/j/none.png", false, false},
        {"Top/../Main.ini", true, true},
        {"Top//focused/borders/left.bmp", true, true},
    };
    auto answers = [&] {
        std::vector<std::pair<bool, bool>> r;
        for (const Case& c : cases) {
            const QString path = root + QLatin1String(c.path);
            QByteArray bytes;
            r.emplace_back(SkinFileExists(path), ReadSkinFileBytes(path, bytes));
        }
        return r;
    };
    const auto fromDisk = answers();
    PrefetchEnd end;
    SkinPrefetch::Start(root);
    ASSERT_TRUE(SkinPrefetch::WaitForWorker(30000));
    const auto fromWalk = answers();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(fromDisk[i].first, cases[i].exists) << cases[i].path << " on disk";
        EXPECT_EQ(fromDisk[i].second, cases[i].readable) << cases[i].path << " on disk";
        EXPECT_EQ(fromWalk[i], fromDisk[i]) << cases[i].path << " with the walk";
    }
    // What the walk saw settles most of them without the disk.
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/focused/borders/top.bmp")), SkinPrefetch::Seen::Missing);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/unfocused/borders/top.bmp")), SkinPrefetch::Seen::Missing);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/")), SkinPrefetch::Seen::Folder);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::File);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("mixed/case.png")), SkinPrefetch::Seen::Unknown);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Alias.ini")), SkinPrefetch::Seen::Unknown);
    EXPECT_EQ(SkinPrefetch::Lookup(dir.path() + QStringLiteral("/Outside/linked.png")), SkinPrefetch::Seen::Unknown);
    SkinPrefetch::Finish();
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::Unknown);
}

namespace {

// A small skin: a few folders, pictures of each kind the pack holds, and a file that is no
// picture. Its root, ending in '/'.
QString smallSkin(const QTemporaryDir& dir)
{
    const QString root = dir.path() + QStringLiteral("/Skins/Small/");
    writeSkinFile(root + QStringLiteral("Main.ini"), QByteArray("[Size]\r\nMainWindowMinWidth=300\r\n"));
    writeSkinFile(root + QStringLiteral("Top/a.bmp"), encoded(sample(3, 2, 1).convertToFormat(QImage::Format_RGB888), "bmp"));
    writeSkinFile(root + QStringLiteral("Top/b.png"), encoded(sample(4, 3, 2), "png"));
    writeSkinFile(root + QStringLiteral("Other/c.bmp"), encoded(sample(2, 2, 3).convertToFormat(QImage::Format_RGB888), "bmp"));
    return root;
}

// The small skin in dir with its pack written: the skin's root, and the pack's bytes in pack.
QString packedSmallSkin(const QTemporaryDir& dir, QByteArray& pack)
{
    const QString root = smallSkin(dir);
    EXPECT_TRUE(SkinPrefetch::WritePack(root));
    QFile f(SkinPrefetch::PackPathOf(root));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    pack = f.readAll();
    return root;
}

// The small skin with its pack, its store opened, on one processor: the pack is used on any
// number of them, and one is where nothing else could have decoded the pictures.
struct OpenPackedSmallSkin {
    OneProcessor one;
    QTemporaryDir dir;
    QByteArray pack;
    QString root;
    OpenPackedSmallSkin() : root(packedSmallSkin(dir, pack))
    {
        EXPECT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));
    }
};

// Writes bytes as root's pack.
void putPack(const QString& root, const QByteArray& bytes)
{
    QFile f(SkinPrefetch::PackPathOf(root));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What the loader gets for each of paths: whether it is there, its bytes, and the picture the
// prefetch hands out for it (null when none).
struct Answer {
    bool exists = false;
    QByteArray bytes;
    QImage taken;
    bool operator==(const Answer& o) const { return exists == o.exists && bytes == o.bytes && taken == o.taken; }
};
std::vector<Answer> answers(const QString& root, const QStringList& paths)
{
    std::vector<Answer> r;
    for (const QString& p : paths) {
        Answer a;
        a.exists = SkinFileExists(root + p);
        ReadSkinFileBytes(root + p, a.bytes);
        SkinPrefetch::Take(root + p, a.taken);
        r.push_back(a);
    }
    return r;
}

// Sets the file's time of change one second later.
void touchLater(const QString& path)
{
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// A skin with its pack loads the same pictures as from its files, on one processor and on more,
// and what it asks of its folders is answered from the pack.
TEST(SkinPack, AStartFromThePackLoadsTheSamePicturesOnAnyNumberOfProcessors)
{
    const QTemporaryDir dir;
    const QString root = copyOfShippedSkin(dir);
    ASSERT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));
    auto load = [&root] {
        auto g = std::make_unique<hvGraphics>();
        g->installedFonts = {QStringLiteral("DejaVu Sans")};
        EXPECT_TRUE(g->LoadSkin(root));
        return skinPictures(*g);
    };
    const std::vector<QImage> plain = load();
    QString error;
    ASSERT_TRUE(SkinPrefetch::WritePack(root, &error)) << qPrintable(error);
    ASSERT_TRUE(QFileInfo(SkinPrefetch::PackPathOf(root)).isFile());
    EXPECT_EQ(SkinPrefetch::PackPathOf(root), dir.path() + QStringLiteral("/Skins/Modern.pictures"));
    for (const int processors : {1, 0}) {
        OneProcessor pinned(processors == 1 ? 1 : CPU_SETSIZE);
        if (processors == 1) {
            ASSERT_TRUE(pinned.pinned);
        }
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::File);
        EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/")), SkinPrefetch::Seen::Folder);
        EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/focused/borders/nothing.bmp")), SkinPrefetch::Seen::Missing);
        QImage normal;
        ASSERT_TRUE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), normal));
        QByteArray bytes;
        ASSERT_TRUE(ReadSkinFileBytes(root + QStringLiteral("Buttons/Halvenor/normal.png"), bytes));
        EXPECT_EQ(normal, DecodeSkinPicture(bytes));
        // Handed out again while the file is what the pack was made from; read when first shown,
        // a button's other looks are not in the pack.
        QImage again;
        EXPECT_TRUE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), again));
        EXPECT_FALSE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/over.png"), again));
        const std::vector<QImage> packed = load();
        ASSERT_EQ(packed.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(packed[i], plain[i]) << "picture " << i << " on " << processors;
    }
    // Once the start has ended, the pack still gives the buttons' disabled looks (shown while not
    // connected), each while its file is unchanged, but no longer says what a folder holds. The
    // pictures handed out keep the pack they point into after the next start lets it go.
    QImage kept;
    {
        PrefetchEnd end;
        SkinPrefetch::Start(root);
    }
    const QString disabled = root + QStringLiteral("Buttons/Halvenor/disabled.png");
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::Unknown);
    ASSERT_TRUE(SkinPrefetch::Take(disabled, kept));
    QByteArray bytes;
    ASSERT_TRUE(ReadSkinFileBytes(disabled, bytes));
    // Touched, the file still holds the pack's bytes; written again, it does not.
    touchLater(disabled);
    QImage stale;
    EXPECT_TRUE(SkinPrefetch::Take(disabled, stale));
    writeSkinFile(disabled, encoded(sample(kept.width(), kept.height(), 5), "png"));
    touchLater(disabled);
    EXPECT_FALSE(SkinPrefetch::Take(disabled, stale));
    SkinPrefetch::Start(dir.path() + QStringLiteral("/NoSuchSkin/"));
    SkinPrefetch::Finish();
    EXPECT_FALSE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), stale));
    EXPECT_EQ(kept, DecodeSkinPicture(bytes));
}

// What changed in the skin since its pack was made is asked of the disk: a picture written again
// (at another size or the same), a name added to a folder, taken away or renamed. A folder that
// changed is read from the disk at once; a picture file changed in a folder that did not is found
// when the pictures handed out while the start ran are asked about, after the first window, and
// from then on is read from the disk. Times of change alone change nothing: a touched file or
// folder, or a whole skin installed elsewhere, holds what the pack holds.
TEST(SkinPack, WhatChangedSinceThePackIsAskedOfTheDisk)
{
    const QStringList paths = {QStringLiteral("Main.ini"), QStringLiteral("Top/a.bmp"), QStringLiteral("Top/b.png"),
                               QStringLiteral("Top/new.bmp"), QStringLiteral("Other/c.bmp"), QStringLiteral("Other/")};
    struct Case {
        const char* name;
        std::function<void(const QString& root)> change;
        std::vector<bool> duringStart;  // for each path: the pack hands out its picture while the start runs
        bool stillMatch;                // what was handed out then is still what the files hold
        std::vector<bool> afterStart;   // for each path: the pack hands out its picture after the start
    };
    const std::vector<Case> cases = {
        {"nothing", [](const QString&) {}, {false, true, true, false, true, false}, true,
         {false, true, true, false, true, false}},
        {"a picture written again", [](const QString& root) {
             QFile f(root + QStringLiteral("Top/a.bmp"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(encoded(sample(5, 5, 9).convertToFormat(QImage::Format_RGB888), "bmp"));
             f.close();
             touchLater(root + QStringLiteral("Top/a.bmp"));
         }, {false, true, true, false, true, false}, false, {false, false, true, false, true, false}},
        // The same bytes at the same size: the same picture, whatever its time of change says.
        {"a picture touched", [](const QString& root) { touchLater(root + QStringLiteral("Top/b.png")); },
         {false, true, true, false, true, false}, true, {false, true, true, false, true, false}},
        {"a picture written again at the same size", [](const QString& root) {
             const QByteArray was = [&root] {
                 QFile f(root + QStringLiteral("Top/a.bmp"));
                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
             }();
             const QByteArray now = encoded(sample(3, 2, 99).convertToFormat(QImage::Format_RGB888), "bmp");
             ASSERT_EQ(now.size(), was.size());
             ASSERT_NE(now, was);
             QFile f(root + QStringLiteral("Top/a.bmp"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(now);
             f.close();
             touchLater(root + QStringLiteral("Top/a.bmp"));
         }, {false, true, true, false, true, false}, false, {false, false, true, false, true, false}},
        // An installed or copied skin: every folder and file has another time, the names and bytes
        // are the same.
        {"every folder and file touched", [](const QString& root) {
             for (const char* path : {"", "Main.ini", "Top/", "Top/a.bmp", "Top/b.png", "Other/", "Other/c.bmp"})
                 touchLater(root + QString::fromLatin1(path));
         }, {false, true, true, false, true, false}, true, {false, true, true, false, true, false}},
        {"a name renamed", [](const QString& root) {
             ASSERT_TRUE(QFile::rename(root + QStringLiteral("Other/c.bmp"), root + QStringLiteral("Other/d.bmp")));
         }, {false, true, true, false, false, false}, true, {false, true, true, false, false, false}},
        {"a name added", [](const QString& root) {
             writeSkinFile(root + QStringLiteral("Top/new.bmp"), encoded(sample(2, 1, 7).convertToFormat(QImage::Format_RGB888), "bmp"));
         }, {false, false, false, false, true, false}, true, {false, false, false, false, true, false}},
        {"a name taken away", [](const QString& root) { ASSERT_TRUE(QFile::remove(root + QStringLiteral("Other/c.bmp"))); },
         {false, true, true, false, false, false}, true, {false, true, true, false, false, false}},
    };
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    for (const Case& c : cases) {
        const QTemporaryDir dir;
        const QString root = smallSkin(dir);
        ASSERT_TRUE(OpenSkinStore(dir.path() + QStringLiteral("/"), root));
        ASSERT_TRUE(SkinPrefetch::WritePack(root));
        c.change(root);
        const std::vector<Answer> fromDisk = answers(root, paths);
        std::vector<Answer> during;
        {
            PrefetchEnd end;
            SkinPrefetch::Start(root);
            during = answers(root, paths);
        }
        EXPECT_EQ(SkinPrefetch::HandedOutStillMatch(), c.stillMatch) << c.name;
        // Each is asked about once.
        EXPECT_TRUE(SkinPrefetch::HandedOutStillMatch()) << c.name;
        const std::vector<Answer> after = answers(root, paths);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const size_t k = size_t(i);
            EXPECT_EQ(during[k].exists, fromDisk[k].exists) << c.name << ": " << qPrintable(paths[i]);
            EXPECT_EQ(during[k].bytes, fromDisk[k].bytes) << c.name << ": " << qPrintable(paths[i]);
            EXPECT_EQ(!during[k].taken.isNull(), c.duringStart[k]) << c.name << ": " << qPrintable(paths[i]);
            EXPECT_EQ(!after[k].taken.isNull(), c.afterStart[k]) << c.name << ": " << qPrintable(paths[i]);
            if (!after[k].taken.isNull()) {
                EXPECT_EQ(after[k].taken, DecodeSkinPicture(fromDisk[k].bytes)) << c.name;
            }
        }
    }
}

// A picture written again in place since the skin's pack was made (its folder unchanged) shows as
// the pack has it while the start runs, and as the disk has it once the pictures handed out are
// asked about after the first window.
TEST(SkinPack, APictureChangedSinceThePackShowsAsTheDiskHasItAfterTheFirstWindow)
{
    const QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/");
    skinfixture::copyDefaultSkin(program, QStringLiteral("Modern"));
    const QString root = program + QStringLiteral("Skins/Modern/");
    ASSERT_TRUE(SkinPrefetch::WritePack(root));
    const QString changed = root + QStringLiteral("Buttons/Halvenor/normal.png");
    QByteArray before;
    ASSERT_TRUE(ReadSkinFileBytes(changed, before));
    const QImage old = DecodeSkinPicture(before);
    ASSERT_FALSE(old.isNull());
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(encoded(sample(old.width(), old.height(), 11), "png"));
    f.close();
    touchLater(changed);
    QByteArray now;
    ASSERT_TRUE(ReadSkinFileBytes(changed, now));
    const QImage fresh = DecodeSkinPicture(now);
    ASSERT_NE(fresh, old);

    Application.ResetForTest();
    auto form = std::make_unique<TfChatClient>();
    fChatClient = form.get();
    form->foundationPart().ProgramFolder = program;
    form->foundationPart().DataFolder = program + QStringLiteral("Data/");
    QDir().mkpath(form->foundationPart().DataFolder + QStringLiteral("Config"));
    form->foundationPart().InstalledFonts = {QStringLiteral("DejaVu Sans")};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::CurrentSkin, QStringLiteral("Modern"));
    auto shows = [](const QImage& picture) {
        for (const QImage& p : skinPictures(MainGraphics))
            if (p == picture)
                return true;
        return false;
    };
    form->shellSkinPart().CreatePanelButtons();
    form->shellSkinPart().StartSkinPrefetch();
    form->shellSkinPart().ApplySkin(QStringLiteral(";std"));
    SkinPrefetch::Finish();
    ASSERT_TRUE(form->shellSkinPart().SkinApplied);
    EXPECT_TRUE(shows(old));
    EXPECT_FALSE(shows(fresh));
    form->shellSkinPart().AskSkinFilesAfterFirstWindow();
    EXPECT_TRUE(shows(fresh));
    EXPECT_FALSE(shows(old));
    form.reset();
    fChatClient = nullptr;
    Application.ResetForTest();
}

// After the start the skin's files are asked about by their whole paths: a skin folder put in the
// place of the one the start read is the one whose files decide, and a picture changed in it is
// read from it.
TEST(SkinPack, AfterTheStartTheFolderNowInTheSkinsPlaceAnswers)
{
    const OpenPackedSmallSkin skin;
    ASSERT_TRUE(skin.one.pinned);
    const QTemporaryDir& dir = skin.dir;
    const QString& root = skin.root;
    const QString picture = root + QStringLiteral("Top/b.png");
    {
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        QImage during;
        EXPECT_TRUE(SkinPrefetch::Take(picture, during));
    }
    QImage unchanged;
    EXPECT_TRUE(SkinPrefetch::Take(picture, unchanged));
    ASSERT_TRUE(QDir().rename(dir.path() + QStringLiteral("/Skins/Small"), dir.path() + QStringLiteral("/Skins/Before")));
    const QString replaced = smallSkin(dir);
    ASSERT_EQ(replaced, root);
    writeSkinFile(picture, encoded(sample(4, 3, 5), "png"));
    touchLater(picture);
    QImage after;
    EXPECT_FALSE(SkinPrefetch::Take(picture, after));
    EXPECT_TRUE(after.isNull());
}

// A pack cut short anywhere, or with any byte of its header, tables and names changed, is either
// not used at all or answers as the disk does; never a picture from outside it.
TEST(SkinPack, ADamagedPackIsNotUsedOrAnswersAsTheDisk)
{
    const OpenPackedSmallSkin skin;
    ASSERT_TRUE(skin.one.pinned);
    const QString& root = skin.root;
    const QByteArray& whole = skin.pack;
    const QStringList paths = {QStringLiteral("Main.ini"), QStringLiteral("Top/a.bmp"), QStringLiteral("Top/b.png"),
                               QStringLiteral("Other/c.bmp"), QStringLiteral("Other/"), QStringLiteral("Top/none.png")};
    const std::vector<Answer> fromDisk = answers(root, paths);
    auto usePack = [&](const QByteArray& bytes) {
        putPack(root, bytes);
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        const bool used = SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")) != SkinPrefetch::Seen::Unknown;
        std::vector<Answer> r = answers(root, paths);
        for (Answer& a : r)
            a.taken = a.taken.isNull() ? QImage() : a.taken.copy();
        return std::make_pair(used, r);
    };
    // Whole, it is used; the pictures it hands out are the files' own.
    const auto [wholeUsed, wholeAnswers] = usePack(whole);
    ASSERT_TRUE(wholeUsed);
    for (size_t i = 0; i < fromDisk.size(); ++i) {
        EXPECT_EQ(wholeAnswers[i].exists, fromDisk[i].exists) << i;
        if (!wholeAnswers[i].taken.isNull()) {
            EXPECT_EQ(wholeAnswers[i].taken, DecodeSkinPicture(fromDisk[i].bytes)) << i;
        }
    }
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(usePack(whole.left(cut)).first) << "cut at " << cut;
    // Every byte changed in turn: a pack still used says what the disk says of every name, and the
    // pictures it hands out have the files' sizes (a changed pixel is a changed pixel, as in a file).
    for (qsizetype at = 0; at < whole.size(); ++at) {
        QByteArray changed = whole;
        changed[at] = char(changed[at] ^ 0x5A);
        const auto [used, got] = usePack(changed);
        if (!used)
            continue;
        for (size_t i = 0; i < fromDisk.size(); ++i) {
            EXPECT_EQ(got[i].exists, fromDisk[i].exists) << "byte " << at << ", " << qPrintable(paths[qsizetype(i)]);
            EXPECT_EQ(got[i].bytes, fromDisk[i].bytes) << "byte " << at;
            if (!got[i].taken.isNull()) {
                EXPECT_EQ(got[i].taken.size(), DecodeSkinPicture(fromDisk[i].bytes).size()) << "byte " << at;
            }
        }
    }
}

// A pack that cannot be written whole (a full disk) is not written at all: the one before stays.
TEST(SkinPack, AFullDiskLeavesThePackThatWasThere)
{
    const QTemporaryDir dir;
    QByteArray was;
    const QString root = packedSmallSkin(dir, was);
    writeSkinFile(root + QStringLiteral("Top/d.png"), encoded(sample(40, 40, 5), "png"));
    QString error;
    {
        const FileSizeLimit limit(256);
        EXPECT_FALSE(SkinPrefetch::WritePack(root, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    QFile after(SkinPrefetch::PackPathOf(root));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), was);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Skins")).entryList(QDir::Files), QStringList{QStringLiteral("Small.pictures")});
    EXPECT_FALSE(SkinPrefetch::WritePack(dir.path() + QStringLiteral("/Skins/NoSuchSkin/"), &error));
}

// The build packs every shipped skin beside it, and a start of the program uses it.
TEST(SkinPack, TheShippedSkinsComeWithPacksTheStartUses)
{
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    for (const char* skin : {"Modern", "Modern_150", "Modern_225"}) {
        const QString root = testenv::programFolder() + QStringLiteral("Skins/") + QLatin1String(skin) + QLatin1Char('/');
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Main.ini")), SkinPrefetch::Seen::File) << skin;
        QImage normal;
        EXPECT_TRUE(SkinPrefetch::Take(root + QStringLiteral("Buttons/Halvenor/normal.png"), normal)) << skin;
    }
}

// Each bound of what a pack may say holds one step past its edge: a pack that says it (checksum
// and all) is used at the edge and not used one step past it, so that nothing is read outside the
// file and no picture is made of what the bounds forbid.
TEST(SkinPack, EveryBoundHoldsOneStepPastItsEdge)
{
    namespace F = SkinPackFormat;
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    const QTemporaryDir dir;
    QByteArray whole;
    const QString root = packedSmallSkin(dir, whole);
    F::Header h;
    std::memcpy(&h, whole.constData(), sizeof h);
    ASSERT_GT(h.pictureCount, 0u);
    // The records as the pack holds them, changed in a copy of it whose checksum is made anew.
    struct Pack {
        QByteArray bytes;
        F::Header& header() { return *reinterpret_cast<F::Header*>(bytes.data()); }
        F::Folder& folder(quint64 i) { return reinterpret_cast<F::Folder*>(bytes.data() + header().foldersAt)[i]; }
        F::Entry& entry(quint64 i) { return reinterpret_cast<F::Entry*>(bytes.data() + header().entriesAt)[i]; }
        F::Picture& picture(quint64 i) { return reinterpret_cast<F::Picture*>(bytes.data() + header().picturesAt)[i]; }
        // Zeros after the pixels, for a picture moved there; where they begin, from the pixels.
        quint64 grow(qsizetype n)
        {
            const quint64 at = (quint64(bytes.size()) - header().pixelsAt + F::PixelAlignment - 1) / F::PixelAlignment
                               * F::PixelAlignment;
            bytes.resize(qsizetype(header().pixelsAt + at) + n, '\0');
            return at;
        }
    };
    // The picture whose pixels end the pack, and the name that ends the text.
    quint32 lastPicture = 0;
    for (quint32 i = 1; i < h.pictureCount; ++i) {
        F::Picture a, b;
        std::memcpy(&a, whole.constData() + h.picturesAt + i * sizeof(F::Picture), sizeof a);
        std::memcpy(&b, whole.constData() + h.picturesAt + lastPicture * sizeof(F::Picture), sizeof b);
        if (a.at > b.at)
            lastPicture = i;
    }
    const quint32 lastEntry = h.entryCount - 1;
    const quint32 lastFolder = h.folderCount - 1;
    // A name that follows another name of its folder (the second of a folder of two or more).
    quint64 secondName = 0;
    for (quint32 i = 0; i < h.folderCount && secondName == 0; ++i) {
        F::Folder f;
        std::memcpy(&f, whole.constData() + h.foldersAt + i * sizeof(F::Folder), sizeof f);
        if (f.entryCount >= 2)
            secondName = f.firstEntry + 1;
    }
    ASSERT_GT(secondName, 0u);
    constexpr int Side = F::MaxSide;
    struct Case {
        const char* name;
        bool used;
        std::function<void(Pack&)> change;
    };
    const std::vector<Case> cases = {
        {"as written", true, [](Pack&) {}},
        {"a picture one row longer than the pixels", false, [&](Pack& p) { p.picture(lastPicture).height += 1; }},
        {"a picture of width 0", false, [&](Pack& p) { p.picture(0).width = 0; }},
        {"a picture of width 1", true, [&](Pack& p) { p.picture(0).width = 1; }},
        {"a picture of height 0", false, [&](Pack& p) { p.picture(0).height = 0; }},
        {"the widest picture", true, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side) * 4);
             p.picture(0) = {0, 0, Side, 1, qint64(Side) * 4, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"wider than the widest", false, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side + 1) * 4);
             p.picture(0) = {0, 0, Side + 1, 1, qint64(Side + 1) * 4, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"the tallest picture", true, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side) * 4);
             p.picture(0) = {0, 0, 1, Side, 4, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"taller than the tallest", false, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side + 1) * 4);
             p.picture(0) = {0, 0, 1, Side + 1, 4, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"the longest rows", true, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side) * 4 + 64);
             p.picture(0) = {0, 0, 1, 1, qint64(Side) * 4 + 64, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"rows longer than the longest", false, [&](Pack& p) {
             const quint64 at = p.grow(qsizetype(Side) * 4 + 68);
             p.picture(0) = {0, 0, 1, 1, qint64(Side) * 4 + 68, QImage::Format_ARGB32_Premultiplied, 0, at};
         }},
        {"rows one pixel short", false, [&](Pack& p) { p.picture(0).bytesPerLine = qint64(p.picture(0).width - 1) * 4; }},
        {"rows not a whole number of pixels", false, [&](Pack& p) { p.picture(0).bytesPerLine += 2; }},
        {"pixels off their alignment", false, [&](Pack& p) { p.picture(0).at += 4; }},
        {"another format of 32 bits", true, [&](Pack& p) { p.picture(0).format = QImage::Format_RGB32; }},
        {"a format of 24 bits", false, [&](Pack& p) { p.picture(0).format = QImage::Format_RGB888; }},
        {"the text up to the end of the pack", true, [&](Pack& p) {
             p.header().textChars = (quint64(p.bytes.size()) - p.header().textAt) / 2;
         }},
        {"the text past the end of the pack", false, [&](Pack& p) {
             p.header().textChars = (quint64(p.bytes.size()) - p.header().textAt) / 2 + 1;
         }},
        {"a name one character past the text", false, [&](Pack& p) { p.entry(lastEntry).nameChars += 1; }},
        {"a folder one name past the table", false, [&](Pack& p) { p.folder(lastFolder).entryCount += 1; }},
        // Each folder's names follow the ones before: folders sharing names would make reading the
        // pack take folders x names steps (a pack of 1.1 MB held the start for 49 s).
        {"a folder's names taking the one before's last name too", false, [&](Pack& p) {
             p.folder(lastFolder).firstEntry -= 1;
             p.folder(lastFolder).entryCount += 1;
         }},
        {"a folder's names after a name no folder has", true, [&](Pack& p) {
             p.folder(lastFolder).firstEntry += 1;
             p.folder(lastFolder).entryCount -= 1;
         }},
        {"every folder naming every name", false, [&](Pack& p) {
             for (quint32 i = 0; i < p.header().folderCount; ++i) {
                 p.folder(i).firstEntry = 0;
                 p.folder(i).entryCount = p.header().entryCount;
             }
         }},
        // The same for the text: records sharing one long path or name would make reading the
        // pack take records x text steps (a pack of 1 MB held the start for 19 s).
        {"every folder below the root naming the last folder's path", false, [&](Pack& p) {
             for (quint32 i = 1; i < p.header().folderCount; ++i) {
                 p.folder(i).pathAt = p.folder(lastFolder).pathAt;
                 p.folder(i).pathChars = p.folder(lastFolder).pathChars;
             }
         }},
        {"a name taking the last character of the name before it", false, [&](Pack& p) {
             p.entry(secondName).nameAt -= 1;
             p.entry(secondName).nameChars += 1;
         }},
        {"a name beginning a character after the name before it", true, [&](Pack& p) {
             p.entry(secondName).nameAt += 1;
             p.entry(secondName).nameChars -= 1;
         }},
        {"a folder's path taking the last character of the name before it", false, [&](Pack& p) {
             // The path moved one character back over the text, keeping its length.
             auto* text = reinterpret_cast<char16_t*>(p.bytes.data() + p.header().textAt);
             F::Folder& f = p.folder(lastFolder);
             for (quint32 k = 0; k < f.pathChars; ++k)
                 text[f.pathAt - 1 + k] = text[f.pathAt + k];
             f.pathAt -= 1;
         }},
        {"an empty folder at the table's end", true, [&](Pack& p) {
             p.folder(lastFolder).firstEntry = p.header().entryCount;
             p.folder(lastFolder).entryCount = 0;
         }},
        {"an empty folder past the table's end", false, [&](Pack& p) {
             p.folder(lastFolder).firstEntry = p.header().entryCount + 1;
             p.folder(lastFolder).entryCount = 0;
         }},
        {"the last picture named", true, [&](Pack& p) { p.entry(0).picture = p.header().pictureCount; }},
        {"a picture past the last named", false, [&](Pack& p) { p.entry(0).picture = p.header().pictureCount + 1; }},
        {"a name of an unknown kind", false, [&](Pack& p) { p.entry(0).kind = 'x'; }},
        {"no pictures, their table at the pack's end", true, [&](Pack& p) {
             for (quint32 i = 0; i < p.header().entryCount; ++i)
                 p.entry(i).picture = 0;
             p.header().pictureCount = 0;
             p.header().picturesAt = quint64(p.bytes.size());
         }},
        {"no pictures, their table past the pack's end", false, [&](Pack& p) {
             for (quint32 i = 0; i < p.header().entryCount; ++i)
                 p.entry(i).picture = 0;
             p.header().pictureCount = 0;
             p.header().picturesAt = quint64(p.bytes.size()) + 8;
         }},
        {"a folder outside the skin", false, [&](Pack& p) {
             // The root folder's path made "../", over the first three characters of the text.
             F::Folder& f = p.folder(0);
             f.pathAt = 0;
             f.pathChars = 3;
             auto* text = reinterpret_cast<char16_t*>(p.bytes.data() + p.header().textAt);
             text[0] = u'.';
             text[1] = u'.';
             text[2] = u'/';
         }},
    };
    for (const Case& c : cases) {
        Pack p{whole};
        c.change(p);
        p.header().indexCrc = F::IndexCrc(reinterpret_cast<const uchar*>(p.bytes.constData()), p.header());
        putPack(root, p.bytes);
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        const bool used = SkinPrefetch::Lookup(root + QStringLiteral("Top/")) != SkinPrefetch::Seen::Unknown;
        EXPECT_EQ(used, c.used) << c.name;
        // Every picture it hands out lies inside the file: copying it reads each of its pixels.
        for (const char* name : {"Top/a.bmp", "Top/b.png", "Other/c.bmp"}) {
            QImage taken;
            if (SkinPrefetch::Take(root + QLatin1String(name), taken)) {
                EXPECT_EQ(taken.copy().size(), taken.size()) << c.name << ": " << name;
            }
        }
    }
}

// A skin of no pictures has a pack too: its pixels begin where it ends.
TEST(SkinPack, ASkinWithoutPicturesHasAPackToo)
{
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    const QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Skins/Bare/");
    writeSkinFile(root + QStringLiteral("Main.ini"), QByteArray("[Size]\r\n"));
    writeSkinFile(root + QStringLiteral("Top/properties.ini"), QByteArray("[Size]\r\n"));
    ASSERT_TRUE(SkinPrefetch::WritePack(root));
    PrefetchEnd end;
    SkinPrefetch::Start(root);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/properties.ini")), SkinPrefetch::Seen::File);
    EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/none.bmp")), SkinPrefetch::Seen::Missing);
}

// The largest pack there may be is used, one byte more is not (the rest of such a pack is never
// read, so it is made without taking room on the disk).
TEST(SkinPack, TheLargestPackIsUsedAndOneByteMoreIsNot)
{
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    const QTemporaryDir dir;
    QByteArray whole;
    const QString root = packedSmallSkin(dir, whole);
    for (const qint64 size : {SkinPackFormat::MaxBytes, SkinPackFormat::MaxBytes + 1}) {
        putPack(root, whole);
        ASSERT_TRUE(QFile::resize(SkinPrefetch::PackPathOf(root), size));
        PrefetchEnd end;
        SkinPrefetch::Start(root);
        EXPECT_EQ(SkinPrefetch::Lookup(root + QStringLiteral("Top/")) != SkinPrefetch::Seen::Unknown,
                  size == SkinPackFormat::MaxBytes) << size;
    }
}

// Pictures up to the largest side the pack takes are packed; a larger one is left to the loader,
// which reads it from its file.
TEST(SkinPack, PicturesLargerThanThePackTakesAreLeftToTheLoader)
{
    OneProcessor one;
    ASSERT_TRUE(one.pinned);
    const QTemporaryDir dir;
    const QString root = smallSkin(dir);
    constexpr int Side = SkinPackFormat::MaxSide;
    struct Case {
        const char* name;
        int width, height;
        bool packed;
    };
    const std::vector<Case> cases = {{"Long/wide.png", Side, 1, true}, {"Long/wider.png", Side + 1, 1, false},
                                     {"Long/tall.png", 1, Side, true}, {"Long/taller.png", 1, Side + 1, false}};
    for (const Case& c : cases)
        writeSkinFile(root + QLatin1String(c.name), encoded(sample(c.width, c.height, 4), "png"));
    ASSERT_TRUE(SkinPrefetch::WritePack(root));
    PrefetchEnd end;
    SkinPrefetch::Start(root);
    for (const Case& c : cases) {
        QImage taken;
        EXPECT_EQ(SkinPrefetch::Take(root + QLatin1String(c.name), taken), c.packed) << c.name;
        if (c.packed) {
            EXPECT_EQ(taken.size(), QSize(c.width, c.height)) << c.name;
        }
    }
}
