// Libraries loaded when a feature first calls them: the function called is the library's own,
// and a library or function the system lacks stops the program with its name, not with a crash
// at a null call.
#include "platform/LazyLibrary.h"
#include "platform/SystemLibraries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <cstring>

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
