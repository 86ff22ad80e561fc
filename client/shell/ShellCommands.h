#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// The decisions behind the main window's commands, free of any window so that they can be read
// as tables: which administration entry points a rights word opens, what a key press does, which
// help file and received-files folder apply.

// What the administrator rights word shows or enables.
struct sAdminRightsView {
    bool adminPanel = false;       // menu item nAdminPanel
    bool restrictions = false;     // tsRestrictions
    bool renameChannel = false;    // btRenameChannel enabled
    bool channelOptions = false;   // menu item N32_2 and tsChannelsOptions
    bool adminsList = false;       // tsAdminsList
    bool accounts = false;         // tsAccounts
    bool serverLogs = false;       // tsServerLogs
    bool activation = false;       // tsActivation
    bool forum = false;            // tsForum and cbImportantPost enabled
    bool force = false;            // tsForce (with tsForceGroups and tsForceChannels)
    bool operator==(const sAdminRightsView&) const = default;
};
sAdminRightsView AdminRightsView(quint16 rights, int serverVersion);

// One command a key press of the main window leads to.
struct sShortCutAction {
    enum Kind { Speak, SwitchTab, CloseChatWindow, PanelButton, Find, SelectState, ClearChatWindow, CloseMainWindow, Help };
    Kind kind;
    int value = 0;  // tab index, button number or state index
    bool operator==(const sShortCutAction&) const = default;
};

// What the main window knows when a key arrives.
struct sShortCutContext {
    int tabCount = 0;
    int currentTab = -1;  // -1: no current window
    QString currentWindow;
    bool currentForced = false;  // a channel the server does not let the user leave
    bool button0Enabled = false;
    bool button1Enabled = false;
    bool button5Enabled = false;
    bool mainForeground = false;
    int speakKey = 0;  // virtual-key code, 0 = none
    bool speakReady = false;
};

// The key's virtual-key code (letters and digits as their upper-case character, F1.. from 0x70),
// 0 for a key without one.
int VirtualKeyOf(int qtKey);

// The main window's shortcut handling: the commands to run, in order, and whether the key is
// consumed. qtKey is a Qt::Key value (Backtab counts as Tab).
bool ResolveMainShortCut(int qtKey, Qt::KeyboardModifiers modifiers, const sShortCutContext& context,
                         QList<sShortCutAction>& actions);

// The help file's name beside the program for the language setting (the help ships as HTML).
QString HelpFileName(const QString& language);

// Creates a missing folder level by level (at most 100 intermediate levels), then the whole
// path. Either separator counts.
void CreateFolderLevels(const QString& path);
