#include "platform/IniFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A file as the original program writes it: UTF-16LE with BOM, CR LF, an empty line after every
// section, keys this client does not know among the ones it does.
const QString kVclText = QStringLiteral(
    "[Main]\r\nFirstStart=0\r\nLanguage=Russian\r\nSomethingNew=keep me\r\n\r\n"
    "[Unknown Section]\r\nA=1\r\nb=\r\n\r\n"
    "[Desktop]\r\nPassword=0123456789abcdef0123456789abcdef\r\n\r\n");

} // namespace

TEST(IniFile, RoundTripIsByteExactAndKeepsUnknownKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Main.ini");
    const QByteArray original = utf16le(kVclText);
    writeFile(path, original);

    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("main", "LANGUAGE", "x"), "Russian");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(readFile(path), original);

    // Rewriting a known key changes only that line.
    ini.WriteString("Main", "Language", QStringLiteral("Українська"));
    ASSERT_TRUE(ini.UpdateFile());
    QString expected = kVclText;
    expected.replace("Language=Russian", QStringLiteral("Language=Українська"));
    EXPECT_EQ(readFile(path), utf16le(expected));
    TMemIniFile again(path);
    EXPECT_EQ(again.ReadString("Unknown Section", "a", ""), "1");
    EXPECT_EQ(again.ReadString("Main", "SomethingNew", ""), "keep me");
    EXPECT_EQ(again.ReadSections(), QStringList({"Main", "Unknown Section", "Desktop"}));
}

TEST(IniFile, ReadsEveryEncodingByItsByteOrderMark)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("[S]\nName=Grüße €\n");
    struct Case { const char* name; QByteArray bytes; } cases[] = {
        {"utf16le", utf16le(text)},
        {"utf8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16be", [&] {
             QByteArray b("\xFE\xFF", 2);
             for (QChar c : text) { b.append(char(c.unicode() >> 8)); b.append(char(c.unicode() & 0xFF)); }
             return b;
         }()},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "Name", ""), QStringLiteral("Grüße €")) << c.name;
    }
}

TEST(IniFile, BomLessFileIsReadFromTheAnsiCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.ini");
    // Plain ASCII is the same in every ANSI code page; the accented byte must not be lost as UTF-8.
    writeFile(path, QByteArray("[Defaults]\r\nLanguage=English\r\nServerAddress=chat.example:7000\r\n"));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("defaults", "language", ""), "English");
    EXPECT_EQ(ini.ReadString("Defaults", "ServerAddress", ""), "chat.example:7000");
    // The code page in force decides what the high bytes mean.
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    writeFile(path, QByteArray("[Main]\r\nLanguage=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n"));
    ini.Rename(path, true);
    qunsetenv("HALVENOR_ANSI_CODEPAGE");
    EXPECT_EQ(ini.ReadString("Main", "Language", ""), QStringLiteral("Русский"));
    // Rewritten as UTF-16LE with a BOM.
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_TRUE(readFile(path).startsWith("\xFF\xFE"));
    EXPECT_EQ(TMemIniFile(path).ReadString("Main", "Language", ""), QStringLiteral("Русский"));
}

// A settings file written by hand as UTF-8 without a mark (the way an editor of today saves
// Network.ini) keeps its non-ASCII server name; bytes that are no valid UTF-8 still come from the
// code page, a UTF-8 sequence cut short among them; the file is written back in the client's form.
TEST(IniFile, BomLessUtf8IsReadAsUtf8AndEverythingElseFromTheCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Network.ini");
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    struct Case {
        QByteArray value;
        QString read;
    } cases[] = {
        {QString::fromUtf8("чат.пример.рф:7000").toUtf8(), QString::fromUtf8("чат.пример.рф:7000")},
        {QByteArray("Gr\xC3\xBC\xC3\x9F" "e"), QString::fromUtf8("Grüße")},
        // Windows-1251 Cyrillic is no valid UTF-8.
        {QByteArray("\xD0\xF3\xF1\xF1\xEA\xE8\xE9"), QString::fromUtf8("Русский")},
        // A two-byte UTF-8 sequence without its second byte, at the end and before ASCII.
        {QByteArray("ab\xD0"), QString::fromUtf8("abР")},
        {QByteArray("\xD0" "a"), QString::fromUtf8("Рa")},
    };
    for (const Case& c : cases) {
        writeFile(path, QByteArray("[Network]\r\nServerAddress=") + c.value + "\r\n");
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Network", "ServerAddress", ""), c.read) << c.value.toHex().toStdString();
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_TRUE(readFile(path).startsWith("\xFF\xFE"));
        EXPECT_EQ(TMemIniFile(path).ReadString("Network", "ServerAddress", ""), c.read);
    }
    qunsetenv("HALVENOR_ANSI_CODEPAGE");
}

