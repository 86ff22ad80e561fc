// Config/Main.ini and Defaults.ini: every key's default and load correction, the fixed save order,
// byte-exact round trips and the side effects of the load.
#include <gtest/gtest.h>
#include "tests/shell/IniLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "client/mainform/TfChatClient.h"
#include "client/shell/MainSettings.h"
#include "platform/IniFile.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// The expectations in the tests below rest on what this environment supplies: today is day 46000,
// a newly seeded update day comes out as 45998, and the default language is English. The scale is
// the one value a test passes in; other settings, such as portable mode, are changed on the
// returned copy.
MainSettingsEnvironment TestEnvironment(double scale = 1.0) { return SettingsTestEnvironment(scale); }

// Every key the save writes, in its order, with the value a first run writes.
const char* const kDefaultSave[][3] = {
    {"Main", "AutoLoad", "1"},
    {"Main", "Language", "English"},
    {"Main", "Sounds", "1"},
    {"Main", "Smilies", "1"},
    {"Main", "Pictures", "1"},
    {"Main", "PublicChannelsStoredMessages", "1"},
    {"Main", "ReceivedFilesDirectory", ""},
    {"Main", "ReceiveFilesImmediately", "0"},
    {"Main", "SendFilesLogging", "0"},
    {"Main", "DivideFilesFromDifferentUsers", "1"},
    {"Main", "AutoReplaceFiles", "1"},
    {"Main", "CurrentSkin", "Modern"},
    {"Main", "SkinScale", "0"},
    {"Main", "UserListItemSize", "1"},
    {"Main", "AllMessagesImportant", "0"},
    {"TrayIcons", "1", "0"},
    {"TrayIcons", "2", "0"},
    {"TrayIcons", "3", "0"},
    {"TrayIcons", "3_blink", "0"},
    {"TrayIcons", "4", "0"},
    {"TrayIcons", "4_blink", "0"},
    {"Taskbar", "MessageNotificationCount", "5"},
    {"Taskbar", "PrivateChannelNotification", "1"},
    {"Taskbar", "PublicChannelNotification", "0"},
    {"Tray", "PrivateChannelNotification", "1"},
    {"Tray", "PublicChannelNotification", "1"},
    {"Tray", "SwitchChannels", "1"},
    {"TrayPopupMessages", "Enabled", "1"},
    {"TrayPopupMessages", "Animation", "1"},
    {"TrayPopupMessages", "Time", "6"},
    {"History", "Users", "1"},
    {"History", "Channels", "1"},
    {"History", "Events", "1"},
    {"History", "Images", "1"},
    {"History", "MessagesForMultipleRecipients", "0"},
    {"History", "LimitUsersText", "500"},
    {"History", "LimitUsersImages", "300"},
    {"History", "LimitChannelsText", "500"},
    {"History", "LimitChannelsImages", "200"},
    {"Spellcheck", "Enabled", "1"},
    {"Hotkeys", "Ctrl_Enter", "0"},
    {"Controls", "DefaultPrivate", "0"},
    {"Sounds", "Messages", "1"},
    {"Sounds", "CaretRet", "1"},
    {"Sounds", "ChatRet", "1"},
    {"Sounds", "ChatRetPriv", "1"},
    {"Sounds", "UserIn", "0"},
    {"Sounds", "UserOut", "0"},
    {"Sounds", "Changes", "1"},
    {"Sounds", "Join_chan", "1"},
    {"Sounds", "Files", "1"},
    {"Sounds", "RingIn", "1"},
    {"Sounds", "ActivationRequest", "0"},
    {"ChatWindow", "1", "1"},
    {"ChatWindow", "2", "1"},
    {"ChatWindow", "3", "0"},
    {"ChatWindow", "5", "0"},
    {"ChatWindow", "6", "0"},
    {"ChatWindow", "SM1", "1"},
    {"ChatWindow", "SM2", "1"},
    {"ChatWindow", "SM4", "1"},
    {"ChatWindow", "ShowVideoClips", "1"},
    {"ChatWindow", "VideoClipsWidth", "640"},
    {"ChatWindow", "VideoClipsHeight", "360"},
    {"SendMessage", "ShowOfflineUsers", "1"},
    {"SendMessage", "SortByGroups", "0"},
    {"Desktop", "AccessMode", "1"},
    {"Desktop", "PasswordAccessMode", "0"},
    {"Desktop", "Password", ""},
    {"Desktop", "CastRestoreToken", ""},
    {"Desktop", "ControlRestoreToken", ""},
    {"AudioStream", "DeviceIn", "0"},
    {"AudioStream", "DeviceOut", ""},
    {"AudioStream", "Frequency", "32000"},
    {"AudioStream", "Bits", "16"},
    {"AudioStream", "Delay", "150"},
    {"AudioStream", "Compression", "1"},
    {"AudioPreprocess", "Enabled", "1"},
    {"AudioPreprocess", "EchoCancellation", "1"},
    {"AudioPreprocess", "Denoise", "1"},
    {"AudioPreprocess", "AGC", "1"},
    {"AudioPreprocess", "VAD", "1"},
    {"AudioPreprocess", "Dereverb", "1"},
    {"VideoStream", "Enabled", "1"},
    {"VideoStream", "Device", ""},
    {"VideoStream", "ColorRange", "00000000000000000000000000000000"},
    {"VideoStream", "Width", "320"},
    {"VideoStream", "Height", "240"},
    {"VideoStream", "Quality", "40"},
    {"VideoStream", "FPSIndx", "0"},
    {"VideoCalls", "RemoteUsersStatistics", "0"},
    {"VideoCalls", "RemoteUsersVolume", "0"},
    {"VideoCalls", "RequestOnTop", "0"},
    {"VideoCalls", "DefaultAudioOnly", "0"},
    {"VideoCalls", "RemoteUsersAspectRatio", "1.33333333333333"},
    {"VideoConference", "VideoDevice", ""},
    {"VideoConference", "AudioCaptureDevice", "0"},
    {"VideoConference", "AudioOutDevice", ""},
    {"VideoConference", "SpeakerHotkey", "0"},
    {"CheckForUpdates", "Enabled", "1"},
    {"CheckForUpdates", "Last", "45998"},
    {"Font", "Name", "Segoe UI"},
    {"Font", "Size", "12"},
    {"Font", "Bold", "0"},
    {"Font", "Italic", "0"},
    {"Font", "UnderLine", "0"},
    {"Font", "StrikeOut", "0"},
    {"Font2", "Name", "Arial"},
    {"Font2", "Size", "12"},
    {"Font2", "Bold", "1"},
    {"Font2", "Italic", "0"},
    {"Font2", "UnderLine", "0"},
    {"Font2", "StrikeOut", "0"},
    {"FontBB", "Name", "Tahoma"},
    {"FontBB", "Size", "8"},
    {"FontBB", "Bold", "0"},
    {"FontBB", "Italic", "0"},
    {"FontBB", "UnderLine", "0"},
    {"FontBB", "StrikeOut", "0"},
};

}  // namespace

