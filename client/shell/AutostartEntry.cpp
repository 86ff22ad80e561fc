#include "client/shell/AutostartEntry.h"

bool IsDataFolderOption(const QString& option)
{
    return option == QLatin1String("-cfg") || option.startsWith(QLatin1String("-cfg_"))
           || option.startsWith(QLatin1String("-appdata_"));
}

AutostartEntry ComposeAutostartEntry(const QStringList& startupOptions)
{
    AutostartEntry entry;
    entry.ValueName = QStringLiteral("Halvenor client");
    entry.ProfileValueName = entry.ValueName;
    entry.Arguments << QStringLiteral("-tray");
    for (const QString& option : startupOptions) {
        if (!IsDataFolderOption(option))
            continue;
        entry.ProfileValueName += QLatin1Char(' ') + option.mid(1);
        // Each option stays one argument, blanks and all; the entry quotes it.
        entry.Arguments << option;
    }
    return entry;
}
