#pragma once

// How the parts of the main form reach each other. The main form owns one object of each part
// and fills one hvPartSet with them; every part is made with links to that set, so a method of
// one part calls another part through an accessor (chatPart().AddSystemLine(...)) and needs only
// that part's header, never the main form's.
//
// hvPartLinks offers the narrow interfaces only. The concrete parts are offered in tiers, one per
// floor that holds parts, each on its own floor and deriving from the tier below (hvLinksTier):
// hvLanguageFloorLinks adds languagePart(), hvProtocolFloorLinks connectionPart() and
// sessionPart(), ... up to the roof's hvRoofLinks. A part derives from its own floor's tier, so it
// reaches the parts of its floor and the floors below by name and has no accessor for a part
// above it. The main form's own links object is of the roof's tier, so every tier is a view of
// that one object: Tier::Of(links) gives it for any links of the form, and code outside the
// parts that nothing hands links to finds the program's main form through Tier::OfMainForm().

#include <QMainWindow>

#include "client/parts/MainForm.h"
class hvMessageWindow;
class FoundationPart;
class ConnectionPart;
class SessionPart;
class LoginPart;
class AccountsPart;
class LanguagePart;
class ShellWindowPart;
class ShellSettingsPart;
class ShellSkinPart;
class ShellTrayPart;
class ShellSoundPart;
class ShellMenuPart;
class ChatPart;
class ContactsPart;
class MessagesPart;
class TransferPart;
class MediaPart;
class AdminPart;
class ExtensionsPart;
class hvChatLines;
class hvMediaLines;
class hvLanguageHost;
class hvAdminTabs;
class hvTransferWindow;
class hvChatRendering;
class hvPluginEvents;
class hvServerCommands;
class hvPanelButtons;
class hvTrayIcon;
class hvMainSettings;
class hvOwnAccount;
class hvUserLists;
class hvAccountPanels;
class hvMessageWindows;
class hvCompanionPrograms;
class hvFormFacts;
class hvMainWindowShell;
class hvMainMenus;
class hvServerLink;

class hvPartLinks;

struct hvPartSet {
    // The main form's own links, an object of the roof's tier: the one identity of the form
    // however a part reaches it, and what every tier views as itself.
    hvPartLinks* form = nullptr;
    QMainWindow* window = nullptr;
    hvMessageWindow* messageWindow = nullptr;
    FoundationPart* foundation = nullptr;
    // The foundation as the features read its facts.
    hvFormFacts* facts = nullptr;
    ConnectionPart* connection = nullptr;
    // The connection as the windows and features talk to the server.
    hvServerLink* serverLink = nullptr;
    SessionPart* session = nullptr;
    LoginPart* login = nullptr;
    AccountsPart* accounts = nullptr;
    LanguagePart* language = nullptr;
    ShellWindowPart* shellWindow = nullptr;
    ShellSettingsPart* shellSettings = nullptr;
    ShellSkinPart* shellSkin = nullptr;
    ShellTrayPart* shellTray = nullptr;
    ShellSoundPart* shellSound = nullptr;
    ShellMenuPart* shellMenu = nullptr;
    ChatPart* chat = nullptr;
    ContactsPart* contacts = nullptr;
    MessagesPart* messages = nullptr;
    TransferPart* transfer = nullptr;
    MediaPart* media = nullptr;
    AdminPart* admin = nullptr;
    ExtensionsPart* extensions = nullptr;
    // The chat part as the other parts and the windows ask of it.
    hvChatLines* chatLines = nullptr;
    // The media part as the other parts and the windows ask of it.
    hvMediaLines* mediaLines = nullptr;
    // The form as the language part hands loaded texts to it.
    hvLanguageHost* languageHost = nullptr;
    // The administration panel and the file transfer as the menus and notifiers ask of them.
    hvAdminTabs* adminTabs = nullptr;
    hvTransferWindow* transferWindow = nullptr;
    // The chat part's message renderer as the other windows and the handlers ask of it.
    hvChatRendering* chatRendering = nullptr;
    // The plug-ins as the handlers of server commands tell them of events.
    hvPluginEvents* pluginEvents = nullptr;
    // The command table as the session's dispatcher asks it for handlers.
    hvServerCommands* serverCommands = nullptr;
    // The skin's panel buttons, the tray icon and the main settings as the connection, the
    // session and the features ask of them.
    hvPanelButtons* panelButtons = nullptr;
    hvTrayIcon* trayIcon = nullptr;
    hvMainSettings* mainSettings = nullptr;
    // The saved accounts and the login window as the connection, the session and the sounds ask of them.
    hvOwnAccount* ownAccount = nullptr;
    // The user lists as the session, the shell and the enforced settings ask of them.
    hvUserLists* userLists = nullptr;
    // The account menus and panels, personal messages and the board, and the companion programs
    // as the other parts, the dialogs and the support objects ask of them.
    hvAccountPanels* accountPanels = nullptr;
    hvMessageWindows* messageWindows = nullptr;
    hvCompanionPrograms* companionPrograms = nullptr;
    // The main window (its tray, program channel, update timer and settings dialog) and its menus
    // as the connection, the session and the features ask of them.
    hvMainWindowShell* mainWindowShell = nullptr;
    hvMainMenus* mainMenus = nullptr;
};

