#pragma once

// The main settings of the running client as windows read and keep them. A window that only
// reads a setting, stores one or asks for its place to be saved includes this header and not
// the settings part, so that a change to how the parts link up does not rebuild it. All of
// these reach the program's main form: call them only while it exists.

#include "client/shell/MainSettingsStore.h"

struct EnforcedSettingsState;
struct sNetworkSettingsRecord;
struct sExternalCommand;

// The settings as they are now, and their store, through which every change goes.
const sMainSettingsRecord& CurrentMainSettings();
hvMainSettingsStore& CurrentMainSettingsStore();
// The network settings (NetworkSettings.h).
sNetworkSettingsRecord& CurrentNetworkSettings();
// Writes the main settings to their file now.
void SaveCurrentMainSettings();
// Saves the windows' places a moment later (one write for a burst of moves).
void ScheduleWindowPositionsSave();
// What the server locked and imposed (EnforcedSettings.h).
EnforcedSettingsState& CurrentEnforcedSettings();
// The user list's external commands (kExternalCommandCount of them, ExternalCommands.h), and
// their write to their file.
sExternalCommand* CurrentExternalCommands();
void SaveCurrentExternalCommands();