// The table is turned into the lines of an ini file and compared with the whole text of the save,
// so a missing key, an extra key, a changed default or a changed order fails. A new saved key
// needs its row in kDefaultSave at the place where the save writes it.
TEST(SettingsMain, EveryKeyDefaultAndTheSaveOrder)
{
    TMemIniFile empty;
    sMainSettingsRecord s;
    // True means that the load changed the ini it was given, not that it found settings in it.
    // With no file both FirstStart and the update day are missing, so both are filled in.
    EXPECT_TRUE(ReadMainSettings(empty, s, TestEnvironment())) << "FirstStart and Last are written by the load";

    // The save goes into a second, empty ini. Written into the first one, the keys added by the
    // load would already be there and would hide both the save's own order and the fact that it
    // does not write FirstStart.
    TMemIniFile out;
    WriteMainSettings(out, s);
    QStringList expected;
    QString section;
    // A header is added whenever the section differs from the row before, so the rows of one
    // section must stand together. A section taken up again further down would get a second header
    // and no longer match.
    for (const auto& row : kDefaultSave) {
        if (section != QLatin1String(row[0])) {
            // Sections are parted by an empty line, which is why the first one gets none before
            // it. The last one still ends with an empty line, added after the loop.
            if (!section.isEmpty())
                expected << QString();
            section = QLatin1String(row[0]);
            expected << QStringLiteral("[%1]").arg(section);
        }
        expected << QStringLiteral("%1=%2").arg(QLatin1String(row[1]), QString::fromUtf8(row[2]));
    }
    expected << QString();
    EXPECT_EQ(out.GetStrings(), expected);
}

