/*
 * Feeds packet 92, a list of settings imposed by the server, to the client and checks three
 * separate effects: which controls become locked, which values are taken, and which settings
 * groups are saved. Command92 builds the body from entries of an id, a number and a text, with an
 * optional exit byte after them. The exit byte also decides whether changed values are saved, so
 * most tests pass 0 there even when they are not about the exit item. Locks are lifted by a later
 * empty command, while the values already imposed stay. The save counters in the state add up from
 * command to command, so the expected counts depend on the order of the Dispatch calls.
 */
#include "tests/protocol/SessionFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/shell/EnforcedSettings.h"
#include "tests/support/SessionBodies.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

class EnforcedSettingsTest : public SessionTest {
protected:
    // Returns a reference to the live state, so a test sees the effect of each Dispatch at once
    // and can also set a save counter back to zero between cases.
    EnforcedSettingsState& State() { return client->shellSettingsPart().Enforced(); }
};

// Follows one value all the way to disk: 10310 locks tbDelay, its value 5 becomes a Delay of 300,
// and the change is written to Main.ini. Network.ini must not appear until a port is imposed,
// which shows that a file is written only when its own settings change.
TEST_F(EnforcedSettingsTest, DelayIsLockedTakenAndSaved) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The Config folder is made beforehand because both ini files are looked for inside it.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Config")));
    client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    Dispatch(92, Command92({{10310, 5, {}}}, 0));
    EXPECT_TRUE(State().IsLocked(QStringLiteral("tbDelay")));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().Delay, 300);
    EXPECT_EQ(State().MainSettingsSaves, 1);
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Config/Main.ini")));
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/Config/Network.ini")));
    EXPECT_FALSE(client->shellSettingsPart().ExitHidden);
    Dispatch(92, Command92({{10020, 7001, {}}}, 0));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Config/Network.ini")));
    // The temporary folder is deleted when the test body ends, before TearDown runs, so the client
    // must not keep pointing at it.
    client->foundationPart().DataFolder.clear();
}

// A refused value still locks its control. Delay index 6 is one past the last, port 0 and port
// 70000 (above 65535) are no usable ports, and compression 4 is one past 3. The settings therefore
// keep the values they had before the command, and with nothing changed neither file is saved.
TEST_F(EnforcedSettingsTest, ValuesOutsideTheirRangeOnlyLock) {
    Dispatch(92, Command92({{10310, 6, {}}, {10020, 0, {}}, {10030, 70000, {}}, {10300, 4, {}}}, 0));
    for (const char* control : {"tbDelay", "seTCPFileTransferPort", "seUDPVoicePort", "cbCompression"})
        EXPECT_TRUE(State().IsLocked(QString::fromLatin1(control))) << control;
    EXPECT_EQ(client->shellSettingsPart().MainSettings().Delay, 150);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().Compression, 1);
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.Client_TCP_port, 30700);
    EXPECT_EQ(State().MainSettingsSaves, 0);
    EXPECT_EQ(State().NetworkSettingsSaves, 0);
}

// The voice settings are taken at both ends of their ranges and not one step past them.
TEST_F(EnforcedSettingsTest, VoiceSettingsAreTakenUpToTheEdgesOfTheirRanges) {
    // Each row lists both settings after the command, so it also shows that an entry leaves the
    // other setting alone. Delay values 0 and 5 give 50 and 300, while -1 and 6 leave the 150 set
    // before the case.
    struct Case {
        int id, value, compression, delay;
    } const cases[] = {
        {10300, 3, 3, 150}, {10300, 0, 0, 150}, {10300, -1, 1, 150}, {10300, 4, 1, 150},
        {10310, 0, 1, 50},  {10310, 5, 1, 300}, {10310, -1, 1, 150}, {10310, 6, 1, 150},
    };
    for (const Case& c : cases) {
        // Values taken in one case would carry over into the next, so both settings are put back
        // first. Without this a refused value could not be told from one left over from the row
        // before.
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Compression, 1);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Delay, 150);
        Dispatch(92, Command92({{c.id, c.value, {}}}, 0));
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Compression, c.compression) << c.id << " " << c.value;
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Delay, c.delay) << c.id << " " << c.value;
    }
}