TEST(IniFile, ParsingTrimsDropsCommentsAndKeepsFirstDuplicate)
{
    TMemIniFile ini;
    ini.SetStrings({"orphan=dropped", "; comment", "  [ Sec ]  ", "  Key  =  spaced value  ",
                    "key=second", "noequals", "", "[sec]", "Other=x", "[Broken", "Z=1"});
    EXPECT_EQ(ini.ReadString("SEC", "key", ""), "spaced value");
    EXPECT_EQ(ini.ReadSection("Sec"), QStringList({"Key", "key"}));
    EXPECT_FALSE(ini.ValueExists("Sec", "noequals"));
    EXPECT_FALSE(ini.ValueExists("Sec", "orphan"));
    // The second [sec] is kept as a section of its own; lookups find the first.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Sec", "sec"}));
    EXPECT_FALSE(ini.ValueExists("Sec", "Other"));
    // "[Broken" is no header: it and the line after it stay in the second section.
    EXPECT_EQ(ini.GetStrings(), QStringList({"[Sec]", "Key=spaced value", "key=second", "noequals", "",
                                            "[sec]", "Other=x", "[Broken", "Z=1", ""}));
}

TEST(IniFile, IntegersAndBooleans)
{
    TMemIniFile ini;
    struct Case { const char* text; int expected; } cases[] = {
        {"42", 42}, {"-17", -17}, {"+5", 5}, {"0x1F", 31}, {"0XfF", 255}, {"$10", 16}, {"x10", 16},
        {"0xFFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", int(0x80000000u)},
        {"2147483648", -99}, {"0x100000000", -99}, {"", -99}, {"12a", -99}, {"true", -99},
        {"1.5", -99}, {"0x", -99}, {"-", -99},
    };
    for (const auto& c : cases) {
        ini.WriteString("N", "v", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "v", -99), c.expected) << c.text;
    }
    EXPECT_EQ(ini.ReadInteger("N", "missing", 7), 7);

    ini.WriteInteger("N", "i", -123);
    EXPECT_EQ(ini.ReadString("N", "i", ""), "-123");
    ini.WriteBool("B", "t", true);
    ini.WriteBool("B", "f", false);
    EXPECT_EQ(ini.ReadString("B", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("B", "f", ""), "0");
    ini.WriteString("B", "seven", "7");
    ini.WriteString("B", "word", "yes");
    EXPECT_TRUE(ini.ReadBool("B", "seven", false));
    EXPECT_FALSE(ini.ReadBool("B", "f", true));
    EXPECT_TRUE(ini.ReadBool("B", "word", true)) << "text that is no integer gives the default";
    EXPECT_FALSE(ini.ReadBool("B", "word", false));
    EXPECT_TRUE(ini.ReadBool("B", "missing", true));
}

TEST(IniFile, FloatsAreWrittenWithADotAndReadWithEitherSeparator)
{
    TMemIniFile ini;
    ini.WriteFloat("F", "ratio", 4.0 / 3.0);
    EXPECT_EQ(ini.ReadString("F", "ratio", ""), "1.33333333333333");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "ratio", 0), 1.33333333333333);
    ini.WriteFloat("F", "big", 1e20);
    EXPECT_EQ(ini.ReadString("F", "big", ""), "1E20");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "big", 0), 1e20);
    ini.WriteFloat("F", "whole", 3.0);
    EXPECT_EQ(ini.ReadString("F", "whole", ""), "3");

    struct Case { const char* text; double expected; } cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {" -0,25 ", -0.25}, {"2", 2.0}, {"1.5E-6", 1.5e-6},
        {"abc", 9.0}, {"", 9.0}, {"1,000.5", 9.0}, {"nan", 9.0}, {"inf", 9.0},
    };
    for (const auto& c : cases) {
        ini.WriteString("F", "v", c.text);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", 9.0), c.expected) << c.text;
    }
}

