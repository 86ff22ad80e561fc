#pragma once
#include <QString>
#include <QStringList>

// The start-with-desktop entry that matches the program's data-folder options. There is one entry
// for the program, whatever the profile: the session starts one client, with the profile that
// last set the entry (a second client of another profile would need -repeat, and every test or
// trial profile would add one more client to each log-in).
struct AutostartEntry {
    QString ValueName;         // "Halvenor client"
    QStringList Arguments;     // "-tray", then each data-folder option as it was given
    // The name an entry of this profile had when each profile kept one of its own:
    // "Halvenor client", then " " + option without "-" per data-folder option.
    QString ProfileValueName;
};

// True for the options that choose a data folder: "-cfg", "-cfg_..." and "-appdata_..."
// (compared case-sensitively).
bool IsDataFolderOption(const QString& option);
// Walks the start-up options once, in order.
AutostartEntry ComposeAutostartEntry(const QStringList& startupOptions);
