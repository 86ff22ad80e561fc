// The two shim libraries, loaded by file name from the program folder the way the client does.
#include "platform/Library.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>
#include <unistd.h>

namespace {

using GetMBN = int (*)(long long, char16_t*, int);
using ThemeQuery = int (*)();

class Shims : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xp.Load(testenv::programFolder() + QStringLiteral("sysshim_xp.so"))) << xp.ErrorText().toStdString();
        ASSERT_TRUE(k2.Load(testenv::programFolder() + QStringLiteral("sysshim_2k.so"))) << k2.ErrorText().toStdString();
        xpGet = reinterpret_cast<GetMBN>(xp.GetProcAddress("_GetMBN"));
        k2Get = reinterpret_cast<GetMBN>(k2.GetProcAddress("_GetMBN"));
        ASSERT_NE(xpGet, nullptr);
        ASSERT_NE(k2Get, nullptr);
    }
    static QString text(const char16_t* b, int n) { return QString::fromUtf16(b, n); }

    hvLibrary xp, k2;
    GetMBN xpGet = nullptr, k2Get = nullptr;
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const long long pid = QCoreApplication::applicationPid();
};

TEST_F(Shims, XpAnswersTheFullPathAndTwoKTheBaseName)
{
    char16_t buffer[1024];
    const int n = xpGet(pid, buffer, 1024);
    ASSERT_EQ(n, exe.size());
    EXPECT_EQ(text(buffer, n), exe);
    EXPECT_EQ(buffer[n], u'\0');

    const int m = k2Get(pid, buffer, 1024);
    const QString base = QFileInfo(exe).fileName();
    ASSERT_EQ(m, base.size());
    EXPECT_EQ(text(buffer, m), base);
    EXPECT_EQ(buffer[m], u'\0');
    // What the client keeps: the text after the last separator is the same for both.
    char16_t full[1024];
    const int f = xpGet(pid, full, 1024);
    const QString kept = text(full, f).section(QLatin1Char('/'), -1);
    EXPECT_EQ(kept, base);
}

TEST_F(Shims, NoSuchProcessOrNoBufferGivesZero)
{
    char16_t buffer[64] = {u'x'};
    for (GetMBN get : {xpGet, k2Get}) {
        EXPECT_EQ(get(0, buffer, 64), 0);
        EXPECT_EQ(get(-5, buffer, 64), 0);
        EXPECT_EQ(get(pid, nullptr, 64), 0);
        EXPECT_EQ(get(pid, buffer, 0), 0);
    }
    // The init process belongs to another user: its executable cannot be read.
    if (getuid() != 0) {
        EXPECT_EQ(xpGet(1, buffer, 64), 0);
    }
}

TEST_F(Shims, ShortBuffers)
{
    const QString base = QFileInfo(exe).fileName();
    ASSERT_GE(base.size(), 3);
    char16_t buffer[4] = {};
    // The full path does not fit: nothing is answered.
    EXPECT_EQ(xpGet(pid, buffer, 4), 0);
    // The base name is cut to what fits, with its terminating zero.
    EXPECT_EQ(k2Get(pid, buffer, 4), 3);
    EXPECT_EQ(text(buffer, 3), base.left(3));
    EXPECT_EQ(buffer[3], u'\0');
}

TEST_F(Shims, ANameIsCutByWholeCharacters)
{
    // A program whose file name mixes one-, two-, three- and four-byte characters: every buffer
    // size keeps the longest run of whole characters that fits, never dropping one that did fit.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("a\u00e9b\u20acc") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("d\u00e9");
    const QString program = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess process;
    process.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted(10000));
    const long long child = process.processId();
    for (int size = 1; size <= name.size() + 2; ++size) {
        SCOPED_TRACE(size);
        QString expected = name;
        while (expected.size() >= size)
            expected.chop(expected.back().isLowSurrogate() ? 2 : 1);
        std::vector<char16_t> buffer(size_t(size), u'x');
        const int n = k2Get(child, buffer.data(), size);
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(text(buffer.data(), n), expected);
        if (n > 0)
            EXPECT_EQ(buffer[size_t(n)], u'\0');
    }
    process.kill();
    process.waitForFinished(10000);
}

TEST_F(Shims, ThemeExportsAreSpelledPerLibrary)
{
    auto themmed = reinterpret_cast<ThemeQuery>(xp.GetProcAddress("_GetThemmed"));
    auto themed = reinterpret_cast<ThemeQuery>(k2.GetProcAddress("_GetThemed"));
    ASSERT_NE(themmed, nullptr);
    ASSERT_NE(themed, nullptr);
    EXPECT_EQ(xp.GetProcAddress("_GetThemed"), nullptr);
    EXPECT_EQ(k2.GetProcAddress("_GetThemmed"), nullptr);
    EXPECT_EQ(themed(), 0);
    EXPECT_NE(themmed(), 0);
}

TEST(ShimLoading, OnlyTheNamedFileIsLoaded)
{
    hvLibrary lib;
    EXPECT_FALSE(lib.Load(testenv::programFolder() + QStringLiteral("sysshim_xp")));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.GetProcAddress("_GetMBN"), nullptr);
    EXPECT_FALSE(lib.Load(testenv::programFolder() + QStringLiteral("no_such_library.so")));
}

}  // namespace
