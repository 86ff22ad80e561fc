#pragma once

// How the parts of the main form reach each other. The main form owns one object of each part
// and links them all in one set (client/parts/PartLinks.h); every part derives from hvLinks made
// with that set, so a method of one part calls another part through an accessor
// (chatPart().AddSystemLine(...)) and needs only that part's header, never the main form's.
//
// The accessors are out of line and name incomplete classes: this header does not change when the
// wiring does. Which parts a file may use is the floors' rule (scripts/check-floors.py): a file
// includes only the headers of its own floor and those below, so it can call no part above it.
//
// Code outside the parts that nothing hands links to finds the program's main form through
// hvLinks::OfMainForm(); a window made by a part takes its maker's links instead, and a window
// made for the main form is handed its links by its global's maker (FORM_GLOBAL_OF_MAIN_FORM).
//
// Every accessor added changes this header and recompiles every file that includes it. A file
// that is handed links and calls a few interfaces includes their headers instead: each declares
// its free accessor (ServerLinkOf(links), ChatLinesOf(links) ...; the form's window through
// FormWindowOf(links) in client/parts/MainForm.h), defined in Links.cpp beside the members.

#include <QMainWindow>

#include "client/parts/MainForm.h"

class hvFormFacts;
class hvMainWindowShell;
class hvMainMenus;
class hvServerLink;
class hvChatLines;
class hvChatInput;
class hvChatSurface;
class hvLanguageHost;
class hvLanguageTexts;
class hvAdminTabs;
class hvTransferWindow;
class hvChatRendering;
class hvPluginEvents;
class hvServerCommands;
class hvPanelButtons;
class hvTrayIcon;
class hvMainSettings;
class hvSounds;
class hvSession;
class hvConnection;
class hvSkin;
class hvOwnAccount;
class hvUserLists;
class hvAccountPanels;
class hvMessageWindows;
class hvCompanionPrograms;
class hvMediaLines;
class hvMessageWindow;
class FoundationPart;
class ConnectionPart;
class SessionPart;
class LanguagePart;
class ShellSettingsPart;
class ShellSkinPart;
class ShellTrayPart;
class ShellSoundPart;
class LoginPart;
class AccountsPart;
class TransferPart;
class ContactsPart;
class ChatPart;
class ExtensionsPart;
class MessagesPart;
class MediaPart;
class AdminPart;
class ShellWindowPart;
class ShellMenuPart;
struct hvPartSet;

class hvLinks {
public:
    // The interfaces the parts implement for each other.
    hvFormFacts& formFacts() const;
    hvMainWindowShell& mainWindowShell() const;
    hvMainMenus& mainMenus() const;
    hvServerLink& serverLink() const;
    hvChatLines& chatLines() const;
    hvChatInput& chatInput() const;
    hvChatSurface& chatSurface() const;
    hvLanguageHost& languageHost() const;
    hvLanguageTexts& languageTexts() const;
    hvAdminTabs& adminTabs() const;
    hvTransferWindow& transferWindow() const;
    hvChatRendering& chatRendering() const;
    hvPluginEvents& pluginEvents() const;
    hvServerCommands& serverCommands() const;
    hvPanelButtons& panelButtons() const;
    hvTrayIcon& trayIcon() const;
    hvMainSettings& mainSettings() const;
    hvSounds& sounds() const;
    hvSession& session() const;
    hvConnection& connection() const;
    hvSkin& skin() const;
    hvOwnAccount& ownAccount() const;
    hvUserLists& userLists() const;
    hvAccountPanels& accountPanels() const;
    hvMessageWindows& messageWindows() const;
    hvCompanionPrograms& companionPrograms() const;
    hvMediaLines& mediaLines() const;
    QMainWindow& formWindow() const;
    hvMessageWindow& messageWindow() const;

    // The concrete parts.
    FoundationPart& foundationPart() const;
    ConnectionPart& connectionPart() const;
    SessionPart& sessionPart() const;
    LanguagePart& languagePart() const;
    ShellSettingsPart& shellSettingsPart() const;
    ShellSkinPart& shellSkinPart() const;
    ShellTrayPart& shellTrayPart() const;
    ShellSoundPart& shellSoundPart() const;
    LoginPart& loginPart() const;
    AccountsPart& accountsPart() const;
    TransferPart& transferPart() const;
    ContactsPart& contactsPart() const;
    ChatPart& chatPart() const;
    ExtensionsPart& extensionsPart() const;
    MessagesPart& messagesPart() const;
    MediaPart& mediaPart() const;
    AdminPart& adminPart() const;
    ShellWindowPart& shellWindowPart() const;
    ShellMenuPart& shellMenuPart() const;

    // The main form's links, for a helper that reaches the parts on a part's behalf; every part
    // of one form gives the same object, so it also tells two forms apart.
    hvLinks& links() const;
    static hvLinks& Of(const hvLinks& any) { return any.links(); }
    // The program's main form's links, or nullptr while there is none: the one way code that
    // nothing hands links to finds them (the main form names itself in client/parts/MainForm.h).
    static hvLinks* OfMainForm();

    // The set of the main form being made; a part made meanwhile links to it.
    static const hvPartSet* Making;

protected:
    hvLinks() : set_(Making) {}
    explicit hvLinks(const hvPartSet* set) : set_(set) {}
    ~hvLinks() = default;

private:
    const hvPartSet* set_;
};
