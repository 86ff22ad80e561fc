#pragma once

#include <QString>

// One plug-in slot as the settings dialog shows it: its file name (the key of the start list),
// display name, whether it runs, and which of its own windows it exports.
struct sPluginSlotInfo {
    QString FileName;
    QString DisplayName;
    bool Started = false;
    bool HasOptions = false;
    bool HasAbout = false;
};
