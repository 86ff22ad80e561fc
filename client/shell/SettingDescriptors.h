#pragma once
#include <QList>
#include <QString>

#include "client/shell/MainSettings.h"
#include "client/shell/OptionsPages.h"
class hvLinks;
#include "client/parts/UserListOptions.h"

class TMemIniFile;
class TfChatClient;

// How a setting is kept in its file.
enum class SettingType {
    Switch,   // "1" or "0"; any integer other than 0 reads as on
    Number,   // a decimal integer
    Text,     // a string
    Own,      // read and written by the row's own two functions
    Font,     // a section of its own: Name, Size, Bold, Italic, UnderLine, StrikeOut
};

// The file that keeps a setting. The table loads and saves Config/Main.ini; the network
// settings and each user list's options are loaded and saved by their owners, and their rows
// name them for the dialog and the server's locks.
enum class SettingFile {
    Main,
    Network,
    UserList,
};

// How a value the server imposes is taken.
enum class EnforcedRule {
    Plain,         // as the row's type: a switch compared as 0 or 1, a number through the load's correction
    Pictures,      // a switch the client's option-flags word mirrors, sent to the server when it changes
    Port,          // 1..65535, else not taken
    InRange,       // enforcedMin..enforcedMax, else not taken
    AudioDelay,    // enforcedMin..enforcedMax steps of 50 ms, counted from 50 ms
    Folder,        // the text: a folder, taken only where the server may point the program's files
    Resolution,    // the text: "width" "x" "height"; sets this row's field and VideoHeight
    FrameRate,     // frames per second, kept as the index of the frame-rate choices
    Quality,       // the server's scale turned into the record's
    UserListSwitch,// one of a user list's own options
};

// Rows that code outside the table's load and save reads or writes by itself.
enum class SettingName {
    None,
    FirstStart,
    CheckForUpdatesHost,
    CheckForUpdatesLast,
    CheckForUpdatesBetaVersions,
    BoardFont,
    ClientTcpPort,
    ClientUdpPort,
};

// Which of the two directions the file takes part in.
enum class SettingIo {
    ReadWrite,
    ReadOnly,    // read at start and never saved (the save keeps what the file holds)
    WriteOnly,   // saved from the record; loading sets the record by code of its own
    AtUse,       // neither: read from the file where it is used, each time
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
    SettingFile file = SettingFile::Main;
    SettingName name = SettingName::None;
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
    // SettingType::Font: the field and its default.
    sFontSettings sMainSettingsRecord::*font = nullptr;
    const char* fontName = nullptr;
    int fontSize = 0;
    bool fontBold = false;
    // A setting that is not one field of the record (kept elsewhere, mirrored or inverted):
    // how the dialog and the server's locks read and store it through the main form. Used in
    // place of get and set where present.
    int (*clientGet)(const hvLinks&) = nullptr;
    void (*clientSet)(hvLinks&, int) = nullptr;
    // The control and the server's value mean the opposite of the field (on: the thing is off).
    bool inverted = false;
    // SettingFile::UserList: the list (0 the main window's, 1 the detached one) and its option.
    int userList = 0;
    UserListOption userListOption = UserListOption::FastSearch;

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
    void (*applyNow)(hvLinks&) = nullptr;
    EnforcedRule enforced = EnforcedRule::Plain;
    int enforcedMin = 0;
    int enforcedMax = 0;
    // The user lists lock their items for it whether or not the imposed value changed it.
    bool userListsFollow = false;

    int DefaultFor(double screenScale) const { return scaledDefault ? scaledDefault(screenScale) : defaultValue; }
    // The value as the dialog shows it and the server imposes it.
    int ClientValue(const hvLinks& c) const;
    void SetClientValue(hvLinks& c, int value) const;
    int ClientDefault(double screenScale) const { return inverted ? int(DefaultFor(screenScale) == 0) : DefaultFor(screenScale); }
    sFontSettings FontDefault() const;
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
// The row that code outside the load and save names.
const sSettingDescriptor& SettingRow(SettingName name);
// One key of a row written or read by itself (the load's corrections, the update check).
void WriteSettingSwitch(TMemIniFile& ini, const sSettingDescriptor& d, bool on);
void WriteSettingNumber(TMemIniFile& ini, const sSettingDescriptor& d, int value);
int ReadSettingNumber(const TMemIniFile& ini, const sSettingDescriptor& d);
QString ReadSettingText(const TMemIniFile& ini, const sSettingDescriptor& d);
