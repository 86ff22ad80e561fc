// The skin's pictures decoded on a second thread at the start: the loader gets from it exactly
// what it would have read itself, and reads itself whatever the prefetch does not hold.
#include "client/shell/SkinFiles.h"
#include "client/shell/SkinPrefetch.h"
#include "client/shell/hvGraphics.h"
#include "platform/ProcessorInfo.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sched.h>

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

void writeFile(const QString& path, const QByteArray& bytes)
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
        writeFile(root + QLatin1String(f.name), f.bytes);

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
    const QString program = testenv::programFolder();
    const QString root = program + QStringLiteral("Skins/Modern/");
    ASSERT_TRUE(OpenSkinStore(program, root));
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
    const QString program = testenv::programFolder();
    const QString root = program + QStringLiteral("Skins/Modern/");
    ASSERT_TRUE(OpenSkinStore(program, root));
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
