// Start-up options, their de-duplication and the choice of the data folder.
#include "client/mainform/StartupOptions.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/FileCache.h"
#include "client/foundation/wire/Md5Hex.h"
#include "tests/mainform/StartupTestSupport.h"

#include <QFileInfo>
#include "client/mainform/FoundationPart.h"

#include <sys/stat.h>

namespace {

// One row gives the process parameters and the option file's lines in the order they were written.
// The expected list is what remains after collecting and de-duplicating. Name only labels a
// failure.
struct OptionCase {
    const char* name;
    QStringList parameters;
    QStringList commandLineFile;
    QStringList expected;
};

// The order of the two calls decides which duplicate survives. Collecting turns the parameters
// round and puts the file's lines behind them, and removal then keeps the first of a group. With
// "-cfg_one", "-cfg_two" the reversed list begins with "-cfg_two", so the last parameter given
// wins.
TEST(StartupOptions, CollectsParametersReversedThenFileLinesAndDropsDuplicates)
{
    // "-cfg" and "-cfg_" with a name form one group, while "-tray" and "-repeat" are a group each,
    // all without regard to case. In the "-TRAY" row the collected list is "-repeat", "-TRAY",
    // "-tray", "-Repeat", and its last two entries go. Options outside these groups may repeat, so
    // "-portable" stays twice.
    const OptionCase cases[] = {
        {"parameters are reversed", {"-a", "-b"}, {}, {"-b", "-a"}},
        {"file lines follow", {"-x"}, {"-tray", "-y"}, {"-x", "-tray", "-y"}},
        {"last -cfg parameter wins", {"-cfg_one", "-cfg_two"}, {}, {"-cfg_two"}},
        {"-cfg group in any case", {"-CFG_big"}, {"-cfg", "-cfg_x"}, {"-CFG_big"}},
        {"parameter beats file for -cfg", {"-cfg_param"}, {"-cfg_file"}, {"-cfg_param"}},
        {"-tray and -repeat once, any case", {"-TRAY", "-repeat"}, {"-tray", "-Repeat"}, {"-repeat", "-TRAY"}},
        {"other options stay", {"-portable", "-appdata_a"}, {"-portable", "-other"},
         {"-appdata_a", "-portable", "-portable", "-other"}},
    };
    for (const OptionCase& c : cases) {
        QStringList options = CollectStartupOptions(c.parameters, c.commandLineFile);
        RemoveDuplicateOptions(options);
        // The comparison respects order and case, so it also shows which spelling survived.
        EXPECT_EQ(options, c.expected) << c.name;
    }
}

// The same two options are written as UTF-16 with a byte order mark and as UTF-8 with one, and
// both files must give the same list.
TEST(StartupOptions, ReadsOptionFilesInEveryEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/commandline.txt");
    // The letter outside ASCII shows a wrong decoding at once. One line ends in CR LF and the
    // other in LF alone, and neither ending may stay in an option or add an empty entry at the
    // end.
    const QString text = QStringLiteral("-cfg_Ж\r\n-tray\n");
    // The size counts UTF-16 units, hence the factor of two: 14 units make 28 bytes, 30 with the
    // mark. The units are in the machine's own byte order, which agrees with the FF FE mark on a
    // little-endian machine.
    const QList<QByteArray> encodings = {
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
    };
    for (const QByteArray& bytes : encodings) {
        // Both encodings use one path. The UTF-8 bytes are fewer (18 against 30), so the earlier
        // content must be cut off first.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes the buffered bytes before the function opens the file by its path.
        f.close();
        EXPECT_EQ(ReadOptionFile(path), QStringList({QStringLiteral("-cfg_Ж"), QStringLiteral("-tray")}));
    }
    // A missing file counts as no options, not as an error.
    EXPECT_TRUE(ReadOptionFile(dir.path() + QStringLiteral("/missing.txt")).isEmpty());
}

// Options are taken from front to back, and an empty result means that none of them chose a
// folder. The rows share one disk, so folders made by one row are still there for the checks after
// the loop.
TEST(StartupOptions, DataFolderTable)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/prog/");
    const QString root = dir.path() + QStringLiteral("/root/Halvenor/");
    const QString existing = dir.path() + QStringLiteral("/existing/");
    // A full path after "-cfg_" is accepted only if the folder exists, so this one is made
    // beforehand and "nope" is not.
    QDir().mkpath(existing);
    struct Case {
        const char* name;
        // The list is in its collected order. "-appdata_a" followed by "-cfg_b" first chooses
        // root/a/ and then replaces it with AppData_b/ beside the program. After "-portable" a
        // later "-appdata_" no longer changes the result.
        QStringList options;
        QString expected;
        // "-cfg" and "-portable" choose the same folder, so only this flag tells them apart.
        bool portable;
    } cases[] = {
        {"nothing chooses", {"-tray"}, QString(), false},
        {"-cfg", {"-cfg"}, program + "AppData/", false},
        {"-portable", {"-portable"}, program + "AppData/", true},
        {"-cfg_ name", {"-cfg_office"}, program + "AppData_office/", false},
        {"-cfg_ existing path", {"-cfg_" + existing}, existing, false},
        {"-cfg_ missing path", {"-cfg_" + dir.path() + "/nope/"}, QString(), false},
        {"-cfg_ empty name", {"-cfg_"}, QString(), false},
        {"-appdata_ name", {"-appdata_work"}, root + "work/", false},
        {"-appdata_ default", {"-APPDATA_Default"}, root + "Default2/", false},
        {"-appdata_ empty", {"-appdata_"}, QString(), false},
        {"later kinds 2 and 3 overwrite", {"-appdata_a", "-cfg_b"}, program + "AppData_b/", false},
        {"-portable after -appdata_ replaces it", {"-appdata_first", "-portable", "-appdata_late"},
         program + "AppData/", true},
        {"-Cfg is not -cfg", {"-Cfg"}, QString(), false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that a true from a "-portable" row cannot carry over into the
        // next.
        bool portable = false;
        EXPECT_EQ(DataFolderFromOptions(c.options, program, root, portable), c.expected) << c.name;
        EXPECT_EQ(portable, c.portable) << c.name;
    }
    // The -appdata_ profile folders were created on the way, even the replaced one.
    EXPECT_TRUE(QFileInfo(root + "first/").isDir());
    EXPECT_TRUE(QFileInfo(root + "work/").isDir());
}

// The old layout has Config, History and access.hvch directly in the root. The first call brings
// the folders under Default/ and returns that path with its closing slash.
TEST(StartupOptions, DefaultProfileMovesTheOldLayoutOnce)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Halvenor/");
    QDir().mkpath(root + "Config");
    QDir().mkpath(root + "History");
    QFile lock(root + "access.hvch");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();

