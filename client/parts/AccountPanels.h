#pragma once

// What the account dialogs, the login and the pickers ask of the contacts: the main window's
// account menus and its Name panel, a private chat following its partner, and the user names a
// picker's box offers. The contacts part implements it; code that needs nothing more includes this
// header and not the part's.

class QObject;
class QPoint;
class QString;

class hvAccountPanels {
public:
    // The account menus, rebuilt whenever the saved accounts or the current one change.
    virtual void RebuildAccountsMenu() = 0;
    // Whether the menus' items that need the server may start; off while one is under way.
    virtual void SetAccountServerOpsEnabled(bool enabled) = 0;
    // The Name panel alone: off while a gender change waits for the server's answer.
    virtual void SetNamePanelEnabled(bool enabled) = 0;
    // The Name and State panels of the main window.
    virtual void SetNameStatePanelsEnabled(bool enabled) = 0;
    // The session began (online) or ended: online the Topic, Name and State panels work; offline
    // the Topic and State panels do not (a state chosen then would go nowhere), and the Name
    // panel only while a saved account is current (its menu logs in).
    virtual void SetSessionPanelsEnabled(bool online) = 0;
    // A private chat with that user follows whether he is online (present 1) or not (0): its tab,
    // and the lists' marks while it is the current window (the login's account switch).
    virtual void RefreshPrivateChatUser(const QString& name, int present) = 0;
    // A user's online record moves to a new name (his account switch, or the own one). Before the
    // record changes, what is bound to the old name lets go of it or follows it: both user lists,
    // a conference's speaker and tile, a call's peer. After, the lists take the record back and
    // the private chats of both names follow.
    virtual void UserNameLeaving(const QString& oldName, const QString& newName) = 0;
    virtual void UserNameArrived(int index, const QString& oldName, const QString& newName) = 0;
    // A user-name box that drops down empty is filled with the server's registered names, or the
    // online users' when the server sent none.
    virtual void FillUserNamesOnDropDown(QObject* sender) = 0;
    // A channel's new topic (cut to 255 characters), sent unless the joined channel has it already.
    virtual void SendChannelTopic(const QString& topic, const QString& channel) = 0;
    // Makes a state current: the flags at once, the text through the server; or a saved state
    // by its index (Alt+digit).
    virtual void SetState(const QString& text, bool sounds, bool trayPopupMessages, bool mesImportance) = 0;
    virtual void SelectState(int index) = 0;
    // The Name panel (11) and the State panel (12) pop their menu up at a screen position while
    // the panel is enabled.
    virtual void PopupAccountOrStateMenu(int panel, const QPoint& global) = 0;
    // The account menu's log-in item follows whether a log-in may start (once the menu exists).
    virtual void SetEnterItemEnabled(bool enabled) = 0;

protected:
    ~hvAccountPanels() = default;
};

// What links.accountPanels() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvAccountPanels& AccountPanelsOf(const hvLinks& links);
