#pragma once
#include <QString>
#include <QStringList>

// The start-with-desktop entry that matches the program's data-folder options.
struct AutostartEntry {
    QString ValueName;       // "Halvenor client", then " " + option without "-" per data-folder option
    QStringList Arguments;   // "-tray", then each data-folder option as it was given
};

// True for the options that choose a data folder: "-cfg", "-cfg_..." and "-appdata_..."
// (compared case-sensitively).
bool IsDataFolderOption(const QString& option);
// Walks the start-up options once, in order.
AutostartEntry ComposeAutostartEntry(const QStringList& startupOptions);