// Corrections follow two patterns: some values are drawn to the nearest bound, others fall back to
// a fixed value. The first half loads many bad values together, the second half takes one key at a
// time with values at and beyond its bounds.
TEST(SettingsMain, LoadCorrectsOutOfRangeValues)
{
    // FirstStart=0 and a past update day are there to keep the load from writing anything. Without
    // them the check for a false result would fail for reasons that have nothing to do with the
    // corrections.
    const TMemIniFile fixture = IniFromLines({
        "[Main]", "FirstStart=0", "UserListItemSize=3", "SkinScale=9",
        "[TrayPopupMessages]", "Time=0",
        "[AudioStream]", "Frequency=8000", "Bits=8", "Compression=7", "Delay=-5",
        "[VideoStream]", "Quality=90", "ColorRange=XYZ",
        "[VideoCalls]", "RemoteUsersAspectRatio=0.4",
        "[Desktop]", "Password=0123456789abcdef0123456789abcde",
        "[CheckForUpdates]", "Last=45000",
    });
    TMemIniFile ini = fixture;
    sMainSettingsRecord s;
    // Corrected values live in the record alone: although nearly every value here is changed on
    // loading, the ini does not count as changed and the file gets the new values at the next
    // save.
    EXPECT_FALSE(ReadMainSettings(ini, s, TestEnvironment())) << "nothing for the load to write";
    // An item size beyond 2 becomes 0, not the default of 1 that a missing key gives at this
    // scale.
    EXPECT_EQ(s.UserListItemSize, 0);
    EXPECT_EQ(s.SkinScale, 9) << "used as loaded until the next save";
    EXPECT_EQ(s.TrayPopupMessagesTime, 1);
    EXPECT_EQ(s.Frequency, 32000);
    EXPECT_EQ(s.Bits, 16);
    EXPECT_EQ(s.Compression, 1);
    EXPECT_EQ(s.Delay, -5) << "no range correction for the delay";
    // Quality is corrected differently at its two ends: 90 is above the limit of 80 and gives the
    // default 40, while a value below the range, such as 5 in the table further down, is raised to
    // 10.
    EXPECT_EQ(s.Quality, 40);
    // Text that is not hexadecimal still gives a field of sixteen bytes, so the length of the
    // colour range stays the same whatever the file holds.
    EXPECT_EQ(s.ColorRange, QByteArray(16, '\0'));
    EXPECT_DOUBLE_EQ(s.RemoteUsersAspectRatio, 4.0 / 3.0);
    EXPECT_TRUE(s.DesktopPassword.isEmpty()) << "31 digits is no digest";
    EXPECT_EQ(s.CheckForUpdatesLast, 45000);

    // The fields differ in type and width, so each case brings a function that widens its field to
    // int. The comparison then sees the value after it was stored in the field, including any bits
    // lost there.
    struct NumberCase {
        const char* section;
        const char* key;
        const char* text;
        std::function<int(const sMainSettingsRecord&)> field;
        int expected;
    };
    // Two cases show narrowing to the field's width. 258 is 256 + 2, so its low byte 2 is kept and
    // passes as a valid item size; 65649 is 65536 + 113, so a 16-bit hotkey keeps 113. Text that
    // is no number, such as "abc", gives the key's default, a hexadecimal 0x1 is read as 1, and
    // any switch value other than 0, such as 7, counts as on.
    const NumberCase numbers[] = {
        {"TrayPopupMessages", "Time", "5000", [](const auto& r) { return r.TrayPopupMessagesTime; }, 999},
        {"TrayPopupMessages", "Time", "-3", [](const auto& r) { return r.TrayPopupMessagesTime; }, 1},
        {"TrayPopupMessages", "Time", "abc", [](const auto& r) { return r.TrayPopupMessagesTime; }, 6},
        {"VideoStream", "Quality", "5", [](const auto& r) { return r.Quality; }, 10},
        {"VideoStream", "Quality", "80", [](const auto& r) { return r.Quality; }, 80},
        {"VideoStream", "Quality", "81", [](const auto& r) { return r.Quality; }, 40},
        {"AudioStream", "Compression", "0", [](const auto& r) { return r.Compression; }, 0},
        {"AudioStream", "Compression", "-1", [](const auto& r) { return r.Compression; }, 1},
        {"AudioStream", "Compression", "3", [](const auto& r) { return r.Compression; }, 3},
        {"Main", "UserListItemSize", "2", [](const auto& r) { return int(r.UserListItemSize); }, 2},
        {"Main", "UserListItemSize", "258", [](const auto& r) { return int(r.UserListItemSize); }, 2},
        {"Main", "UserListItemSize", "0x1", [](const auto& r) { return int(r.UserListItemSize); }, 1},
        {"VideoConference", "SpeakerHotkey", "65649", [](const auto& r) { return int(r.SpeakerHotkey); }, 113},
        {"Main", "Sounds", "7", [](const auto& r) { return int(r.Sounds); }, 1},
        {"Main", "Sounds", "yes", [](const auto& r) { return int(r.Sounds); }, 1},
        {"Main", "Smilies", "0", [](const auto& r) { return int(r.Smilies); }, 0},
    };
    for (const NumberCase& c : numbers) {
        // Each case has an ini with a single key and a fresh record, so no value can be left over
        // from the case before. The load's result is not looked at: FirstStart is missing here, so
        // the load has something to write anyway.
        TMemIniFile one = IniFromLines({QStringLiteral("[%1]").arg(QLatin1String(c.section)),
                                        QStringLiteral("%1=%2").arg(QLatin1String(c.key), QLatin1String(c.text))});
        sMainSettingsRecord r;
        ReadMainSettings(one, r, TestEnvironment());
        EXPECT_EQ(c.field(r), c.expected) << c.section << "/" << c.key << "=" << c.text;
    }
}