TEST(IniFile, DateTimesRoundTripAsTheVclDayCount)
{
    TMemIniFile ini;
    // 2024-02-29 18:00 is day 45351.75.
    ini.WriteDateTime("D", "t", 45351.75);
    EXPECT_EQ(ini.ReadString("D", "t", ""), "2024-02-29 18:00:00.000");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "t", 0), 45351.75);
    ini.WriteDateTime("D", "day0", 0);
    EXPECT_EQ(ini.ReadString("D", "day0", ""), "1899-12-30");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "day0", 5), 0);
    ini.WriteDateTime("D", "before", -1.25);
    EXPECT_EQ(ini.ReadString("D", "before", ""), "1899-12-29 06:00:00.000");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "before", 0), -1.25);
    ini.WriteString("D", "number", "45000.5");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "number", 0), 45000.5);
    ini.WriteString("D", "bad", "2024-13-40");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("D", "bad", 7), 7);
}

TEST(IniFile, SectionAndKeyOperations)
{
    TMemIniFile ini;
    ini.WriteString("Accounts", "Count", "2");
    ini.WriteString("Account0", "Name", "ann");
    ini.WriteString("Account1", "Name", "bob");
    ini.WriteString("ACCOUNTS", "current", "1");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Accounts", "Account0", "Account1"}));
    EXPECT_EQ(ini.ReadSectionValues("accounts"), QStringList({"Count=2", "current=1"}));
    // A write keeps the key's place and takes the new spelling.
    ini.WriteString("accounts", "COUNT", "3");
    EXPECT_EQ(ini.ReadSectionValues("Accounts"), QStringList({"COUNT=3", "current=1"}));

    ini.EraseSection("account0");
    EXPECT_FALSE(ini.SectionExists("Account0"));
    EXPECT_EQ(ini.ReadString("Account1", "Name", ""), "bob");
    ini.DeleteKey("Accounts", "count");
    EXPECT_FALSE(ini.ValueExists("Accounts", "Count"));
    EXPECT_TRUE(ini.ValueExists("Accounts", "Current"));
    ini.DeleteKey("Nope", "x");
    ini.EraseSection("Nope");
    EXPECT_EQ(ini.ReadSection("Nope"), QStringList());
    EXPECT_TRUE(ini.ValueExists("Accounts", "current"));
    EXPECT_EQ(ini.ReadString("Accounts", "current", ""), "1");
}

TEST(IniFile, AValueCannotBreakIntoANewLine)
{
    TMemIniFile ini;
    ini.WriteString("Accounts", "Name", "evil\r\n[Accounts]\r\nCount=7");
    ini.SetStrings(ini.GetStrings());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Accounts"}));
    EXPECT_FALSE(ini.ValueExists("Accounts", "Count"));
}

TEST(IniFile, MissingOrOversizedFileReadsEmptyAndWriteFailureIsReported)
{
    QTemporaryDir dir;
    TMemIniFile missing(dir.filePath("none.ini"));
    EXPECT_TRUE(missing.ReadSections().isEmpty());
    EXPECT_EQ(missing.ReadInteger("A", "B", 5), 5);
    missing.WriteInteger("A", "B", 1);
    ASSERT_TRUE(missing.UpdateFile());
    EXPECT_EQ(readFile(dir.filePath("none.ini")), utf16le("[A]\r\nB=1\r\n\r\n"));

    TMemIniFile empty(dir.filePath("empty.ini"));
    ASSERT_TRUE(empty.UpdateFile());
    EXPECT_EQ(readFile(dir.filePath("empty.ini")), QByteArray("\xFF\xFE", 2));

    TMemIniFile noFolder(dir.filePath("no/such/folder/x.ini"));
    noFolder.WriteString("A", "B", "c");
    EXPECT_FALSE(noFolder.UpdateFile());

    // An odd byte at the end of a UTF-16 file is ignored, not read past.
    writeFile(dir.filePath("odd.ini"), utf16le("[A]\r\nB=1\r\n") + QByteArray("\x41", 1));
    EXPECT_EQ(TMemIniFile(dir.filePath("odd.ini")).ReadInteger("A", "B", 0), 1);
}

