#pragma once

// How one control of the settings dialog holds its value.
enum class OptionKind {
    Check,      // check box: checked = 1
    Spin,       // spin box
    Radio2,     // radio pair: the first radio checked = 1, the second = 0
    Radio3,     // three radios: 0, 1, 2; any other value checks the third
    Combo,      // combo box item index
    Track,      // track bar position
    Toggle,     // toggle button: down = 1
    SoundRow,   // the check of one row of the sounds list
};

// The pages of the dialog in the order of its page control.
enum OptionsPage {
    pgGeneral,
    pgNetwork,
    pgHistory,
    pgFileTransfer,
    pgSounds,
    pgControls,
    pgChannelsView,
    pgMainWindowView,
    pgPlugins,
    pgUsersView,
    pgTaskbar,
    pgScreenStream,
    pgVideoCallsMain,
    OptionsPageCount
};