// Both bounds, 0.5 and 3.0, belong to the range; 0.49 and 3.01 already give 4/3. The "nan" case
// matters because NaN compares false with both bounds, so a test for "too small or too large"
// alone would let it through.
TEST(SettingsMain, AspectRatioBoundsAndBothDecimalSeparators)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"3.0", 3.0}, {"3,0", 3.0}, {"0.5", 0.5}, {"1,75", 1.75}, {"3.01", 4.0 / 3.0}, {"0.49", 4.0 / 3.0},
                 {"wide", 4.0 / 3.0}, {"nan", 4.0 / 3.0}};
    for (const auto& c : cases) {
        TMemIniFile ini = IniFromLines({"[VideoCalls]", QStringLiteral("RemoteUsersAspectRatio=%1").arg(QLatin1String(c.text))});
        sMainSettingsRecord r;
        ReadMainSettings(ini, r, TestEnvironment());
        EXPECT_DOUBLE_EQ(r.RemoteUsersAspectRatio, c.expected) << c.text;
    }
    TMemIniFile out;
    sMainSettingsRecord r;
    r.RemoteUsersAspectRatio = 1.75;
    // Either separator is read, but a point is written. The text has at most 15 significant
    // digits, as the first-run value 1.33333333333333 shows, so 4/3 does not come back from the
    // file as exactly the same double.
    WriteMainSettings(out, r);
    EXPECT_EQ(out.ReadString(QStringLiteral("VideoCalls"), QStringLiteral("RemoteUsersAspectRatio"), QString()),
              QStringLiteral("1.75"));
}

