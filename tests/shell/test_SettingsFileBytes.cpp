// Config/Main.ini byte for byte: a first run and a rewrite of a well-used file give exactly the
// bytes of the files kept in tests/shell/data, which were written by the settings code as it was
// before it read its keys from one table. Any change of key, order, default or correction shows
// up here as a changed byte.
#include <gtest/gtest.h>

#include <QFile>

#include "client/shell/MainSettings.h"
#include "platform/IniFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

QByteArray DataFile(const char* name)
{
    QFile file(testenv::sourceDir() + QStringLiteral("tests/shell/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

struct BytesCase {
    const char* name;
    const char* input;      // nullptr: no file yet (a first run)
    bool portable;
    const char* version;
    double scale;
    const char* expected;
};

// The load reads the file and may write to it (first start, update day, beta versions); the save
// then writes every key into the same memory copy, as the program does.
QByteArray LoadAndSave(const BytesCase& c)
{
    TMemIniFile ini;
    if (c.input)
        ini.SetStrings(TMemIniFile::DecodeFileText(DataFile(c.input)).split(QStringLiteral("\n")));
    MainSettingsEnvironment env;
    env.PortableMode = c.portable;
    env.ScreenScale = c.scale;
    env.VersionText = QLatin1String(c.version);
    env.DefaultLanguage = QStringLiteral("German");
    env.DefaultSkinName = QStringLiteral("Touch");
    env.Today = 46000;
    env.RandomDaysBack = [] { return 3; };
    sMainSettingsRecord s;
    ReadMainSettings(ini, s, env);
    WriteMainSettings(ini, s);
    // A second save sees the skin scale the first one reset.
    WriteMainSettings(ini, s);
    return ini.ToFileBytes();
}

}  // namespace

TEST(SettingsFileBytes, LoadAndSaveGiveTheBytesOfTheKeptFiles)
{
    const BytesCase cases[] = {
        {"first run", nullptr, false, "5.92a", 1.0, "MainSettingsFirstRun.ini"},
        {"first portable beta run on a large screen", nullptr, true, "6.0 Beta 2", 2.0, "MainSettingsFirstRunScaled.ini"},
        {"rewrite of a used file", "MainSettingsSample.ini", false, "5.92a", 1.0, "MainSettingsSampleSaved.ini"},
        {"rewrite of a used file, portable beta", "MainSettingsSample.ini", true, "6.0 beta", 1.75,
         "MainSettingsSampleSavedScaled.ini"},
    };
    for (const BytesCase& c : cases) {
        const QByteArray expected = DataFile(c.expected);
        ASSERT_FALSE(expected.isEmpty()) << c.expected;
        const QByteArray saved = LoadAndSave(c);
        EXPECT_EQ(saved, expected) << c.name << "\n"
                                   << TMemIniFile::DecodeFileText(saved).toStdString();
    }
}
