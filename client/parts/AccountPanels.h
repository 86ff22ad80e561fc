#pragma once

// What the account dialogs and the login ask of the main window's account menus and its Name
// panel. The contacts part implements it; code that needs nothing more includes this header and
// not the part's.

class hvAccountPanels {
public:
    // The account menus, rebuilt whenever the saved accounts or the current one change.
    virtual void RebuildAccountsMenu() = 0;
    // Whether the menus' items that need the server may start; off while one is under way.
    virtual void SetAccountServerOpsEnabled(bool enabled) = 0;
    // The Name panel alone: off while a gender change waits for the server's answer.
    virtual void SetNamePanelEnabled(bool enabled) = 0;

protected:
    ~hvAccountPanels() = default;
};

// The account menus and panels of the program's main form (only while it exists).
hvAccountPanels& accountPanels();