// The clip size is 640 by 360 times the scale, as a whole number: at 1.5625 the height would be
// 562.5 and must come out as 562, not 563. The item size is still 1 at 1.5 and is 2 at 1.5625, so
// the change lies just above one and a half.
TEST(SettingsMain, ScaleDependentDefaults)
{
    const struct {
        double scale;
        int itemSize, width, height;
    } cases[] = {{1.0, 1, 640, 360}, {1.25, 1, 800, 450}, {1.5, 1, 960, 540}, {1.5625, 2, 1000, 562}, {2.0, 2, 1280, 720}};
    for (const auto& c : cases) {
        TMemIniFile ini;
        sMainSettingsRecord r;
        ReadMainSettings(ini, r, TestEnvironment(c.scale));
        EXPECT_EQ(int(r.UserListItemSize), c.itemSize) << c.scale;
        EXPECT_EQ(r.VideoClipsWidth, c.width) << c.scale;
        EXPECT_EQ(r.VideoClipsHeight, c.height) << c.scale;
    }
}

TEST(SettingsMain, LanguageKeyRules)
{
    // One record goes through all four loads. Each load must therefore set the language itself,
    // even to an empty text; a load that skipped the field would leave the previous result
    // standing.
    sMainSettingsRecord r;
    TMemIniFile absent;
    ReadMainSettings(absent, r, TestEnvironment());
    EXPECT_EQ(r.Language, QStringLiteral("English"));
    TMemIniFile empty = IniFromLines({"[Main]", "Language="});
    ReadMainSettings(empty, r, TestEnvironment());
    EXPECT_EQ(r.Language, QString()) << "present but empty stays empty";
    // The text ":null" stands for no value and is treated like a missing key, unlike the plain
    // empty value above, which is kept.
    TMemIniFile null = IniFromLines({"[Main]", "Language=:null"});
    ReadMainSettings(null, r, TestEnvironment());
    EXPECT_EQ(r.Language, QStringLiteral("English"));
    TMemIniFile german = IniFromLines({"[Main]", "Language=German"});
    ReadMainSettings(german, r, TestEnvironment());
    EXPECT_EQ(r.Language, QStringLiteral("German"));
}

// The low ten bits of a Windows language identifier are the language, the rest is the regional
// variant. 0x0807, Swiss German, has 0x07 there just like 0x0407 and so gives German. Belarusian,
// 0x0423, is given Russian, and languages without an entry, such as French 0x040C, give English.
TEST(SettingsMain, DefaultLanguageByInterfaceLanguage)
{
    const struct {
        int id;
        const char* name;
    } cases[] = {{0x0419, "Russian"}, {0x0423, "Russian"}, {0x0410, "Italian"}, {0x0807, "German"},
                 {0x0422, "Ukrainian"}, {0x0409, "English"}, {0x040C, "English"}, {0x0000, "English"}};
    // The identifier is printed in hexadecimal so that a failure can be matched with the table
    // above.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultLanguageForLanguageId(c.id), QLatin1String(c.name)) << std::hex << c.id;
}

// The language is what stands before the first hyphen, underscore or point, compared without
// regard to case: "DE-at" gives "de" and so German. It must match as a whole, which is why "rus"
// is not taken for "ru", and an empty language part, as in "-ru", gives English.
TEST(SettingsMain, DefaultLanguageByLocaleName)
{
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {{"ru-RU", "Russian"}, {"be_BY.UTF-8", "Russian"}, {"it", "Italian"}, {"DE-at", "German"},
                 {"de.UTF-8", "German"}, {"uk_UA", "Ukrainian"}, {"en-US", "English"}, {"rus", "English"},
                 {"-ru", "English"}, {"", "English"}};
    for (const auto& c : cases)
        EXPECT_EQ(DefaultLanguageForLocaleName(QString::fromLatin1(c.locale)), QLatin1String(c.name)) << c.locale;
}