    EXPECT_EQ(PrepareDefaultProfile(root), root + "Default/");
    EXPECT_TRUE(QFileInfo(root + "Default/Config").isDir());
    EXPECT_TRUE(QFileInfo(root + "Default/History").isDir());
    // The folder's absence here shows that it was moved and not copied.
    EXPECT_FALSE(QFileInfo::exists(root + "Config"));
    EXPECT_FALSE(QFileInfo::exists(root + "access.hvch"));

    // A second start with an old folder around moves nothing.
    QDir().mkpath(root + "Cache");
    EXPECT_EQ(PrepareDefaultProfile(root), root + "Default/");
    EXPECT_TRUE(QFileInfo(root + "Cache").isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "Default/Cache"));
}

// The data root holds every profile's settings, messages and history: nobody else may enter it,
// whether it is new or was left open by an earlier start, and whichever option made it.
TEST(StartupOptions, TheDataRootIsClosedToOthers)
{
    QTemporaryDir dir;
    // Gives the nine permission bits, or -1 if the path cannot be read, so a missing folder never
    // passes for a closed one. The mask drops the file type: 040700 becomes 0700.
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // Not even the parent folder exists yet, so the call has to make the whole path and still end
    // with exactly 0700 on the root.
    const QString fresh = dir.path() + QStringLiteral("/share/Halvenor/");
    EXPECT_EQ(PrepareDefaultProfile(fresh), fresh + "Default/");
    EXPECT_EQ(modeOf(fresh), 0700);
    const QString open = dir.path() + QStringLiteral("/open/Halvenor/");
    ASSERT_TRUE(QDir().mkpath(open));
    // The mode is set explicitly because what mkpath leaves depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    PrepareDefaultProfile(open);
    EXPECT_EQ(modeOf(open), 0700);
    // The third way in: here the "-appdata_" option makes the root, without PrepareDefaultProfile.
    const QString viaOption = dir.path() + QStringLiteral("/option/Halvenor/");
    bool portable = false;
    EXPECT_EQ(DataFolderFromOptions({QStringLiteral("-appdata_work")}, dir.path() + "/prog/", viaOption, portable),
              viaOption + "work/");
    EXPECT_EQ(modeOf(viaOption), 0700);
}