// The two entries travel in one command, and each of the three save counters ends at exactly 1.
// The user list value is kept under a text key in Values and has a save counter of its own.
TEST_F(EnforcedSettingsTest, PortsSaveBothFilesAndUserListsTheirOwn) {
    Dispatch(92, Command92({{10020, 7000, {}}, {10420, 1, {}}}, 0));
    EXPECT_EQ(client->shellSettingsPart().sNetworkSettings.Client_TCP_port, 7000);
    EXPECT_EQ(State().Values.value(QStringLiteral("UsersList2/FastSearch")), 1);
    EXPECT_EQ(State().MainSettingsSaves, 1);
    EXPECT_EQ(State().NetworkSettingsSaves, 1);
    EXPECT_EQ(State().UserListSettingsSaves, 1);
    EXPECT_TRUE(State().IsLocked(QStringLiteral("miSecondaryUserListViewFastSearch")));
}

TEST_F(EnforcedSettingsTest, ExitItemHiddenUntilTheNextCommand) {
    // The tray icon has to exist before the command, since the test watches the visibility of its
    // exit item, Close1.
    client->shellWindowPart().EnsureTrayIcon();
    ASSERT_NE(client->shellTrayPart().Close1, nullptr);
    EXPECT_TRUE(client->shellTrayPart().Close1->isVisible());
    Dispatch(92, Command92({}, 1));
    EXPECT_TRUE(client->shellSettingsPart().ExitHidden);
    EXPECT_FALSE(client->shellTrayPart().Close1->isVisible()) << "the exit item is hidden";
    // Without the exit byte the entry is still applied, so Smilies goes off, but the change is not
    // saved. ExitHidden falls back to false because it follows the latest command and is not
    // remembered from the one before.
    Dispatch(92, Command92({{10050, 0, {}}}));  // no exit byte: shown again, nothing saved
    EXPECT_FALSE(client->shellSettingsPart().ExitHidden);
    EXPECT_TRUE(client->shellTrayPart().Close1->isVisible()) << "and shown again";
    EXPECT_FALSE(client->shellSettingsPart().MainSettings().Smilies);
    EXPECT_EQ(State().MainSettingsSaves, 0);
}

TEST_F(EnforcedSettingsTest, EmptyCommandUnlocksEverything) {
    Dispatch(92, Command92({{10340, 80, {}}, {10320, 0, QStringLiteral("640x480")}}, 1));
    EXPECT_TRUE(State().QualityFixed);
    EXPECT_TRUE(State().ResolutionFixed);
    // A packet with no body at all, not even a count of entries, is the command that lifts every
    // lock.
    Dispatch(92);
    EXPECT_TRUE(State().LockedControls.isEmpty());
    EXPECT_FALSE(State().QualityFixed);
    EXPECT_FALSE(State().ResolutionFixed);
    EXPECT_FALSE(client->shellSettingsPart().ExitHidden);
    // The imposed values stay after the lock is lifted.
    EXPECT_EQ(client->shellSettingsPart().MainSettings().VideoWidth, 640);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().VideoHeight, 480);
}

TEST_F(EnforcedSettingsTest, OnlyChangedValuesLeadToSaving) {
    // The test relies on the smilies switch being on at the start; otherwise the first command
    // would already count as a change.
    ASSERT_TRUE(client->shellSettingsPart().MainSettings().Smilies);
    Dispatch(92, Command92({{10050, 1, {}}}, 0));
    EXPECT_EQ(State().MainSettingsSaves, 0);
    EXPECT_TRUE(State().IsLocked(QStringLiteral("cbShowSmiles")));
    Dispatch(92, Command92({{10050, 0, {}}}, 0));
    EXPECT_EQ(State().MainSettingsSaves, 1);
    // Any value other than 0 turns the switch on. This one is a real change from off to on, so the
    // counter goes from 1 to 2.
    Dispatch(92, Command92({{10050, 2, {}}}, 0));
    EXPECT_EQ(State().MainSettingsSaves, 2);
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().Smilies);
    // A value of 2 for a switch that is already on still counts as a change.
    Dispatch(92, Command92({{10050, 2, {}}}, 0));
    EXPECT_EQ(State().MainSettingsSaves, 3);
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().Smilies);
    Dispatch(92, Command92({{10050, 1, {}}}, 0));
    EXPECT_EQ(State().MainSettingsSaves, 3) << "1 for a switch that is on is no change";
}

