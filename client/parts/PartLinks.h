#pragma once

// How a main form links its parts: one hvPartSet per form, filled as the form makes each part and
// read by the accessors of client/parts/Links.h. Only the code that makes a form and the
// accessors' own bodies include this header; a part reaches the others through hvLinks, so a
// change to the wiring here rebuilds those few files and no part.

#include "client/parts/Links.h"

struct hvPartSet {
    // The main form's own links: the one identity of the form however a part reaches it.
    hvLinks* form = nullptr;
    QMainWindow* window = nullptr;
    hvMessageWindow* messageWindow = nullptr;
    FoundationPart* foundation = nullptr;
    // The foundation as the features read its facts.
    hvFormFacts* facts = nullptr;
    ConnectionPart* connection = nullptr;
    // The connection as the windows and features talk to the server.
    hvServerLink* serverLink = nullptr;
    SessionPart* session = nullptr;
    // The connection beyond sending, and the session, as the login, the settings, the windows and
    // the features ask of them.
    hvConnection* connectionIface = nullptr;
    hvSession* sessionIface = nullptr;
    LoginPart* login = nullptr;
    AccountsPart* accounts = nullptr;
    LanguagePart* language = nullptr;
    ShellWindowPart* shellWindow = nullptr;
    ShellSettingsPart* shellSettings = nullptr;
    ShellSkinPart* shellSkin = nullptr;
    // The skinned main window as the windows and features ask of it.
    hvSkin* skinIface = nullptr;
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
    // The chat part as the input editors and the composer ask of the current window's input, and
    // as the main window and the session ask of the windows' look.
    hvChatInput* chatInput = nullptr;
    hvChatSurface* chatSurface = nullptr;
    // The media part as the other parts and the windows ask of it.
    hvMediaLines* mediaLines = nullptr;
    // The form as the language part hands loaded texts to it.
    hvLanguageHost* languageHost = nullptr;
    // The loaded language file as every window and feature reads its texts.
    hvLanguageTexts* languageTexts = nullptr;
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
    // The event and user sounds as the features play them.
    hvSounds* sounds = nullptr;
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