// A profile name is one folder under the data root. A name that climbs out of it (or names the
// root itself, or a folder below another) is passed over like an empty one: nothing is made for
// it and no folder it names is closed to others.
TEST(StartupOptions, AProfileNameThatLeavesTheDataRootIsRefused)
{
    QTemporaryDir dir;
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    // The data root three levels below a home of the test's own, open to others as homes are.
    const QString home = dir.path() + QStringLiteral("/home/");
    // The depth matches the first row below: "../../../" leads from Halvenor through share and
    // .local to the home itself.
    const QString root = home + QStringLiteral(".local/share/Halvenor/");
    ASSERT_TRUE(QDir().mkpath(root + "kept"));
    // These folders start at 0755 so that the checks at the end notice if a refused name closed
    // one of them. The root is left out, since the accepted names close it.
    for (const QString& folder : {home, home + ".local/", home + ".local/share/", root + "kept/"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    struct Case {
        const char* name;
        // Whether the name is accepted. Two dots in a row refuse a name even where they climb
        // nowhere, as in "a..b".
        bool profile;
    } cases[] = {
        {"../../../", false}, {"..", false}, {"../x", false}, {"x/..", false}, {"kept/sub", false},
        {"/tmp", false},      {".", false},  {"a..b", false}, {"...", false}, {"..x", false},
        // One step inside the rule: a dot is fine where no ".." forms, a name with blanks too.
        {"a.b", true},        {".x", true},  {"x.", true},    {"my work", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // The rule is checked by itself first, then through the option that relies on it.
        EXPECT_EQ(IsProfileName(name), c.profile);
        bool portable = false;
        const QString chosen = DataFolderFromOptions({QStringLiteral("-appdata_") + name}, dir.path() + "/prog/", root, portable);
        EXPECT_EQ(chosen, c.profile ? root + name + "/" : QString());
        // An earlier good option keeps its profile.
        EXPECT_EQ(DataFolderFromOptions({QStringLiteral("-appdata_good"), QStringLiteral("-appdata_") + name},
                                        dir.path() + "/prog/", root, portable),
                  c.profile ? root + name + "/" : root + "good/");
    }
    EXPECT_EQ(modeOf(home), 0755);
    EXPECT_EQ(modeOf(home + ".local/"), 0755);
    EXPECT_EQ(modeOf(home + ".local/share/"), 0755);
    EXPECT_EQ(modeOf(root + "kept/"), 0755);
    // The parent "kept" exists, so a refused "kept/sub" that was acted on would show up here.
    EXPECT_FALSE(QFileInfo::exists(root + "kept/sub"));
    EXPECT_FALSE(QFileInfo::exists(home + ".local/x"));
}

TEST(StartupEnvironment, ParametersAndCommandLineFileChooseTheProfile)
{
    // Declared before the fixture and therefore destroyed after it, so the folders outlive the
    // form.
    StartupFolders folders;
    folders.writeFile(folders.programFolder + "commandline.txt", "-appdata_fromfile\r\n");
    MainFormFixture f;
    // The parameters must be in place before PrepareEnvironment collects them. Reversed, they put
    // "-tray" first, and the file's line follows "-appdata_param".
    f.form->foundationPart().ProcessParameters = {QStringLiteral("-appdata_param"), QStringLiteral("-tray")};
    ASSERT_TRUE(f.form->foundationPart().PrepareEnvironment());
    EXPECT_EQ(f.form->foundationPart().ProgramFolder, folders.programFolder);
    EXPECT_EQ(f.form->foundationPart().AppDataRoot, folders.appDataRoot());
    // "-appdata_" options are not de-duplicated, so both reach the choice of the folder and the
    // later one decides.
    EXPECT_EQ(f.form->foundationPart().StartupOptions,
              QStringList({"-tray", "-appdata_param", "-appdata_fromfile"}));
    // The file's line comes last and overrides the parameter.
    EXPECT_EQ(f.form->foundationPart().DataFolder, folders.appDataRoot() + "fromfile/");
    EXPECT_EQ(f.form->foundationPart().HistoryFolder, f.form->foundationPart().DataFolder + "History/");
    EXPECT_FALSE(f.form->foundationPart().PortableMode);
    EXPECT_TRUE(f.form->foundationPart().ReceivedFilesFolder.endsWith("/ReceivedFiles/"));
    EXPECT_EQ(f.form->foundationPart().OwnUserFlags, 0x08);
}

// While this file exists its lines stand in for the process parameters. It is deleted once read,
// so it serves a single start.
TEST(StartupEnvironment, UpdateParametersFileReplacesTheCommandLineOnce)
{
    StartupFolders folders;
    const QString text = QStringLiteral("-portable\n");
    folders.writeFile(folders.appDataRoot() + "AutoUpdateParameters.txt",
                      QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    MainFormFixture f;
    f.form->foundationPart().ProcessParameters = {QStringLiteral("-appdata_ignored")};
    ASSERT_TRUE(f.form->foundationPart().PrepareEnvironment());
    EXPECT_EQ(f.form->foundationPart().StartupOptions, QStringList({"-portable"}));
    EXPECT_TRUE(f.form->foundationPart().PortableMode);
    EXPECT_EQ(f.form->foundationPart().DataFolder, folders.programFolder + "AppData/");
    EXPECT_EQ(f.form->foundationPart().ReceivedFilesFolder, folders.programFolder + "ReceivedFiles/");
    EXPECT_FALSE(QFileInfo::exists(folders.appDataRoot() + "AutoUpdateParameters.txt"));
    // Choosing an "-appdata_" profile creates its folder, so its absence shows that the parameter
    // was not acted on at all.
    EXPECT_FALSE(QFileInfo::exists(folders.appDataRoot() + "ignored"));
}

// A sound is looked for in Sounds/Custom/, then in Sounds/, then in Sounds/Default/. The chat
// sound lies in the last two and is taken from Sounds/. For act_request.wav, which this test does
// not write, the path in Default/ is given.
TEST(StartupEnvironment, SoundsAndProfileFolders)
{
    StartupFolders folders;
    folders.writeFile(folders.programFolder + "Sounds/Custom/message.wav", "c");
    folders.writeFile(folders.programFolder + "Sounds/chat.wav", "s");
    folders.writeFile(folders.programFolder + "Sounds/Default/chat.wav", "d");
    // PluginsData is made only when the program has a Plugins folder, so this must exist before
    // the folders are prepared.
    QDir().mkpath(folders.programFolder + "Plugins");
    MainFormFixture f;
    ASSERT_TRUE(f.form->foundationPart().PrepareEnvironment());
    // This step builds on the program and data folders that PrepareEnvironment has settled.
    ASSERT_TRUE(f.form->foundationPart().PrepareSoundsAndFolders());

    const QString sounds = folders.programFolder + "Sounds/";
    // Stops the test on a wrong size, because index 10 is read below.
    ASSERT_EQ(f.form->foundationPart().EventSoundPaths.size(), 11);
    EXPECT_EQ(f.form->foundationPart().EventSoundPaths[0], sounds + "Custom/message.wav");
    EXPECT_EQ(f.form->foundationPart().EventSoundPaths[2], sounds + "chat.wav");
    EXPECT_EQ(f.form->foundationPart().EventSoundPaths[10], sounds + "Default/act_request.wav");

    const QString data = folders.appDataRoot() + "Default/";
    EXPECT_EQ(f.form->foundationPart().DataFolder, data);
    for (const char* sub : {"Config", "Config/Accounts", "Cache", "History", "PluginsData"})
        EXPECT_TRUE(QFileInfo(data + sub).isDir()) << sub;
}

TEST(StartupEnvironment, NoPluginsFolderNoPluginsData)
{
    StartupFolders folders;
    MainFormFixture f;
    f.form->foundationPart().ProcessParameters = {QStringLiteral("-cfg")};
    ASSERT_TRUE(f.form->foundationPart().PrepareEnvironment());
    ASSERT_TRUE(f.form->foundationPart().PrepareSoundsAndFolders());
    EXPECT_EQ(f.form->foundationPart().DataFolder, folders.programFolder + "AppData/");
    EXPECT_TRUE(QFileInfo(f.form->foundationPart().DataFolder + "Config/Accounts").isDir());
    EXPECT_FALSE(QFileInfo::exists(f.form->foundationPart().DataFolder + "PluginsData"));
}

// Once the folders are ready, a full cache drops the least recently used file but never the
// emoticon pack in use; a pack no longer in use goes like any other file.
TEST(StartupEnvironment, TheCacheKeepsTheEmoticonPackInUse)
{
    StartupFolders folders;
    MainFormFixture f;
    ASSERT_TRUE(f.form->foundationPart().PrepareEnvironment());
    ASSERT_TRUE(f.form->foundationPart().PrepareSoundsAndFolders());
    // The identifier belongs to a shared object, so it is kept here and put back at the end for
    // the tests that follow.
    const QByteArray before = Smilies.LoadedIdentifier;
    const QByteArray pack = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    Smilies.LoadedIdentifier = pack;
    const QString packName = QString::fromLatin1(BinToHex16(pack)) + QStringLiteral(".hvpack");
    // The pack is stored before the picture, so by age alone it would be the first to go. Its file
    // name is the identifier in hex, which is how eviction can match it to the pack in use.
    StoreCachedFile(QByteArray("pack"), BinToHex16(pack), QStringLiteral("hvpack"));
    StoreCachedFile(QByteArray("picture"), QByteArray("00000000000000000000000000000001"), QStringLiteral("jpg"));
    ASSERT_EQ(CacheFiles().size(), 2u);
    // One call drops one file: two become one here, and the second call below empties the cache.
    EvictLeastRecentlyUsed();
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].name, packName);
    // With another identifier loaded, the stored pack loses its protection.
    Smilies.LoadedIdentifier = QByteArray::fromHex("ffeeddccbbaa99887766554433221100");
    EvictLeastRecentlyUsed();
    EXPECT_TRUE(CacheFiles().empty());
    Smilies.LoadedIdentifier = before;
}

}  // namespace
