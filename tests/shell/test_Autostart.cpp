// Start with the desktop session: the XDG autostart entry follows AutoLoad, the data-folder
// options, portable mode and the Registry switch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/mainform/TfChatClient.h"
#include "client/shell/AutostartEntry.h"
#include "platform/Autostart.h"
#include "platform/PrivateFolder.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Splits an Exec value the way a desktop launcher does: string escapes first, then the quoting.
QStringList ParseExec(QString value)
{
    // The first pass undoes only the string escapes. A backslash and the character after it become
    // one character, and a lone backslash at the very end is kept as it is.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            unescaped += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        } else {
            unescaped += value.at(i);
        }
    }
    // The second pass works on the unescaped text, so a backslash that is itself quoted takes four
    // in the file: "a\\\\b" in quotes becomes "a\\b" after the first pass and the argument a\b
    // after this one.
    QStringList args;
    QString current;
    // any remembers that a quote was opened, so a pair of quotes with nothing between them still
    // counts as an argument: a "" b gives three arguments, the middle one empty.
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar ch = unescaped.at(i);
        // Inside quotes a backslash makes the next character literal and a space does not split. A
        // %% pair is folded to one % only outside quotes, in the branch further down.
        if (inQuotes) {
            if (ch == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped.at(++i);
            else if (ch == QLatin1Char('"'))
                inQuotes = false;
            else
                current += ch;
        } else if (ch == QLatin1Char('"')) {
            inQuotes = any = true;
        } else if (ch == QLatin1Char(' ')) {
            // Several spaces in a row, or leading ones, add no empty arguments, because current is
            // empty and no quote was opened.
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else if (ch == QLatin1Char('%') && i + 1 < unescaped.size() && unescaped.at(i + 1) == QLatin1Char('%')) {
            current += QLatin1Char('%');
            ++i;
        } else {
            current += ch;
        }
    }
    // The last argument has no space after it to push it out, so it is added here.
    if (any || !current.isEmpty())
        args << current;
    return args;
}

// Takes the first line that starts with Exec=, whatever group it stands in, and drops those five
// characters. Without such a line, or with the empty bytes entry() gives for a missing file, the
// result is a null string, which ParseExec turns into an empty list.
QString ExecLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return QString();
}

