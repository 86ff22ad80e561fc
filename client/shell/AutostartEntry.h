#pragma once
#include "platform/Autostart.h"

#include <QString>
#include <QStringList>

// The start-with-desktop entry that matches the program's data-folder options. Each data folder
// has an entry of its own, named after its options: a client started for another profile keeps
// its own entry, and switching it off for one profile (the settings dialog's "General" page, the
// tray menu, or AutoLoad=0 in that profile's Config/Main.ini) leaves the others alone.
struct AutostartEntry {
    QString ValueName;         // "Halvenor client", then " " + option without "-" per data-folder option
    QStringList Arguments;     // "-tray", then each data-folder option as it was given
    // The program's name and icon as its menu entry shows them (packaging/ makes that entry); the
    // entry of a profile other than the default one names its options in brackets after the name.
    AutostartLook Look;
};

// The name the program's menu entry and its autostart entries show.
inline constexpr const char* kProgramDisplayName = "Halvenor";

// The default profile's entry. Earlier versions kept this one entry for every profile: it started
// whichever profile had set it last.
inline constexpr const char* kAutostartBaseName = "Halvenor client";

// True for the options that choose a data folder: "-cfg", "-cfg_..." and "-appdata_..."
// (compared case-sensitively).
bool IsDataFolderOption(const QString& option);
// Walks the start-up options once, in order.
AutostartEntry ComposeAutostartEntry(const QStringList& startupOptions);
