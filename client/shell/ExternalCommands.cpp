/*
 * Moves the external commands between an array and the Main section of an ini file. The array must
 * hold kExternalCommandCount entries; index i belongs to the keys numbered i + 1, so commands[0]
 * is Name1 and Command1.
 */
#include "client/shell/ExternalCommands.h"

#include "platform/IniFile.h"

void ReadExternalCommands(const TMemIniFile& ini, sExternalCommand* commands)
{
    const QString main = QStringLiteral("Main");
    for (int i = 0; i < kExternalCommandCount; ++i) {
        // A missing key overwrites the entry with an empty string.
        commands[i].Name = ini.ReadString(main, QStringLiteral("Name%1").arg(i + 1), QString());
        commands[i].Command = ini.ReadString(main, QStringLiteral("Command%1").arg(i + 1), QString());
    }
}

void WriteExternalCommands(TMemIniFile& ini, const sExternalCommand* commands)
{
    const QString main = QStringLiteral("Main");
    for (int i = 0; i < kExternalCommandCount; ++i)
        ini.WriteString(main, QStringLiteral("Name%1").arg(i + 1), commands[i].Name);
    for (int i = 0; i < kExternalCommandCount; ++i)
        ini.WriteString(main, QStringLiteral("Command%1").arg(i + 1), commands[i].Command);
}