// Gives each test a main form and an empty configuration folder of its own. XDG_CONFIG_HOME points
// there, so the entries are written and deleted in the temporary folder and not among the user's
// real ones.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        // Has to be read before the next line overwrites it, as TearDown puts this value back.
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        form = std::make_unique<TfChatClient>();
        // The space in the path means that each Exec line written for this program needs quoting,
        // which the tests undo with ParseExec.
        form->foundationPart().ProgramFile = QStringLiteral("/opt/My Apps/halvenor");
        form->foundationPart().PortableMode = false;
    }
    void TearDown() override
    {
        // The form goes first, while XDG_CONFIG_HOME still names the temporary folder, so nothing
        // it does on the way out can reach the real one.
        form.reset();
        // A null value means the variable was not set before. Putting it back as an empty string
        // would leave it set, which is a different state for later tests.
        if (savedXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg);
    }
    // A folder that does not exist yet lists as empty, so a test can ask for the entries before
    // the first one was ever written.
    QStringList entries() const
    {
        return QDir(configHome.path() + QStringLiteral("/autostart")).entryList(QDir::Files);
    }
    // Empty bytes stand for "no such entry" throughout these tests, since a file that cannot be
    // opened reads as empty.
    QByteArray entry(const QString& valueName) const
    {
        QFile f(AutostartEntryPath(valueName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir configHome;
    QByteArray savedXdg;
    std::unique_ptr<TfChatClient> form;
};

}  // namespace

TEST(AutostartEntry, EachDataFolderHasAValueNameOfItsOwn)
{
    // The value name is "Halvenor client" followed by the data-folder options without their dash,
    // joined by spaces. The arguments keep the dash and follow one -tray. The fourth case holds
    // what must not count: -CFG (case matters), -cfgx (neither -cfg nor -cfg_ with a name) and
    // -repeat, while a -tray already given is not doubled.
    const struct {
        QStringList options;
        const char* valueName;
        QStringList arguments;
        const char* shownName;
    } cases[] = {
        {{}, "Halvenor client", {"-tray"}, "Halvenor"},
        {{"-cfg"}, "Halvenor client cfg", {"-tray", "-cfg"}, "Halvenor (cfg)"},
        {{"-cfg_work"}, "Halvenor client cfg_work", {"-tray", "-cfg_work"}, "Halvenor (cfg_work)"},
        {{"-tray", "-CFG", "-repeat", "-cfgx"}, "Halvenor client", {"-tray"}, "Halvenor"},
        {{"-appdata_/home/u/My Data", "-cfg"},
         "Halvenor client appdata_/home/u/My Data cfg",
         {"-tray", "-appdata_/home/u/My Data", "-cfg"},
         "Halvenor (appdata_/home/u/My Data cfg)"},
    };
    for (const auto& c : cases) {
        const AutostartEntry e = ComposeAutostartEntry(c.options);
        EXPECT_EQ(e.ValueName, QLatin1String(c.valueName));
        EXPECT_EQ(e.Arguments, c.arguments) << c.valueName;
        // Every entry shows the program as its menu entry does, with the menu entry's icon.
        EXPECT_EQ(e.Look.Name, QLatin1String(c.shownName)) << c.valueName;
        EXPECT_EQ(e.Look.Icon, QStringLiteral("chat.halvenor.halvenor")) << c.valueName;
    }
}

// The file carries the name and the icon, string escapes applied, in its one group.
TEST(AutostartEntry, TheFileShowsTheLooksNameAndIcon)
{
    // The name holds one real backslash and one real tab. In the file they must appear as two
    // backslashes and as a backslash with the letter t, since a raw tab or a single backslash
    // would read back differently.
    const QByteArray file = BuildAutostartEntry(AutostartLook{QStringLiteral("Halvenor (cfg_a\\b\tc)"), QStringLiteral("chat.halvenor.halvenor")},
                                                QStringLiteral("/usr/bin/halvenor"), {QStringLiteral("-tray")});
    // The group header must be the first line. The other keys are looked up as whole lines, so
    // their order is free but their text must match exactly.
    const QList<QByteArray> lines = file.split('\n');
    EXPECT_EQ(lines.value(0), QByteArray("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains("Name=Halvenor (cfg_a\\\\b\\tc)")) << file.toStdString();
    EXPECT_TRUE(lines.contains("Icon=chat.halvenor.halvenor")) << file.toStdString();
    EXPECT_TRUE(lines.contains("Exec=/usr/bin/halvenor -tray")) << file.toStdString();
    // An empty icon leaves the key out altogether instead of writing an empty Icon= line. This
    // search runs over the whole file, not line by line.
    EXPECT_FALSE(BuildAutostartEntry(AutostartLook{QStringLiteral("x"), QString()}, QStringLiteral("/p"), {}).contains("Icon="));
}

TEST(AutostartEntry, ExecArgumentsSurviveQuoting)
{
    // Each argument but the last brings a character that is special in an Exec value: space,
    // double quote, dollar, backslash, percent, backtick. The first one is passed as the program,
    // so the program path is put through the same round trip.
    const QStringList tricky{"/opt/My Apps/halvenor", "-appdata_/home/u/My \"Data\"", "-cfg_$HOME", "-cfg_a\\b",
                             "-cfg_100%", "-cfg_`x`", "plain"};
    const QByteArray file = BuildAutostartEntry(AutostartLook{QStringLiteral("x"), QString()}, tricky.first(), tricky.mid(1));
    EXPECT_EQ(ParseExec(ExecLine(file)), tricky);
    // The round trip would succeed with needless quotes too, so this checks separately that a
    // plain argument stays bare.
    EXPECT_EQ(QuoteExecArgument(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(QuoteExecArgument(QStringLiteral("a b")), QStringLiteral("\"a b\""));
}

TEST_F(AutostartTest, EntryFollowsAutoLoad)
{
    form->foundationPart().StartupOptions = {QStringLiteral("-appdata_/home/u/My Data")};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    const QString name = QStringLiteral("Halvenor client appdata_/home/u/My Data");
    ASSERT_EQ(entries().size(), 1);
    // Shows that the path follows XDG_CONFIG_HOME, which the isolation of this fixture rests on.
    EXPECT_TRUE(AutostartEntryPath(name).startsWith(configHome.path() + QStringLiteral("/autostart/")));
    EXPECT_EQ(ParseExec(ExecLine(entry(name))),
              (QStringList{"/opt/My Apps/halvenor", "-tray", "-appdata_/home/u/My Data"}));

    // The options are unchanged since the entry was written, so the same value name is composed
    // again and the removal finds that file.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty());
}

// Three profiles started one after another (three test clients, say) keep an entry each, which
// starts that profile; switching it off in one of them takes away that one's alone.
TEST_F(AutostartTest, EachProfileKeepsAnEntryOfItsOwn)
{
    const QStringList profiles{QStringLiteral("-cfg_/tmp/hv-ann/"), QStringLiteral("-cfg_/tmp/hv-ben/"), QStringLiteral("-cfg_/tmp/hv-cid/")};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    for (const QString& profile : profiles) {
        // Only the options change from round to round, not the setting, so each round has to ask
        // for the update itself. The -repeat must not turn up in the entry, as the expected
        // arguments below show.
        form->foundationPart().StartupOptions = {profile, QStringLiteral("-repeat")};
        form->shellSettingsPart().UpdateAutostart();
    }
    ASSERT_EQ(entries().size(), 3) << entries().join(QLatin1Char(' ')).toStdString();
    for (const QString& profile : profiles)
        EXPECT_EQ(ParseExec(ExecLine(entry(QStringLiteral("Halvenor client ") + profile.mid(1)))),
                  (QStringList{"/opt/My Apps/halvenor", "-tray", profile}));

    // The options have to name the second profile before AutoLoad changes: the change itself
    // updates the entry, with no call to UpdateAutostart here, and takes away the one the current
    // options lead to.
    form->foundationPart().StartupOptions = {profiles[1]};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    EXPECT_TRUE(entry(QStringLiteral("Halvenor client ") + profiles[1].mid(1)).isEmpty());
    EXPECT_EQ(entries().size(), 2);
    EXPECT_FALSE(entry(QStringLiteral("Halvenor client ") + profiles[0].mid(1)).isEmpty());
    EXPECT_FALSE(entry(QStringLiteral("Halvenor client ") + profiles[2].mid(1)).isEmpty());
}

// The one entry earlier versions kept for every profile goes at the next start of the profile it
// starts, whichever way that profile has AutoLoad; one that starts another profile stays.
TEST_F(AutostartTest, TheOneEntryOfOldGoesWhenItStartsThisProfile)
{
    // This is also the value name of a profile without data-folder options, so the name alone does
    // not tell whose entry it is; its arguments do.
    const QString shared = QStringLiteral("Halvenor client");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(WriteAutostartEntry(shared, ComposeAutostartEntry({}).Look, QStringLiteral("/opt/My Apps/halvenor"),
                                        {QStringLiteral("-tray"), QStringLiteral("-cfg_work")}));
        // First a profile the shared entry does not start. With AutoLoad on it writes an entry of
        // its own beside the shared one, which must survive.
        form->foundationPart().StartupOptions = {QStringLiteral("-cfg_other")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, on);
        form->shellSettingsPart().UpdateAutostart();
        EXPECT_FALSE(entry(shared).isEmpty()) << "another profile's";
        form->foundationPart().StartupOptions = {QStringLiteral("-cfg_work")};
        form->shellSettingsPart().UpdateAutostart();
        EXPECT_TRUE(entry(shared).isEmpty());
        // The file name is the value name with dashes for spaces, so "Halvenor client cfg_work"
        // becomes Halvenor-client-cfg_work.desktop. The filter below leaves out the -cfg_other
        // entry, which is also there when AutoLoad is on.
        const QStringList own = on ? QStringList{QStringLiteral("Halvenor-client-cfg_work.desktop")} : QStringList();
        EXPECT_EQ(entries().filter(QStringLiteral("cfg_work")), own);
        // Empties the folder, so that the second round does not find entries the first one wrote.
        for (const QString& name : entries())
            QFile::remove(configHome.path() + QStringLiteral("/autostart/") + name);
    }
}

// An entry is this program's by what it starts, whatever it shows: the shared entry an earlier
// version wrote, without an icon and under its value name, still goes; an entry whose Exec line
// starts something else, or that has one only in another group, stays.
TEST_F(AutostartTest, AnEntryIsKnownByWhatItStartsNotByHowItLooks)
{
    const QString shared = QStringLiteral("Halvenor client");
    // ours is expected twice: AutostartEntryStarts must answer it, and the update must delete the
    // file exactly when it is true. The cases vary the program, the profile, the line ends and the
    // group that holds the Exec line.
    const struct {
        const char* text;
        bool ours;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Halvenor client\nExec=/usr/bin/halvenor -tray -cfg_work\n", false},
        {"[Desktop Entry]\nType=Application\nName=Halvenor client\nExec=\"/opt/My Apps/halvenor\" -tray -cfg_work\n"
         "Terminal=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\r\nName=Old\r\nExec=\"/opt/My Apps/halvenor\" -tray -cfg_work\r\n", true},
        {"[Desktop Entry]\nName=Other\nExec=\"/opt/My Apps/halvenor\" -tray -cfg_other\n", false},
        {"[Desktop Action x]\nExec=\"/opt/My Apps/halvenor\" -tray -cfg_work\n[Desktop Entry]\nName=y\n", false},
    };
    // With AutoLoad off the update writes no entry, so a file that is gone or still there
    // afterwards shows the removal rule alone.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->foundationPart().StartupOptions = {QStringLiteral("-cfg_work")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is written by hand, since WriteAutostartEntry would give it today's form. That
        // needs the folder to exist first.
        ASSERT_TRUE(QDir().mkpath(AutostartFolder()));
        QFile f(AutostartEntryPath(shared));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        // Asked before the update, which may delete the file the answer depends on.
        EXPECT_EQ(AutostartEntryStarts(shared, QStringLiteral("/opt/My Apps/halvenor"),
                                       {QStringLiteral("-tray"), QStringLiteral("-cfg_work")}),
                  c.ours);
        form->shellSettingsPart().UpdateAutostart();
        EXPECT_EQ(entry(shared).isEmpty(), c.ours);
        QFile::remove(AutostartEntryPath(shared));
    }
}

// A program that lies where any user may write (its folder, or a folder above it, open to all,
// as the temporary folder is) registers nothing: the entry would start whatever another user put
// there under its name. An entry it wrote earlier goes; one for another program's place stays.
TEST_F(AutostartTest, AProgramWhereAnybodyMayWriteRegistersNothing)
{
    QTemporaryDir place;
    ASSERT_TRUE(place.isValid());
    const QString open = place.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    // These are Qt's permission flags, in hexadecimal and not octal: one digit each for owner,
    // current user, group and others, with 7 for read, write and execute. They are set explicitly
    // because the process's file mode mask could have withheld write access when the folder was
    // made.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    const QString program = open + QStringLiteral("/halvenor");
    // Makes sure the place really counts as open to all; otherwise the checks below would not be
    // testing this rule. The program file itself is never created, so the answer comes from the
    // folders.
    ASSERT_FALSE(NearestPlaceAnybodyMayWrite(program).isEmpty());
    const QString name = QStringLiteral("Halvenor client");
    form->foundationPart().StartupOptions = {};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);

    form->foundationPart().ProgramFile = program;
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty());

    // WriteAutostartEntry does write for such a place; the refusal lies in UpdateAutostart. That
    // is what lets the test plant an earlier entry.
    ASSERT_TRUE(WriteAutostartEntry(name, ComposeAutostartEntry({}).Look, program, {QStringLiteral("-tray")}));
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty()) << "the entry an earlier start wrote for it";

    // The same value name, but starting a program elsewhere. The update neither deletes it nor
    // overwrites it with the current program, although AutoLoad is on.
    ASSERT_TRUE(WriteAutostartEntry(name, ComposeAutostartEntry({}).Look, QStringLiteral("/opt/My Apps/halvenor"), {QStringLiteral("-tray")}));
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_EQ(ParseExec(ExecLine(entry(name))), (QStringList{"/opt/My Apps/halvenor", "-tray"}));
}