// Imposing the spellcheck switch loads the language again, but only when its value really changes.
// The applier counts the loads, and reading a text back shows that the file on disk was used.
TEST_F(EnforcedSettingsTest, SpellcheckSwitchReloadsTheLanguage) {
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Languages")));
    QFile lng(program.path() + QStringLiteral("/Languages/English.lng"));
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    // A line of 30 equal signs followed by the section name opens the section, and the lines after
    // it are its texts counted from 0, so MainWindow text 0 is Hello.
    lng.write(QByteArray(30, '=') + "MainWindow=====\r\nHello\r\n");
    // Closing the file flushes the buffered bytes, which the client needs to find when it reads
    // the file.
    lng.close();
    client->foundationPart().ProgramFolder = program.path() + QLatin1Char('/');
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
    client->languagePart().ListLanguages();
    int loads = 0;
    // Added after the languages are listed, so that loads counts only what the two commands cause.
    client->languagePart().AddLanguageApplier([&loads] { ++loads; });
    const bool on = client->shellSettingsPart().MainSettings().SpellcheckEnabled;
    Dispatch(92, Command92({{10044, on ? 1 : 0, {}}}, 0));
    EXPECT_EQ(loads, 0) << "unchanged: no reload";
    Dispatch(92, Command92({{10044, on ? 0 : 1, {}}}, 0));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().SpellcheckEnabled, !on);
    EXPECT_EQ(client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 0), QStringLiteral("Hello"));
    client->foundationPart().ProgramFolder.clear();
}

TEST_F(EnforcedSettingsTest, TrayMenuItemsFollowTheirSettingsAndLocks) {
    // The menu has to be built before its items can be asked for.
    client->shellTrayPart().BuildTrayMenu();
    QAction* popupsOff = client->shellTrayPart().PopupsOffItem();
    QAction* soundsOff = client->shellTrayPart().SoundsOffItem();
    ASSERT_NE(popupsOff, nullptr);
    ASSERT_NE(soundsOff, nullptr);
    // Both settings start on, so the check marks seen later come from the command. The items say
    // "off", so they are checked when the setting is off: 10110 does this with 0, while 10250 is
    // inverted and does it with 1.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TrayPopupMessagesEnabled, true);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Sounds, true);
    Dispatch(92, Command92({{10110, 0, {}}, {10250, 1, {}}}, 0));
    EXPECT_TRUE(popupsOff->isChecked()) << "pop-up messages off";
    EXPECT_TRUE(soundsOff->isChecked()) << "sounds off";
    EXPECT_FALSE(popupsOff->isEnabled());
    EXPECT_FALSE(soundsOff->isEnabled());
    Dispatch(92);
    EXPECT_TRUE(popupsOff->isEnabled());
    EXPECT_TRUE(soundsOff->isEnabled());
    Dispatch(92, Command92({{10110, 1, {}}, {10250, 0, {}}}, 0));
    EXPECT_FALSE(popupsOff->isChecked());
    EXPECT_FALSE(soundsOff->isChecked());
}

TEST_F(EnforcedSettingsTest, VideoQualityResolutionAndFrameRate) {
    // The expected quality fits 10 + value * 70 / 80, rounded and held to 10 and 100: 4 gives
    // 13.5, so 14, and 100 gives 97.5, so 98. The position is worked out from the rounded quality,
    // as (quality - 10) * 100 / 70: 14 gives 5.7, so 6, where the value 4 itself would give 5. It
    // stops at 100 once the quality reaches 80.
    struct Case {
        int value, quality, position;
    };
    // Past 80 the quality goes on rising as imposed, shown at the track bar's end; what no JPEG
    // quality can be is held to its ends.
    for (const Case c : {Case{80, 80, 100}, Case{0, 10, 0}, Case{4, 14, 6}, Case{2, 12, 3}, Case{40, 45, 50},
                         Case{81, 81, 100}, Case{90, 89, 100}, Case{100, 98, 100}, Case{103, 100, 100}, Case{-5, 10, 0},
                         Case{2000000000, 100, 100}}) {
        Dispatch(92, Command92({{10340, c.value, {}}}, 0));
        EXPECT_EQ(client->shellSettingsPart().MainSettings().Quality, c.quality) << c.value;
        EXPECT_EQ(State().QualityTrackPosition, c.position) << c.value;
        EXPECT_TRUE(State().IsLocked(QStringLiteral("seQuality")));
    }
    // A text without both width and height locks the control but fixes no resolution.
    Dispatch(92, Command92({{10320, 0, QStringLiteral("640")}}, 0));
    EXPECT_FALSE(State().ResolutionFixed);
    EXPECT_TRUE(State().IsLocked(QStringLiteral("cbResolution")));
    Dispatch(92, Command92({{10320, 0, QStringLiteral("800x600")}, {10330, 15, {}}}, 0));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().VideoWidth, 800);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().VideoHeight, 600);
    EXPECT_EQ(client->shellSettingsPart().MainSettings().FPSIndx, 1);
    EXPECT_TRUE(State().FrameRateFixed);
}

