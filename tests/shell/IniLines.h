#pragma once

#include <QStringList>

#include "client/shell/MainSettings.h"
#include "platform/IniFile.h"

// A settings file made from its lines, as a test writes it out.
inline TMemIniFile IniFromLines(const QStringList& lines)
{
    TMemIniFile ini;
    ini.SetStrings(lines);
    return ini;
}

// The running program as the settings tests load Config/Main.ini for it: a fixed version, day and
// random step back.
inline MainSettingsEnvironment SettingsTestEnvironment(double scale = 1.0)
{
    MainSettingsEnvironment env;
    env.ScreenScale = scale;
    env.VersionText = QStringLiteral("5.92a");
    env.DefaultLanguage = QStringLiteral("English");
    env.DefaultSkinName = QStringLiteral("Modern");
    env.Today = 46000;
    env.RandomDaysBack = [] { return 2; };
    return env;
}