TEST_F(AutostartTest, PortableModeAndRegistrySwitchLeaveTheEntryAlone)
{
    form->foundationPart().StartupOptions = {};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    ASSERT_EQ(entries().size(), 1);

    // Registry has to go off before AutoLoad does. In the other order the AutoLoad change would
    // itself delete the entry, and the check below would fail.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, false);
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_EQ(entries().size(), 1) << "Registry off: an earlier entry stays";

    // AutoLoad is still off, so with Registry on again it is portable mode alone that keeps the
    // update from deleting the entry.
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, true);
    form->foundationPart().PortableMode = true;
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_EQ(entries().size(), 1) << "portable: nothing is deleted";
    // Taken away by hand, so that the second half starts from an empty folder and an entry found
    // there could only be a newly written one.
    QFile::remove(AutostartEntryPath(QStringLiteral("Halvenor client")));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty()) << "portable: nothing is written";
}

TEST_F(AutostartTest, TrayMenuClickInvertsAndSaves)
{
    QTemporaryDir data;
    // The folder for the settings file is made beforehand, as the click is expected to leave
    // Config/Main.ini in it.
    QDir(data.path()).mkpath(QStringLiteral("Config"));
    form->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    form->foundationPart().StartupOptions = {};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    // The click alone must change the setting, write the entry and save the file; the test makes
    // no call to UpdateAutostart. The second click shows that it switches back as well.
    form->shellSettingsPart().miTrayAutoLoadWithWindowsClick();
    EXPECT_TRUE(form->shellSettingsPart().MainSettings().AutoLoad);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Config/Main.ini")));
    form->shellSettingsPart().miTrayAutoLoadWithWindowsClick();
    EXPECT_TRUE(entries().isEmpty());
}
