// Start with the desktop session: the XDG autostart entry follows AutoLoad, the data-folder
// options, portable mode and the Registry switch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/mainform/TfChatClient.h"
#include "client/shell/AutostartEntry.h"
#include "platform/Autostart.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Splits an Exec value the way a desktop launcher does: string escapes first, then the quoting.
QStringList ParseExec(QString value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            unescaped += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        } else {
            unescaped += value.at(i);
        }
    }
    QStringList args;
    QString current;
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar ch = unescaped.at(i);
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
    if (any || !current.isEmpty())
        args << current;
    return args;
}

QString ExecLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return QString();
}

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHome.isValid());
        savedXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        form = std::make_unique<TfChatClient>();
        form->foundationPart().ProgramFile = QStringLiteral("/opt/My Apps/halvenor");
        form->foundationPart().PortableMode = false;
    }
    void TearDown() override
    {
        form.reset();
        if (savedXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedXdg);
    }
    QStringList entries() const
    {
        return QDir(configHome.path() + QStringLiteral("/autostart")).entryList(QDir::Files);
    }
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

TEST(AutostartEntry, OneValueNameAndTheArgumentsOfTheDataFolderOptions)
{
    const struct {
        QStringList options;
        const char* profileName;
        QStringList arguments;
    } cases[] = {
        {{}, "Halvenor client", {"-tray"}},
        {{"-cfg"}, "Halvenor client cfg", {"-tray", "-cfg"}},
        {{"-cfg_work"}, "Halvenor client cfg_work", {"-tray", "-cfg_work"}},
        {{"-tray", "-CFG", "-repeat", "-cfgx"}, "Halvenor client", {"-tray"}},
        {{"-appdata_/home/u/My Data", "-cfg"},
         "Halvenor client appdata_/home/u/My Data cfg",
         {"-tray", "-appdata_/home/u/My Data", "-cfg"}},
    };
    for (const auto& c : cases) {
        const AutostartEntry e = ComposeAutostartEntry(c.options);
        EXPECT_EQ(e.ValueName, QStringLiteral("Halvenor client")) << c.profileName;
        EXPECT_EQ(e.ProfileValueName, QLatin1String(c.profileName));
        EXPECT_EQ(e.Arguments, c.arguments) << c.profileName;
    }
}

TEST(AutostartEntry, ExecArgumentsSurviveQuoting)
{
    const QStringList tricky{"/opt/My Apps/halvenor", "-appdata_/home/u/My \"Data\"", "-cfg_$HOME", "-cfg_a\\b",
                             "-cfg_100%", "-cfg_`x`", "plain"};
    const QByteArray file = BuildAutostartEntry(QStringLiteral("x"), tricky.first(), tricky.mid(1));
    EXPECT_EQ(ParseExec(ExecLine(file)), tricky);
    EXPECT_EQ(QuoteExecArgument(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(QuoteExecArgument(QStringLiteral("a b")), QStringLiteral("\"a b\""));
}

TEST_F(AutostartTest, EntryFollowsAutoLoad)
{
    form->foundationPart().StartupOptions = {QStringLiteral("-appdata_/home/u/My Data")};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    const QString name = QStringLiteral("Halvenor client");
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(AutostartEntryPath(name).startsWith(configHome.path() + QStringLiteral("/autostart/")));
    EXPECT_EQ(ParseExec(ExecLine(entry(name))),
              (QStringList{"/opt/My Apps/halvenor", "-tray", "-appdata_/home/u/My Data"}));

    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty());
}

// Three profiles started one after another (three test clients, say) leave one entry, which
// starts the last of them: the next log-in starts one client, not three. A profile that has it
// off leaves another profile's entry alone; the profile the entry starts takes it away.
TEST_F(AutostartTest, ProfilesShareOneEntryAsTheLastToSetItLeftIt)
{
    const QString name = QStringLiteral("Halvenor client");
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    for (const char* profile : {"-cfg_/tmp/hv-ann/", "-cfg_/tmp/hv-ben/", "-cfg_/tmp/hv-cid/"}) {
        form->foundationPart().StartupOptions = {QString::fromLatin1(profile), QStringLiteral("-repeat")};
        form->shellSettingsPart().UpdateAutostart();
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Halvenor-client.desktop")});
    EXPECT_EQ(ParseExec(ExecLine(entry(name))), (QStringList{"/opt/My Apps/halvenor", "-tray", "-cfg_/tmp/hv-cid/"}));

    // Switching it off acts at once, here as the profile the entry does not start.
    form->foundationPart().StartupOptions = {QStringLiteral("-cfg_/tmp/hv-ben/")};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    EXPECT_EQ(ParseExec(ExecLine(entry(name))), (QStringList{"/opt/My Apps/halvenor", "-tray", "-cfg_/tmp/hv-cid/"}))
        << "another profile's entry stays";
    form->foundationPart().StartupOptions = {QStringLiteral("-cfg_/tmp/hv-cid/")};
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty()) << "the profile it starts switched it off";
}

// An entry a profile wrote under a name of its own goes at its next start, whichever way.
TEST_F(AutostartTest, AProfilesOwnEntryOfOldGoes)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(WriteAutostartEntry(QStringLiteral("Halvenor client cfg_work"), QStringLiteral("/opt/My Apps/halvenor"),
                                        {QStringLiteral("-tray"), QStringLiteral("-cfg_work")}));
        form->foundationPart().StartupOptions = {QStringLiteral("-cfg_work")};
        form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, on);
        form->shellSettingsPart().UpdateAutostart();
        EXPECT_EQ(entries(), on ? QStringList{QStringLiteral("Halvenor-client.desktop")} : QStringList());
    }
}

TEST_F(AutostartTest, PortableModeAndRegistrySwitchLeaveTheEntryAlone)
{
    form->foundationPart().StartupOptions = {};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    ASSERT_EQ(entries().size(), 1);

    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, false);
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_EQ(entries().size(), 1) << "Registry off: an earlier entry stays";

    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Registry, true);
    form->foundationPart().PortableMode = true;
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_EQ(entries().size(), 1) << "portable: nothing is deleted";
    QFile::remove(AutostartEntryPath(QStringLiteral("Halvenor client")));
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, true);
    form->shellSettingsPart().UpdateAutostart();
    EXPECT_TRUE(entries().isEmpty()) << "portable: nothing is written";
}

TEST_F(AutostartTest, TrayMenuClickInvertsAndSaves)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("Config"));
    form->foundationPart().DataFolder = data.path() + QLatin1Char('/');
    form->foundationPart().StartupOptions = {};
    form->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::AutoLoad, false);
    form->shellSettingsPart().miTrayAutoLoadWithWindowsClick();
    EXPECT_TRUE(form->shellSettingsPart().MainSettings().AutoLoad);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Config/Main.ini")));
    form->shellSettingsPart().miTrayAutoLoadWithWindowsClick();
    EXPECT_TRUE(entries().isEmpty());
}
