/*
 * Derives the autostart entry's value name, arguments and display name from the data-folder
 * options in one pass, so the same options in another order give a differently named entry.
 */
#include "client/shell/AutostartEntry.h"
#include "platform/ProgramLayout.h"

bool IsDataFolderOption(const QString& option)
{
    return option == QLatin1String("-cfg") || option.startsWith(QLatin1String("-cfg_"))
           || option.startsWith(QLatin1String("-appdata_"));
}

AutostartEntry ComposeAutostartEntry(const QStringList& startupOptions)
{
    AutostartEntry entry;
    entry.ValueName = QLatin1String(kAutostartBaseName);
    entry.Arguments << QStringLiteral("-tray");
    QStringList profile;
    for (const QString& option : startupOptions) {
        if (!IsDataFolderOption(option))
            continue;
        // For "-cfg_work" the value name becomes "Halvenor client cfg_work" and the display name
        // "Halvenor (cfg_work)"; without such an option both keep their base names.
        entry.ValueName += QLatin1Char(' ') + option.mid(1);
        profile << option.mid(1);
        // Each option stays one argument, blanks and all; the entry quotes it.
        entry.Arguments << option;
    }
    entry.Look.Name = QLatin1String(kProgramDisplayName);
    if (!profile.isEmpty())
        entry.Look.Name += QStringLiteral(" (") + profile.join(QLatin1Char(' ')) + QLatin1Char(')');
    entry.Look.Icon = DesktopEntryId();
    return entry;
}