TEST_F(EnforcedSettingsTest, PicturesSwitchSendsTheClientOptionWord) {
    Dispatch(92, Command92({{10060, 0, {}}}, 0));
    auto packets = SentWith(241);
    ASSERT_EQ(packets.size(), 1u);
    // The length is given because the first byte is zero, which would end the literal early.
    // Pictures off sets the 2 in the option word, and pictures on clears it again.
    EXPECT_EQ(packets[0].second, QByteArray("\x00\x02", 2));
    Dispatch(92, Command92({{10060, 1, {}}}, 0));
    packets = SentWith(241);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].second, QByteArray("\x00\x00", 2));
    EXPECT_TRUE(client->shellSettingsPart().MainSettings().Pictures);
    EXPECT_EQ(client->connectionPart().ClientOptionFlags, 0);
}

// The accepted folder is stored with a slash added. The refused ones are a path outside the home,
// a relative path, a path that leaves the home through "..", and the home itself; each leaves the
// earlier folder in place and still locks the button.
TEST_F(EnforcedSettingsTest, ReceivedFilesFolderMustLieInsideHome) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString inside = home.path() + QStringLiteral("/Received");
    Dispatch(92, Command92({{10260, 0, inside}}, 0));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().ReceivedFilesDirectory, inside + QLatin1Char('/'));
    for (const QString& bad : {QStringLiteral("/etc"), QStringLiteral("relative/dir"),
                               home.path() + QStringLiteral("/../escape"), home.path()}) {
        Dispatch(92, Command92({{10260, 0, bad}}, 0));
        EXPECT_EQ(client->shellSettingsPart().MainSettings().ReceivedFilesDirectory, inside + QLatin1Char('/')) << bad.toStdString();
        EXPECT_TRUE(State().IsLocked(QStringLiteral("btChangeDir")));
    }
    qputenv("HOME", oldHome);
}

// The server could point the folder at the desktop's autostart folder and then send a launcher:
// a folder it sets must not be hidden or hold the desktop's settings, data or state.
TEST_F(EnforcedSettingsTest, ReceivedFilesFolderStaysOutOfHiddenAndDesktopFolders) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The canonical path is used because the temporary folder may itself be reached through a
    // link, and the tests compare against folders after links are resolved.
    const QString h = QDir(home.path()).canonicalPath();
    const QByteArray oldHome = qgetenv("HOME");
    const char* vars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
    QByteArray oldVars[3];
    for (int i = 0; i < 3; ++i) oldVars[i] = qgetenv(vars[i]);
    qputenv("HOME", h.toUtf8());
    // With the variables unset the default folders, such as .config and .local/share below the
    // home, apply in the first run.
    for (const char* v : vars) qunsetenv(v);
    ASSERT_TRUE(QDir().mkpath(h + QStringLiteral("/.config/autostart")));
    // Start is a harmless-looking name that leads into the autostart folder, while FilesLink below
    // leads to a plain one. Together they show that the target of a link decides, not its name or
    // the mere fact that it is a link.
    ASSERT_TRUE(QFile::link(h + QStringLiteral("/.config/autostart"), h + QStringLiteral("/Start")));
    ASSERT_TRUE(QDir().mkpath(h + QStringLiteral("/Settings/autostart")));
    ASSERT_TRUE(QDir().mkpath(h + QStringLiteral("/Files")));
    ASSERT_TRUE(QFile::link(h + QStringLiteral("/Files"), h + QStringLiteral("/FilesLink")));
    struct Case { QString folder; bool taken; };
    const auto run = [&](const std::vector<Case>& cases) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.folder.toStdString());
            const QString before = QStringLiteral("/unchanged/");
            // Reset before each case, so a refusal shows as this marker and not as the folder
            // accepted in the case before.
            client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, before);
            Dispatch(92, Command92({{10260, 0, k.folder}}, 0));
            EXPECT_EQ(client->shellSettingsPart().MainSettings().ReceivedFilesDirectory, k.taken ? k.folder + QLatin1Char('/') : before);
        }
    };
    run({
        {h + QStringLiteral("/Received"), true},
        {h + QStringLiteral("/Files/new/deeper"), true},
        {h + QStringLiteral("/FilesLink"), true},                // a link to a plain folder is fine
        {h + QStringLiteral("/.config/autostart"), false},
        {h + QStringLiteral("/.local/share/applications"), false},
        {h + QStringLiteral("/.local/state/x"), false},
        {h + QStringLiteral("/Files/.cache"), false},            // hidden below the home
        {h + QStringLiteral("/Start"), false},                   // a link into the autostart folder
        {h + QStringLiteral("/Start/new"), false},
        {h + QStringLiteral("/Files/./../.config/autostart"), false},
        {h + QStringLiteral("/Settings/autostart"), true},       // not the configuration folder yet
        // The desktop runs launchers put on it.
        {h + QStringLiteral("/Desktop"), false},
        {h + QStringLiteral("/Desktop/Received"), false},
        {h + QStringLiteral("/DesktopNot"), true},
    });
    // The desktop's folders are wherever its variables say, not only the defaults.
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/Settings")).toUtf8());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/Data")).toUtf8());
    qputenv("XDG_STATE_HOME", (h + QStringLiteral("/State")).toUtf8());
    // Settings/autostart was accepted in the first run and is refused now that the variable names
    // its parent. SettingsNot is still accepted, so whole folder names are compared and not just
    // the beginning of the text.
    run({
        {h + QStringLiteral("/Settings"), false},
        {h + QStringLiteral("/Settings/autostart"), false},
        {h + QStringLiteral("/Data/applications"), false},
        {h + QStringLiteral("/State"), false},
        {h + QStringLiteral("/SettingsNot"), true},
        {h + QStringLiteral("/Received"), true},
    });
    qputenv("HOME", oldHome);
    for (int i = 0; i < 3; ++i) {
        // qgetenv gives an empty array for an unset variable, so an empty one is unset again
        // instead of being set to nothing.
        if (oldVars[i].isEmpty()) qunsetenv(vars[i]);
        else qputenv(vars[i], oldVars[i]);
    }
}

