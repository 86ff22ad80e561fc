#pragma once
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>

// What the server's enforced settings (command 92) did: the controls it locked and the
// values it imposed. The locks last until the next command 92 or the end of the run.
//
// Until the program's settings store carries these settings, the imposed values are kept here
// under their settings-file names ("Section/Key", Network.ini keys as "Network/Main/Key"); the
// settings dialog and the settings writer read them from here.
struct EnforcedSettingsState {
    // Names of the locked controls of the options dialog, the menus, the video format dialog and
    // the file-transfer window.
    QSet<QString> LockedControls;
    // Imposed values of switches and numbers; a switch is stored as the value the server sent
    // (any value other than 0 means on).
    QHash<QString, int> Values;
    QString ReceivedFilesDirectory;
    int VideoWidth = 0;
    int VideoHeight = 0;
    int VideoFpsIndex = 0;
    int VideoQuality = 0;
    int QualityTrackPosition = 0;
    int AudioDelayMs = 0;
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