class hvPartLinks {
public:
    hvFormFacts& formFacts() const { return *set_->facts; }
    hvMainWindowShell& mainWindowShell() const { return *set_->mainWindowShell; }
    hvMainMenus& mainMenus() const { return *set_->mainMenus; }
    hvServerLink& serverLink() const { return *set_->serverLink; }
    hvChatLines& chatLines() const { return *set_->chatLines; }
    hvLanguageHost& languageHost() const { return *set_->languageHost; }
    hvAdminTabs& adminTabs() const { return *set_->adminTabs; }
    hvTransferWindow& transferWindow() const { return *set_->transferWindow; }
    hvChatRendering& chatRendering() const { return *set_->chatRendering; }
    hvPluginEvents& pluginEvents() const { return *set_->pluginEvents; }
    hvServerCommands& serverCommands() const { return *set_->serverCommands; }
    hvPanelButtons& panelButtons() const { return *set_->panelButtons; }
    hvTrayIcon& trayIcon() const { return *set_->trayIcon; }
    hvMainSettings& mainSettings() const { return *set_->mainSettings; }
    hvOwnAccount& ownAccount() const { return *set_->ownAccount; }
    hvUserLists& userLists() const { return *set_->userLists; }
    hvAccountPanels& accountPanels() const { return *set_->accountPanels; }
    hvMessageWindows& messageWindows() const { return *set_->messageWindows; }
    hvCompanionPrograms& companionPrograms() const { return *set_->companionPrograms; }
    hvMediaLines& mediaLines() const { return *set_->mediaLines; }
    // The main form as a window: the parent of the parts' dialogs and timers.
    QMainWindow& formWindow() const { return *set_->window; }
    hvMessageWindow& messageWindow() const { return *set_->messageWindow; }
    // The main form's links, for a helper that reaches the parts on a part's behalf; every part
    // of one form gives the same object, so it also tells two forms apart.
    hvPartLinks& links() const { return *set_->form; }

    // The set of the main form being made; a part made meanwhile links to it.
    static const hvPartSet* Making;

protected:
    hvPartLinks() : set_(Making) {}
    explicit hvPartLinks(const hvPartSet* set) : set_(set) {}
    // The form's set, for the tiers above to read their floors' parts from.
    const hvPartSet& partSet() const { return *set_; }

private:
    const hvPartSet* set_;
};

// A floor's tier of links: Below's accessors and the ones the floor adds. Self is the tier's own
// class; its links() and Of() are the form's links object seen as that tier, which it is since the
// main form's links are of the roof's tier, built on every tier below.
template <class Self, class Below>
class hvLinksTier : public Below {
public:
    Self& links() const { return Of(*this); }
    static Self& Of(const hvPartLinks& any) { return static_cast<Self&>(any.hvPartLinks::links()); }
    // The program's main form seen as this tier (only while it exists).
    static Self& MainForm() { return Of(MainFormLinks()); }
    // The same, or nullptr while there is none.
    static Self* OfMainForm() {
        hvPartLinks* form = MainFormPartLinks();
        return form ? &Of(*form) : nullptr;
    }

protected:
    using Below::Below;
};
