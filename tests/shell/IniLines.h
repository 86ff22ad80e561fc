#pragma once

#include <QStringList>

#include "platform/IniFile.h"

// A settings file made from its lines, as a test writes it out.
inline TMemIniFile IniFromLines(const QStringList& lines)
{
    TMemIniFile ini;
    ini.SetStrings(lines);
    return ini;
}
