#pragma once

// What the main menu and the skin's buttons ask of the administration panel, and what the chat
// tells it. The administration
// part implements it; code that needs nothing more includes this header and not the part's.

#include <QString>

struct sAdminRightsView;

class hvAdminTabs {
public:
    // Opens the panel on a tab (with a name and a text for the tab's fields, or empty ones).
    virtual void OpenAdminTab(int tab, const QString& name, const QString& text) = 0;
    // Tabs and controls shown by the rights; a tab made invisible loses its loaded mark.
    virtual void ShowAdminTabs(const sAdminRightsView& view) = 0;
    virtual void UpdateAdminWaitIndicator() = 0;
    // The accounts page's icons again, after the user-list icon size changed (a panel built
    // later loads them then).
    virtual void LoadAdminAccountIcons() = 0;
    // A channel was renamed: the panel's and the restriction dialog's channel boxes follow.
    virtual void RenameChannel(const QString& oldName, const QString& newName) = 0;
    // A joined channel's window closed: the shown panel's channel-options box no longer offers it.
    virtual void ChannelClosed(const QString& name) = 0;
    // The most accounts one page of the accounts list asks the server for.
    virtual int AccountsListLimit() const = 0;

protected:
    ~hvAdminTabs() = default;
};

// What links.adminTabs() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvAdminTabs& AdminTabsOf(const hvLinks& links);