// Portable mode overrides the file: AutoLoad=1 is read as off. The password field holds 16 bytes,
// written in the file as 32 hexadecimal digits; either case is read and lower case is written.
TEST(SettingsMain, PortableModeAndDesktopPassword)
{
    TMemIniFile ini = IniFromLines({"[Main]", "AutoLoad=1", "[Desktop]", "Password=0123456789ABCDEF0123456789abcdef"});
    MainSettingsEnvironment env = TestEnvironment();
    env.PortableMode = true;
    sMainSettingsRecord r;
    ReadMainSettings(ini, r, env);
    EXPECT_FALSE(r.AutoLoad);
    EXPECT_EQ(r.DesktopPassword, QByteArray::fromHex("0123456789abcdef0123456789abcdef"));
    TMemIniFile out;
    WriteMainSettings(out, r);
    EXPECT_EQ(out.ReadString(QStringLiteral("Desktop"), QStringLiteral("Password"), QString()),
              QStringLiteral("0123456789abcdef0123456789abcdef"));
    // A digest of the wrong length is saved as an empty value. The same ini is used again, so the
    // save must also replace the digest it wrote before, and the default "?" tells a key that is
    // present but empty from a missing one.
    r.DesktopPassword = QByteArray(15, 'x');
    WriteMainSettings(out, r);
    EXPECT_EQ(out.ReadString(QStringLiteral("Desktop"), QStringLiteral("Password"), QStringLiteral("?")), QString());
}

// The save takes the record by reference and changes it: the scale is written once and then set to
// 0 in the record. A caller that saves twice therefore ends with 0 in the file, so the scale has
// to be used before the second save.
TEST(SettingsMain, SkinScaleIsResetAfterTheSaveThatWritesIt)
{
    sMainSettingsRecord r;
    r.SkinScale = 9;
    TMemIniFile out;
    WriteMainSettings(out, r);
    EXPECT_EQ(out.ReadInteger(QStringLiteral("Main"), QStringLiteral("SkinScale"), -1), 9);
    EXPECT_EQ(r.SkinScale, 0);
    WriteMainSettings(out, r);
    EXPECT_EQ(out.ReadInteger(QStringLiteral("Main"), QStringLiteral("SkinScale"), -1), 0);
}