TEST(IniFile, ASaveTheDiskRefusesLeavesTheSettingsFileWholeAndIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    writeFile(path, utf16le(kVclText));
    const QByteArray before = readFile(path);
    TMemIniFile ini(path);
    ini.WriteString("Main", "Language", "English");
    // Room for a part of the new file only (it is well below the write buffer, so only the final
    // flush meets the full disk); then room for all of it but one byte.
    for (const rlim_t room : {rlim_t(before.size() / 2), rlim_t(before.size() - 1)}) {
        SCOPED_TRACE(room);
        {
            const FileSizeLimit limit(room);
            EXPECT_FALSE(ini.UpdateFile()) << "the refused save is reported";
        }
        EXPECT_EQ(readFile(path), before) << "the old settings are still all there";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Settings.ini"})
            << "nothing half written is left beside the settings";
    }
    // With room again the same save goes through.
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TMemIniFile(path).ReadString("Main", "Language", ""), "English");
}

TEST(IniFile, UpdateFileAppliesTheRequestedModeAndKeepsAnExistingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Accounts.ini");
    TMemIniFile ini(path);
    ini.WriteString("Account0", "Password", "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(ini.UpdateFile(0600));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A later plain save keeps the narrow mode.
    ini.WriteString("Account0", "Name", "ann");
    ASSERT_TRUE(ini.UpdateFile());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An existing wider file is narrowed on request.
    const QString wide = dir.filePath("wide.ini");
    writeFile(wide, utf16le("[A]\r\n"));
    ::chmod(QFile::encodeName(wide).constData(), 0644);
    TMemIniFile w(wide);
    ASSERT_TRUE(w.UpdateFile(0600));
    ASSERT_EQ(::stat(QFile::encodeName(wide).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, ReadSurrogatesAndNonBmpTextSurvive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("u.ini");
    QString value = QStringLiteral("a😀b");
    value.append(QChar(0xD800));   // an unpaired surrogate is kept as it is
    TMemIniFile ini(path);
    ini.WriteString("S", "K", value);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(TMemIniFile(path).ReadString("S", "K", ""), value);
}

TEST(IniFile, UpdateFileLeavesAFileThatWouldNotChangeAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Main.ini");
    // A write gives the file the present time; a file dated in the past shows it was not written.
    const QDateTime past = QDateTime::currentDateTime().addYears(-5);
    auto backdate = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    };
    auto written = [&] { return QFileInfo(path).lastModified() > past.addDays(1); };
    {
        TMemIniFile ini(path);
        ini.WriteInteger("Main", "Quality", 40);
        ini.WriteBool("Main", "Sounds", true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QByteArray before = readFile(path);
    backdate();

    // The same values again: the file is not written.
    TMemIniFile same(path);
    same.WriteInteger("Main", "Quality", 40);
    same.WriteBool("Main", "Sounds", true);
    ASSERT_TRUE(same.UpdateFile());
    EXPECT_FALSE(written());
    EXPECT_EQ(readFile(path), before);

    // Same contents, but a narrower mode asked for: the mode still changes.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(same.UpdateFile(0600));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // One value changed: written.
    backdate();
    same.WriteInteger("Main", "Quality", 41);
    ASSERT_TRUE(same.UpdateFile());
    EXPECT_TRUE(written());
    EXPECT_EQ(TMemIniFile(path).ReadInteger("Main", "Quality", 0), 41);

    // A file that differs on disk from what is written only by a byte is rewritten too.
    QByteArray edited = readFile(path);
    edited[edited.size() - 3] = 'X';
    writeFile(path, edited);
    backdate();
    ASSERT_TRUE(same.UpdateFile());
    EXPECT_TRUE(written());
    EXPECT_EQ(readFile(path), same.ToFileBytes());
}

TEST(IniFile, AFileIsReadWholeByItsSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    // Larger than one read buffer of the file layer, smaller than the upper bound.
    QString text = QStringLiteral("[S]\r\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("K%1=%2\r\n").arg(i).arg(i * 7);
    writeFile(path, utf16le(text));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("S").size(), 20000);
    EXPECT_EQ(ini.ReadInteger("S", "K19999", 0), 19999 * 7);
    EXPECT_EQ(ini.ReadInteger("S", "K0", -1), 0);
}