TEST_F(EnforcedSettingsTest, UnknownIdsAndTruncatedListsAreSafe) {
    // These three ids lock nothing, and they do not disturb the handling of the list.
    Dispatch(92, Command92({{99999, 1, {}}, {10040, 1, {}}, {10290, 1, {}}}, 0));
    EXPECT_TRUE(State().LockedControls.isEmpty());
    QByteArray cut = Command92({{10050, 1, {}}, {10010, 1, {}}});
    // The cut falls inside the second entry, and the count byte then claims 200 entries. The first
    // entry is whole and still takes effect, while the second one locks nothing.
    cut.chop(5);
    cut[0] = char(200);
    Dispatch(92, cut);
    EXPECT_TRUE(State().IsLocked(QStringLiteral("cbShowSmiles")));
    EXPECT_FALSE(State().IsLocked(QStringLiteral("cbCheckForUpdatesEnabled")));
}

// A list cut inside an entry has no exit byte: the bytes left of the cut entry must not hide
// the exit items, and nothing is written. One step inside the edge, a whole list with exit byte
// 1 does hide them.
TEST_F(EnforcedSettingsTest, ACutEntryIsNeverReadAsTheExitByte) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Config")));
    client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    struct Case {
        const char* what;
        QByteArray body;
        bool hidden;
    };
    QByteArray headerCut = Command92({{10050, 1, {}}, {10010, 1, {}}});
    // The count is raised to 3 with only two whole entries present. The single byte added next has
    // the value 1, so if it were taken for the exit byte the exit item would be hidden.
    headerCut[0] = char(3);
    headerCut.append(char(1));  // the first byte of a third entry
    QByteArray textCut = Command92({{10050, 1, {}}});
    // Drops the count byte of the second list and keeps 13 bytes of its entry: 4 for the id, 4 for
    // the number, 1 for the text length and 4 of the text, so the text ends too soon.
    textCut.append(Command92({{10260, 0, QStringLiteral("/tmp/abcde")}}).mid(1).left(4 + 4 + 1 + 4));
    textCut[0] = char(2);
    const Case cases[] = {
        {"cut in an entry's header", headerCut, false},
        {"cut in an entry's text", textCut, false},
        {"whole list, exit byte 1", Command92({{10050, 1, {}}}, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list with exit byte 0 clears the locks and ExitHidden, so the checks below see
        // only what this case's body did.
        Dispatch(92, Command92({}, 0));
        State().MainSettingsSaves = 0;
        Dispatch(92, c.body);
        EXPECT_TRUE(State().IsLocked(QStringLiteral("cbShowSmiles")));
        EXPECT_EQ(client->shellSettingsPart().ExitHidden, c.hidden);
        if (!c.hidden) {
            EXPECT_EQ(State().MainSettingsSaves, 0);
        }
    }
    client->foundationPart().DataFolder.clear();
}

// The value 1 means sounds off, so the setting holds the opposite of the number sent.
TEST_F(EnforcedSettingsTest, SoundsSwitchIsInverted) {
    Dispatch(92, Command92({{10250, 1, {}}}, 0));
    EXPECT_FALSE(client->shellSettingsPart().MainSettings().Sounds);
    EXPECT_TRUE(State().IsLocked(QStringLiteral("N14")));
}

}  // namespace