// With today at 46000, a stored day from 1 up to today is kept, while 46001 or 0 is replaced by
// 45998. A version text containing "Beta" turns beta versions on, and a later version without it
// does not turn them off again.
TEST(SettingsMain, UpdateCheckDayAndBetaVersions)
{
    const struct {
        const char* what;
        QStringList lines;
        QString version;
        int expectedLast;
        bool expectedBeta;
        bool changed;
    } cases[] = {
        {"past day kept", {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=45990"}, "5.92a", 45990, false, false},
        {"today kept", {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=46000"}, "5.92a", 46000, false, false},
        {"future re-seeded", {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=46001"}, "5.92a", 45998, false, true},
        {"zero re-seeded", {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=0"}, "5.92a", 45998, false, true},
        {"beta version turns beta on",
         {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=45990"}, "5.93 Beta 2", 45990, true, true},
        {"beta stays on without beta in the version",
         {"[Main]", "FirstStart=0", "[CheckForUpdates]", "Last=45990", "BetaVersions=1"}, "5.92a", 45990, true, false},
    };
    for (const auto& c : cases) {
        TMemIniFile ini = IniFromLines(c.lines);
        MainSettingsEnvironment env = TestEnvironment();
        env.VersionText = c.version;
        sMainSettingsRecord r;
        // The result has to be true exactly when the load put something into the ini, since that
        // is how the caller learns that the file needs writing.
        EXPECT_EQ(ReadMainSettings(ini, r, env), c.changed) << c.what;
        EXPECT_EQ(r.CheckForUpdatesLast, c.expectedLast) << c.what;
        EXPECT_EQ(r.BetaVersions, c.expectedBeta) << c.what;
        // The day is read back from the ini as well, because a new day held in the record alone
        // would be drawn afresh at every start until something saved the settings.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("CheckForUpdates"), QStringLiteral("Last"), -1), c.expectedLast) << c.what;
    }
}

namespace {

// Each test gets a main form of its own whose program and data folders are two new temporary
// directories, so the settings parts are tested with real files and without touching the user's
// own.
class MainSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test goes on with
        // folders that were not created.
        ASSERT_TRUE(programDir.isValid() && dataDir.isValid());
        QDir(dataDir.path()).mkpath(QStringLiteral("Config"));
        form = std::make_unique<TfChatClient>();
        // The folder fields hold paths ending in a slash, which the path of a temporary directory
        // lacks.
        form->foundationPart().ProgramFolder = programDir.path() + QLatin1Char('/');
        form->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        form->foundationPart().PortableMode = false;
        form->foundationPart().ScreenScale = 1.0;
    }
    void TearDown() override
    {
        // The form goes before the temporary directories, which are removed with the fixture. A
        // test may already have released it, and a second reset does nothing.
        form.reset();
    }
    QString mainIni() const { return dataDir.path() + QStringLiteral("/Config/Main.ini"); }
    // A file that cannot be opened reads as empty, so a check for its first bytes fails instead of
    // stopping the run.
    QByteArray readAll(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The given lines replace the whole content of the file. The assertion needs a function
    // returning void, and when it fails it leaves this helper, not the test that called it.
    void writeIni(const QString& path, const QStringList& lines)
    {
        TMemIniFile ini(path);
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST_F(MainSettingsFileTest, FirstRunWritesFirstStartAndLastPrivately)
{
    writeIni(programDir.path() + QStringLiteral("/Defaults.ini"),
             {"[Defaults]", "Language=Italian", "ServerAddress=chat.example.org:7000"});
    // The defaults must be loaded before the main settings: their language is what a Main.ini
    // without a Language key falls back to, so in the other order Italian would not arrive in the
    // record.
    form->shellSettingsPart().LoadDefaults(programDir.path() + QStringLiteral("/Defaults.ini"));
    EXPECT_EQ(form->shellSettingsPart().DefaultLanguage, QStringLiteral("Italian"));
    EXPECT_EQ(form->shellSettingsPart().DefaultServerAddress, QStringLiteral("chat.example.org:7000"));

    form->shellSettingsPart().LoadMainSettings(mainIni());
    EXPECT_EQ(form->shellSettingsPart().MainSettings().Language, QStringLiteral("Italian"));
    EXPECT_TRUE(form->shellSettingsPart().MainSettings().AutoLoad);
    const TMemIniFile written(mainIni());
    EXPECT_EQ(written.ReadString(QStringLiteral("Main"), QStringLiteral("FirstStart"), QString()), QStringLiteral("0"));
    // The form seeds the day with a random distance from the real date, so the test can check only
    // a span, from three days ago to today.
    const int last = written.ReadInteger(QStringLiteral("CheckForUpdates"), QStringLiteral("Last"), 0);
    EXPECT_GE(last, TodayDayNumber() - 3);
    EXPECT_LE(last, TodayDayNumber());
    EXPECT_FALSE(written.ValueExists(QStringLiteral("Main"), QStringLiteral("Language"))) << "the load writes no language";
    struct stat st {};
    // The mode is worth reading only if stat succeeded, hence the fatal assertion. The mask drops
    // the file type bits, leaving read and write for the owner and nothing for others; the file
    // can hold the desktop password's digest.
    ASSERT_EQ(stat(QFile::encodeName(mainIni()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // FF FE is the byte order mark of little-endian UTF-16, the encoding the file is written in.
    EXPECT_TRUE(readAll(mainIni()).startsWith("\xFF\xFE"));
}

TEST_F(MainSettingsFileTest, MissingDefaultsFileGivesTheSystemLanguage)
{
    // No Defaults.ini was written, so this path leads to no file. The expected language is asked
    // from the system at run time, which keeps the test independent of the machine's locale.
    form->shellSettingsPart().LoadDefaults(programDir.path() + QStringLiteral("/Defaults.ini"));
    EXPECT_EQ(form->shellSettingsPart().DefaultLanguage, DefaultLanguageForSystem());
    EXPECT_EQ(form->shellSettingsPart().DefaultServerAddress, QString());
}

TEST_F(MainSettingsFileTest, SaveKeepsUnknownKeysAndRoundTripsByteExact)
{
    // Mystery and the section Extra are unknown to the settings, and Registry is read but is not
    // among the keys the save writes. All three can survive only if the save keeps the existing
    // content and changes just its own keys.
    writeIni(mainIni(), {"[Main]", "FirstStart=0", "Registry=0", "Mystery=42", "Language=German", "[Extra]", "A=b",
                         "[CheckForUpdates]", "Last=45000", "[Desktop]", "Password=00112233445566778899aabbccddeeff"});
    form->shellSettingsPart().LoadMainSettings(mainIni());
    EXPECT_FALSE(form->shellSettingsPart().MainSettings().Registry);
    form->shellSettingsPart().SaveMainSettings();
    // The bytes to compare with are taken after the first save, not from the file as written
    // above, because that save adds the many keys the short input lacks.
    const QByteArray first = readAll(mainIni());
    const TMemIniFile saved(mainIni());
    EXPECT_EQ(saved.ReadString(QStringLiteral("Main"), QStringLiteral("Mystery"), QString()), QStringLiteral("42"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Extra"), QStringLiteral("A"), QString()), QStringLiteral("b"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Main"), QStringLiteral("Registry"), QString()), QStringLiteral("0"));
    EXPECT_EQ(saved.ReadString(QStringLiteral("Desktop"), QStringLiteral("Password"), QString()),
              QStringLiteral("00112233445566778899aabbccddeeff"));

    // A second program run reads and saves exactly the same bytes.
    auto again = std::make_unique<TfChatClient>();
    // The first form is gone before the second one reads, so nothing it still does can change the
    // file between the second load and the comparison.
    form.reset();
    again->shellSettingsPart().LoadMainSettings(mainIni());
    again->shellSettingsPart().SaveMainSettings();
    EXPECT_EQ(readAll(mainIni()), first);
}

// Both settings travel as "off" bits: bit 9 set means no pictures, bit 11 set means no stored
// messages of public channels. Pictures=0 therefore sets bit 9, and PublicChannelsStoredMessages=1
// leaves bit 11 clear.
TEST_F(MainSettingsFileTest, PicturesTravelInvertedInTheOptionFlags)
{
    writeIni(mainIni(), {"[Main]", "FirstStart=0", "Pictures=0", "PublicChannelsStoredMessages=1", "[CheckForUpdates]",
                         "Last=45000"});
    form->shellSettingsPart().LoadMainSettings(mainIni());
    EXPECT_EQ(form->connectionPart().ClientOptionFlags & (1 << 9), 1 << 9);
    EXPECT_EQ(form->connectionPart().ClientOptionFlags & (1 << 11), 0);
    // Both settings are turned round in the flags alone, without touching the record. The save
    // must then take them from the flags; if it used the values as loaded, both checks below would
    // fail.
    form->connectionPart().ClientOptionFlags = uint16_t((form->connectionPart().ClientOptionFlags & ~(1 << 9)) | (1 << 11));
    form->shellSettingsPart().SaveMainSettings();
    const TMemIniFile saved(mainIni());
    // Each default is the opposite of the expected value, so a key missing from the saved file
    // fails the check instead of passing by its default.
    EXPECT_TRUE(saved.ReadBool(QStringLiteral("Main"), QStringLiteral("Pictures"), false));
    EXPECT_FALSE(saved.ReadBool(QStringLiteral("Main"), QStringLiteral("PublicChannelsStoredMessages"), true));
}
