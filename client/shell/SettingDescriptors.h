#pragma once
#include <QList>
#include <QString>

#include "client/shell/MainSettings.h"
#include "client/shell/OptionsPages.h"

class TMemIniFile;
class TfChatClient;

// How a setting is kept in its file.
enum class SettingType {
    Switch,   // "1" or "0"; any integer other than 0 reads as on
    Number,   // a decimal integer
    Text,     // a string
    Own,      // read and written by the row's own two functions
};

// Which of the two directions the file takes part in.
enum class SettingIo {
    ReadWrite,
    ReadOnly,    // read at start and never saved (the save keeps what the file holds)
    WriteOnly,   // saved from the record; loading sets the record by code of its own
};

// A text of the language file: [section] line number.
struct sLangText {
    const char* section = nullptr;
    int text = 0;
};

// One setting of Config/Main.ini and everything that names it: the file keeps it under
// [section] key, the record in a field, the settings dialog in a control, the server's enforced
// settings lock it by an identifier, and the language file captions its control.
//
// The table of these rows is read by the settings load and save (in row order, which is the
// order of the saved file), by the dialog's bindings, by the enforced-settings handler and by
// the language bindings. Adding a setting is adding a row (and its field and control).
struct sSettingDescriptor {
    const char* section = nullptr;
    const char* key = nullptr;
    // The field of sMainSettingsRecord (SETTING_SWITCH, SETTING_NUMBER, SETTING_TEXT or
    // SETTING_OWN fill these four).
    SettingType type = SettingType::Number;
    int (*get)(const sMainSettingsRecord&) = nullptr;
    void (*set)(sMainSettingsRecord&, int) = nullptr;
    QString sMainSettingsRecord::*text = nullptr;
    // The default: a number (switches: 0 or 1), or one that follows the screen scale.
    int defaultValue = 0;
    int (*scaledDefault)(double screenScale) = nullptr;
    // Texts: the default (nullptr: empty), or one the running program decides.
    const char* textDefault = nullptr;
    QString (*environmentTextDefault)(const MainSettingsEnvironment&) = nullptr;
    // What loading lets through; a value the server imposes goes through the same correction.
    int (*correct)(int loaded) = nullptr;
    SettingIo io = SettingIo::ReadWrite;
    // SettingType::Own: the row's own reading and writing.
    void (*readOwn)(const TMemIniFile&, sMainSettingsRecord&) = nullptr;
    void (*writeOwn)(TMemIniFile&, const sMainSettingsRecord&) = nullptr;

    // The settings dialog: the page and control that edit it (no control: not on a page).
    OptionsPage page = OptionsPageCount;
    OptionKind kind = OptionKind::Check;
    const char* control = nullptr;
    const char* control2 = nullptr;   // the second radio of a pair, the other radios of three
    const char* control3 = nullptr;
    int param = 0;                    // the row of a sounds-list control
    bool dialogDefault = true;        // false: the page's Defaults leaves the control alone
    bool ownStep = false;             // stored by a step of its own in Apply
    bool defaultWhenDisabled = false; // Defaults sets it even while it is disabled
    // The caption of the control (and of the second radio) from the language file.
    sLangText caption{};
    sLangText caption2{};

    // The server's enforced settings: the identifier (0: cannot be locked), the other controls
    // and menu items the lock disables besides the dialog's, and what must follow at once when
    // an imposed value changes the setting.
    int lockId = 0;
    const char* alsoLocked = nullptr;
    bool lockedOutInPortableMode = false;   // the server cannot impose it on a portable copy
    void (*applyNow)(TfChatClient&) = nullptr;

    int DefaultFor(double screenScale) const { return scaledDefault ? scaledDefault(screenScale) : defaultValue; }
    bool OnPage() const { return control != nullptr; }
    bool HasValue() const { return get != nullptr; }
};

// Every setting of Config/Main.ini in the order of the saved file.
const QList<sSettingDescriptor>& SettingDescriptors();
// The row of a lock identifier; nullptr when no row has it.
const sSettingDescriptor* SettingByLockId(int lockId);
// The row of a dialog control; nullptr when no row has it.
const sSettingDescriptor* SettingByControl(const char* control, int param = 0);
// "section/key".
QString SettingPath(const sSettingDescriptor& d);
