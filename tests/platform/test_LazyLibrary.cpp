// Libraries loaded when a feature first calls them: the function called is the library's own,
// and a library or function the system lacks stops the program with its name, not with a crash
// at a null call. Optional libraries are loaded and bound once, and a missing one is said, kept and
// not asked for again.
#include "platform/LazyLibrary.h"
#include "platform/SystemLibraries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

LazyLibrary Zlib("libz.so.1");
LazyLibrary Missing("libhalvenor-no-such-library.so.7");

TEST(LazyLibrary, CallsTheLibrarysOwnFunction)
{
    // The same function the system's loader gives for that name, called through the macro.
    void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the test links zlib itself";
    EXPECT_EQ(Zlib.Function("zlibVersion"), dlsym(handle, "zlibVersion"));
    EXPECT_STREQ(HV_LAZY(Zlib, zlibVersion)(), zlibVersion());
    const char text[] = "lazy";
    EXPECT_EQ(HV_LAZY(Zlib, crc32)(0, reinterpret_cast<const Bytef*>(text), 4),
              crc32(0, reinterpret_cast<const Bytef*>(text), 4));
    dlclose(handle);
    EXPECT_TRUE(Zlib.Available());
    EXPECT_FALSE(Missing.Available());
}

TEST(LazyLibrary, TheFeaturesLibrariesAreThere)
{
    // The names the build read off the libraries it compiled against load on this system.
    for (LazyLibrary* library : {&SpeexLibrary, &SpeexDspLibrary, &TurboJpegLibrary, &HunspellLibrary})
        EXPECT_TRUE(library->Available()) << library->Soname();
}

TEST(LazyLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProgramWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Missing.Function("anything"), "libhalvenor-no-such-library.so.7 could not be loaded");
    EXPECT_DEATH(Zlib.Function("no_such_function_here"), "libz.so.1 lacks a function it needs");
}

}  // namespace

namespace {

// An optional library over zlib or a missing file, counting how often it looked for the file and
// bound it; the binding wants the named function.
struct Counted {
    std::atomic<int> located{0};
    std::atomic<int> bound{0};
    void* found = nullptr;
    OptionalLibrary library;
    Counted(QString file, const char* function)
        : library(QStringLiteral("the test feature is unavailable"),
                  [this, file] {
                      ++located;
                      return file;
                  },
                  [this, function](const OptionalLibrary::Exports& loaded, QString& why) {
                      ++bound;
                      found = loaded.Symbol(function);
                      if (!found)
                          why = loaded.File() + QStringLiteral(": no function ") + QLatin1String(function);
                      return found != nullptr;
                  })
    {
    }
};

}  // namespace

// Loaded and bound once, on the first call, whatever the outcome; asked again only after a test
// pointed it elsewhere. Why it failed names the file and comes after what the user misses.
TEST(OptionalLibrary, LoadsAndBindsOnceOnFirstUseAndKeepsWhyItFailed)
{
    const struct {
        const char* file;
        const char* function;
        bool had;
        int bound;
        const char* why;
    } cases[] = {
        {"libz.so.1", "zlibVersion", true, 1, ""},
        {"libz.so.1", "no_such_function_here", false, 1, "libz.so.1: no function no_such_function_here"},
        {"libhalvenor-no-such-library.so.7", "zlibVersion", false, 0, "libhalvenor-no-such-library.so.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + std::string(" ") + c.function);
        Counted lib(QString::fromLatin1(c.file), c.function);
        EXPECT_FALSE(lib.library.Loaded());
        EXPECT_TRUE(lib.library.Error().isEmpty()) << "nothing is said before anything was asked";
        EXPECT_EQ(lib.located.load(), 0) << "nothing is looked for before the first use";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lib.library.Load(), c.had);
        EXPECT_EQ(lib.library.Loaded(), c.had);
        EXPECT_EQ(lib.located.load(), 1);
        EXPECT_EQ(lib.bound.load(), c.bound);
        const QString error = lib.library.Error();
        if (c.had) {
            EXPECT_TRUE(error.isEmpty());
            void* handle = dlopen(c.file, RTLD_NOW | RTLD_NOLOAD);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(lib.found, dlsym(handle, c.function)) << "the library's own function";
            dlclose(handle);
        } else {
            EXPECT_TRUE(error.startsWith(QStringLiteral("the test feature is unavailable: "))) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        }
    }

    // Pointed elsewhere, it looks again at its next use, and pointed back, again.
    Counted lib(QStringLiteral("libz.so.1"), "zlibVersion");
    ASSERT_TRUE(lib.library.Load());
    lib.library.SetFileForTests([] { return QStringLiteral("libhalvenor-no-such-library.so.7"); });
    EXPECT_FALSE(lib.library.Loaded());
    EXPECT_TRUE(lib.library.Error().isEmpty());
    EXPECT_FALSE(lib.library.Load());
    EXPECT_FALSE(lib.library.Error().isEmpty());
    EXPECT_EQ(lib.located.load(), 1) << "the test's place, not the program's own";
    lib.library.SetFileForTests(nullptr);
    EXPECT_TRUE(lib.library.Load());
    EXPECT_TRUE(lib.library.Error().isEmpty());
    EXPECT_EQ(lib.located.load(), 2);
    EXPECT_EQ(lib.bound.load(), 2);
}

// Many threads asking at once: one of them loads and binds, all of them get the library.
TEST(OptionalLibrary, ThreadsAskingAtOnceBindItOnce)
{
    Counted lib(QStringLiteral("libz.so.1"), "zlibVersion");
    std::atomic<int> had{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { had += lib.library.Load() ? 1 : 0; });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(had.load(), 8);
    EXPECT_EQ(lib.bound.load(), 1);
    EXPECT_EQ(lib.located.load(), 1);
}
