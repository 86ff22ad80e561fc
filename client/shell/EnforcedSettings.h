#pragma once
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

// What the server's enforced settings (command 92) did: the controls it locked and the
// values it imposed. The locks last until the next command 92 or the end of the run.
//
// The imposed values go into the program's settings (Main.ini and Network.ini); only the options
// of the two user lists, whose settings files belong to the user lists, are kept here by their
// key ("UsersList1/..." and "UsersList2/...") until those lists take them.
struct EnforcedSettingsState {
    // Names of the locked controls of the options dialog, the menus, the video format dialog and
    // the file-transfer window.
    QSet<QString> LockedControls;
    // Imposed user-list options, as the value the server sent (not 0 = on).
    QHash<QString, int> Values;
    // Position of the video quality track bar for the imposed quality.
    int QualityTrackPosition = 0;
    bool ResolutionFixed = false;
    bool FrameRateFixed = false;
    bool QualityFixed = false;
    uint16_t ClientOptionFlags = 0;
    // How often each settings file was written because of command 92.
    int MainSettingsSaves = 0;
    int NetworkSettingsSaves = 0;
    int UserListSettingsSaves = 0;

    bool IsLocked(const QString& control) const { return LockedControls.contains(control); }
};

// Rounds a non-negative value to the nearest integer, halves upward.
int RoundHalfUp(double value);
